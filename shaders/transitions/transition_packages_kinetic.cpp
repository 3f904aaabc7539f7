// Fragments of the elastic kinetic packages. Their motion curves come from
// the program in the constants: params0 = (direction, amount, elasticity,
// softness), params1 = (outgoing curve, incoming curve, blend, envelope).
#include <string_view>

#include "shaders/transitions/transition_package_families.h"
#include "shaders/transitions/transition_package_support.h"

namespace shaders::transitions::detail {
namespace {

using namespace pkg;  // NOLINT

Float2 KDirection(float angle) { return {std::cos(angle), -std::sin(angle)}; }
Float2 KNormal(Float2 d) { return {-d.y, d.x}; }

/// Translate, rotate about `pivot` in aspect-corrected space and divide by
/// the scale: the source position for output `uv`.
Float2 KMoveAbout(Float2 uv, Float2 translation, float scale, float angle, float aspect, Float2 pivot) {
  const Float2 fix{aspect, 1.0f};
  Float2 c = (uv - translation - pivot) * fix;
  if (angle != 0.0f) c = TransitionRotate(c, -angle);
  c = c / Max(scale, 0.2f);
  return c / fix + pivot;
}
Float2 KMove(Float2 uv, Float2 translation, float scale, float angle, float aspect) {
  return KMoveAbout(uv, translation, scale, angle, aspect, {0.5f, 0.5f});
}
Float2 KStretch(Float2 uv, Float2 d, float s, float aspect) {
  const Float2 fix{aspect, 1.0f};
  Float2 c = (uv - 0.5f) * fix;
  const float along = Dot(c, d);
  c = c - d * (along * s / Max(0.2f, 1.0f + s));
  return c / fix + 0.5f;
}

struct Kinetic {
  float p = 0.0f;
  float q = 0.0f;
  float aspect = 1.0f;
  Float2 d;
  Float2 n;
  float amount = 0.0f;
  float s = 0.0f;
  float o = 0.0f;
  float i = 0.0f;
  float blend = 0.0f;
  float env = 0.0f;
  bool paired = false;
  Float2 axis{1.0f, 1.0f};
};

Kinetic ReadKinetic(const TransitionContext& ctx, bool capped) {
  const TransitionConstants& c = ctx.constants;
  Kinetic k;
  k.p = Progress(ctx);
  k.q = Scale(ctx);
  k.aspect = Aspect(ctx);
  k.d = KDirection(Lane(c.params0.r));
  k.n = KNormal(k.d);
  k.amount = Lane(c.params0.g) * k.q;
  if (capped) k.amount = Min(k.amount, 2.5f);
  k.s = Lane(c.params0.a);
  k.o = Lane(c.params1.r);
  k.i = Lane(c.params1.g);
  k.blend = Lane(c.params1.b);
  k.env = Lane(c.params1.a);
  k.paired = HasOut(ctx) && HasIn(ctx);
  k.axis = Axis(ctx);
  return k;
}

// A picture of a paired move is mirror-repeated (reflected overscan); a solo
// picture keeps its silhouette over transparency.
Float4 KA(const TransitionContext& ctx, Float2 uv, float mip = 0.0f) {
  return HasIn(ctx) ? Out(ctx, TransitionMirrorUv(uv), mip) : OutVoid(ctx, uv, mip);
}
Float4 KB(const TransitionContext& ctx, Float2 uv, float mip = 0.0f) {
  return HasOut(ctx) ? In(ctx, TransitionMirrorUv(uv), mip) : InVoid(ctx, uv, mip);
}

float MAlong(Float2 uv, Float2 d, Float2 axis) {
  return Dot((uv - 0.5f) * axis, d) / Max(Dot(Abs(d), axis), 0.0001f);
}
float MSweep(float coordinate, float clock, float feather) {
  const float edge = Mix(-0.5f - feather, 0.5f + feather, clock);
  return 1.0f - Smoothstep(edge - feather, edge + feather, coordinate);
}
float MSoloReveal(float mask, float clock, bool paired) { return paired ? mask : 0.8f * mask + 0.2f * clock; }
Float4 MBlur(const TransitionContext& ctx, bool outgoing, Float2 uv, float radius, Float2 axis) {
  const Float2 step = Float2{radius, radius} / axis;
  Float4 sum;
  for (int y = -1; y <= 1; ++y) {
    for (int x = -1; x <= 1; ++x) {
      const float w = (x == 0 ? 0.5f : 0.25f) * (y == 0 ? 0.5f : 0.25f);
      const Float2 at = uv + Float2{static_cast<float>(x), static_cast<float>(y)} * step;
      sum = sum + (outgoing ? KA(ctx, at) : KB(ctx, at)) * w;
    }
  }
  return sum;
}

// The first twelve: both pictures moved, then mixed by the blend.
Float4 Paired(const TransitionContext& ctx, Float2 uvA, Float2 uvB, float blend) {
  return Mix(KA(ctx, uvA), KB(ctx, uvB), Sat(blend));
}

Float4 SpringPush(const TransitionContext& ctx, Float2 uv) {
  const Kinetic k = ReadKinetic(ctx, false);
  return Paired(ctx, KMove(uv, k.d * (0.28f * k.amount * k.o), 1.0f, 0.0f, k.aspect),
                KMove(uv, k.d * (-0.34f * k.amount * k.i), 1.0f, 0.0f, k.aspect), k.blend);
}

Float4 GlideSweep(const TransitionContext& ctx, Float2 uv) {
  const Kinetic k = ReadKinetic(ctx, false);
  const Float2 uvA = KMove(uv, k.d * (0.10f * k.amount * k.o), 1.0f + 0.05f * k.amount * k.o, 0.0f, k.aspect);
  const Float2 uvB =
      KMove(uv, k.d * (-0.16f * k.amount * k.i), 1.0f + 0.06f * k.amount * k.i, 0.0f, k.aspect);
  const float width = 0.16f + 0.5f * k.s;
  const float along = Dot(Centered(ctx, uv), k.d);
  const float edge = Mix(-HalfExtent(k.d, k.axis) - width, HalfExtent(k.d, k.axis) + width, k.o);
  const float reveal = 1.0f - Smoothstep(edge - width * 0.5f, edge + width * 0.5f, along);
  return Paired(ctx, uvA, uvB, reveal);
}

Float4 ScaleRelay(const TransitionContext& ctx, Float2 uv) {
  const Kinetic k = ReadKinetic(ctx, false);
  return Paired(
      ctx, KMove(uv, k.d * (0.045f * k.amount * k.o), 1.0f + 0.38f * k.amount * k.o, 0.0f, k.aspect),
      KMove(uv, k.d * (-0.04f * k.amount * k.i), 1.0f - 0.22f * k.amount * k.i, 0.0f, k.aspect), k.blend);
}

Float4 ScaleRetreat(const TransitionContext& ctx, Float2 uv) {
  const Kinetic k = ReadKinetic(ctx, false);
  return Paired(ctx, KMove(uv, k.d * (0.04f * k.amount * k.o), 1.0f - 0.24f * k.amount * k.o, 0.0f, k.aspect),
                KMove(uv, k.d * (-0.06f * k.amount * k.i), 1.0f + 0.42f * k.amount * k.i, 0.0f, k.aspect),
                k.blend);
}

Float4 ElasticArc(const TransitionContext& ctx, Float2 uv) {
  const Kinetic k = ReadKinetic(ctx, false);
  const Float2 tA = (k.d * (0.16f * k.o) + k.n * (0.10f * k.env)) * k.amount;
  const Float2 tB = (k.d * (-0.22f * k.i) - k.n * (0.07f * k.env)) * k.amount;
  return Paired(ctx, KMove(uv, tA, 1.0f + 0.06f * k.amount * k.env, 0.06f * k.amount * k.o, k.aspect),
                KMove(uv, tB, 1.0f + 0.08f * k.amount * k.i, -0.07f * k.amount * k.i, k.aspect), k.blend);
}

Float4 TiltDissolve(const TransitionContext& ctx, Float2 uv) {
  const Kinetic k = ReadKinetic(ctx, false);
  const float tilt = k.amount * (k.d.x + 0.5f * k.d.y);
  return Paired(
      ctx,
      KMove(uv, k.d * (0.04f * k.amount * k.o), 1.0f + 0.14f * k.amount * k.o, 0.16f * tilt * k.o, k.aspect),
      KMove(uv, k.d * (-0.04f * k.amount * k.i), 1.0f + 0.18f * k.amount * k.i, -0.20f * tilt * k.i,
            k.aspect),
      k.blend);
}

Float4 StretchPair(const TransitionContext& ctx, Float2 uv, const Kinetic& k, float shiftA, float stretchA,
                   float shiftB, float stretchB) {
  const Float2 uvA =
      KStretch(KMove(uv, k.d * (shiftA * k.amount * k.o), 1.0f, 0.0f, k.aspect), k.d, stretchA, k.aspect);
  const Float2 uvB =
      KStretch(KMove(uv, k.d * (-shiftB * k.amount * k.i), 1.0f, 0.0f, k.aspect), k.d, stretchB, k.aspect);
  return Paired(ctx, uvA, uvB, k.blend);
}

Float4 StretchFlow(const TransitionContext& ctx, Float2 uv) {
  const Kinetic k = ReadKinetic(ctx, false);
  return StretchPair(ctx, uv, k, 0.12f, 0.65f * k.amount * k.env, 0.18f, 0.36f * k.amount * k.i);
}

Float4 SqueezeRelease(const TransitionContext& ctx, Float2 uv) {
  const Kinetic k = ReadKinetic(ctx, false);
  return StretchPair(ctx, uv, k, 0.07f, -0.20f * k.amount * k.env, 0.14f, -0.25f * k.amount * k.i);
}

Float4 RippleDrift(const TransitionContext& ctx, Float2 uv) {
  const Kinetic k = ReadKinetic(ctx, false);
  const float along = Dot(Centered(ctx, uv), k.d);
  const Float2 wave = k.n * (std::sin(4.0f * along - 4.0f * k.p) * 0.06f * k.amount * k.env);
  return Paired(ctx, KMove(uv, k.d * (0.14f * k.amount * k.o) + wave, 1.0f, 0.0f, k.aspect),
                KMove(uv, k.d * (-0.17f * k.amount * k.i) - wave * 0.65f, 1.0f, 0.0f, k.aspect), k.blend);
}

Float4 LensDrift(const TransitionContext& ctx, Float2 uv) {
  const Kinetic k = ReadKinetic(ctx, false);
  const Float2 fix{k.aspect, 1.0f};
  const Float2 centre = Float2{0.5f, 0.5f} + k.d * (0.12f * k.env) / fix;
  const Float2 c = (uv - centre) * fix;
  const Float2 warped = centre + c * (1.0f + 0.12f * k.amount * k.env * Dot(c, c)) / fix;
  return Paired(
      ctx, KMove(warped, k.d * (0.09f * k.amount * k.o), 1.0f + 0.16f * k.amount * k.o, 0.0f, k.aspect),
      KMove(warped, k.d * (-0.12f * k.amount * k.i), 1.0f + 0.12f * k.amount * k.i, 0.0f, k.aspect), k.blend);
}

Float4 CornerLift(const TransitionContext& ctx, Float2 uv) {
  const Kinetic k = ReadKinetic(ctx, false);
  const Float2 pivot = Float2{0.5f, 0.5f} - k.d * 0.42f;
  return Paired(ctx,
                KMoveAbout(uv, k.d * (0.06f * k.amount * k.o), 1.0f + 0.23f * k.amount * k.o,
                           0.07f * k.amount * k.o, k.aspect, pivot),
                KMoveAbout(uv, k.d * (-0.08f * k.amount * k.i), 1.0f + 0.28f * k.amount * k.i,
                           -0.10f * k.amount * k.i, k.aspect, pivot),
                k.blend);
}

Float4 RibbonFlow(const TransitionContext& ctx, Float2 uv) {
  const Kinetic k = ReadKinetic(ctx, false);
  const float across = Dot(Centered(ctx, uv), k.n);
  const float r = std::sin(7.0f * across + 2.0f * k.p);
  const Float2 uvA = KMove(uv, k.d * (k.amount * (0.12f * k.o + 0.06f * r * k.env)), 1.0f, 0.0f, k.aspect);
  const Float2 uvB = KMove(uv, k.d * (-k.amount * (0.17f * k.i - 0.04f * r * k.env)), 1.0f, 0.0f, k.aspect);
  return Paired(ctx, uvA, uvB, Sat(k.blend + 0.16f * r * k.env * k.amount));
}

// The last six work in minor-axis units (offsets divided by the axis) and
// read their pictures only where the pictures' weights are above zero.

Float4 FocusPull(const TransitionContext& ctx, Float2 uv) {
  const Kinetic k = ReadKinetic(ctx, true);
  const Float2 anchor = Float2{0.5f, 0.5f} + k.d * 0.18f / k.axis;
  const float blend = k.paired ? Smoothstep(0.42f - 0.015f * k.s, 0.58f + 0.015f * k.s, k.p) : Sat(k.o);
  const float radius = (0.0004f + (0.0010f + 0.0018f * k.s) * k.amount) * k.env;
  const Float2 tap = Float2{radius, radius} / k.axis;
  const auto defocus = [&](bool outgoing, Float2 at) {
    const Float2 offsets[4] = {{tap.x, 0.0f}, {-tap.x, 0.0f}, {0.0f, tap.y}, {0.0f, -tap.y}};
    Float4 sum = (outgoing ? KA(ctx, at) : KB(ctx, at)) * 0.4f;
    for (const Float2& o : offsets) sum = sum + (outgoing ? KA(ctx, at + o) : KB(ctx, at + o)) * 0.15f;
    return sum;
  };
  Float4 result;
  if (blend < 1.0f) {
    result = defocus(true, KMoveAbout(uv, {}, 1.0f + 0.055f * k.amount * k.o, 0.0f, k.aspect, anchor)) *
             (1.0f - blend);
  }
  if (blend > 0.0f) {
    result =
        result +
        defocus(false, KMoveAbout(uv, {}, 1.0f + 0.08f * k.amount * k.i, 0.0f, k.aspect, anchor)) * blend;
  }
  return result;
}

Float4 VeilSweep(const TransitionContext& ctx, Float2 uv) {
  const Kinetic k = ReadKinetic(ctx, true);
  const float along = MAlong(uv, k.d, k.axis);
  const float across = MAlong(uv, k.n, k.axis);
  const float feather = 0.06f + 0.12f * k.s;
  const float r = MSweep(along + (across * across - 0.08f) * 0.55f * k.amount * k.env, k.o, feather);
  const float edge = 4.0f * r * (1.0f - r);
  const float reveal = MSoloReveal(r, k.o, k.paired);
  Float4 result;
  if (reveal < 1.0f) {
    const Float2 uvA = uv + k.d * (0.09f * k.amount * edge) / k.axis;
    const Float4 a = MBlur(ctx, true, uvA, 0.003f * k.amount * edge, k.axis);
    result = ScaleRgb(a, 1.0f - 0.10f * edge) * (1.0f - reveal);
  }
  if (reveal > 0.0f) result = result + KB(ctx, uv - k.d * (0.045f * k.amount * k.i) / k.axis) * reveal;
  return result;
}

Float4 ContourFlow(const TransitionContext& ctx, Float2 uv) {
  const Kinetic k = ReadKinetic(ctx, true);
  const float across = MAlong(uv, k.n, k.axis);
  const float contour =
      (std::sin(7.0f * across + 0.8f) * 0.11f + std::sin(13.0f * across - 0.9f) * 0.035f) * k.amount * k.env;
  const float r = MSweep(MAlong(uv, k.d, k.axis) + contour, k.o, 0.006f + 0.07f * k.s);
  const float edge = 4.0f * r * (1.0f - r);
  const float reveal = MSoloReveal(r, k.o, k.paired);
  Float4 result;
  if (reveal < 1.0f) result = KA(ctx, uv - k.n * (0.035f * contour) / k.axis) * (1.0f - reveal);
  if (reveal > 0.0f) {
    const Float2 shift = k.d * (-0.04f * k.i) + k.n * (0.025f * contour * edge);
    result = result + KB(ctx, uv - shift / k.axis) * reveal;
  }
  return result;
}

Float4 FrameBloom(const TransitionContext& ctx, Float2 uv) {
  const Kinetic k = ReadKinetic(ctx, true);
  const Float2 c = Centered(ctx, uv) - k.d * (0.16f * k.amount * (1.0f - k.o));
  const Float2 half = (k.axis * 0.56f + 0.20f) * Max(k.o, 0.0f);
  const float radius = Min(0.12f * Max(1.0f - k.o, 0.0f), Min(half.x, half.y));
  const Float2 qd = Abs(c) - half + radius;
  const Float2 outside{Max(qd.x, 0.0f), Max(qd.y, 0.0f)};
  const float distance = Length(outside) + Min(Max(qd.x, qd.y), 0.0f) - radius;
  const float feather = 0.002f + 0.024f * k.s;
  const float reveal = MSoloReveal(1.0f - Smoothstep(-feather, feather, distance), k.o, k.paired);
  Float4 result;
  if (reveal < 1.0f)
    result = KA(ctx, KMove(uv, {}, 1.0f + 0.022f * k.amount * k.env, 0.0f, k.aspect)) * (1.0f - reveal);
  if (reveal > 0.0f)
    result = result + KB(ctx, KMove(uv, {}, 1.0f + 0.13f * k.amount * k.i, 0.0f, k.aspect)) * reveal;
  return result;
}

Float4 PrismSweep(const TransitionContext& ctx, Float2 uv) {
  const Kinetic k = ReadKinetic(ctx, true);
  const float along = MAlong(uv, k.d, k.axis);
  const float width = 0.075f + 0.07f * k.s;
  const float feather = 0.008f + 0.015f * k.s;
  const float centre = Mix(-0.5f - feather, 0.5f + feather, k.o);
  const float x = Clamp((along - centre) / width, -1.0f, 1.0f);
  const float g = (1.0f - x * x) * (1.0f - x * x) * k.env;
  const Float2 bend = k.d * ((0.07f * x + 0.012f) * g * k.amount) / k.axis;
  const float lift = 1.0f + 0.035f * g * Min(k.amount, 1.0f);
  const float reveal = MSoloReveal(MSweep(along, k.o, feather), k.o, k.paired);
  Float4 result;
  if (reveal < 1.0f) result = KA(ctx, uv - bend) * (1.0f - reveal);
  if (reveal > 0.0f) result = result + KB(ctx, uv - bend - k.d * (0.018f * k.amount * k.i) / k.axis) * reveal;
  return ScaleRgb(result, lift);
}

Float4 SliceCascade(const TransitionContext& ctx, Float2 uv) {
  const Kinetic k = ReadKinetic(ctx, true);
  const float stagger = 0.035f + 0.035f * Clamp(k.amount, 0.0f, 2.0f);
  const float band = Clamp(std::floor((MAlong(uv, k.n, k.axis) + 0.5f) * 5.0f), 0.0f, 4.0f);
  const float clock = Ease((k.p - band * stagger) / Max(1.0f - 4.0f * stagger, 0.001f));
  const float push = 4.0f * clock * (1.0f - clock);
  const float r = MSweep(MAlong(uv, k.d, k.axis), clock, 0.025f + 0.12f * k.s);
  const float reveal = MSoloReveal(r, clock, k.paired);
  Float4 result;
  if (reveal < 1.0f) result = KA(ctx, uv - k.d * (0.045f * k.amount * push) / k.axis) * (1.0f - reveal);
  if (reveal > 0.0f) {
    result = result + KB(ctx, uv + k.d * (k.amount * (0.06f * push + 0.035f * k.i)) / k.axis) * reveal;
  }
  return result;
}

struct Row {
  std::string_view id;
  TransitionFragment fragment;
};
constexpr Row kRows[] = {
    {"springPush", PackageFragment<SpringPush>},   {"glideSweep", PackageFragment<GlideSweep>},
    {"scaleRelay", PackageFragment<ScaleRelay>},   {"scaleRetreat", PackageFragment<ScaleRetreat>},
    {"elasticArc", PackageFragment<ElasticArc>},   {"tiltDissolve", PackageFragment<TiltDissolve>},
    {"stretchFlow", PackageFragment<StretchFlow>}, {"squeezeRelease", PackageFragment<SqueezeRelease>},
    {"rippleDrift", PackageFragment<RippleDrift>}, {"lensDrift", PackageFragment<LensDrift>},
    {"cornerLift", PackageFragment<CornerLift>},   {"ribbonFlow", PackageFragment<RibbonFlow>},
    {"focusPull", PackageFragment<FocusPull>},     {"veilSweep", PackageFragment<VeilSweep>},
    {"contourFlow", PackageFragment<ContourFlow>}, {"frameBloom", PackageFragment<FrameBloom>},
    {"prismSweep", PackageFragment<PrismSweep>},   {"sliceCascade", PackageFragment<SliceCascade>},
};

}  // namespace

TransitionFragment FindKineticPackageFragment(std::string_view packageId) {
  for (const Row& row : kRows) {
    if (row.id == packageId) return row.fragment;
  }
  return nullptr;
}

}  // namespace shaders::transitions::detail
