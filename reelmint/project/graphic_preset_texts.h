#pragma once
// The explanatory texts of the built-in presets: a description for every
// preset whose builder leaves it empty, and one sentence per parameter saying
// what it changes.

#include <string>
#include <vector>

#include "reelmint/project/graphic_definition.h"

namespace rmt::project {

// The catalogue's description of the preset with the definition's presetId
// (compared exactly); empty when it has none.
std::wstring PackageIntent(const GraphicDefinition& definition);

// The sentence for one parameter of the definition, chosen by the parameter's
// id, else built from its type around its label. An "accent" parameter's
// sentence depends on what the definition's bindings drive with it.
std::wstring ParameterDetail(const GraphicDefinition& definition, const GraphicParameterDefinition& parameter);

// Fills every empty description from PackageIntent and replaces the detail
// of every parameter with ParameterDetail, entry by entry.
void CompleteGraphicPresetTexts(std::vector<GraphicDefinition>& catalog);

}  // namespace rmt::project
