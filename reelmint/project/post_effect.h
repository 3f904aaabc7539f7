#pragma once
// The post effects (types 93 to 122): one constant description row per type
// gives the display name, the usage hint, up to four knobs and whether the
// look moves with timeline time. The parameter list of a new post effect is
// derived from its row.

#include <cstdint>
#include <vector>

#include "reelmint/project/effect_param.h"
#include "reelmint/project/effect_type.h"

namespace rmt::project {

inline constexpr int32_t kFirstPostEffectType = 93;
inline constexpr int32_t kPostFxCount = 30;

struct PostFxKnob {
  const wchar_t* name = nullptr;  // null for an empty entry
  double defaultValue = 0;
  double minimum = 0;
  double maximum = 0;
};

struct PostFxDescription {
  const wchar_t* name;
  const wchar_t* usageHint;
  PostFxKnob knobs[4];  // filled entries first
  bool animated;        // changes with timeline time even without keys
};

// Row = type - 93.
extern const PostFxDescription kPostFxDescriptions[kPostFxCount];

// True for types 93 to 122.
constexpr bool IsPostEffect(EffectType type) {
  const int32_t value = static_cast<int32_t>(type);
  return value >= kFirstPostEffectType && value < kFirstPostEffectType + kPostFxCount;
}

// The row of a post effect type, or null for any other type.
const PostFxDescription* PostFxDescriptionOf(EffectType type);

// "Amount", one parameter per knob in row order, then "Mix"; empty for a type
// that is no post effect.
std::vector<EffectParam> PostEffectParams(EffectType type);

}  // namespace rmt::project
