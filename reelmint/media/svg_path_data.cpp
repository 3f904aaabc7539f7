#include "reelmint/media/svg_path_data.h"

#include <cmath>
#include <numbers>

#include "reelmint/media/svg_number.h"
#include "zo/core/text.h"

namespace rmt::media::detail {
namespace {

constexpr float kKappa = 0.5522847498f;  // cubic handle length of a quarter circle

class PathReader {
 public:
  explicit PathReader(std::string_view data) : data_(data) {}

  void SkipSeparators() {
    while (pos_ < data_.size() && (zo::IsAsciiSpace(data_[pos_]) || data_[pos_] == ',')) ++pos_;
  }
  bool AtEnd() {
    SkipSeparators();
    return pos_ >= data_.size();
  }
  bool AtCommand() {
    SkipSeparators();
    if (pos_ >= data_.size()) return false;
    const char c = data_[pos_];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  }
  char Command() { return data_[pos_++]; }
  bool Number(float& out) {
    SkipSeparators();
    size_t used = 0;
    const auto value = ReadSvgNumberPrefix(data_.substr(pos_), used);
    if (!value || !std::isfinite(static_cast<float>(*value))) return false;
    pos_ += used;
    out = static_cast<float>(*value);
    return true;
  }
  // Arc flags may be written without separators ("a1 1 0 00 1 1").
  bool Flag(bool& out) {
    SkipSeparators();
    if (pos_ >= data_.size() || (data_[pos_] != '0' && data_[pos_] != '1')) return false;
    out = data_[pos_++] == '1';
    return true;
  }

 private:
  std::string_view data_;
  size_t pos_ = 0;
};

void AppendCubic(SvgContour& contour, SvgPoint c1, SvgPoint c2, SvgPoint to) {
  contour.points.push_back(c1);
  contour.points.push_back(c2);
  contour.points.push_back(to);
}

// Appends the elliptical arc from `from` to `to` as cubics of at most 90°.
void AppendArc(SvgContour& contour, SvgPoint from, float rxIn, float ryIn, float rotationDeg, bool large,
               bool sweep, SvgPoint to) {
  double rx = std::fabs(rxIn);
  double ry = std::fabs(ryIn);
  if ((from.x == to.x && from.y == to.y)) return;
  if (rx == 0 || ry == 0) {
    AppendLine(contour, to);
    return;
  }
  const double phi = rotationDeg * std::numbers::pi / 180.0;
  const double cosPhi = std::cos(phi);
  const double sinPhi = std::sin(phi);
  const double dx = (from.x - to.x) / 2.0;
  const double dy = (from.y - to.y) / 2.0;
  const double x1p = cosPhi * dx + sinPhi * dy;
  const double y1p = -sinPhi * dx + cosPhi * dy;
  const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  if (lambda > 1) {
    const double s = std::sqrt(lambda);
    rx *= s;
    ry *= s;
  }
  const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
  const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
  double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
  if (large == sweep) coef = -coef;
  const double cxp = coef * rx * y1p / ry;
  const double cyp = -coef * ry * x1p / rx;
  const double cx = cosPhi * cxp - sinPhi * cyp + (from.x + to.x) / 2.0;
  const double cy = sinPhi * cxp + cosPhi * cyp + (from.y + to.y) / 2.0;
  const auto angle = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  const double theta1 = angle(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry);
  double delta = angle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
  if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
  if (sweep && delta < 0) delta += 2 * std::numbers::pi;
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(delta)) {
    AppendLine(contour, to);
    return;
  }
  const int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (std::numbers::pi / 2) - 1e-9)));
  const double step = delta / segments;
  const double handle = 4.0 / 3.0 * std::tan(step / 4);
  const auto point = [&](double t, double scale, double ox, double oy) {
    // A point on the ellipse at angle t, or its tangent scaled by `scale`.
    const double ex = rx * std::cos(t);
    const double ey = ry * std::sin(t);
    const double tx = -rx * std::sin(t) * scale;
    const double ty = ry * std::cos(t) * scale;
    const double px = ex + ox * tx;
    const double py = ey + oy * ty;
    return SvgPoint{static_cast<float>(cx + cosPhi * px - sinPhi * py),
                    static_cast<float>(cy + sinPhi * px + cosPhi * py)};
  };
  double t = theta1;
  for (int i = 0; i < segments; ++i) {
    const double t2 = t + step;
    const SvgPoint c1 = point(t, handle, 1, 1);
    const SvgPoint c2 = point(t2, -handle, 1, 1);
    const SvgPoint end = i + 1 == segments ? to : point(t2, 0, 0, 0);
    AppendCubic(contour, c1, c2, end);
    t = t2;
  }
}

}  // namespace

void AppendLine(SvgContour& contour, SvgPoint to) {
  const SvgPoint from = contour.points.back();
  AppendCubic(contour, SvgPoint{from.x + (to.x - from.x) / 3, from.y + (to.y - from.y) / 3},
              SvgPoint{from.x + (to.x - from.x) * 2 / 3, from.y + (to.y - from.y) * 2 / 3}, to);
}

std::vector<SvgContour> ParseSvgPathData(std::string_view data) {
  std::vector<SvgContour> contours;
  PathReader reader(data);
  SvgContour current;
  SvgPoint pen{};
  SvgPoint start{};
  SvgPoint lastControl{};
  char previous = 0;
  const auto flush = [&] {
    if (current.points.size() > 1) contours.push_back(std::move(current));
    current = SvgContour{};
  };
  const auto ensureStarted = [&] {
    if (current.points.empty()) current.points.push_back(pen);
  };
  char command = 0;
  while (!reader.AtEnd()) {
    if (reader.AtCommand()) {
      command = reader.Command();
    } else if (command == 0 || command == 'z' || command == 'Z') {
      break;  // numbers without a command
    }
    const bool relative = command >= 'a' && command <= 'z';
    const char upper = relative ? static_cast<char>(command - 32) : command;
    const float ox = relative ? pen.x : 0;
    const float oy = relative ? pen.y : 0;
    float v[7];
    bool ok = true;
    switch (upper) {
      case 'M':
        if (!(reader.Number(v[0]) && reader.Number(v[1]))) { ok = false; break; }
        flush();
        pen = start = {ox + v[0], oy + v[1]};
        current.points.push_back(pen);
        command = relative ? 'l' : 'L';  // further pairs are lines
        break;
      case 'L':
        if (!(reader.Number(v[0]) && reader.Number(v[1]))) { ok = false; break; }
        ensureStarted();
        pen = {ox + v[0], oy + v[1]};
        AppendLine(current, pen);
        break;
      case 'H':
        if (!reader.Number(v[0])) { ok = false; break; }
        ensureStarted();
        pen = {ox + v[0], pen.y};
        AppendLine(current, pen);
        break;
      case 'V':
        if (!reader.Number(v[0])) { ok = false; break; }
        ensureStarted();
        pen = {pen.x, oy + v[0]};
        AppendLine(current, pen);
        break;
      case 'C':
        for (int i = 0; i < 6 && ok; ++i) ok = reader.Number(v[i]);
        if (!ok) break;
        ensureStarted();
        lastControl = {ox + v[2], oy + v[3]};
        AppendCubic(current, {ox + v[0], oy + v[1]}, lastControl, {ox + v[4], oy + v[5]});
        pen = {ox + v[4], oy + v[5]};
        break;
      case 'S': {
        for (int i = 0; i < 4 && ok; ++i) ok = reader.Number(v[i]);
        if (!ok) break;
        ensureStarted();
        const bool smooth = previous == 'C' || previous == 'S';
        const SvgPoint c1 = smooth ? SvgPoint{2 * pen.x - lastControl.x, 2 * pen.y - lastControl.y} : pen;
        lastControl = {ox + v[0], oy + v[1]};
        AppendCubic(current, c1, lastControl, {ox + v[2], oy + v[3]});
        pen = {ox + v[2], oy + v[3]};
        break;
      }
      case 'Q':
      case 'T': {
        const int count = upper == 'Q' ? 4 : 2;
        for (int i = 0; i < count && ok; ++i) ok = reader.Number(v[i]);
        if (!ok) break;
        ensureStarted();
        SvgPoint q;
        SvgPoint to;
        if (upper == 'Q') {
          q = {ox + v[0], oy + v[1]};
          to = {ox + v[2], oy + v[3]};
        } else {
          const bool smooth = previous == 'Q' || previous == 'T';
          q = smooth ? SvgPoint{2 * pen.x - lastControl.x, 2 * pen.y - lastControl.y} : pen;
          to = {ox + v[0], oy + v[1]};
        }
        AppendCubic(current, {pen.x + 2.0f / 3 * (q.x - pen.x), pen.y + 2.0f / 3 * (q.y - pen.y)},
                    {to.x + 2.0f / 3 * (q.x - to.x), to.y + 2.0f / 3 * (q.y - to.y)}, to);
        lastControl = q;
        pen = to;
        break;
      }
      case 'A': {
        bool large = false;
        bool sweep = false;
        ok = reader.Number(v[0]) && reader.Number(v[1]) && reader.Number(v[2]) && reader.Flag(large) &&
             reader.Flag(sweep) && reader.Number(v[3]) && reader.Number(v[4]);
        if (!ok) break;
        ensureStarted();
        const SvgPoint to{ox + v[3], oy + v[4]};
        AppendArc(current, pen, v[0], v[1], v[2], large, sweep, to);
        pen = to;
        break;
      }
      case 'Z':
        if (current.points.size() > 1) {
          current.closed = true;
          flush();
        } else {
          current = SvgContour{};
        }
        pen = start;
        break;
      default:
        ok = false;
        break;
    }
    if (!ok) break;
    previous = upper;
  }
  flush();
  return contours;
}

SvgContour EllipseContour(float cx, float cy, float rx, float ry) {
  SvgContour c;
  const float kx = rx * kKappa;
  const float ky = ry * kKappa;
  c.points = {{cx + rx, cy},
              {cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry},
              {cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy},
              {cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry},
              {cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy}};
  c.closed = true;
  return c;
}

SvgContour RectContour(float x, float y, float w, float h, float rx, float ry) {
  SvgContour c;
  if (rx <= 0 || ry <= 0) {
    c.points.push_back({x, y});
    AppendLine(c, {x + w, y});
    AppendLine(c, {x + w, y + h});
    AppendLine(c, {x, y + h});
    AppendLine(c, {x, y});
    c.closed = true;
    return c;
  }
  rx = std::min(rx, w / 2);
  ry = std::min(ry, h / 2);
  const float kx = rx * (1 - kKappa);
  const float ky = ry * (1 - kKappa);
  c.points.push_back({x + rx, y});
  AppendLine(c, {x + w - rx, y});
  AppendCubic(c, {x + w - kx, y}, {x + w, y + ky}, {x + w, y + ry});
  AppendLine(c, {x + w, y + h - ry});
  AppendCubic(c, {x + w, y + h - ky}, {x + w - kx, y + h}, {x + w - rx, y + h});
  AppendLine(c, {x + rx, y + h});
  AppendCubic(c, {x + kx, y + h}, {x, y + h - ky}, {x, y + h - ry});
  AppendLine(c, {x, y + ry});
  AppendCubic(c, {x, y + ky}, {x + kx, y}, {x + rx, y});
  c.closed = true;
  return c;
}

}  // namespace rmt::media::detail
