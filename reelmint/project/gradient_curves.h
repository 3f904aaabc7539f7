#pragma once
// Paths of display names that address every animatable number of a gradient:
// "Angle", "Center X", "Center Y", "Scale", "Aspect", "Color Stop <id>/Red"
// (also Offset, Green, Blue, Midpoint) and "Opacity Stop <id>/Opacity" (also
// Offset, Midpoint). Stops are named by id, not by position; names compare
// exactly and case-sensitively.

#include <string>
#include <string_view>
#include <vector>

#include "reelmint/project/gradient.h"

namespace rmt::project {

// One addressable curve of a gradient, with its editing range and unit.
struct GradientCurveEntry {
  std::wstring path;   // what ResolveGradientCurve accepts
  std::wstring label;  // shown to users
  double minimum = 0;
  double maximum = 0;
  double defaultValue = 0;
  double step = 0;       // value change per scrubbed pixel
  bool percent = false;  // unit "%"
  bool degrees = false;  // unit "deg" when not percent

  bool operator==(const GradientCurveEntry&) const = default;
};

// The curve `path` names, or null. The pointer stays valid while the
// gradient lives and no stop is added or removed. Allocates nothing.
zo::Curve* ResolveGradientCurve(Gradient& gradient, std::wstring_view path);
const zo::Curve* ResolveGradientCurve(const Gradient& gradient, std::wstring_view path);

// The five geometry entries, then five per colour stop and three per opacity
// stop, stops in position order at `time` and numbered from 1 in that order.
std::vector<GradientCurveEntry> GradientCurvePaths(const Gradient& gradient, long long time);

}  // namespace rmt::project
