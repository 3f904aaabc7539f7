#include <gtest/gtest.h>

#include <climits>
#include <utility>

#include "reelmint/project/graphic_instance.h"
#include "reelmint/project/graphic_polystar.h"
#include "reelmint/project/tests/record_equality.h"

namespace rmt::project {
namespace {

using testing::ExpectEachChangeCounts;

void ExpectConstant(const zo::Curve& curve, double value) {
  EXPECT_TRUE(curve.keys.empty());
  EXPECT_EQ(curve.constant, value);
}

GraphicParameterOverride Override(const char* id, double number) {
  GraphicParameterOverride o;
  o.parameterId = id;
  o.value.type = GraphicParameterType::Number;
  o.value.number.constant = number;
  return o;
}

TEST(GraphicParameterValueTest, FreshValueDefaults) {
  const GraphicParameterValue v;
  EXPECT_EQ(v.type, GraphicParameterType::Text);
  EXPECT_TRUE(v.text.empty());
  ExpectConstant(v.number, 0);
  ExpectConstant(v.color.red, 1);
  ExpectConstant(v.color.green, 1);
  ExpectConstant(v.color.blue, 1);
  ExpectConstant(v.color.alpha, 1);
  EXPECT_FALSE(v.toggle);
  EXPECT_EQ(v.choice, 0);
  ExpectConstant(v.x, 0);
  ExpectConstant(v.y, 0);
  EXPECT_TRUE(v.sound.empty());
  EXPECT_EQ(v.mediaId, 0u);
  EXPECT_EQ(v.sourceIn, LLONG_MIN);
  EXPECT_EQ(v.sourceOut, LLONG_MIN);
}

TEST(GraphicParameterValueTest, EqualitySeesEveryFieldWhateverTheType) {
  // A number value: the members of the other types still count.
  GraphicParameterValue base;
  base.type = GraphicParameterType::Number;
  ExpectEachChangeCounts<GraphicParameterValue>(
      base, {
                {"type", [](GraphicParameterValue& v) { v.type = GraphicParameterType::Media; }},
                {"text", [](GraphicParameterValue& v) { v.text = L"Hi"; }},
                {"number", [](GraphicParameterValue& v) { v.number.constant = 2; }},
                {"color.red", [](GraphicParameterValue& v) { v.color.red.constant = 0; }},
                {"color.green", [](GraphicParameterValue& v) { v.color.green.constant = 0; }},
                {"color.blue", [](GraphicParameterValue& v) { v.color.blue.constant = 0; }},
                {"color.alpha",
                 [](GraphicParameterValue& v) { v.color.alpha.SetKey(5, 0, zo::Interpolation::Hold); }},
                {"toggle", [](GraphicParameterValue& v) { v.toggle = true; }},
                {"choice", [](GraphicParameterValue& v) { v.choice = 2; }},
                {"x", [](GraphicParameterValue& v) { v.x.constant = 1; }},
                {"y", [](GraphicParameterValue& v) { v.y.constant = 1; }},
                {"sound", [](GraphicParameterValue& v) { v.sound = "pop"; }},
                {"mediaId", [](GraphicParameterValue& v) { v.mediaId = 12; }},
                {"sourceIn", [](GraphicParameterValue& v) { v.sourceIn = 0; }},
                {"sourceOut", [](GraphicParameterValue& v) { v.sourceOut = 0; }},
            });
}

TEST(GraphicInstanceTest, CopyKeepsOverridesInOrderAndOwnsThem) {
  GraphicInstance source;
  source.definitionId = 7;
  source.syncOffset = -100;
  source.overrides = {Override("b", 1), Override("a", 2), Override("c", 3)};

  GraphicInstance copy = source;
  ASSERT_EQ(copy.overrides.size(), 3u);
  EXPECT_EQ(copy.overrides[0].parameterId, "b");
  EXPECT_EQ(copy.overrides[1].parameterId, "a");
  EXPECT_EQ(copy.overrides[2].parameterId, "c");
  EXPECT_TRUE(copy == source);

  copy.overrides[1].value.number.SetKey(0, 9, zo::Interpolation::Linear);
  copy.overrides.pop_back();
  EXPECT_EQ(source.overrides.size(), 3u);
  ExpectConstant(source.overrides[1].value.number, 2);
}

TEST(GraphicInstanceTest, EqualitySeesEveryField) {
  GraphicInstance base;
  base.overrides = {Override("a", 1), Override("b", 2)};
  ExpectEachChangeCounts<GraphicInstance>(
      base, {
                {"definitionId", [](GraphicInstance& g) { g.definitionId = 1; }},
                {"override.parameterId", [](GraphicInstance& g) { g.overrides[0].parameterId = "z"; }},
                {"override.value", [](GraphicInstance& g) { g.overrides[1].value.toggle = true; }},
                {"override order", [](GraphicInstance& g) { std::swap(g.overrides[0], g.overrides[1]); }},
                {"overrides.size", [](GraphicInstance& g) { g.overrides.pop_back(); }},
                {"syncOffset", [](GraphicInstance& g) { g.syncOffset = 1; }},
            });
}

TEST(GraphicPolystarTest, DefaultsAndEquality) {
  const GraphicPolystarNode p;
  EXPECT_EQ(p.type, GraphicPolystarType::Star);
  ExpectConstant(p.points, 5);
  ExpectConstant(p.outerRadius, 50);
  ExpectConstant(p.innerRadius, 25);
  ExpectConstant(p.outerRoundness, 0);
  ExpectConstant(p.innerRoundness, 0);
  EXPECT_FALSE(p.reversed);

  ExpectEachChangeCounts<GraphicPolystarNode>(
      p, {
             {"type", [](GraphicPolystarNode& n) { n.type = GraphicPolystarType::Polygon; }},
             {"points", [](GraphicPolystarNode& n) { n.points.constant = 6; }},
             {"outerRadius", [](GraphicPolystarNode& n) { n.outerRadius.constant = 40; }},
             {"innerRadius", [](GraphicPolystarNode& n) { n.innerRadius.constant = 20; }},
             {"outerRoundness", [](GraphicPolystarNode& n) { n.outerRoundness.constant = 1; }},
             {"innerRoundness", [](GraphicPolystarNode& n) { n.innerRoundness.constant = 1; }},
             {"reversed", [](GraphicPolystarNode& n) { n.reversed = true; }},
         });
}

}  // namespace
}  // namespace rmt::project
