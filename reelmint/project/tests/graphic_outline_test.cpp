#include "reelmint/project/graphic_outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "reelmint/project/graphic_polystar.h"
#include "reelmint/project/graphic_transform.h"

namespace rmt::project {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double k = 0.5519;

void ExpectPoint(OutlinePoint actual, double x, double y, const char* what) {
  EXPECT_NEAR(actual.x, x, 1e-9) << what;
  EXPECT_NEAR(actual.y, y, 1e-9) << what;
}

void ExpectVertex(const OutlineVertex& v, OutlinePoint point, OutlinePoint in, OutlinePoint out) {
  ExpectPoint(v.point, point.x, point.y, "point");
  ExpectPoint(v.in, in.x, in.y, "in");
  ExpectPoint(v.out, out.x, out.y, "out");
}

OutlineContour Polyline(std::initializer_list<OutlinePoint> points, bool closed) {
  OutlineContour c;
  c.closed = closed;
  for (OutlinePoint p : points) c.vertices.push_back({p, p, p});
  return c;
}

TEST(GraphicOutlineTest, RectangleVerticesInBothDirections) {
  // 40 × 20 with radius 4: hw 20, hh 10, g = 4 × (1 − 0.5519).
  const double g = 4 * (1 - k);
  const Outline plain = RectangleOutline(40, 20, 4, false);
  ASSERT_EQ(plain.size(), 1u);
  ASSERT_EQ(plain[0].vertices.size(), 8u);
  EXPECT_TRUE(plain[0].closed);
  const auto& p = plain[0].vertices;
  ExpectVertex(p[0], {20, -6}, {20, -10 + g}, {20, -6});
  ExpectVertex(p[1], {20, 6}, {20, 6}, {20, 10 - g});
  ExpectVertex(p[2], {16, 10}, {20 - g, 10}, {16, 10});
  ExpectVertex(p[3], {-16, 10}, {-16, 10}, {-20 + g, 10});
  ExpectVertex(p[4], {-20, 6}, {-20, 10 - g}, {-20, 6});
  ExpectVertex(p[5], {-20, -6}, {-20, -6}, {-20, -10 + g});
  ExpectVertex(p[6], {-16, -10}, {-20 + g, -10}, {-16, -10});
  ExpectVertex(p[7], {16, -10}, {16, -10}, {20 - g, -10});

  const Outline reversed = RectangleOutline(40, 20, 4, true);
  ASSERT_EQ(reversed[0].vertices.size(), 8u);
  const auto& r = reversed[0].vertices;
  ExpectVertex(r[0], {20, -6}, {20, -6}, {20, -10 + g});
  ExpectVertex(r[1], {16, -10}, {20 - g, -10}, {16, -10});
  ExpectVertex(r[2], {-16, -10}, {-16, -10}, {-20 + g, -10});
  ExpectVertex(r[3], {-20, -6}, {-20, -10 + g}, {-20, -6});
  ExpectVertex(r[4], {-20, 6}, {-20, 6}, {-20, 10 - g});
  ExpectVertex(r[5], {-16, 10}, {-20 + g, 10}, {-16, 10});
  ExpectVertex(r[6], {16, 10}, {16, 10}, {20 - g, 10});
  ExpectVertex(r[7], {20, 6}, {20, 10 - g}, {20, 6});

  const Outline sharp = RectangleOutline(40, 20, 0, true);
  ASSERT_EQ(sharp[0].vertices.size(), 4u);
  const OutlinePoint corners[] = {{20, -10}, {-20, -10}, {-20, 10}, {20, 10}};
  for (int i = 0; i < 4; ++i) ExpectVertex(sharp[0].vertices[i], corners[i], corners[i], corners[i]);
}

TEST(GraphicOutlineTest, RectangleLimitsItsSizesAndRadius) {
  // The radius is limited to half the short side; the zero-length edge stays.
  const Outline limited = RectangleOutline(100, 50, 100, false);
  ASSERT_EQ(limited[0].vertices.size(), 8u);
  EXPECT_EQ(limited[0].vertices[0].point, (OutlinePoint{50, 0}));
  EXPECT_EQ(limited[0].vertices[1].point, (OutlinePoint{50, 0}));

  const Outline negativeWidth = RectangleOutline(-10, 20, 0, false);
  for (const OutlineVertex& v : negativeWidth[0].vertices) EXPECT_EQ(v.point.x, 0);

  for (double radius : {kNaN, -5.0}) {
    const Outline o = RectangleOutline(40, 20, radius, false);
    ASSERT_EQ(o[0].vertices.size(), 4u) << radius;
    EXPECT_EQ(o[0].vertices[0].point, (OutlinePoint{20, -10}));
  }
  const Outline nanSize = RectangleOutline(kNaN, kNaN, 3, false);
  ASSERT_EQ(nanSize[0].vertices.size(), 4u);
  for (const OutlineVertex& v : nanSize[0].vertices) EXPECT_EQ(v.point, (OutlinePoint{}));
}

TEST(GraphicOutlineTest, EllipseQuadrants) {
  const Outline plain = EllipseOutline(20, 10, false);
  ASSERT_EQ(plain[0].vertices.size(), 4u);
  EXPECT_TRUE(plain[0].closed);
  ExpectVertex(plain[0].vertices[0], {0, -5}, {-k * 10, -5}, {k * 10, -5});
  ExpectVertex(plain[0].vertices[1], {10, 0}, {10, -k * 5}, {10, k * 5});
  ExpectVertex(plain[0].vertices[2], {0, 5}, {k * 10, 5}, {-k * 10, 5});
  ExpectVertex(plain[0].vertices[3], {-10, 0}, {-10, k * 5}, {-10, -k * 5});

  // The reversed contour is the plain one mirrored in x.
  const Outline reversed = EllipseOutline(20, 10, true);
  ASSERT_EQ(reversed[0].vertices.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    const OutlineVertex& v = plain[0].vertices[i];
    ExpectVertex(reversed[0].vertices[i], {-v.point.x, v.point.y}, {-v.in.x, v.in.y},
                 {-v.out.x, v.out.y});
  }

  const Outline empty = EllipseOutline(0, -4, false);
  ASSERT_EQ(empty[0].vertices.size(), 4u);
  EXPECT_TRUE(empty[0].closed);
  for (const OutlineVertex& v : empty[0].vertices) {
    EXPECT_EQ(v.point, (OutlinePoint{}));
    EXPECT_EQ(v.in, (OutlinePoint{}));
  }
}

TEST(GraphicOutlineTest, PolystarVertexCounts) {
  struct Case {
    double points;
    size_t star;
    size_t polygon;
  };
  const Case cases[] = {
      {2.7, 4, 2}, {0.5, 0, 0}, {-3, 0, 0}, {5000, 2000, 1000}, {kInf, 0, 0}, {kNaN, 0, 0}, {1, 2, 1},
  };
  for (const Case& c : cases) {
    const Outline star = PolystarOutline(GraphicPolystarType::Star, c.points, 50, 25, 0, 0, false);
    const Outline polygon = PolystarOutline(GraphicPolystarType::Polygon, c.points, 50, 25, 0, 0, false);
    EXPECT_EQ(star.empty() ? 0 : star[0].vertices.size(), c.star) << c.points;
    EXPECT_EQ(polygon.empty() ? 0 : polygon[0].vertices.size(), c.polygon) << c.points;
    EXPECT_EQ(star.empty(), c.star == 0) << c.points;
  }
}

TEST(GraphicOutlineTest, PolystarGeometry) {
  const Outline star = PolystarOutline(GraphicPolystarType::Star, 5, 50, 20, 0, 0, false);
  ASSERT_EQ(star.size(), 1u);
  ASSERT_EQ(star[0].vertices.size(), 10u);
  EXPECT_TRUE(star[0].closed);
  ExpectPoint(star[0].vertices[0].point, 0, -50, "first outer");
  // The next vertex is inner, 36 degrees further round towards +x.
  const double a1 = -std::numbers::pi / 2 + std::numbers::pi / 5;
  ExpectPoint(star[0].vertices[1].point, 20 * std::cos(a1), 20 * std::sin(a1), "first inner");
  for (const OutlineVertex& v : star[0].vertices) {
    EXPECT_EQ(v.in, v.point);
    EXPECT_EQ(v.out, v.point);
  }

  // Roundness 100 puts handles 2π·R/(4p) along the tangent; reversing walks
  // the other way and flips the handles.
  const double t = 2 * std::numbers::pi * 50 / 20;
  const Outline round = PolystarOutline(GraphicPolystarType::Polygon, 5, 50, 0, 100, 0, false);
  ExpectVertex(round[0].vertices[0], {0, -50}, {-t, -50}, {t, -50});
  const Outline back = PolystarOutline(GraphicPolystarType::Polygon, 5, 50, 0, 100, 0, true);
  ExpectVertex(back[0].vertices[0], {0, -50}, {t, -50}, {-t, -50});
  EXPECT_LT(back[0].vertices[1].point.x, 0);
  EXPECT_GT(round[0].vertices[1].point.x, 0);

  // A vertex at the origin (radius 0) has no tangent and stays sharp.
  const Outline zero = PolystarOutline(GraphicPolystarType::Star, 3, 10, 0, 100, 100, false);
  EXPECT_EQ(zero[0].vertices[1].in, zero[0].vertices[1].point);
}

TEST(GraphicOutlineTest, TransformMapsPointsAndHandles) {
  Outline o = EllipseOutline(20, 10, false);
  const Outline before = o;
  TransformOutline(o, GraphicAffine{1, 0, 0, 1, 5, 0});
  ASSERT_EQ(o[0].vertices.size(), 4u);
  EXPECT_TRUE(o[0].closed);
  for (size_t i = 0; i < 4; ++i) {
    const OutlineVertex& b = before[0].vertices[i];
    ExpectVertex(o[0].vertices[i], {b.point.x + 5, b.point.y}, {b.in.x + 5, b.in.y},
                 {b.out.x + 5, b.out.y});
  }
  // The full matrix: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
  Outline p = {Polyline({{1, 2}}, false)};
  TransformOutline(p, GraphicAffine{2, 3, 5, 7, 11, 13});
  ExpectPoint(p[0].vertices[0].point, 2 * 1 + 5 * 2 + 11, 3 * 1 + 7 * 2 + 13, "mapped");
}

TEST(GraphicOutlineTest, RoundCornersOfASquare) {
  const Outline square = {Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true)};
  const Outline rounded = RoundOutlineCorners(square, 2);
  ASSERT_EQ(rounded.size(), 1u);
  EXPECT_TRUE(rounded[0].closed);
  ASSERT_EQ(rounded[0].vertices.size(), 8u);
  // Corner (0, 0): T1 towards the previous vertex (0, 10), T2 towards (10, 0).
  ExpectVertex(rounded[0].vertices[0], {0, 2}, {0, 2}, {0, 2 - 2 * k});
  ExpectVertex(rounded[0].vertices[1], {2, 0}, {2 - 2 * k, 0}, {2, 0});
  ExpectVertex(rounded[0].vertices[2], {8, 0}, {8, 0}, {8 + 2 * k, 0});

  // A radius beyond half an edge is held at 5 per side: arcs meet mid-edge.
  const Outline big = RoundOutlineCorners(square, 20);
  ASSERT_EQ(big[0].vertices.size(), 8u);
  EXPECT_EQ(big[0].vertices[1].point, (OutlinePoint{5, 0}));
  EXPECT_EQ(big[0].vertices[2].point, (OutlinePoint{5, 0}));

  // A negative radius moves the tangent points onto the edges' extensions.
  const Outline outward = RoundOutlineCorners(square, -2);
  ExpectPoint(outward[0].vertices[0].point, 0, -2, "T1 outward");
  ExpectPoint(outward[0].vertices[1].point, -2, 0, "T2 outward");

  for (double none : {0.0, kNaN, kInf}) EXPECT_EQ(RoundOutlineCorners(square, none), square) << none;
}

TEST(GraphicOutlineTest, RoundCornersSkipsEndsAndCurvedVertices) {
  const Outline open = {Polyline({{0, 0}, {10, 0}, {10, 10}}, false)};
  const Outline rounded = RoundOutlineCorners(open, 3);
  ASSERT_EQ(rounded[0].vertices.size(), 4u);
  EXPECT_FALSE(rounded[0].closed);
  EXPECT_EQ(rounded[0].vertices[0], open[0].vertices[0]);
  EXPECT_EQ(rounded[0].vertices[3], open[0].vertices[2]);
  ExpectPoint(rounded[0].vertices[1].point, 7, 0, "T1");
  ExpectPoint(rounded[0].vertices[2].point, 10, 3, "T2");

  // A handle off its point by any amount keeps the vertex as it is.
  Outline curved = {Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true)};
  curved[0].vertices[1].out.x += 1e-12;
  const Outline r = RoundOutlineCorners(curved, 2);
  ASSERT_EQ(r[0].vertices.size(), 7u);
  EXPECT_EQ(r[0].vertices[2], curved[0].vertices[1]);

  // Contours keep their order and count, empty ones included.
  const Outline several = {OutlineContour{}, open[0]};
  const Outline rs = RoundOutlineCorners(several, 1);
  ASSERT_EQ(rs.size(), 2u);
  EXPECT_TRUE(rs[0].vertices.empty());
  EXPECT_EQ(rs[1].vertices.size(), 4u);
}

}  // namespace
}  // namespace rmt::project
