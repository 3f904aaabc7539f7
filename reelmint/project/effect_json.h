#pragma once
// The file form of effects and of the generated-visual parameters of backdrop
// and particle clips. Effects are never rebuilt from the file alone: the
// catalogue builds each effect with its full parameter list and the stored
// values are laid onto it by name. Stored parameters that match nothing are
// kept in `Effect::unmatchedParams` and written back.

#include <string>
#include <string_view>
#include <vector>

#include "reelmint/project/effect.h"
#include "zo/platform/json.h"

namespace rmt::project {

// The stored key of a type; "transform" for a number that is no type.
const char* EffectTypeName(EffectType type);
// Current keys, "filmEmulation" and the retired creative keys. False (target
// untouched) for anything else or a null target.
bool ReadEffectType(std::string_view token, EffectType* out);
// Only backdrop keys ("backdrop_drift", ...).
bool ReadBackdropType(std::string_view token, EffectType* out);

// Adds the keys of the parameter's value kind: reference, text or animation.
void WriteTypedEffectParameter(zo::platform::Json& object, const EffectParam& param);
bool ReadTypedEffectParameter(const zo::platform::Json& object, EffectParam& param, std::string* error);

// {"name", "value", kind keys, "gradient" for gradients}.
zo::platform::Json EffectParamJson(const EffectParam& param);

// The effect object the clip writer stores in "effects". Never fails.
zo::platform::Json EffectJson(const Effect& effect);
bool ReadEffect(const zo::platform::Json& value, Effect* out, std::string* error);

zo::platform::Json GeneratedParamsJson(const std::vector<EffectParam>& params);
// Lays stored values onto `params` by exact name; unknown names are skipped.
// On failure the parameters matched before the failing one stay changed.
bool ReadGeneratedParams(const zo::platform::Json& value, std::vector<EffectParam>* params, std::string* error);

}  // namespace rmt::project
