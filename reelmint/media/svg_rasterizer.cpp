#include "reelmint/media/svg_rasterizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "reelmint/media/svg_image.h"

namespace rmt::media::detail {
namespace {

constexpr int kSubsamples = 5;
constexpr float kTolerance = 0.25f;       // flattening error, pixels
constexpr int kMaxCurveDepth = 10;        // at most 1024 lines per curve
constexpr size_t kMaxEdges = 1u << 20;    // per shape and paint: hostile files stop here
constexpr size_t kMaxDashSteps = 1u << 16;  // dash and gap ends per shape

struct Vec {
  double x = 0;
  double y = 0;
};

struct Edge {
  double x0, y0, x1, y1;  // y0 < y1
  int dir;
};

class EdgeList {
 public:
  EdgeList(double top, double bottom, double right = 1e300) : top_(top), bottom_(bottom), right_(right) {}

  void Line(Vec a, Vec b) {
    if (a.y == b.y || edges_.size() >= kMaxEdges) return;
    if (std::max(a.y, b.y) <= top_ || std::min(a.y, b.y) >= bottom_) return;  // no scan line crosses it
    if (std::min(a.x, b.x) >= right_) return;  // only changes coverage right of the band
    if (a.y < b.y) edges_.push_back({a.x, a.y, b.x, b.y, 1});
    else edges_.push_back({b.x, b.y, a.x, a.y, -1});
  }
  void Polygon(const std::vector<Vec>& points) {
    for (size_t i = 0; i < points.size(); ++i) Line(points[i], points[(i + 1) % points.size()]);
  }
  // Adds a convex polygon with positive winding whatever its orientation, so
  // overlapping stroke pieces unite under the non-zero rule.
  void ConvexPiece(std::vector<Vec> points) {
    double area = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      const Vec& p = points[i];
      const Vec& q = points[(i + 1) % points.size()];
      area += p.x * q.y - q.x * p.y;
    }
    if (area < 0) std::reverse(points.begin(), points.end());
    Polygon(points);
  }
  bool Full() const { return edges_.size() >= kMaxEdges; }
  double Top() const { return top_; }
  double Bottom() const { return bottom_; }
  std::vector<Edge>& Edges() { return edges_; }

 private:
  double top_;
  double bottom_;
  double right_;
  std::vector<Edge> edges_;
};

void FlattenCubic(Vec p0, Vec p1, Vec p2, Vec p3, int depth, const EdgeList& band, std::vector<Vec>& out,
                  size_t& budget) {
  // A curve entirely above or below the band crosses no scan line of it: its
  // chord stands in for it.
  const double minY = std::min({p0.y, p1.y, p2.y, p3.y});
  const double maxY = std::max({p0.y, p1.y, p2.y, p3.y});
  const double dx = p3.x - p0.x;
  const double dy = p3.y - p0.y;
  const double d2 = std::fabs((p1.x - p3.x) * dy - (p1.y - p3.y) * dx);
  const double d3 = std::fabs((p2.x - p3.x) * dy - (p2.y - p3.y) * dx);
  const bool flat = (d2 + d3) * (d2 + d3) < kTolerance * (dx * dx + dy * dy);
  if (depth >= kMaxCurveDepth || maxY <= band.Top() || minY >= band.Bottom() || flat || budget == 0) {
    out.push_back(p3);
    if (budget > 0) --budget;
    return;
  }
  const Vec p01{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2};
  const Vec p12{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
  const Vec p23{(p2.x + p3.x) / 2, (p2.y + p3.y) / 2};
  const Vec p012{(p01.x + p12.x) / 2, (p01.y + p12.y) / 2};
  const Vec p123{(p12.x + p23.x) / 2, (p12.y + p23.y) / 2};
  const Vec mid{(p012.x + p123.x) / 2, (p012.y + p123.y) / 2};
  FlattenCubic(p0, p01, p012, mid, depth + 1, band, out, budget);
  FlattenCubic(mid, p123, p23, p3, depth + 1, band, out, budget);
}

struct Polyline {
  std::vector<Vec> points;
  bool closed = false;
};

std::vector<Polyline> Flatten(const SvgShape& shape, double scale, double rowOffset, const EdgeList& band,
                              double margin) {
  // Strokes reach `margin` beyond their centre line: the band test widens.
  EdgeList reach(band.Top() - margin, band.Bottom() + margin);
  std::vector<Polyline> out;
  // Past this many points curves are kept as chords: a hostile file cannot
  // make the outline grow without bound.
  size_t budget = kMaxEdges;
  for (const SvgContour& contour : shape.contours) {
    Polyline line;
    line.closed = contour.closed;
    const auto map = [&](const SvgPoint& p) { return Vec{p.x * scale, p.y * scale - rowOffset}; };
    line.points.push_back(map(contour.points[0]));
    for (size_t i = 1; i + 2 < contour.points.size(); i += 3) {
      FlattenCubic(line.points.back(), map(contour.points[i]), map(contour.points[i + 1]),
                   map(contour.points[i + 2]), 0, reach, line.points, budget);
    }
    out.push_back(std::move(line));
  }
  return out;
}

// ---- strokes ---------------------------------------------------------------

std::vector<Polyline> Dash(const std::vector<Polyline>& lines, const std::vector<float>& pattern, double offset,
                           double scale) {
  double total = 0;
  for (float d : pattern) total += d * scale;
  if (pattern.empty() || !(total > 0) || !std::isfinite(total)) return lines;
  std::vector<Polyline> out;
  size_t steps = 0;
  for (const Polyline& line : lines) {
    std::vector<Vec> pts = line.points;
    if (line.closed && !pts.empty()) pts.push_back(pts.front());
    // Position in the pattern at the start of the line.
    double phase = std::fmod(offset * scale, total);
    if (phase < 0) phase += total;
    size_t index = 0;
    while (phase >= pattern[index] * scale) {
      phase -= pattern[index] * scale;
      index = (index + 1) % pattern.size();
    }
    double left = pattern[index] * scale - phase;
    bool on = index % 2 == 0;
    Polyline current;
    if (on && !pts.empty()) current.points.push_back(pts[0]);
    for (size_t i = 1; i < pts.size() && steps < kMaxDashSteps; ++i) {
      Vec a = pts[i - 1];
      const Vec b = pts[i];
      double length = std::hypot(b.x - a.x, b.y - a.y);
      while (length > left && ++steps < kMaxDashSteps) {
        const double t = left / length;
        const Vec cut{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        if (on) {
          current.points.push_back(cut);
          out.push_back(std::move(current));
          current = Polyline{};
        } else {
          current.points.push_back(cut);
        }
        on = !on;
        length -= left;
        a = cut;
        index = (index + 1) % pattern.size();
        left = pattern[index] * scale;
        if (left <= 0) continue;
      }
      left -= length;
      if (on) current.points.push_back(b);
    }
    if (on && current.points.size() > 1) out.push_back(std::move(current));
  }
  return out;
}

void RoundPiece(EdgeList& edges, Vec c, double r) {
  const int n = std::clamp(static_cast<int>(std::ceil(std::numbers::pi / std::acos(std::max(-1.0, 1 - kTolerance / std::max(r, 0.01))))), 8, 128);
  std::vector<Vec> pts(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    pts[static_cast<size_t>(i)] = {c.x + r * std::cos(a), c.y + r * std::sin(a)};
  }
  edges.ConvexPiece(std::move(pts));
}

void StrokeLine(EdgeList& edges, const Polyline& line, const SvgShape& shape, double halfWidth) {
  std::vector<Vec> pts;
  for (const Vec& p : line.points) {
    if (pts.empty() || std::hypot(p.x - pts.back().x, p.y - pts.back().y) > 1e-9) pts.push_back(p);
  }
  bool closed = line.closed;
  if (closed && pts.size() > 2 && std::hypot(pts.front().x - pts.back().x, pts.front().y - pts.back().y) <= 1e-9) {
    pts.pop_back();
  }
  if (pts.size() == 1) {
    // A zero-length subpath shows only its caps.
    if (shape.cap == SvgLineCap::Round) RoundPiece(edges, pts[0], halfWidth);
    if (shape.cap == SvgLineCap::Square) {
      const Vec c = pts[0];
      edges.ConvexPiece({{c.x - halfWidth, c.y - halfWidth}, {c.x + halfWidth, c.y - halfWidth},
                         {c.x + halfWidth, c.y + halfWidth}, {c.x - halfWidth, c.y + halfWidth}});
    }
    return;
  }
  if (pts.size() < 2) return;
  if (pts.size() == 2) closed = false;
  const size_t segments = closed ? pts.size() : pts.size() - 1;
  const auto normal = [&](size_t i) {
    const Vec a = pts[i];
    const Vec b = pts[(i + 1) % pts.size()];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    return Vec{-(b.y - a.y) / len * halfWidth, (b.x - a.x) / len * halfWidth};
  };
  for (size_t i = 0; i < segments && !edges.Full(); ++i) {
    Vec a = pts[i];
    Vec b = pts[(i + 1) % pts.size()];
    const Vec n = normal(i);
    if (!closed && shape.cap == SvgLineCap::Square) {
      const Vec along{n.y, -n.x};  // unit direction × half width
      if (i == 0) a = {a.x - along.x, a.y - along.y};
      if (i + 1 == segments) b = {b.x + along.x, b.y + along.y};
    }
    edges.ConvexPiece({{a.x + n.x, a.y + n.y}, {b.x + n.x, b.y + n.y}, {b.x - n.x, b.y - n.y}, {a.x - n.x, a.y - n.y}});
  }
  // Joins at every vertex that has segments on both sides.
  const size_t firstJoin = closed ? 0 : 1;
  const size_t lastJoin = closed ? pts.size() : pts.size() - 1;
  for (size_t v = firstJoin; v < lastJoin && !edges.Full(); ++v) {
    const size_t prev = (v + pts.size() - 1) % pts.size();
    const Vec p = pts[v];
    const Vec n0 = normal(prev);
    const Vec n1 = normal(v);
    const double cross = n0.x * n1.y - n0.y * n1.x;
    if (shape.join == SvgLineJoin::Round) {
      RoundPiece(edges, p, halfWidth);
      continue;
    }
    // The outer side is where the normals turn away from.
    const double side = cross > 0 ? -1 : 1;
    const Vec o0{p.x + side * n0.x, p.y + side * n0.y};
    const Vec o1{p.x + side * n1.x, p.y + side * n1.y};
    if (std::fabs(cross) < 1e-12 * halfWidth * halfWidth) continue;
    edges.ConvexPiece({p, o0, o1});
    if (shape.join == SvgLineJoin::Miter) {
      const double cosTheta = (n0.x * n1.x + n0.y * n1.y) / (halfWidth * halfWidth);
      const double miterRatio = 1 / std::sqrt(std::max(1e-12, (1 + cosTheta) / 2));
      if (miterRatio <= shape.miterLimit) {
        const Vec bis{(n0.x + n1.x), (n0.y + n1.y)};
        const double bl = std::hypot(bis.x, bis.y);
        if (bl > 0) {
          const double reach = halfWidth * miterRatio;
          const Vec tip{p.x + side * bis.x / bl * reach, p.y + side * bis.y / bl * reach};
          edges.ConvexPiece({o0, tip, o1});
        }
      }
    }
  }
  if (!closed && shape.cap == SvgLineCap::Round) {
    RoundPiece(edges, pts.front(), halfWidth);
    RoundPiece(edges, pts.back(), halfWidth);
  }
}

// ---- paint -----------------------------------------------------------------

struct Rgba {
  float r, g, b, a;  // straight, 0..1
};

Rgba Unpack(uint32_t rgba) {
  return {static_cast<float>(rgba & 0xFF) / 255.0f, static_cast<float>((rgba >> 8) & 0xFF) / 255.0f,
          static_cast<float>((rgba >> 16) & 0xFF) / 255.0f, static_cast<float>(rgba >> 24) / 255.0f};
}

class Paint {
 public:
  Paint(const SvgPaint& paint, double scale, int firstRow) : paint_(paint), scale_(scale), firstRow_(firstRow) {
    if (paint.type == SvgPaintType::Color) {
      solid_ = Unpack(paint.rgba);
    } else if (paint.type == SvgPaintType::Gradient) {
      const auto& stops = paint.gradient->stops;
      for (int i = 0; i < 256; ++i) {
        const float t = static_cast<float>(i) / 255.0f;
        size_t k = 0;
        while (k + 1 < stops.size() && stops[k + 1].offset < t) ++k;
        Rgba c;
        if (t <= stops.front().offset) c = Unpack(stops.front().rgba);
        else if (k + 1 >= stops.size()) c = Unpack(stops.back().rgba);
        else {
          const Rgba a = Unpack(stops[k].rgba);
          const Rgba b = Unpack(stops[k + 1].rgba);
          const float span = stops[k + 1].offset - stops[k].offset;
          const float u = span > 0 ? std::clamp((t - stops[k].offset) / span, 0.0f, 1.0f) : 1.0f;
          c = {a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u, a.a + (b.a - a.a) * u};
        }
        lut_[static_cast<size_t>(i)] = c;
      }
    }
  }

  Rgba At(int x, int y) const {
    if (paint_.type != SvgPaintType::Gradient) return solid_;
    const auto& m = paint_.gradient->toGradient;
    const double px = (x + 0.5) / scale_;
    const double py = (y + firstRow_ + 0.5) / scale_;
    const double gx = m[0] * px + m[2] * py + m[4];
    const double gy = m[1] * px + m[3] * py + m[5];
    double t = paint_.gradient->radial ? std::sqrt(gx * gx + gy * gy) : gx;
    if (!std::isfinite(t)) t = 0;
    switch (paint_.gradient->spread) {
      case 1: {  // reflect
        t = std::fmod(std::fabs(t), 2.0);
        if (t > 1) t = 2 - t;
        break;
      }
      case 2:  // repeat
        t -= std::floor(t);
        break;
      default:
        t = std::clamp(t, 0.0, 1.0);
    }
    return lut_[static_cast<size_t>(std::lround(t * 255))];
  }

 private:
  const SvgPaint& paint_;
  double scale_;
  int firstRow_;
  Rgba solid_{};
  std::array<Rgba, 256> lut_{};
};

// ---- scan conversion ---------------------------------------------------------

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); }

void Fill(std::vector<Edge>& edges, bool evenOdd, const Paint& paint, float opacity, uint8_t* premul, int width,
          int rows, size_t stride) {
  if (edges.empty()) return;
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  std::vector<float> cover(static_cast<size_t>(width) + 2);
  std::vector<float> run(static_cast<size_t>(width) + 2);
  std::vector<std::pair<double, int>> crossings;
  std::vector<const Edge*> active;
  size_t next = 0;
  const float weight = 1.0f / kSubsamples;
  const double right = width;
  for (int y = 0; y < rows; ++y) {
    int minX = width;
    int maxX = -1;
    for (int s = 0; s < kSubsamples; ++s) {
      const double sy = y + (s + 0.5) / kSubsamples;
      while (next < edges.size() && edges[next].y0 <= sy) active.push_back(&edges[next++]);
      crossings.clear();
      size_t kept = 0;
      for (const Edge* e : active) {
        if (e->y1 <= sy) continue;
        active[kept++] = e;
        if (e->y0 > sy) continue;
        const double t = (sy - e->y0) / (e->y1 - e->y0);
        crossings.emplace_back(e->x0 + (e->x1 - e->x0) * t, e->dir);
      }
      active.resize(kept);
      std::sort(crossings.begin(), crossings.end());
      int winding = 0;
      for (size_t i = 0; i < crossings.size(); ++i) {
        winding += crossings[i].second;
        const bool inside = evenOdd ? (winding & 1) != 0 : winding != 0;
        if (!inside) continue;
        // Edges right of the band were left out: a last open span runs to it.
        const double a = std::clamp(crossings[i].first, 0.0, right);
        const double b = i + 1 < crossings.size() ? std::clamp(crossings[i + 1].first, 0.0, right) : right;
        if (b <= a) continue;
        const int ia = static_cast<int>(a);
        const int ib = static_cast<int>(b);
        minX = std::min(minX, ia);
        maxX = std::max(maxX, std::min(ib, width - 1));
        if (ia == ib) {
          cover[static_cast<size_t>(ia)] += static_cast<float>(b - a) * weight;
        } else {
          cover[static_cast<size_t>(ia)] += static_cast<float>(ia + 1 - a) * weight;
          run[static_cast<size_t>(ia) + 1] += weight;
          run[static_cast<size_t>(ib)] -= weight;
          cover[static_cast<size_t>(ib)] += static_cast<float>(b - ib) * weight;
        }
      }
    }
    if (maxX < minX) continue;
    float level = 0;
    uint8_t* row = premul + static_cast<size_t>(y) * stride;
    for (int x = minX; x <= maxX; ++x) {
      level += run[static_cast<size_t>(x)];
      const float coverage = std::min(1.0f, cover[static_cast<size_t>(x)] + level) * opacity;
      cover[static_cast<size_t>(x)] = 0;
      run[static_cast<size_t>(x)] = 0;
      if (coverage <= 0) continue;
      const Rgba c = paint.At(x, y);
      const float a = c.a * coverage;
      uint8_t* d = row + static_cast<size_t>(x) * 4;
      const float keep = 1 - a;
      d[0] = ToByte(c.r * a * 255 + d[0] * keep);
      d[1] = ToByte(c.g * a * 255 + d[1] * keep);
      d[2] = ToByte(c.b * a * 255 + d[2] * keep);
      d[3] = ToByte(a * 255 + d[3] * keep);
    }
    run[static_cast<size_t>(maxX) + 1] = 0;
    cover[static_cast<size_t>(maxX) + 1] = 0;
  }
}

}  // namespace

void DrawSvgBand(const SvgImage& image, float scale, int firstRow, uint8_t* rgba, int width, int rows,
                 size_t stride) {
  if (width <= 0 || rows <= 0) return;
  // Shapes are composited premultiplied in place, then the band is turned
  // into straight alpha.
  for (const SvgShape& shape : image.shapes) {
    if (shape.fill.type != SvgPaintType::None) {
      EdgeList edges(0, rows, width);
      for (const Polyline& line : Flatten(shape, scale, firstRow, edges, 0)) {
        for (size_t i = 0; i < line.points.size(); ++i) {
          edges.Line(line.points[i], line.points[(i + 1) % line.points.size()]);
        }
      }
      Fill(edges.Edges(), shape.evenOdd, Paint(shape.fill, scale, firstRow), 1.0f, rgba, width, rows, stride);
    }
    const double halfWidth = shape.strokeWidth * scale / 2;
    if (shape.stroke.type != SvgPaintType::None && halfWidth > 0 && std::isfinite(halfWidth)) {
      EdgeList edges(0, rows, width);
      const double margin = halfWidth * std::max(1.0f, shape.miterLimit) + 1;
      std::vector<Polyline> lines = Flatten(shape, scale, firstRow, edges, margin);
      float opacity = 1;
      if (!shape.dashes.empty()) {
        double period = 0;
        double on = 0;
        for (size_t i = 0; i < shape.dashes.size(); ++i) {
          period += shape.dashes[i];
          if (i % 2 == 0) on += shape.dashes[i];
        }
        if (period * scale < 1 && period > 0) {
          // A pattern finer than a pixel shows as its average coverage.
          opacity = static_cast<float>(on / period);
        } else {
          lines = Dash(lines, shape.dashes, shape.dashOffset, scale);
        }
      }
      for (const Polyline& line : lines) StrokeLine(edges, line, shape, halfWidth);
      Fill(edges.Edges(), false, Paint(shape.stroke, scale, firstRow), opacity, rgba, width, rows, stride);
    }
  }
  for (int y = 0; y < rows; ++y) {
    uint8_t* px = rgba + static_cast<size_t>(y) * stride;
    for (int x = 0; x < width; ++x, px += 4) {
      const unsigned a = px[3];
      if (a == 0 || a == 255) continue;
      for (int k = 0; k < 3; ++k) px[k] = static_cast<uint8_t>(std::min(255u, (px[k] * 255u + a / 2) / a));
    }
  }
}

}  // namespace rmt::media::detail
