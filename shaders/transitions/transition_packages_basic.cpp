// Fragments of the Editorial, built-in and basic legacy packages.
#include "shaders/transitions/transition_fragment.h"

namespace shaders::transitions::detail {

TransitionFragment FindBasicPackageFragment(std::string_view /*packageId*/) { return nullptr; }

}  // namespace shaders::transitions::detail
