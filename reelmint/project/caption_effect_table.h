#pragma once
// The parameter table of the Captions effect: one row per parameter, in the
// order the effect keeps them.

#include <cstddef>

#include "reelmint/project/effect_param.h"

namespace rmt::project {

inline constexpr size_t kCaptionEffectParamCount = 71;

struct CaptionEffectRow {
  const wchar_t* name;
  EffectParamKind kind;
  double minimum;
  double maximum;
  double step;
  // The parameter value is the style or rules value times this factor.
  double scale;
  bool toggle;  // an on/off switch
  const wchar_t* const* choices;
  size_t choiceCount;
};

// `index` below kCaptionEffectParamCount.
const CaptionEffectRow& CaptionEffectTableRow(size_t index);

}  // namespace rmt::project
