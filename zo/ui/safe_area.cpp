#include "zo/ui/safe_area.h"

#include <algorithm>

namespace zo::ui {
namespace {

// Insets on one axis: `nearInset` and `farInset` of a root `rootExtent` long,
// over an element spanning [position, position + extent).
void AxisInsets(float position, float extent, float rootExtent, float nearInset, float farInset,
                float& nearOut, float& farOut) {
  const float safeExtent = std::max(rootExtent - nearInset - farInset, 0.0f);
  nearOut = std::max(nearInset - position, 0.0f);
  farOut = std::max(position + extent - (nearInset + safeExtent), 0.0f);
  const float total = nearOut + farOut;
  if (total > extent && total > 0) {
    const float scale = std::max(extent, 0.0f) / total;
    nearOut *= scale;
    farOut *= scale;
  }
}

}  // namespace

Thickness SafeAreaInsetFor(const Rect& bounds, Size rootSize, const Thickness& windowInsets) {
  Thickness result;
  AxisInsets(bounds.x, bounds.width, rootSize.width, windowInsets.left, windowInsets.right, result.left,
             result.right);
  AxisInsets(bounds.y, bounds.height, rootSize.height, windowInsets.top, windowInsets.bottom, result.top,
             result.bottom);
  return result;
}

Rect SafeAreaRect(const Size& size, const Thickness& insets) {
  return Rect{insets.left, insets.top, std::max(size.width - (insets.left + insets.right), 0.0f),
              std::max(size.height - (insets.top + insets.bottom), 0.0f)};
}

Thickness InsetsWithKeyboard(const Thickness& insets, float height, float keyboardTop) {
  Thickness result = insets;
  const float overlap = height - keyboardTop;
  if (overlap > 0 && overlap > insets.bottom) result.bottom = overlap;
  return result;
}

}  // namespace zo::ui
