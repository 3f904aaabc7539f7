#pragma once
// Which effect types work on sound rather than pictures.

#include "reelmint/project/effect_type.h"

namespace rmt::project {

// True (the audio domain) for effect types 42 to 45 and 71.
bool DomainOf(EffectType type);

}  // namespace rmt::project
