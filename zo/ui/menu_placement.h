#pragma once
// Where a popup goes: its size limited to a screen's work area, then placed
// below an anchor (drop-downs) or beside it (submenus), flipped to the other
// side when that side has more room and pushed back inside the work area.
// Coordinates are y-down throughout. Pure; any thread.

#include "zo/core/geometry.h"

namespace zo::ui {

enum class PopupAnchorMode : int {
  Below = 0,   // under the anchor, left edges aligned
  Beside = 1,  // right of the anchor, top edges aligned
};

struct PopupPlacement {
  Rect rect;
  bool flippedX = false;
  bool flippedY = false;
  bool clampedX = false;
  bool clampedY = false;
};

struct PopupSurface {
  // Each side the smaller of the desired side and the work area's side (a
  // negative side taken as 0) divided by the scale (0 or less counts as 1).
  static Size ConstrainSizeToWorkArea(Size desired, Size workArea, float scale);
  // `margin` lies inside the popup rectangle: placement lines up the area
  // inside it with the anchor. The size is never changed; a work area
  // without positive width and height gives the unconstrained position.
  static PopupPlacement PlacePopup(const Rect& anchor, Size size, const Rect& workArea, PopupAnchorMode mode,
                                   const Thickness& margin);
};

}  // namespace zo::ui
