#pragma once
// Our scan-line rasteriser for SvgImage: anti-aliased (five sub-scanlines per
// row, exact horizontal coverage), non-zero and even-odd fills, strokes with
// joins, caps and dashes, solid and gradient paints.

#include <cstddef>
#include <cstdint>

namespace rmt::media {
struct SvgImage;
}

namespace rmt::media::detail {

// Draws `image` scaled by `scale` into a band of `rows` rows of `width`
// pixels whose first row is row `firstRow` of the whole picture. The band
// must start zeroed; it is left as straight-alpha RGBA. Reads `image` only,
// so bands of one picture may be drawn on several threads at once.
void DrawSvgBand(const SvgImage& image, float scale, int firstRow, uint8_t* rgba, int width, int rows,
                 size_t stride);

// Straight RGBA to premultiplied BGRA in place: each colour becomes
// (alpha * colour + 127) / 255.
void StraightRgbaToPremultipliedBgra(uint8_t* pixels, size_t pixelCount);

// How many bands a width x height raster is drawn in: the hardware
// concurrency clamped to 1..8 from 524,288 pixels on while threads are
// enabled, else 1.
int SvgRasterBandCount(int width, int height);

}  // namespace rmt::media::detail
