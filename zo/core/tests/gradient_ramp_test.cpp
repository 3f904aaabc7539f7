#include "zo/core/gradient_ramp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace zo::color {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

GradientColorStopValue ColorStop(double offset, double grey, double midpoint = 50,
                                 GradientStopInterpolation curve = GradientStopInterpolation::Linear) {
  return {offset, grey, grey, grey, midpoint, curve};
}

GradientRamp BlackToWhite(GradientSpace space = GradientSpace::Srgb) {
  GradientRamp ramp;
  ramp.space = space;
  ramp.colorStops = {ColorStop(0, 0), ColorStop(100, 1)};
  return ramp;
}

double Red(const GradientRamp& ramp, double t) { return SampleGradientRamp(ramp, t).red; }

double LinearToSrgb(double v) { return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055; }

// The sampling rule written the direct way: sort indices stably by offset,
// then walk the pairs. The library must give the same results without
// sorting.
template <class Stop>
std::vector<const Stop*> SortedStops(const std::vector<Stop>& stops) {
  std::vector<size_t> order(stops.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return stops[a].offset < stops[b].offset; });
  std::vector<const Stop*> sorted;
  for (size_t i : order) sorted.push_back(&stops[i]);
  return sorted;
}

double ReferenceWeight(const auto& a, double f) {
  if (a.interpolation == GradientStopInterpolation::Hold) return 0;
  const double m = std::clamp(a.midpoint / 100, 0.001, 0.999);
  const double k = std::clamp(f <= m ? 0.5 * f / m : 0.5 + 0.5 * (f - m) / (1 - m), 0.0, 1.0);
  return a.interpolation == GradientStopInterpolation::Smooth ? k * k * (3 - 2 * k) : k;
}

template <class Stop>
bool ReferencePair(const std::vector<const Stop*>& s, double t, const Stop*& a, const Stop*& b, double& f) {
  if (s.size() == 1 || t <= s.front()->offset / 100) return a = s.front(), false;
  if (t >= s.back()->offset / 100) return a = s.back(), false;
  for (size_t i = 1; i < s.size(); ++i) {
    const double pb = s[i]->offset / 100;
    if (t <= pb) {
      a = s[i - 1], b = s[i];
      const double pa = a->offset / 100;
      f = pb - pa <= 1e-9 ? 1 : (t - pa) / (pb - pa);
      return true;
    }
  }
  return false;
}

GradientSample ReferenceSample(const GradientRamp& ramp, double t) {
  GradientSample out;
  if (!ramp.colorStops.empty()) {
    const auto sorted = SortedStops(ramp.colorStops);
    const GradientColorStopValue *a = nullptr, *b = nullptr;
    double f = 0;
    GradientCoords c;
    if (ReferencePair(sorted, t, a, b, f)) {
      const double w = ReferenceWeight(*a, f);
      const GradientCoords ca = EncodeGradientColor(ramp.space, a->red, a->green, a->blue);
      const GradientCoords cb = EncodeGradientColor(ramp.space, b->red, b->green, b->blue);
      c = {ca.c0 + (cb.c0 - ca.c0) * w, ca.c1 + (cb.c1 - ca.c1) * w, ca.c2 + (cb.c2 - ca.c2) * w};
    } else {
      c = EncodeGradientColor(ramp.space, a->red, a->green, a->blue);
    }
    DecodeGradientColor(ramp.space, c, &out.red, &out.green, &out.blue);
  }
  if (!ramp.opacityStops.empty()) {
    const auto sorted = SortedStops(ramp.opacityStops);
    const GradientOpacityStopValue *a = nullptr, *b = nullptr;
    double f = 0;
    if (ReferencePair(sorted, t, a, b, f)) {
      const double w = ReferenceWeight(*a, f);
      out.alpha = std::clamp(a->alpha / 100 + (b->alpha / 100 - a->alpha / 100) * w, 0.0, 1.0);
    } else {
      out.alpha = std::clamp(a->alpha / 100, 0.0, 1.0);
    }
  }
  return out;
}

TEST(GradientRamp, MatchesTheStablySortedRuleExactly) {
  std::mt19937 random(20240607);
  // Few distinct offsets so that ties are common.
  const double offsets[] = {-10, 0, 0, 25, 25, 50, 50, 50.0000000001, 75, 100, 110};
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto unit = [&] { return std::uniform_real_distribution<double>(0, 1)(random); };
  for (int round = 0; round < 300; ++round) {
    GradientRamp ramp;
    ramp.space = static_cast<GradientSpace>(pick(3));
    const int colours = 1 + pick(6);
    for (int i = 0; i < colours; ++i) {
      ramp.colorStops.push_back({offsets[pick(11)], unit(), unit(), unit(), 100 * unit(),
                                 static_cast<GradientStopInterpolation>(pick(3))});
    }
    const int opacities = pick(6);
    for (int i = 0; i < opacities; ++i) {
      ramp.opacityStops.push_back({offsets[pick(11)], 120 * unit() - 10, 100 * unit(),
                                   static_cast<GradientStopInterpolation>(pick(3))});
    }
    for (double t :
         {-0.2, 0.0, 0.1, 0.25, 0.3, 0.5, 0.5000000001, 0.6, 0.75, 0.99, 1.0, 1.1, unit(), unit()}) {
      const GradientSample got = SampleGradientRamp(ramp, t);
      const GradientSample want = ReferenceSample(ramp, t);
      ASSERT_EQ(got.red, want.red) << round << " t=" << t;
      ASSERT_EQ(got.green, want.green) << round << " t=" << t;
      ASSERT_EQ(got.blue, want.blue) << round << " t=" << t;
      ASSERT_EQ(got.alpha, want.alpha) << round << " t=" << t;
    }
  }
}

TEST(GradientRamp, NoStopsIsOpaqueBlack) {
  const GradientSample s = SampleGradientRamp(GradientRamp{}, 0.5);
  EXPECT_EQ(s.red, 0);
  EXPECT_EQ(s.green, 0);
  EXPECT_EQ(s.blue, 0);
  EXPECT_EQ(s.alpha, 1);
}

TEST(GradientRamp, BlendingSpaces) {
  EXPECT_NEAR(Red(BlackToWhite(GradientSpace::Srgb), 0.5), 0.5, 1e-12);
  EXPECT_NEAR(Red(BlackToWhite(GradientSpace::Linear), 0.5), LinearToSrgb(0.5), 1e-12);
  EXPECT_NEAR(Red(BlackToWhite(GradientSpace::Linear), 0.5), 0.735, 1e-3);
  // Oklab: lightness 0.5 half way, which is linear light 0.125.
  const GradientSample oklab = SampleGradientRamp(BlackToWhite(GradientSpace::Oklab), 0.5);
  EXPECT_NEAR(oklab.red, LinearToSrgb(0.125), 1e-6);
  EXPECT_NEAR(oklab.green, oklab.red, 1e-6);
  EXPECT_NEAR(oklab.blue, oklab.red, 1e-6);
  EXPECT_GT(oklab.red, 0.0);
  EXPECT_LT(oklab.red, 1.0);

  const GradientCoords white = EncodeGradientColor(GradientSpace::Oklab, 1, 1, 1);
  EXPECT_NEAR(white.c0, 1, 1e-6);
  EXPECT_NEAR(white.c1, 0, 1e-6);
  EXPECT_NEAR(white.c2, 0, 1e-6);
  for (const GradientSpace space :
       {GradientSpace::Srgb, GradientSpace::Linear, GradientSpace::Oklab, static_cast<GradientSpace>(7)}) {
    for (const auto& rgb :
         {std::array{0.2, 0.5, 0.9}, std::array{1.0, 0.0, 0.0}, std::array{-0.1, 0.02, 1.2}}) {
      // The published Oklab matrices carry ten decimals, so its round trip is
      // close but not exact.
      const double tolerance = space == GradientSpace::Oklab ? 1e-6 : 1e-12;
      double r = 0, g = 0, b = 0;
      DecodeGradientColor(space, EncodeGradientColor(space, rgb[0], rgb[1], rgb[2]), &r, &g, &b);
      EXPECT_NEAR(r, rgb[0], tolerance);
      EXPECT_NEAR(g, rgb[1], tolerance);
      EXPECT_NEAR(b, rgb[2], tolerance);
    }
  }
}

TEST(GradientRamp, MidpointsAndCurves) {
  GradientRamp ramp = BlackToWhite();
  ramp.colorStops[0].midpoint = 25;
  EXPECT_NEAR(Red(ramp, 0.25), 0.5, 1e-12);
  EXPECT_NEAR(Red(ramp, 0.625), 0.75, 1e-12);
  ramp.colorStops[0].midpoint = 0;  // acts as 0.1 percent
  EXPECT_NEAR(Red(ramp, 0.001), 0.5, 1e-12);
  ramp.colorStops[0].midpoint = 100;  // acts as 99.9 percent
  EXPECT_NEAR(Red(ramp, 0.999), 0.5, 1e-12);

  ramp.colorStops[0].midpoint = 50;
  ramp.colorStops[0].interpolation = GradientStopInterpolation::Smooth;
  EXPECT_NEAR(Red(ramp, 0.25), 0.15625, 1e-12);
  ramp.colorStops[0].interpolation = GradientStopInterpolation::Hold;
  EXPECT_EQ(Red(ramp, 0.999), 0.0);
  EXPECT_EQ(Red(ramp, 1.0), 1.0);
}

TEST(GradientRamp, EqualOffsetsMakeAHardEdgeInListOrder) {
  GradientRamp ramp;
  // Out of order on purpose; of the two stops at 50, 0.2 is listed first.
  ramp.colorStops = {ColorStop(100, 1), ColorStop(50, 0.2), ColorStop(0, 0), ColorStop(50, 0.8)};
  EXPECT_NEAR(Red(ramp, 0.25), 0.1, 1e-12);
  EXPECT_EQ(Red(ramp, 0.5), 0.2);
  EXPECT_NEAR(Red(ramp, 0.75), 0.9, 1e-12);
  EXPECT_EQ(Red(ramp, -1.0), 0.0);
  EXPECT_EQ(Red(ramp, 2.0), 1.0);
}

TEST(GradientRamp, Opacity) {
  GradientRamp ramp;
  ramp.opacityStops = {{0, 0, 50, GradientStopInterpolation::Linear},
                       {100, 100, 50, GradientStopInterpolation::Linear}};
  EXPECT_NEAR(SampleGradientRamp(ramp, 0.3).alpha, 0.3, 1e-12);
  ramp.opacityStops = {{40, 150, 50, GradientStopInterpolation::Linear}};
  EXPECT_EQ(SampleGradientRamp(ramp, 0.0).alpha, 1.0);
  ramp.opacityStops[0].alpha = -20;
  EXPECT_EQ(SampleGradientRamp(ramp, 0.9).alpha, 0.0);
}

TEST(GradientRamp, RepeatRules) {
  const struct {
    GradientRepeat repeat;
    double raw;
    double expected;
  } cases[] = {
      {GradientRepeat::Mirror, 1.25, 0.75},  {GradientRepeat::Mirror, -0.25, 0.25},
      {GradientRepeat::Mirror, 2.0, 0.0},    {GradientRepeat::Repeat, 1.25, 0.25},
      {GradientRepeat::Repeat, -0.25, 0.75}, {GradientRepeat::Repeat, 3.0, 0.0},
      {GradientRepeat::Clamp, 1.25, 1.0},    {GradientRepeat::Clamp, -0.25, 0.0},
      {GradientRepeat::Clamp, 0.4, 0.4},     {static_cast<GradientRepeat>(9), 1.25, 1.0},
  };
  for (const auto& c : cases) {
    GradientRamp ramp;
    ramp.repeat = c.repeat;
    EXPECT_NEAR(NormalizeGradientCoordinate(ramp, c.raw), c.expected, 1e-12) << c.raw;
    ramp.reverse = true;
    EXPECT_NEAR(NormalizeGradientCoordinate(ramp, c.raw), 1 - c.expected, 1e-12) << c.raw;
  }
}

TEST(GradientRamp, NonFiniteCoordinatesSampleTheStart) {
  GradientRamp ramp = BlackToWhite();
  ramp.repeat = GradientRepeat::Repeat;
  for (double raw : {kNaN, kInf, -kInf}) {
    ramp.reverse = false;
    EXPECT_EQ(NormalizeGradientCoordinate(ramp, raw), 0.0);
    ramp.reverse = true;
    EXPECT_EQ(NormalizeGradientCoordinate(ramp, raw), 1.0);
  }
  ramp.reverse = false;
  ramp.scale = kNaN;
  EXPECT_EQ(SampleGradientRampAt(ramp, 0.7, 0.7, 1).red, 0.0);
  // Direct sampling: a NaN position is the start; infinities are the ends.
  EXPECT_EQ(Red(ramp, kNaN), 0.0);
  EXPECT_EQ(Red(ramp, -kInf), 0.0);
  EXPECT_EQ(Red(ramp, kInf), 1.0);
}

TEST(GradientRamp, NaNStopValuesAreMendedNotPropagated) {
  // A stop with no position takes no part.
  GradientRamp ramp = BlackToWhite();
  ramp.colorStops.insert(ramp.colorStops.begin() + 1, ColorStop(kNaN, 0.9));
  EXPECT_NEAR(Red(ramp, 0.5), 0.5, 1e-12);
  EXPECT_NEAR(Red(ramp, 0.0), 0.0, 1e-12);

  GradientRamp onlyNaN;
  onlyNaN.colorStops = {ColorStop(kNaN, 0.9)};
  onlyNaN.opacityStops = {{kNaN, 10, 50, GradientStopInterpolation::Linear}};
  const GradientSample none = SampleGradientRamp(onlyNaN, 0.5);
  EXPECT_EQ(none.red, 0.0);
  EXPECT_EQ(none.alpha, 1.0);

  // A NaN midpoint blends evenly; a NaN opacity counts as opaque.
  ramp = BlackToWhite();
  ramp.colorStops[0].midpoint = kNaN;
  EXPECT_NEAR(Red(ramp, 0.5), 0.5, 1e-12);
  ramp.opacityStops = {{0, kNaN, 50, GradientStopInterpolation::Linear},
                       {100, 0, 50, GradientStopInterpolation::Linear}};
  EXPECT_NEAR(SampleGradientRamp(ramp, 0.25).alpha, 0.75, 1e-12);

  // Stops at infinite offsets keep every segment finite.
  ramp = GradientRamp{};
  ramp.colorStops = {ColorStop(kInf, 1), ColorStop(-kInf, 0)};
  EXPECT_NEAR(Red(ramp, 0.5), 0.5, 1e-12);
  ramp.colorStops = {ColorStop(0, 0), ColorStop(kInf, 1)};
  EXPECT_NEAR(Red(ramp, 0.5), 0.0, 1e-12);
}

TEST(GradientRamp, PositionCoordinatesByShape) {
  const struct {
    GradientShape shape;
    double angle;
    double x, y;
    double expected;
  } cases[] = {
      {GradientShape::Linear, 0, 0.5, 0.5, 0.5},          {GradientShape::Linear, 0, 1.0, 0.2, 1.0},
      {GradientShape::Linear, 90, 0.5, 0.0, 0.0},         {GradientShape::Linear, 180, 1.0, 0.5, 0.0},
      {GradientShape::Radial, 0, 0.5, 1.0, 1.0},          {GradientShape::Radial, 33, 0.8, 0.9, 1.0},
      {GradientShape::Angular, 0, 1.0, 0.5, 0.5},         {GradientShape::Angular, 0, 0.5, 1.0, 0.75},
      {GradientShape::Reflected, 0, 0.25, 0.9, 0.5},      {GradientShape::Diamond, 0, 0.75, 0.75, 1.0},
      {static_cast<GradientShape>(12), 0, 1.0, 0.5, 1.0},
  };
  for (const auto& c : cases) {
    GradientRamp ramp;
    ramp.shape = c.shape;
    ramp.angle = c.angle;
    EXPECT_NEAR(GradientPositionCoordinate(ramp, c.x, c.y, 1), c.expected, 1e-12)
        << static_cast<int>(c.shape) << " " << c.angle;
  }

  GradientRamp ramp;
  ramp.centerX = 0;
  ramp.scale = 50;
  EXPECT_NEAR(GradientPositionCoordinate(ramp, 0.25, 0.5, 2), 1.5, 1e-12);   // 0.5 frame heights over 0.5
  EXPECT_NEAR(GradientPositionCoordinate(ramp, 0.25, 0.5, -1), 1.0, 1e-12);  // non-positive aspect is 1
  ramp.scale = 0;
  ramp.aspect = 0;
  ramp.shape = GradientShape::Radial;
  const double c = GradientPositionCoordinate(ramp, 0.3, 0.9, 1);
  EXPECT_TRUE(std::isfinite(c));
  EXPECT_NEAR(c, std::hypot(0.3, 0.4 / 0.01) / 0.0005, 1e-6);
}

TEST(GradientRamp, SamplingAPointAppliesRepeatAndReverse) {
  GradientRamp ramp = BlackToWhite();
  ramp.repeat = GradientRepeat::Mirror;
  ramp.scale = 50;
  // Raw coordinate 1.25 mirrors to 0.75.
  EXPECT_NEAR(SampleGradientRampAt(ramp, 0.875, 0.1, 1).red, 0.75, 1e-12);
  ramp.reverse = true;
  EXPECT_NEAR(SampleGradientRampAt(ramp, 0.875, 0.1, 1).red, 0.25, 1e-12);

  const Color narrowed = GradientRampColorAt(BlackToWhite(), 0.25);
  EXPECT_EQ(narrowed.r, 0.25f);
  EXPECT_EQ(narrowed.a, 1.0f);
  // No repeat rule: beyond the end is the last stop.
  EXPECT_EQ(GradientRampColorAt(BlackToWhite(), 7.0).g, 1.0f);
}

}  // namespace
}  // namespace zo::color
