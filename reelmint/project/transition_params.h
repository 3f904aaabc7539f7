#pragma once
// The parameter list a new transition of each classic type starts with; the
// same list is the reference when a stored transition is conformed to its
// type and the source of defaults for a parameter it lacks.

#include <string_view>
#include <vector>

#include "reelmint/project/effect_param.h"
#include "reelmint/project/transition_type.h"

namespace rmt::project {

// The classic type's list; empty for the dissolves, the creative types, the
// crossfades, the Smart Transition and any number that is no type.
std::vector<EffectParam> TransitionParams(TransitionType type);
// As above, except that the Smart Transition (57) takes the list of the
// package `packageId` (empty for an unknown package).
std::vector<EffectParam> TransitionParams(TransitionType type, std::string_view packageId);

}  // namespace rmt::project
