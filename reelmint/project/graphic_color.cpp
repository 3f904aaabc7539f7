#include "reelmint/project/graphic_lookups.h"
#include "reelmint/project/graphic_parameter_value.h"

namespace rmt::project {
namespace {

// NaN reads as 0, like a value below the range.
float Channel(const zo::Curve& curve, long long time) {
  const double v = curve.Evaluate(time);
  if (!(v > 0)) return 0.0f;
  return v >= 1 ? 1.0f : static_cast<float>(v);
}

}  // namespace

zo::Color GraphicColor::Evaluate(long long time) const {
  return {Channel(red, time), Channel(green, time), Channel(blue, time), Channel(alpha, time)};
}

bool GraphicColor::IsFinite() const {
  return IsFiniteCurve(red) && IsFiniteCurve(green) && IsFiniteCurve(blue) && IsFiniteCurve(alpha);
}

}  // namespace rmt::project
