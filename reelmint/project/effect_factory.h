#pragma once
// The one place where a new effect comes into being: an enabled effect of the
// given type and id whose parameters are the type's full table at defaults.

#include <cstdint>

#include "reelmint/project/effect.h"

namespace rmt::project {

// Every number yields an effect; a number that is no type (see IsEffectType)
// gets no parameters. No parameter of a new effect has keys.
Effect MakeEffect(EffectType type, uint64_t id);

}  // namespace rmt::project
