#include "reelmint/project/graphic_preset_texts.h"

#include <gtest/gtest.h>

namespace rmt::project {
namespace {

GraphicParameterDefinition Parameter(std::string id, GraphicParameterType type, std::wstring label) {
  GraphicParameterDefinition parameter;
  parameter.id = std::move(id);
  parameter.type = type;
  parameter.label = std::move(label);
  return parameter;
}

GraphicDefinition WithAccentBoundTo(std::initializer_list<const char*> properties) {
  GraphicDefinition definition;
  for (const char* property : properties) definition.bindings.push_back({"accent", "node", property, 1, 0});
  // A binding of another parameter never counts for "accent".
  definition.bindings.push_back({"size", "node", "text.emphasis-color", 1, 0});
  return definition;
}

TEST(GraphicPresetTextsTest, DetailFromTheTypeAroundTheLabel) {
  struct Case {
    GraphicParameterType type;
    const wchar_t* label;
    const wchar_t* detail;
  };
  const Case cases[] = {
      {GraphicParameterType::Text, L"Headline", L"Sets the text shown for Headline."},
      {GraphicParameterType::Number, L"Headline Size", L"Controls Headline Size across the authored range."},
      {GraphicParameterType::Color, L"", L"Sets the color used for ."},
      {GraphicParameterType::Toggle, L"Show Plate", L"Shows or hides the elements controlled by Show Plate."},
      {GraphicParameterType::Choice, L"Style", L"Selects the authored Style treatment."},
      {GraphicParameterType::Point, L" spot ", L"Positions the elements controlled by  spot ."},
      {GraphicParameterType::Sound, L"Hit", L"Chooses the sound played for Hit."},
      {GraphicParameterType::Media, L"Picture", L"Supplies the media shown in the Picture slot."},
      {static_cast<GraphicParameterType>(42), L"Odd", L"Controls Odd."},
  };
  const GraphicDefinition definition;
  for (const Case& c : cases) {
    EXPECT_EQ(ParameterDetail(definition, Parameter("x", c.type, c.label)), c.detail) << c.detail;
  }
}

TEST(GraphicPresetTextsTest, SpecialIdsWinOverTheTypeAndCompareExactly) {
  const GraphicDefinition definition;
  struct Case {
    const char* id;
    GraphicParameterType type;
    const wchar_t* detail;
  };
  const Case cases[] = {
      {"wave-word", GraphicParameterType::Text, L"Chooses the word that receives the authored emphasis treatment."},
      {"sound", GraphicParameterType::Sound, L"The click or hit that plays as the line types. None is silent."},
      {"v-align", GraphicParameterType::Choice, L"Places the line's box top, middle, or bottom inside the margins."},
      {"Accent", GraphicParameterType::Color, L"Sets the color used for L."},
      {"accent ", GraphicParameterType::Color, L"Sets the color used for L."},
      {"Sound", GraphicParameterType::Sound, L"Chooses the sound played for L."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParameterDetail(definition, Parameter(c.id, c.type, L"L")), c.detail) << c.id;
  }
}

TEST(GraphicPresetTextsTest, AccentDetailFollowsWhatItDrives) {
  const GraphicParameterDefinition accent = Parameter("accent", GraphicParameterType::Color, L"Accent");
  EXPECT_EQ(ParameterDetail(WithAccentBoundTo({"fill.color"}), accent), L"Sets the package's accent color.");
  EXPECT_EQ(ParameterDetail(WithAccentBoundTo({}), accent), L"Sets the package's accent color.");
  EXPECT_EQ(ParameterDetail(WithAccentBoundTo({"text.emphasis-color"}), accent), L"Sets the emphasized text color.");
  EXPECT_EQ(ParameterDetail(WithAccentBoundTo({"text.emphasis-color", "fill.color"}), accent),
            L"Sets the emphasized text and the package's accent furniture.");
  EXPECT_EQ(ParameterDetail(WithAccentBoundTo({"text.emphasis-colors"}), accent), L"Sets the package's accent color.");
}

TEST(GraphicPresetTextsTest, CompletionFillsOnlyEmptyDescriptionsAndReplacesEveryDetail) {
  std::vector<GraphicDefinition> list(4);
  list[0].presetId = "caption-pop";
  list[1].presetId = "chapter-ledger";
  list[1].description = L"Set by its builder.";
  list[2].presetId = "Caption-Pop";
  list[3].presetId = "writer-card";  // no row: its builder sets the text
  list[0].parameters.push_back(Parameter("line", GraphicParameterType::Text, L"Line"));
  list[0].parameters.back().detail = L"stale";
  CompleteGraphicPresetTexts(list);
  EXPECT_EQ(list[0].description, L"A compact lower third that pops a short name or reaction into view.");
  EXPECT_EQ(list[0].parameters[0].detail, L"Sets the text shown for Line.");
  EXPECT_EQ(list[1].description, L"Set by its builder.");
  EXPECT_EQ(list[2].description, L"");
  EXPECT_EQ(list[3].description, L"");
  GraphicDefinition last;
  last.presetId = "chapter-ledger";
  EXPECT_EQ(PackageIntent(last), L"A documentary chapter ledger for a section title and contextual details.");
}

}  // namespace
}  // namespace rmt::project
