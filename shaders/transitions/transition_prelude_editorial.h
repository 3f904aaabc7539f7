#pragma once
// The preamble of the Editorial package sources: the two pictures at level 0,
// the family's own sine hash and smooth value noise, its parameter lanes and
// its envelope.

#include <cmath>

#include "shaders/transitions/transition_prelude.h"

namespace shaders::transitions {

inline Float4 EditorialA(const TransitionContext& trc, Float2 uv) { return TransitionOutgoing(trc, uv, 0.0f); }
inline Float4 EditorialB(const TransitionContext& trc, Float2 uv) { return TransitionIncoming(trc, uv, 0.0f); }

/// fract(sin(dot(x, (127.1, 311.7))) × 43758.5453).
inline float EditorialHash(Float2 x) {
  return tr::Fract(std::sin(tr::Dot(x, Float2{127.1f, 311.7f})) * 43758.5453f);
}
/// Value noise over EditorialHash with the fade 3f² − 2f³.
inline float EditorialNoise(Float2 p) {
  const Float2 cell = tr::Floor(p);
  Float2 f = p - cell;
  f = f * f * (Float2{3.0f, 3.0f} - f * 2.0f);
  const float a = EditorialHash(cell), b = EditorialHash(cell + Float2{1.0f, 0.0f});
  const float c = EditorialHash(cell + Float2{0.0f, 1.0f}), d = EditorialHash(cell + Float2{1.0f, 1.0f});
  return tr::Mix(tr::Mix(a, b, f.x), tr::Mix(c, d, f.x), f.y);
}

/// The lanes an Editorial source reads, scaled and bounded: percentages as
/// fractions (0..4, signed ones −4..4), angles in radians.
struct EditorialLanes {
  float softness = 0.0f;
  float texture = 0.0f;
  float glow = 0.0f;
  float embers = 0.0f;
  float style = 0.0f;
  float p = 0.0f;       // progress clamped to 0..1
  float ease = 0.0f;    // 3p² − 2p³
  float amount = 0.0f;  // scale × 16 p² (1 − p)²
};

inline float EditorialPercent(float lane) { return tr::Clamp(lane, 0.0f, 400.0f) * 0.01f; }
inline float EditorialSignedPercent(float lane) { return tr::Clamp(lane, -400.0f, 400.0f) * 0.01f; }
inline float EditorialDegrees(float lane) { return tr::Clamp(lane, -36000.0f, 36000.0f) * (kTransitionPi / 180.0f); }

inline EditorialLanes ReadEditorialLanes(const TransitionConstants& c) {
  EditorialLanes l;
  l.softness = EditorialPercent(c.params0.r);
  l.texture = EditorialPercent(c.params0.g);
  l.glow = EditorialPercent(c.params0.b);
  l.style = c.params0.a;
  l.embers = EditorialPercent(c.params1.r);
  l.p = tr::Sat(c.progress);
  l.ease = TransitionEase(l.p);
  const float q = l.p * (1.0f - l.p);
  // An infinite intensity would turn the zero envelope at the ends into NaN.
  l.amount = tr::Min(TransitionScale(c), 1e6f) * 16.0f * q * q;
  return l;
}

/// rgb pulled toward the colour's luma by `k`; alpha kept.
inline Float4 EditorialDesaturate(Float4 c, float k) {
  const float y = TransitionLuma(c);
  return {tr::Mix(c.r, y, k), tr::Mix(c.g, y, k), tr::Mix(c.b, y, k), c.a};
}
/// Light of `colour` × `weight` added at the picture's coverage.
inline Float4 EditorialAddLight(Float4 c, Float4 colour, float weight) {
  const float k = weight * c.a;
  return {c.r + colour.r * k, c.g + colour.g * k, c.b + colour.b * k, c.a};
}
/// Negative channels (from grain and darkening) floored at 0.
inline Float4 EditorialClampColour(Float4 c) { return {tr::Max(c.r, 0.0f), tr::Max(c.g, 0.0f), tr::Max(c.b, 0.0f), c.a}; }

/// Position across the frame along unit direction `d`, 0 where the sweep
/// starts and 1 where it ends, for every direction.
inline float EditorialAlong(Float2 uv, Float2 d) {
  const float reach = tr::Max(std::fabs(d.x) + std::fabs(d.y), 0.0001f);
  return tr::Dot(uv - 0.5f, d) / reach + 0.5f;
}

}  // namespace shaders::transitions
