#pragma once
// Small vector maths and prelude bridges shared by the analog, optical,
// cinematic and elastic kinetic package fragments. Everything is inline and
// allocation free: a fragment runs once per output pixel.

#include <cmath>
#include <cstdint>

#include "shaders/transitions/transition_fragment.h"
#include "shaders/transitions/transition_prelude.h"

namespace shaders::transitions::pkg {

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
};

struct Vec4 {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;
};

inline Vec2 operator+(Vec2 p, Vec2 q) { return {p.x + q.x, p.y + q.y}; }
inline Vec2 operator-(Vec2 p, Vec2 q) { return {p.x - q.x, p.y - q.y}; }
inline Vec2 operator-(Vec2 p) { return {-p.x, -p.y}; }
inline Vec2 operator*(Vec2 p, Vec2 q) { return {p.x * q.x, p.y * q.y}; }
inline Vec2 operator*(Vec2 p, float k) { return {p.x * k, p.y * k}; }
inline Vec2 operator*(float k, Vec2 p) { return {p.x * k, p.y * k}; }
inline Vec2 operator/(Vec2 p, Vec2 q) { return {p.x / q.x, p.y / q.y}; }
inline Vec2 operator/(Vec2 p, float k) { return {p.x / k, p.y / k}; }
inline Vec2 operator+(Vec2 p, float k) { return {p.x + k, p.y + k}; }
inline Vec2 operator-(Vec2 p, float k) { return {p.x - k, p.y - k}; }

inline Vec4 operator+(Vec4 p, Vec4 q) { return {p.r + q.r, p.g + q.g, p.b + q.b, p.a + q.a}; }
inline Vec4 operator-(Vec4 p, Vec4 q) { return {p.r - q.r, p.g - q.g, p.b - q.b, p.a - q.a}; }
inline Vec4 operator*(Vec4 p, float k) { return {p.r * k, p.g * k, p.b * k, p.a * k}; }
inline Vec4 operator*(float k, Vec4 p) { return {p.r * k, p.g * k, p.b * k, p.a * k}; }

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kTwoPi = 6.28318530717958647692f;

inline Vec2 V(Float2 p) { return {p.x, p.y}; }
inline Float2 F(Vec2 p) { return {p.x, p.y}; }
inline Vec4 V(Float4 c) { return {c.r, c.g, c.b, c.a}; }
inline Float4 F(Vec4 c) { return {c.r, c.g, c.b, c.a}; }

inline float Mix(float a, float b, float t) { return a + (b - a) * t; }
inline Vec2 Mix(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
inline Vec4 Mix(Vec4 a, Vec4 b, float t) { return a + (b - a) * t; }
inline float Clamp(float v, float lo, float hi) { return v > lo ? (v < hi ? v : hi) : lo; }  // NaN -> lo
inline float Sat(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Max(float a, float b) { return a > b ? a : b; }
inline float Min(float a, float b) { return a < b ? a : b; }
inline float Fract(float v) { return v - std::floor(v); }
inline float Step(float edge, float v) { return v < edge ? 0.0f : 1.0f; }
inline float SmoothStep(float e0, float e1, float v) {
  const float d = e1 - e0;
  const float t = Sat(d != 0.0f ? (v - e0) / d : (v < e0 ? 0.0f : 1.0f));
  return t * t * (3.0f - 2.0f * t);
}
/// 3x^2 - 2x^3 of x clamped to 0..1.
inline float Ease(float v) {
  const float t = Sat(v);
  return t * t * (3.0f - 2.0f * t);
}
/// The legacy envelope 16 p^2 (1 - p)^2.
inline float LegacyBell(float p) { return 16.0f * p * p * (1.0f - p) * (1.0f - p); }
inline float Dot(Vec2 p, Vec2 q) { return p.x * q.x + p.y * q.y; }
inline float Length(Vec2 p) { return std::sqrt(p.x * p.x + p.y * p.y); }
inline Vec2 Abs(Vec2 p) { return {std::fabs(p.x), std::fabs(p.y)}; }
inline Vec2 Rotate(Vec2 p, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}
inline Vec2 MirrorUv(Vec2 uv) {
  return {1.0f - std::fabs(Fract(uv.x * 0.5f) * 2.0f - 1.0f),
          1.0f - std::fabs(Fract(uv.y * 0.5f) * 2.0f - 1.0f)};
}
inline float Luma(Vec4 c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
inline Vec4 Rgb(float r, float g, float b, float a) { return {r, g, b, a}; }
/// Light of colour (r, g, b) at `coverage`: added light follows the picture.
inline Vec4 Light(float r, float g, float b, float coverage) {
  return {r * coverage, g * coverage, b * coverage, 0.0f};
}
inline Vec4 WithRgbScaled(Vec4 c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline Vec4 Unpremultiply(Vec4 c) {
  if (!(c.a >= 0.001f)) return {};
  const float k = 1.0f / c.a;
  return {c.r * k, c.g * k, c.b * k, c.a};
}
inline Vec4 Over(Vec4 top, Vec4 under) { return top + under * (1.0f - Sat(top.a)); }
/// Linear light of an sRGB byte colour by the ink rule (rgb / 255)^2.2.
inline float InkChannel(float byte) { return std::pow(byte / 255.0f, 2.2f); }

/// A parameter lane made safe to compute with: NaN reads 0 and the lane is
/// held to +-10000, far beyond any value a program uploads.
inline float Lane(float v) { return Clamp(v, -10000.0f, 10000.0f); }

/// Half extent of the centred frame along a unit direction.
inline float HalfExtent(Vec2 d, Vec2 axis) {
  return std::fabs(d.x) * axis.x * 0.5f + std::fabs(d.y) * axis.y * 0.5f;
}

/// Integer hash of a floored cell (wrapping 32-bit arithmetic) into [0, 1).
inline float IntHash(int32_t x, int32_t y, uint32_t salt) {
  uint32_t h =
      static_cast<uint32_t>(x) * 0x9E3779B9u ^ static_cast<uint32_t>(y) * 0x85EBCA6Bu ^ (0xC2B2AE35u + salt);
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return static_cast<float>(h & 0xFFFFFFu) / 16777216.0f;
}
inline int32_t FloorInt(float v) {
  const float f = std::floor(v);
  if (!(f > -2.0e9f)) return -2000000000;
  if (f > 2.0e9f) return 2000000000;
  return static_cast<int32_t>(f);
}
inline float CellHash1(float x, float y, uint32_t salt) { return IntHash(FloorInt(x), FloorInt(y), salt); }

// ---- The prelude through one seam ----

inline const TransitionConstants& C(const TransitionContext& ctx) { return ctx.constants; }
inline float Progress(const TransitionContext& ctx) { return Sat(ctx.constants.progress); }
inline float Scale(const TransitionContext& ctx) { return TransitionScale(ctx.constants); }
inline bool HasOut(const TransitionContext& ctx) { return ctx.constants.hasOutgoing > 0.5f; }
inline bool HasIn(const TransitionContext& ctx) { return ctx.constants.hasIncoming > 0.5f; }
inline float Aspect(const TransitionContext& ctx) {
  const float a = ctx.constants.aspect;
  return a > 0.0001f ? (a < 10000.0f ? a : 10000.0f) : 0.0001f;
}
inline float OutputW(const TransitionContext& ctx) { return Max(ctx.constants.outputWidth, 1.0f); }
inline float OutputH(const TransitionContext& ctx) { return Max(ctx.constants.outputHeight, 1.0f); }
/// The centred frame's axis: one unit is the smaller side.
inline Vec2 Axis(const TransitionContext& ctx) {
  const float a = Aspect(ctx);
  return a >= 1.0f ? Vec2{a, 1.0f} : Vec2{1.0f, 1.0f / a};
}
inline Vec2 Centered(const TransitionContext& ctx, Vec2 uv) { return (uv - 0.5f) * Axis(ctx); }
inline Vec2 UvFromCentered(const TransitionContext& ctx, Vec2 c) { return c / Axis(ctx) + 0.5f; }
/// One output texel of the smaller axis in centred units.
inline float Texel(const TransitionContext& ctx) { return 1.0f / Min(OutputW(ctx), OutputH(ctx)); }
inline float Seed(const TransitionContext& ctx) { return Lane(ctx.constants.seed); }

inline Vec4 Out(const TransitionContext& ctx, Vec2 uv, float mip = 0.0f) {
  return V(TransitionOutgoing(ctx, F(uv), mip));
}
inline Vec4 In(const TransitionContext& ctx, Vec2 uv, float mip = 0.0f) {
  return V(TransitionIncoming(ctx, F(uv), mip));
}
inline Vec4 OutVoid(const TransitionContext& ctx, Vec2 uv, float mip = 0.0f) {
  return V(TransitionOutgoingVoid(ctx, F(uv), mip));
}
inline Vec4 InVoid(const TransitionContext& ctx, Vec2 uv, float mip = 0.0f) {
  return V(TransitionIncomingVoid(ctx, F(uv), mip));
}
inline Vec4 OutBoundary(const TransitionContext& ctx, Vec2 uv, float mip = 0.0f) {
  return V(TransitionOutgoingBoundary(ctx, F(uv), mip));
}
inline Vec4 InBoundary(const TransitionContext& ctx, Vec2 uv, float mip = 0.0f) {
  return V(TransitionIncomingBoundary(ctx, F(uv), mip));
}
/// side 0 outgoing, 1 incoming: five-tap tent blur along `travel`.
inline Vec4 BlurLine(const TransitionContext& ctx, int side, Vec2 uv, Vec2 travel, bool clampToEdge) {
  const std::size_t slot = side == 0 ? kTransitionOutgoingSlot : kTransitionIncomingSlot;
  const float present = side == 0 ? ctx.constants.hasOutgoing : ctx.constants.hasIncoming;
  return V(TransitionBlurLine(ctx.constants, ctx.textures[slot], present, F(uv), F(travel),
                              clampToEdge ? 1.0f : 0.0f));
}
inline float ValueNoise(Vec2 p) { return TransitionValueNoise(F(p)); }
inline float Fbm(Vec2 p, int octaves) { return TransitionFbm(F(p), octaves); }
inline float CellHash(Vec2 p) { return TransitionCellHash(F(p)); }
inline float Hash21(Vec2 p) { return TransitionHash21(F(p)); }
inline Vec4 Finish(const TransitionContext& ctx, Vec4 picture, Vec2 uv) {
  return V(TransitionFinish(ctx, F(picture), F(uv)));
}
inline bool Endpoint(const TransitionContext& ctx, Float2 pixel, Float2 uv, Float4* colour) {
  return TransitionEndpoint(ctx, pixel, uv, colour);
}

/// The plain eased crossfade at mip 0.
inline Vec4 PlainCrossfade(const TransitionContext& ctx, Vec2 uv) {
  return Mix(Out(ctx, uv), In(ctx, uv), Ease(Progress(ctx)));
}
/// A fragment's result: a colour that went non-finite (from extreme lanes)
/// falls back to the plain crossfade rather than poisoning the target.
inline Float4 Result(const TransitionContext& ctx, Vec4 c, Vec2 uv) {
  if (std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a)) return F(c);
  return F(PlainCrossfade(ctx, uv));
}

/// A package picture function made into a fragment: the endpoint test first,
/// then the picture, guarded by `Result`.
template <Vec4 (*Picture)(const TransitionContext&, Vec2)>
Float4 PackageFragment(const TransitionContext& ctx, Float2 pixel, Float2 uv) {
  Float4 endpoint;
  if (Endpoint(ctx, pixel, uv, &endpoint)) return endpoint;
  return Result(ctx, Picture(ctx, V(uv)), V(uv));
}

}  // namespace shaders::transitions::pkg
