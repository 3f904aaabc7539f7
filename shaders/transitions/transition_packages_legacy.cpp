// The crossfade-shaped legacy packages: "dissolve" and "wipe".
#include <cmath>

#include "shaders/transitions/transition_packages_basic.h"
#include "shaders/transitions/transition_prelude_legacy.h"

namespace shaders::transitions::detail {

using namespace tr;

// Lanes: Curve (0 linear, 1 film, 2 optical), Dip, Dip Color level, Hold.
Float4 DissolvePixel(const TransitionContext& trc, Float2 position, Float2 uv) {
  Float4 endpoint;
  if (TransitionEndpoint(trc, position, uv, &endpoint)) return endpoint;
  const TransitionConstants& c = trc.constants;
  const float p = Sat(c.progress);
  const float scale = TransitionScale(c);
  const int curve = LegacyChoice(c.params0.r, 2);
  const float dip = Sat(LegacyLane(c.params0.g, 0.0f, 4.0f) * scale);
  const float dipLevel = Sat(c.params0.b);
  const float hold = Min(LegacyLane(c.params0.a, 0.0f, 4.0f) * scale, 1.0f) * 0.35f;

  const Float4 a = LegacyOutgoing(trc, uv), b = LegacyIncoming(trc, uv);
  const float t = curve == 1 ? LegacyEase(p) : p;
  Float4 plain = Mix(a, b, t);
  if (curve == 2) {
    const float lift = 1.0f + 0.18f * LegacyBell(p) * Min(a.a, b.a);
    plain = ScaleRgb(plain, lift);
  }
  if (!(dip > 0.0f)) return plain;

  // The dip holds a grey between the two halves; its coverage is the
  // crossfade's, so an empty frame stays empty.
  const float half = 0.5f - hold * 0.5f;
  const float outWeight = 1.0f - LegacyEase(p / half);
  const float inWeight = LegacyEase((p - (0.5f + hold * 0.5f)) / half);
  const float dipWeight = Sat(1.0f - outWeight - inWeight);
  const float coverage = plain.a;
  const Float4 grey{dipLevel * coverage, dipLevel * coverage, dipLevel * coverage, coverage};
  const Float4 dipped = a * outWeight + b * inWeight + grey * dipWeight;
  return Mix(plain, dipped, dip);
}

namespace {

// The signed wipe field for Shape 0..3 at centred position `q`: positive on
// the incoming side.
float WipeField(const TransitionConstants& c, int shape, Float2 q, Float2 d, float angle, float t,
                float clearance) {
  const float r = LegacyHalfExtent(c, d) + clearance;
  switch (shape) {
    case 1:
      return std::fabs(Dot(q, d)) - Mix(r, -clearance, t);
    case 2:
      return Mix(-clearance, Length(TransitionAxis(c) * 0.5f) + clearance, t) - Length(q);
    case 3: {
      // Screen y runs down, so this turn is clockwise on screen from twelve.
      // The hand runs from the clearance before the start to the clearance
      // past a full turn, so the feather is off the frame at both ends as
      // for the other shapes.
      const Float2 k = TransitionRotate(q, -angle);
      const float turn = Fract(std::atan2(k.x, -k.y) / kTransitionTwoPi + 1.0f);
      const float arc = kTransitionTwoPi * Max(Length(q), 0.0001f);
      return Mix(-clearance, arc + clearance, t) - turn * arc;
    }
    default:
      return Mix(-r, r, t) - Dot(q, d);
  }
}

}  // namespace

// Lanes: Shape, Angle (radians), Softness, Border; params1.x border grey.
Float4 WipePixel(const TransitionContext& trc, Float2 position, Float2 uv) {
  Float4 endpoint;
  if (TransitionEndpoint(trc, position, uv, &endpoint)) return endpoint;
  const TransitionConstants& c = trc.constants;
  const float p = Sat(c.progress);
  const float scale = TransitionScale(c);
  const int shape = LegacyChoice(c.params0.r, 3);
  const float angle = LegacyLane(c.params0.g, -1000.0f, 1000.0f);
  const float t = LegacyEase(p);
  const Float2 d{std::cos(angle), std::sin(angle)};
  const float softness = Max(LegacyLane(c.params0.b, 0.0f, 4.0f) * scale, 0.5f * LegacyTexel(c));
  const float border = LegacyLane(c.params0.a, 0.0f, 4.0f) * scale;
  const float clearance = softness + border;

  const float field = WipeField(c, shape, TransitionCentered(c, uv), d, angle, t, clearance);
  Float4 result = Mix(LegacyOutgoing(trc, uv), LegacyIncoming(trc, uv), Smoothstep(-softness, softness, field));
  if (border > 0.0f) {
    const float band = (1.0f - Smoothstep(0.4f * border, border, std::fabs(field))) * TransitionBell(t);
    const float grey = Sat(c.params1.r);
    const float coverage = result.a;
    result = Mix(result, Float4{grey * coverage, grey * coverage, grey * coverage, coverage}, band);
  }
  return result;
}

}  // namespace shaders::transitions::detail
