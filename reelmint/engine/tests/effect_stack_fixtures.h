#pragma once
// Small project effects for the effect stack tests: parameters with constant
// values, built by name.

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "reelmint/project/effect.h"
#include "reelmint/project/gradient.h"

namespace rmt::engine::testing {

using NamedValue = std::pair<const wchar_t*, double>;

inline project::EffectParam Param(const wchar_t* name, double value) {
  project::EffectParam param;
  param.name = name;
  param.value.constant = value;
  return param;
}

inline std::vector<project::EffectParam> Params(std::initializer_list<NamedValue> values) {
  std::vector<project::EffectParam> params;
  for (const auto& [name, value] : values) params.push_back(Param(name, value));
  return params;
}

inline project::Effect Fx(int32_t type, std::initializer_list<NamedValue> values = {}, uint64_t id = 0) {
  project::Effect effect;
  effect.id = id;
  effect.type = project::EffectType{type};
  effect.params = Params(values);
  return effect;
}

// A gradient parameter named `name` with colour stops at `offsets` (grey
// levels offset / 100) and one opacity stop per offset (alpha 100 - offset).
inline project::EffectParam GradientParam(const wchar_t* name, std::initializer_list<double> offsets,
                                          zo::color::GradientSpace space = zo::color::GradientSpace::Srgb) {
  project::EffectParam param;
  param.name = name;
  param.kind = project::EffectParamKind::Gradient;
  param.gradient.space = space;
  uint64_t id = 1;
  for (double offset : offsets) {
    project::GradientColorStop stop;
    stop.id = id++;
    stop.offset.constant = offset;
    stop.red.constant = stop.green.constant = stop.blue.constant = offset / 100.0;
    param.gradient.colorStops.push_back(stop);
    project::GradientOpacityStop opacity;
    opacity.id = id++;
    opacity.offset.constant = offset;
    opacity.alpha.constant = 100.0 - offset;
    param.gradient.opacityStops.push_back(opacity);
  }
  return param;
}

}  // namespace rmt::engine::testing
