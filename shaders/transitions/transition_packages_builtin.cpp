// The two built-in packages: "builtinSpatial" (split, lens reveal, cards) and
// "builtinKinetic" (zooms, pushes and drifts with a motion trail).
#include <cmath>

#include "shaders/transitions/transition_packages_basic.h"
#include "shaders/transitions/transition_prelude_legacy.h"

namespace shaders::transitions::detail {
namespace {

using namespace tr;

// A side's picture: mirror-repeated when both pictures exist, empty outside
// the frame otherwise.
Float4 SideRead(const TransitionContext& trc, bool outgoing, Float2 uv) {
  const bool both = trc.constants.hasOutgoing > 0.5f && trc.constants.hasIncoming > 0.5f;
  if (both) return outgoing ? LegacyOutgoing(trc, TransitionMirrorUv(uv)) : LegacyIncoming(trc, TransitionMirrorUv(uv));
  return outgoing ? LegacyOutgoingVoid(trc, uv) : LegacyIncomingVoid(trc, uv);
}

Float4 SplitVariant(const TransitionContext& trc, Float2 uv, float e, float bell, float perspective, float shading) {
  const TransitionConstants& c = trc.constants;
  const float angle = e * kTransitionPi * 0.5f;
  const float split = std::cos(angle) / Max(std::cos(angle) + std::sin(angle), 0.0001f);
  // Each picture squeezed into its side, bent and shaded toward the seam.
  const float outX = uv.x / Max(split, 0.0001f);
  const float inX = (uv.x - split) / Max(1.0f - split, 0.0001f);
  const float outNear = Sat(outX), inNear = 1.0f - Sat(inX);
  const float bend = 0.09f * bell * perspective;
  const float shade = 0.13f * bell * shading;
  const Float2 outUv{outX, (uv.y - 0.5f) / Max(1.0f - bend * outNear, 0.05f) + 0.5f};
  const Float2 inUv{inX, (uv.y - 0.5f) / Max(1.0f - bend * inNear, 0.05f) + 0.5f};
  const Float4 a = ScaleRgb(SideRead(trc, true, outUv), 1.0f - shade * outNear);
  const Float4 b = ScaleRgb(SideRead(trc, false, inUv), 1.0f - shade * inNear);
  // The 1.5-texel seam runs from just beyond the right edge to just beyond
  // the left one, so neither end shows a sliver of the other picture.
  const float half = 0.75f / Max(c.outputWidth, 1.0f);
  const float seam = Mix(-half, 1.0f + half, split);
  return Mix(a, b, Smoothstep(seam - half, seam + half, uv.x));
}

Float4 LensVariant(const TransitionContext& trc, Float2 uv, float e, float bell, float perspective, float softness) {
  const TransitionConstants& c = trc.constants;
  const Float2 size{Max(c.outputWidth, 1.0f), Max(c.outputHeight, 1.0f)};
  const Float2 centre = Float2{LegacyLane(c.params1.g, -4.0f, 4.0f), LegacyLane(c.params1.b, -4.0f, 4.0f)} * size;
  const Float2 pixel = uv * size;
  float farthest = 0.0f;
  for (const Float2 corner : {Float2{0.0f, 0.0f}, Float2{size.x, 0.0f}, Float2{0.0f, size.y}, size})
    farthest = Max(farthest, Length(corner - centre));
  const float radius = Mix(-1.5f, farthest + 1.5f, e);
  const float feather = Max(0.375f, 3.0f * softness);
  const Float2 rel = pixel - centre;
  const float d = Length(rel);
  const float inside = 1.0f - Smoothstep(radius - feather, radius + feather, d);
  const float rim = Sat(d / Max(radius, 1.0f));
  const float bulge = 1.0f - 0.30f * bell * perspective * (1.0f - rim * rim);
  const Float4 b = ScaleRgb(SideRead(trc, false, (centre + rel * bulge) / size), 1.0f - 0.08f * bell * rim * rim);
  return Mix(SideRead(trc, true, uv), b, inside);
}

// One card: its motion m (0 at rest, 1 fully moved), turning `sign`.
Float4 Card(const TransitionContext& trc, bool outgoing, Float2 uv, float m, float sign, float perspective,
            float shading, float travel) {
  const float angle = m * 1.2f * perspective;
  const float foreshortened = Max(std::cos(angle), 0.15f);
  const float slide = sign * m * 0.70f * travel;
  const float size = 1.0f - 0.14f * m;
  const Float2 local = (uv - 0.5f - Float2{slide, 0.0f}) / (Float2{foreshortened, 1.0f} * size) + 0.5f;
  const Float4 picture =
      outgoing ? LegacyOutgoingVoid(trc, local) : LegacyIncomingVoid(trc, local);
  return ScaleRgb(picture, Max(1.0f - 0.12f * std::sin(angle) * shading, 0.0f));
}

}  // namespace

// Lanes: Variant, Perspective, Shading, Travel; Softness, Center X, Center Y.
Float4 BuiltinSpatialPixel(const TransitionContext& trc, Float2 position, Float2 uv) {
  Float4 endpoint;
  if (TransitionEndpoint(trc, position, uv, &endpoint)) return endpoint;
  const TransitionConstants& c = trc.constants;
  const float p = Sat(c.progress);
  const float e = LegacyEase(p);
  const float bell = LegacyBell(p);
  const int variant = LegacyChoice(c.params0.r, 2);
  const float perspective = LegacyLane(c.params0.g, -4.0f, 4.0f);
  const float shading = LegacyLane(c.params0.b, 0.0f, 4.0f);
  const float travel = LegacyLane(c.params0.a, -4.0f, 4.0f);
  const float softness = LegacyLane(c.params1.r, 0.0f, 4.0f);
  if (variant == 0) return SplitVariant(trc, uv, e, bell, perspective, shading);
  if (variant == 1) return LensVariant(trc, uv, e, bell, perspective, softness);

  const Float4 under = ScaleRgb(Mix(LegacyOutgoing(trc, uv), LegacyIncoming(trc, uv), e), 1.0f - 0.20f * bell * shading);
  const Float4 outCard = Card(trc, true, uv, e, -1.0f, perspective, shading, travel) * (1.0f - e);
  const Float4 inCard = Card(trc, false, uv, 1.0f - e, 1.0f, perspective, shading, travel) * e;
  return LegacyFinish(trc, LegacyOver(inCard, LegacyOver(outCard, under)), uv);
}

namespace {

// A picture drawn through the five-tap trail: offsets −1, −½, 0, ½, 1 of
// `trail`, weights 1/16, 1/4, 3/8, 1/4, 1/16.
Float4 Trailed(const TransitionContext& trc, bool outgoing, Float2 uv, Float2 trail) {
  constexpr float kOffsets[5] = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f};
  constexpr float kWeights[5] = {1.0f / 16.0f, 0.25f, 0.375f, 0.25f, 1.0f / 16.0f};
  if (Dot(trail, trail) < 1e-12f) return SideRead(trc, outgoing, uv);
  Float4 sum;
  for (int i = 0; i < 5; ++i) sum += SideRead(trc, outgoing, uv + trail * kOffsets[i]) * kWeights[i];
  return sum;
}

// Where a picture scaled by `zoom` about the centre and moved by `drift`
// reads at uv.
Float2 Moved(Float2 uv, float zoom, Float2 drift) { return (uv - 0.5f - drift) / zoom + 0.5f; }

}  // namespace

// Lanes: Variant, Amount, Direction (radians), Motion Blur; params1.x the
// eased progress.
Float4 BuiltinKineticPixel(const TransitionContext& trc, Float2 position, Float2 uv) {
  Float4 endpoint;
  if (TransitionEndpoint(trc, position, uv, &endpoint)) return endpoint;
  const TransitionConstants& c = trc.constants;
  const float p = Sat(c.progress);
  const float eased = LegacyEase(p);
  const int variant = LegacyChoice(c.params0.r, 5);
  const float amount = LegacyLane(c.params0.g, -4.0f, 4.0f);
  const float direction = LegacyLane(c.params0.b, -1000.0f, 1000.0f);
  const float blur = LegacyLane(c.params0.a, 0.0f, 4.0f);
  const float e = c.params1.r == c.params1.r ? LegacyLane(c.params1.r, -1.0f, 2.0f) : eased;
  const Float2 dir{std::cos(direction), -std::sin(direction)};
  const bool both = c.hasOutgoing > 0.5f && c.hasIncoming > 0.5f;
  const float bell = LegacyBell(p);
  float handover = both ? Smoothstep(0.30f, 0.70f, p) : eased;

  Float2 outUv = uv, inUv = uv, outTrail, inTrail;
  if (variant <= 1) {
    const float outZoom = variant == 0 ? std::exp2(0.50f * amount * e) : std::exp2(-0.35f * amount * e);
    const float inZoom = variant == 0 ? std::exp2(-0.25f * amount * (1.0f - e)) : std::exp2(0.40f * amount * (1.0f - e));
    outUv = Moved(uv, Max(outZoom, 0.15f), dir * (0.025f * amount * e));
    inUv = Moved(uv, Max(inZoom, 0.15f), dir * (-0.025f * amount * (1.0f - e)));
    outTrail = inTrail = (uv - 0.5f) * (blur * bell * 0.06f);
  } else if (variant <= 4) {
    // A push across the whole frame along the direction.
    const float cross = 1.0f / Max(Max(std::fabs(dir.x), std::fabs(dir.y)), 0.0001f);
    outUv = variant == 3 ? uv : uv - dir * (e * cross);
    inUv = uv + dir * ((1.0f - e) * cross);
    const float reach = std::fabs(dir.x) + std::fabs(dir.y);
    const float along = Dot(uv - 0.5f, dir);
    if (variant == 4) {
      handover = both ? Smoothstep(0.42f, 0.58f, p) : eased;
    } else {
      const float feather = Max(0.006f, 0.035f * blur);
      const float field = (e - 0.5f) * (reach + 2.0f * feather) - along;
      handover = Smoothstep(-feather, feather, field);
      if (!both) handover = Mix(handover, eased, 0.15f);
    }
    inTrail = dir * (blur * bell * (variant == 4 ? 0.10f : 0.025f));
    outTrail = variant == 3 ? Float2{} : inTrail;
  } else {
    // Zoom and drift that the incoming picture carries on.
    const float outZoom = std::exp2(0.14f * amount * e);
    const float inZoom = std::exp2(0.14f * amount * (e - 1.0f));
    outUv = Moved(uv, Max(outZoom, 0.15f), dir * (0.085f * amount * e));
    inUv = Moved(uv, Max(inZoom, 0.15f), dir * (0.085f * amount * (e - 1.0f)));
    handover = both ? Smoothstep(0.24f, 0.76f, e) : eased;
    const float shutter = both ? Smoothstep(0.05f, 0.22f, e) * Smoothstep(0.05f, 0.22f, 1.0f - e)
                               : 4.0f * eased * (1.0f - eased);
    const Float2 velocity = dir * (0.085f * amount) + (uv - 0.5f) * (0.14f * amount * 0.69314718f);
    outTrail = inTrail = velocity * (0.45f * blur * shutter);
  }
  const Float4 a = Trailed(trc, true, outUv, outTrail);
  const Float4 b = Trailed(trc, false, inUv, inTrail);
  return Mix(a, b, handover);
}

}  // namespace shaders::transitions::detail
