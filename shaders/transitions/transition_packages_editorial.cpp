// EditorialPixel: "glassSlide" (style 0), "glassDissolve" (1), "silverBurn"
// (2) and "raySweep" (3). Package lanes params1.y..w: Travel, Roundness,
// Refraction for the glass styles; Direction, Burn Width, Desaturation for the
// burn; Ray Spread, Ray Length, Ray Angle for the rays.
#include <cmath>

#include "shaders/transitions/transition_packages_basic.h"
#include "shaders/transitions/transition_prelude_editorial.h"

namespace shaders::transitions::detail {
namespace {

using namespace tr;

// Signed distance to a rounded box of half extent `h` and corner `r`.
float RoundedBox(Float2 p, Float2 h, float r) {
  const Float2 q = Abs(p) - h + r;
  return Length(Max(q, Float2{0.0f, 0.0f})) + Min(Max(q.x, q.y), 0.0f) - r;
}

// Coverage of the frame-sized plate at plate coordinate `local` (uv of the
// plate), antialiased over one output pixel.
float PlateMask(const TransitionConstants& c, Float2 local, float cornerUnits) {
  const Float2 size{Max(c.outputWidth, 1.0f), Max(c.outputHeight, 1.0f)};
  const float radius = Clamp(cornerUnits * Min(size.x, size.y), 0.0f, 0.5f * Min(size.x, size.y));
  const float d = RoundedBox((local - 0.5f) * size, size * 0.5f, radius);
  return Sat(0.5f - d);
}

Float4 GlassPlates(const TransitionContext& trc, Float2 uv, const EditorialLanes& l, bool slide) {
  const TransitionConstants& c = trc.constants;
  const float travel = EditorialSignedPercent(c.params1.g);
  const float roundness = EditorialPercent(c.params1.b);
  const float refraction = EditorialPercent(c.params1.a);
  const float amount = l.amount;

  // Behind the plates: both pictures scattered over six taps and darkened.
  const float step = 0.008f * amount * l.softness;
  Float4 a6, b6;
  for (int i = 0; i < 6; ++i) {
    const float angle = static_cast<float>(i) * (kTransitionPi / 3.0f) + 0.5f;
    const Float2 tap = uv + Float2{std::cos(angle), std::sin(angle)} * step;
    a6 += EditorialA(trc, tap);
    b6 += EditorialB(trc, tap);
  }
  const Float4 behind = ScaleRgb(Mix(a6, b6, l.ease) / 6.0f, 1.0f - 0.3f * Sat(amount));

  // The plate zooms out and both pictures slide across it.
  const float zoom = Max(1.0f - 0.15f * amount, 0.05f);
  Float2 plate = (uv - 0.5f) / zoom + 0.5f;
  const float ripple = std::sin(43.0f * uv.y + 17.0f * c.seed) * std::sin(29.0f * uv.x + 1.2f);
  plate += Float2{1.0f, 1.0f} * (0.002f * l.texture * amount * refraction * ripple);
  const float distance = (slide ? 0.9f : 0.18f) * travel;
  const Float2 uvA = plate + Float2{l.ease * distance, 0.0f};
  const Float2 uvB = plate - Float2{(1.0f - l.ease) * distance, 0.0f};
  const float corner = 0.11f * amount * roundness;

  Float4 result = behind;
  float rimMask = 0.0f;
  if (slide) {
    // The plates overlap where the travel is short; the leaving plate lies on
    // top early and the arriving one late, so each end is one whole plate.
    const float maskA = PlateMask(c, uvA, corner), maskB = PlateMask(c, uvB, corner);
    const Float4 a = EditorialA(trc, uvA), b = EditorialB(trc, uvB);
    const Float4 aOnTop = Mix(Mix(result, b, maskB), a, maskA);
    const Float4 bOnTop = Mix(Mix(result, a, maskA), b, maskB);
    result = Mix(aOnTop, bOnTop, l.ease);
    rimMask = Max(maskA * (1.0f - PlateMask(c, (uvA - 0.5f) * 1.03f + 0.5f, corner)),
                  maskB * (1.0f - PlateMask(c, (uvB - 0.5f) * 1.03f + 0.5f, corner)));
  } else {
    const float mask = PlateMask(c, plate, corner);
    result = Mix(result, Mix(EditorialA(trc, uvA), EditorialB(trc, uvB), l.ease), mask);
    rimMask = mask * (1.0f - PlateMask(c, (plate - 0.5f) * 1.03f + 0.5f, corner));
  }
  // A cool rim and a diagonal highlight sweeping with the progress.
  const float sweepAt = plate.x + plate.y - (2.6f * l.p - 0.3f);
  const float sweep = std::exp(-sweepAt * sweepAt * 60.0f);
  const float light = (rimMask * 0.6f + sweep * 0.35f) * l.glow * amount;
  return EditorialAddLight(result, {0.82f, 0.91f, 1.0f, 0.0f}, light);
}

Float4 SilverBurn(const TransitionContext& trc, Float2 uv, const EditorialLanes& l) {
  const TransitionConstants& c = trc.constants;
  const float direction = EditorialDegrees(c.params1.g);
  const float burnWidth = EditorialPercent(c.params1.b);
  const float desaturation = EditorialPercent(c.params1.a);
  const Float2 d{std::cos(direction), std::sin(direction)};
  const float along = EditorialAlong(uv, d);
  const float front = 1.7f * l.p - 0.35f + 0.10f * std::sin(9.0f * uv.y + 5.0f * c.seed) +
                      0.035f * std::sin(31.0f * uv.y + 17.0f * uv.x);
  const float width = Max((0.035f + 0.09f * l.softness) * burnWidth, 0.001f);
  const float behind = front - along;
  Float4 result = Mix(EditorialA(trc, uv), EditorialB(trc, uv), Smoothstep(-width, width, behind));
  result = EditorialDesaturate(result, Sat(Min(1.0f, 2.0f * l.amount) * desaturation));
  const float edge = 1.0f - Smoothstep(0.0f, width * 2.0f, std::fabs(behind));
  const float core = edge * edge * edge;
  result = EditorialAddLight(result, {1.0f, 0.19f, 0.025f, 0.0f}, edge * l.glow * l.amount * 1.5f);
  result = EditorialAddLight(result, {1.0f, 0.83f, 0.45f, 0.0f}, core * l.glow * l.amount);
  const Float2 pixel = Floor(uv * Float2{Max(c.outputWidth, 1.0f), Max(c.outputHeight, 1.0f)});
  const float grain = (EditorialHash(pixel + c.seed * 101.0f) - 0.5f) * 0.08f * l.texture * l.amount;
  return EditorialClampColour(EditorialAddLight(result, {1.0f, 1.0f, 1.0f, 0.0f}, grain));
}

Float4 RaySweep(const TransitionContext& trc, Float2 uv, const EditorialLanes& l) {
  const TransitionConstants& c = trc.constants;
  const float spread = Max(EditorialPercent(c.params1.g), 0.05f);
  const float length = Max(EditorialPercent(c.params1.b), 0.05f);
  const float tilt = EditorialDegrees(c.params1.a);
  const Float2 origin = Float2{-0.25f, -0.2f} + Float2{1.5f, 0.5f} * l.p;
  const Float2 v = (uv - origin) * Float2{Clamp(c.aspect, 0.01f, 100.0f), 1.0f};
  const float angle = std::atan2(v.y, v.x) + tilt;
  const float coarse = std::pow(std::fabs(std::sin(angle * (12.0f + 20.0f * l.texture) / spread + 6.0f * c.seed)), 8.0f);
  const float fine = std::pow(std::fabs(std::sin(angle * 37.0f / spread + 3.0f * c.seed)), 8.0f);
  const float falloff = std::exp(-Length(v) * (0.7f + l.softness) / length);
  const float reveal = Smoothstep(0.1f, 0.9f, l.p + (uv.x - 0.5f) * l.amount * 0.45f);
  const Float4 result = Mix(EditorialA(trc, uv), EditorialB(trc, uv), reveal);
  const float rays = (coarse + 0.5f * fine) * falloff * l.glow * 0.8f * l.amount;
  return EditorialAddLight(result, {1.0f, 0.88f, 0.65f, 0.0f}, rays);
}

}  // namespace

Float4 EditorialPixel(const TransitionContext& trc, Float2 position, Float2 uv) {
  Float4 endpoint;
  if (TransitionEndpoint(trc, position, uv, &endpoint)) return endpoint;
  const EditorialLanes l = ReadEditorialLanes(trc.constants);
  const float style = l.style;
  if (style >= 2.5f) return RaySweep(trc, uv, l);
  if (style >= 1.5f) return SilverBurn(trc, uv, l);
  return GlassPlates(trc, uv, l, !(style >= 0.5f));
}

}  // namespace shaders::transitions::detail
