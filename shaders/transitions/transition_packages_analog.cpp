// Fragments of the analog-television and optical packages.
#include "shaders/transitions/transition_fragment.h"

namespace shaders::transitions::detail {

TransitionFragment FindAnalogPackageFragment(std::string_view /*packageId*/) { return nullptr; }

}  // namespace shaders::transitions::detail
