#include "reelmint/project/graphic_preset_catalog.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <thread>

#include "reelmint/project/graphic_resolution.h"
#include "reelmint/project/tests/preset_test_fonts.h"

namespace rmt::project {
namespace {

GraphicDefinition Fake(const char* presetId, const wchar_t* category) {
  GraphicDefinition definition;
  definition.presetId = presetId;
  definition.name = L"Fake";
  definition.category = category;
  return definition;
}

std::vector<std::string> Ids(const std::vector<GraphicDefinition>& list) {
  std::vector<std::string> ids;
  for (const GraphicDefinition& definition : list) ids.push_back(definition.presetId);
  return ids;
}

TEST(GraphicPresetCatalogTest, BuildsInOrderThenSortsStablyByFirstAppearanceOfCategory) {
  static std::vector<std::string> calls;
  calls.clear();
  const GraphicPresetBuildStep steps[] = {
      {1, [](PresetFontLookup) { calls.push_back("a1"); return Fake("a1", L"Lower Thirds"); }},
      {2, [](PresetFontLookup) { calls.push_back("b1"); return Fake("b1", L"Typography"); }},
      {3, [](PresetFontLookup) { calls.push_back("a2"); return Fake("a2", L"Lower Thirds"); }},
      {4, [](PresetFontLookup) { calls.push_back("c1"); return Fake("c1", L"Callouts"); }},
      // Same text as an earlier category but one code unit longer: a category of its own.
      {5, [](PresetFontLookup) { calls.push_back("b2"); return Fake("b2", L"Typography "); }},
      {6, [](PresetFontLookup) { calls.push_back("b3"); return Fake("b3", L"Typography"); }},
  };
  const GraphicSceneAppender scenes = [](std::vector<GraphicDefinition>& list) {
    calls.push_back("scenes");
    EXPECT_EQ(Ids(list), (std::vector<std::string>{"a1", "b1", "a2", "c1", "b2", "b3"}));
    list.push_back(Fake("scene-first", L"Smart Scenes"));
    list.push_back(Fake("scene-late", L"Callouts"));
  };
  std::vector<GraphicDefinition> catalog = BuildGraphicPresetCatalog(steps, scenes, &FixtureFont);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a2", "c1", "b2", "b3", "scenes"}));
  EXPECT_EQ(Ids(catalog),
            (std::vector<std::string>{"a1", "a2", "b1", "b3", "c1", "scene-late", "b2", "scene-first"}));
  EXPECT_EQ(GraphicPresetCategories(catalog),
            (std::vector<std::wstring>{L"Lower Thirds", L"Typography", L"Callouts", L"Typography ", L"Smart Scenes"}));
}

TEST(GraphicPresetCatalogTest, BuildersGetTheFontLookupAndTextsAreCompletedAfterTheSort) {
  const GraphicPresetBuildStep steps[] = {
      {1, [](PresetFontLookup fonts) {
         GraphicDefinition definition = Fake("caption-hook", L"Lower Thirds");
         definition.fonts.push_back(*fonts("inter"));
         GraphicParameterDefinition parameter;
         parameter.id = "size";
         parameter.type = GraphicParameterType::Number;
         parameter.label = L"Size";
         parameter.detail = L"from the builder";
         definition.parameters.push_back(parameter);
         return definition;
       }},
      {2, [](PresetFontLookup) {
         GraphicDefinition definition = Fake("caption-pop", L"Typography");
         definition.description = L"Its own.";
         return definition;
       }},
  };
  std::vector<GraphicDefinition> catalog = BuildGraphicPresetCatalog(steps, nullptr, &FixtureFont);
  ASSERT_EQ(catalog.size(), 2u);
  EXPECT_EQ(catalog[0].fonts[0].id, "inter");
  EXPECT_EQ(catalog[0].description, L"An attention-first lower third for a short hook with a supporting line.");
  EXPECT_EQ(catalog[0].parameters[0].detail, L"Controls Size across the authored range.");
  EXPECT_EQ(catalog[1].description, L"Its own.");
}

TEST(GraphicPresetCatalogTest, BuilderFailurePropagatesAndTheNextBuildStartsOver) {
  static int attempts = 0;
  attempts = 0;
  const GraphicPresetBuildStep steps[] = {
      {1, [](PresetFontLookup) { return Fake("a", L"A"); }},
      {2, [](PresetFontLookup) -> GraphicDefinition {
         if (++attempts == 1) throw std::runtime_error("out of resources");
         return Fake("b", L"B");
       }},
  };
  EXPECT_THROW(BuildGraphicPresetCatalog(steps, nullptr, &FixtureFont), std::runtime_error);
  EXPECT_EQ(Ids(BuildGraphicPresetCatalog(steps, nullptr, &FixtureFont)), (std::vector<std::string>{"a", "b"}));
}

TEST(GraphicPresetCatalogTest, CatalogueIsOneSharedListOfTheBuildersPresent) {
  const std::vector<GraphicDefinition>* seen[4] = {};
  {
    std::vector<std::jthread> threads;
    for (auto& slot : seen) threads.emplace_back([&slot] { slot = &GraphicPresetCatalog(); });
  }
  const std::vector<GraphicDefinition>& catalog = GraphicPresetCatalog();
  for (const auto* list : seen) EXPECT_EQ(list, &catalog);
  const GraphicDefinition* first = catalog.data();
  EXPECT_EQ(GraphicPresetCatalog().data(), first);

  // Every entry but the two caption lower thirds still lacks its builder.
  std::vector<int> missing;
  for (int entry = 3; entry <= kGraphicPresetBuildEntries; ++entry) missing.push_back(entry);
  EXPECT_EQ(MissingGraphicPresetEntries(), missing);
  ASSERT_GE(catalog.size(), 2u);
  EXPECT_EQ(catalog[0].presetId, "caption-pop");
  EXPECT_EQ(catalog[1].presetId, "caption-hook");

  std::set<std::string> ids;
  for (const GraphicDefinition& entry : catalog) {
    EXPECT_TRUE(ids.insert(entry.presetId).second) << entry.presetId;
    EXPECT_EQ(entry.id, 0u);
    EXPECT_FALSE(entry.name.empty());
    EXPECT_FALSE(entry.category.empty());
    EXPECT_FALSE(entry.description.empty()) << entry.presetId;
    for (const GraphicParameterDefinition& parameter : entry.parameters) EXPECT_FALSE(parameter.detail.empty());
  }
}

// A built-in preset has no project id; once a project gives its copy one, the
// copy must pass validation and resolve at every point of its timeline.
TEST(GraphicPresetCatalogTest, EveryEntryCopiedWithAProjectIdValidatesAndResolves) {
  std::vector<GraphicDefinition> catalog =
      BuildGraphicPresetCatalog(GraphicPresetBuildSteps(), nullptr, &FixtureFont);
  ASSERT_EQ(catalog.size(), GraphicPresetBuildSteps().size());
  std::set<std::string> hashes;
  for (const GraphicDefinition& entry : catalog) {
    std::string error;
    EXPECT_FALSE(ValidateGraphicDefinition(entry, &error)) << entry.presetId;
    EXPECT_TRUE(hashes.insert(entry.sourceHash).second) << entry.presetId;

    GraphicDefinition copy = entry;
    copy.id = 41;
    ASSERT_TRUE(ValidateGraphicDefinition(copy, &error)) << entry.presetId << ": " << error;
    GraphicInstance instance;
    instance.definitionId = 41;
    for (long long time : {0LL, copy.introDuration / 2, copy.introDuration, copy.defaultDuration}) {
      std::vector<GraphicNode> nodes;
      ASSERT_TRUE(ResolveGraphicNodes(copy, instance, time, &nodes, &error)) << entry.presetId << ": " << error;
      EXPECT_EQ(nodes.size(), copy.nodes.size());
    }
  }
}

}  // namespace
}  // namespace rmt::project
