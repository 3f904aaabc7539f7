#pragma once
// The animatable colour gradient that effect parameters carry: a geometry and
// two stop lists, every number a curve in clip time.
//
// Invariants (checked by the readers and commands, not here): every stop id is
// non-zero and unique across both lists; stops stay in the order they were
// added, never sorted by position; at most 16 stops per list.
// A plain value: copies are deep, equality compares every field of every stop
// in list order.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zo/core/curve.h"
#include "zo/core/gradient_ramp.h"

namespace rmt::project {

struct GradientColorStop {
  uint64_t id = 0;
  zo::Curve offset;  // percent along the ramp
  zo::Curve red;     // 0..1
  zo::Curve green;
  zo::Curve blue;
  zo::Curve midpoint{50.0, {}};  // percent of the way to the next stop
  zo::color::GradientStopInterpolation interpolation = zo::color::GradientStopInterpolation::Linear;

  bool operator==(const GradientColorStop&) const = default;
};

struct GradientOpacityStop {
  uint64_t id = 0;
  zo::Curve offset;
  zo::Curve alpha{100.0, {}};  // percent
  zo::Curve midpoint{50.0, {}};
  zo::color::GradientStopInterpolation interpolation = zo::color::GradientStopInterpolation::Linear;

  bool operator==(const GradientOpacityStop&) const = default;
};

struct Gradient {
  zo::color::GradientShape shape = zo::color::GradientShape::Linear;
  zo::color::GradientRepeat repeat = zo::color::GradientRepeat::Clamp;
  zo::color::GradientSpace space = zo::color::GradientSpace::Oklab;
  bool reverse = false;
  bool dither = true;
  zo::Curve angle;              // degrees
  zo::Curve centerX{50.0, {}};  // percent of the frame
  zo::Curve centerY{50.0, {}};
  zo::Curve scale{100.0, {}};   // percent
  zo::Curve aspect{100.0, {}};  // vertical stretch, percent
  std::vector<GradientColorStop> colorStops;
  std::vector<GradientOpacityStop> opacityStops;

  // The first stop in list order with `id`; null when none has it, and
  // always null for id 0.
  GradientColorStop* FindColorStop(uint64_t id);
  const GradientColorStop* FindColorStop(uint64_t id) const;
  GradientOpacityStop* FindOpacityStop(uint64_t id);
  const GradientOpacityStop* FindOpacityStop(uint64_t id) const;
  // Indices into the lane in position order at `time`; stops at equal
  // positions keep their list order.
  std::vector<size_t> ColorOrder(long long time) const;
  std::vector<size_t> OpacityOrder(long long time) const;

  bool operator==(const Gradient&) const = default;
};

// The ramp at `time`: every curve evaluated, both lanes in list order,
// values unclamped.
zo::color::GradientRamp EvaluateGradient(const Gradient& gradient, long long time);
// The largest stop id of both lanes plus 1; 1 without stops.
uint64_t NextGradientStopId(const Gradient& gradient);
// Every colour stop's id in list order, then every opacity stop's.
std::vector<uint64_t> GradientStopIds(const Gradient& gradient);

}  // namespace rmt::project
