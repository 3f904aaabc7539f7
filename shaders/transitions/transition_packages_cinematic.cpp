// Fragments of the cinematic and elastic kinetic packages.
#include <string_view>

#include "shaders/transitions/transition_fragment.h"
#include "shaders/transitions/transition_package_families.h"

namespace shaders::transitions::detail {

TransitionFragment FindCinematicPackageFragment(std::string_view packageId) {
  return FindKineticPackageFragment(packageId);
}

}  // namespace shaders::transitions::detail
