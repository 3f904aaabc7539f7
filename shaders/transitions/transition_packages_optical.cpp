// Fragments of the projector and lens packages of the legacy family:
// "slideCarousel", "lensRevolver" and the four that share the Optical
// functions. Each ends with LegacyFinish.
#include <array>
#include <string_view>

#include "shaders/transitions/transition_package_families.h"
#include "shaders/transitions/transition_package_support.h"
#include "shaders/transitions/transition_prelude_legacy.h"

namespace shaders::transitions::detail {
namespace {

using namespace pkg;  // NOLINT

/// A distance in units of the frame's smaller side, as uv.
Float2 MinorUv(const TransitionContext& ctx, Float2 v) { return v / Axis(ctx); }
float HalfDiagonal(const TransitionContext& ctx) { return Length(Axis(ctx) * 0.5f); }

// ---- The Optical functions ----

float OpticalShoulder(float v, float knee) {
  const float k = Clamp(knee, 0.02f, 0.98f);
  const float e = Max(v - k, 0.0f);
  return Min(v, k) + (1.0f - k) * e / (e + 1.0f - k);
}
/// The soft clip on straight colour, mixed in by `amount`.
Float4 SoftClip(Float4 c, float knee, float amount) {
  const Float4 s = TransitionUnpremultiply(c);
  const Float4 clipped{OpticalShoulder(s.r, knee) * s.a, OpticalShoulder(s.g, knee) * s.a,
                       OpticalShoulder(s.b, knee) * s.a, c.a};
  return Mix(c, clipped, Sat(amount));
}
float OpticalFalloff(float r2, float s) {
  const float k = 1.0f / (1.0f + Max(r2, 0.0f));
  return Mix(1.0f, k * k, s);
}
Float2 OpticalDistort(Float2 x, float barrel, float mustache) {
  const float r2 = Dot(x, x);
  return x * (1.0f + barrel * r2 + mustache * r2 * r2);
}
Float2 OpticalTangent(Float2 x) {
  const float r = Length(x);
  return r > 1e-6f ? Float2{-x.y / r, x.x / r} : Float2{0.0f, 1.0f};
}
/// Outgoing × (1 − blend) + incoming × blend; a side is read only where its
/// weight is above zero.
Float4 OpticalPicture(const TransitionContext& ctx, float blend, Float2 uv) {
  Float4 sum;
  if (blend < 1.0f) sum = Out(ctx, uv) * (1.0f - blend);
  if (blend > 0.0f) sum = sum + In(ctx, uv) * blend;
  return sum;
}
Float4 OpticalLine(const TransitionContext& ctx, float blend, Float2 uv, Float2 travel) {
  Float4 sum;
  if (blend < 1.0f) sum = BlurLine(ctx, 0, uv, travel, true) * (1.0f - blend);
  if (blend > 0.0f) sum = sum + BlurLine(ctx, 1, uv, travel, true) * blend;
  return sum;
}
/// Green through a blur line along `smear`, red and blue at the centred
/// point scaled by 1 + dispersion and 1 − 1.18 dispersion; recombined at the
/// largest coverage.
Float4 OpticalDispersed(const TransitionContext& ctx, float blend, Float2 x, float dispersion, Float2 smear) {
  const Float4 green = OpticalLine(ctx, blend, UvFromCentered(ctx, x), smear);
  const Float4 red = OpticalPicture(ctx, blend, UvFromCentered(ctx, x * (1.0f + dispersion)));
  const Float4 blue = OpticalPicture(ctx, blend, UvFromCentered(ctx, x * (1.0f - 1.18f * dispersion)));
  const float alpha = Max(green.a, Max(red.a, blue.a));
  return {TransitionUnpremultiply(red).r * alpha, TransitionUnpremultiply(green).g * alpha,
          TransitionUnpremultiply(blue).b * alpha, alpha};
}
struct Scatter {
  Float4 excess;  // rgb above the threshold, averaged (alpha 0)
  float luma = 0.0f;
};
/// The six scatter directions, a sixth of a turn apart.
const std::array<Float2, 6>& ScatterDirections() {
  static const std::array<Float2, 6> directions = [] {
    std::array<Float2, 6> d{};
    for (int i = 0; i < 6; ++i) {
      const float angle = static_cast<float>(i) * (kTwoPi / 6.0f);
      d[static_cast<std::size_t>(i)] = Float2{std::cos(angle), std::sin(angle)};
    }
    return d;
  }();
  return directions;
}
Scatter OpticalScatter(const TransitionContext& ctx, float blend, Float2 uv, float threshold, float radius) {
  Scatter s;
  const std::array<Float2, 6>& directions = ScatterDirections();
  for (int i = 0; i < 6; ++i) {
    const Float4 c =
        OpticalPicture(ctx, blend, uv + MinorUv(ctx, directions[static_cast<std::size_t>(i)] * radius));
    s.excess = s.excess + Float4{Max(c.r - threshold, 0.0f), Max(c.g - threshold, 0.0f),
                                 Max(c.b - threshold, 0.0f), 0.0f};
    s.luma += TransitionLuma(c);
  }
  s.excess = s.excess * (1.0f / 6.0f);
  s.luma *= 1.0f / 6.0f;
  return s;
}
Float4 OpticalStreak(const TransitionContext& ctx, float blend, Float2 uv, Float2 axis, float reach,
                     float threshold) {
  Float4 sum;
  float total = 0.0f;
  for (int i = 0; i < 5; ++i) {
    const float offset = -1.0f + 0.5f * static_cast<float>(i);
    const float w = 1.0f - 0.42f * std::fabs(offset);
    const Float4 c = OpticalPicture(ctx, blend, uv + MinorUv(ctx, axis * (offset * reach)));
    sum =
        sum +
        Float4{Max(c.r - threshold, 0.0f), Max(c.g - threshold, 0.0f), Max(c.b - threshold, 0.0f), 0.0f} * w;
    total += w;
  }
  return sum * (1.0f / total);
}
float OpticalGrain(const TransitionContext& ctx, Float2 uv, float cells, float phase) {
  return CellHash1(uv.x * cells * Aspect(ctx), uv.y * cells + phase * 131.0f,
                   static_cast<uint32_t>(FloorInt(Seed(ctx) * 3571.0f))) -
         0.5f;
}

// ---- Projectors and lenses ----

Float4 SlideCarousel(const TransitionContext& ctx, Float2 uv) {
  const Legacy l = ReadLegacy(ctx);
  const float lamp = l.l0.r, dust = l.l0.g, bounce = l.l0.b, defocus = l.l0.a;
  const float travelA = 1.05f * Ease(l.p);
  const float travelB = 1.05f * (Ease(l.p) - 1.0f) + 0.025f * bounce * (1.0f - l.p) * (1.0f - l.p) *
                                                         std::sin(kTwoPi * l.p * (1.0f + 1.2f * bounce));
  const float mipA = 2.0f * defocus * (1.0f - std::fabs(2.0f * Ease(l.p) - 1.0f));
  const float mipB = 2.0f * defocus * (1.0f - std::fabs(2.0f * (1.0f - Ease(l.p)) - 1.0f));
  const Float4 slides =
      LegacyOver(InVoid(ctx, {uv.x, uv.y - travelB}, mipB), OutVoid(ctx, {uv.x, uv.y - travelA}, mipA));
  // Lamp light where no slide covers the gate, shadowed by dust.
  const Float2 c = Centered(ctx, uv);
  const float r2 = Dot(c, c);
  const float seedShift = Seed(ctx) * 17.0f;
  const float mote =
      CellHash1(uv.x * 190.0f * Aspect(ctx) + seedShift, (uv.y + 0.35f * l.p) * 190.0f, 3u) > 0.985f;
  const float speck = CellHash1(uv.x * 133.0f * Aspect(ctx) + seedShift, uv.y * 133.0f, 5u) > 0.992f;
  const float shadow = Sat(1.0f - dust * Max(mote, speck));
  const float light = 0.6f * lamp * (1.0f - 0.30f * Min(2.2f * r2, 1.0f)) * l.bell * shadow;
  Float4 picture = LegacyOver(slides, Float4{1.0f * light, 0.93f * light, 0.80f * light, 1.0f});
  // The gate: a rounded rectangle, with a shadow plate further in.
  const float gate = l.l1.r * l.scale * l.bell;
  const Float2 half = Axis(ctx) * 0.5f;
  const auto roundedDistance = [&](float inset, float radius) {
    const Float2 q = Abs(c) - (half - inset) + radius;
    return Length(Float2{Max(q.x, 0.0f), Max(q.y, 0.0f)}) + Min(Max(q.x, q.y), 0.0f) - radius;
  };
  const float edge = 1.5f * Texel(ctx);
  const float inset = 0.010f * gate;
  const float open = 1.0f - Smoothstep(-edge, edge, roundedDistance(inset, 0.025f * gate));
  const float plate = Smoothstep(-0.055f, 0.055f, roundedDistance(inset + 0.045f, 0.025f * gate));
  picture = ScaleRgb(picture, 1.0f - 0.20f * Sat(gate) * plate);
  picture = Mix(Float4{0.0f, 0.0f, 0.0f, 1.0f}, picture, open);
  return LegacyFinish(ctx, picture, uv);
}

Float4 LensRevolver(const TransitionContext& ctx, Float2 uv) {
  const Legacy l = ReadLegacy(ctx);
  const float distortion = l.l0.r, aberration = l.l0.g;
  const float count = Clamp(std::round(l.l0.b), 1.0f, 8.0f);
  const float turn = Ease(l.p) * count;
  const float slot = Min(std::floor(turn), count);
  const float t = turn - slot;
  const float radius = Mix(2.45f, 1.02f, l.bell);
  const Float2 c = Centered(ctx, uv);
  Float4 picture{0.016f, 0.018f, 0.022f, 1.0f};  // the housing between the lenses
  // The seated lens leaves along an arc; the next arrives along its mirror.
  // The lens nearer the middle is drawn last, over the other.
  for (int order = 0; order < 2; ++order) {
    const int lens = t < 0.5f ? 1 - order : order;
    const float share = lens == 0 ? t : t - 1.0f;
    const float lensSlot = slot + static_cast<float>(lens);
    if (lens == 1 && !(t > 0.0f)) continue;
    const Float2 centre{0.70f * share, 0.09f * std::sin(kPi * t)};
    const Float2 local = c - centre;
    const float distance = Length(local);
    const float rim = (1.0f - Smoothstep(0.0f, 0.016f, std::fabs(distance - radius))) * l.bell;
    if (distance > radius + 0.016f) continue;
    const bool incoming = lensSlot > count * 0.5f;
    const float r = distance / radius;
    const float roll = 0.45f * share;
    const float along = Clamp(local.x / 2.1f, -1.5f, 1.5f);
    const float magnification = Mix(1.0f, std::cos(along + roll) / Max(std::cos(along), 0.12f), 0.45f);
    const Float2 source = local * (1.0f + 0.16f * distortion * r * r) / Max(magnification, 0.05f);
    const Float2 at = TransitionMirrorUv(UvFromCentered(ctx, source));
    const Float2 outward = distance > 1e-5f ? local / distance : Float2{};
    const Float2 split = MinorUv(ctx, outward * (aberration * 0.008f * r * r));
    const Float2 smear{0.045f * l.scale * l.bell * std::fabs(std::sin(roll)), 0.0f};
    const Float4 green = BlurLine(ctx, incoming ? 1 : 0, at, smear, true);
    const Float4 red = TransitionUnpremultiply(incoming ? In(ctx, TransitionMirrorUv(at + split))
                                                        : Out(ctx, TransitionMirrorUv(at + split)));
    const Float4 blue = TransitionUnpremultiply(incoming ? In(ctx, TransitionMirrorUv(at - split * 1.18f))
                                                         : Out(ctx, TransitionMirrorUv(at - split * 1.18f)));
    const float vignette = Mix(1.0f, 1.0f - 0.38f * r * r, 0.55f);
    const Float4 g = TransitionUnpremultiply(green);
    Float4 seen = Float4{red.r * green.a, g.g * green.a, blue.b * green.a, green.a};
    seen = ScaleRgb(seen, vignette);
    const float inside = 1.0f - Smoothstep(radius - Texel(ctx), radius + Texel(ctx), distance);
    picture = Mix(picture, seen, inside);
    picture = picture + Light(0.42f, 0.68f, 0.98f, 0.55f * rim);
  }
  return LegacyFinish(ctx, picture, uv);
}

// What GateFlare derives from the progress, seed and lanes alone.
struct GateFlarePass {
  float flood = 0.0f;
  float seed = 0.0f;
  float weave = 0.0f;
  float n1 = 0.0f;
  float n2 = 0.0f;
  Float2 e;
  float flicker = 0.0f;
};
GateFlarePass MakeGateFlarePass(const TransitionConstants& constants) {
  TransitionContext ctx;
  ctx.constants = constants;
  const Legacy l = ReadLegacy(ctx);
  GateFlarePass g;
  g.flood = Smoothstep(0.0f, 0.40f, l.p) * (1.0f - Smoothstep(0.44f, 1.0f, l.p));
  g.seed = Seed(ctx);
  // The frame weaves and twists on noise of the progress.
  g.weave = l.l0.a * l.scale * g.flood;
  g.n1 = TransitionValueNoise({l.p * 9.0f, 3.1f + g.seed * 11.0f}) - 0.5f;
  g.n2 = TransitionValueNoise({l.p * 9.0f + 5.0f, 7.7f + g.seed * 11.0f}) - 0.5f;
  // The wedge of light enters along (cos, sin) of Entry.
  g.e = Float2{std::cos(l.l0.b), std::sin(l.l0.b)};
  g.flicker = 0.84f + 0.16f * TransitionValueNoise({27.0f * l.p, 37.0f + g.seed * 7.0f});
  return g;
}

Float4 GateFlare(const TransitionContext& ctx, Float2 uv) {
  const Legacy l = ReadLegacy(ctx);
  const GateFlarePass& g = TransitionPassValues<GateFlarePass, &MakeGateFlarePass>(ctx);
  const float bloomLane = l.l0.r, warmth = Sat(l.l0.g), grainLane = l.l1.r;
  const float flood = g.flood, seed = g.seed, weave = g.weave, n1 = g.n1, n2 = g.n2;
  const Float2 c = Centered(ctx, uv);
  const Float2 weaved = TransitionRotate(c, n2 * 0.026f * weave) + Float2{0.0f, n1 * weave * 0.055f};
  const Float2 at = UvFromCentered(ctx, weaved);
  const Float2 e = g.e;
  const float extent = HalfDiagonal(ctx);
  const float reach = flood * (2.0f * extent + 0.40f);
  const float depth = Dot(c, e) + extent;
  const float left = Max(1.0f - depth / Max(reach, 1e-4f), 0.0f);
  const float wedge = reach > 0.0f ? left * left : 0.0f;
  const float across = Dot(c, Float2{-e.y, e.x});
  const float bands = 0.58f + 0.42f * TransitionValueNoise({across * 3.1f, seed * 7.0f});
  const float fine = 0.78f + 0.22f * TransitionValueNoise({across * 12.0f, 19.0f + seed * 7.0f});
  const float flicker = g.flicker;
  const float exposure = 3.1f * l.scale * wedge * bands * fine * flicker;
  const float middle = 0.44f - 0.10f * Min(exposure * 0.5f, 1.0f);
  const float blend = Smoothstep(middle - 0.045f, middle + 0.045f, l.p);
  Float4 picture = OpticalPicture(ctx, blend, at);
  const float coverage = picture.a;
  const float bloom = bloomLane * l.scale;
  const Scatter halo = OpticalScatter(ctx, blend, at, 0.32f, 0.010f + 0.055f * bloom);
  const float haloWeight = bloom * flood * (0.35f + 1.5f * Min(exposure, 1.0f));
  picture =
      picture + Float4{halo.excess.r * 1.0f, halo.excess.g * 0.62f, halo.excess.b * 0.42f, 0.0f} * haloWeight;
  const Float4 light{Mix(1.0f, 1.0f, warmth) * exposure, Mix(0.44f, 0.20f, warmth) * exposure,
                     Mix(0.13f, 0.38f, warmth) * exposure, 0.0f};
  picture = picture + light * coverage;
  const float grain = OpticalGrain(ctx, uv, 240.0f, std::floor(l.p * 24.0f)) * grainLane * l.scale * 0.10f *
                      (0.25f + exposure) * coverage;
  picture = picture + Float4{grain, grain, grain, 0.0f};
  picture = {Max(picture.r, 0.0f), Max(picture.g, 0.0f), Max(picture.b, 0.0f), picture.a};
  picture = SoftClip(picture, 0.72f, Min(3.0f * (exposure + TransitionLuma(light)), 1.0f));
  return LegacyFinish(ctx, picture, uv);
}

Float4 ImageCircle(const TransitionContext& ctx, Float2 uv) {
  const Legacy l = ReadLegacy(ctx);
  const float close = Smoothstep(0.05f, 0.45f, l.p) * (1.0f - Smoothstep(0.55f, 0.95f, l.p));
  const float k = l.scale * close;
  const float aberration = l.l0.r * k, distortion = l.l0.g * k, falloff = l.l0.b * k, smear = l.l0.a * k;
  const float glare = l.l1.r * k;
  const float corner = HalfDiagonal(ctx);
  const Float2 x = OpticalDistort(Centered(ctx, uv), 0.22f * distortion, -0.10f * distortion);
  const float r = Length(Centered(ctx, uv));
  const float circle = Mix(1.60f * corner, Mix(0.90f * corner, 0.42f, Sat(falloff)), close);
  const float soft = Max(0.46f * circle, 0.05f);
  const float edge = 1.0f - Smoothstep(circle - soft, circle + 0.30f * soft, r);
  const float shade = Sat(edge * OpticalFalloff(1.25f * r * r, 0.85f * falloff));
  const float middle = 0.50f - 0.10f * (1.0f - shade);
  const float blend = Smoothstep(middle - 0.022f, middle + 0.022f, l.p);
  const float reach = r / Max(corner, 1e-4f);
  const Float2 tangent = OpticalTangent(x);
  Float4 picture = OpticalDispersed(ctx, blend, x, 0.038f * aberration * reach,
                                    MinorUv(ctx, tangent * (0.075f * smear * reach * reach)));
  const Scatter glow = OpticalScatter(ctx, blend, UvFromCentered(ctx, x), 0.0f, 0.16f);
  picture = ScaleRgb(picture, 1.0f - 0.13f * Sat(glare));
  const float lift = glow.luma * glare * 0.16f;
  picture = picture + Float4{1.0f * lift, 0.84f * lift, 0.66f * lift, 0.0f};
  picture = {picture.r * shade, picture.g * std::pow(shade, 1.14f), picture.b * std::pow(shade, 1.34f),
             picture.a};
  return LegacyFinish(ctx, picture, uv);
}

Float4 FilterSlide(const TransitionContext& ctx, Float2 uv) {
  const Legacy l = ReadLegacy(ctx);
  const float angle = l.l0.r, edgeLane = Sat(l.l0.a), bend = l.l1.r;
  const Float2 d{std::cos(angle), std::sin(angle)};
  const float extent = HalfExtent(d, Axis(ctx));
  const float soft = Max(Mix(0.12f, 0.62f, edgeLane) * extent, 1e-4f);
  const float width = 2.0f * extent + 0.60f;
  const float lead = Mix(-extent - width - 3.0f * soft, extent + 3.0f * soft, Ease(l.p));
  const Float2 c = Centered(ctx, uv);
  const float along = Dot(c, d);
  const float back = lead - width;
  const float inside =
      Smoothstep(back - soft, back + soft, along) * (1.0f - Smoothstep(lead - soft, lead + soft, along));
  const float glass = inside * l.scale;
  const float blend = Smoothstep(0.465f, 0.535f, l.p);
  const float f = (along - lead) / soft, b = (along - back) / soft;
  const float refraction = (std::exp(-f * f) - std::exp(-b * b)) * bend * l.scale * 0.030f;
  const Float2 at = uv + MinorUv(ctx, d * refraction);
  Float4 picture = OpticalPicture(ctx, blend, at);
  const float diffusion = l.l0.g * l.scale * glass;
  if (diffusion != 0.0f) {
    const Scatter s = OpticalScatter(ctx, blend, at, 0.24f, 0.012f + 0.070f * diffusion);
    const float y = TransitionLuma(picture);
    picture = ScaleRgb(picture, 1.0f - 0.16f * diffusion) + Float4{y, y, y, 0.0f} * (0.10f * diffusion);
    picture = picture + s.excess * (1.6f * diffusion);
  }
  const float streak = l.l0.b * l.scale * glass;
  if (streak != 0.0f) {
    picture =
        picture + OpticalStreak(ctx, blend, at, {-d.y, d.x}, 0.10f + 0.12f * streak, 0.42f) * (1.1f * streak);
  }
  picture = {Max(picture.r, 0.0f), Max(picture.g, 0.0f), Max(picture.b, 0.0f), picture.a};
  return LegacyFinish(ctx, SoftClip(picture, 0.80f, Min(1.5f * glass, 1.0f)), uv);
}

Float4 AnamorphicPull(const TransitionContext& ctx, Float2 uv) {
  const Legacy l = ReadLegacy(ctx);
  const float on = Smoothstep(0.04f, 0.44f, l.p) * (1.0f - Smoothstep(0.56f, 0.96f, l.p));
  const float k = l.scale * on;
  const float squeeze = l.l0.r * k, streak = l.l0.g * k, sides = l.l0.b * k, fringe = l.l0.a * k;
  const Float2 c = Centered(ctx, uv);
  const float extent = Axis(ctx).x * 0.5f;
  const float magnification = 1.0f + 0.80f * squeeze;
  const float bow = Max(1.0f - 0.16f * squeeze * c.x * c.x, 0.05f);
  const Float2 at{Sat(uv.x), 0.5f + (uv.y - 0.5f) / Max(magnification * bow, 0.05f)};
  const float a = std::fabs(c.x) / extent;
  const float oval = OpticalFalloff(
      ((1.05f * c.x) * (1.05f * c.x) + (0.85f * magnification * c.y) * (0.85f * magnification * c.y)) * 1.8f,
      0.95f * sides);
  const float shade = Sat(oval);
  const float middle = 0.50f - 0.09f * (1.0f - shade);
  const float blend = Smoothstep(middle - 0.025f, middle + 0.025f, l.p);
  const Float2 travel{0.030f * sides * a * a, 0.0f};
  const Float4 green = OpticalLine(ctx, blend, at, travel);
  const Float2 split{0.022f * fringe * a / Aspect(ctx), 0.0f};
  const Float4 red = TransitionUnpremultiply(OpticalPicture(ctx, blend, {Sat(at.x + split.x), at.y}));
  const Float4 blue = TransitionUnpremultiply(OpticalPicture(ctx, blend, {Sat(at.x - split.x), at.y}));
  const Float4 g = TransitionUnpremultiply(green);
  Float4 picture{red.r * green.a, g.g * green.a, blue.b * green.a, green.a};
  const Float4 flare = OpticalStreak(ctx, blend, at, {1.0f, 0.0f}, 0.14f + 0.26f * streak, 0.40f);
  const float lift = TransitionLuma(flare) * streak * 3.2f;
  picture = picture + Float4{0.26f * lift, 0.52f * lift, 1.00f * lift, 0.0f};
  picture = ScaleRgb(picture, shade);
  return LegacyFinish(ctx, SoftClip(picture, 0.82f, Min(2.0f * streak, 1.0f)), uv);
}

struct Row {
  std::string_view id;
  TransitionFragment fragment;
};
constexpr Row kRows[] = {
    {"slideCarousel", PackageFragment<SlideCarousel>}, {"lensRevolver", PackageFragment<LensRevolver>},
    {"gateFlare", PackageFragment<GateFlare>},         {"imageCircle", PackageFragment<ImageCircle>},
    {"filterSlide", PackageFragment<FilterSlide>},     {"anamorphicPull", PackageFragment<AnamorphicPull>},
};

}  // namespace

TransitionFragment FindOpticalPackageFragment(std::string_view packageId) {
  for (const Row& row : kRows) {
    if (row.id == packageId) return row.fragment;
  }
  return nullptr;
}

}  // namespace shaders::transitions::detail
