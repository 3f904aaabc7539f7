#include "reelmint/project/graphic_outline.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "reelmint/project/graphic_node.h"
#include "reelmint/project/graphic_polystar.h"
#include "reelmint/project/graphic_transform.h"

namespace rmt::project {
namespace {

constexpr double kK = kOutlineArcHandle;

OutlineVertex Sharp(double x, double y) {
  const OutlinePoint p{x, y};
  return {p, p, p};
}

OutlineVertex WithIn(double x, double y, double inX, double inY) {
  const OutlinePoint p{x, y};
  return {p, {inX, inY}, p};
}

OutlineVertex WithOut(double x, double y, double outX, double outY) {
  const OutlinePoint p{x, y};
  return {p, p, {outX, outY}};
}

// The same closed contour walked the other way from the same first vertex:
// the order of the others reverses and every vertex swaps its handles.
OutlineContour Reversed(const OutlineContour& contour) {
  OutlineContour r;
  r.closed = contour.closed;
  const size_t n = contour.vertices.size();
  r.vertices.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const OutlineVertex& v = contour.vertices[(n - i) % n];
    r.vertices.push_back({v.point, v.out, v.in});
  }
  return r;
}

double FiniteOrZero(double v) { return std::isfinite(v) ? v : 0; }

// Raises to at least 0; NaN gives 0 as well.
double NonNegative(double v) { return v > 0 ? v : 0; }

OutlinePoint Map(const GraphicAffine& m, OutlinePoint p) {
  return {m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty};
}

}  // namespace

Outline RectangleOutline(double width, double height, double cornerRadius, bool reversed) {
  const double hw = NonNegative(width / 2);
  const double hh = NonNegative(height / 2);
  const double r = std::min(NonNegative(cornerRadius), std::min(hw, hh));
  const double g = r * (1 - kK);

  OutlineContour c;
  c.closed = true;
  if (r > 0) {
    c.vertices = {
        WithIn(hw, -hh + r, hw, -hh + g),   WithOut(hw, hh - r, hw, hh - g),
        WithIn(hw - r, hh, hw - g, hh),     WithOut(-hw + r, hh, -hw + g, hh),
        WithIn(-hw, hh - r, -hw, hh - g),   WithOut(-hw, -hh + r, -hw, -hh + g),
        WithIn(-hw + r, -hh, -hw + g, -hh), WithOut(hw - r, -hh, hw - g, -hh),
    };
  } else {
    c.vertices = {Sharp(hw, -hh), Sharp(hw, hh), Sharp(-hw, hh), Sharp(-hw, -hh)};
  }
  return {reversed ? Reversed(c) : c};
}

Outline EllipseOutline(double width, double height, bool reversed) {
  const double rx = NonNegative(width / 2);
  const double ry = NonNegative(height / 2);
  OutlineContour c;
  c.closed = true;
  c.vertices = {
      {{0, -ry}, {-kK * rx, -ry}, {kK * rx, -ry}},
      {{rx, 0}, {rx, -kK * ry}, {rx, kK * ry}},
      {{0, ry}, {kK * rx, ry}, {-kK * rx, ry}},
      {{-rx, 0}, {-rx, kK * ry}, {-rx, -kK * ry}},
  };
  return {reversed ? Reversed(c) : c};
}

Outline PolystarOutline(GraphicPolystarType type, double points, double outerRadius,
                        double innerRadius, double outerRoundness, double innerRoundness,
                        bool reversed) {
  if (!std::isfinite(points)) return {};
  const double p = points < 0 ? 0 : std::floor(std::min(points, double{kMaxPolystarPoints}));
  if (p < 1) return {};

  const bool star = type == GraphicPolystarType::Star;
  const int n = static_cast<int>(star ? 2 * p : p);
  const double step = 2 * std::numbers::pi / n;
  const double s = reversed ? -1 : 1;
  const double outerScale = 2 * std::numbers::pi * outerRadius / (4 * p);
  const double innerScale = 2 * std::numbers::pi * innerRadius / (4 * p);

  OutlineContour c;
  c.closed = true;
  c.vertices.reserve(n);
  double a = -std::numbers::pi / 2;
  for (int j = 0; j < n; ++j) {
    const bool inner = star && (j % 2 == 1);
    const double radius = inner ? innerRadius : outerRadius;
    const double roundness = inner ? innerRoundness : outerRoundness;
    const double scale = inner ? innerScale : outerScale;
    const OutlinePoint point{radius * std::cos(a), radius * std::sin(a)};
    const double len = std::hypot(point.x, point.y);
    const OutlinePoint o = len == 0 ? OutlinePoint{} : OutlinePoint{point.y / len, -point.x / len};
    const double t = s * scale * roundness / 100;
    c.vertices.push_back({point, {point.x + o.x * t, point.y + o.y * t}, {point.x - o.x * t, point.y - o.y * t}});
    a += step * s;
  }
  return {std::move(c)};
}

Outline PathOutline(const GraphicPathNode& path, long long time) {
  Outline outline;
  for (const GraphicPathContour& source : path.contours) {
    if (source.segments.empty()) continue;
    OutlineContour& c = outline.emplace_back();
    c.closed = source.closed;
    c.vertices.reserve(source.segments.size() + 1);
    const OutlinePoint start{source.startX.Evaluate(time), source.startY.Evaluate(time)};
    c.vertices.push_back({start, start, start});
    for (const GraphicPathSegment& s : source.segments) {
      c.vertices.back().out = {s.control1X.Evaluate(time), s.control1Y.Evaluate(time)};
      const OutlinePoint end{s.endX.Evaluate(time), s.endY.Evaluate(time)};
      c.vertices.push_back({end, {s.control2X.Evaluate(time), s.control2Y.Evaluate(time)}, end});
    }
    // A closed contour whose last segment ends exactly on its start has no
    // separate closing segment: the two ends are one vertex.
    std::vector<OutlineVertex>& v = c.vertices;
    if (c.closed && v.size() > 1 && v.back().point == v.front().point) {
      v.front().in = v.back().in;
      v.pop_back();
    }
  }
  return outline;
}

Outline NodeOutline(const GraphicNode& node, long long time) {
  switch (node.kind) {
    case GraphicNodeKind::Rectangle:
    case GraphicNodeKind::Video:
      return RectangleOutline(node.shape.width.Evaluate(time), node.shape.height.Evaluate(time),
                              node.shape.cornerRadius.Evaluate(time), node.shape.reversed);
    case GraphicNodeKind::Ellipse:
      return EllipseOutline(node.shape.width.Evaluate(time), node.shape.height.Evaluate(time), node.shape.reversed);
    case GraphicNodeKind::Path:
      return PathOutline(node.path, time);
    case GraphicNodeKind::Polystar: {
      const GraphicPolystarNode& p = node.polystar;
      return PolystarOutline(p.type, FiniteOrZero(p.points.Evaluate(time)), FiniteOrZero(p.outerRadius.Evaluate(time)),
                             FiniteOrZero(p.innerRadius.Evaluate(time)), FiniteOrZero(p.outerRoundness.Evaluate(time)),
                             FiniteOrZero(p.innerRoundness.Evaluate(time)), p.reversed);
    }
    default:
      return {};
  }
}

void TransformOutline(Outline& outline, const GraphicAffine& m) {
  for (OutlineContour& contour : outline) {
    for (OutlineVertex& v : contour.vertices) {
      v.point = Map(m, v.point);
      v.in = Map(m, v.in);
      v.out = Map(m, v.out);
    }
  }
}

Outline RoundOutlineCorners(const Outline& outline, double radius) {
  if (radius == 0 || !std::isfinite(radius)) return outline;
  Outline result;
  result.reserve(outline.size());
  for (const OutlineContour& contour : outline) {
    OutlineContour& r = result.emplace_back();
    r.closed = contour.closed;
    const std::vector<OutlineVertex>& vs = contour.vertices;
    const size_t n = vs.size();
    for (size_t i = 0; i < n; ++i) {
      const OutlineVertex& v = vs[i];
      const OutlinePoint P = v.point;
      const bool sharp = v.in == P && v.out == P;
      const bool interior = contour.closed || (i > 0 && i + 1 < n);
      if (!sharp || !interior) {
        r.vertices.push_back(v);
        continue;
      }
      // Neighbours come from the input contour, taken cyclically.
      const OutlinePoint A = vs[(i + n - 1) % n].point;
      const OutlinePoint B = vs[(i + 1) % n].point;
      // Each side keeps to half of its own edge, so two corners sharing a
      // short edge meet in its middle.
      auto tangentPoint = [&](OutlinePoint q) {
        const double vx = q.x - P.x;
        const double vy = q.y - P.y;
        const double len = std::hypot(vx, vy);
        const double f = len > 0 ? std::min(radius, len / 2) / len : 0;
        return OutlinePoint{P.x + vx * f, P.y + vy * f};
      };
      const OutlinePoint T1 = tangentPoint(A);
      const OutlinePoint T2 = tangentPoint(B);
      r.vertices.push_back({T1, T1, {T1.x + kK * (P.x - T1.x), T1.y + kK * (P.y - T1.y)}});
      r.vertices.push_back({T2, {T2.x + kK * (P.x - T2.x), T2.y + kK * (P.y - T2.y)}, T2});
    }
  }
  return result;
}

}  // namespace rmt::project
