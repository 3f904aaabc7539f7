#include "reelmint/project/graphic_outline_measure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "reelmint/project/graphic_node.h"

namespace rmt::project {
namespace {

constexpr int kChords = 96;

struct SegmentTable {
  std::array<double, kChords + 1> cumulative{};
  double length = 0;
};
using ContourTables = std::vector<SegmentTable>;
using OutlineTables = std::vector<ContourTables>;

struct Bezier {
  OutlinePoint p0, p1, p2, p3;
};

struct Span {
  double start = 0;
  double end = 0;
};

size_t SegmentCount(const OutlineContour& contour) {
  const size_t n = contour.vertices.size();
  if (n == 0) return 0;
  return contour.closed ? n : n - 1;
}

Bezier SegmentAt(const OutlineContour& contour, size_t i) {
  const OutlineVertex& from = contour.vertices[i];
  const OutlineVertex& to = contour.vertices[(i + 1) % contour.vertices.size()];
  return {from.point, from.out, to.in, to.point};
}

// Bernstein weights of the 97 sample parameters j/96, shared by every
// segment so that measuring costs four multiply-adds per coordinate.
struct SampleWeights {
  double w0, w1, w2, w3;
};
constexpr std::array<SampleWeights, kChords + 1> kSampleWeights = [] {
  std::array<SampleWeights, kChords + 1> table{};
  for (int j = 0; j <= kChords; ++j) {
    const double t = double(j) / kChords;
    const double u = 1 - t;
    table[j] = {u * u * u, 3 * t * u * u, 3 * t * t * u, t * t * t};
  }
  return table;
}();

void MeasureSegment(const Bezier& s, SegmentTable& table) {
  table.cumulative[0] = 0;
  double previousX = s.p0.x;
  double previousY = s.p0.y;
  for (int j = 1; j <= kChords; ++j) {
    const SampleWeights& w = kSampleWeights[j];
    const double x = w.w0 * s.p0.x + w.w1 * s.p1.x + w.w2 * s.p2.x + w.w3 * s.p3.x;
    const double y = w.w0 * s.p0.y + w.w1 * s.p1.y + w.w2 * s.p2.y + w.w3 * s.p3.y;
    const double dx = x - previousX;
    const double dy = y - previousY;
    table.cumulative[j] = table.cumulative[j - 1] + std::sqrt(dx * dx + dy * dy);
    previousX = x;
    previousY = y;
  }
  table.length = table.cumulative[kChords];
}

ContourTables MeasureContour(const OutlineContour& contour) {
  ContourTables tables(SegmentCount(contour));
  for (size_t i = 0; i < tables.size(); ++i) MeasureSegment(SegmentAt(contour, i), tables[i]);
  return tables;
}

// The curve parameter at distance `u` from the segment's start.
double ParameterAt(const SegmentTable& table, double u) {
  const double r = u / table.length;
  if (r <= 0) return 0;
  if (r >= 1) return 1;
  const auto& c = table.cumulative;
  const size_t found = std::lower_bound(c.begin(), c.end(), u) - c.begin();
  const size_t i = std::clamp<size_t>(found, 1, kChords);
  const double phi = c[i] > c[i - 1] ? (u - c[i - 1]) / (c[i] - c[i - 1]) : 0;
  return (double(i) - 1 + phi) / kChords;
}

OutlinePoint Lerp(OutlinePoint a, OutlinePoint b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// de Casteljau: the halves before and after `t`.
std::pair<Bezier, Bezier> Split(const Bezier& s, double t) {
  const OutlinePoint p01 = Lerp(s.p0, s.p1, t);
  const OutlinePoint p12 = Lerp(s.p1, s.p2, t);
  const OutlinePoint p23 = Lerp(s.p2, s.p3, t);
  const OutlinePoint p012 = Lerp(p01, p12, t);
  const OutlinePoint p123 = Lerp(p12, p23, t);
  const OutlinePoint mid = Lerp(p012, p123, t);
  return {{s.p0, p01, p012, mid}, {mid, p123, p23, s.p3}};
}

void AppendSegment(OutlineContour& piece, const Bezier& s) {
  if (piece.vertices.empty()) piece.vertices.push_back({s.p0, s.p0, s.p0});
  piece.vertices.back().out = s.p1;
  piece.vertices.push_back({s.p3, s.p2, s.p3});
}

// Ends a piece when its contour is done or the walk stops: open ends sit on
// their points, and a contour taken whole keeps its own seam.
void FinishPiece(OutlineContour& piece, const OutlineContour& source) {
  std::vector<OutlineVertex>& v = piece.vertices;
  if (v.empty()) return;
  v.front().in = v.front().point;
  v.back().out = v.back().point;
  if (!piece.closed) return;
  if (v.size() >= 2 && v.back().point == v.front().point) {
    v.front().in = v.back().in;
    v.pop_back();
  }
  if (!source.vertices.empty()) {
    v.front().in = source.vertices.front().in;
    v.back().out = source.vertices.back().out;
  }
}

// The pieces of `outline` inside `span`, optionally continuing `startPiece`.
std::vector<OutlineContour> TakeSpan(const Outline& outline, const OutlineTables& tables, Span span,
                                     std::optional<OutlineContour> startPiece) {
  std::vector<OutlineContour> result;
  OutlineContour piece = startPiece ? std::move(*startPiece) : OutlineContour{};
  const double a = span.start;
  const double b = span.end;
  double x = 0;
  for (size_t ci = 0; ci < outline.size(); ++ci) {
    const OutlineContour& contour = outline[ci];
    const ContourTables& contourTables = tables[ci];
    piece.closed = contour.closed;
    bool stopped = false;
    for (size_t si = 0; si < contourTables.size(); ++si) {
      const SegmentTable& table = contourTables[si];
      const double length = table.length;
      const double x1 = x + length;
      if (x1 < a) {
        piece.closed = false;
      } else if (x > b) {
        piece.closed = false;
        stopped = true;
        break;
      } else if (a <= x && x1 <= b) {
        AppendSegment(piece, SegmentAt(contour, si));
      } else if (length > 0) {
        const double t0 = std::clamp(ParameterAt(table, a - x), 0.0, 1.0);
        const double t1 = std::clamp(ParameterAt(table, b - x), 0.0, 1.0);
        const Bezier s = SegmentAt(contour, si);
        Bezier part{s.p0, s.p0, s.p0, s.p0};
        if (t1 > 0) part = Split(Split(s, t1).first, t0 / t1).second;
        AppendSegment(piece, part);
        piece.closed = false;
      }
      x = x1;
    }
    FinishPiece(piece, contour);
    if (stopped || x > b) break;
    if (ci + 1 < outline.size()) {
      if (!piece.vertices.empty()) result.push_back(std::move(piece));
      piece = OutlineContour{};
    }
  }
  if (!piece.vertices.empty()) result.push_back(std::move(piece));
  return result;
}

double RoundToFourDecimals(double v) { return std::round(v * 10000) * 0.0001; }

// Local spans of one outline, as fractions of its own length.
std::vector<Span> LocalSpans(bool sequential, double s, double e, double K, double B, double T) {
  if (!sequential) return {{s, e}};
  if (K <= 0) return {{0, 0}};
  std::vector<Span> whole;
  if (e <= 1) {
    whole = {{s, e}};
  } else if (s >= 1) {
    whole = {{s - 1, e - 1}};
  } else {
    whole = {{s, 1}, {0, e - 1}};
  }
  std::vector<Span> local;
  for (const Span& w : whole) {
    if (T * w.end < B || B + K < T * w.start) continue;
    const double l = T * w.start <= B ? 0 : (T * w.start - B) / K;
    const double m = T * w.end >= B + K ? 1 : (T * w.end - B) / K;
    local.push_back({l, m});
  }
  if (local.empty()) local.push_back({0, 0});
  return local;
}

void Append(std::vector<OutlineContour>& to, std::vector<OutlineContour>&& pieces) {
  for (OutlineContour& p : pieces) to.push_back(std::move(p));
}

void TrimOne(Outline& outline, const OutlineTables& tables, double K,
             const std::vector<Span>& localSpans) {
  std::vector<OutlineContour> result;
  for (const Span& local : localSpans) {
    const double l = local.start;
    const double m = local.end;
    Span first;
    std::optional<Span> second;
    if (m <= 1) {
      first = {K * l, K * m};
    } else if (l >= 1) {
      first = {K * (l - 1), K * (m - 1)};
    } else {
      first = {K * l, K};
      second = Span{0, K * (m - 1)};  // wraps round to the outline's start
    }
    if (first.start == first.end) continue;
    std::vector<OutlineContour> pieces = TakeSpan(outline, tables, first, std::nullopt);
    if (!second) {
      Append(result, std::move(pieces));
      continue;
    }
    if (!outline.empty() && outline.back().closed && !pieces.empty()) {
      // The piece reaching the outline's end may run on through the seam.
      OutlineContour held = std::move(pieces.back());
      pieces.pop_back();
      Append(result, std::move(pieces));
      const OutlineContour& head = outline.front();
      if (!held.vertices.empty() && !head.vertices.empty() &&
          held.vertices.back().point == head.vertices.front().point) {
        Append(result, TakeSpan(outline, tables, *second, std::move(held)));
      } else {
        result.push_back(std::move(held));
        Append(result, TakeSpan(outline, tables, *second, std::nullopt));
      }
    } else {
      Append(result, std::move(pieces));
      Append(result, TakeSpan(outline, tables, *second, std::nullopt));
    }
  }
  // Pieces of a single point draw nothing. A closed contour of one vertex is
  // a loop drawn by its own handles, taken whole: it stays, like every closed
  // contour taken whole.
  std::erase_if(result, [](const OutlineContour& c) {
    return c.vertices.size() < 2 && !(c.closed && c.vertices.size() == 1);
  });
  outline = std::move(result);
}

}  // namespace

double OutlineLength(const Outline& outline) {
  double total = 0;
  SegmentTable table;
  for (const OutlineContour& contour : outline) {
    const size_t count = SegmentCount(contour);
    for (size_t i = 0; i < count; ++i) {
      MeasureSegment(SegmentAt(contour, i), table);
      total += table.length;
    }
  }
  return total;
}

void TrimOutlines(std::span<Outline* const> outlines, double start, double end, double offset,
                  GraphicTrimMode mode) {
  if (outlines.empty()) return;
  if (!std::isfinite(start)) start = 0;
  if (!std::isfinite(end)) end = 100;
  double o = std::fmod(offset, 360.0) / 360.0;
  if (!std::isfinite(o)) o = 0;
  if (o < 0) o += 1;

  double s = std::clamp(start / 100, 0.0, 1.0) + o;
  double e = std::clamp(end / 100, 0.0, 1.0) + o;
  if (!(e > s)) std::swap(s, e);
  s = RoundToFourDecimals(s);
  e = RoundToFourDecimals(e);

  if (s == e) {
    for (Outline* outline : outlines) {
      if (outline) outline->clear();
    }
    return;
  }
  if (s == 0 && e == 1) return;

  std::vector<OutlineTables> tables(outlines.size());
  std::vector<double> lengths(outlines.size(), 0.0);
  double total = 0;
  for (size_t i = 0; i < outlines.size(); ++i) {
    if (!outlines[i]) continue;
    tables[i].reserve(outlines[i]->size());
    for (const OutlineContour& contour : *outlines[i]) {
      tables[i].push_back(MeasureContour(contour));
      for (const SegmentTable& t : tables[i].back()) lengths[i] += t.length;
    }
    total += lengths[i];
  }

  const bool sequential = mode == GraphicTrimMode::Sequential && outlines.size() > 1;
  double before = 0;
  for (size_t i = 0; i < outlines.size(); ++i) {
    if (!outlines[i]) continue;
    const double K = lengths[i];
    const std::vector<Span> local = LocalSpans(sequential, s, e, K, before, total);
    if (sequential) before += K;
    TrimOne(*outlines[i], tables[i], K, local);
  }
}

}  // namespace rmt::project
