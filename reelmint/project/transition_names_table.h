#pragma once
// The keys, names and categories of the transition types. Internal to the
// transition catalogue.

#include "reelmint/project/transition_type.h"

namespace rmt::project::detail {

struct TransitionNameRow {
  const char* key;
  const wchar_t* name;  // null for the creative types
  const wchar_t* category;
};

extern const TransitionNameRow kTransitionNameRows[kTransitionTypeCount];

}  // namespace rmt::project::detail
