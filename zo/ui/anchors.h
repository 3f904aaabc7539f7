#pragma once
// Placement of a child inside its parent's content rectangle by fractions of
// that rectangle. On each axis a maximum above the minimum stretches the child
// between the two attachment lines; otherwise the child is attached at one
// point, with its own pivot on that point.

#include "zo/core/geometry.h"

namespace zo::ui {

struct Anchors {
  float minX = 0;
  float minY = 0;
  float maxX = 1;
  float maxY = 1;
  float left = 0;  // offsets from the attachment lines
  float top = 0;
  float right = 0;
  float bottom = 0;
  float pivotX = 0;  // fraction of the child's own size placed on the attachment point
  float pivotY = 0;
  bool anchored = false;  // placed by these anchors instead of the parent's default stacking
  float width = -1;       // explicit size on a non-stretched axis; negative: the measured size
  float height = -1;

  // The child's rectangle in `container` for a child that measured `measured`.
  // Width and height are never negative.
  Rect Resolve(const Rect& container, Size measured) const;
};

}  // namespace zo::ui
