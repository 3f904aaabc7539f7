#pragma once
// The transition types in words and families: stored keys, display names,
// categories, the creative and kinetic family tests and indexes, and the list
// of types a user may pick from. Texts are static and live as long as the
// program; every function is pure except for building the list once.

#include <cstdint>
#include <string_view>
#include <vector>

#include "reelmint/project/transition_type.h"

namespace rmt::project {

extern const wchar_t* const kCreativeTransitionNames[40];  // types 15 to 54

bool IsCreativeTransition(TransitionType type);        // 15 to 54
int32_t CreativeTransitionIndex(TransitionType type);  // type - 15, or -1
bool IsKineticTransition(TransitionType type);         // 9 to 14
int32_t KineticTransitionIndex(TransitionType type);   // type - 9, or -1

// The display name; "Transition" for a number that is no type.
const wchar_t* TransitionName(TransitionType type);
// The category; "Dissolve" for a number that is no type.
const wchar_t* TransitionCategory(TransitionType type);

// The stored key; "crossDissolve" for a number that is no type, so writers
// check IsTransitionType first.
const char* TransitionTypeKey(TransitionType type);
// The type whose key equals `key` exactly; false when none does or `type` is null.
bool TransitionTypeFromKey(std::string_view key, TransitionType* type);

// Types 0 to 56 in number order (57 entries); the Smart Transition is offered
// through its package catalogue. Built once, read from any thread.
const std::vector<TransitionType>& TransitionCatalog();

}  // namespace rmt::project
