#pragma once
// SVG and Lottie rasters as video frames: the pixels are shared with the
// raster, never copied.

#include <cstdint>

#include "reelmint/media/video_frame.h"

namespace zo {
struct Rational;
}

namespace rmt::media {

struct SvgRaster;

/// One frame at `rate` in ticks, rounded and at least 1; 1/25 s when the
/// rate has a zero numerator or denominator.
int64_t VectorFrameTicks(const zo::Rational& rate);

/// The raster as a CPU BGRA frame at time 0 lasting one frame at the item's
/// rate. Its display size is the item's size where positive, else the
/// raster's; the colour is full-range sRGB with BT.709 primaries, 8 bits.
VideoFrame MakeSvgVideoFrame(const SvgRaster& raster, const rmt::project::MediaItem& item);

}  // namespace rmt::media
