#include "reelmint/project/display_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "reelmint/project/media_item.h"

namespace rmt::project {

DisplayGeometry DisplayGeometryFor(const MediaItem& media, int32_t width, int32_t height) {
  DisplayGeometry geometry;
  zo::Rational aspect = media.interpretation.pixelAspect;
  if (aspect.num == 0 || aspect.den == 0) aspect = media.pixelAspect;
  if (aspect.num != 0 && aspect.den != 0) {
    geometry.pixelAspect =
        std::clamp(static_cast<double>(aspect.num) / static_cast<double>(aspect.den), 0.1, 10.0);
  }
  geometry.rotation = media.EffectiveRotationDegrees();
  geometry.quarterTurn = geometry.rotation == 90 || geometry.rotation == 270;
  const double scaled = std::round(geometry.pixelAspect * std::max(width, 1));
  geometry.width = std::max(scaled >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(scaled), 1);
  geometry.height = std::max(height, 1);
  if (geometry.quarterTurn) std::swap(geometry.width, geometry.height);
  return geometry;
}

}  // namespace rmt::project
