#include <gtest/gtest.h>

#include <cmath>

#include "reelmint/project/graphic_definition.h"
#include "reelmint/project/tests/record_equality.h"

namespace rmt::project {
namespace {

using testing::ExpectEachChangeCounts;

TEST(GraphicColorTest, EvaluateClampsEachChannel) {
  GraphicColor color;
  color.red.constant = 1.5;
  color.green.constant = -0.2;
  color.blue.SetKey(0, 0, zo::Interpolation::Linear);
  color.blue.SetKey(100, 1, zo::Interpolation::Linear);
  color.alpha.constant = std::nan("");
  const zo::Color c = color.Evaluate(25);
  EXPECT_EQ(c.r, 1.0f);
  EXPECT_EQ(c.g, 0.0f);
  EXPECT_FLOAT_EQ(c.b, 0.25f);
  EXPECT_EQ(c.a, 0.0f);
  EXPECT_FALSE(color.IsFinite());
  color.alpha.constant = 1;
  EXPECT_TRUE(color.IsFinite());
}

TEST(GraphicAuthoringTest, EmptyAndEqualitySeeEveryField) {
  EXPECT_TRUE(GraphicAuthoring{}.Empty());
  GraphicAuthoring spacing;
  spacing.grid.spacing = 12;
  EXPECT_FALSE(spacing.Empty());
  ExpectEachChangeCounts<GraphicAuthoring>(
      GraphicAuthoring{},
      {
          {"layers", [](GraphicAuthoring& a) { a.layers.push_back({"n", 1, false}); }},
          {"guides", [](GraphicAuthoring& a) { a.guides.push_back({}); }},
          {"grid.visible", [](GraphicAuthoring& a) { a.grid.visible = true; }},
          {"grid.snap", [](GraphicAuthoring& a) { a.grid.snap = true; }},
          {"grid.majorEvery", [](GraphicAuthoring& a) { a.grid.majorEvery = 5; }},
          {"onion.enabled", [](GraphicAuthoring& a) { a.onion.enabled = true; }},
          {"onion.outlines", [](GraphicAuthoring& a) { a.onion.outlines = true; }},
          {"onion.framesBefore", [](GraphicAuthoring& a) { a.onion.framesBefore = 3; }},
          {"onion.framesAfter", [](GraphicAuthoring& a) { a.onion.framesAfter = 3; }},
          {"onion.anchor at 0", [](GraphicAuthoring& a) { a.onion.anchor = 0; }},
          {"matchPoints", [](GraphicAuthoring& a) { a.matchPoints.push_back({}); }},
          {"guideLinks", [](GraphicAuthoring& a) { a.guideLinks.push_back({"g", "t"}); }},
      });
  GraphicMatchPoint a{"p", L"M", 0, 10, 1, 2, 3, 4};
  GraphicMatchPoint b = a;
  b.toY = 4.5;
  EXPECT_FALSE(a == b);
  GraphicAuthoring first;
  first.layers = {{"a", 1, false}, {"b", 2, true}};
  GraphicAuthoring swapped;
  swapped.layers = {first.layers[1], first.layers[0]};
  EXPECT_FALSE(first == swapped);
}

TEST(GraphicNodeTest, CopiesOwnTheirUnitProgram) {
  GraphicDefinition definition;
  GraphicNode text;
  text.kind = GraphicNodeKind::Text;
  TitleUnitProgram program;
  program.groups.push_back({});
  program.groups[0].match = L"word";
  text.text.program = TitleUnitProgramBox(program);
  definition.nodes.push_back(text);

  GraphicDefinition copy = definition;
  copy.nodes[0].text.program->groups[0].match = L"other";
  EXPECT_EQ(definition.nodes[0].text.program->groups[0].match, L"word");
  EXPECT_FALSE(copy == definition);
}

TEST(GraphicNodeTest, DefinitionEqualitySeesNodesAndAuthoring) {
  GraphicDefinition base;
  base.nodes.push_back({});
  ExpectEachChangeCounts<GraphicDefinition>(
      base, {
                {"node id", [](GraphicDefinition& d) { d.nodes[0].id = "x"; }},
                {"node keyed opacity", [](GraphicDefinition& d) { d.nodes[0].opacity.SetKey(0, 100, {}); }},
                {"node payload of another kind", [](GraphicDefinition& d) { d.nodes[0].polystar.reversed = true; }},
                {"node repeater", [](GraphicDefinition& d) { d.nodes[0].repeater.stacking = {}; d.nodes[0].repeater.enabled = true; }},
                {"node count", [](GraphicDefinition& d) { d.nodes.push_back({}); }},
                {"authoring", [](GraphicDefinition& d) { d.authoring.guideLinks.push_back({}); }},
            });
}

}  // namespace
}  // namespace rmt::project
