// The crossfade-shaped legacy packages: "dissolve" and "wipe".
#include <cmath>

#include "shaders/transitions/transition_packages_basic.h"
#include "shaders/transitions/transition_prelude_legacy.h"

namespace shaders::transitions::detail {

using namespace tr;

namespace {

// What a dissolve frame derives from its progress and lanes alone.
struct DissolvePass {
  int curve = 0;
  float p = 0.0f;
  float t = 0.0f;
  float dip = 0.0f;
  float dipLevel = 0.0f;
  float outWeight = 0.0f;
  float inWeight = 0.0f;
  float dipWeight = 0.0f;
};

DissolvePass MakeDissolvePass(const TransitionConstants& c) {
  DissolvePass d;
  d.p = Sat(c.progress);
  const float scale = TransitionScale(c);
  d.curve = LegacyChoice(c.params0.r, 2);
  d.dip = Sat(LegacyLane(c.params0.g, 0.0f, 4.0f) * scale);
  d.dipLevel = Sat(c.params0.b);
  const float hold = Min(LegacyLane(c.params0.a, 0.0f, 4.0f) * scale, 1.0f) * 0.35f;
  d.t = d.curve == 1 ? LegacyEase(d.p) : d.p;
  // The dip holds a grey between the two halves.
  const float half = 0.5f - hold * 0.5f;
  d.outWeight = 1.0f - LegacyEase(d.p / half);
  d.inWeight = LegacyEase((d.p - (0.5f + hold * 0.5f)) / half);
  d.dipWeight = Sat(1.0f - d.outWeight - d.inWeight);
  return d;
}

}  // namespace

// Lanes: Curve (0 linear, 1 film, 2 optical), Dip, Dip Color level, Hold.
Float4 DissolvePixel(const TransitionContext& trc, Float2 position, Float2 uv) {
  Float4 endpoint;
  if (TransitionEndpoint(trc, position, uv, &endpoint)) return endpoint;
  const DissolvePass& d = TransitionPassValues<DissolvePass, &MakeDissolvePass>(trc);
  const Float4 a = LegacyOutgoing(trc, uv), b = LegacyIncoming(trc, uv);
  Float4 plain = Mix(a, b, d.t);
  if (d.curve == 2) {
    const float lift = 1.0f + 0.18f * LegacyBell(d.p) * Min(a.a, b.a);
    plain = ScaleRgb(plain, lift);
  }
  if (!(d.dip > 0.0f)) return plain;

  // The dip's coverage is the crossfade's, so an empty frame stays empty.
  const float coverage = plain.a;
  const Float4 grey{d.dipLevel * coverage, d.dipLevel * coverage, d.dipLevel * coverage, coverage};
  const Float4 dipped = a * d.outWeight + b * d.inWeight + grey * d.dipWeight;
  return Mix(plain, dipped, d.dip);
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

namespace {

// What a wipe frame derives from its progress and lanes alone.
struct WipePass {
  int shape = 0;
  float angle = 0.0f;
  float t = 0.0f;
  Float2 d;
  float softness = 0.0f;
  float border = 0.0f;
  float clearance = 0.0f;
  float bell = 0.0f;
  float grey = 0.0f;
};

WipePass MakeWipePass(const TransitionConstants& c) {
  WipePass w;
  const float p = Sat(c.progress);
  const float scale = TransitionScale(c);
  w.shape = LegacyChoice(c.params0.r, 3);
  w.angle = LegacyLane(c.params0.g, -1000.0f, 1000.0f);
  w.t = LegacyEase(p);
  w.d = Float2{std::cos(w.angle), std::sin(w.angle)};
  w.softness = Max(LegacyLane(c.params0.b, 0.0f, 4.0f) * scale, 0.5f * LegacyTexel(c));
  w.border = LegacyLane(c.params0.a, 0.0f, 4.0f) * scale;
  w.clearance = w.softness + w.border;
  w.bell = TransitionBell(w.t);
  w.grey = Sat(c.params1.r);
  return w;
}

}  // namespace

// Lanes: Shape, Angle (radians), Softness, Border; params1.x border grey.
Float4 WipePixel(const TransitionContext& trc, Float2 position, Float2 uv) {
  Float4 endpoint;
  if (TransitionEndpoint(trc, position, uv, &endpoint)) return endpoint;
  const TransitionConstants& c = trc.constants;
  const WipePass& w = TransitionPassValues<WipePass, &MakeWipePass>(trc);
  const float field = WipeField(c, w.shape, TransitionCentered(c, uv), w.d, w.angle, w.t, w.clearance);
  Float4 result = Mix(LegacyOutgoing(trc, uv), LegacyIncoming(trc, uv), Smoothstep(-w.softness, w.softness, field));
  if (w.border > 0.0f) {
    const float band = (1.0f - Smoothstep(0.4f * w.border, w.border, std::fabs(field))) * w.bell;
    const float coverage = result.a;
    result = Mix(result, Float4{w.grey * coverage, w.grey * coverage, w.grey * coverage, coverage}, band);
  }
  return result;
}

}  // namespace shaders::transitions::detail
