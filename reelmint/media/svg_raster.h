#pragma once
// An SVG drawn to premultiplied BGRA pixels. Re-entrant: called from worker
// threads and from the main thread.
//
// Invariant: a raster is usable when `pixels` is set and both sides are
// positive; `error` is set whenever there are no pixels.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rmt::media {

struct SvgRaster {
  // `height` rows of `width` pixels, bytes blue, green, red, alpha with alpha
  // premultiplied, top row first.
  std::shared_ptr<std::vector<uint8_t>> pixels;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;  // width * 4
  std::string error;   // one sentence when there are no pixels
  std::vector<std::string> unsupportedFeatures;  // features that are not drawn

  bool Usable() const { return pixels && width > 0 && height > 0; }
};

inline constexpr int32_t kSvgMaxRasterSide = 8192;

// Draws SVG text at `width` x `height` (a side below 1 takes the SVG's own
// size; sides clamp to 8192). The picture is scaled by width and anchored at
// the top left.
SvgRaster RasterizeSvgBytes(std::string text, int32_t width, int32_t height);
// As RasterizeSvgBytes for the file at `path` (at most 16 MiB).
SvgRaster RasterizeSvgFile(const std::filesystem::path& path, int32_t width, int32_t height);

void SetSvgRasterThreadsEnabledForTesting(bool enabled);
// How many RasterizeSvgFile calls the process has made.
int64_t SvgFileRasterCountForTesting();

}  // namespace rmt::media
