#pragma once
// The shipped Smart Transition packages, for the catalogue's one-time build.

#include <vector>

#include "reelmint/project/smart_transition_catalog.h"

namespace rmt::project {

// The 74 shipped packages in catalogue order.
std::vector<TransitionPackage> BuildCatalog();

}  // namespace rmt::project
