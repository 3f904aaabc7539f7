#include "reelmint/media/svg_video_frame.h"

#include <algorithm>

#include "reelmint/media/svg_raster.h"
#include "reelmint/project/media_item.h"
#include "zo/core/tick_time.h"

namespace rmt::media {
namespace {

constexpr int64_t kDefaultFrameTicks = 10'160'640'000;  // 1/25 s

}  // namespace

int64_t VectorFrameTicks(const zo::Rational& rate) {
  if (rate.num == 0 || rate.den == 0) return kDefaultFrameTicks;
  return std::max<int64_t>(1, zo::detail::MulDivRound(zo::kTicksPerSecond, rate.den, rate.num));
}

VideoFrame MakeSvgVideoFrame(const SvgRaster& raster, const rmt::project::MediaItem& item) {
  VideoFrame frame;
  frame.timestamp = 0;
  frame.duration = VectorFrameTicks(item.frameRate);
  frame.width = raster.width;
  frame.height = raster.height;
  frame.displayWidth = item.width > 0 ? item.width : raster.width;
  frame.displayHeight = item.height > 0 ? item.height : raster.height;
  frame.storage = 0;
  frame.surfaceFormat = VideoSurfaceFormat::Bgra8;
  frame.pixels = raster.pixels;
  frame.rowBytes = raster.stride;
  frame.color.matrix = rmt::project::ColorMatrix::Rgb;
  frame.color.range = rmt::project::ColorRange::Full;
  frame.color.transfer = rmt::project::ColorTransfer::Srgb;
  frame.color.primaries = rmt::project::ColorPrimaries::Bt709;
  frame.color.bitDepth = 8;
  return frame;
}

}  // namespace rmt::media
