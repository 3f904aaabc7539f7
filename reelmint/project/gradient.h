#pragma once
// The animatable colour gradient that effect parameters carry: a geometry and
// two stop lists, every number a curve in clip time.
//
// Invariants (checked by the readers and commands, not here): every stop id is
// non-zero and unique across both lists; stops stay in the order they were
// added, never sorted by position; at most 16 stops per list.
// A plain value: copies are deep, equality compares every field of every stop
// in list order.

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

  bool operator==(const Gradient&) const = default;
};

}  // namespace rmt::project
