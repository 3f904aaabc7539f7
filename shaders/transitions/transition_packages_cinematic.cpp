// Fragments of the cinematic and elastic kinetic packages.
#include "shaders/transitions/transition_fragment.h"

namespace shaders::transitions::detail {

TransitionFragment FindCinematicPackageFragment(std::string_view /*packageId*/) { return nullptr; }

}  // namespace shaders::transitions::detail
