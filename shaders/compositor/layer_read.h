#pragma once
// Reading a layer's picture as the effect walk sees it: the encoded source
// sampled with the layer's filter (or its interlaced field), decoded to
// premultiplied linear light in the working primaries, frame-blended with the
// adjacent frame, or a solid layer's colour wherever it is read. Also the
// plain bilinear samplers the effects read their other textures with.
//
// Textures have one level here, so the mip level every filter chooses is 0.

#include <cstdint>

#include "shaders/compositor/blend_kernels.h"
#include "shaders/compositor/color_math.h"
#include "shaders/compositor/compositor_constants.h"
#include "shaders/compositor/kernel_library.h"

namespace shaders::compositor {

/// One texel, converted to float (black for an unusable texture).
Float4 LoadTexelAt(const KernelTexture& texture, std::int32_t x, std::int32_t y);
/// Bilinear read at a normalised coordinate, clamped to the edge.
Float4 SampleLinearClamp(const KernelTexture& texture, float u, float v);
/// Bilinear read at a normalised coordinate, zero beyond the edge.
Float4 SampleLinearZero(const KernelTexture& texture, float u, float v);
/// The film texture read: linear, at fract of the coordinate, wrapping.
Float4 FilmAtlas(const KernelTexture& film, float u, float v);

/// Coverage of an alpha mask at `uv`: its red channel (masks are uploaded as
/// grey pictures, whose alpha is always 1), read linear and clamped to the
/// edge, then clamped to 0..1. An unbound mask covers everything.
float AlphaMaskCoverage(const KernelTexture& mask, Float2 uv);

/// The layer's picture and how to decode it.
struct LayerSource {
  KernelTexture source;
  KernelTexture adjacent;
  const LayerConstants* constants = nullptr;
  MathMode mode = MathMode::kFast;
};

/// The source sampled at `uv` with the layer's filter or field order, still
/// encoded. Outside 0..1 it reads the clamped coordinate.
Float4 ReadEncodedLayer(const KernelTexture& texture, Float2 uv, const LayerConstants& constants);
/// An encoded read turned into premultiplied linear working light. The fast
/// maths mode decodes sRGB through a table (within 3e-6 relative of the curve).
Float4 DecodeLayerSample(Float4 sample, const LayerConstants& constants, MathMode mode);
/// The premultiplied linear pixel of the layer at `uv`. With
/// `transparentOutside`, a coordinate outside 0..1 (or NaN) reads transparent
/// black; a solid layer answers its colour everywhere.
Float4 ReadLayerLinear(const LayerSource& layer, Float2 uv, bool transparentOutside);
/// ReadLayerLinear at `count` points: out[i] is the read at uv[i] (NaN
/// payloads aside).
void ReadLayerLinearSpan(const LayerSource& layer, const Float2* uv, std::uint32_t count, bool transparentOutside,
                         Float4* out);
/// The columns of a row read (ReadLayerLinearRow) of a grid `outputW` pixels
/// wide, placed once for every row: for the `count` pixel centres from
/// column x0, the source texel column a read lands on the centre of, or a
/// negative value for a read between texels or outside the picture.
/// False, with nothing written, for a layer the row read does not apply to:
/// it serves a plain bilinear read of a BGRA8 source through a curve.
bool PlanLayerRowColumns(const LayerSource& layer, std::uint32_t x0, std::uint32_t count, float outputW,
                         std::int32_t* columns);
/// ReadLayerLinear(layer, uv, true) at the pixel centres of row `y`, columns
/// x0 .. x0 + count - 1 (placed by PlanLayerRowColumns), of a grid of
/// outputW x outputH pixels, as r, g, b, a floats (4 per pixel): the same
/// values, a read landing on a texel centre by table.
void ReadLayerLinearRow(const LayerSource& layer, const std::int32_t* columns, std::uint32_t x0, std::uint32_t y,
                        std::uint32_t count, float outputW, float outputH, float* rgba);
/// One axis of a separable grid of reads (ReadLayerLinearGrid): where a
/// normalised coordinate reads along an axis of `size` texels. A bilinear
/// read takes taps 0; a bicubic read is three bilinear reads, taps 0..2,
/// weighted by `bicubic`.
struct LayerGridAxis {
  std::uint32_t first[3] = {};   // the clamped texel of each lower tap
  std::uint32_t second[3] = {};  // the clamped texel of each upper tap
  float weight[3] = {};          // each upper tap's weight
  float bicubic[3] = {};         // the bicubic weight of each bilinear read
  bool outside = false;          // the coordinate lies outside 0..1 (or is NaN)
};
/// The axis of `uv` on a texture side `size` texels long, for a bicubic or
/// a bilinear read.
LayerGridAxis PlaceLayerGridAxis(float uv, std::uint32_t size, bool bicubic);
/// True when ReadLayerLinearGrid serves `layer`: a plain bilinear or bicubic
/// read of an RGBA16 float source, with the half-float instructions present.
bool LayerReadsAsGrid(const LayerSource& layer);
/// ReadLayerLinearSpan(layer, points, count, true, out) for the points
/// (columns[i], row), the axes placed by PlaceLayerGridAxis: the same values.
void ReadLayerLinearGrid(const LayerSource& layer, const LayerGridAxis* columns, std::uint32_t count,
                         const LayerGridAxis& row, Float4* out);
/// ReadLayerLinear clamped at the frame edge, as straight colour.
Float4 StraightLayerSample(const LayerSource& layer, Float2 uv);

}  // namespace shaders::compositor
