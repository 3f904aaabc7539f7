#pragma once
// Procedural backdrops: per-pixel designs of the framed frame coordinate, the
// phase and a seed, coloured through the record's gradient ramp. Nothing is
// sampled and nothing is remembered, so every renderer agrees for one phase.
//
// Built here: the abstract fields (variants 0 to 23) and the authored
// compositions with a quiet area (30 to 36); the line-art overlays (24 to 29)
// come from backdrop_line_art.h. The
// surface designs (37 to 82) are drawn only by the plate kernel
// (backdrop_surfaces.h); here they are transparent.

#include <cstdint>

#include "shaders/compositor/blend_kernels.h"
#include "shaders/compositor/compositor_constants.h"
#include "shaders/compositor/effect_helpers.h"

namespace shaders::compositor {

inline constexpr std::uint32_t kBackdropLastVariant = 82;
inline constexpr std::uint32_t kBackdropFieldCount = 24;
inline constexpr std::uint32_t kBackdropAuthoredFirst = 30;
inline constexpr std::uint32_t kBackdropAuthoredLast = 36;

/// The framed point of an abstract field: offset, aspect, Angle, Scale and
/// the seed's shift. `seed` is slot 4 plus the Seed parameter.
Float2 BackdropFieldPoint(const MetalEffect& e, Float2 uv, Float2 size, float seed);
/// Abstract field `variant` (0..23) at framed point `p`: a value in 0..1.
float BackdropFieldValue(std::uint32_t variant, Float2 p, float phase, float seed);
/// Authored composition `variant` (30..36) at `uv`: a value in 0..1.
float BackdropAuthoredValue(const MetalEffect& e, std::uint32_t variant, Float2 uv, Float2 size, float phase,
                            float seed);

struct BackdropSample {
  EffectRgb colour;  // display-encoded
  float alpha = 0.0f;
  Float2 point;  // the framed coordinate
};

/// The backdrop's display colour and alpha at `uv` on a picture of `size`
/// pixels, for a layer of coverage `layerAlpha`.
BackdropSample BackdropContribution(const MetalEffect& e, Float2 uv, float layerAlpha, Float2 size);

/// The plate kernel, surface designs included: one straight (clamped
/// display colour, alpha) pixel per plate texel, rows top first.
void RenderBackdropPlate(const MetalEffect& e, std::uint32_t width, std::uint32_t height, Float4* out);

}  // namespace shaders::compositor
