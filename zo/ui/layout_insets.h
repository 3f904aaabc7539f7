#pragma once
// What a panel's own chrome takes from each side of its layout rectangle: the
// resolved padding plus the border width, as Element::Arrange removes them.

#include "zo/core/geometry.h"

namespace zo::ui {

class Element;

// Padding plus border width on each side, in pixels.
Thickness LayoutInsets(const Element& element);

}  // namespace zo::ui
