#pragma once
// Small per-pixel helpers shared by the layer effect walk and the
// post-processing treatments, with the GPU's semantics where they matter:
// Max/Min ignore a NaN operand (so max(0.0001, NaN) is 0.0001), Clamp sends
// NaN to its lower bound, and every float-to-integer conversion saturates.

#include <cmath>
#include <cstdint>

#include "shaders/compositor/blend_kernels.h"

namespace shaders::compositor::fx {

// fmax/fmin semantics written as comparisons, which compile to a few
// instructions instead of a libm call on the baseline instruction set.
inline float Max(float a, float b) { return (b > a || a != a) ? b : a; }
inline float Min(float a, float b) { return (b < a || a != a) ? b : a; }
/// min(max(v, lo), hi); NaN gives lo.
inline float Clamp(float v, float lo, float hi) { return Min(Max(v, lo), hi); }
/// Clamp to 0..1; NaN gives 0.
inline float Sat(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Frac(float v) { return v - std::floor(v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float Step(float edge, float x) { return x < edge ? 0.0f : 1.0f; }
inline float Smooth(float e0, float e1, float x) {
  const float t = Sat((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}
inline float Luma709(float r, float g, float b) { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }

/// A float slot as an unsigned index 0..maximum: rounds toward zero,
/// negative and NaN give 0, anything above gives `maximum`.
inline std::uint32_t SlotIndex(float v, std::uint32_t maximum) {
  if (!(v > 0.0f)) return 0;
  if (v >= static_cast<float>(maximum)) return maximum;
  return static_cast<std::uint32_t>(v);
}
/// floor(v) as a signed 32-bit integer, saturating; NaN gives 0.
inline std::int32_t SaturatingFloorInt(float v) {
  if (!(v == v)) return 0;
  const float f = std::floor(v);
  if (f >= 2147483520.0f) return 2147483647;
  if (f <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<std::int32_t>(f);
}
/// uint(v) as a shader converts a non-negative float: toward zero, saturating
/// at 0 and 2^32 - 1; NaN gives 0.
inline std::uint32_t SaturatingUint(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 4294967040.0f) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(v);
}

inline Float4 Premultiplied(Float4 straight) {
  const float a = straight.a;
  return {Max(straight.r, 0.0f) * a, Max(straight.g, 0.0f) * a, Max(straight.b, 0.0f) * a, a};
}
/// rgb / a when a > 0.00001, else rgb; alpha as it came.
inline Float4 StraightOf(Float4 p) {
  if (p.a > 0.00001f) return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
  return p;
}
inline Float4 Mix4(Float4 a, Float4 b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

/// sRGB curve; both directions floor their input at 0.
inline float SrgbEncode(float v) {
  const float x = Max(v, 0.0f);
  return x < 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f;
}
inline float SrgbDecode(float v) {
  const float x = Max(v, 0.0f);
  return x < 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
}

}  // namespace shaders::compositor::fx
