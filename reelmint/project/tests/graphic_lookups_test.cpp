#include "reelmint/project/graphic_lookups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rmt::project {
namespace {

GraphicParameterDefinition Parameter(const char* id, GraphicParameterType type) {
  GraphicParameterDefinition p;
  p.id = id;
  p.label = L"L";
  p.type = type;
  p.defaultValue.type = type;
  return p;
}

GraphicNode Node(const char* id, GraphicNodeKind kind, const char* parent = "") {
  GraphicNode n;
  n.id = id;
  n.kind = kind;
  n.parentId = parent;
  return n;
}

GraphicParameterOverride Override(const char* id, GraphicParameterValue value) { return {id, std::move(value)}; }

TEST(GraphicLookupsTest, FindsTakeTheFirstMatch) {
  GraphicDefinition d;
  d.parameters = {Parameter("a", GraphicParameterType::Text), Parameter("a", GraphicParameterType::Number)};
  d.nodes = {Node("n", GraphicNodeKind::Text), Node("n", GraphicNodeKind::Path)};
  d.fonts.resize(2);
  d.fonts[0].id = d.fonts[1].id = "f";
  d.fonts[1].family = L"B";
  GraphicInstance instance;
  GraphicParameterValue one;
  one.text = L"1";
  GraphicParameterValue two;
  two.text = L"2";
  instance.overrides = {Override("a", one), Override("a", two)};
  ASSERT_NE(FindGraphicParameter(d, "a"), nullptr);
  EXPECT_EQ(FindGraphicParameter(d, "a"), &d.parameters[0]);
  EXPECT_EQ(FindGraphicNode(d, "n"), &d.nodes[0]);
  EXPECT_EQ(FindGraphicFont(d, "f"), &d.fonts[0]);
  EXPECT_EQ(FindGraphicOverride(instance, "a"), &instance.overrides[0]);
  EXPECT_EQ(FindGraphicParameter(d, "A"), nullptr);
  EXPECT_EQ(FindGraphicNode(d, ""), nullptr);
  EXPECT_EQ(FindGraphicFont(d, "g"), nullptr);
  EXPECT_EQ(FindGraphicOverride(instance, "b"), nullptr);
}

TEST(GraphicLookupsTest, FiniteCurveRule) {
  const double inf = std::numeric_limits<double>::infinity();
  zo::Curve ok;
  ok.SetKey(0, 1, zo::Interpolation::Bezier);
  ok.SetKey(10, 2, zo::Interpolation::Hold);
  EXPECT_TRUE(IsFiniteCurve(ok));
  zo::Curve sameTick = ok;
  sameTick.keys[1].time = 0;  // written past SetKey, as a file could
  EXPECT_FALSE(IsFiniteCurve(sameTick));
  zo::Curve badHandle = ok;
  badHandle.keys[0].inHandleX = inf;
  EXPECT_FALSE(IsFiniteCurve(badHandle));
  zo::Curve badValue = ok;
  badValue.keys[1].value = std::nan("");
  EXPECT_FALSE(IsFiniteCurve(badValue));
  EXPECT_FALSE(IsFiniteCurve(zo::Curve{-inf, {}}));
}

TEST(GraphicLookupsTest, RemoveGraphicAudio) {
  GraphicDefinition silent;
  silent.parameters = {Parameter("t", GraphicParameterType::Text)};
  silent.bindings = {{"t", "n", "text"}};
  const GraphicDefinition before = silent;
  EXPECT_FALSE(RemoveGraphicAudio(silent));
  EXPECT_EQ(silent, before);

  GraphicDefinition d;
  d.parameters = {Parameter("s", GraphicParameterType::Sound), Parameter("t", GraphicParameterType::Text),
                  Parameter("m", GraphicParameterType::Media)};
  d.bindings = {{"s", "n", "visible"}, {"t", "n", "text"}, {"s", "n", "opacity"}};
  EXPECT_TRUE(RemoveGraphicAudio(d));
  ASSERT_EQ(d.parameters.size(), 2u);
  EXPECT_EQ(d.parameters[0].id, "t");
  EXPECT_EQ(d.parameters[1].id, "m");
  ASSERT_EQ(d.bindings.size(), 1u);
  EXPECT_EQ(d.bindings[0].parameterId, "t");

  GraphicDefinition cuesOnly;
  cuesOnly.sounds.push_back({"c", L"C", "s", "", 0, 0});
  EXPECT_TRUE(RemoveGraphicAudio(cuesOnly));
  EXPECT_TRUE(cuesOnly.sounds.empty());
}

TEST(GraphicLookupsTest, EffectiveMediaAndSlots) {
  GraphicDefinition d;
  GraphicParameterDefinition media = Parameter("m", GraphicParameterType::Media);
  media.group = L"G";
  media.defaultValue.mediaId = 0;
  d.parameters = {Parameter("t", GraphicParameterType::Text), media, Parameter("empty", GraphicParameterType::Media)};
  GraphicNode second = Node("v2", GraphicNodeKind::Video);
  second.video.parameterId = "m";
  GraphicNode first = Node("v1", GraphicNodeKind::Video);
  first.video.parameterId = "m";
  first.video.fit = GraphicVideoFit::Contain;
  GraphicNode notVideo = Node("r", GraphicNodeKind::Rectangle);
  notVideo.video.parameterId = "m";
  d.nodes = {notVideo, first, second};

  GraphicInstance instance;
  GraphicParameterValue wrongType;
  wrongType.type = GraphicParameterType::Text;
  wrongType.mediaId = 99;
  instance.overrides = {Override("empty", wrongType)};
  // A media override of another type leaves the default.
  EXPECT_EQ(EffectiveGraphicMedia(d, instance, "empty"), GraphicMediaReference{});
  GraphicParameterValue placed;
  placed.type = GraphicParameterType::Media;
  placed.mediaId = 7;
  placed.sourceIn = 10;
  placed.sourceOut = 20;
  instance.overrides.push_back(Override("m", placed));
  EXPECT_EQ(EffectiveGraphicMedia(d, instance, "m"), (GraphicMediaReference{7, 10, 20}));
  EXPECT_EQ(EffectiveGraphicMedia(d, instance, "t"), GraphicMediaReference{});
  EXPECT_EQ(EffectiveGraphicMedia(d, instance, "none"), GraphicMediaReference{});

  const std::vector<GraphicMediaSlot> slots = GraphicMediaSlots(d, instance);
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_EQ(slots[0], (GraphicMediaSlot{"m", L"L", L"G", "v1", GraphicVideoFit::Contain, {7, 10, 20}}));
  EXPECT_EQ(slots[1], (GraphicMediaSlot{"empty", L"L", L"", "", GraphicVideoFit::Cover, {}}));
  EXPECT_TRUE(GraphicMediaSlots(GraphicDefinition{}, instance).empty());
}

TEST(GraphicLookupsTest, EffectiveSoundId) {
  GraphicDefinition d;
  GraphicParameterDefinition sound = Parameter("s", GraphicParameterType::Sound);
  sound.defaultValue.sound = "default-hit";
  d.parameters = {sound, Parameter("t", GraphicParameterType::Text)};
  const GraphicSoundCue plain{"c", L"C", "own", "", 0, 0};
  const GraphicSoundCue viaSound{"c", L"C", "own", "s", 0, 0};
  const GraphicSoundCue viaText{"c", L"C", "own", "t", 0, 0};
  const GraphicSoundCue viaMissing{"c", L"C", "own", "x", 0, 0};
  GraphicInstance none;
  GraphicInstance silenced;
  GraphicParameterValue empty;
  empty.type = GraphicParameterType::Sound;
  silenced.overrides = {Override("s", empty)};
  EXPECT_EQ(EffectiveGraphicSoundId(d, none, plain), "own");
  EXPECT_EQ(EffectiveGraphicSoundId(d, none, viaSound), "default-hit");
  EXPECT_EQ(EffectiveGraphicSoundId(d, silenced, viaSound), "");
  EXPECT_EQ(EffectiveGraphicSoundId(d, none, viaText), "own");
  EXPECT_EQ(EffectiveGraphicSoundId(d, none, viaMissing), "own");
}

TEST(GraphicLookupsTest, PlaceCanvas) {
  struct Case {
    GraphicFitMode fit;
    int anchor;
    int32_t width, height;
    GraphicCanvasPlacement expected;
  };
  const Case cases[] = {
      {GraphicFitMode::Fit, 4, 1280, 720, {2.0 / 3.0, 2.0 / 3.0, 0, 0}},
      {GraphicFitMode::Fit, 4, 1080, 1080, {0.5625, 0.5625, 0, 236.25}},
      {GraphicFitMode::Fit, 7, 1080, 1080, {0.5625, 0.5625, 0, 472.5}},
      {GraphicFitMode::Fit, 0, 1080, 1080, {0.5625, 0.5625, 0, 0}},
      {GraphicFitMode::Fit, 5, 3840, 1080, {1, 1, 1920, 0}},
      {GraphicFitMode::Fit, 42, 3840, 1080, {1, 1, 960, 0}},
      {GraphicFitMode::Stretch, 4, 1080, 1080, {0.5625, 1, 0, 0}},
      {GraphicFitMode::Fit, 4, 1080, 0, {1, 1, 0, 0}},
      {GraphicFitMode::Fit, 4, -5, 100, {1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    GraphicDefinition d;
    d.fit = c.fit;
    d.fitAnchor = static_cast<GraphicFitAnchor>(c.anchor);
    const GraphicCanvasPlacement p = PlaceGraphicCanvas(d, c.width, c.height);
    EXPECT_DOUBLE_EQ(p.scaleX, c.expected.scaleX) << c.width << "x" << c.height << " " << c.anchor;
    EXPECT_DOUBLE_EQ(p.scaleY, c.expected.scaleY) << c.width << "x" << c.height << " " << c.anchor;
    EXPECT_EQ(p.offsetX, c.expected.offsetX) << c.width << "x" << c.height << " " << c.anchor;
    EXPECT_EQ(p.offsetY, c.expected.offsetY) << c.width << "x" << c.height << " " << c.anchor;
  }
  GraphicDefinition zeroCanvas;
  zeroCanvas.canvasWidth = 0;
  EXPECT_EQ(PlaceGraphicCanvas(zeroCanvas, 100, 100), GraphicCanvasPlacement{});
}

TEST(GraphicLookupsTest, SampleTime) {
  GraphicDefinition d;
  d.frameRate = {30, 1};
  EXPECT_EQ(GraphicSampleTime(d, 10'000'000'000), 10'000'000'000);
  d.frameQuantize = true;
  EXPECT_EQ(GraphicSampleTime(d, 10'000'000'000), 8'467'200'000);
  EXPECT_EQ(GraphicSampleTime(d, -1), -8'467'200'000);
  EXPECT_EQ(GraphicSampleTime(d, 0), 0);
  d.frameRate = {30000, 1001};
  EXPECT_EQ(GraphicSampleTime(d, 8'475'667'200 + 5), 8'475'667'200);
  d.frameRate = {-30, 1};
  EXPECT_EQ(GraphicSampleTime(d, 17), 17);
  d.frameRate = {0, 1};
  EXPECT_EQ(GraphicSampleTime(d, 17), 17);
}

TEST(GraphicLookupsTest, NodesInGuides) {
  GraphicNode guide = Node("g", GraphicNodeKind::Group);
  guide.role = GraphicNodeRole::GuideLayer;
  const std::vector<GraphicNode> nodes = {guide, Node("c", GraphicNodeKind::Group, "g"),
                                          Node("cc", GraphicNodeKind::Rectangle, "c"),
                                          Node("top", GraphicNodeKind::Rectangle)};
  EXPECT_EQ(GraphicNodesInGuides(nodes), (std::vector<bool>{true, true, true, false}));
  // A child listed before its guide-layer parent is not flagged.
  const std::vector<GraphicNode> forward = {Node("c", GraphicNodeKind::Rectangle, "g"), guide};
  EXPECT_EQ(GraphicNodesInGuides(forward), (std::vector<bool>{false, true}));
  // With two earlier nodes of the same id, the first counts.
  const std::vector<GraphicNode> twins = {Node("p", GraphicNodeKind::Group), guide, Node("p", GraphicNodeKind::Group, "g"),
                                          Node("x", GraphicNodeKind::Rectangle, "p")};
  EXPECT_EQ(GraphicNodesInGuides(twins), (std::vector<bool>{false, true, true, false}));
  const std::vector<GraphicNode> plain = {Node("a", GraphicNodeKind::Group), Node("b", GraphicNodeKind::Text, "a")};
  EXPECT_EQ(GraphicNodesInGuides(plain), (std::vector<bool>{false, false}));
}

}  // namespace
}  // namespace rmt::project
