// Fragments of the Editorial, built-in and basic legacy packages.
#include <array>

#include "shaders/transitions/transition_packages_basic.h"

namespace shaders::transitions::detail {
namespace {

struct BasicRow {
  std::string_view id;
  TransitionFragment fragment;
};

constexpr std::array<BasicRow, 2> kBasicRows = {{
    {"dissolve", &DissolvePixel},
    {"wipe", &WipePixel},
}};

}  // namespace

TransitionFragment FindBasicPackageFragment(std::string_view packageId) {
  for (const BasicRow& row : kBasicRows) {
    if (row.id == packageId) return row.fragment;
  }
  return nullptr;
}

}  // namespace shaders::transitions::detail
