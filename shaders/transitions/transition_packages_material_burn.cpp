// MaterialBurnPixel: "paperBurn" (material 0), "filmBurn" (1) and
// "plasticBurn" (2). Package lanes params1.y..w: Direction, Edge Detail and
// Charring, Desaturation or Refraction; params1.x is Embers.
#include <cmath>

#include "shaders/transitions/transition_packages_basic.h"
#include "shaders/transitions/transition_prelude_editorial.h"

namespace shaders::transitions::detail {

using namespace tr;

Float4 MaterialBurnPixel(const TransitionContext& trc, Float2 position, Float2 uv) {
  Float4 endpoint;
  if (TransitionEndpoint(trc, position, uv, &endpoint)) return endpoint;
  const TransitionConstants& c = trc.constants;
  const EditorialLanes l = ReadEditorialLanes(c);
  const int material = l.style >= 1.5f ? 2 : (l.style >= 0.5f ? 1 : 0);
  const float direction = EditorialDegrees(c.params1.g);
  const float detail = Max(EditorialPercent(c.params1.b), 0.05f);
  const float treatment = EditorialPercent(c.params1.a);
  const Float2 d{std::cos(direction), std::sin(direction)};

  // The front, warped by a coarse grain and a fine fibre noise.
  const Float2 seedShift{c.seed * 13.7f, c.seed * 7.3f};
  const float grain = EditorialNoise(uv * Float2{12.0f, 17.0f} * detail + seedShift);
  const float fibre = EditorialNoise(uv * Float2{48.0f, 67.0f} * detail + seedShift * 2.0f);
  const float front = 1.7f * l.p - 0.35f + 0.27f * (grain - 0.5f) + 0.07f * l.texture * (fibre - 0.5f);
  const float behind = front - EditorialAlong(uv, d);  // positive where burnt through
  const float width = 0.006f + 0.025f * l.softness;
  const float heat = 1.0f - Smoothstep(0.0f, 0.08f, std::fabs(behind));

  Float4 outgoing;
  if (material == 2) {
    outgoing = EditorialA(trc, uv + d * (0.015f * heat * treatment * l.amount));
  } else {
    outgoing = EditorialA(trc, uv);
  }
  if (material == 0) {
    // A charred rim ahead of the front darkens and browns the paper.
    const float rim = (1.0f - Smoothstep(0.0f, 0.06f, -behind)) * Step(behind, 0.0f);
    const float charred = Sat(rim * treatment * Sat(l.amount * 2.0f));
    const Float4 brown{0.16f * outgoing.a, 0.065f * outgoing.a, 0.018f * outgoing.a, outgoing.a};
    outgoing = Mix(outgoing, brown, charred);
  } else if (material == 1) {
    outgoing = EditorialDesaturate(outgoing, Sat(0.42f * l.amount * treatment));
  }
  Float4 result = Mix(outgoing, EditorialB(trc, uv), Smoothstep(-width, width, behind));
  if (material == 2) {
    const float sheen = 0.5f + 0.5f * std::sin(behind * 90.0f);
    result = EditorialAddLight(result, {1.0f, 1.0f, 1.0f, 0.0f}, sheen * heat * 0.25f * l.glow * l.amount);
  }
  const Float4 glow = material == 0 ? Float4{1.0f, 0.36f, 0.075f, 0.0f} : Float4{1.0f, 0.52f, 0.19f, 0.0f};
  result = EditorialAddLight(result, glow, heat * heat * l.glow * l.amount);

  // Embers: sparse dots on a drifting grid, lit near the front.
  const Float2 g = uv * Float2{30.0f, 22.0f} + Float2{0.0f, 0.10f * 22.0f * l.p};
  const Float2 cell = Floor(g);
  const float pick = EditorialHash(cell + seedShift);
  if (pick > 0.86f) {
    const Float2 jitter{EditorialHash(cell + 3.1f) - 0.5f, EditorialHash(cell + 7.7f) - 0.5f};
    const float dot = 1.0f - Smoothstep(0.05f, 0.16f, Length(Fract(g) - 0.5f - jitter * 0.5f));
    const float near = 1.0f - Smoothstep(0.0f, 0.15f, std::fabs(behind));
    result = EditorialAddLight(result, {1.0f, 0.48f, 0.14f, 0.0f}, dot * near * l.embers * l.amount * 2.0f);
  }
  return result;
}

}  // namespace shaders::transitions::detail
