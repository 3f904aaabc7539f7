#pragma once
// Turning a choice parameter's stored number into an option index, and the
// mode selector that decides which of an effect's parameters are shown. The
// number may come from a file or a tool, so it is checked before it becomes
// an index.

#include <cstddef>
#include <optional>
#include <span>

#include "reelmint/project/effect_param.h"

namespace rmt::project {

// The option that `value` chooses on `param`: the value rounded to the
// nearest whole number when it is finite and names one of the options;
// none otherwise (not finite, negative, past the last option, no options).
std::optional<size_t> ChoiceIndex(const EffectParam& param, double value);

// The parameter whose chosen option selects the shown parameters: the first
// one marked modeSelector, else the first Choice parameter; null for none.
const EffectParam* ModeSelectorOf(std::span<const EffectParam> params);

// Whether `param` is shown while the mode selector holds `selectorValue`:
// always for a mask of 0; otherwise when the selector's value, rounded to
// the nearest whole number, is a finite index 0 to 63 whose bit the mask has.
bool IsShownInMode(const EffectParam& param, double selectorValue);

}  // namespace rmt::project
