#include "zo/ui/menu_placement.h"

#include <algorithm>

namespace zo::ui {

Size PopupSurface::ConstrainSizeToWorkArea(Size desired, Size workArea, float scale) {
  if (!(scale > 0)) scale = 1;
  return Size{std::min(desired.width, std::max(workArea.width, 0.0f) / scale),
              std::min(desired.height, std::max(workArea.height, 0.0f) / scale)};
}

PopupPlacement PopupSurface::PlacePopup(const Rect& anchor, Size size, const Rect& workArea, PopupAnchorMode mode,
                                        const Thickness& margin) {
  const bool beside = mode == PopupAnchorMode::Beside;
  const float ax = anchor.x;
  const float ay = anchor.y;
  const float aRight = anchor.x + anchor.width;
  const float aBottom = anchor.y + anchor.height;
  const float w = size.width;
  const float h = size.height;
  PopupPlacement placement;
  float x = beside ? aRight - margin.left : ax - margin.left;
  float y = beside ? ay - margin.top : aBottom - margin.top;
  placement.rect = Rect{x, y, w, h};
  if (!(workArea.width > 0) || !(workArea.height > 0)) return placement;
  const float wx = workArea.x;
  const float wy = workArea.y;
  const float wRight = workArea.x + workArea.width;
  const float wBottom = workArea.y + workArea.height;

  if (w > wRight - x) {
    const float alternative = beside ? ax + margin.right - w : aRight + margin.right - w;
    if (alternative + w - wx > wRight - x) {
      x = alternative;
      placement.flippedX = true;
    }
  }
  if (!beside && h > wBottom - y) {
    const float alternative = ay + margin.bottom - h;
    if (alternative + h - wy > wBottom - y) {
      y = alternative;
      placement.flippedY = true;
    }
  }
  const float x0 = x;
  if (x + w > wRight) x = wRight - w;
  if (x < wx) x = wx;
  placement.clampedX = x != x0;
  const float y0 = y;
  if (y + h > wBottom) y = wBottom - h;
  if (y < wy) y = wy;
  placement.clampedY = y != y0;
  placement.rect = Rect{x, y, w, h};
  return placement;
}

}  // namespace zo::ui
