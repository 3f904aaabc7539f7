#pragma once
// Pieces shared by the Analog TV, Receiver, Chromatic Zoom, Picture Tube and
// Swirl Bokeh kernels: the integer hash of three values, one-dimensional
// value noise, parity, straight reads (wrapped or clamped), the parameter
// controls and the frame walk with its binding checks. Internal to the
// kernels.

#include <cmath>
#include <cstdint>
#include <string>

#include "shaders/compositor/blur_sampler.h"
#include "shaders/compositor/effect_math.h"
#include "shaders/compositor/kernel_library.h"
#include "shaders/compositor/stylised_constants.h"

namespace shaders::compositor::detail {

inline constexpr float kTwoPi = 6.28318530718f;
inline constexpr float kPi = 3.14159265359f;

/// Hash of three values, each floored to a signed 32-bit integer (saturating;
/// NaN gives 0) and bit-cast to unsigned; 24 bits in [0, 1).
inline float StylisedHash3(float x, float y, float z) {
  const auto in = [](float v) { return static_cast<std::uint32_t>(fx::SaturatingFloorInt(v)); };
  std::uint32_t h = in(x)*0x9E3779B9u ^ in(y)*0x85EBCA6Bu ^ in(z)*0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return static_cast<float>(h & 0xFFFFFFu) / 16777216.0f;
}

/// One-dimensional value noise with a smoothstep-shaped blend.
inline float StylisedSmoothNoise(float x, float seed) {
  const float cell = std::floor(x);
  float t = x - cell;
  t = t * t * (3.0f - 2.0f * t);
  return fx::Lerp(StylisedHash3(cell, seed, 0.0f), StylisedHash3(cell + 1.0f, seed, 0.0f), t);
}

/// x - 2 floor(x / 2): 0 or 1 for whole x, without an integer modulo.
inline float StylisedParity(float x) { return x - 2.0f * std::floor(x / 2.0f); }

/// Slot n of the parameter table.
inline float StylisedSlot(const AnalogTvConstants& k, int n) { return k.params[n / 4][n % 4]; }

/// Clamp that keeps NaN, so a NaN control still fails an activity gate.
inline float ClampKeepNan(float v, float lo, float hi) {
  if (v != v) return v;
  return v < lo ? lo : (v > hi ? hi : v);
}
/// A percent control: / 100, clamped to 0..1 (NaN kept for the gate).
inline float PercentControl(float v) { return ClampKeepNan(v / 100.0f, 0.0f, 1.0f); }
/// A signed percent control: / 100, clamped to -1..1 (NaN kept).
inline float SignedControl(float v) { return ClampKeepNan(v / 100.0f, -1.0f, 1.0f); }

/// rgb / a when a exceeds 0.00001, else black.
inline void StraightRgb(const float* texel, float* rgb) {
  const float a = texel[3];
  for (int i = 0; i < 3; ++i) rgb[i] = a > 0.00001f ? texel[i] / a : 0.0f;
}

/// Linear read at the fractional part of (u, v): a displaced read wraps
/// around the frame.
inline void ReadWrapped(const KernelTexture& t, float u, float v, float* texel) {
  SampleLinear(t, fx::Frac(u), fx::Frac(v), texel);
}

/// The input texel at (x, y), transparent outside the input.
inline void ReadPixel(const KernelTexture& t, std::uint32_t x, std::uint32_t y, float* texel) {
  texel[0] = texel[1] = texel[2] = texel[3] = 0.0f;
  if (x < t.width && y < t.height) LoadTexel(t, x, y, texel);
}

/// The final write: the treated pixel itself at Mix 1, else mixed from the
/// input (the input exactly at Mix 0).
inline void StoreMixed(const KernelTexture& output, std::uint32_t x, std::uint32_t y, const float* input,
                       const float* treated, float mix) {
  float out[4];
  for (int i = 0; i < 4; ++i) out[i] = MixExact(input[i], treated[i], mix);
  StoreTexel(output, x, y, out);
}

/// Binding checks of a stylised picture pass: input, output and constants.
inline bool ValidateStylisedPass(const KernelArguments& arguments, const char* name, std::string* error) {
  if (!Usable(arguments.textures[0]) || !Usable(arguments.textures[1])) {
    *error = std::string(name) + " needs an input and an output texture.";
    return false;
  }
  if (KernelConstants<AnalogTvConstants>(arguments, 0) == nullptr) {
    *error = std::string(name) + " needs its constants.";
    return false;
  }
  return true;
}

/// Calls shade(x, y) for each pixel of the tile inside the frame and the
/// output.
template <typename Shade>
void ForEachPixel(const KernelArguments& arguments, const KernelTile& tile, Shade&& shade) {
  const KernelTexture& output = arguments.textures[1];
  const AnalogTvConstants& k = *KernelConstants<AnalogTvConstants>(arguments, 0);
  const std::uint32_t width = k.outputSize[0], height = k.outputSize[1];
  std::uint32_t x1, y1;
  if (!ClipTile(tile, output.width < width ? output.width : width,
                output.height < height ? output.height : height, &x1, &y1)) {
    return;
  }
  for (std::uint32_t y = tile.y0; y < y1; ++y)
    for (std::uint32_t x = tile.x0; x < x1; ++x) shade(x, y);
}

}  // namespace shaders::compositor::detail
