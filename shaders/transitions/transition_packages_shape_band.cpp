// "shapeBand": two flat colour bands lead a shaped reveal of the incoming
// picture. Lanes: Shape, Angle (radians), Count, Band; Softness, Palette,
// Stagger.
#include <cmath>

#include "shaders/transitions/transition_packages_basic.h"
#include "shaders/transitions/transition_prelude_legacy.h"

namespace shaders::transitions::detail {
namespace {

using namespace tr;

// Outer band then inner band of each palette, linear RGB.
constexpr float kPalettes[4][2][3] = {
    {{1.0f, 0.552f, 0.007f}, {0.7913f, 0.0212f, 0.0612f}},
    {{0.9131f, 0.8879f, 0.8228f}, {0.0116f, 0.0144f, 0.0194f}},
    {{0.6445f, 0.8388f, 0.9131f}, {0.006f, 0.0513f, 0.1878f}},
    {{1.0f, 0.1946f, 0.0103f}, {0.6724f, 0.0176f, 0.2623f}},
};

struct Shaping {
  const TransitionConstants* c;
  Float2 q;        // centred position
  Float2 axis;     // centred frame size
  Float2 d, perp;  // direction of the angle and across it
  float angle;
  float t;          // shaped progress
  float clearance;  // softness + both bands
  float count;
  float stagger;

  // A value v that runs from lo (revealed first) to hi (last): the field
  // that puts the edge, feather and bands outside the range at both ends.
  float Sweep(float v, float lo, float hi, float progress) const {
    return Mix(lo - clearance, hi + clearance, progress) - v;
  }
  float Local(float delay) const {
    const float window = Mix(1.0f, 0.35f, stagger);
    return Sat((t - delay * (1.0f - window)) / window);
  }
  float HalfExtent(Float2 dir) const { return std::fabs(dir.x) * axis.x * 0.5f + std::fabs(dir.y) * axis.y * 0.5f; }
  // Clock position of the centred point p from the angle, 0..1 clockwise on screen.
  float Turn(Float2 p) const {
    const Float2 k = TransitionRotate(p, -angle);
    return Fract(std::atan2(k.x, -k.y) / kTransitionTwoPi + 1.0f);
  }
};

float ShapeField(const Shaping& s, int shape) {
  const Float2 q = s.q;
  const float along = Dot(q, s.d), across = Dot(q, s.perp);
  const float h = s.HalfExtent(s.d), hAcross = s.HalfExtent(s.perp);
  const float radius = Max(Length(q), 0.0001f);
  switch (shape) {
    case 1: {  // steps
      const float stripe = 2.0f * hAcross / s.count;
      const float index = std::floor((across + hAcross) / Max(stripe, 0.0001f));
      const float offset = (Fract(index * 0.5f) < 0.25f ? -1.0f : 1.0f) * s.stagger * stripe * 0.5f;
      const float extra = s.stagger * stripe * 0.5f;
      return s.Sweep(along + offset, -h - extra, h + extra, s.t);
    }
    case 2: {  // blinds
      const float slat = 2.0f * h / s.count;
      const float index = std::floor((along + h) / Max(slat, 0.0001f));
      const float within = along + h - index * slat;
      return s.Sweep(within, 0.0f, slat, s.Local(Fract(std::fabs(index) * 0.173f)));
    }
    case 3:  // iris
    case 4:  // pop
      return s.Sweep(Length(q), 0.0f, Length(s.axis * 0.5f), s.t);
    case 5: {  // corner
      const int quarter = static_cast<int>(std::floor(Fract(s.angle / kTransitionTwoPi) * 4.0f)) & 3;
      const Float2 corners[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
      return s.Sweep(Length(q - corners[quarter] * s.axis), 0.0f, Length(s.axis), s.t);
    }
    case 6:    // dots
    case 7:    // sweep
    case 18: {  // grid
      const Float2 cell = s.axis / s.count;
      const Float2 index = Floor((q + s.axis * 0.5f) / cell);
      const Float2 centre = (index + 0.5f) * cell - s.axis * 0.5f;
      float delay;
      if (shape == 6) {
        delay = Sat(Length(centre) / Max(Length(s.axis * 0.5f), 0.0001f));
      } else if (shape == 7) {
        delay = s.Turn(centre);
      } else {
        delay = TransitionCellHash(index + Float2{s.c->seed * 97.0f, s.c->seed * 61.0f});
      }
      const Float2 rel = Abs(q - centre);
      if (shape == 18) return s.Sweep(Max(rel.x, rel.y), 0.0f, Max(cell.x, cell.y) * 0.5f, s.Local(delay));
      return s.Sweep(Length(rel), 0.0f, Length(cell) * 0.5f, s.Local(delay));
    }
    case 8:  // diamond
      return s.Sweep(std::fabs(q.x) + std::fabs(q.y), 0.0f, (s.axis.x + s.axis.y) * 0.5f, s.t);
    case 9:  // arrow
      return s.Sweep(along + 0.85f * std::fabs(across), -h, h + 0.85f * hAcross, s.t);
    case 10: {  // shutter
      const float slat = 2.0f * hAcross / s.count;
      const float index = std::floor((across + hAcross) / Max(slat, 0.0001f));
      const float within = across + hAcross - (index + 0.5f) * slat;
      return s.Sweep(std::fabs(within), 0.0f, slat * 0.5f, s.t);
    }
    case 11:  // doors
      return s.Sweep(h - std::fabs(along), 0.0f, h, s.t);
    case 12: {  // pinwheel
      const float arc = kTransitionPi * 0.5f * radius;
      return s.Sweep(Fract(s.Turn(q) * 4.0f) * arc, 0.0f, arc, s.t);
    }
    case 13: {  // clock
      const float arc = kTransitionTwoPi * radius;
      return s.Sweep(s.Turn(q) * arc, 0.0f, arc, s.t);
    }
    case 14: {  // fan
      const float sectors = Clamp(s.count, 2.0f, 16.0f);
      const float sector = kTransitionTwoPi / sectors;
      const float within = std::fabs(Fract(s.Turn(q) * sectors) - 0.5f);
      return s.Sweep(within * sector * radius, 0.0f, 0.5f * sector * radius, s.t);
    }
    case 15: {  // swing about the trailing edge's centre
      const Float2 rel = q + s.d * h;
      const float reach = Max(Length(rel), 0.0001f);
      const float turned = std::atan2(Max(Dot(rel, s.d), 0.0f), Dot(rel, s.perp)) / kTransitionPi;
      return s.Sweep(turned * kTransitionPi * reach, 0.0f, kTransitionPi * reach, s.t);
    }
    case 16:    // zigzag
    case 17: {  // wave
      const float cycle = 2.0f * hAcross / s.count;
      const float phase = (across + hAcross) / Max(cycle, 0.0001f);
      const float edge = shape == 16 ? std::fabs(Fract(phase) - 0.5f) * 2.0f
                                     : 0.5f + 0.5f * std::sin(kTransitionTwoPi * phase);
      const float amplitude = cycle * 0.5f;
      return s.Sweep(along + edge * amplitude, -h, h + amplitude, s.t);
    }
    case 19: {  // brush
      const float stroke = 2.0f * hAcross / s.count;
      const float index = std::floor((across + hAcross) / Max(stroke, 0.0001f));
      const float delay = TransitionCellHash(Float2{index, s.c->seed * 131.0f});
      return s.Sweep(along, -h, h, s.Local(delay));
    }
    default:  // slide
      return s.Sweep(along, -h, h, s.t);
  }
}

}  // namespace

Float4 ShapeBandPixel(const TransitionContext& trc, Float2 position, Float2 uv) {
  Float4 endpoint;
  if (TransitionEndpoint(trc, position, uv, &endpoint)) return endpoint;
  const TransitionConstants& c = trc.constants;
  const float p = Sat(c.progress);
  const float scale = TransitionScale(c);
  const int shape = LegacyChoice(c.params0.r, 19);
  const float angle = LegacyLane(c.params0.g, -1000.0f, 1000.0f);
  const bool pop = shape == 4;

  Shaping s;
  s.c = &c;
  s.q = TransitionCentered(c, uv);
  s.axis = TransitionAxis(c);
  s.angle = angle;
  s.d = {std::cos(angle), std::sin(angle)};
  s.perp = {-s.d.y, s.d.x};
  s.t = LegacyEase(p);
  if (pop) s.t = 1.0f - (1.0f - s.t) * (1.0f - s.t) * (1.0f - s.t);
  const float softness = Max(LegacyLane(c.params1.r, 0.0f, 4.0f) * scale, 0.5f * LegacyTexel(c));
  const float band = LegacyLane(c.params0.a, 0.0f, 4.0f) * scale * (pop ? 1.45f : 1.0f);
  s.clearance = softness + 2.0f * band;
  s.count = std::floor(LegacyLane(c.params0.b, 2.0f, 24.0f) + 0.5f);
  s.stagger = LegacyLane(c.params1.b, 0.0f, 1.0f);

  const float field = ShapeField(s, shape);
  const float outer = Smoothstep(-softness, softness, field + 2.0f * band);
  const float inner = Smoothstep(-softness, softness, field + band);
  const float reveal = Smoothstep(-softness, softness, field);

  const Float4 a = LegacyOutgoing(trc, uv), b = LegacyIncoming(trc, uv);
  const float coverage = Mix(a.a, b.a, s.t);
  const int palette = LegacyChoice(c.params1.g, 3);
  const float* o = kPalettes[palette][0];
  const float* i = kPalettes[palette][1];
  Float4 result = Mix(a, Float4{o[0] * coverage, o[1] * coverage, o[2] * coverage, coverage}, outer);
  result = Mix(result, Float4{i[0] * coverage, i[1] * coverage, i[2] * coverage, coverage}, inner);
  return Mix(result, b, reveal);
}

}  // namespace shaders::transitions::detail
