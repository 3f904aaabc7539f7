#include "reelmint/media/svg_raster.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "reelmint/media/svg_document.h"
#include "reelmint/media/svg_image.h"
#include "reelmint/media/svg_rasterizer.h"

namespace rmt::media {
namespace {

std::atomic<bool> gSvgRasterThreadsEnabled{true};
std::atomic<int64_t> gSvgFileRasters{0};

constexpr int64_t kThreadedPixels = 524288;
constexpr int kMaxBands = 8;

int32_t OutputSide(int32_t requested, float own) {
  int64_t side = requested >= 1 ? requested : std::max<int64_t>(1, std::llround(static_cast<double>(own)));
  return static_cast<int32_t>(std::min<int64_t>(side, kSvgMaxRasterSide));
}

SvgRaster RasterizeParsed(detail::ParsedSvg parsed, int32_t requestedWidth, int32_t requestedHeight) {
  SvgRaster raster;
  raster.unsupportedFeatures = std::move(parsed.unsupportedFeatures);
  if (!parsed.image) {
    raster.error = std::move(parsed.error);
    return raster;
  }
  const SvgImage& image = *parsed.image;
  const int32_t height = OutputSide(requestedHeight, image.height);
  const int32_t width = OutputSide(requestedWidth, image.width);
  auto pixels = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  const size_t stride = static_cast<size_t>(width) * 4;
  // One scale for both axes: a height that does not match the aspect ratio
  // crops or pads at the bottom.
  const float scale = static_cast<float>(width) / image.width;

  const int bands = detail::SvgRasterBandCount(width, height);
  const int rowsPerBand = (height + bands - 1) / bands;
  const auto drawBand = [&](int band) {
    const int first = band * rowsPerBand;
    const int rows = std::min(height, first + rowsPerBand) - first;
    if (rows <= 0) return;
    detail::DrawSvgBand(image, scale, first, pixels->data() + static_cast<size_t>(first) * stride, width, rows,
                        stride);
  };
  std::vector<std::thread> threads;
  threads.reserve(static_cast<size_t>(bands - 1));
  for (int band = 1; band < bands; ++band) threads.emplace_back(drawBand, band);
  drawBand(0);
  for (std::thread& thread : threads) thread.join();

  detail::StraightRgbaToPremultipliedBgra(pixels->data(), static_cast<size_t>(width) * static_cast<size_t>(height));
  raster.pixels = std::move(pixels);
  raster.width = width;
  raster.height = height;
  raster.stride = width * 4;
  return raster;
}

}  // namespace

namespace detail {

void StraightRgbaToPremultipliedBgra(uint8_t* pixels, size_t pixelCount) {
  for (size_t i = 0; i < pixelCount; ++i, pixels += 4) {
    const unsigned a = pixels[3];
    const unsigned r = pixels[0];
    const unsigned g = pixels[1];
    const unsigned b = pixels[2];
    pixels[0] = static_cast<uint8_t>((a * b + 127) / 255);
    pixels[1] = static_cast<uint8_t>((a * g + 127) / 255);
    pixels[2] = static_cast<uint8_t>((a * r + 127) / 255);
  }
}

int SvgRasterBandCount(int width, int height) {
  if (!gSvgRasterThreadsEnabled.load() || static_cast<int64_t>(width) * height < kThreadedPixels) return 1;
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores == 0 ? 1 : static_cast<int>(cores), 1, kMaxBands);
}

}  // namespace detail

SvgRaster RasterizeSvgBytes(std::string text, int32_t width, int32_t height) {
  return RasterizeParsed(detail::ParseSvg(std::move(text)), width, height);
}

SvgRaster RasterizeSvgFile(const std::filesystem::path& path, int32_t width, int32_t height) {
  gSvgFileRasters.fetch_add(1);
  std::string text = detail::ReadSvgFile(path);
  if (text.empty()) {
    SvgRaster raster;
    raster.error = "The SVG file could not be read.";
    return raster;
  }
  return RasterizeSvgBytes(std::move(text), width, height);
}

void SetSvgRasterThreadsEnabledForTesting(bool enabled) { gSvgRasterThreadsEnabled.store(enabled); }

int64_t SvgFileRasterCountForTesting() { return gSvgFileRasters.load(); }

}  // namespace rmt::media
