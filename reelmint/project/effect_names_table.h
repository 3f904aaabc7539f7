#pragma once
// The fixed keys, names and hints of the effect types. Internal to the
// catalogue.

#include <cstdint>

#include "reelmint/project/effect_type.h"

namespace rmt::project::detail {

extern const char* const kEffectTypeKeys[kEffectTypeCount];
extern const wchar_t* const kFixedEffectNames[kEffectTypeCount];

struct FixedEffectHint {
  int32_t type;
  const wchar_t* hint;
};
inline constexpr int32_t kFixedEffectHintCount = 9;
extern const FixedEffectHint kFixedEffectHints[kFixedEffectHintCount];

}  // namespace rmt::project::detail
