// Fragments of the analog-television packages (the optical ones answer
// through the same lookup). Legacy family: bell is 16 p^2 (1 - p)^2, and
// sources that build a physical picture end with LegacyFinish.
#include <string_view>

#include "shaders/transitions/transition_package_families.h"
#include "shaders/transitions/transition_package_support.h"
#include "shaders/transitions/transition_prelude_legacy.h"

namespace shaders::transitions::detail {
namespace {

using namespace pkg;  // NOLINT

/// Hand-over position: 0 at both ends of the span, 1 at `handover`.
float Side(float p, float handover) { return p < handover ? p / handover : (1.0f - p) / (1.0f - handover); }

Float4 SidePicture(const TransitionContext& ctx, bool incoming, Float2 uv, float mip = 0.0f) {
  return incoming ? In(ctx, uv, mip) : Out(ctx, uv, mip);
}

// ---- The Analog functions ----

Float2 AnalogCurve(Float2 uv, float k) {
  const Float2 c = (uv - 0.5f) * 2.0f;
  return Float2{0.5f, 0.5f} + c * (Float2{1.0f, 1.0f} + Float2{c.y * c.y, c.x * c.x} * k) * 0.5f;
}
float AnalogRasterMask(Float2 uv, float s) {
  const Float2 d = Abs(uv - 0.5f) * 2.0f;
  const float e = std::sqrt(std::sqrt(d.x * d.x * d.x * d.x + d.y * d.y * d.y * d.y));
  return 1.0f - Smoothstep(1.0f - s, 1.0f + s, e);
}
float AnalogScan(const TransitionContext& ctx, float y, float rows, float strength) {
  const float r = Sat(1.0f - rows / OutputH(ctx));
  return 1.0f - strength * r * (0.5f + 0.5f * std::cos(kTwoPi * y * rows));
}
/// Static: four cell hashes blended with a soft fade, plus a line noise.
/// `aspectBias` scales the cells across, `lineWeight` is the line share.
float AnalogSnow(const TransitionContext& ctx, Float2 uv, float rows, float frame, float aspectBias,
                 float lineWeight) {
  const float seed = Seed(ctx);
  const Float2 cells{rows * Aspect(ctx) * aspectBias, rows};
  const Float2 g = uv * cells + Float2{frame, 1.7f * frame} + 337.0f * seed;
  const Float2 cell{std::floor(g.x), std::floor(g.y)};
  const Float2 f = g - cell;
  const float fx = Smoothstep(0.12f, 0.88f, f.x), fy = Smoothstep(0.12f, 0.88f, f.y);
  const float grain = Mix(
      Mix(TransitionCellHash(cell), TransitionCellHash(cell + Float2{1.0f, 0.0f}), fx),
      Mix(TransitionCellHash(cell + Float2{0.0f, 1.0f}), TransitionCellHash(cell + Float2{1.0f, 1.0f}), fx),
      fy);
  const float line = TransitionCellHash({std::floor(uv.y * rows), 3.0f * frame + 613.0f * seed});
  return Smoothstep(0.18f, 0.82f, (1.0f - lineWeight) * grain + lineWeight * line);
}
/// Red and blue read beside green; channels recombined at green's coverage.
Float4 AnalogPicture(const TransitionContext& ctx, bool incoming, Float2 uv, float mip, float fringe) {
  const Float2 offset{fringe / Aspect(ctx), 0.0f};
  const Float4 green = SidePicture(ctx, incoming, uv, mip);
  if (fringe == 0.0f) return green;
  const Float4 r = TransitionUnpremultiply(SidePicture(ctx, incoming, uv + offset, mip));
  const Float4 b = TransitionUnpremultiply(SidePicture(ctx, incoming, uv - offset, mip));
  const Float4 g = TransitionUnpremultiply(green);
  return {r.r * green.a, g.g * green.a, b.b * green.a, green.a};
}
Float4 Opaque(float r, float g, float b) { return {r, g, b, 1.0f}; }
float FrameIndex(float p, float perSpan) { return std::floor(p * perSpan); }

Float4 ChannelChange(const TransitionContext& ctx, Float2 uv) {
  const Legacy l = ReadLegacy(ctx);
  const float h = Clamp(l.l0.a, 0.05f, 0.95f);
  const bool incoming = l.p >= h;
  const float side = Side(l.p, h);
  const float distress = Ease(side * side * side);
  const float snowBase = Ease(side / 0.94f);
  const float snowCover = snowBase * snowBase * snowBase;
  const float blank = Ease((side - 0.95f) / 0.035f);
  const float tube = Ease(side) * l.scale;
  const float curvature = l.l1.b;
  const Float2 curved = AnalogCurve(uv, curvature * 0.13f * tube);
  const float mask = Mix(1.0f, AnalogRasterMask(curved, 0.055f), Sat(3.0f * tube * curvature));
  // Vertical roll, one way before the hand-over and the other way after.
  const float roll = l.l0.g * l.scale;
  const float d2 = distress * distress;
  const float shift = roll * 0.8f * d2 * (incoming ? -1.0f : 1.0f);
  const float squeeze = Max(1.0f - 0.14f * roll * d2, 0.08f);
  Float2 at{curved.x, (curved.y - 0.5f) / squeeze + 0.5f - shift};
  const float empty = (at.y < 0.0f || at.y > 1.0f) ? 1.0f : 0.0f;
  // Tearing in 36 bands.
  const float tear = l.l0.b * l.scale;
  const int32_t band = FloorInt(Clamp(uv.y, 0.0f, 0.9999f) * 36.0f);
  const int32_t moment = FloorInt(18.0f * l.p);
  const uint32_t seed = static_cast<uint32_t>(FloorInt(Seed(ctx) * 7717.0f));
  float slip = (IntHash(band, moment, seed) - 0.5f) * tear * 0.055f * distress;
  if (IntHash(band, moment, seed + 91u) >= 0.94f - 0.08f * distress) slip *= 2.5f;
  at.x += slip + std::sin(31.0f * uv.y + 43.0f * l.p) * tear * 0.008f * distress;
  // Colour.
  const float fringe = l.l1.a * 0.02f * tube * (0.35f + 0.65f * distress);
  Float4 picture = AnalogPicture(ctx, incoming, at, 0.0f, fringe);
  const float luma = TransitionLuma(picture);
  const float desaturate = Sat(distress * 0.35f * l.scale);
  picture = {Mix(picture.r, luma, desaturate), Mix(picture.g, luma, desaturate),
             Mix(picture.b, luma, desaturate), picture.a};
  const float scan = AnalogScan(ctx, uv.y, 480.0f, l.l1.g * 0.6f * tube);
  picture = ScaleRgb(picture, scan * (1.0f - blank));
  // Snow over the picture, then the tube face.
  const float staticSize = Clamp(l.l1.r, 1.0f, 12.0f);
  const float level = AnalogSnow(ctx, uv, 720.0f / staticSize, FrameIndex(l.p, 60.0f), 0.48f, 0.18f);
  const float hum = 0.88f + 0.12f * std::sin(17.0f * uv.y - 29.0f * l.p);
  const float snow = level * 0.38f * l.l0.r * l.scale * scan * hum;
  picture = Mix(picture, Opaque(0.94f * snow, 0.97f * snow, 1.0f * snow), Max(snowCover, empty));
  return LegacyFinish(ctx, picture * mask, uv);
}

Float4 CrtCollapse(const TransitionContext& ctx, Float2 uv) {
  const Legacy l = ReadLegacy(ctx);
  const bool incoming = l.p >= 0.5f;
  const float side = Sat(incoming ? (1.0f - l.p) / 0.46f : l.p / 0.48f);
  const float collapse = Sat(l.l0.r);
  const float bloom = l.l0.g * l.scale;
  const float afterglow = Sat(l.l0.b);
  const float tube = Ease(side) * l.scale;
  const float vertical = Ease((side - Mix(0.38f, 0.18f, collapse)) / Mix(0.49f, 0.59f, collapse));
  const float horizontal = Ease((side - 0.76f) / 0.20f);
  const float beam = 1.0f - Ease((side - 0.91f) / 0.075f);
  const float height = std::exp2(-9.0f * vertical);
  const float width = std::exp2(-8.0f * horizontal);
  // The raster: bowed, bounced and curved, then shrunk to a line and a dot.
  Float2 c = uv - 0.5f;
  c.y -= tube * (1.0f - horizontal) * (0.025f * std::sin(27.0f * l.p) + 0.05f * vertical) *
         (4.0f * c.x * c.x - 0.28f);
  c.y -= std::sin(39.0f * l.p) * tube * 0.012f;
  const Float2 curved = AnalogCurve(c + 0.5f, 0.11f * tube);
  Float2 raster = (curved - 0.5f) / Float2{width, height};
  const float sync = std::sin(24.0f * raster.y + l.p * (incoming ? 59.0f : 37.0f)) * 0.004f * tube;
  const float banding =
      (TransitionCellHash({std::floor((raster.y + 0.5f) * 120.0f), std::floor(60.0f * l.p)}) - 0.5f) *
      0.003f * tube * vertical;
  raster.x += sync + banding;
  const Float2 at = raster + 0.5f;
  const float mip = Min(7.0f, -std::log2(Max(height, 1e-6f)) - 1.0f);
  // Picture treatment.
  const float fringe = tube * (0.002f + 0.008f * vertical) * (1.0f - horizontal);
  const Float2 offset{fringe / Aspect(ctx), 0.0f};
  const auto read = [&](Float2 q) { return incoming ? InVoid(ctx, q, mip) : OutVoid(ctx, q, mip); };
  const Float4 green = read(at);
  const Float4 r = TransitionUnpremultiply(read(at + offset)), b = TransitionUnpremultiply(read(at - offset)),
               g = TransitionUnpremultiply(green);
  Float4 picture{r.r * green.a, g.g * green.a, b.b * green.a, green.a};
  const float flicker =
      1.0f +
      (TransitionCellHash({FrameIndex(l.p, 60.0f), 17.0f + Seed(ctx) * 31.0f}) * 2.0f - 1.0f) * 0.08f * tube;
  const float gain = (1.0f + 3.5f * bloom * vertical) * flicker * AnalogScan(ctx, uv.y, 480.0f, 0.48f * tube);
  picture = ScaleRgb(picture, gain) * (AnalogRasterMask(at, 0.075f + 0.16f * vertical) * beam);
  // The collapse line glows under the picture.
  const float ly = c.y / (0.0018f + 0.003f * bloom), lx = c.x / (0.48f * width + 0.002f);
  const float hy = c.y / (0.010f + 0.014f * bloom), hx = c.x / (0.52f * width + 0.025f);
  const float core = std::exp(-ly * ly - lx * lx * lx * lx);
  const float halo = std::exp(-hy * hy - 2.0f * hx * hx);
  const float phosphor = Sat(l.l0.a);
  const Float4 phosphorColour{Mix(0.72f, 0.42f, phosphor), Mix(0.84f, 1.0f, phosphor),
                              Mix(1.0f, 0.55f, phosphor), 1.0f};
  const Float4 middle =
      TransitionUnpremultiply(incoming ? In(ctx, {uv.x, 0.5f}, 5.0f) : Out(ctx, {uv.x, 0.5f}, 5.0f));
  const float pure = Max(horizontal, Smoothstep(0.88f, 0.93f, side));
  const Float4 glowColour = Mix(middle * 0.45f + phosphorColour * 0.45f, phosphorColour, pure);
  const float tail = std::exp(-Max(side - 0.90f, 0.0f) / Mix(0.016f, 0.09f, afterglow));
  const float light = Max((0.85f * core + 0.24f * halo) * vertical * bloom * tail, 0.0f);
  const Float4 glow{glowColour.r * light, glowColour.g * light, glowColour.b * light, Sat(light)};
  return LegacyFinish(ctx, LegacyOver(picture, glow), uv);
}

// The snow shared by the tuner and the dropout: 720 rows, aspect bias 0.55,
// 60 frames a span, tinted (0.94, 0.97, 1.0).
Float4 TunerSnow(const TransitionContext& ctx, Float2 uv, float p, float peak) {
  const float level = AnalogSnow(ctx, uv, 720.0f, FrameIndex(p, 60.0f), 0.55f, 0.22f) * peak;
  return Opaque(0.94f * level, 0.97f * level, 1.0f * level);
}

Float4 UhfDialSpin(const TransitionContext& ctx, Float2 uv) {
  const Legacy l = ReadLegacy(ctx);
  const float count = Clamp(std::round(l.l0.r), 1.0f, 1000.0f);
  const float turn = count * Smoothstep(0.18f, 0.75f, l.p);
  const float slot = std::floor(turn);
  const float locked = Fract(turn) < 0.82f ? 1.0f : 0.0f;
  const float snowAmount = (1.0f - locked) * Ease(Min(3.0f * (1.0f - std::fabs(2.0f * l.p - 1.0f)), 1.0f)) *
                           (1.0f - Smoothstep(0.67f, 0.75f, l.p));
  const bool incoming = slot > count * 0.5f;
  const float ghosting = l.l0.g, mistune = l.l0.a;
  const float detune = Min(slot, count - slot) / (count * 0.5f) * mistune;
  const float hash = TransitionCellHash({slot, 41.0f + Seed(ctx) * 53.0f});
  const Float2 at{Fract(uv.x + hash * 0.045f * detune), uv.y};
  Float4 picture = SidePicture(ctx, incoming, at);
  const Float4 ghost =
      SidePicture(ctx, incoming, {Fract(at.x + 0.025f * ghosting * (0.35f + hash)), at.y}, 1.0f);
  picture = picture + ghost * (0.20f * ghosting);
  // Mistuned chroma: (R - Y, B - Y) turned, green rebuilt from the pair.
  const Float4 s = TransitionUnpremultiply(picture);
  const float y = TransitionLuma(s);
  const Float2 chroma = TransitionRotate({s.r - y, s.b - y}, hash * 0.65f * detune);
  picture = {(y + chroma.x) * s.a, (y - 0.35f * (chroma.x + chroma.y)) * s.a, (y + chroma.y) * s.a, s.a};
  picture = {Max(picture.r, 0.0f), Max(picture.g, 0.0f), Max(picture.b, 0.0f), Min(picture.a, 1.0f)};
  const Float4 snow = TunerSnow(ctx, uv, l.p, 0.32f * l.l0.b * l.scale);
  return LegacyFinish(ctx, Mix(picture, snow, Sat(snowAmount)), uv);
}

Float4 VerticalRoll(const TransitionContext& ctx, Float2 uv) {
  const Legacy l = ReadLegacy(ctx);
  const float speed = l.l0.r, barWidth = l.l0.g, barNoise = l.l0.b, settle = l.l0.a;
  const bool incoming = l.p >= 0.38f;
  const float side = Side(l.p, 0.38f);
  float roll;
  if (!incoming) {
    const float t = l.p / 0.38f;
    roll = speed * 1.6f * t * t;
  } else {
    const float t = (l.p - 0.38f) / 0.62f, decay = (1.0f - t) * (1.0f - t);
    roll = speed * 1.6f * 0.35f * decay +
           0.045f * settle * decay * std::sin(kTwoPi * t * (1.0f + 1.5f * settle));
  }
  const float rolled = Fract(uv.y + roll);
  Float4 picture = SidePicture(ctx, incoming, {uv.x, rolled});
  // The blanking bar sits where the raster wraps.
  const float wrap = Fract(-roll);
  float distance = std::fabs(uv.y - wrap);
  distance = Min(distance, 1.0f - distance);
  const float half = 0.5f * Max(2.0f / OutputH(ctx), 0.035f * barWidth * side);
  if (distance < half) {
    const float step = FrameIndex(l.p, 90.0f);
    const float band = std::floor(uv.y * 72.0f);
    const float slip = (TransitionCellHash({band, step + Seed(ctx) * 19.0f}) - 0.5f) * 0.018f * barNoise;
    const float grain =
        Smoothstep(0.2f, 0.8f, TransitionCellHash({std::floor((uv.x + slip) * 480.0f), band * 7.0f + step}));
    const float edge = distance / half;
    const float level = grain * barNoise * 0.42f * Max(edge * edge, 0.004f);
    picture = Opaque(level, level, level);
  }
  return LegacyFinish(ctx, picture, uv);
}

Float4 SignalDropout(const TransitionContext& ctx, Float2 uv) {
  const Legacy l = ReadLegacy(ctx);
  const float decay = l.l0.r, blocking = l.l0.g, snap = l.l0.a;
  const float f = l.p / 0.72f;
  const float fail = Ease(f * f * f);
  const float lock = Sat(((l.p - 0.72f) / 0.28f) / Max(1.0f - 0.92f * snap, 0.04f));
  const bool incoming = l.p >= 0.72f;
  Float4 picture;
  float cover;
  if (!incoming) {
    const float coarse = Sat(fail * blocking);
    const Float2 cells{Mix(OutputW(ctx), 64.0f, coarse), Mix(OutputH(ctx), 40.0f, coarse)};
    const Float2 block{std::floor(uv.x * cells.x), std::floor(uv.y * cells.y)};
    const float drag = TransitionCellHash(block + Seed(ctx) * 23.0f) * 0.016f * fail * blocking;
    picture = Out(ctx, (block + 0.5f) / cells + Float2{drag, 0.0f});
    const Float4 s = TransitionUnpremultiply(picture);
    const float y = TransitionLuma(s);
    const float chroma = Mix(1.0f, 0.35f, Sat(fail * decay));
    Float4 c{Mix(y, s.r, chroma), Mix(y, s.g, chroma), Mix(y, s.b, chroma), s.a};
    c = ScaleRgb(c, 1.0f - 0.35f * Sat(fail * decay));
    const float grey = 0.5f * y + 0.12f;
    const float drift = Sat(fail * fail * decay * 0.6f);
    c = {Mix(c.r, grey, drift), Mix(c.g, grey, drift), Mix(c.b, grey, drift), c.a};
    picture = {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
    cover = Smoothstep(0.88f, 1.0f, fail);
  } else {
    picture = In(ctx, uv);
    cover = 1.0f - lock;
  }
  const Float4 snow = TunerSnow(ctx, uv, l.p, 0.30f * l.l0.b * l.scale);
  return LegacyFinish(ctx, Mix(picture, snow, cover), uv);
}

Float4 DegaussSwap(const TransitionContext& ctx, Float2 uv) {
  const Legacy l = ReadLegacy(ctx);
  const float wobble = l.l0.r, fringe = l.l0.g, bloom = l.l0.b, rings = l.l0.a;
  const float ring = std::sin(kTwoPi * l.p * Mix(1.0f, 3.0f, rings)) * l.bell;
  const bool incoming = l.p >= 0.5f;
  const Float2 c = Centered(ctx, uv);
  const float r = Length(c);
  const Float2 outward = r > 1e-5f ? c / r : Float2{0.0f, 0.0f};
  const Float2 source =
      TransitionRotate(c, -ring * wobble * 0.65f * r) - outward * (ring * wobble * 0.032f * (0.35f + r));
  const Float2 split = outward * (std::fabs(ring) * fringe * 0.008f * r);
  const float mip = 1.5f * std::fabs(ring) * bloom;
  const Float4 green = SidePicture(ctx, incoming, UvFromCentered(ctx, source), mip);
  const Float4 red =
      TransitionUnpremultiply(SidePicture(ctx, incoming, UvFromCentered(ctx, source + split), mip));
  const Float4 blue =
      TransitionUnpremultiply(SidePicture(ctx, incoming, UvFromCentered(ctx, source - split), mip));
  const Float4 g = TransitionUnpremultiply(green);
  const float gain = 1.0f + 0.30f * std::fabs(ring) * bloom;
  return ScaleRgb(Float4{red.r * green.a, g.g * green.a, blue.b * green.a, green.a}, gain);
}

struct Row {
  std::string_view id;
  TransitionFragment fragment;
};
constexpr Row kRows[] = {
    {"channelChange", PackageFragment<ChannelChange>}, {"crtCollapse", PackageFragment<CrtCollapse>},
    {"uhfDialSpin", PackageFragment<UhfDialSpin>},     {"verticalRoll", PackageFragment<VerticalRoll>},
    {"signalDropout", PackageFragment<SignalDropout>}, {"degaussSwap", PackageFragment<DegaussSwap>},
};

}  // namespace

TransitionFragment FindAnalogPackageFragment(std::string_view packageId) {
  for (const Row& row : kRows) {
    if (row.id == packageId) return row.fragment;
  }
  return FindOpticalPackageFragment(packageId);
}

}  // namespace shaders::transitions::detail
