#pragma once
// The preamble of the legacy package family (the basic packages, the two
// built-in ones and the analog and optical sets): thin float4 wrappers over
// the prelude accessors, and the family's notation helpers.

#include "shaders/transitions/transition_prelude.h"

namespace shaders::transitions {

inline Float4 LegacyUnpremultiply(Float4 c) { return TransitionUnpremultiply(c); }
/// top + under × (1 − top alpha).
inline Float4 LegacyOver(Float4 top, Float4 under) { return top + under * (1.0f - top.a); }
inline Float4 LegacyFinish(const TransitionContext& trc, Float4 result, Float2 uv) {
  return TransitionFinish(trc, result, uv);
}

inline Float4 LegacyOutgoing(const TransitionContext& trc, Float2 uv, float mip = 0.0f) {
  return TransitionOutgoing(trc, uv, mip);
}
inline Float4 LegacyIncoming(const TransitionContext& trc, Float2 uv, float mip = 0.0f) {
  return TransitionIncoming(trc, uv, mip);
}
inline Float4 LegacyOutgoingVoid(const TransitionContext& trc, Float2 uv, float mip = 0.0f) {
  return TransitionOutgoingVoid(trc, uv, mip);
}
inline Float4 LegacyIncomingVoid(const TransitionContext& trc, Float2 uv, float mip = 0.0f) {
  return TransitionIncomingVoid(trc, uv, mip);
}
inline Float4 LegacyOutgoingBoundary(const TransitionContext& trc, Float2 uv, float mip = 0.0f) {
  return TransitionOutgoingBoundary(trc, uv, mip);
}
inline Float4 LegacyIncomingBoundary(const TransitionContext& trc, Float2 uv, float mip = 0.0f) {
  return TransitionIncomingBoundary(trc, uv, mip);
}
inline Float4 LegacyBlurLine(const TransitionContext& trc, const KernelTexture& texture, float present, Float2 uv,
                             Float2 travel, float clampToEdge) {
  return TransitionBlurLine(trc.constants, texture, present, uv, travel, clampToEdge);
}
inline Float4 LegacyTrail(const TransitionContext& trc, const KernelTexture& texture, float present, Float2 uv,
                          Float2 travel, float clampToEdge) {
  return TransitionTrail(trc.constants, texture, present, uv, travel, clampToEdge);
}

/// The family's ease: 3x² − 2x³ of saturate(x).
inline float LegacyEase(float x) { return TransitionEase(x); }
/// The family's envelope 16 p² (1 − p)²: 0 at both ends, 1 in the middle.
inline float LegacyBell(float p) {
  const float q = p * (1.0f - p);
  return 16.0f * q * q;
}
/// Half the frame's extent along the unit direction `d`, in centred units.
inline float LegacyHalfExtent(const TransitionConstants& c, Float2 d) { return TransitionHalfExtent(d, TransitionAxis(c)); }
/// A parameter lane clamped to lo..hi (NaN gives lo), so that hostile values
/// cannot reach the arithmetic as NaN or infinity.
inline float LegacyLane(float v, float lo, float hi) { return tr::Clamp(v, lo, hi); }
/// A choice lane rounded to the nearest whole number in 0..last (NaN gives 0).
inline int LegacyChoice(float v, int last) {
  const float r = std::floor(tr::Clamp(v, 0.0f, static_cast<float>(last)) + 0.5f);
  return static_cast<int>(r);
}

/// One output pixel of the smaller axis, in centred units.
inline float LegacyTexel(const TransitionConstants& c) {
  return 1.0f / tr::Max(tr::Min(c.outputWidth, c.outputHeight), 1.0f);
}

}  // namespace shaders::transitions
