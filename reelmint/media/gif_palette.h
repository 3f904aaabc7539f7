#pragma once
// The GIF frame quantiser: a palette per frame by median cut over a 15-bit
// colour histogram, then every pixel mapped to it with optional ordered or
// error-diffusion dithering. Stateless; any thread.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "reelmint/media/encoding_settings.h"

struct AVFrame;

namespace rmt::media {

/// Pixels of one 5-bit-per-channel colour cell.
struct GifHistogramBin {
  uint32_t count = 0;
  uint64_t red = 0;  // sums of the 8-bit values
  uint64_t green = 0;
  uint64_t blue = 0;
};

/// A range [begin, end) of the cell list with its pixel count and its 5-bit
/// channel bounds. An empty range has count 0, minima 31 and maxima 0.
struct GifPaletteBox {
  size_t begin = 0;
  size_t end = 0;
  uint64_t count = 0;
  int minRed = 31, maxRed = 0;
  int minGreen = 31, maxGreen = 0;
  int minBlue = 31, maxBlue = 0;
};

/// (r / 8) × 1024 + (g / 8) × 32 + b / 8: 32,768 cells, red highest.
inline int GifHistogramIndex(int r, int g, int b) { return (r >> 3) * 1024 + (g >> 3) * 32 + (b >> 3); }

GifPaletteBox MeasureGifPaletteBox(const std::vector<uint16_t>& cells, size_t begin, size_t end,
                                   const std::vector<GifHistogramBin>& bins);

/// Converts BGRA rows (`stride` bytes apart; alpha ignored) into a PAL8 frame
/// whose index and palette planes are allocated, with at most `paletteSize`
/// colours (clamped to 2..256). False, touching nothing, for a null or empty
/// input or frame.
bool ConvertBgraToPal8(const uint8_t* pixels, ptrdiff_t stride, AVFrame* frame, int paletteSize, GifDither dither);

}  // namespace rmt::media
