#pragma once
// The two render packages through which classic kinetic and spatial
// transitions are drawn, the renderer's lookup of any package id, and the
// mapping of a classic transition onto a package with parameter values.
// The render packages are not part of the catalogue: lists, lookup by
// FindSmartTransition and the catalogue checks never see them. Both are made
// once on first need and read from any thread afterwards.

#include <string_view>
#include <vector>

#include "reelmint/project/smart_transition_catalog.h"

namespace rmt::project {

struct Transition;

// A classic transition drawn by a package's program.
struct LegacySmartTransition {
  const TransitionPackage* package = nullptr;  // null: the type has no mapping
  std::vector<float> values;                   // one per parameter of `package`, in its order
};

// A catalogue package, else "builtinKinetic" or "builtinSpatial", else null.
const TransitionPackage* FindRenderTransitionPackage(std::string_view id);

// The package and values that draw a classic transition of `type` at `time`.
// `transition` may be null; then the kinetic and spatial moves read the
// type's defaults and the catalogue mappings the package's. Types without a
// mapping (the fades, the creative types but "Comic Panel Flip", the audio
// crossfades and the Smart Transition itself) give the empty result.
LegacySmartTransition SmartTransitionForLegacyType(TransitionType type, const Transition* transition, long long time);

}  // namespace rmt::project
