#include "reelmint/project/gradient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reelmint/project/effect.h"
#include "reelmint/project/gradient_curves.h"

namespace rmt::project {
namespace {

zo::Curve Constant(double value) { return zo::Curve{value, {}}; }

GradientColorStop ColorStop(uint64_t id, double offset) {
  GradientColorStop stop;
  stop.id = id;
  stop.offset = Constant(offset);
  return stop;
}

GradientOpacityStop OpacityStop(uint64_t id, double offset) {
  GradientOpacityStop stop;
  stop.id = id;
  stop.offset = Constant(offset);
  return stop;
}

// Colour stops 1 (offset 80), 2 (20), 9 (50); opacity stops 3 and 7.
Gradient Sample() {
  Gradient g;
  g.colorStops = {ColorStop(1, 80), ColorStop(2, 20), ColorStop(9, 50)};
  g.opacityStops = {OpacityStop(3, 0), OpacityStop(7, 100)};
  return g;
}

TEST(Gradient, StopLookupOrderAndIds) {
  Gradient g = Sample();
  EXPECT_EQ(g.ColorOrder(0), (std::vector<size_t>{1, 2, 0}));
  EXPECT_EQ(g.FindColorStop(9), &g.colorStops[2]);
  EXPECT_EQ(g.FindColorStop(3), nullptr);  // an opacity stop's id
  EXPECT_EQ(g.FindOpacityStop(7), &g.opacityStops[1]);
  EXPECT_EQ(NextGradientStopId(g), 10u);
  EXPECT_EQ(GradientStopIds(g), (std::vector<uint64_t>{1, 2, 9, 3, 7}));

  // Id 0 is never found, even when a (broken) stop carries it.
  g.colorStops[0].id = 0;
  EXPECT_EQ(g.FindColorStop(0), nullptr);

  const Gradient empty;
  EXPECT_TRUE(empty.ColorOrder(0).empty());
  EXPECT_TRUE(GradientStopIds(empty).empty());
  EXPECT_EQ(NextGradientStopId(empty), 1u);
  const zo::color::GradientRamp ramp = EvaluateGradient(empty, 0);
  EXPECT_TRUE(ramp.colorStops.empty());
  EXPECT_TRUE(ramp.opacityStops.empty());
}

TEST(Gradient, EqualPositionsKeepListOrderUntilAnimationPassesThem) {
  Gradient g;
  g.colorStops = {ColorStop(1, 40), ColorStop(2, 40)};
  EXPECT_EQ(g.ColorOrder(0), (std::vector<size_t>{0, 1}));
  g.colorStops[0].offset.keys = {{0, 40.0}, {100, 60.0}};
  EXPECT_EQ(g.ColorOrder(0), (std::vector<size_t>{0, 1}));
  EXPECT_EQ(g.ColorOrder(100), (std::vector<size_t>{1, 0}));
}

TEST(Gradient, EvaluationKeepsListOrderAndOutOfRangeValues) {
  Gradient g = Sample();
  g.colorStops[0].offset = Constant(120);
  g.angle.keys = {{0, 0.0}, {100, 90.0}};
  const zo::color::GradientRamp ramp = EvaluateGradient(g, 50);
  ASSERT_EQ(ramp.colorStops.size(), 3u);
  EXPECT_EQ(ramp.colorStops[0].offset, 120.0);
  EXPECT_EQ(ramp.colorStops[1].offset, 20.0);
  EXPECT_EQ(ramp.opacityStops[1].offset, 100.0);
  EXPECT_DOUBLE_EQ(ramp.angle, 45.0);
  EXPECT_EQ(ramp.space, zo::color::GradientSpace::Oklab);
  EXPECT_TRUE(ramp.dither);
}

TEST(GradientCurves, ResolvesPathsExactly) {
  Gradient g = Sample();
  g.colorStops.push_back(ColorStop(3000, 0));
  struct Case {
    const wchar_t* path;
    const zo::Curve* expected;
  };
  const Case cases[] = {
      {L"Angle", &g.angle},
      {L"Angle/", &g.angle},
      {L"Aspect", &g.aspect},
      {L"Center Y", &g.centerY},
      {L"Angle/x", nullptr},
      {L"angle", nullptr},
      {L"Color Stop 9/Red", &g.colorStops[2].red},
      {L"Color Stop 009/Midpoint", &g.colorStops[2].midpoint},
      {L"Color Stop 3000/Offset", &g.colorStops[3].offset},
      {L"Color Stop 3/Red", nullptr},  // 3 is an opacity stop
      {L"Opacity Stop 3/Opacity", &g.opacityStops[0].alpha},
      {L"Opacity Stop 7/Offset", &g.opacityStops[1].offset},
      {L"Opacity Stop 3/Alpha", nullptr},
      {L"Color Stop 0/Red", nullptr},
      {L"Color Stop /Red", nullptr},
      {L"Color Stop -1/Red", nullptr},
      {L"Color Stop 1 /Red", nullptr},
      {L"Color Stop +1/Red", nullptr},
      {L"Color Stop 100000000000000000001/Red", nullptr},  // 21 digits
      {L"Color Stop 18446744073709551616/Red", nullptr},   // 2^64
      {L"Color Stop 1/Red/Extra", nullptr},
      {L"color stop 1/red", nullptr},
      {L"Color Stop 1", nullptr},
      {L"", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveGradientCurve(g, c.path), c.expected) << std::wstring(c.path).size();
    const Gradient& constant = g;
    EXPECT_EQ(ResolveGradientCurve(constant, c.path), c.expected);
  }
}

TEST(GradientCurves, PathsFollowPositionOrder) {
  EXPECT_EQ(GradientCurvePaths(Gradient{}, 0).size(), 5u);

  Gradient g;
  g.colorStops = {ColorStop(2, 80), ColorStop(9, 10)};
  g.opacityStops = {OpacityStop(4, 0)};
  const std::vector<GradientCurveEntry> entries = GradientCurvePaths(g, 0);
  ASSERT_EQ(entries.size(), 5u + 10u + 3u);
  EXPECT_EQ(entries[0], (GradientCurveEntry{L"Angle", L"Angle", 0, 360, 0, 0.5, false, true}));
  EXPECT_EQ(entries[2], (GradientCurveEntry{L"Center Y", L"Center Y", -200, 300, 50, 0.3, true, false}));
  EXPECT_EQ(entries[5], (GradientCurveEntry{L"Color Stop 9/Offset", L"Color 1 Offset", 0, 100, 0, 0.3, true, false}));
  EXPECT_EQ(entries[6].label, L"Color 1 Red");
  EXPECT_EQ(entries[6].maximum, 1.0);
  EXPECT_EQ(entries[10], (GradientCurveEntry{L"Color Stop 2/Offset", L"Color 2 Offset", 0, 100, 0, 0.3, true, false}));
  EXPECT_EQ(entries[16], (GradientCurveEntry{L"Opacity Stop 4/Opacity", L"Opacity 1 Opacity", 0, 100, 100, 0.4, true,
                                             false}));
  // Every listed path resolves to a curve of the gradient.
  for (const GradientCurveEntry& entry : entries) EXPECT_NE(ResolveGradientCurve(g, entry.path), nullptr);
}

TEST(GradientCurves, EffectPathsReachIntoGradientParameters) {
  Effect effect;
  EffectParam fill;
  fill.name = L"Fill";
  fill.kind = EffectParamKind::Gradient;
  fill.gradient.colorStops = {ColorStop(1, 0), ColorStop(7, 100)};
  EffectParam amount;
  amount.name = L"Amount/Mix";  // a name that itself holds a slash
  effect.params = {fill, amount};
  EXPECT_EQ(ResolveEffectCurve(effect, L"Fill/Color Stop 7/Red"), &effect.params[0].gradient.colorStops[1].red);
  EXPECT_EQ(ResolveEffectCurve(effect, L"Fill"), nullptr);
  EXPECT_EQ(ResolveEffectCurve(effect, L"Fill/Color Stop 2/Red"), nullptr);
  EXPECT_EQ(ResolveEffectCurve(effect, L"Amount/Mix"), &effect.params[1].value);
  EXPECT_EQ(ResolveEffectCurve(effect, L"Amount/Angle"), nullptr);  // not a gradient parameter
}

}  // namespace
}  // namespace rmt::project
