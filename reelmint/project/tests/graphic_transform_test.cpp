#include "reelmint/project/graphic_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "reelmint/project/graphic_node.h"

namespace rmt::project {
namespace {

struct Pt {
  double x;
  double y;
};

Pt Apply(const GraphicAffine& m, Pt p) { return {m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty}; }

void ExpectNear(const GraphicAffine& actual, const GraphicAffine& expected, double tolerance = 1e-9) {
  EXPECT_NEAR(actual.a, expected.a, tolerance);
  EXPECT_NEAR(actual.b, expected.b, tolerance);
  EXPECT_NEAR(actual.c, expected.c, tolerance);
  EXPECT_NEAR(actual.d, expected.d, tolerance);
  EXPECT_NEAR(actual.tx, expected.tx, tolerance);
  EXPECT_NEAR(actual.ty, expected.ty, tolerance);
}

void ExpectMaps(const GraphicAffine& m, Pt from, Pt to) {
  const Pt p = Apply(m, from);
  EXPECT_NEAR(p.x, to.x, 1e-9) << "(" << from.x << ", " << from.y << ")";
  EXPECT_NEAR(p.y, to.y, 1e-9) << "(" << from.x << ", " << from.y << ")";
}

zo::Curve C(double v) { return zo::Curve{v, {}}; }

TEST(GraphicTransformTest, NeutralTransformIsIdentity) {
  EXPECT_EQ(GraphicTransformAt(GraphicTransform{}, 0), GraphicAffine{});
  // Skew axis alone changes nothing.
  GraphicTransform axisOnly;
  axisOnly.skewAxis = C(45);
  EXPECT_EQ(GraphicTransformAt(axisOnly, 0), GraphicAffine{});
}

TEST(GraphicTransformTest, OrderIsAnchorScaleSkewRotatePosition) {
  GraphicTransform t;
  t.scaleX = C(50);
  t.scaleY = C(200);
  t.anchorX = C(10);
  t.anchorY = C(20);
  t.positionX = C(100);
  t.positionY = C(100);
  const GraphicAffine m = GraphicTransformAt(t, 0);
  ExpectMaps(m, {10, 20}, {100, 100});
  ExpectMaps(m, {12, 20}, {101, 100});
  ExpectMaps(m, {10, 21}, {100, 102});

  GraphicTransform turned;
  turned.rotation = C(90);
  turned.anchorX = C(5);
  turned.positionX = C(7);
  ExpectMaps(GraphicTransformAt(turned, 0), {6, 0}, {7, 1});

  GraphicTransform skewed;
  skewed.skewX = C(45);
  ExpectMaps(GraphicTransformAt(skewed, 0), {0, 1}, {1, 1});
  ExpectMaps(GraphicTransformAt(skewed, 0), {1, 0}, {1, 0});
  skewed.skewX = C(0);
  skewed.skewY = C(45);
  ExpectMaps(GraphicTransformAt(skewed, 0), {1, 0}, {1, 1});

  // Scale applies before the skew, the skew before the rotation:
  // L = R(90) · [[1, 1], [0, 1]] · diag(2, 1) = [[0, −1], [2, 1]].
  GraphicTransform all;
  all.scaleX = C(200);
  all.skewX = C(45);
  all.rotation = C(90);
  ExpectNear(GraphicTransformAt(all, 0), {0, 2, -1, 1, 0, 0});
}

TEST(GraphicTransformTest, SkewAlongATurnedAxis) {
  // Skewing along an axis turned by 90 degrees: K = R(90)·K0·R(−90), which
  // for a pure x shear becomes a y shear of the opposite sign.
  GraphicTransform t;
  t.skewX = C(45);
  t.skewAxis = C(90);
  ExpectNear(GraphicTransformAt(t, 0), {1, -1, 0, 1, 0, 0});
  // Axis 180 is the same as no axis.
  t.skewAxis = C(180);
  ExpectNear(GraphicTransformAt(t, 0), {1, 0, 1, 1, 0, 0});
}

TEST(GraphicTransformTest, CurvesAreEvaluatedAtTheTime) {
  GraphicTransform t;
  t.positionX.SetKey(0, 0, zo::Interpolation::Linear);
  t.positionX.SetKey(1000, 100, zo::Interpolation::Linear);
  EXPECT_DOUBLE_EQ(GraphicTransformAt(t, 500).tx, 50);
  EXPECT_DOUBLE_EQ(GraphicTransformAt(t, 5000).tx, 100);
}

TEST(GraphicTransformTest, ComposeAndInvert) {
  const GraphicAffine A{2, 0.5, -1, 3, 7, -4};
  EXPECT_EQ(ComposeAffine(A, GraphicAffine{}), A);
  EXPECT_EQ(ComposeAffine(GraphicAffine{}, A), A);
  // Inner first: translate, then scale.
  const GraphicAffine move{1, 0, 0, 1, 10, 0};
  const GraphicAffine twice{2, 0, 0, 2, 0, 0};
  ExpectMaps(ComposeAffine(twice, move), {1, 1}, {22, 2});
  ExpectMaps(ComposeAffine(move, twice), {1, 1}, {12, 2});

  const std::optional<GraphicAffine> inverse = InvertAffine(A);
  ASSERT_TRUE(inverse);
  ExpectNear(ComposeAffine(A, *inverse), GraphicAffine{});
  ExpectNear(ComposeAffine(*inverse, A), GraphicAffine{});
}

TEST(GraphicTransformTest, InvertRefusesNearSingularAndNonFinite) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    GraphicAffine m;
    bool invertible;
  };
  const Case cases[] = {
      {{5e-8, 0, 0, 1, 0, 0}, false},  // invertible in exact maths, below the threshold
      {{1e-7, 0, 0, 1, 0, 0}, true},
      {{-1e-7, 0, 0, 1, 0, 0}, true},
      {{0, 0, 0, 1, 3, 4}, false},
      {{1, 2, 2, 4, 0, 0}, false},
      {{kInf, 0, 0, 1, 0, 0}, false},
      {{kNaN, 0, 0, 1, 0, 0}, false},
      {{1e200, 0, 0, 1e200, 0, 0}, false},  // the determinant overflows
  };
  for (const Case& c : cases) EXPECT_EQ(InvertAffine(c.m).has_value(), c.invertible) << c.m.a;

  GraphicTransform flat;
  flat.scaleY = C(0);
  EXPECT_FALSE(InvertAffine(GraphicTransformAt(flat, 0)));
}

TEST(GraphicTransformTest, DecomposeMatrices) {
  struct Case {
    GraphicAffine m;
    double scaleX, scaleY, rotation, skewX;
  };
  const Case cases[] = {
      {{-1, 0, 0, 1, 0, 0}, 100, -100, 180, 0},           // a horizontal mirror
      {{0, 0, 1, 2, 5, 6}, 0, 200, 0, 26.565051177077990},  // x collapsed: shear from the y column
      {{0, 2, -3, 0, 0, 0}, 200, 300, 90, 0},
      {{1, 0, 1, 1, 0, 0}, 100, 100, 0, 45},
  };
  for (const Case& c : cases) {
    const GraphicTransform t = GraphicTransformFromAffine(c.m);
    EXPECT_NEAR(t.scaleX.constant, c.scaleX, 1e-9);
    EXPECT_NEAR(t.scaleY.constant, c.scaleY, 1e-9);
    EXPECT_NEAR(t.rotation.constant, c.rotation, 1e-9);
    EXPECT_NEAR(t.skewX.constant, c.skewX, 1e-9);
    EXPECT_EQ(t.positionX.constant, c.m.tx);
    EXPECT_EQ(t.positionY.constant, c.m.ty);
    EXPECT_EQ(t.anchorX.constant, 0);
    EXPECT_EQ(t.skewY.constant, 0);
    EXPECT_EQ(t.skewAxis.constant, 0);
    EXPECT_TRUE(t.scaleX.keys.empty());
  }
}

TEST(GraphicTransformTest, DecompositionRoundTrips) {
  GraphicTransform source;
  source.anchorX = C(12);
  source.anchorY = C(-7);
  source.positionX = C(300);
  source.positionY = C(40);
  source.scaleX = C(-80);
  source.scaleY = C(130);
  source.rotation = C(33);
  source.skewX = C(-20);
  source.skewY = C(10);
  source.skewAxis = C(15);
  const GraphicAffine m = GraphicTransformAt(source, 0);
  ExpectNear(GraphicTransformAt(GraphicTransformFromAffine(m), 0), m);

  // With the decomposed scaleY at 0 the shear term is dropped.
  const GraphicAffine flat{1, 0, 3, 0, 0, 0};
  EXPECT_NE(GraphicTransformAt(GraphicTransformFromAffine(flat), 0).c, flat.c);
}

TEST(GraphicTransformTest, OverflowIsReportedAsNotFinite) {
  GraphicTransform huge;
  huge.scaleX = C(1e300);
  huge.anchorX = C(1e300);
  const GraphicAffine m = GraphicTransformAt(huge, 0);
  EXPECT_FALSE(AffineIsFinite(m));
  EXPECT_TRUE(AffineIsFinite(GraphicAffine{}));
  const GraphicAffine big{1e200, 0, 0, 1e200, 0, 0};
  EXPECT_TRUE(AffineIsFinite(big));
  EXPECT_FALSE(AffineIsFinite(ComposeAffine(big, big)));
}

}  // namespace
}  // namespace rmt::project
