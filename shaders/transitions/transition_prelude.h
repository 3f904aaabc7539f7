#pragma once
// The helpers every Smart Transition package fragment shares: vector
// arithmetic on Float2/Float4, the small shader maths in namespace `tr`, and
// the picture-space helpers (scale, envelopes, centred coordinates, hashes and
// noise, sampling accessors, the crossfade finish and the endpoint test).
//
// Conventions:
// - Helpers that need the whole pass take `const TransitionContext& trc`;
//   those that need only the constant block take `const TransitionConstants&`.
// - Pictures are read bilinearly with the coordinate clamped to the edge. The
//   software device keeps a single level per texture, so every `mip` argument
//   reads level 0; the mip helpers still compute the level a filtered read
//   would choose.
// - The shader maths follows the GPU where it matters: Max/Min ignore a NaN
//   operand, Sat and the smoothsteps send NaN to 0, float-to-integer
//   conversions saturate.
//
// Everything here is inline and allocation free: fragments call it per pixel.

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "shaders/compositor/texel_io.h"
#include "shaders/transitions/transition_fragment.h"

namespace shaders::transitions {

inline constexpr float kTransitionPi = 3.14159265358979323846f;
inline constexpr float kTransitionTwoPi = 6.28318530717958647692f;
/// How strong a package is at intensity 0.
inline constexpr float kTransitionQuiet = 0.18f;
/// Taps of the line blur and the trail.
inline constexpr int kTransitionLineTaps = 5;

// Component-wise vector arithmetic, as the shader language has it.
inline Float2 operator+(Float2 a, Float2 b) { return {a.x + b.x, a.y + b.y}; }
inline Float2 operator-(Float2 a, Float2 b) { return {a.x - b.x, a.y - b.y}; }
inline Float2 operator*(Float2 a, Float2 b) { return {a.x * b.x, a.y * b.y}; }
inline Float2 operator/(Float2 a, Float2 b) { return {a.x / b.x, a.y / b.y}; }
inline Float2 operator+(Float2 a, float s) { return {a.x + s, a.y + s}; }
inline Float2 operator-(Float2 a, float s) { return {a.x - s, a.y - s}; }
inline Float2 operator*(Float2 a, float s) { return {a.x * s, a.y * s}; }
inline Float2 operator*(float s, Float2 a) { return {a.x * s, a.y * s}; }
inline Float2 operator/(Float2 a, float s) { return {a.x / s, a.y / s}; }
inline Float2 operator-(Float2 a) { return {-a.x, -a.y}; }
inline Float2& operator+=(Float2& a, Float2 b) { return a = a + b; }
inline Float2& operator-=(Float2& a, Float2 b) { return a = a - b; }
inline Float2& operator*=(Float2& a, float s) { return a = a * s; }

inline Float4 operator+(Float4 a, Float4 b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
inline Float4 operator-(Float4 a, Float4 b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
inline Float4 operator*(Float4 a, Float4 b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
inline Float4 operator*(Float4 a, float s) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }
inline Float4 operator*(float s, Float4 a) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }
inline Float4 operator/(Float4 a, float s) { return {a.r / s, a.g / s, a.b / s, a.a / s}; }
inline Float4& operator+=(Float4& a, Float4 b) { return a = a + b; }
inline Float4& operator*=(Float4& a, float s) { return a = a * s; }

/// Shader maths. Package sources bring it in with `using namespace tr;`.
namespace tr {

inline float Max(float a, float b) { return (b > a || a != a) ? b : a; }
inline float Min(float a, float b) { return (b < a || a != a) ? b : a; }
/// min(max(v, lo), hi); NaN gives lo.
inline float Clamp(float v, float lo, float hi) { return Min(Max(v, lo), hi); }
/// Clamp to 0..1; NaN gives 0.
inline float Sat(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Fract(float v) { return v - std::floor(v); }
inline float Mix(float a, float b, float t) { return a + (b - a) * t; }
inline float Step(float edge, float x) { return x < edge ? 0.0f : 1.0f; }
inline float Smoothstep(float e0, float e1, float x) {
  const float t = Sat((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}
inline float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

inline Float2 Abs(Float2 v) { return {std::fabs(v.x), std::fabs(v.y)}; }
inline Float2 Floor(Float2 v) { return {std::floor(v.x), std::floor(v.y)}; }
inline Float2 Fract(Float2 v) { return {Fract(v.x), Fract(v.y)}; }
inline Float2 Sat(Float2 v) { return {Sat(v.x), Sat(v.y)}; }
inline Float2 Max(Float2 a, Float2 b) { return {Max(a.x, b.x), Max(a.y, b.y)}; }
inline Float2 Min(Float2 a, Float2 b) { return {Min(a.x, b.x), Min(a.y, b.y)}; }
inline Float2 Mix(Float2 a, Float2 b, float t) { return {Mix(a.x, b.x, t), Mix(a.y, b.y, t)}; }
inline float Dot(Float2 a, Float2 b) { return a.x * b.x + a.y * b.y; }
inline float Length(Float2 v) { return std::sqrt(Dot(v, v)); }

inline Float4 Mix(Float4 a, Float4 b, float t) {
  return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}
inline Float4 Max(Float4 a, float s) { return {Max(a.r, s), Max(a.g, s), Max(a.b, s), Max(a.a, s)}; }
inline Float4 Min(Float4 a, float s) { return {Min(a.r, s), Min(a.g, s), Min(a.b, s), Min(a.a, s)}; }
/// Linear RGB with the given alpha.
inline Float4 Rgba(float r, float g, float b, float a) { return {r, g, b, a}; }
/// The colour's rgb scaled by `s`, alpha kept.
inline Float4 ScaleRgb(Float4 c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }

/// floor(v) as a signed 32-bit integer, saturating; NaN gives 0.
inline std::int32_t FloorInt(float v) {
  if (!(v == v)) return 0;
  const float f = std::floor(v);
  if (f >= 2147483520.0f) return 2147483647;
  if (f <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<std::int32_t>(f);
}
/// uint(v) of a float: toward zero, saturating at 0 and 2^32 - 1; NaN gives 0.
inline std::uint32_t ToUint(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 4294967040.0f) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(v);
}

}  // namespace tr

/// 0.18 + 0.82 × max(intensity, 0): intensity never switches a package off.
inline float TransitionScale(const TransitionConstants& c) {
  return kTransitionQuiet + (1.0f - kTransitionQuiet) * tr::Max(c.intensity, 0.0f);
}
inline float TransitionAmount(const TransitionConstants& c, float authored) { return authored * TransitionScale(c); }

/// sin(πt) over saturate(t), never below 0: 0 at both ends, 1 in the middle.
inline float TransitionBell(float t) { return tr::Max(std::sin(tr::Sat(t) * kTransitionPi), 0.0f); }
/// x²(3 − 2x) of saturate(t).
inline float TransitionEase(float t) {
  const float x = tr::Sat(t);
  return x * x * (3.0f - 2.0f * x);
}

/// The value turned by `angle` radians, counter-clockwise in a y-up frame.
inline Float2 TransitionRotate(Float2 v, float angle) {
  const float s = std::sin(angle), k = std::cos(angle);
  return {v.x * k - v.y * s, v.x * s + v.y * k};
}

/// The centred-coordinate axis: one unit is the frame's smaller side.
inline Float2 TransitionAxis(const TransitionConstants& c) {
  if (c.aspect >= 1.0f) return {c.aspect, 1.0f};
  return {1.0f, 1.0f / tr::Max(c.aspect, 0.0001f)};
}
inline Float2 TransitionCentered(const TransitionConstants& c, Float2 uv) { return (uv - 0.5f) * TransitionAxis(c); }
inline Float2 TransitionUvFromCentered(const TransitionConstants& c, Float2 centered) {
  return centered / TransitionAxis(c) + 0.5f;
}
/// `direction` × `distance` measured in units of the smaller axis, as uv.
inline Float2 TransitionMinorAxisUv(const TransitionConstants& c, Float2 direction, float distance) {
  const Float2 scale = c.aspect >= 1.0f ? Float2{1.0f / tr::Max(c.aspect, 0.0001f), 1.0f} : Float2{1.0f, c.aspect};
  return direction * distance * scale;
}
/// Half the centred frame's extent along the unit direction `d`, for the
/// frame's centred axis `axis`.
inline float TransitionHalfExtent(Float2 d, Float2 axis) {
  return std::fabs(d.x) * axis.x * 0.5f + std::fabs(d.y) * axis.y * 0.5f;
}
/// Identity inside the frame, mirrored outside it.
inline Float2 TransitionMirrorUv(Float2 uv) {
  const Float2 f = tr::Fract(uv * 0.5f) * 2.0f - 1.0f;
  return Float2{1.0f, 1.0f} - tr::Abs(f);
}

inline float TransitionLuma(Float4 rgb) { return 0.2126f * rgb.r + 0.7152f * rgb.g + 0.0722f * rgb.b; }
/// Straight rgb of a premultiplied colour (zero below alpha 0.001); alpha kept.
inline Float4 TransitionUnpremultiply(Float4 c) {
  const float k = tr::Step(0.001f, c.a) / tr::Max(c.a, 0.001f);
  return {c.r * k, c.g * k, c.b * k, c.a};
}
inline Float4 TransitionOver(Float4 top, Float4 under) { return top + under * (1.0f - tr::Sat(top.a)); }

/// The compositor's creative-transition hash of a point, in 0..1.
inline float TransitionHash21(Float2 v) {
  v = tr::Fract(v * Float2{123.34f, 456.21f});
  const float d = tr::Dot(v, v + 45.32f);
  v = v + d;
  return tr::Fract(v.x * v.y);
}

/// Integer hash of a point quantised to 1/256, in [0, 1). Wrapping unsigned
/// arithmetic, so the pattern cannot depend on floating-point contraction.
inline float TransitionCellHash(Float2 v) {
  const std::uint32_t qx = static_cast<std::uint32_t>(tr::FloorInt(v.x * 256.0f + 0.5f));
  const std::uint32_t qy = static_cast<std::uint32_t>(tr::FloorInt(v.y * 256.0f + 0.5f));
  std::uint32_t h = (qx * 0x9E3779B9u) ^ (qy * 0x85EBCA6Bu) ^ 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return static_cast<float>(h & 0xFFFFFFu) / 16777216.0f;
}

/// Value noise over integer cells with the quintic fade, in [0, 1).
inline float TransitionValueNoise(Float2 p) {
  const Float2 cell = tr::Floor(p);
  Float2 f = p - cell;
  f = f * f * f * (f * (f * 6.0f - 15.0f) + 10.0f);
  const float a = TransitionCellHash(cell);
  const float b = TransitionCellHash(cell + Float2{1.0f, 0.0f});
  const float c = TransitionCellHash(cell + Float2{0.0f, 1.0f});
  const float d = TransitionCellHash(cell + Float2{1.0f, 1.0f});
  return tr::Mix(tr::Mix(a, b, f.x), tr::Mix(c, d, f.x), f.y);
}
inline Float2 TransitionNoise2(Float2 p) {
  return {TransitionValueNoise(p), TransitionValueNoise(p + Float2{37.31f, 91.17f})};
}
/// Fractal value noise of 1 to 4 octaves (`octaves` is clamped), normalised.
inline float TransitionFbm(Float2 p, int octaves) {
  const int count = octaves < 1 ? 1 : (octaves > 4 ? 4 : octaves);
  float sum = 0.0f, total = 0.0f, amplitude = 0.5f;
  for (int i = 0; i < count; ++i) {
    sum += TransitionValueNoise(p) * amplitude;
    total += amplitude;
    p = p * 2.03f + 17.0f;
    amplitude *= 0.5f;
  }
  return sum / tr::Max(total, 0.0001f);
}

/// The level a filtered read of taps `uvStep` apart would use (0..8).
inline float TransitionMipForFootprint(const TransitionConstants& c, Float2 uvStep) {
  const Float2 texels = tr::Abs(uvStep) * Float2{tr::Max(c.outputWidth, 1.0f), tr::Max(c.outputHeight, 1.0f)};
  return tr::Clamp(std::log2(tr::Max(tr::Max(texels.x, texels.y), 1.0f)), 0.0f, 8.0f);
}
/// The level for a picture stretched by `stretch` (0..6).
inline float TransitionMipForStretch(float stretch) {
  return tr::Clamp(std::log2(tr::Max(stretch, 1.0f)), 0.0f, 6.0f);
}

/// One output texel of softness at the frame edge: 1 inside, 0 beyond.
inline float TransitionFrameMask(const TransitionConstants& c, Float2 uv) {
  const float tx = 0.5f / tr::Max(c.outputWidth, 1.0f), ty = 0.5f / tr::Max(c.outputHeight, 1.0f);
  // A texel or more inside every edge each smoothstep is exactly 1.
  if (uv.x >= tx && 1.0f - uv.x >= tx && uv.y >= ty && 1.0f - uv.y >= ty) return 1.0f;
  return tr::Smoothstep(-tx, tx, uv.x) * tr::Smoothstep(-tx, tx, 1.0f - uv.x) * tr::Smoothstep(-ty, ty, uv.y) *
         tr::Smoothstep(-ty, ty, 1.0f - uv.y);
}

namespace detail {

/// A half-float texel's four channels, exactly as HalfToFloat reads them.
[[gnu::always_inline]] inline Float4 TransitionHalfTexel(const std::uint8_t* p) {
  std::uint16_t h[4];
  std::memcpy(h, p, 8);
  float f[4];
  for (int i = 0; i < 4; ++i) f[i] = (h[i] & 0x7FFFu) == 0 ? (h[i] != 0 ? -0.0f : 0.0f) : shaders::ui::HalfToFloatInline(h[i]);
  return {f[0], f[1], f[2], f[3]};
}

inline Float4 TransitionAnyTexel(const KernelTexture& t, std::uint32_t x, std::uint32_t y) {
  float v[4];
  compositor::detail::LoadTexel(t, x, y, v);
  return {v[0], v[1], v[2], v[3]};
}

[[gnu::always_inline]] inline Float4 TransitionLerp4(Float4 a, Float4 b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

/// floor(v) as an integer for |v| well inside the int32 range.
[[gnu::always_inline]] inline std::int32_t TransitionFloorSmall(float v) {
  const std::int32_t i = static_cast<std::int32_t>(v);
  return static_cast<float>(i) > v ? i - 1 : i;
}

#if defined(__SSE2__)
/// TransitionHalfTexel on four lanes at once: normal halves rebias, zeros and
/// subnormals are mantissa × 2^-24 (exact), infinities and NaNs keep their
/// payload; the sign goes back on last.
[[gnu::always_inline]] inline __m128 TransitionHalfTexelSse(const std::uint8_t* p) {
  const __m128i halves = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  const __m128i wide = _mm_unpacklo_epi16(halves, _mm_setzero_si128());
  const __m128i sign = _mm_slli_epi32(_mm_and_si128(wide, _mm_set1_epi32(0x8000)), 16);
  const __m128i magnitude = _mm_and_si128(wide, _mm_set1_epi32(0x7FFF));
  const __m128i normal = _mm_slli_epi32(_mm_add_epi32(magnitude, _mm_set1_epi32(0x1C000)), 13);
  const __m128i special = _mm_or_si128(_mm_slli_epi32(magnitude, 13), _mm_set1_epi32(0x7F800000));
  const __m128i small =
      _mm_castps_si128(_mm_mul_ps(_mm_cvtepi32_ps(magnitude), _mm_set1_ps(5.9604644775390625e-8f)));
  const __m128i isSmall = _mm_cmplt_epi32(magnitude, _mm_set1_epi32(0x0400));
  const __m128i isSpecial = _mm_cmpgt_epi32(magnitude, _mm_set1_epi32(0x7BFF));
  __m128i bits = _mm_or_si128(_mm_and_si128(isSpecial, special), _mm_andnot_si128(isSpecial, normal));
  bits = _mm_or_si128(_mm_and_si128(isSmall, small), _mm_andnot_si128(isSmall, bits));
  return _mm_castsi128_ps(_mm_or_si128(bits, sign));
}

[[gnu::always_inline]] inline __m128 TransitionLerpSse(__m128 a, __m128 b, __m128 t) {
  return _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), t));
}
#endif

/// Blends the half texels at columns xa, xb of rows rowA, rowB by weights fx
/// then fy, exactly as the portable path does.
using TransitionHalfBilinear = Float4 (*)(const std::uint8_t* rowA, const std::uint8_t* rowB, std::size_t xa,
                                          std::size_t xb, float fx, float fy);
/// The blend by the processor's half-float instructions; null without them.
TransitionHalfBilinear TransitionHardwareHalfBilinear();
/// Chosen once at start-up.
inline const TransitionHalfBilinear kTransitionHalfBilinear = TransitionHardwareHalfBilinear();

}  // namespace detail

/// A bilinear read of level 0 at a normalised coordinate, clamped to the edge:
/// the taps and weights of the compositor's SampleLinearClamp, inline, with a
/// direct path for half-float pictures. An unusable texture reads transparent.
inline Float4 TransitionSampleLinear(const KernelTexture& t, float u, float v) {
  if (!compositor::detail::Usable(t)) return {};
  const float w = static_cast<float>(t.width), h = static_cast<float>(t.height);
  // Saturated so that huge and NaN coordinates index safely (the clamp is
  // the identity on the range, so the common case skips it).
  float px = u * w - 0.5f, py = v * h - 0.5f;
  if (!(px >= -4.0f && px <= w + 4.0f)) px = tr::Clamp(px, -4.0f, w + 4.0f);
  if (!(py >= -4.0f && py <= h + 4.0f)) py = tr::Clamp(py, -4.0f, h + 4.0f);
  const std::int32_t x0 = detail::TransitionFloorSmall(px), y0 = detail::TransitionFloorSmall(py);
  const float fx = px - static_cast<float>(x0), fy = py - static_cast<float>(y0);
  const std::int32_t iw = static_cast<std::int32_t>(t.width), ih = static_cast<std::int32_t>(t.height);
  auto clampIndex = [](std::int32_t i, std::int32_t n) { return static_cast<std::uint32_t>(i < 0 ? 0 : (i >= n ? n - 1 : i)); };
  const std::uint32_t xa = clampIndex(x0, iw), xb = clampIndex(x0 + 1, iw);
  const std::uint32_t ya = clampIndex(y0, ih), yb = clampIndex(y0 + 1, ih);
  if (t.format == zo::platform::SoftGpuPixelFormat::kRgba16Float) {
    const std::uint8_t* rowA = t.texels + std::size_t{ya} * t.rowBytes;
    const std::uint8_t* rowB = t.texels + std::size_t{yb} * t.rowBytes;
    if (detail::kTransitionHalfBilinear != nullptr) return detail::kTransitionHalfBilinear(rowA, rowB, xa, xb, fx, fy);
#if defined(__SSE2__)
    const __m128 tx = _mm_set1_ps(fx);
    const __m128 top = detail::TransitionLerpSse(detail::TransitionHalfTexelSse(rowA + std::size_t{xa} * 8),
                                                 detail::TransitionHalfTexelSse(rowA + std::size_t{xb} * 8), tx);
    const __m128 bottom = detail::TransitionLerpSse(detail::TransitionHalfTexelSse(rowB + std::size_t{xa} * 8),
                                                    detail::TransitionHalfTexelSse(rowB + std::size_t{xb} * 8), tx);
    alignas(16) float out[4];
    _mm_store_ps(out, detail::TransitionLerpSse(top, bottom, _mm_set1_ps(fy)));
    return {out[0], out[1], out[2], out[3]};
#else
    const Float4 a = detail::TransitionHalfTexel(rowA + std::size_t{xa} * 8);
    const Float4 b = detail::TransitionHalfTexel(rowA + std::size_t{xb} * 8);
    const Float4 c = detail::TransitionHalfTexel(rowB + std::size_t{xa} * 8);
    const Float4 d = detail::TransitionHalfTexel(rowB + std::size_t{xb} * 8);
    return detail::TransitionLerp4(detail::TransitionLerp4(a, b, fx), detail::TransitionLerp4(c, d, fx), fy);
#endif
  }
  const Float4 a = detail::TransitionAnyTexel(t, xa, ya);
  const Float4 b = detail::TransitionAnyTexel(t, xb, ya);
  const Float4 c = detail::TransitionAnyTexel(t, xa, yb);
  const Float4 d = detail::TransitionAnyTexel(t, xb, yb);
  return detail::TransitionLerp4(detail::TransitionLerp4(a, b, fx), detail::TransitionLerp4(c, d, fx), fy);
}

/// One texel, the index clamped to the picture; transparent when unusable.
inline Float4 TransitionLoadTexel(const KernelTexture& t, std::uint32_t x, std::uint32_t y) {
  if (!compositor::detail::Usable(t)) return {};
  return detail::TransitionAnyTexel(t, x < t.width ? x : t.width - 1, y < t.height ? y : t.height - 1);
}

/// A bilinear read at saturate(uv) (level 0 whatever `mip` says), faded by the
/// frame mask unless `clampToEdge` is 1. An unbound texture reads transparent.
[[gnu::always_inline]] inline Float4 TransitionFetch(const TransitionConstants& c, const KernelTexture& texture, Float2 uv, float /*mip*/,
                              float clampToEdge) {
  // Sat is the identity on 0..1 (-0 included), so the common case skips it.
  const float u = uv.x >= 0.0f && uv.x <= 1.0f ? uv.x : tr::Sat(uv.x);
  const float v = uv.y >= 0.0f && uv.y <= 1.0f ? uv.y : tr::Sat(uv.y);
  const Float4 s = TransitionSampleLinear(texture, u, v);
  // Clamped to the edge the mask never lowers the read (and a NaN mask loses to clampToEdge).
  if (clampToEdge >= 1.0f) return s;
  return s * tr::Sat(tr::Max(TransitionFrameMask(c, uv), clampToEdge));
}

/// Five-tap tent blur along `travel` centred on uv; transparent unless
/// `present` is above 0.5, a plain fetch when travel is (nearly) zero.
inline Float4 TransitionBlurLine(const TransitionConstants& c, const KernelTexture& texture, float present, Float2 uv,
                                 Float2 travel, float clampToEdge) {
  if (!(present > 0.5f)) return {};
  if (tr::Dot(travel, travel) < 1e-12f) return TransitionFetch(c, texture, uv, 0.0f, clampToEdge);
  const float mip = TransitionMipForFootprint(c, travel * 0.25f);
  Float4 sum;
  float total = 0.0f;
  for (int i = 0; i < kTransitionLineTaps; ++i) {
    const float at = static_cast<float>(i) * 0.25f;
    const float w = 1.0f - std::fabs(at * 2.0f - 1.0f) * 0.6f;
    sum += TransitionFetch(c, texture, uv + travel * (at - 0.5f), mip, clampToEdge) * w;
    total += w;
  }
  return sum / tr::Max(total, 0.0001f);
}
/// Five-tap one-sided trail from uv toward uv + travel, weight falling away.
inline Float4 TransitionTrail(const TransitionConstants& c, const KernelTexture& texture, float present, Float2 uv,
                              Float2 travel, float clampToEdge) {
  if (!(present > 0.5f)) return {};
  if (tr::Dot(travel, travel) < 1e-12f) return TransitionFetch(c, texture, uv, 0.0f, clampToEdge);
  const float mip = TransitionMipForFootprint(c, travel * 0.25f);
  Float4 sum;
  float total = 0.0f;
  for (int i = 0; i < kTransitionLineTaps; ++i) {
    const float at = static_cast<float>(i) * 0.25f;
    const float w = 1.0f - at * 0.82f;
    sum += TransitionFetch(c, texture, uv + travel * at, mip, clampToEdge) * w;
    total += w;
  }
  return sum / tr::Max(total, 0.0001f);
}

// The input pictures. Absent sides read transparent black; the plain forms
// repeat the edge, the Void forms are empty outside the frame.
inline Float4 TransitionOutgoing(const TransitionContext& trc, Float2 uv, float mip) {
  if (!(trc.constants.hasOutgoing > 0.5f)) return {};
  return TransitionFetch(trc.constants, trc.textures[kTransitionOutgoingSlot], uv, mip, 1.0f);
}
inline Float4 TransitionIncoming(const TransitionContext& trc, Float2 uv, float mip) {
  if (!(trc.constants.hasIncoming > 0.5f)) return {};
  return TransitionFetch(trc.constants, trc.textures[kTransitionIncomingSlot], uv, mip, 1.0f);
}
inline Float4 TransitionOutgoingVoid(const TransitionContext& trc, Float2 uv, float mip) {
  if (!(trc.constants.hasOutgoing > 0.5f)) return {};
  return TransitionFetch(trc.constants, trc.textures[kTransitionOutgoingSlot], uv, mip, 0.0f);
}
inline Float4 TransitionIncomingVoid(const TransitionContext& trc, Float2 uv, float mip) {
  if (!(trc.constants.hasIncoming > 0.5f)) return {};
  return TransitionFetch(trc.constants, trc.textures[kTransitionIncomingSlot], uv, mip, 0.0f);
}
inline Float4 TransitionOutgoingBoundary(const TransitionContext& trc, Float2 uv, float mip) {
  if (!(trc.constants.hasOutgoing > 0.5f)) return {};
  return TransitionFetch(trc.constants, trc.textures[kTransitionOutgoingBoundarySlot], uv, mip, 1.0f);
}
inline Float4 TransitionIncomingBoundary(const TransitionContext& trc, Float2 uv, float mip) {
  if (!(trc.constants.hasIncoming > 0.5f)) return {};
  return TransitionFetch(trc.constants, trc.textures[kTransitionIncomingBoundarySlot], uv, mip, 1.0f);
}

/// Hands a package's picture back to the plain eased crossfade over the first
/// and last 8 % of the span, and limits its coverage to the crossfade's.
inline Float4 TransitionFinish(const TransitionContext& trc, Float4 picture, Float2 uv) {
  const float p = tr::Sat(trc.constants.progress);
  const Float4 plain = tr::Mix(TransitionOutgoing(trc, uv, 0.0f), TransitionIncoming(trc, uv, 0.0f), TransitionEase(p));
  const Float4 result = picture * tr::Min(1.0f, plain.a / tr::Max(picture.a, 0.00001f));
  const float settle = tr::Smoothstep(0.0f, 0.08f, p) * (1.0f - tr::Smoothstep(0.92f, 1.0f, p));
  return tr::Mix(plain, result, settle);
}

/// Values a fragment derives from the constant block alone, computed once per
/// pass rather than per pixel: each thread keeps the last block it saw and
/// the values `Make` derived from it, and recomputes only when the block's
/// bytes change. `Make` must read nothing but `constants`.
template <class T, T (*Make)(const TransitionConstants&)>
const T& TransitionPassValues(const TransitionContext& ctx) {
  struct Cache {
    bool valid = false;
    TransitionConstants key;
    T value{};
  };
  thread_local Cache cache;
  if (!cache.valid || std::memcmp(&cache.key, &ctx.constants, sizeof(TransitionConstants)) != 0) {
    cache.value = Make(ctx.constants);
    std::memcpy(&cache.key, &ctx.constants, sizeof(TransitionConstants));
    cache.valid = true;
  }
  return cache.value;
}

/// The input texel itself when the texture has the output's size (no
/// filtering, so a half-float picture comes back bit for bit), else a level-0
/// read at saturate(uv). Transparent unless `present` is above 0.5.
inline Float4 TransitionEndpointFetch(const TransitionConstants& c, const KernelTexture& texture, float present,
                                      Float2 pixel, Float2 uv) {
  if (!(present > 0.5f)) return {};
  const std::uint32_t w = tr::ToUint(tr::Max(c.outputWidth, 0.0f));
  const std::uint32_t h = tr::ToUint(tr::Max(c.outputHeight, 0.0f));
  if (texture.width == w && texture.height == h) return TransitionLoadTexel(texture, tr::ToUint(pixel.x), tr::ToUint(pixel.y));
  return TransitionSampleLinear(texture, tr::Sat(uv.x), tr::Sat(uv.y));
}

/// The endpoint test every fragment starts with: at progress ≤ 0 the outgoing
/// texel, at progress ≥ 1 the incoming one, in `colour`; false (and
/// transparent) in between, where the package's design runs.
inline bool TransitionEndpoint(const TransitionContext& trc, Float2 pixel, Float2 uv, Float4* colour) {
  *colour = {};
  const TransitionConstants& c = trc.constants;
  if (c.progress <= 0.0f) {
    *colour = TransitionEndpointFetch(c, trc.textures[kTransitionOutgoingSlot], c.hasOutgoing, pixel, uv);
    return true;
  }
  if (c.progress >= 1.0f) {
    *colour = TransitionEndpointFetch(c, trc.textures[kTransitionIncomingSlot], c.hasIncoming, pixel, uv);
    return true;
  }
  return false;
}

}  // namespace shaders::transitions
