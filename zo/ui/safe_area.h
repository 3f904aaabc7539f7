#pragma once
// The part of a window's safe-area insets that covers one element.

#include "zo/core/geometry.h"

namespace zo::ui {

// For an element at `bounds` (window coordinates) in a root of `rootSize` with
// window insets `windowInsets`: how far each inset reaches into the element.
// When two opposite insets together exceed the element's extent they are
// scaled down proportionally to fit.
Thickness SafeAreaInsetFor(const Rect& bounds, Size rootSize, const Thickness& windowInsets);

}  // namespace zo::ui
