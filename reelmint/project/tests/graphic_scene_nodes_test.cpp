#include "reelmint/project/graphic_scene_nodes.h"

#include <gtest/gtest.h>

namespace rmt::project {
namespace {

using namespace scene;

constexpr long long kS = 254'016'000'000LL;

zo::Curve Constant(double v) { return zo::Curve{v, {}}; }

GraphicColor Colour(double r, double g, double b, double a) {
  return {Constant(r), Constant(g), Constant(b), Constant(a)};
}

TEST(SceneNodes, ConstructorsSetOnlyTheirProperties) {
  const GraphicPaint red = SolidPaint(Colour(1, 0, 0, 1));
  GraphicNode expected;
  expected.id = "bar";
  expected.name = L"Bar";
  expected.kind = GraphicNodeKind::Rectangle;
  expected.transform.positionX = Constant(760);
  expected.transform.positionY = Constant(540);
  expected.transform.anchorX = Constant(-200);
  expected.shape = {Constant(400), Constant(8), Constant(4), false};
  expected.fill = red;
  EXPECT_EQ(BarFromLeft("bar", L"Bar", 760, 540, 400, 8, red, 4), expected);

  const GraphicNode ring = Ring("ring", L"Ring", 10, 20, 120, red, 6);
  EXPECT_EQ(ring.kind, GraphicNodeKind::Ellipse);
  EXPECT_EQ(ring.shape, (GraphicShapeNode{Constant(120), Constant(120), Constant(0), false}));
  EXPECT_EQ(ring.fill, SolidPaint(Colour(0, 0, 0, 0)));
  EXPECT_TRUE(ring.stroke.enabled);
  EXPECT_EQ(ring.stroke.width, Constant(6));
  EXPECT_EQ(ring.stroke.paint, red);

  const GraphicNode slot = Slot("slot", L"Slot", "photo", 960, 540, 1460, 620, red, 24, GraphicVideoFit::Contain);
  GraphicNode slotExpected = Rectangle("slot", L"Slot", 960, 540, 1460, 620, red, 24);
  slotExpected.kind = GraphicNodeKind::Video;
  slotExpected.video = {"photo", GraphicVideoFit::Contain, false};
  EXPECT_EQ(slot, slotExpected);

  const GraphicNode text = Text("t", L"T", "inter", L"Hi", 960, 300, 96, 0, Colour(0, 0, 0, 1));
  GraphicNode textExpected;
  textExpected.id = "t";
  textExpected.name = L"T";
  textExpected.kind = GraphicNodeKind::Text;
  textExpected.transform.positionX = Constant(960);
  textExpected.transform.positionY = Constant(300);
  textExpected.text.fontAssetId = "inter";
  textExpected.text.text = L"Hi";
  textExpected.text.size = Constant(96);
  textExpected.text.boxWidth = Constant(0);
  textExpected.text.boxHeight = Constant(1.7 * 96);
  textExpected.fill = SolidPaint(Colour(0, 0, 0, 1));
  EXPECT_EQ(text, textExpected);
  EXPECT_DOUBLE_EQ(text.text.boxHeight.constant, 163.2);
}

TEST(SceneNodes, EntranceAnimations) {
  GraphicNode node = Rectangle("r", L"R", 0, 0, 10, 10, SolidPaint(Colour(1, 1, 1, 1)), 0);
  RiseIn(node, 560, 14, 0, 0.34);
  const auto& y = node.transform.positionY.keys;
  ASSERT_EQ(y.size(), 2u);
  EXPECT_EQ(node.transform.positionY.constant, 0);
  EXPECT_EQ(y[0].time, 0);
  EXPECT_EQ(y[0].value, 574);
  EXPECT_EQ(y[1].time, 86'365'440'000);  // 0.34 s
  EXPECT_EQ(y[1].value, 560);
  EXPECT_EQ(y[0].interpolation, zo::Interpolation::Bezier);
  EXPECT_EQ(y[0].outHandleY, 1.0);
  EXPECT_EQ(y[1].inHandleX, 0.32);
  EXPECT_EQ(node.opacity.keys.at(0).value, 0);
  EXPECT_EQ(node.opacity.keys.at(1).value, 100);

  // The entrance ease covers 0.8722 of the change halfway, 0.5773 at a quarter.
  DrawX(node, 0, 1);
  EXPECT_NEAR(node.transform.scaleX.Evaluate(kS / 2), 87.22, 0.01);
  EXPECT_NEAR(node.transform.scaleX.Evaluate(kS / 4), 57.73, 0.01);
  EXPECT_NEAR(node.transform.scaleX.Evaluate(3 * kS / 4), 98.34, 0.01);

  // Equal start and end: the second key replaces the first.
  ScaleIn(node, 80, 0.22, 0.22);
  ASSERT_EQ(node.transform.scaleY.keys.size(), 1u);
  EXPECT_EQ(node.transform.scaleY.keys[0].time, 55'883'520'000);
  EXPECT_EQ(node.transform.scaleY.keys[0].value, 100);
  EXPECT_EQ(node.opacity.keys.size(), 1u);
  DrawY(node, 1, 2);
  EXPECT_EQ(node.transform.scaleY.keys.size(), 2u);  // replaced, not merged
  EXPECT_EQ(node.transform.scaleY.keys[0].time, kS);
}

TEST(SceneNodes, UnitProgramsReplaceAndAppend) {
  GraphicNode node = Text("t", L"T", "inter", L"Big news", 0, 0, 96, 800, Colour(1, 1, 1, 1));
  HeldEmphasis(node, L"news", {1, 0, 0, 1});
  ASSERT_TRUE(node.text.program);
  ASSERT_EQ(node.text.program->groups.size(), 1u);
  UnitsIn(node, TitleAnimationUnit::Character, TitleUnitEase::OutBack, 0.4, 0.5, 1.5, 0, 0.07, 1, 1, 0);
  UnitsIn(node, TitleAnimationUnit::Word, TitleUnitEase::OutCubic, 0.6, 0, 1, 0.1, 0.07, 1.2, 1, 5);
  ASSERT_EQ(node.text.program->groups.size(), 1u);  // only the second program
  HeldEmphasis(node, L"news", {1, 0, 0, 1});
  const TitleUnitProgram& program = *node.text.program;
  ASSERT_EQ(program.groups.size(), 2u);
  const TitleUnitGroup& entrance = program.groups[0];
  EXPECT_EQ(entrance.unit, TitleAnimationUnit::Word);
  EXPECT_TRUE(entrance.match.empty());
  ASSERT_EQ(entrance.segments.size(), 1u);
  const TitleUnitSegment& segment = entrance.segments[0];
  EXPECT_EQ(segment.begin, 0);
  EXPECT_EQ(segment.end, kS);
  EXPECT_EQ(segment.repeat, 1);
  UnitMotion motion;
  motion.ease = TitleUnitEase::OutCubic;
  motion.overlap = 0.6;
  motion.offsetX = 0.1;
  motion.offsetY = 0.07;
  motion.scaleX = 1.2;
  motion.rotation = 5;
  motion.opacity = 0;
  EXPECT_EQ(segment.motion, motion);
  const TitleUnitGroup& emphasis = program.groups[1];
  EXPECT_EQ(emphasis.match, L"news");
  EXPECT_TRUE(emphasis.colorEnabled);
  EXPECT_EQ(emphasis.color, (zo::Color{1, 0, 0, 1}));
  EXPECT_TRUE(emphasis.segments.empty());
}

}  // namespace
}  // namespace rmt::project
