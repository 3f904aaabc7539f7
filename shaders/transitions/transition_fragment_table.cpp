#include <array>

#include "shaders/transitions/transition_fragment.h"

namespace shaders::transitions {
namespace {

constexpr std::array<std::string_view, 76> kPackageIds = {
    "glassSlide",     "paperBurn",     "filmBurn",       "plasticBurn",   "dvSplice",       "tapeHandoff",
    "phosphorVeil",   "archiveGate",   "projectorAdvance", "glassDissolve", "silverBurn",    "raySweep",
    "builtinSpatial", "builtinKinetic", "dissolve",      "wipe",          "shapeBand",      "chromaBloom",
    "colorBridge",    "heatPass",      "kaleidoscopeFold", "lumaDissolve", "melt",           "channelChange",
    "crtCollapse",    "uhfDialSpin",   "verticalRoll",   "signalDropout", "degaussSwap",    "slideCarousel",
    "lensRevolver",   "gateFlare",     "imageCircle",    "filterSlide",   "anamorphicPull", "catchCut",
    "dualCanvas",     "exposureSlam",  "panelSpread",    "freezeBeat",    "corridorFold",   "thresholdShift",
    "bureauStamp",    "stutterCut",    "rewindBridge",   "facetFracture", "lightBurn",      "doublePlate",
    "spiralGate",     "strandDraw",    "chapterSmash",   "safeCircle",    "fogFront",       "horrorFlash",
    "timefall",       "snapshotHold",  "concreteIris",   "timeSkip",      "springPush",     "glideSweep",
    "scaleRelay",     "scaleRetreat",  "elasticArc",     "tiltDissolve",  "stretchFlow",    "squeezeRelease",
    "rippleDrift",    "lensDrift",     "cornerLift",     "ribbonFlow",    "focusPull",      "veilSweep",
    "contourFlow",    "frameBloom",    "prismSweep",     "sliceCascade",
};

std::array<TransitionFragmentRow, kPackageIds.size()> BuildTable() {
  std::array<TransitionFragmentRow, kPackageIds.size()> rows{};
  for (std::size_t i = 0; i < kPackageIds.size(); ++i) {
    const std::string_view id = kPackageIds[i];
    TransitionFragment fragment = detail::FindBasicPackageFragment(id);
    if (fragment == nullptr) fragment = detail::FindAnalogPackageFragment(id);
    if (fragment == nullptr) fragment = detail::FindCinematicPackageFragment(id);
    rows[i] = {id, fragment};
  }
  return rows;
}

}  // namespace

std::span<const TransitionFragmentRow> TransitionFragmentTable() {
  static const std::array<TransitionFragmentRow, kPackageIds.size()> table = BuildTable();
  return table;
}

TransitionFragment FindTransitionFragment(std::string_view packageId) {
  for (const TransitionFragmentRow& row : TransitionFragmentTable()) {
    if (row.packageId == packageId) return row.fragment;
  }
  return nullptr;
}

}  // namespace shaders::transitions
