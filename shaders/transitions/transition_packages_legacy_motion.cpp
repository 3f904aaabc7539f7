// Legacy packages that move the pictures: "heatPass", "kaleidoscopeFold" and
// "melt".
#include <cmath>

#include "shaders/transitions/transition_packages_basic.h"
#include "shaders/transitions/transition_prelude_legacy.h"

namespace shaders::transitions::detail {

using namespace tr;

// Lanes: Distortion, Scale, Direction (radians).
Float4 HeatPassPixel(const TransitionContext& trc, Float2 position, Float2 uv) {
  Float4 endpoint;
  if (TransitionEndpoint(trc, position, uv, &endpoint)) return endpoint;
  const TransitionConstants& c = trc.constants;
  const float p = Sat(c.progress);
  const float strength = LegacyLane(c.params0.r, 0.0f, 4.0f) * TransitionScale(c);
  const float frequency = 2.0f + 10.0f * LegacyLane(c.params0.g, 0.0f, 4.0f);
  const float direction = LegacyLane(c.params0.b, -1000.0f, 1000.0f);
  const Float2 d{std::cos(direction), -std::sin(direction)};
  const Float2 across{-d.y, d.x};
  const Float2 q = TransitionCentered(c, uv);
  const float along = Dot(q, d);

  const float ragged = 0.025f + 0.055f * strength;
  const float reach = LegacyHalfExtent(c, d) + 0.09f + ragged;
  const float front = Mix(-reach, reach, LegacyEase(p));
  // The heat field: squeezed along the motion, stretched across it, drifting.
  const Float2 field =
      Float2{along / 0.55f, Dot(q, across) / 1.70f} * frequency + Float2{0.0f, 0.8f * p} + c.seed * 31.0f;
  const float edge = front + (TransitionFbm(field, 3) * 2.0f - 1.0f) * ragged;
  const float behind = edge - along;  // positive on the incoming side
  const float haze = behind < 0.0f ? std::exp(behind / 0.10f) : std::exp(-behind / 0.38f);
  const Float2 wave = TransitionNoise2(field * 1.7f + 5.0f) * 2.0f - 1.0f;
  const Float2 displacement = TransitionMinorAxisUv(c, wave, strength * haze * LegacyBell(p) * 0.055f);
  const Float4 a = LegacyOutgoing(trc, uv + displacement);
  const Float4 b = LegacyIncoming(trc, uv + displacement * 0.35f);
  return Mix(a, b, Smoothstep(-0.045f, 0.045f, behind));
}

// Lanes: Segments, Twist (radians), Center Bias.
Float4 KaleidoscopeFoldPixel(const TransitionContext& trc, Float2 position, Float2 uv) {
  Float4 endpoint;
  if (TransitionEndpoint(trc, position, uv, &endpoint)) return endpoint;
  const TransitionConstants& c = trc.constants;
  const float p = Sat(c.progress);
  const float bell = LegacyBell(p);
  const float fold = Min(1.0f, 0.82f * TransitionScale(c) * bell * bell);
  const float segments = std::floor(LegacyLane(c.params0.r, 2.0f, 64.0f) + 0.5f);
  const float twist = LegacyLane(c.params0.g, -1000.0f, 1000.0f);
  const float bias = Min(LegacyLane(c.params0.b, 0.0f, 4.0f), 1.0f);

  const Float2 q = TransitionCentered(c, uv);
  const float radius = Length(q);
  const float theta = std::atan2(q.y, q.x);
  const float wedge = kTransitionTwoPi / segments;
  const float index = std::floor(theta / wedge + 0.5f);
  const float within = theta - index * wedge;
  const float angle = index * wedge * (1.0f - fold) + Mix(within, std::fabs(within), fold) + twist * fold * 0.6f;
  const float sourceRadius = radius * (1.0f - bias * 0.45f * fold);
  const Float2 source =
      TransitionMirrorUv(TransitionUvFromCentered(c, Float2{std::cos(angle), std::sin(angle)} * sourceRadius));
  const bool both = c.hasOutgoing > 0.5f && c.hasIncoming > 0.5f;
  const float half = both ? 0.22f : 0.5f;
  const float w = Smoothstep(0.5f - half, 0.5f + half, p);
  return Mix(LegacyOutgoing(trc, source), LegacyIncoming(trc, source), w);
}

// Lanes: Drip Length, Variation, Smear.
Float4 MeltPixel(const TransitionContext& trc, Float2 position, Float2 uv) {
  Float4 endpoint;
  if (TransitionEndpoint(trc, position, uv, &endpoint)) return endpoint;
  const TransitionConstants& c = trc.constants;
  const float p = Sat(c.progress);
  const float scale = TransitionScale(c);
  const float drip = LegacyLane(c.params0.r, 0.0f, 4.0f);
  const float variation = LegacyLane(c.params0.g, 0.0f, 4.0f);
  const float smear = LegacyLane(c.params0.b, 0.0f, 4.0f);
  // Only the incoming picture: it runs backwards, rising into place.
  const bool reverse = !(c.hasOutgoing > 0.5f) && c.hasIncoming > 0.5f;
  const float m = reverse ? 1.0f - p : p;

  // Each column's start and acceleration from 7 sheets and 21 ribbons.
  const float x = uv.x;
  const float sheet = TransitionValueNoise(Float2{x * 7.0f, c.seed * 37.0f});
  const float ribbon = TransitionValueNoise(Float2{x * 21.0f, c.seed * 53.0f + 11.0f});
  const float roll = Mix(sheet, ribbon, 0.35f);
  const float start = Min(0.75f, 0.55f * variation * roll);
  const float accel = ribbon;
  const float t = Sat((m - start) / Max(1.0f - start, 0.001f));
  const float eased = LegacyEase(t);
  const float fall = Mix(eased, eased * eased, 0.35f * accel);
  const float travel = 1.0f + drip + 0.06f;
  const float offset = fall * travel;
  const float stretch = 1.0f + 0.75f * drip * fall;
  const float wander = 0.012f * drip * fall * (TransitionValueNoise(Float2{x * 13.0f, 3.0f + c.seed * 7.0f}) * 2.0f - 1.0f);
  const Float2 source{x + wander, (uv.y - offset) / stretch};

  // The molten leading edge, then the smear trail back up the column.
  const float edge = 0.006f + 0.010f * TransitionValueNoise(Float2{x * 60.0f, 9.0f});
  const float lead = 1.0f - Smoothstep(1.0f - edge, 1.0f, source.y);
  const KernelTexture& layerTex = trc.textures[reverse ? kTransitionIncomingSlot : kTransitionOutgoingSlot];
  const float present = reverse ? c.hasIncoming : c.hasOutgoing;
  const Float2 trail{0.0f, -0.20f * smear * scale * offset};
  const Float4 layer = LegacyTrail(trc, layerTex, present, source, trail, 0.0f) * lead;
  const Float4 under = reverse ? Float4{} : LegacyIncoming(trc, uv);
  return LegacyFinish(trc, LegacyOver(layer, under), uv);
}

}  // namespace shaders::transitions::detail
