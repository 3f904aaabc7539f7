#include "reelmint/project/gradient_makers.h"

#include <utility>

namespace rmt::project {
namespace {

zo::Curve Constant(double value) { return zo::Curve{value, {}}; }

GradientColorStop ColorStop(uint64_t id, double offset, double red, double green, double blue) {
  GradientColorStop stop;
  stop.id = id;
  stop.offset = Constant(offset);
  stop.red = Constant(red);
  stop.green = Constant(green);
  stop.blue = Constant(blue);
  return stop;
}

GradientOpacityStop OpacityStop(uint64_t id, double offset, double alpha) {
  GradientOpacityStop stop;
  stop.id = id;
  stop.offset = Constant(offset);
  stop.alpha = Constant(alpha);
  return stop;
}

Gradient TwoStops(double r0, double g0, double b0, double r1, double g1, double b1, double endAlpha) {
  Gradient gradient;
  gradient.colorStops = {ColorStop(1, 0, r0, g0, b0), ColorStop(2, 100, r1, g1, b1)};
  gradient.opacityStops = {OpacityStop(3, 0, 100), OpacityStop(4, 100, endAlpha)};
  return gradient;
}

}  // namespace

Gradient MakeFlatGradient(double red, double green, double blue) {
  return TwoStops(red, green, blue, red, green, blue, 100);
}

Gradient MakeFadeGradient(double red, double green, double blue) {
  return TwoStops(red, green, blue, red, green, blue, 0);
}

Gradient MakeValueGradient() {
  Gradient gradient = TwoStops(0, 0, 0, 1, 1, 1, 100);
  gradient.space = zo::color::GradientSpace::Srgb;
  return gradient;
}

Gradient MakeDefaultGradient() { return MakeFadeGradient(0, 0, 0); }

EffectParam GradientOf(std::wstring name, Gradient gradient) {
  EffectParam param;
  param.name = std::move(name);
  param.kind = EffectParamKind::Gradient;
  param.value = Constant(0);
  param.minimum = 0;
  param.maximum = 1;
  param.defaultValue = 0;
  param.step = 0.01;
  param.gradient = std::move(gradient);
  return param;
}

}  // namespace rmt::project
