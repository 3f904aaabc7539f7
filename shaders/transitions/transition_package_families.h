#pragma once
// Lookups of the package families that share one detail:: entry.

#include <string_view>

#include "shaders/transitions/transition_fragment.h"

namespace shaders::transitions::detail {

/// The elastic kinetic fragments (answered through the cinematic lookup).
TransitionFragment FindKineticPackageFragment(std::string_view packageId);
/// The optical fragments (answered through the analog lookup).
TransitionFragment FindOpticalPackageFragment(std::string_view packageId);

}  // namespace shaders::transitions::detail
