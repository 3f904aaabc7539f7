#pragma once
// The process-wide list of built-in motion-graphic presets. It is built on
// first use: every preset builder in build order, then the smart scenes, then
// a stable ordering by category (categories in order of first appearance),
// then the description and parameter-detail completion. It never changes
// afterwards and is never destroyed, so any thread may read it, and keep
// references into it, for the rest of the process.
//
// Entries carry id 0: placing a preset copies it and gives the copy a project
// id.

#include <span>
#include <string>
#include <vector>

#include "reelmint/project/graphic_definition.h"
#include "reelmint/project/graphic_preset_pattern.h"

namespace rmt::project {

// Presets built before the smart scenes are appended.
inline constexpr int kGraphicPresetBuildEntries = 101;

// Makes one complete preset; fails only by throwing.
using GraphicPresetBuilder = GraphicDefinition (*)(PresetFontLookup fonts);

// One build entry (counted from 1) and the builder that makes it.
struct GraphicPresetBuildStep {
  int entry = 0;
  GraphicPresetBuilder build = nullptr;
};

// Appends the smart scenes to the end of the list.
using GraphicSceneAppender = void (*)(std::vector<GraphicDefinition>& list);

// The build steps this program holds, in build order.
std::span<const GraphicPresetBuildStep> GraphicPresetBuildSteps();

// The build entries (1 to kGraphicPresetBuildEntries) that no step of
// GraphicPresetBuildSteps makes, in increasing order.
std::vector<int> MissingGraphicPresetEntries();

// The distinct categories of the list in order of first appearance.
std::vector<std::wstring> GraphicPresetCategories(const std::vector<GraphicDefinition>& list);

// Stable sort by the position of each entry's category in
// GraphicPresetCategories of the list.
void SortGraphicPresetsByCategory(std::vector<GraphicDefinition>& list);

// The whole build from the given steps: runs them in order, appends the smart
// scenes when `appendScenes` is not null, orders by category and completes
// the texts. A builder's exception propagates and nothing is kept.
std::vector<GraphicDefinition> BuildGraphicPresetCatalog(std::span<const GraphicPresetBuildStep> steps,
                                                         GraphicSceneAppender appendScenes,
                                                         PresetFontLookup fonts);

// The catalogue, built from GraphicPresetBuildSteps on the first call; every
// call returns the same list. Concurrent first callers wait for one build; a
// build that throws leaves it unbuilt for the next call.
const std::vector<GraphicDefinition>& GraphicPresetCatalog();

}  // namespace rmt::project
