#include "reelmint/project/effect_choice.h"

#include <cmath>

namespace rmt::project {
namespace {

// The nearest whole number to `value` in 0..limit-1, or none.
std::optional<size_t> IndexBelow(double value, size_t limit) {
  if (!std::isfinite(value)) return std::nullopt;
  const double rounded = std::round(value);
  if (rounded < 0.0 || rounded >= static_cast<double>(limit)) return std::nullopt;
  return static_cast<size_t>(rounded);
}

}  // namespace

std::optional<size_t> ChoiceIndex(const EffectParam& param, double value) {
  return IndexBelow(value, param.choices.size());
}

const EffectParam* ModeSelectorOf(std::span<const EffectParam> params) {
  for (const EffectParam& param : params) {
    if (param.modeSelector) return &param;
  }
  for (const EffectParam& param : params) {
    if (param.kind == EffectParamKind::Choice) return &param;
  }
  return nullptr;
}

bool IsShownInMode(const EffectParam& param, double selectorValue) {
  if (param.modeMask == 0) return true;
  const std::optional<size_t> bit = IndexBelow(selectorValue, 64);
  return bit.has_value() && ((param.modeMask >> *bit) & 1U) != 0;
}

}  // namespace rmt::project
