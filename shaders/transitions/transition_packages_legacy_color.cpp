// Legacy packages that hand over by colour: "colorBridge", "lumaDissolve"
// and "chromaBloom".
#include <cmath>

#include "shaders/transitions/transition_packages_basic.h"
#include "shaders/transitions/transition_prelude_legacy.h"

namespace shaders::transitions::detail {
namespace {

using namespace tr;

// A side's boundary picture measured from four reads (at level 0: the only
// level the software device keeps), straight colour floored at 0; black when
// the side is absent.
Float4 MeasureBoundary(const TransitionContext& trc, bool outgoing) {
  const Float2 at[4] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
  Float4 sum;
  for (const Float2& p : at) sum += outgoing ? LegacyOutgoingBoundary(trc, p, 12.0f) : LegacyIncomingBoundary(trc, p, 12.0f);
  const Float4 straight = LegacyUnpremultiply(sum * 0.25f);
  return {Max(straight.r, 0.0f), Max(straight.g, 0.0f), Max(straight.b, 0.0f), 0.0f};
}

Float4 Grey(float level) { return {level, level, level, 0.0f}; }

}  // namespace

// Lanes: Hold, Saturation.
Float4 ColorBridgePixel(const TransitionContext& trc, Float2 position, Float2 uv) {
  Float4 endpoint;
  if (TransitionEndpoint(trc, position, uv, &endpoint)) return endpoint;
  const TransitionConstants& c = trc.constants;
  const float p = Sat(c.progress);
  const float scale = TransitionScale(c);
  const bool hasOut = c.hasOutgoing > 0.5f, hasIn = c.hasIncoming > 0.5f;

  // The bridge colour: the two shots' geometric mean at their mean luminance.
  const Float4 mo = MeasureBoundary(trc, true), mi = MeasureBoundary(trc, false);
  Float4 bridge;
  if (hasOut && hasIn) {
    bridge = {std::sqrt(mo.r * mi.r), std::sqrt(mo.g * mi.g), std::sqrt(mo.b * mi.b), 0.0f};
    const float target = 0.5f * (TransitionLuma(mo) + TransitionLuma(mi));
    const float luma = TransitionLuma(bridge);
    bridge = luma > 0.00001f ? bridge * (target / luma) : Grey(target);
  } else {
    bridge = hasIn ? mi : mo;
  }
  const float saturation = LegacyLane(c.params0.g, 0.0f, 4.0f);
  bridge = Max(Mix(Grey(TransitionLuma(bridge)), bridge, saturation), 0.0f);
  bridge.a = 0.0f;

  const float hold = Min(LegacyLane(c.params0.r, 0.0f, 4.0f) * scale, 1.0f) * 0.35f;
  const float outEnd = Max(0.5f - hold * 0.5f, 0.001f), inStart = Min(0.5f + hold * 0.5f, 0.999f);
  const float outWeight = 1.0f - Smoothstep(0.0f, outEnd, p);
  const float inWeight = Smoothstep(inStart, 1.0f, p);
  const float bridgeWeight = Sat(1.0f - outWeight - inWeight) * 0.78f;
  const float e = LegacyEase(p);

  const Float4 a = LegacyOutgoing(trc, uv), b = LegacyIncoming(trc, uv);
  const float coverage = Mix(a.a, b.a, e);
  const Float4 bridged = a * ((1.0f - bridgeWeight) * (1.0f - e)) + b * ((1.0f - bridgeWeight) * e) +
                         Float4{bridge.r * coverage, bridge.g * coverage, bridge.b * coverage, coverage} * bridgeWeight;
  return Mix(Mix(a, b, p), bridged, Min(scale, 1.0f));
}

// Lanes: Order (0 darks first, 1 highlights first), Edge Softness.
Float4 LumaDissolvePixel(const TransitionContext& trc, Float2 position, Float2 uv) {
  Float4 endpoint;
  if (TransitionEndpoint(trc, position, uv, &endpoint)) return endpoint;
  const TransitionConstants& c = trc.constants;
  const float p = Sat(c.progress);
  const float scale = TransitionScale(c);
  const bool highlightsFirst = LegacyChoice(c.params0.r, 1) == 1;
  const Float4 a = LegacyOutgoing(trc, uv), b = LegacyIncoming(trc, uv);
  const Float4 keyed = LegacyUnpremultiply(c.hasOutgoing > 0.5f ? a : b);
  const float luma = Max(TransitionLuma(keyed), 0.0f);
  float key = luma / (luma + 0.18f);
  if (highlightsFirst) key = 1.0f - key;
  const float edge = Max(LegacyLane(c.params0.g, 0.0f, 4.0f) * scale * 0.55f, 0.012f);
  const Float2 noiseAt = TransitionCentered(c, uv) * 9.0f + Float2{129.0f, 129.0f} * c.seed;
  const float jitter = (TransitionValueNoise(noiseAt) * 2.0f - 1.0f) * 0.04f * edge;
  const float front = Mix(-1.75f * edge, 1.0f + 1.75f * edge, LegacyEase(p));
  const float ordered = Smoothstep(-edge, edge, front - (key + jitter));
  return Mix(a, b, Mix(p, ordered, Min(scale, 1.0f)));
}

// Lanes: Separation, Spin (radians), Softness.
Float4 ChromaBloomPixel(const TransitionContext& trc, Float2 position, Float2 uv) {
  Float4 endpoint;
  if (TransitionEndpoint(trc, position, uv, &endpoint)) return endpoint;
  const TransitionConstants& c = trc.constants;
  const float p = Sat(c.progress);
  const float scale = TransitionScale(c);
  const float bell = LegacyBell(p);
  const float spread = bell * bell;
  const float separation = LegacyLane(c.params0.r, 0.0f, 4.0f) * scale * spread * 0.22f;
  const float spin = LegacyLane(c.params0.g, -1000.0f, 1000.0f);
  const float blurLength = LegacyLane(c.params0.b, 0.0f, 4.0f) * scale * spread * 0.25f * 0.30f;
  const KernelTexture& outTex = trc.textures[kTransitionOutgoingSlot];
  const KernelTexture& inTex = trc.textures[kTransitionIncomingSlot];

  float channel[3];
  float alpha = 0.0f;
  for (int k = 0; k < 3; ++k) {
    const float lane = static_cast<float>(k - 1);
    const float angle = kTransitionTwoPi * c.seed + lane * spin;
    const Float2 dir{std::cos(angle), std::sin(angle)};
    const Float2 wobble =
        (TransitionNoise2(uv * (2.4f + 0.7f * lane) + Float2{c.seed * 17.0f, lane * 5.3f}) * 2.0f - 1.0f) *
        (0.30f * separation);
    const Float2 offset = TransitionMinorAxisUv(c, dir, separation) + wobble;
    const Float2 travel = TransitionMinorAxisUv(c, dir, blurLength);
    const Float4 a = LegacyBlurLine(trc, outTex, c.hasOutgoing, uv - offset, travel, 1.0f);
    const Float4 b = LegacyBlurLine(trc, inTex, c.hasIncoming, uv + offset, travel, 1.0f);
    const float start = 0.025f * static_cast<float>(k);
    const float handover = Smoothstep(start, start + 0.95f, p);
    const float ka[3] = {a.r, a.g, a.b}, kb[3] = {b.r, b.g, b.b};
    channel[k] = Mix(ka[k], kb[k], handover);
    alpha = Max(alpha, Mix(a.a, b.a, handover));
  }
  return {channel[0], channel[1], channel[2], alpha};
}

}  // namespace shaders::transitions::detail
