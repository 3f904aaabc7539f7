#include "zo/ui/anchors.h"

#include <algorithm>

namespace zo::ui {
namespace {

struct Span {
  float position;
  float size;
};

Span ResolveAxis(float origin, float extent, float minFraction, float maxFraction, float nearOffset,
                 float farOffset, float pivot, float explicitSize, float measured) {
  const float a0 = origin + extent * minFraction + nearOffset;
  Span span{};
  if (maxFraction > minFraction) {
    span.position = a0;
    span.size = origin + extent * maxFraction - farOffset - a0;
  } else {
    span.size = explicitSize >= 0 ? explicitSize : measured;
    span.position = a0 - farOffset - span.size * pivot;
  }
  span.size = std::max(span.size, 0.0f);
  return span;
}

}  // namespace

Rect Anchors::Resolve(const Rect& container, Size measured) const {
  const Span x =
      ResolveAxis(container.x, container.width, minX, maxX, left, right, pivotX, width, measured.width);
  const Span y =
      ResolveAxis(container.y, container.height, minY, maxY, top, bottom, pivotY, height, measured.height);
  return Rect{x.position, y.position, x.size, y.size};
}

}  // namespace zo::ui
