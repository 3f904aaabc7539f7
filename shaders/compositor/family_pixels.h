#pragma once
// The per-pixel frame every family record shares with the walk's own
// branches: the input is kept as the dry value and unpremultiplied, the
// family treats the straight pixel, and the result is premultiplied (colour
// floored at 0) and mixed back toward the dry value by the record's Mix.

#include <cstdint>

#include "shaders/compositor/blend_kernels.h"
#include "shaders/compositor/compositor_constants.h"
#include "shaders/compositor/effect_math.h"

namespace shaders::compositor {

/// The record's Mix (slot 94) as 0..1; NaN gives 0.
inline float FamilyMix(const MetalEffect& e) { return fx::Sat(e.parameters[94 / 4][94 % 4] / 100.0f); }

/// Mix 1 keeps the treated pixel exactly, 0 (and NaN) returns the dry one.
inline Float4 FamilyMixBack(Float4 dry, Float4 treated, float mix) {
  if (mix >= 1.0f) return treated;
  if (!(mix > 0.0f)) return dry;
  return fx::Mix4(dry, treated, mix);
}

/// `treat(i, straight, dry)` edits the straight pixel in place.
template <typename Treat>
void ForEachFamilyPixel(std::uint32_t count, Float4* pixels, float mix, Treat&& treat) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const Float4 dry = pixels[i];
    const float a = fx::Sat(dry.a);
    Float4 s = a > 0.00001f ? Float4{dry.r / a, dry.g / a, dry.b / a, a} : Float4{dry.r, dry.g, dry.b, a};
    treat(i, s, dry);
    pixels[i] = FamilyMixBack(dry, fx::Premultiplied(s), mix);
  }
}

/// The same frame for families that work on premultiplied pixels:
/// `treat(i, dry)` returns the premultiplied result.
template <typename Treat>
void ForEachPremultipliedPixel(std::uint32_t count, Float4* pixels, float mix, Treat&& treat) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const Float4 dry = pixels[i];
    pixels[i] = FamilyMixBack(dry, treat(i, dry), mix);
  }
}

}  // namespace shaders::compositor
