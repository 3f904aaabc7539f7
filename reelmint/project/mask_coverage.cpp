// The two per-pixel formulas of mask rasterization: combining contour
// coverages, and the coverage at a distance from a shape's edge.

#include <cmath>

#include "reelmint/project/mask.h"

namespace rmt::project {
namespace {

// Clamps to 0..1; NaN becomes 0, so no NaN reaches the byte conversion.
template <typename T>
T Unit(T v) {
  if (!(v > T(0))) return T(0);
  return v < T(1) ? v : T(1);
}

double Profile(MaskFalloff falloff, double t) {
  switch (falloff) {
    case MaskFalloff::Linear:
      return t;
    case MaskFalloff::EaseIn:
      return t * t;
    case MaskFalloff::EaseOut:
      return 1.0 - (1.0 - t) * (1.0 - t);
    case MaskFalloff::Smooth:
    default:
      return t * t * (3.0 - 2.0 * t);
  }
}

}  // namespace

float CombineMaskCoverage(float accumulated, float contour, MaskCombine combine) {
  const float a = Unit(accumulated);
  const float b = Unit(contour);
  switch (combine) {
    case MaskCombine::Add:
      return a > b ? a : b;
    case MaskCombine::Subtract:
      return a * (1.0f - b);
    case MaskCombine::Intersect:
      return a < b ? a : b;
    case MaskCombine::Replace:
      return b;
    case MaskCombine::Exclude:
      return a * (1.0f - b) + b * (1.0f - a);
  }
  return 0.0f;
}

float MaskEdgeCoverage(double distance, double feather, double expand, double filterWidth,
                       MaskFalloff falloff, MaskFeatherDirection direction, bool antialias) {
  const double b = feather > 0.0 ? feather : 0.0;  // NaN acts as no feather
  double f = distance - expand;
  if (direction == MaskFeatherDirection::Inside) f += b / 2;
  if (direction == MaskFeatherDirection::Outside) f -= b / 2;
  if (std::isnan(f)) return 0.0f;
  if (!antialias || !(filterWidth > 0.0)) {
    if (b == 0.0) return f < 0.0 ? 1.0f : 0.0f;
    return static_cast<float>(Unit(Profile(falloff, Unit(0.5 - f / b))));
  }
  if (b == 0.0) return static_cast<float>(Unit(0.5 - f / filterWidth));
  double sum = 0.0;
  for (const double offset : {-0.375, -0.125, 0.125, 0.375}) {
    sum += Profile(falloff, Unit(0.5 - (f + offset * filterWidth) / b));
  }
  return static_cast<float>(Unit(sum / 4.0));
}

}  // namespace rmt::project
