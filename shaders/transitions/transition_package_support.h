#pragma once
// Helpers shared by the analog, optical, cinematic and elastic kinetic
// package fragments, on top of the prelude: the context read as the packages
// read it (lanes made safe, side accessors), integer cell hashes, and the
// fragment wrapper with the endpoint test. Everything is inline and
// allocation free: a fragment runs once per output pixel.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "shaders/transitions/transition_fragment.h"
#include "shaders/transitions/transition_prelude.h"
#include "shaders/transitions/transition_prelude_legacy.h"

namespace shaders::transitions::pkg {

using namespace ::shaders::transitions::tr;  // NOLINT: the shader maths

inline constexpr float kPi = kTransitionPi;
inline constexpr float kTwoPi = kTransitionTwoPi;

/// 3x^2 - 2x^3 of x clamped to 0..1.
inline float Ease(float v) { return TransitionEase(v); }
/// Light of colour (r, g, b) at `coverage`: added light follows the picture.
inline Float4 Light(float r, float g, float b, float coverage) {
  return {r * coverage, g * coverage, b * coverage, 0.0f};
}
/// Linear light of an sRGB byte channel by the ink rule (byte / 255)^2.2.
inline float InkChannel(float byte) { return std::pow(byte / 255.0f, 2.2f); }

/// A parameter lane made safe to compute with: NaN reads 0 and the lane is
/// held to +-10000, far beyond any value a program uploads.
inline float Lane(float v) { return Clamp(v, -10000.0f, 10000.0f); }

/// Half extent of the centred frame along a unit direction.
inline float HalfExtent(Float2 d, Float2 axis) { return TransitionHalfExtent(d, axis); }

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
inline float CellHash1(float x, float y, uint32_t salt) { return IntHash(FloorInt(x), FloorInt(y), salt); }

// ---- The context as the packages read it ----

inline float Progress(const TransitionContext& ctx) { return Sat(ctx.constants.progress); }
inline float Scale(const TransitionContext& ctx) { return TransitionScale(ctx.constants); }

/// The common reads of a legacy package: clamped progress, the legacy bell,
/// the intensity scale and both parameter lanes held to a finite range.
struct Legacy {
  float p = 0.0f;
  float bell = 0.0f;
  float scale = 0.0f;
  Float4 l0;
  Float4 l1;
};

inline Legacy ReadLegacy(const TransitionContext& ctx) {
  Legacy l;
  l.p = Progress(ctx);
  l.bell = LegacyBell(l.p);
  l.scale = Scale(ctx);
  const TransitionConstants& c = ctx.constants;
  l.l0 = {Lane(c.params0.r), Lane(c.params0.g), Lane(c.params0.b), Lane(c.params0.a)};
  l.l1 = {Lane(c.params1.r), Lane(c.params1.g), Lane(c.params1.b), Lane(c.params1.a)};
  return l;
}

inline bool HasOut(const TransitionContext& ctx) { return ctx.constants.hasOutgoing > 0.5f; }
inline bool HasIn(const TransitionContext& ctx) { return ctx.constants.hasIncoming > 0.5f; }
inline float Aspect(const TransitionContext& ctx) { return Clamp(ctx.constants.aspect, 0.0001f, 10000.0f); }
inline float OutputW(const TransitionContext& ctx) { return Max(ctx.constants.outputWidth, 1.0f); }
inline float OutputH(const TransitionContext& ctx) { return Max(ctx.constants.outputHeight, 1.0f); }
/// The centred frame's axis: one unit is the smaller side.
inline Float2 Axis(const TransitionContext& ctx) {
  const float a = Aspect(ctx);
  return a >= 1.0f ? Float2{a, 1.0f} : Float2{1.0f, 1.0f / a};
}
inline Float2 Centered(const TransitionContext& ctx, Float2 uv) { return (uv - 0.5f) * Axis(ctx); }
inline Float2 UvFromCentered(const TransitionContext& ctx, Float2 c) { return c / Axis(ctx) + 0.5f; }
/// One output texel of the smaller axis in centred units.
inline float Texel(const TransitionContext& ctx) { return 1.0f / Min(OutputW(ctx), OutputH(ctx)); }
inline float Seed(const TransitionContext& ctx) { return Lane(ctx.constants.seed); }

inline Float4 Out(const TransitionContext& ctx, Float2 uv, float mip = 0.0f) {
  return TransitionOutgoing(ctx, uv, mip);
}
inline Float4 In(const TransitionContext& ctx, Float2 uv, float mip = 0.0f) {
  return TransitionIncoming(ctx, uv, mip);
}
inline Float4 OutVoid(const TransitionContext& ctx, Float2 uv, float mip = 0.0f) {
  return TransitionOutgoingVoid(ctx, uv, mip);
}
inline Float4 InVoid(const TransitionContext& ctx, Float2 uv, float mip = 0.0f) {
  return TransitionIncomingVoid(ctx, uv, mip);
}
inline Float4 OutBoundary(const TransitionContext& ctx, Float2 uv, float mip = 0.0f) {
  return TransitionOutgoingBoundary(ctx, uv, mip);
}
inline Float4 InBoundary(const TransitionContext& ctx, Float2 uv, float mip = 0.0f) {
  return TransitionIncomingBoundary(ctx, uv, mip);
}
/// side 0 outgoing, 1 incoming: five-tap tent blur along `travel`.
inline Float4 BlurLine(const TransitionContext& ctx, int side, Float2 uv, Float2 travel, bool clampToEdge) {
  const std::size_t slot = side == 0 ? kTransitionOutgoingSlot : kTransitionIncomingSlot;
  const float present = side == 0 ? ctx.constants.hasOutgoing : ctx.constants.hasIncoming;
  return TransitionBlurLine(ctx.constants, ctx.textures[slot], present, uv, travel,
                            clampToEdge ? 1.0f : 0.0f);
}

/// The plain eased crossfade at mip 0.
inline Float4 PlainCrossfade(const TransitionContext& ctx, Float2 uv) {
  return Mix(Out(ctx, uv), In(ctx, uv), Ease(Progress(ctx)));
}
/// A fragment's result: a colour that went non-finite (from extreme lanes)
/// falls back to the plain crossfade rather than poisoning the target.
inline Float4 Result(const TransitionContext& ctx, Float4 c, Float2 uv) {
  if (std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a)) return c;
  return PlainCrossfade(ctx, uv);
}

/// A package picture function made into a fragment: the endpoint test first,
/// then the picture, guarded by `Result`.
template <Float4 (*Picture)(const TransitionContext&, Float2)>
Float4 PackageFragment(const TransitionContext& ctx, Float2 pixel, Float2 uv) {
  Float4 endpoint;
  if (TransitionEndpoint(ctx, pixel, uv, &endpoint)) return endpoint;
  return Result(ctx, Picture(ctx, uv), uv);
}

}  // namespace shaders::transitions::pkg
