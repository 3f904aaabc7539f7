#include "reelmint/project/graphic_definition_json.h"

#include <gtest/gtest.h>

#include "reelmint/project/graphic_authoring_json.h"
#include "reelmint/project/graphic_definition.h"
#include "reelmint/project/tests/json_test_values.h"

namespace rmt::project {
namespace {

using zo::platform::Json;

// A definition the validation accepts, with seeded names, times and numbers.
GraphicDefinition MakeDefinition(uint32_t seed) {
  testing::ValueSource values(seed);
  GraphicDefinition d;
  d.id = 40 + seed;
  d.presetId = "lower-third.simple";
  d.presetVersion = static_cast<uint32_t>(values.Int(1, 1000000));
  d.sourceHash = std::string(64, 'a');
  d.name = L"Name " + values.Text();
  d.description = values.Flag() ? values.Text() : L"";
  d.category = values.Text();
  d.canvasWidth = values.Int(1, 16384);
  d.canvasHeight = values.Int(1, 16384);
  d.fit = values.Flag() ? GraphicFitMode::Stretch : GraphicFitMode::Fit;
  d.fitAnchor = static_cast<GraphicFitAnchor>(values.Int(0, 8));
  d.defaultDuration = 254016000000LL * values.Int(2, 10);
  d.introDuration = 254016000000LL / 2;
  d.outroDuration = 254016000000LL / 4;
  GraphicFontAsset font{"inter", L"Inter", "fonts/inter.ttf", std::string(64, 'b'), "OFL-1.1", "(c)", "https://x",
                        {"Latn", "Cyrl"}};
  d.fonts.push_back(font);
  GraphicSoundCue cue{"whoosh", L"Whoosh", "swish", "", 254016000000LL, -3.5};
  d.sounds.push_back(cue);
  GraphicParameterDefinition text;
  text.id = "title";
  text.label = L"Title";
  text.detail = values.Flag() ? L"shown big" : L"";
  text.type = GraphicParameterType::Text;
  text.defaultValue.type = GraphicParameterType::Text;
  text.defaultValue.text = L"Hello";
  d.parameters.push_back(text);
  GraphicParameterDefinition choice;
  choice.id = "mode";
  choice.label = L"Mode";
  choice.type = GraphicParameterType::Choice;
  choice.defaultValue.type = GraphicParameterType::Choice;
  choice.choices = {L"One", L"Two"};
  d.parameters.push_back(choice);
  if (values.Flag()) d.frameRate = {30, 1};
  d.frameQuantize = values.Flag();
  if (values.Flag()) d.stageColor = {1, 1, 1, 0.5f};
  if (values.Flag()) d.labels = {{L"in", 0}, {L"out", 254016000000LL}};
  if (values.Flag()) {
    GraphicNode group;
    group.id = "g";
    group.name = values.Text() + L"G";
    group.transform.positionX = values.Curve();
    GraphicNode text;
    text.id = "t";
    text.parentId = "g";
    text.name = L"T";
    text.kind = GraphicNodeKind::Text;
    text.text.text = values.Text();
    text.text.fontAssetId = "inter";
    text.text.size = values.Curve();
    GraphicNode path;
    path.id = "p";
    path.name = L"P";
    path.kind = GraphicNodeKind::Path;
    path.path.contours.push_back({values.Curve(), values.Curve(), values.Flag(), {GraphicPathSegment{}}});
    d.nodes = {group, text, path};
    d.bindings.push_back({"title", "t", "text", 1, 0});
    if (values.Flag()) {
      d.authoring.layers.push_back({"g", values.Int(0, 9), values.Flag()});
      d.authoring.matchPoints.push_back({"p", L"M", 0, 10, values.Number(), 1, 2, 3});
      d.authoring.grid.spacing = 12;
    }
  }
  return d;
}

TEST(GraphicDefinitionJson, SeededRoundTrips) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const GraphicDefinition d = MakeDefinition(seed);
    std::string error;
    ASSERT_TRUE(ValidateGraphicDefinition(d, &error)) << seed << " " << error;
    const Json json = SerializeGraphicDefinition(d);
    GraphicDefinition back;
    ASSERT_TRUE(DeserializeGraphicDefinition(json, &back, &error)) << seed << " " << error;
    EXPECT_EQ(back, d) << seed;
    EXPECT_EQ(json.Has("description"), !d.description.empty());
    EXPECT_EQ(json.Has("frameRate"), d.frameRate.num != 0);
    EXPECT_EQ(json.Has("stageColor"), d.stageColor.a != 1);
    EXPECT_EQ(json.Has("labels"), !d.labels.empty());
    EXPECT_EQ(json.Has("authoring"), !d.authoring.Empty());
    EXPECT_EQ(json["nodes"].Size(), d.nodes.size());
    EXPECT_EQ(json["parameters"][size_t{0}].Has("detail"), !d.parameters[0].detail.empty());
  }
}

TEST(GraphicDefinitionJson, RefusalsAndDefaults) {
  const Json base = SerializeGraphicDefinition(MakeDefinition(7));
  struct Case {
    const char* key;
    Json value;
    const char* message;  // nullptr: reads
  };
  const Json gridAuthoring = [] {
    GraphicAuthoring authoring;
    authoring.grid.visible = true;
    return GraphicAuthoringJson(authoring);
  }();
  const Case cases[] = {
      {"canvasWidth", Json(16384), nullptr},
      {"canvasWidth", Json(16385), "A Graphic definition has invalid canvas dimensions."},
      {"canvasWidth", Json(0), "A Graphic definition has invalid canvas dimensions."},
      {"presetVersion", Json(int64_t{4294967295}), nullptr},
      {"presetVersion", Json(int64_t{4294967296}),
       "A Graphic definition has a preset version outside the range a project can hold."},
      {"presetVersion", Json(-1), "A Graphic definition has a preset version outside the range a project can hold."},
      {"sounds", Json("none"), nullptr},
      {"fonts", Json("none"), "A Graphic definition is missing a required collection."},
      {"fit", Json(1), nullptr},
      {"fitAnchor", Json("middle"), nullptr},
      {"frameQuantize", Json(1), "A Graphic frame quantize flag is invalid."},
      {"frameQuantize", Json(false), nullptr},
      {"labels", Json(3), "Graphic labels must be an array."},
      {"id", Json(-2), "A Graphic definition has a negative id, which is not an id."},
      {"nodes", Json(Json::Array{Json::MakeObject()}), "A Graphic node has an invalid kind."},
      {"nodes", Json::MakeObject(), "A Graphic definition is missing a required collection."},
      {"authoring", Json::MakeObject(), nullptr},
      {"authoring", Json(1), "A Graphic definition's authoring state is invalid."},
      {"authoring", gridAuthoring, nullptr},
  };
  for (const Case& c : cases) {
    Json json = base;
    json.Set(c.key, c.value);
    GraphicDefinition out;
    out.name = L"untouched";
    std::string error;
    const bool ok = DeserializeGraphicDefinition(json, &out, &error);
    if (c.message == nullptr) {
      EXPECT_TRUE(ok) << c.key << ": " << error;
    } else {
      EXPECT_FALSE(ok) << c.key;
      EXPECT_EQ(error, c.message) << c.key;
      EXPECT_EQ(out.name, L"untouched");
    }
  }
  Json json = base;
  json.Set("fitAnchor", "middle");
  json.Set("fit", "Stretch");
  GraphicDefinition out;
  ASSERT_TRUE(DeserializeGraphicDefinition(json, &out, nullptr));
  EXPECT_EQ(out.fitAnchor, GraphicFitAnchor::Center);
  EXPECT_EQ(out.fit, GraphicFitMode::Fit);

  // Labels: time 2.6 reads as 3, a text time fails; a binding without scale reads 1.
  json = base;
  Json label = Json::MakeObject();
  label.Set("name", "a");
  label.Set("time", 2.6);
  json.Set("labels", Json(Json::Array{label}));
  ASSERT_TRUE(DeserializeGraphicDefinition(json, &out, nullptr));
  EXPECT_EQ(out.labels.at(0).time, 3);
  label.Set("time", "3");
  json.Set("labels", Json(Json::Array{label}));
  std::string error;
  EXPECT_FALSE(DeserializeGraphicDefinition(json, &out, &error));
  EXPECT_EQ(error, "A Graphic label is invalid.");

  json = base;
  Json parameter = json["parameters"][size_t{0}];
  Json withoutDefault = Json::MakeObject();
  for (const auto& [key, value] : parameter.AsObject()) {
    if (key != "defaultValue") withoutDefault.Set(key, value);
  }
  json.Set("parameters", Json(Json::Array{withoutDefault}));
  EXPECT_FALSE(DeserializeGraphicDefinition(json, &out, &error));
  EXPECT_EQ(error, "Expected a Graphic parameter value object.");
  EXPECT_FALSE(DeserializeGraphicDefinition(Json(3), &out, &error));
  EXPECT_EQ(error, "Expected a Graphic definition object.");
}

}  // namespace
}  // namespace rmt::project

namespace rmt::project {
namespace {

TEST(GraphicAuthoringJson, WritesOnlyChangedStatesAndReadsThemBack) {
  EXPECT_TRUE(GraphicAuthoringJson(GraphicAuthoring{}).IsNull());
  GraphicAuthoring grid;
  grid.grid.visible = true;
  const Json json = GraphicAuthoringJson(grid);
  EXPECT_EQ(json["layers"], Json(Json::Array{}));
  EXPECT_EQ(json["onion"]["framesBefore"], Json(2));
  EXPECT_FALSE(json["onion"].Has("anchor"));

  GraphicAuthoring full;
  full.layers = {{"n1", 3, true}};
  full.guides = {{GraphicGuideOrientation::Vertical, 12.5}, {GraphicGuideOrientation::Horizontal, -4}};
  full.grid.snap = true;
  full.grid.spacing = 7.5;
  full.grid.majorEvery = 4;
  full.onion.enabled = true;
  full.onion.anchor = 0;
  full.matchPoints = {{"path", L"M\u00e9", 1, 2, 0.5, 0.25, 3, 4}};
  full.guideLinks = {{"g", "t"}};
  const Json written = GraphicAuthoringJson(full);
  EXPECT_EQ(written["onion"]["anchor"], Json(0));
  EXPECT_EQ(written["guides"][size_t{0}]["orientation"], Json("vertical"));
  GraphicAuthoring back;
  ASSERT_TRUE(ReadGraphicAuthoring(written, &back, nullptr));
  EXPECT_EQ(back, full);

  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {R"({"layers":1})", "A Graphic definition's authoring state is invalid."},
      {R"({"grid":[]})", "A Graphic definition's authoring state is invalid."},
      {R"({"layers":[1]})", "A Graphic layer's authoring state is invalid."},
      {R"({"guides":[{"orientation":"diagonal","position":1}]})", "A Graphic ruler guide is invalid."},
      {R"({"onion":{"anchor":"3"}})", "A Graphic onion skin anchor is invalid."},
      {R"({"matchPoints":[2]})", "A Graphic Match Point is invalid."},
      {R"({"guideLinks":[null]})", "A Graphic guide link is invalid."},
  };
  for (const Case& c : cases) {
    Json value;
    ASSERT_TRUE(Json::Parse(c.text, &value));
    std::string error;
    EXPECT_FALSE(ReadGraphicAuthoring(value, &back, &error)) << c.text;
    EXPECT_EQ(error, c.message) << c.text;
  }
  Json value;
  ASSERT_TRUE(Json::Parse(R"({"layers":[{"color":12}],"grid":{"majorEvery":999999999},"onion":{"framesAfter":99999999}})",
                          &value));
  ASSERT_TRUE(ReadGraphicAuthoring(value, &back, nullptr));
  EXPECT_EQ(back.layers.at(0).color, 0);
  EXPECT_EQ(back.grid.majorEvery, 100000);
  EXPECT_EQ(back.onion.framesAfter, 1000000);
}

}  // namespace
}  // namespace rmt::project
