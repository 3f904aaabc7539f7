#include "reelmint/project/caption_lower_thirds.h"

#include <gtest/gtest.h>

#include <array>

#include "reelmint/project/graphic_lookups.h"
#include "reelmint/project/graphic_resolution.h"
#include "reelmint/project/tests/preset_test_fonts.h"

namespace rmt::project {
namespace {

const GraphicFontAsset* NoFont(std::string_view) { return nullptr; }

const GraphicNode* Resolved(const std::vector<GraphicNode>& nodes, std::string_view id) {
  for (const GraphicNode& node : nodes) {
    if (node.id == id) return &node;
  }
  return nullptr;
}

TEST(CaptionLowerThirdsTest, MissingFontLeavesOneEmptyRecordAndTheNodesKey) {
  struct Case {
    GraphicDefinition (*build)(PresetFontLookup);
    const char* key;
  };
  for (const Case& c : {Case{&CaptionPop, "fredoka"}, Case{&CaptionHook, "pacifico"}}) {
    GraphicDefinition missing = c.build(&NoFont);
    ASSERT_EQ(missing.fonts.size(), 1u) << c.key;
    EXPECT_EQ(missing.fonts[0], GraphicFontAsset{});
    EXPECT_EQ(FindGraphicNode(missing, "line")->text.fontAssetId, c.key);

    GraphicDefinition found = c.build(&FixtureFont);
    ASSERT_EQ(found.fonts.size(), 1u);
    EXPECT_EQ(found.fonts[0], *FixtureFont(c.key));
  }
}

TEST(CaptionLowerThirdsTest, CaptionPopPlateFollowsTheSizeParameter) {
  GraphicDefinition pop = CaptionPop(&FixtureFont);
  pop.id = 7;
  struct Case {
    double size, width, height;
  };
  for (const Case& c : {Case{40, 837.5, 111}, Case{64, 1280, 150}, Case{88, 1722.5, 189}}) {
    GraphicInstance instance;
    instance.definitionId = 7;
    GraphicParameterOverride size;
    size.parameterId = "size";
    size.value.type = GraphicParameterType::Number;
    size.value.number = zo::Curve{c.size, {}};
    instance.overrides.push_back(size);
    std::vector<GraphicNode> nodes;
    std::string error;
    ASSERT_TRUE(ResolveGraphicNodes(pop, instance, 0, &nodes, &error)) << error;
    const GraphicNode* plate = Resolved(nodes, "plate");
    ASSERT_NE(plate, nullptr);
    EXPECT_DOUBLE_EQ(plate->shape.width.Evaluate(0), c.width) << c.size;
    EXPECT_DOUBLE_EQ(plate->shape.height.Evaluate(0), c.height) << c.size;
    EXPECT_DOUBLE_EQ(Resolved(nodes, "line")->text.size.Evaluate(0), c.size);
  }
}

TEST(CaptionLowerThirdsTest, EmphasisKeepsItsOwnColourAndEndsTheIntro) {
  struct Case {
    GraphicDefinition (*build)(PresetFontLookup);
    const wchar_t* match;
    zo::Color color;
  };
  const Case cases[] = {
      {&CaptionPop, L"fire", zo::Color{1, 214.0f / 255, 26.0f / 255, 1}},
      {&CaptionHook, L"it", zo::Color{252.0f / 255, 109.0f / 255, 158.0f / 255, 1}},
  };
  for (const Case& c : cases) {
    GraphicDefinition d = c.build(&FixtureFont);
    const TitleUnitProgram* program = FindGraphicNode(d, "line")->text.program.Get();
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(program->groups.size(), 2u);
    const TitleUnitGroup& reveal = program->groups[0];
    EXPECT_TRUE(reveal.match.empty());
    EXPECT_FALSE(reveal.colorEnabled);
    const TitleUnitGroup& emphasis = program->groups[1];
    EXPECT_EQ(emphasis.match, c.match);
    EXPECT_TRUE(emphasis.colorEnabled);
    EXPECT_EQ(emphasis.color, c.color);
    ASSERT_EQ(emphasis.segments.size(), 1u);
    // Nothing moves after the intro, and there is no outro.
    EXPECT_EQ(emphasis.segments[0].end, d.introDuration);
    EXPECT_EQ(d.outroDuration, 0);
    for (const GraphicNode& node : d.nodes) {
      for (const zo::Curve* curve : {&node.opacity, &node.transform.scaleY}) {
        for (const zo::Keyframe& key : curve->keys) EXPECT_LE(key.time, d.introDuration);
      }
    }
  }
}

TEST(CaptionLowerThirdsTest, KeyedPropertiesUseTheEaseOutPair) {
  GraphicDefinition hook = CaptionHook(&FixtureFont);
  const GraphicNode* plate = FindGraphicNode(hook, "plate");
  const GraphicNode* kicker = FindGraphicNode(hook, "kicker");
  for (const zo::Curve* curve : {&plate->opacity, &plate->transform.scaleY, &kicker->opacity}) {
    ASSERT_EQ(curve->keys.size(), 2u);
    const zo::Keyframe& first = curve->keys[0];
    const zo::Keyframe& second = curve->keys[1];
    EXPECT_EQ(first.interpolation, zo::Interpolation::Bezier);
    EXPECT_EQ(second.interpolation, zo::Interpolation::Bezier);
    EXPECT_EQ((std::array{first.outHandleX, first.outHandleY, first.inHandleX, first.inHandleY}),
              (std::array{0.33, 1.0, 0.33, 0.0}));
    EXPECT_EQ((std::array{second.outHandleX, second.outHandleY, second.inHandleX, second.inHandleY}),
              (std::array{0.33, 0.0, 0.32, 0.0}));
  }
  EXPECT_EQ(plate->transform.scaleY.keys[0].value, 72);
  // 0.06 s on the 254,016,000,000-tick clock.
  EXPECT_EQ(kicker->opacity.keys[0].time, 15'240'960'000LL);
}

}  // namespace
}  // namespace rmt::project
