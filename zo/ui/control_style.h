#pragma once
// Small readings of an element's style and state that the controls share:
// the text size and border width they draw with, whether input reaches them,
// and how a measured size meets the fixed size and the constraints.
// UI thread only (they read the active theme).

#include "zo/core/geometry.h"

namespace zo::ui {

class Element;
struct Constraints;
struct Style;

// The font-size role's theme value when set; else the style's size when
// positive; else the theme's body text size.
float ControlFontSize(const Style& style);
// The border-width role's theme value when set; else the style's width.
float ControlBorderWidth(const Style& style);
// The corner-radius role's theme value when set; else the style's radius.
float ControlCornerRadius(const Style& style);
// The element and every ancestor are enabled.
bool EnabledInChain(const Element& element);
// A positive fixed size replaces either side; the result is limited to the
// constraint maximum and then raised to the minimum.
Size LimitControlSize(Size size, const Size& fixedSize, const Constraints& constraints);

}  // namespace zo::ui
