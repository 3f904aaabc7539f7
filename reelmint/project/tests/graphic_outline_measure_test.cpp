#include "reelmint/project/graphic_outline_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "reelmint/project/graphic_node.h"

namespace rmt::project {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Cubic {
  OutlinePoint p0, p1, p2, p3;

  OutlinePoint At(double t) const {
    const double u = 1 - t;
    return {u * u * u * p0.x + 3 * t * u * u * p1.x + 3 * t * t * u * p2.x + t * t * t * p3.x,
            u * u * u * p0.y + 3 * t * u * u * p1.y + 3 * t * t * u * p2.y + t * t * t * p3.y};
  }
  double Speed(double t) const {
    const double u = 1 - t;
    const double dx = 3 * u * u * (p1.x - p0.x) + 6 * t * u * (p2.x - p1.x) + 3 * t * t * (p3.x - p2.x);
    const double dy = 3 * u * u * (p1.y - p0.y) + 6 * t * u * (p2.y - p1.y) + 3 * t * t * (p3.y - p2.y);
    return std::hypot(dx, dy);
  }
};

// Reference arc length: composite Gauss–Legendre quadrature of |B'(t)|, with
// the 16 nodes and weights found by Newton's method on the Legendre
// polynomial, over 64 equal parameter intervals.
class GaussLegendre {
 public:
  GaussLegendre() {
    constexpr int n = kOrder;
    for (int i = 0; i < n; ++i) {
      double x = std::cos(std::numbers::pi * (i + 0.75) / (n + 0.5));
      double derivative = 0;
      for (int iteration = 0; iteration < 100; ++iteration) {
        double p0 = 1, p1 = x;
        for (int k = 2; k <= n; ++k) {
          const double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
          p0 = p1;
          p1 = p2;
        }
        derivative = n * (x * p1 - p0) / (x * x - 1);
        const double step = p1 / derivative;
        x -= step;
        if (std::fabs(step) < 1e-16) break;
      }
      nodes_[i] = x;
      weights_[i] = 2 / ((1 - x * x) * derivative * derivative);
    }
  }

  double Length(const Cubic& c, double from, double to) const {
    constexpr int kIntervals = 64;
    double total = 0;
    const double h = (to - from) / kIntervals;
    for (int j = 0; j < kIntervals; ++j) {
      const double mid = from + (j + 0.5) * h;
      for (int i = 0; i < kOrder; ++i) total += weights_[i] * c.Speed(mid + nodes_[i] * h / 2) * h / 2;
    }
    return total;
  }

  // The parameter at which the arc from 0 reaches `length`, by bisection.
  double ParameterAt(const Cubic& c, double length) const {
    double lo = 0, hi = 1;
    for (int i = 0; i < 60; ++i) {
      const double mid = (lo + hi) / 2;
      (Length(c, 0, mid) < length ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
  }

 private:
  static constexpr int kOrder = 16;
  double nodes_[kOrder] = {};
  double weights_[kOrder] = {};
};

Outline OneSegment(const Cubic& c) {
  OutlineContour contour;
  contour.vertices = {{c.p0, c.p0, c.p1}, {c.p3, c.p2, c.p3}};
  return {contour};
}

OutlineContour Polyline(std::initializer_list<OutlinePoint> points, bool closed) {
  OutlineContour c;
  c.closed = closed;
  for (OutlinePoint p : points) c.vertices.push_back({p, p, p});
  return c;
}

Outline Circle(double radius) {
  // Four quarter arcs with the 0.5519 handle, starting at the top.
  const double h = 0.5519 * radius;
  OutlineContour c;
  c.closed = true;
  c.vertices = {{{0, -radius}, {-h, -radius}, {h, -radius}},
                {{radius, 0}, {radius, -h}, {radius, h}},
                {{0, radius}, {h, radius}, {-h, radius}},
                {{-radius, 0}, {-radius, h}, {-radius, -h}}};
  return {c};
}

void Trim(Outline& outline, double start, double end, double offset,
          GraphicTrimMode mode = GraphicTrimMode::Simultaneous) {
  Outline* list[] = {&outline};
  TrimOutlines(list, start, end, offset, mode);
}

void ExpectNearPoint(OutlinePoint actual, OutlinePoint expected, double tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST(GraphicOutlineMeasureTest, LengthAndCutsFollowTheArcLength) {
  const GaussLegendre reference;
  // An S-shaped cubic whose speed varies strongly along the parameter.
  const Cubic curve{{0, 0}, {240, -20}, {-140, 180}, {100, 100}};
  const double length = reference.Length(curve, 0, 1);

  const Outline whole = OneSegment(curve);
  EXPECT_NEAR(OutlineLength(whole), length, length * 2e-4);
  EXPECT_LE(OutlineLength(whole), length);  // a chord polyline never overshoots

  Outline cut = whole;
  Trim(cut, 25, 75, 0);
  ASSERT_EQ(cut.size(), 1u);
  ASSERT_EQ(cut[0].vertices.size(), 2u);
  EXPECT_FALSE(cut[0].closed);
  const OutlineVertex& first = cut[0].vertices[0];
  const OutlineVertex& last = cut[0].vertices[1];
  EXPECT_EQ(first.in, first.point);
  EXPECT_EQ(last.out, last.point);

  // The cut ends sit a quarter and three quarters of the true length along.
  const double t0 = reference.ParameterAt(curve, length / 4);
  const double t1 = reference.ParameterAt(curve, 3 * length / 4);
  ExpectNearPoint(first.point, curve.At(t0), 0.05);
  ExpectNearPoint(last.point, curve.At(t1), 0.05);

  // The cut part is the original curve between its ends, not an approximation.
  const Cubic part{first.point, first.out, last.in, last.point};
  double u0 = 0, u1 = 1;  // parameters of the ends on the original, refined by
  for (double* u : {&u0, &u1}) {
    const OutlinePoint target = u == &u0 ? first.point : last.point;
    double best = 0, bestDistance = kInf;
    for (int i = 0; i <= 100000; ++i) {
      const OutlinePoint p = curve.At(i / 100000.0);
      const double d = std::hypot(p.x - target.x, p.y - target.y);
      if (d < bestDistance) bestDistance = d, best = i / 100000.0;
    }
    *u = best;
  }
  for (double f : {0.2, 0.5, 0.8}) ExpectNearPoint(part.At(f), curve.At(u0 + f * (u1 - u0)), 0.02);
  EXPECT_NEAR(reference.Length(part, 0, 1), length / 2, length * 5e-4);
}

TEST(GraphicOutlineMeasureTest, EquivalentAndDegenerateRanges) {
  // An open polyline followed by a closed circle.
  Outline source = Circle(40);
  source.insert(source.begin(), Polyline({{-100, 0}, {-60, 0}, {-60, 30}}, false));
  auto trimmed = [&](double s, double e, double o) {
    Outline copy = source;
    Trim(copy, s, e, o);
    return copy;
  };

  struct Same {
    double s, e, o;
    double s2, e2, o2;
  };
  const Same same[] = {
      {80, 20, 0, 20, 80, 0},     {20, 150, 0, 20, 100, 0},   {-10, 60, 0, 0, 60, 0},
      {10, 60, -90, 10, 60, 270}, {10, 60, 450, 10, 60, 90},  {kNaN, 60, 0, 0, 60, 0},
      {20, kInf, 0, 20, 100, 0},  {20, 60, kNaN, 20, 60, 0},  {20, 60, 360, 20, 60, 0},
  };
  for (const Same& c : same) {
    EXPECT_EQ(trimmed(c.s, c.e, c.o), trimmed(c.s2, c.e2, c.o2)) << c.s << " " << c.e << " " << c.o;
  }
  EXPECT_NE(trimmed(10, 60, 90), trimmed(10, 60, 0));

  for (double offset : {0.0, 720.0, -360.0}) EXPECT_EQ(trimmed(0, 100, offset), source) << offset;
  EXPECT_EQ(trimmed(0.00001, 100, 0), source);
  for (double offset : {0.0, 45.0, -400.0}) EXPECT_TRUE(trimmed(30, 30, offset).empty()) << offset;

  // Every entry of the list empties, null entries are passed over.
  Outline other = source;
  Outline* list[] = {&other, nullptr};
  TrimOutlines(list, 50, 50, 0, GraphicTrimMode::Sequential);
  EXPECT_TRUE(other.empty());
}

TEST(GraphicOutlineMeasureTest, ClosedContours) {
  // The middle half of a square walked from (0, 0) towards +x.
  Outline square = {Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true)};
  Trim(square, 25, 75, 0);
  ASSERT_EQ(square.size(), 1u);
  EXPECT_FALSE(square[0].closed);
  ExpectNearPoint(square[0].vertices.front().point, {10, 0}, 1e-9);
  ExpectNearPoint(square[0].vertices.back().point, {0, 10}, 1e-9);
  EXPECT_NEAR(OutlineLength(square), 20, 1e-9);

  // Offset 90: one open contour from a quarter of the way round, all the way
  // round through the seam, back to that point.
  Outline circle = Circle(50);
  const double length = OutlineLength(circle);
  Trim(circle, 0, 100, 90);
  ASSERT_EQ(circle.size(), 1u);
  EXPECT_FALSE(circle[0].closed);
  ExpectNearPoint(circle[0].vertices.front().point, {50, 0}, 1e-6);
  ExpectNearPoint(circle[0].vertices.back().point, {50, 0}, 1e-6);
  EXPECT_NEAR(OutlineLength(circle), length, 1e-6);

  // A closed contour inside a span but not taken whole comes out open; one
  // taken whole comes out equal to its source.
  Outline two = Circle(10);
  two.push_back(Polyline({{100, 0}, {200, 0}}, false));
  const OutlineContour ring = two[0];
  Trim(two, 0, 80, 0);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0], ring);
  EXPECT_FALSE(two[1].closed);
}

TEST(GraphicOutlineMeasureTest, WrappedSpanJoinsThroughTheSeamOnlyWhereItMeets) {
  // An open line, then a closed square whose first point is the line's start:
  // lengths 10 and 40, spans [30, 50] and [0, 5] after offset 36 (o = 0.1).
  const OutlineContour line = Polyline({{0, 0}, {10, 0}}, false);
  const OutlineContour square = Polyline({{0, 0}, {0, -10}, {-10, -10}, {-10, 0}}, true);

  Outline meets = {line, square};
  Trim(meets, 50, 100, 36);
  ASSERT_EQ(meets.size(), 1u);
  ExpectNearPoint(meets[0].vertices.front().point, {-10, -10}, 1e-9);
  ExpectNearPoint(meets[0].vertices.back().point, {5, 0}, 1e-9);
  EXPECT_NEAR(OutlineLength(meets), 25, 1e-9);

  // The square starting elsewhere: the two stretches stay apart.
  OutlineContour shifted = line;
  shifted.vertices[0] = {{0, 1}, {0, 1}, {0, 1}};
  Outline apart = {shifted, square};
  Trim(apart, 50, 100, 36);
  ASSERT_EQ(apart.size(), 2u);
  ExpectNearPoint(apart[0].vertices.back().point, {0, 0}, 1e-9);
  ExpectNearPoint(apart[1].vertices.front().point, {0, 1}, 1e-9);

  // The last contour open: nothing is held back, the wrapped stretch starts a
  // contour of its own (square end, line, square start).
  Outline open = {square, line};
  Trim(open, 50, 100, 36);
  ASSERT_EQ(open.size(), 3u);
  ExpectNearPoint(open[2].vertices.front().point, {0, 0}, 1e-9);
}

TEST(GraphicOutlineMeasureTest, SequentialRunsThroughTheListInOrder) {
  const Outline a = {Polyline({{0, 0}, {100, 0}}, false)};
  const Outline b = {Polyline({{0, 10}, {300, 10}}, false)};

  Outline sa = a, sb = b;
  Outline* list[] = {&sa, &sb};
  TrimOutlines(list, 0, 50, 0, GraphicTrimMode::Sequential);
  EXPECT_EQ(sa, a);
  ASSERT_EQ(sb.size(), 1u);
  // Cuts inside a segment land within a chord's interpolation of the spot.
  ExpectNearPoint(sb[0].vertices.back().point, {100, 10}, 0.01);

  // The second half of the run lies in b only: a empties.
  sa = a, sb = b;
  TrimOutlines(list, 50, 100, 0, GraphicTrimMode::Sequential);
  EXPECT_TRUE(sa.empty());
  ASSERT_EQ(sb.size(), 1u);
  ExpectNearPoint(sb[0].vertices.front().point, {100, 10}, 0.01);

  // Simultaneous: each by itself.
  sa = a, sb = b;
  TrimOutlines(list, 0, 50, 0, GraphicTrimMode::Simultaneous);
  ExpectNearPoint(sa[0].vertices.back().point, {50, 0}, 1e-9);
  ExpectNearPoint(sb[0].vertices.back().point, {150, 10}, 1e-9);
}

TEST(GraphicOutlineMeasureTest, ZeroLengthAndNullEntries) {
  const Outline line = {Polyline({{0, 0}, {100, 0}}, false)};
  // At the origin, so the measure is exactly 0 (elsewhere rounding leaves a
  // trace of length).
  const Outline dot = {Polyline({{0, 0}, {0, 0}}, false)};
  for (GraphicTrimMode mode : {GraphicTrimMode::Sequential, GraphicTrimMode::Simultaneous}) {
    Outline l = line, d = dot;
    Outline* list[] = {&l, &d};
    TrimOutlines(list, 10, 90, 0, mode);
    EXPECT_TRUE(d.empty());
    EXPECT_EQ(l.size(), 1u);
  }

  // A circle wrapped by the offset: alone (simultaneous) it is joined through
  // its seam; beside a null entry the run is sequential and its two stretches
  // are cut separately.
  Outline alone = Circle(20);
  Outline* one[] = {&alone};
  TrimOutlines(one, 0, 50, 270, GraphicTrimMode::Sequential);
  EXPECT_EQ(alone.size(), 1u);
  Outline paired = Circle(20);
  Outline* withNull[] = {&paired, nullptr};
  TrimOutlines(withNull, 0, 50, 270, GraphicTrimMode::Sequential);
  EXPECT_EQ(paired.size(), 2u);

  TrimOutlines({}, 10, 20, 0, GraphicTrimMode::Sequential);  // nothing to do
}

TEST(GraphicOutlineMeasureTest, SingleVertexLoops) {
  // A closed contour of one vertex is a loop drawn by its own handles.
  OutlineContour loop;
  loop.closed = true;
  loop.vertices = {{{0, 0}, {-30, 40}, {30, 40}}};
  const double loopLength = OutlineLength({loop});
  EXPECT_GT(loopLength, 0);

  // Taken whole, it stays a loop, as every closed contour taken whole does.
  Outline withLine = {loop, Polyline({{100, 0}, {100 + loopLength * 4, 0}}, false)};
  Trim(withLine, 0, 50, 0);
  ASSERT_EQ(withLine.size(), 2u);
  EXPECT_EQ(withLine[0], loop);

  // Part of it survives as an open two-vertex contour.
  Outline part = {loop};
  Trim(part, 10, 60, 0);
  ASSERT_EQ(part.size(), 1u);
  EXPECT_EQ(part[0].vertices.size(), 2u);
  EXPECT_FALSE(part[0].closed);
}

}  // namespace
}  // namespace rmt::project
