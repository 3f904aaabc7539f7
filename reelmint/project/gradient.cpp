#include "reelmint/project/gradient.h"

#include <algorithm>
#include <numeric>

namespace rmt::project {
namespace {

template <typename Stops>
auto* FindStop(Stops& stops, uint64_t id) {
  using Pointer = decltype(&stops[0]);
  if (id == 0) return Pointer{nullptr};
  for (auto& stop : stops) {
    if (stop.id == id) return &stop;
  }
  return Pointer{nullptr};
}

template <typename Stops>
std::vector<size_t> PositionOrder(const Stops& stops, long long time) {
  std::vector<size_t> order(stops.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Curves are evaluated on every comparison: lanes hold at most a few dozen
  // stops, and a cache would cost more than it saves.
  std::stable_sort(order.begin(), order.end(), [&stops, time](size_t a, size_t b) {
    return stops[a].offset.Evaluate(time) < stops[b].offset.Evaluate(time);
  });
  return order;
}

}  // namespace

GradientColorStop* Gradient::FindColorStop(uint64_t id) { return FindStop(colorStops, id); }
const GradientColorStop* Gradient::FindColorStop(uint64_t id) const { return FindStop(colorStops, id); }
GradientOpacityStop* Gradient::FindOpacityStop(uint64_t id) { return FindStop(opacityStops, id); }
const GradientOpacityStop* Gradient::FindOpacityStop(uint64_t id) const { return FindStop(opacityStops, id); }

std::vector<size_t> Gradient::ColorOrder(long long time) const { return PositionOrder(colorStops, time); }
std::vector<size_t> Gradient::OpacityOrder(long long time) const { return PositionOrder(opacityStops, time); }

zo::color::GradientRamp EvaluateGradient(const Gradient& gradient, long long time) {
  zo::color::GradientRamp ramp;
  ramp.shape = gradient.shape;
  ramp.repeat = gradient.repeat;
  ramp.space = gradient.space;
  ramp.reverse = gradient.reverse;
  ramp.dither = gradient.dither;
  ramp.angle = gradient.angle.Evaluate(time);
  ramp.centerX = gradient.centerX.Evaluate(time);
  ramp.centerY = gradient.centerY.Evaluate(time);
  ramp.scale = gradient.scale.Evaluate(time);
  ramp.aspect = gradient.aspect.Evaluate(time);
  ramp.colorStops.reserve(gradient.colorStops.size());
  for (const GradientColorStop& stop : gradient.colorStops) {
    zo::color::GradientColorStopValue value;
    value.offset = stop.offset.Evaluate(time);
    value.red = stop.red.Evaluate(time);
    value.green = stop.green.Evaluate(time);
    value.blue = stop.blue.Evaluate(time);
    value.midpoint = stop.midpoint.Evaluate(time);
    value.interpolation = stop.interpolation;
    ramp.colorStops.push_back(value);
  }
  ramp.opacityStops.reserve(gradient.opacityStops.size());
  for (const GradientOpacityStop& stop : gradient.opacityStops) {
    zo::color::GradientOpacityStopValue value;
    value.offset = stop.offset.Evaluate(time);
    value.alpha = stop.alpha.Evaluate(time);
    value.midpoint = stop.midpoint.Evaluate(time);
    value.interpolation = stop.interpolation;
    ramp.opacityStops.push_back(value);
  }
  return ramp;
}

uint64_t NextGradientStopId(const Gradient& gradient) {
  uint64_t largest = 0;
  for (const GradientColorStop& stop : gradient.colorStops) largest = std::max(largest, stop.id);
  for (const GradientOpacityStop& stop : gradient.opacityStops) largest = std::max(largest, stop.id);
  return largest + 1;
}

std::vector<uint64_t> GradientStopIds(const Gradient& gradient) {
  std::vector<uint64_t> ids;
  ids.reserve(gradient.colorStops.size() + gradient.opacityStops.size());
  for (const GradientColorStop& stop : gradient.colorStops) ids.push_back(stop.id);
  for (const GradientOpacityStop& stop : gradient.opacityStops) ids.push_back(stop.id);
  return ids;
}

}  // namespace rmt::project
