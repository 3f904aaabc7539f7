// Fragments of the Editorial, built-in and basic legacy packages.
#include <array>

#include "shaders/transitions/transition_packages_basic.h"

namespace shaders::transitions::detail {
namespace {

struct BasicRow {
  std::string_view id;
  TransitionFragment fragment;
};

constexpr std::array<BasicRow, 23> kBasicRows = {{
    {"glassSlide", &EditorialPixel},
    {"glassDissolve", &EditorialPixel},
    {"silverBurn", &EditorialPixel},
    {"raySweep", &EditorialPixel},
    {"dvSplice", &ArchivePixel},
    {"tapeHandoff", &ArchivePixel},
    {"phosphorVeil", &ArchivePixel},
    {"archiveGate", &ArchivePixel},
    {"projectorAdvance", &ArchivePixel},
    {"paperBurn", &MaterialBurnPixel},
    {"filmBurn", &MaterialBurnPixel},
    {"plasticBurn", &MaterialBurnPixel},
    {"builtinSpatial", &BuiltinSpatialPixel},
    {"builtinKinetic", &BuiltinKineticPixel},
    {"dissolve", &DissolvePixel},
    {"wipe", &WipePixel},
    {"shapeBand", &ShapeBandPixel},
    {"chromaBloom", &ChromaBloomPixel},
    {"colorBridge", &ColorBridgePixel},
    {"heatPass", &HeatPassPixel},
    {"kaleidoscopeFold", &KaleidoscopeFoldPixel},
    {"lumaDissolve", &LumaDissolvePixel},
    {"melt", &MeltPixel},
}};

}  // namespace

TransitionFragment FindBasicPackageFragment(std::string_view packageId) {
  for (const BasicRow& row : kBasicRows) {
    if (row.id == packageId) return row.fragment;
  }
  return nullptr;
}

}  // namespace shaders::transitions::detail
