// Polygons and the rectangle with a convex hole. The GPU path has no paths:
// convex polygons become fans of triangles, and the rectangle minus a convex
// polygon becomes triangles under and over the polygon's two chains.

#include <cmath>
#include <vector>

#include "zo/ui/display_list.h"
#include "zo/ui/packed_color.h"
#include "zo/ui/renderer.h"
#include "zo/ui/renderer_impl.h"

namespace zo::ui {
namespace {

// False when the polygon turns both ways (collinear triples are ignored).
bool IsConvex(const Point* p, unsigned long count) {
  bool positive = false;
  bool negative = false;
  for (unsigned long i = 0; i < count; ++i) {
    const Point& a = p[i];
    const Point& b = p[(i + 1) % count];
    const Point& c = p[(i + 2) % count];
    const float z = (b.x - a.x) * (c.y - b.y) - (c.x - b.x) * (b.y - a.y);
    if (z > 1e-6f) positive = true;
    if (z < -1e-6f) negative = true;
  }
  return !(positive && negative);
}

enum class Edge { Left, Right, Top, Bottom };

// One Sutherland-Hodgman pass against an edge of the rectangle.
std::vector<Point> ClipAgainst(const std::vector<Point>& in, Edge edge, float k) {
  std::vector<Point> out;
  if (in.empty()) return out;
  auto inside = [&](const Point& p) {
    switch (edge) {
      case Edge::Left:
        return p.x >= k;
      case Edge::Right:
        return p.x <= k;
      case Edge::Top:
        return p.y >= k;
      case Edge::Bottom:
        return p.y <= k;
    }
    return false;
  };
  auto crossing = [&](const Point& p, const Point& q) {
    if (edge == Edge::Left || edge == Edge::Right) return Point{k, p.y + (q.y - p.y) * ((k - p.x) / (q.x - p.x))};
    return Point{p.x + (q.x - p.x) * ((k - p.y) / (q.y - p.y)), k};
  };
  for (std::size_t i = 0; i < in.size(); ++i) {
    const Point& p = in[i];
    const Point& q = in[(i + 1) % in.size()];
    const bool pIn = inside(p);
    const bool qIn = inside(q);
    if (pIn) {
      out.push_back(p);
      if (!qIn) out.push_back(crossing(p, q));
    } else if (qIn) {
      out.push_back(crossing(p, q));
    }
  }
  return out;
}

// Sum over the segments of (x[k+1] - x[k]) * (y[k] + y[k+1]); the smaller
// value marks the chain that runs higher on screen.
float ChainIntegral(const std::vector<Point>& chain) {
  float sum = 0;
  for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
    sum += (chain[k + 1].x - chain[k].x) * (chain[k].y + chain[k + 1].y);
  }
  return sum;
}

}  // namespace

void Renderer::FillPolygon(const Point* points, unsigned long count, const Color& color) {
  Count(kCountPolygons);
  RecordPolygon(points, count, color);
  DrawContext* context = Context();
  if (context != nullptr && count >= 3 && points != nullptr) {
    context->FillPolygon(points, count, Color{color.r, color.g, color.b, color.a * BitmapOpacity()}, nullptr);
  }
}

void Renderer::RecordPolygon(const Point* points, unsigned long count, const Color& color) {
  if (count < 3 || points == nullptr || recordingList_ == nullptr) return;
  render::DisplayList& list = *recordingList_;
  if (!IsConvex(points, count)) {
    ++list.unsupportedCount;
    return;
  }
  const std::uint32_t c = render::PackColor(color);
  // Edge mask bits: 0 second->third corner, 1 third->first, 2 first->second.
  list.AddTriangle(points[0], points[1], points[2], c, count == 3 ? 7u : 5u);
  for (unsigned long i = 2; i + 3 <= count; ++i) list.AddTriangle(points[0], points[i], points[i + 1], c, 1u);
  if (count >= 4) list.AddTriangle(points[0], points[count - 2], points[count - 1], c, 3u);
}

void Renderer::FillRectMinusConvex(const Rect& rect, const Point* points, unsigned long count,
                                   const Color& color) {
  if (!(rect.width > 0) || !(rect.height > 0) || !(color.a > 0)) return;
  if (points == nullptr || count < 3) {
    FillRect(rect, color);
    return;
  }
  Count(kCountRects);
  if (recordingList_ != nullptr) RecordRectMinusConvex(rect, points, count, color);
  DrawContext* context = Context();
  if (context != nullptr && !(paintSuppression & kSuppressShape)) {
    context->Save();
    context->FillPolygon(points, count, Color{color.r, color.g, color.b, color.a * BitmapOpacity()}, &rect);
    context->Restore();
  }
}

void Renderer::RecordRectMinusConvex(const Rect& rect, const Point* points, unsigned long count,
                                     const Color& color) {
  if (recordingList_ == nullptr || !(rect.width > 0) || !(rect.height > 0)) return;
  render::DisplayList& list = *recordingList_;
  const std::uint32_t c = render::PackColor(color);
  if (points == nullptr || count < 3) {
    list.AddRect(rect, c);
    return;
  }
  if (!IsConvex(points, count)) {
    ++list.unsupportedCount;
    list.AddRect(rect, c);
    return;
  }
  const float l = rect.x;
  const float t = rect.y;
  const float rr = rect.x + rect.width;
  const float bb = rect.y + rect.height;
  std::vector<Point> poly(points, points + count);
  poly = ClipAgainst(poly, Edge::Left, l);
  poly = ClipAgainst(poly, Edge::Right, rr);
  poly = ClipAgainst(poly, Edge::Top, t);
  poly = ClipAgainst(poly, Edge::Bottom, bb);
  float twiceArea = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const Point& p = poly[i];
    const Point& q = poly[(i + 1) % poly.size()];
    twiceArea += p.x * q.y - p.y * q.x;
  }
  if (poly.size() < 3 || !(std::fabs(twiceArea) >= 0.001f)) {
    list.AddRect(rect, c);
    return;
  }

  std::size_t left = 0;
  std::size_t right = 0;
  for (std::size_t i = 1; i < poly.size(); ++i) {
    if (poly[i].x < poly[left].x || (poly[i].x == poly[left].x && poly[i].y < poly[left].y)) left = i;
    if (poly[i].x > poly[right].x || (poly[i].x == poly[right].x && poly[i].y > poly[right].y)) right = i;
  }
  const std::size_t n = poly.size();
  std::vector<Point> forward{poly[left]};
  for (std::size_t i = left; i != right;) {
    i = (i + 1) % n;
    forward.push_back(poly[i]);
  }
  std::vector<Point> backward{poly[left]};
  for (std::size_t i = left; i != right;) {
    i = (i + n - 1) % n;
    backward.push_back(poly[i]);
  }
  const bool forwardIsUpper = ChainIntegral(forward) <= ChainIntegral(backward);
  const std::vector<Point>& upper = forwardIsUpper ? forward : backward;
  const std::vector<Point>& lower = forwardIsUpper ? backward : forward;

  const Point pl = poly[left];
  const Point pr = poly[right];
  if (pl.x > l) {
    list.AddTriangle({l, t}, {pl.x, t}, {pl.x, bb}, c, 4u);
    list.AddTriangle({l, t}, {pl.x, bb}, {l, bb}, c, 3u);
  }
  if (pr.x < rr) {
    list.AddTriangle({pr.x, t}, {rr, t}, {rr, bb}, c, 5u);
    list.AddTriangle({pr.x, t}, {rr, bb}, {pr.x, bb}, c, 1u);
  }
  for (std::size_t k = 0; k + 1 < upper.size(); ++k) {
    const Point a = upper[k];
    const Point b = upper[k + 1];
    if (!(b.x - a.x > 0)) continue;
    list.AddTriangle({a.x, t}, {b.x, t}, b, c, 4u);
    list.AddTriangle({a.x, t}, b, a, c, 1u);
  }
  for (std::size_t k = 0; k + 1 < lower.size(); ++k) {
    const Point a = lower[k];
    const Point b = lower[k + 1];
    if (!(b.x - a.x > 0)) continue;
    list.AddTriangle(a, b, {b.x, bb}, c, 4u);
    list.AddTriangle(a, {b.x, bb}, {a.x, bb}, c, 1u);
  }
}

}  // namespace zo::ui
