#pragma once
// How a media item's picture is shown: its pixel aspect, rotation and the
// display size that follows from them.

#include <cstdint>

namespace rmt::project {

struct MediaItem;

struct DisplayGeometry {
  double pixelAspect = 1.0;  ///< 0.1..10
  int32_t rotation = 0;      ///< degrees, 0..359
  bool quarterTurn = false;  ///< 90 or 270: width and height exchanged
  int32_t width = 1;
  int32_t height = 1;
};

/// The interpretation's pixel aspect when both its terms are set, else the
/// stream's (1 when a term is zero), clamped to 0.1..10; the interpreted
/// rotation when set, else the stream's; the display width is
/// max(round(aspect * max(width, 1)), 1), the height max(height, 1), the two
/// exchanged for a quarter turn.
DisplayGeometry DisplayGeometryFor(const MediaItem& media, int32_t width, int32_t height);

}  // namespace rmt::project
