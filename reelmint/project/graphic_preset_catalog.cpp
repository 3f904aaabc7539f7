#include "reelmint/project/graphic_preset_catalog.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "reelmint/project/caption_lower_thirds.h"
#include "reelmint/project/graphic_preset_texts.h"

namespace rmt::project {
namespace {

// The builders present, by build entry. Entries missing here are made by
// preset builders and scene builders this program does not hold yet.
constexpr GraphicPresetBuildStep kBuildSteps[] = {
    {1, &CaptionPop},
    {2, &CaptionHook},
};

// The smart scenes come from the scene builders, which this program does not
// hold yet.
constexpr GraphicSceneAppender kAppendSmartScenes = nullptr;

size_t CategoryPosition(const std::vector<std::wstring>& categories, const std::wstring& category) {
  return static_cast<size_t>(std::find(categories.begin(), categories.end(), category) - categories.begin());
}

}  // namespace

std::span<const GraphicPresetBuildStep> GraphicPresetBuildSteps() { return kBuildSteps; }

std::vector<int> MissingGraphicPresetEntries() {
  std::vector<int> missing;
  for (int entry = 1; entry <= kGraphicPresetBuildEntries; ++entry) {
    bool present = std::any_of(std::begin(kBuildSteps), std::end(kBuildSteps),
                               [entry](const GraphicPresetBuildStep& step) { return step.entry == entry; });
    if (!present) missing.push_back(entry);
  }
  return missing;
}

std::vector<std::wstring> GraphicPresetCategories(const std::vector<GraphicDefinition>& list) {
  std::vector<std::wstring> categories;
  for (const GraphicDefinition& definition : list) {
    if (std::find(categories.begin(), categories.end(), definition.category) == categories.end()) {
      categories.push_back(definition.category);
    }
  }
  return categories;
}

void SortGraphicPresetsByCategory(std::vector<GraphicDefinition>& list) {
  const std::vector<std::wstring> categories = GraphicPresetCategories(list);
  std::stable_sort(list.begin(), list.end(), [&categories](const GraphicDefinition& a, const GraphicDefinition& b) {
    return CategoryPosition(categories, a.category) < CategoryPosition(categories, b.category);
  });
}

std::vector<GraphicDefinition> BuildGraphicPresetCatalog(std::span<const GraphicPresetBuildStep> steps,
                                                         GraphicSceneAppender appendScenes,
                                                         PresetFontLookup fonts) {
  std::vector<GraphicDefinition> catalog;
  {
    std::vector<GraphicDefinition> built;
    built.reserve(steps.size());
    for (const GraphicPresetBuildStep& step : steps) built.push_back(step.build(fonts));
    // Room for exactly the built presets; only the smart scenes grow the list.
    catalog.reserve(built.size());
    std::move(built.begin(), built.end(), std::back_inserter(catalog));
  }
  if (appendScenes != nullptr) appendScenes(catalog);
  SortGraphicPresetsByCategory(catalog);
  CompleteGraphicPresetTexts(catalog);
  return catalog;
}

const std::vector<GraphicDefinition>& GraphicPresetCatalog() {
  // Deliberately never destroyed: worker threads may still read entries while
  // the process exits.
  static const std::vector<GraphicDefinition>* const catalog = new std::vector<GraphicDefinition>(
      BuildGraphicPresetCatalog(GraphicPresetBuildSteps(), kAppendSmartScenes, CatalogFontLookup()));
  return *catalog;
}

}  // namespace rmt::project
