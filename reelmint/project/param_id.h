#pragma once
// The animatable clip parameters that parameter edits, the inspector and the
// envelopes address, each naming one curve of a clip.

#include <cstdint>

namespace rmt::project {

enum class ParamId : int32_t {
  PositionX = 0,
  PositionY = 1,
  Scale = 2,
  ScaleX = 3,
  Rotation = 4,
  PivotX = 5,
  PivotY = 6,
  OffsetU = 7,
  OffsetV = 8,
  VelocityU = 9,
  VelocityV = 10,
  TileU = 11,
  TileV = 12,
  UvRotation = 13,
  Opacity = 14,
  CropLeft = 15,
  CropTop = 16,
  CropRight = 17,
  CropBottom = 18,
  Volume = 19,
  Pan = 20,
};

}  // namespace rmt::project
