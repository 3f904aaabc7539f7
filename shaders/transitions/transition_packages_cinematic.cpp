// Fragments of the cinematic and elastic kinetic packages. The cinematic
// sources read their parameters raw from params0 (X, Y) and lay out their
// graphics in a 1920 x 1080 reference frame that scales with the output.
#include <string_view>

#include "shaders/transitions/transition_package_families.h"
#include "shaders/transitions/transition_package_glyphs.h"
#include "shaders/transitions/transition_package_support.h"

namespace shaders::transitions::detail {
namespace {

using namespace pkg;  // NOLINT

struct Cine {
  float p = 0.0f;
  float bell = 0.0f;
  float q = 0.0f;
  float x = 0.0f;
  float y = 0.0f;
  bool hasA = false;
  bool hasB = false;
  bool pair = false;
};

Cine ReadCine(const TransitionContext& ctx) {
  Cine c;
  c.p = Progress(ctx);
  c.bell = TransitionBell(c.p);
  c.q = Scale(ctx);
  c.x = Lane(ctx.constants.params0.r);
  c.y = Lane(ctx.constants.params0.g);
  c.hasA = HasOut(ctx);
  c.hasB = HasIn(ctx);
  c.pair = c.hasA && c.hasB;
  return c;
}

Float4 A(const TransitionContext& ctx, Float2 uv) { return Out(ctx, uv); }
Float4 B(const TransitionContext& ctx, Float2 uv) { return In(ctx, uv); }
Float4 E(const TransitionContext& ctx, Float2 uv) { return OutBoundary(ctx, uv); }
Float4 Fb(const TransitionContext& ctx, Float2 uv) { return InBoundary(ctx, uv); }

/// Coverage that graphic accents take: an absent side leaves them empty.
float CCoverage(const TransitionContext& ctx, const Cine& c, Float2 uv) {
  return Mix(A(ctx, uv).a, B(ctx, uv).a, Smoothstep(0.0f, 1.0f, c.p));
}
float Box(Float2 uv, Float2 lo, Float2 hi) {
  return (uv.x >= lo.x && uv.y >= lo.y && uv.x <= hi.x && uv.y <= hi.y) ? 1.0f : 0.0f;
}
/// An sRGB byte colour in linear light, premultiplied at `coverage`.
Float4 CInk(float r, float g, float b, float coverage) {
  return {InkChannel(r) * coverage, InkChannel(g) * coverage, InkChannel(b) * coverage, coverage};
}
float RefX(float pixels) { return pixels / 1920.0f; }
float RefY(float pixels) { return pixels / 1080.0f; }
Float2 Zoom(Float2 uv, float zoom) { return (uv - 0.5f) / Max(zoom, 0.05f) + 0.5f; }
/// Smooth coverage of a rectangle with a feather of `aa` uv.
float SoftBox(Float2 uv, Float2 lo, Float2 hi, Float2 aa) {
  return Smoothstep(lo.x - aa.x, lo.x + aa.x, uv.x) * (1.0f - Smoothstep(hi.x - aa.x, hi.x + aa.x, uv.x)) *
         Smoothstep(lo.y - aa.y, lo.y + aa.y, uv.y) * (1.0f - Smoothstep(hi.y - aa.y, hi.y + aa.y, uv.y));
}
Float2 HalfTexelUv(const TransitionContext& ctx) { return {0.5f / OutputW(ctx), 0.5f / OutputH(ctx)}; }
Float4 Desaturate(Float4 c, float amount) {
  const float l = TransitionLuma(c);
  return {Mix(c.r, l, amount), Mix(c.g, l, amount), Mix(c.b, l, amount), c.a};
}

Float4 CatchCut(const TransitionContext& ctx, Float2 uv) {
  const Cine c = ReadCine(ctx);
  const Float2 uvA = Zoom(uv, 1.0f + 0.01f * c.x * c.q * c.bell);
  const Float4 smear = (A(ctx, uvA - Float2{0.035f * c.q * c.bell, 0.0f}) + E(ctx, uvA)) * 0.5f;
  const Float4 outgoing = Mix(A(ctx, uvA), smear, Sat(0.01f * c.y * c.bell));
  const Float4 incoming = B(ctx, Zoom(uv, 1.0f + 0.05f * c.q * c.bell));
  return Mix(outgoing, incoming, Smoothstep(0.26f, 0.54f, c.p));
}

Float4 DualCanvas(const TransitionContext& ctx, Float2 uv) {
  const Cine c = ReadCine(ctx);
  // With one picture, that picture is the canvas; the outgoing one leaves as
  // it would have arrived.
  const bool outgoingCanvas = c.hasA && !c.hasB;
  const float t = outgoingCanvas ? 1.0f - c.p : c.p;
  const float late = Smoothstep(0.55f, 1.0f, t);
  const float size = Mix(0.02f, 0.58f, Smoothstep(0.0f, 0.55f, t)) + 0.42f * late;
  const Float2 margin = Float2{RefX(48.0f), RefY(48.0f)} * (1.0f - late);
  const Float2 hi = Float2{1.0f, 1.0f} - margin;
  const Float2 lo = hi - Float2{size, size};
  const Float2 local = (uv - lo) / Max(size, 1e-4f);
  const Float2 aa = HalfTexelUv(ctx);
  const float inside = SoftBox(uv, lo, hi, aa);
  const float bw = c.x * Mix(0.5f, 1.0f, c.q) / 1080.0f;
  const Float2 border{bw / Aspect(ctx), bw};
  const float frame =
      SoftBox(uv, lo - border, hi + border, aa) * (1.0f - inside) * Smoothstep(0.0f, 0.12f, t);
  const Float4 canvas = outgoingCanvas ? A(ctx, local) : B(ctx, local);
  const Float4 under = c.pair ? A(ctx, uv) : Float4{};
  const float coverage = outgoingCanvas ? A(ctx, local).a : CCoverage(ctx, c, uv);
  Float4 result = Mix(under, CInk(20.0f, 22.0f, 26.0f, coverage), Sat(frame));
  return Mix(result, canvas, inside);
}

Float4 ExposureSlam(const TransitionContext& ctx, Float2 uv) {
  const Cine c = ReadCine(ctx);
  const float b2 = c.bell * c.bell, b4 = b2 * b2, flash = b4 * b4;
  const Float2 zuv = Zoom(uv, 1.0f + 0.006f * c.x * c.q * flash);
  const Float4 base = Mix(A(ctx, zuv), B(ctx, zuv), Smoothstep(0.32f, 0.60f, c.p));
  const Float2 d = Centered(ctx, uv) - Centered(ctx, {0.53f, 0.49f});
  const float bulb = std::exp(-24.0f * Length(d)) * 9.0f;
  const float streak = std::exp(-170.0f * std::fabs(d.y)) * std::exp(-1.4f * std::fabs(d.x)) * 2.1f;
  const float light = (bulb + streak) * 0.02f * c.y * c.q * flash * CCoverage(ctx, c, uv);
  return ScaleRgb(base, 1.0f + 0.8f * c.q * flash) + Light(1.0f, 0.72f, 0.38f, light);
}

Float4 PanelSpread(const TransitionContext& ctx, Float2 uv) {
  const Cine c = ReadCine(ctx);
  const float margin = 36.0f, gutter = Max(c.x, 0.0f) * Mix(0.6f, 1.0f, c.q);
  const float pw = Max((1920.0f - 2.0f * margin - 2.0f * gutter) / 3.0f, 1.0f);
  const float ph = Max((1080.0f - 2.0f * margin - gutter) / 2.0f, 1.0f);
  const float coverage = CCoverage(ctx, c, uv);
  Float4 grid = CInk(8.0f, 8.0f, 9.0f, coverage);
  const Float2 aa = HalfTexelUv(ctx);
  const float grow = Smoothstep(0.68f, 1.0f, c.p);
  for (int index = 0; index < 6; ++index) {
    const float col = static_cast<float>(index % 3), row = static_cast<float>(index / 3);
    Float2 lo{RefX(margin + col * (pw + gutter)), RefY(margin + row * (ph + gutter))};
    Float2 hi = lo + Float2{RefX(pw), RefY(ph)};
    const float arrive = Smoothstep(0.03f + static_cast<float>(index) * 0.016f * 0.01f * c.y, 0.28f, c.p);
    if (index == 5) {
      lo = Mix(lo, Float2{0.0f, 0.0f}, grow);
      hi = Mix(hi, Float2{1.0f, 1.0f}, grow);
    }
    const Float2 centre = (lo + hi) * 0.5f;
    const Float2 half = (hi - lo) * (0.5f * arrive);
    const float inside = SoftBox(uv, centre - half, centre + half, aa) * arrive;
    if (!(inside > 0.0f)) continue;
    Float4 panel;
    if (index < 5) {
      const Float4 a = A(ctx, uv);
      panel = Desaturate(a, 0.45f);
      const float pivot = 0.18f * panel.a;
      panel = {(panel.r - pivot) * 1.15f + pivot, (panel.g - pivot) * 1.15f + pivot,
               (panel.b - pivot) * 1.15f + pivot, panel.a};
      panel = {Max(panel.r, 0.0f), Max(panel.g, 0.0f), Max(panel.b, 0.0f), panel.a};
    } else {
      panel = B(ctx, uv);
      const float rule = Box(uv, {lo.x, hi.y - RefY(8.0f)}, hi) * (1.0f - grow);
      panel = Mix(panel, CInk(232.0f, 70.0f, 54.0f, panel.a), rule);
    }
    grid = Mix(grid, panel, inside);
  }
  return Mix(A(ctx, uv), grid, Smoothstep(0.0f, 0.28f, c.p));
}

Float4 FreezeBeat(const TransitionContext& ctx, Float2 uv) {
  const Cine c = ReadCine(ctx);
  const Float4 held = Mix(A(ctx, uv), E(ctx, uv), Smoothstep(0.02f, 0.16f, c.p));
  const float edge = 1.0f - Sat((c.p - 0.60f) / 0.20f);
  const float smear = std::exp(-45.0f * std::fabs(uv.x - edge)) * c.q * c.bell;
  const Float4 incoming = BlurLine(ctx, 1, Zoom(uv, 1.0f + 0.005f * c.x * c.q), {0.04f * smear, 0.0f}, true);
  const float aa = 1.0f / OutputW(ctx);
  return Mix(held, incoming, Smoothstep(edge - aa, edge + aa, uv.x));
}

Float4 CorridorFold(const TransitionContext& ctx, Float2 uv) {
  const Cine c = ReadCine(ctx);
  const float d = 0.01f * c.x;
  const Float2 door{Mix(0.62f, 0.38f - 0.16f * d, c.q), Mix(0.78f, 0.68f - 0.16f * d, c.q)};
  const float fold = 1.0f - std::fabs(2.0f * c.p - 1.0f);
  const Float2 half = Mix(Float2{0.5f, 0.5f}, door * 0.5f, fold);
  const Float2 h{Clamp(half.x, 0.001f, 0.5f), Clamp(half.y, 0.001f, 0.5f)};
  const Float2 offset = uv - 0.5f;
  const float tx = (std::fabs(offset.x) - h.x) / Max(0.5f - h.x, 1e-4f);
  const float ty = (std::fabs(offset.y) - h.y) / Max(0.5f - h.y, 1e-4f);
  Float4 corridor;
  if (tx <= 0.0f && ty <= 0.0f) {
    corridor = B(ctx, offset / h * 0.5f + 0.5f);
  } else if (tx > ty) {
    corridor = ScaleRgb(A(ctx, uv), 0.30f + 0.60f * Sat(tx));
  } else {
    corridor = ScaleRgb(B(ctx, uv), 0.45f + 0.45f * Sat(ty));
  }
  const Float4 folded = Mix(A(ctx, uv), corridor, Smoothstep(0.0f, 0.22f, c.p));
  return Mix(folded, B(ctx, uv), Smoothstep(0.88f, 1.0f, c.p));
}

Float4 ThresholdShift(const TransitionContext& ctx, Float2 uv) {
  const Cine c = ReadCine(ctx);
  const float split = Mix(1.04f, -0.04f, c.p);
  const Float4 base = uv.x >= split ? B(ctx, uv) : A(ctx, uv);
  const float width = Max(c.x, 0.0f) / 3840.0f;
  const float distance = std::fabs(uv.x - split);
  const float edge = 1.0f - Smoothstep(width, width + 0.001f, distance);
  const float core = 1.0f - Smoothstep(width * 0.35f, width * 0.35f + 0.001f, distance);
  const float coverage = CCoverage(ctx, c, uv);
  const Float4 lit =
      Mix(CInk(220.0f, 230.0f, 210.0f, coverage), CInk(255.0f, 255.0f, 240.0f, coverage), core);
  return Mix(base, lit, Sat(edge * c.bell * Mix(0.30f, 1.0f, c.q)));
}

Float4 BureauStamp(const TransitionContext& ctx, Float2 uv) {
  const Cine c = ReadCine(ctx);
  const bool outgoingCard = c.hasA && !c.hasB;
  const float t = outgoingCard ? 1.0f - c.p : c.p;
  const float late = Smoothstep(0.62f, 1.0f, t);
  const float size = 0.38f * Smoothstep(0.04f, 0.30f, t) + 0.62f * late;
  const Float2 centre = Mix(Float2{0.62f, 0.48f}, Float2{0.5f, 0.5f}, late);
  const float angle = std::sin(30.0f * t) * std::exp(-10.0f * t) * 0.06f * c.q * (1.0f - late);
  const Float2 fix{Aspect(ctx), 1.0f};
  const Float2 local = TransitionRotate((uv - centre) * fix, -angle) / fix;  // card space, uv units
  const float halfSize = Max(size * 0.5f, 1e-4f);
  const Float2 cardUv = local / (2.0f * halfSize) + 0.5f;
  const Float2 aa = HalfTexelUv(ctx);
  const Float2 lo{-halfSize, -halfSize}, hi{halfSize, halfSize};
  const float inside = size > 0.0f ? SoftBox(local, lo, hi, aa) : 0.0f;
  const float bleed = Max(c.x, 0.0f) / 1920.0f * c.q * c.bell;
  const float margin =
      SoftBox(local, lo - Float2{bleed, bleed * Aspect(ctx)}, hi + Float2{bleed, bleed * Aspect(ctx)}, aa);
  const float rimWidth = RefY(6.0f) * c.bell;
  const float rim = inside * (1.0f - SoftBox(local, lo + Float2{rimWidth / Aspect(ctx), rimWidth},
                                             hi - Float2{rimWidth / Aspect(ctx), rimWidth}, aa));
  const Float4 card = outgoingCard ? A(ctx, cardUv) : B(ctx, cardUv);
  const Float4 under = c.pair ? ScaleRgb(A(ctx, uv), 1.0f - 0.28f * c.bell) : Float4{};
  const float coverage = outgoingCard ? card.a : CCoverage(ctx, c, uv);
  Float4 result =
      Mix(under, CInk(28.0f, 18.0f, 14.0f, coverage), Sat(margin * (1.0f - inside) * (bleed > 0.0f)));
  result = Mix(result, card, inside);
  return Mix(result, CInk(210.0f, 60.0f, 48.0f, card.a), Sat(rim));
}

Float4 StutterCut(const TransitionContext& ctx, Float2 uv) {
  const Cine c = ReadCine(ctx);
  const float steps = Clamp(c.y, 0.0f, 10000.0f);
  const int32_t beat = FloorInt(steps * c.p);
  const uint32_t seed = static_cast<uint32_t>(FloorInt(Seed(ctx) * 9973.0f));
  const int32_t cx = FloorInt(Clamp(uv.x, 0.0f, 0.9999f) * 9.0f),
                cy = FloorInt(Clamp(uv.y, 0.0f, 0.9999f) * 6.0f);
  const float h = IntHash(cx, cy + beat * 8, seed);
  const float jitter = 0.0005f * c.x * c.q * c.bell;
  const float cut = Smoothstep(0.27f + 0.22f * h, 0.57f + 0.22f * h, c.p);
  Float4 sum;
  for (uint32_t tap = 0; tap < 3; ++tap) {
    const Float2 offset{IntHash(cx, cy + beat * 8, seed + 11u * (tap + 1)) - 0.5f,
                        IntHash(cx, cy + beat * 8, seed + 29u * (tap + 1)) - 0.5f};
    const Float2 at = uv + offset * (2.0f * jitter);
    sum = sum + Mix(A(ctx, at), B(ctx, at), cut);
  }
  const Float4 picture = sum * (1.0f / 3.0f);
  const float levels = Mix(256.0f, 10.0f, c.bell * h);
  const Float4 s = TransitionUnpremultiply(picture);
  const Float4 poster{std::floor(s.r * levels + 0.5f) / levels * s.a,
                      std::floor(s.g * levels + 0.5f) / levels * s.a,
                      std::floor(s.b * levels + 0.5f) / levels * s.a, s.a};
  return Mix(picture, poster, 0.55f * c.bell * Min(c.q, 1.0f));
}

Float4 RewindBridge(const TransitionContext& ctx, Float2 uv) {
  const Cine c = ReadCine(ctx);
  const Float2 ghost{0.035f * c.q * c.bell, 0.0f};
  const Float4 rewinding =
      Mix(E(ctx, uv), (E(ctx, uv - ghost) + E(ctx, uv + ghost)) * 0.5f, Sat(0.01f * c.x * c.bell));
  const Float4 outgoing = Mix(A(ctx, uv), rewinding, Smoothstep(0.0f, 0.12f, c.p));
  const Float4 incoming = Mix(Fb(ctx, uv), B(ctx, uv), Smoothstep(0.5f, 1.0f, c.p));
  return Mix(outgoing, incoming, Smoothstep(0.43f, 0.60f, c.p));
}

Float4 FacetFracture(const TransitionContext& ctx, Float2 uv) {
  const Cine c = ReadCine(ctx);
  const float n = Clamp(std::round(c.y), 1.0f, 256.0f);
  const Float2 cellPos = uv * n;
  const Float2 cell{std::floor(cellPos.x), std::floor(cellPos.y)};
  const Float2 f = cellPos - cell;
  const uint32_t facet = f.x > f.y ? 1u : 0u;
  const uint32_t seed = static_cast<uint32_t>(FloorInt(Seed(ctx) * 7919.0f));
  const int32_t ix = FloorInt(cell.x), iy = FloorInt(cell.y);
  const float h = IntHash(ix, iy, seed + facet * 101u);
  const float angle = kTwoPi * IntHash(ix, iy, seed + facet * 101u + 57u);
  const Float2 shift = Float2{std::cos(angle), std::sin(angle)} * (h * 0.001f * c.x * c.q * c.bell);
  const float cut = Smoothstep(0.12f + 0.35f * h, 0.55f + 0.30f * h, c.p);
  const auto read = [&](Float2 at) { return Mix(A(ctx, at), B(ctx, at), cut); };
  const Float4 green = read(uv + shift);
  const Float4 red = TransitionUnpremultiply(read(uv + shift * 1.35f));
  const Float4 blue = TransitionUnpremultiply(read(uv + shift * 0.65f));
  const Float4 g = TransitionUnpremultiply(green);
  Float4 picture{red.r * green.a, g.g * green.a, blue.b * green.a, green.a};
  const float cellPixels = Min(OutputW(ctx), OutputH(ctx)) / n;
  const float line = 1.0f - Smoothstep(0.5f, 1.5f, std::fabs(f.x - f.y) * cellPixels * 0.7071f);
  return picture + Light(0.18f, 0.28f, 0.4f, line * c.bell * CCoverage(ctx, c, uv));
}

Float4 LightBurn(const TransitionContext& ctx, Float2 uv) {
  const Cine c = ReadCine(ctx);
  const float soft = Max(0.5f / OutputW(ctx), 0.001f * c.x);
  const float dy = uv.y - 0.14f;
  const float halfWidth = 0.22f * Max(dy, 0.0f);
  const float cone = (1.0f - Smoothstep(halfWidth - soft, halfWidth + soft, std::fabs(uv.x - 0.54f))) *
                     Step(0.0f, dy) * (1.0f - Smoothstep(0.72f, 0.78f, dy));
  const float reveal = Smoothstep(0.0f, 1.0f, c.p + (uv.x - 0.5f) * 0.75f * c.bell);
  const Float4 base = Mix(A(ctx, uv), B(ctx, uv), reveal);
  const Float2 d = Centered(ctx, uv) - Centered(ctx, {0.54f, 0.84f});
  const float spot = std::exp(-40.0f * Dot(d, d));
  const float light = (cone * 0.55f + spot * 1.2f) * c.bell * c.q * 0.025f * c.y * CCoverage(ctx, c, uv);
  return base + Light(1.0f, 0.90f, 0.66f, light);
}

Float4 DoublePlate(const TransitionContext& ctx, Float2 uv) {
  const Cine c = ReadCine(ctx);
  const Float4 a = A(ctx, uv), b = B(ctx, uv);
  const float flicker = 0.92f + 0.08f * std::sin(std::floor(24.0f * c.p) * 2.399f + Seed(ctx));
  const float red = TransitionLuma(TransitionUnpremultiply(b)) * 0.009f * c.x * c.q * c.bell * flicker *
                    CCoverage(ctx, c, uv);
  Float4 picture = Mix(a, b, 0.65f * c.p) + Light(1.0f, 0.20f, 0.14f, red);
  // A ragged vertical portal shows the cut early.
  const float width = Mix(0.035f, 0.10f, TransitionValueNoise({uv.y * 9.0f, Seed(ctx) * 13.0f})) *
                      Smoothstep(0.05f, 0.35f, c.p);
  const float centre = 0.5f + (TransitionValueNoise({uv.y * 3.0f + 7.0f, Seed(ctx) * 5.0f}) - 0.5f) * 0.08f;
  const float distance = std::fabs(uv.x - centre) - width * 0.5f;
  const float aa = 1.0f / OutputW(ctx);
  const float portal = 1.0f - Smoothstep(-aa, aa, distance);
  const float rim = (1.0f - Smoothstep(aa, 3.0f * aa, std::fabs(distance))) * Step(0.0001f, width);
  picture = Mix(picture, b, portal);
  picture = Mix(picture, CInk(220.0f, 215.0f, 210.0f, CCoverage(ctx, c, uv)), rim * c.bell);
  return Mix(picture, b, Smoothstep(0.65f, 1.0f, c.p));
}

Float4 SpiralGate(const TransitionContext& ctx, Float2 uv) {
  const Cine c = ReadCine(ctx);
  const Float2 centred = Centered(ctx, uv);
  const float r = Length(centred);
  const float swirl = 0.055f * c.x * c.q * c.bell * std::exp(-1.4f * r);
  const Float4 swirled = A(ctx, UvFromCentered(ctx, TransitionRotate(centred, -swirl)));
  const float theta = std::atan2(centred.y, centred.x);
  const float ridge = 0.5f + 0.5f * std::sin(3.0f * theta - 48.0f * r + 2.0f * swirl);
  const float fade = Smoothstep(0.0f, 0.20f, c.p);
  const Float4 outgoing = Mix(A(ctx, uv), ScaleRgb(swirled, Mix(1.0f, 0.015f + 0.24f * ridge, c.bell)), fade);
  const float radius = c.p < 0.25f ? 0.0f
                                   : Mix(0.08f, 0.24f, Smoothstep(0.25f, 0.5f, c.p)) +
                                         (1.2f - 0.24f) * Smoothstep(0.52f, 1.0f, c.p);
  const float aa = Texel(ctx);
  const float aperture = radius > 0.0f ? 1.0f - Smoothstep(radius - aa, radius + aa, r) : 0.0f;
  return Mix(outgoing, B(ctx, uv), aperture);
}

Float4 StrandDraw(const TransitionContext& ctx, Float2 uv) {
  const Cine c = ReadCine(ctx);
  const float weight = c.p < 0.5f ? 0.7f * c.p : Mix(0.35f, 1.0f, Smoothstep(0.5f, 1.0f, c.p));
  const Float4 base = ScaleRgb(Mix(A(ctx, uv), B(ctx, uv), weight), 1.0f - 0.15f * c.bell);
  const float grow = Smoothstep(0.03f, 0.47f, c.p);
  const float strength = c.bell * 0.018f * c.x * Mix(0.35f, 1.0f, c.q);
  if (!(grow > 0.0f) || strength == 0.0f) return base;
  // Distances in output pixels: the reference layout scaled to the output.
  const Float2 px{uv.x * OutputW(ctx), uv.y * OutputH(ctx)};
  const Float2 ref{OutputW(ctx) / 1920.0f, OutputH(ctx) / 1080.0f};
  const Float2 start = Float2{280.0f, 540.0f} * ref;
  float light = 0.0f;
  for (int i = 0; i < 14; ++i) {
    const Float2 end = Float2{1920.0f, 80.0f + 70.0f * static_cast<float>(i)} * ref;
    const Float2 tip = Mix(start, end, grow);
    const Float2 seg = tip - start;
    const float t = Sat(Dot(px - start, seg) / Max(Dot(seg, seg), 1e-4f));
    const float distance = Length(px - (start + seg * t));
    const float width = 1.0f + IntHash(i, 3, 0u);
    light = Max(light, 1.0f - Smoothstep(width * 0.5f, width * 0.5f + 1.0f, distance));
  }
  return base + Light(InkChannel(120.0f), InkChannel(190.0f), InkChannel(230.0f),
                      light * strength * CCoverage(ctx, c, uv));
}

Float4 ChapterSmash(const TransitionContext& ctx, Float2 uv) {
  const Cine c = ReadCine(ctx);
  const Float4 under = c.pair ? (c.p < 0.5f ? A(ctx, uv) : B(ctx, uv)) : Mix(A(ctx, uv), B(ctx, uv), c.p);
  const float h = 0.004f * c.x;
  const float show = Smoothstep(0.23f - h, 0.43f - h, c.p) * (1.0f - Smoothstep(0.57f + h, 0.77f + h, c.p));
  if (!(show > 0.0f)) return under;
  const float coverage = CCoverage(ctx, c, uv);
  Float4 card = CInk(6.0f, 6.0f, 7.0f, coverage);
  const float strip = RefY(40.0f);
  if (uv.y < strip || uv.y > 1.0f - strip) card = ScaleRgb(under, 0.18f);
  const Float2 ref{uv.x * 1920.0f, uv.y * 1080.0f};
  const float aa = 0.6f * 1080.0f / OutputH(ctx);
  const float letters = ChapterCardLettering(ref, aa);
  card = Mix(card, CInk(244.0f, 242.0f, 237.0f, coverage), letters);
  card = Mix(card, CInk(232.0f, 70.0f, 54.0f, coverage), Box(ref, {860.0f, 620.0f}, {1060.0f, 626.0f}));
  return Mix(under, card, show);
}

Float4 SafeCircle(const TransitionContext& ctx, Float2 uv) {
  const Cine c = ReadCine(ctx);
  const float reach = Max(Aspect(ctx), 1.0f);
  float radius;
  if (c.pair) {
    radius = std::fabs(c.p - 0.5f) * 2.0f * reach;
  } else {
    radius = (c.hasA ? 1.0f - c.p : c.p) * reach;  // one picture: the iris closes or opens on it
  }
  radius -= 0.07f * c.bell;
  const float soft = Max(0.5f * Texel(ctx), 0.002f * c.x * Mix(0.4f, 1.0f, c.q));
  const float inside = 1.0f - Smoothstep(radius - soft, radius + soft, Length(Centered(ctx, uv)));
  const Float4 picture = c.pair ? (c.p < 0.5f ? A(ctx, uv) : B(ctx, uv)) : (c.hasA ? A(ctx, uv) : B(ctx, uv));
  const Float4 black = c.pair ? CInk(0.0f, 0.0f, 0.0f, CCoverage(ctx, c, uv)) : Float4{};
  return Mix(black, picture, inside);
}

Float4 FogFront(const TransitionContext& ctx, Float2 uv) {
  const Cine c = ReadCine(ctx);
  const float noise = TransitionValueNoise({uv.x * 3.0f + Seed(ctx) * 17.0f, uv.y * 6.0f}) - 0.5f;
  const float front = 1.8f * c.p - 0.4f + noise * 0.14f;
  const float d = uv.x - front;
  const float reveal = 1.0f - Smoothstep(-0.06f, 0.06f, d);
  const Float4 base = Mix(A(ctx, uv), B(ctx, uv), reveal);
  const float fog = Sat(std::exp(-20.0f * d * d) * c.bell * 0.013f * c.x * Mix(0.4f, 1.0f, c.q));
  const float coverage = CCoverage(ctx, c, uv);
  return Mix(base, Float4{0.62f * coverage, 0.68f * coverage, 0.69f * coverage, coverage}, fog);
}

Float4 HorrorFlash(const TransitionContext& ctx, Float2 uv) {
  const Cine c = ReadCine(ctx);
  const float step = std::floor(12.0f * c.p);
  const float flash = Fract(step * 0.6180339887f + Fract(Seed(ctx))) > 0.5f ? 1.0f : 0.0f;
  const Float2 at = uv + Float2{std::sin(std::floor(16.0f * c.p)) * 0.004f * c.q * c.bell, 0.0f};
  const Float4 outgoing = Mix(A(ctx, at), E(ctx, at), c.bell);
  const Float4 base = c.pair ? (c.p < 0.52f ? outgoing : B(ctx, at)) : Mix(outgoing, B(ctx, at), c.p);
  const float v = Sat((TransitionLuma(TransitionUnpremultiply(base)) - 0.18f) * 6.0f + 0.18f + 0.3f * flash);
  return Mix(base, Float4{v * base.a, v * base.a, v * base.a, base.a},
             Sat(c.bell * 0.01f * c.x * Min(c.q, 1.0f)));
}

Float4 Timefall(const TransitionContext& ctx, Float2 uv) {
  const Cine c = ReadCine(ctx);
  const int32_t column = FloorInt(Clamp(uv.x, 0.0f, 0.9999f) * 90.0f);
  const uint32_t seed = static_cast<uint32_t>(FloorInt(Seed(ctx) * 6151.0f));
  const float h = IntHash(column, 0, seed);
  const float speed = 2.0f + 3.0f * h;
  const float drop = Fract(uv.y * 0.8f - c.p * speed + h * 7.0f);
  const float d2 = drop * drop, d4 = d2 * d2, d8 = d4 * d4;
  const float streak = d8 * d2 * c.bell;
  const float cut = Smoothstep(0.1f + 0.35f * h, 0.65f + 0.30f * h, c.p);
  const Float4 outgoing =
      ScaleRgb(A(ctx, uv + Float2{0.0f, 0.0006f * c.x * c.q * streak}), 1.0f - Sat(0.55f * c.q * streak));
  const Float4 base = Mix(outgoing, B(ctx, uv), cut);
  const float light = 0.01f * c.x * c.q * streak * CCoverage(ctx, c, uv);
  return base + Light(0.28f, 0.33f, 0.38f, light);
}

Float4 SnapshotHold(const TransitionContext& ctx, Float2 uv) {
  const Cine c = ReadCine(ctx);
  const Float4 base = Mix(A(ctx, uv), B(ctx, uv), Smoothstep(0.60f, 0.90f, c.p));
  Float4 snapshot = Desaturate(E(ctx, uv), 0.35f);
  const float ix = std::fabs(uv.x - 0.5f), iy = std::fabs(uv.y - 0.5f);
  const float lineX = std::fabs(ix - (0.5f - 0.04f)) < 0.001f && iy <= 0.5f - 0.06f + 0.001f;
  const float lineY = std::fabs(iy - (0.5f - 0.06f)) < 0.001f && ix <= 0.5f - 0.04f + 0.001f;
  const float line = Max(lineX, lineY);
  snapshot = Mix(snapshot, CInk(180.0f, 200.0f, 210.0f, snapshot.a), Sat(line * 0.028f * c.x));
  const float hold = Smoothstep(0.02f, 0.2f, c.p) * (1.0f - Smoothstep(0.58f, 0.85f, c.p));
  return Mix(base, snapshot, hold);
}

Float4 ConcreteIris(const TransitionContext& ctx, Float2 uv) {
  const Cine c = ReadCine(ctx);
  const float extent = Max(std::fabs(uv.x - 0.5f), std::fabs(uv.y - 0.5f));
  const float aa = 1.0f / Min(OutputW(ctx), OutputH(ctx));
  const float grain =
      CellHash1(uv.x * 720.0f, uv.y * 405.0f, static_cast<uint32_t>(FloorInt(Seed(ctx) * 4099.0f)));
  const float shade = Max(0.12f + (grain - 0.5f) * 0.09f * 0.01f * c.x * c.q, 0.0f);
  if (c.pair) {
    const float wall = Smoothstep(std::fabs(c.p - 0.5f) - aa, std::fabs(c.p - 0.5f) + aa, extent);
    const Float4 picture = c.p < 0.5f ? A(ctx, uv) : B(ctx, uv);
    const float coverage = CCoverage(ctx, c, uv);
    return Mix(picture,
               Float4{shade * coverage, shade * 0.97f * coverage, shade * 0.91f * coverage, coverage}, wall);
  }
  // One picture: a square closes on it (or opens on it) with a concrete rim.
  const Float4 picture = c.hasA ? A(ctx, uv) : B(ctx, uv);
  const float open = (c.hasA ? 1.0f - c.p : c.p) * 0.5f;
  const float rim = 0.02f * c.bell;
  const float outside = Smoothstep(open - aa, open + aa, extent);
  const float rimBand = outside * (1.0f - Smoothstep(open + rim - aa, open + rim + aa, extent));
  const Float4 concrete{shade * picture.a, shade * 0.97f * picture.a, shade * 0.91f * picture.a, picture.a};
  return Mix(picture * (1.0f - outside), concrete, rimBand);
}

Float4 TimeSkip(const TransitionContext& ctx, Float2 uv) {
  const Cine c = ReadCine(ctx);
  const float steps = Clamp(c.x, 1.0f, 10000.0f);
  const float stepped = std::floor(steps * c.p) / steps;
  const Float4 outgoing = Mix(A(ctx, uv), E(ctx, uv), Smoothstep(0.0f, 0.12f, c.p));
  const Float4 incoming = Mix(Fb(ctx, uv), B(ctx, uv), Smoothstep(0.85f, 1.0f, c.p));
  const Float4 picture = Mix(outgoing, incoming, Smoothstep(0.24f, 0.70f, stepped));
  const float phase = Fract(steps * c.p);
  const float dip = 0.12f * c.q * c.bell * (1.0f - Smoothstep(0.0f, 0.16f, phase));
  return ScaleRgb(picture, 1.0f - dip);
}

struct Row {
  std::string_view id;
  TransitionFragment fragment;
};
constexpr Row kRows[] = {
    {"catchCut", PackageFragment<CatchCut>},
    {"dualCanvas", PackageFragment<DualCanvas>},
    {"exposureSlam", PackageFragment<ExposureSlam>},
    {"panelSpread", PackageFragment<PanelSpread>},
    {"freezeBeat", PackageFragment<FreezeBeat>},
    {"corridorFold", PackageFragment<CorridorFold>},
    {"thresholdShift", PackageFragment<ThresholdShift>},
    {"bureauStamp", PackageFragment<BureauStamp>},
    {"stutterCut", PackageFragment<StutterCut>},
    {"rewindBridge", PackageFragment<RewindBridge>},
    {"facetFracture", PackageFragment<FacetFracture>},
    {"lightBurn", PackageFragment<LightBurn>},
    {"doublePlate", PackageFragment<DoublePlate>},
    {"spiralGate", PackageFragment<SpiralGate>},
    {"strandDraw", PackageFragment<StrandDraw>},
    {"chapterSmash", PackageFragment<ChapterSmash>},
    {"safeCircle", PackageFragment<SafeCircle>},
    {"fogFront", PackageFragment<FogFront>},
    {"horrorFlash", PackageFragment<HorrorFlash>},
    {"timefall", PackageFragment<Timefall>},
    {"snapshotHold", PackageFragment<SnapshotHold>},
    {"concreteIris", PackageFragment<ConcreteIris>},
    {"timeSkip", PackageFragment<TimeSkip>},
};

}  // namespace

TransitionFragment FindCinematicPackageFragment(std::string_view packageId) {
  for (const Row& row : kRows) {
    if (row.id == packageId) return row.fragment;
  }
  return FindKineticPackageFragment(packageId);
}

}  // namespace shaders::transitions::detail
