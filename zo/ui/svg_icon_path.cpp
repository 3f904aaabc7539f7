// The SVG icon reader: view boxes, shape elements and path data.

#include "zo/ui/svg_icon_path.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>

namespace zo::ui {
namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A decimal number at `p` as strtod reads one (leading white space and a
// plus sign allowed, trailing characters left), but independent of the
// locale. False (p unchanged) when no number starts there.
bool ReadNumber(const char*& p, const char* end, double& out) {
  const char* q = p;
  while (q < end && IsSpace(*q)) ++q;
  if (q < end && *q == '+') {
    ++q;
    if (q < end && (*q == '-' || *q == '+')) return false;
  }
  double value = 0;
  const auto [next, error] = std::from_chars(q, end, value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    // Keep strtod's answer for huge or tiny values: overflow to infinity.
    std::size_t n = static_cast<std::size_t>(next - q);
    if (n == 0) return false;
    value = (*q == '-') ? -HUGE_VAL : HUGE_VAL;
  } else if (error != std::errc{}) {
    return false;
  }
  out = value;
  p = next;
  return true;
}

// A number from an attribute value; 0 when none can be read.
double NumberOf(const std::string& text) {
  const char* p = text.data();
  double value = 0;
  return ReadNumber(p, text.data() + text.size(), value) ? value : 0.0;
}

// The first occurrence of name="...": a plain substring search, so a short
// name may match the end of a longer attribute name that comes first.
bool AttributeValue(const std::string& tag, const char* name, std::string& value) {
  const std::string pattern = std::string(name) + "=\"";
  const std::size_t at = tag.find(pattern);
  if (at == std::string::npos) return false;
  const std::size_t begin = at + pattern.size();
  const std::size_t close = tag.find('"', begin);
  value = tag.substr(begin, close == std::string::npos ? std::string::npos : close - begin);
  return true;
}

double Attribute(const std::string& tag, const char* name) {
  std::string value;
  return AttributeValue(tag, name, value) ? NumberOf(value) : 0.0;
}

class PathBuilder {
 public:
  explicit PathBuilder(render::IconPath& path) : path_(path) {}

  void MoveTo(double x, double y) { Add(render::IconPath::Verb::Move, {Pt(x, y)}); }
  void LineTo(double x, double y) { Add(render::IconPath::Verb::Line, {Pt(x, y)}); }
  void CubicTo(double x1, double y1, double x2, double y2, double x, double y) {
    path_.verbs.push_back(render::IconPath::Verb::Cubic);
    path_.points.push_back(Pt(x1, y1));
    path_.points.push_back(Pt(x2, y2));
    path_.points.push_back(Pt(x, y));
  }
  void QuadTo(double x0, double y0, double qx, double qy, double x, double y) {
    CubicTo(x0 + 2.0 / 3.0 * (qx - x0), y0 + 2.0 / 3.0 * (qy - y0), x + 2.0 / 3.0 * (qx - x),
            y + 2.0 / 3.0 * (qy - y), x, y);
  }
  void Close() { path_.verbs.push_back(render::IconPath::Verb::Close); }
  void EndAt(double x, double y) {
    if (!path_.points.empty()) path_.points.back() = Pt(x, y);
  }

  // The rectangle clockwise from its top-left corner, closed.
  void AddRect(double x, double y, double w, double h) {
    MoveTo(x, y);
    LineTo(x + w, y);
    LineTo(x + w, y + h);
    LineTo(x, y + h);
    Close();
  }

  // A closed ellipse in the box, as four quarter arcs.
  void AddEllipse(double x, double y, double w, double h) {
    const double rx = w / 2, ry = h / 2, cx = x + rx, cy = y + ry;
    MoveTo(cx + rx, cy);
    ArcOnUnitCircle(cx, cy, rx, ry, 0, 0, 2 * std::numbers::pi);
    Close();
  }

  void AddRoundedRect(double x, double y, double w, double h, double rx, double ry) {
    rx = std::min(rx, std::fabs(w) / 2);
    ry = std::min(ry, std::fabs(h) / 2);
    const double pi = std::numbers::pi;
    MoveTo(x + rx, y);
    LineTo(x + w - rx, y);
    ArcOnUnitCircle(x + w - rx, y + ry, rx, ry, 0, -pi / 2, pi / 2);
    LineTo(x + w, y + h - ry);
    ArcOnUnitCircle(x + w - rx, y + h - ry, rx, ry, 0, 0, pi / 2);
    LineTo(x + rx, y + h);
    ArcOnUnitCircle(x + rx, y + h - ry, rx, ry, 0, pi / 2, pi / 2);
    LineTo(x, y + ry);
    ArcOnUnitCircle(x + rx, y + ry, rx, ry, 0, pi, pi / 2);
    Close();
  }

  // The arc of the unit circle from `start` over `sweep` radians under
  // translate(centre) . rotate(rotation) . scale(rx, ry), in cubic pieces of
  // at most a quarter turn. The current point is taken to be the arc's start.
  void ArcOnUnitCircle(double cx, double cy, double rx, double ry, double rotation, double start, double sweep) {
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    const double step = sweep / pieces;
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    const double cr = std::cos(rotation), sr = std::sin(rotation);
    auto map = [&](double ux, double uy, double& ox, double& oy) {
      const double sx = ux * rx, sy = uy * ry;
      ox = cx + sx * cr - sy * sr;
      oy = cy + sx * sr + sy * cr;
    };
    double a = start;
    for (int i = 0; i < pieces; ++i) {
      const double b = a + step;
      const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
      double x1, y1, x2, y2, x, y;
      map(ca - k * sa, sa + k * ca, x1, y1);
      map(cb + k * sb, sb - k * cb, x2, y2);
      map(cb, sb, x, y);
      CubicTo(x1, y1, x2, y2, x, y);
      a = b;
    }
  }

 private:
  static Point Pt(double x, double y) { return Point{static_cast<float>(x), static_cast<float>(y)}; }
  void Add(render::IconPath::Verb verb, std::initializer_list<Point> points) {
    path_.verbs.push_back(verb);
    path_.points.insert(path_.points.end(), points);
  }

  render::IconPath& path_;
};

// Separators, then a coordinate; false at the end, at a letter, or where no
// number can be read (which would otherwise never advance).
bool NextNumber(const char*& p, const char* end, double& out) {
  while (p < end && IsSeparator(*p)) ++p;
  if (p == end || IsLetter(*p)) return false;
  return ReadNumber(p, end, out);
}

// An arc flag: a lone "0" or "1" character, or else a number.
bool NextFlag(const char*& p, const char* end, bool& out) {
  while (p < end && IsSeparator(*p)) ++p;
  if (p == end || IsLetter(*p)) return false;
  if (*p == '0' || *p == '1') {
    out = *p == '1';
    ++p;
    return true;
  }
  double value = 0;
  if (!ReadNumber(p, end, value)) return false;
  out = value != 0;
  return true;
}

void AppendArc(PathBuilder& builder, double x1, double y1, double rx, double ry, double degrees, bool largeArc,
               bool sweep, double x2, double y2) {
  if (rx == 0 || ry == 0) {
    builder.LineTo(x2, y2);
    return;
  }
  const double phi = degrees * std::numbers::pi / 180.0;
  const double cphi = std::cos(phi), sphi = std::sin(phi);
  const double dx = (x1 - x2) / 2, dy = (y1 - y2) / 2;
  const double x1p = cphi * dx + sphi * dy;
  const double y1p = -sphi * dx + cphi * dy;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  if (lambda > 1) {
    const double s = std::sqrt(lambda);
    rx *= s;
    ry *= s;
  }
  const double numerator = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
  const double denominator = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
  double coefficient = 0;
  if (denominator > 0) {
    coefficient = std::sqrt(std::max(0.0, numerator / denominator));
    if (largeArc == sweep) coefficient = -coefficient;
  }
  const double cxp = coefficient * rx * y1p / ry;
  const double cyp = -coefficient * ry * x1p / rx;
  const double cx = cphi * cxp - sphi * cyp + (x1 + x2) / 2;
  const double cy = sphi * cxp + cphi * cyp + (y1 + y2) / 2;
  const double theta1 = std::atan2((y1p - cyp) / ry, (x1p - cxp) / rx);
  double delta = std::atan2((-y1p - cyp) / ry, (-x1p - cxp) / rx) - theta1;
  if (sweep && delta < 0) delta += 2 * std::numbers::pi;
  if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
  builder.ArcOnUnitCircle(cx, cy, rx, ry, phi, theta1, delta);
  builder.EndAt(x2, y2);  // the arc ends exactly where it was asked to
}

void AppendPathData(PathBuilder& builder, const std::string& data) {
  const char* p = data.data();
  const char* const end = p + data.size();
  double cx = 0, cy = 0, sx = 0, sy = 0;           // current point, subpath start
  double lastCubicX = 0, lastCubicY = 0, lastQuadX = 0, lastQuadY = 0;
  char previous = 0;
  bool started = false;
  while (true) {
    while (p < end && IsSeparator(*p)) ++p;
    if (p == end) return;
    char command;
    if (IsLetter(*p)) {
      command = *p++;
    } else {
      if (previous == 0) return;
      if (previous == 'Z' || previous == 'z') return;  // Z takes no numbers
      command = previous == 'M' ? 'L' : previous == 'm' ? 'l' : previous;
    }
    const char upper = (command >= 'a') ? static_cast<char>(command - 'a' + 'A') : command;
    if (std::strchr("MLHVCSQTAZ", upper) == nullptr) return;
    if (!started && upper != 'M') {
      if (upper == 'Z') {
        previous = command;
        continue;
      }
      return;
    }
    const bool relative = command != upper;
    const double ox = relative ? cx : 0, oy = relative ? cy : 0;
    double n[7];
    auto read = [&](int count) {
      for (int i = 0; i < count; ++i) {
        if (!NextNumber(p, end, n[i])) return false;
      }
      return true;
    };
    switch (upper) {
      case 'M':
        if (!read(2)) return;
        cx = sx = n[0] + ox;
        cy = sy = n[1] + oy;
        builder.MoveTo(cx, cy);
        started = true;
        break;
      case 'L':
        if (!read(2)) return;
        cx = n[0] + ox;
        cy = n[1] + oy;
        builder.LineTo(cx, cy);
        break;
      case 'H':
        if (!read(1)) return;
        cx = n[0] + ox;
        builder.LineTo(cx, cy);
        break;
      case 'V':
        if (!read(1)) return;
        cy = n[0] + oy;
        builder.LineTo(cx, cy);
        break;
      case 'C':
        if (!read(6)) return;
        builder.CubicTo(n[0] + ox, n[1] + oy, n[2] + ox, n[3] + oy, n[4] + ox, n[5] + oy);
        lastCubicX = n[2] + ox;
        lastCubicY = n[3] + oy;
        cx = n[4] + ox;
        cy = n[5] + oy;
        break;
      case 'S': {
        if (!read(4)) return;
        double x1 = cx, y1 = cy;
        if (previous == 'C' || previous == 'c' || previous == 'S' || previous == 's') {
          x1 = 2 * cx - lastCubicX;
          y1 = 2 * cy - lastCubicY;
        }
        builder.CubicTo(x1, y1, n[0] + ox, n[1] + oy, n[2] + ox, n[3] + oy);
        lastCubicX = n[0] + ox;
        lastCubicY = n[1] + oy;
        cx = n[2] + ox;
        cy = n[3] + oy;
        break;
      }
      case 'Q':
        if (!read(4)) return;
        builder.QuadTo(cx, cy, n[0] + ox, n[1] + oy, n[2] + ox, n[3] + oy);
        lastQuadX = n[0] + ox;
        lastQuadY = n[1] + oy;
        cx = n[2] + ox;
        cy = n[3] + oy;
        break;
      case 'T': {
        if (!read(2)) return;
        double qx = cx, qy = cy;
        if (previous == 'Q' || previous == 'q' || previous == 'T' || previous == 't') {
          qx = 2 * cx - lastQuadX;
          qy = 2 * cy - lastQuadY;
        }
        builder.QuadTo(cx, cy, qx, qy, n[0] + ox, n[1] + oy);
        lastQuadX = qx;
        lastQuadY = qy;
        cx = n[0] + ox;
        cy = n[1] + oy;
        break;
      }
      case 'A': {
        bool largeArc = false, sweep = false;
        if (!read(3) || !NextFlag(p, end, largeArc) || !NextFlag(p, end, sweep)) return;
        if (!NextNumber(p, end, n[3]) || !NextNumber(p, end, n[4])) return;
        const double x = n[3] + ox, y = n[4] + oy;
        AppendArc(builder, cx, cy, n[0], n[1], n[2], largeArc, sweep, x, y);
        cx = x;
        cy = y;
        break;
      }
      case 'Z':
        builder.Close();
        cx = sx;
        cy = sy;
        // Only a letter or a separator may follow.
        if (p < end && !IsLetter(*p) && !IsSeparator(*p)) return;
        break;
    }
    previous = command;
  }
}

void AppendPointList(PathBuilder& builder, const std::string& points, bool close) {
  const char* p = points.data();
  const char* const end = p + points.size();
  bool any = false;
  while (true) {
    double x = 0, y = 0;
    if (!NextNumber(p, end, x) || !NextNumber(p, end, y)) break;
    if (any) {
      builder.LineTo(x, y);
    } else {
      builder.MoveTo(x, y);
      any = true;
    }
  }
  if (close && any) builder.Close();
}

bool StartsWith(const std::string& tag, const char* prefix) { return tag.rfind(prefix, 0) == 0; }

}  // namespace

namespace detail {

Size ParseSvgViewBox(const char* markup) {
  constexpr Size kDefault{24, 24};
  if (markup == nullptr) return kDefault;
  const char* at = std::strstr(markup, "viewBox");
  if (at == nullptr) return kDefault;
  const char* p = std::strchr(at, '=');
  if (p == nullptr) return kDefault;
  ++p;
  const char* const end = p + std::strlen(p);
  double values[4];
  for (double& value : values) {
    while (p < end && (*p == '\t' || *p == ' ' || *p == '"' || *p == '\'' || *p == ',')) ++p;
    if (!ReadNumber(p, end, value)) return kDefault;
  }
  if (!(values[2] > 0) || !(values[3] > 0)) return kDefault;
  return Size{static_cast<float>(values[2]), static_cast<float>(values[3])};
}

}  // namespace detail

namespace render {

IconPath CreateIconPath(const std::string& markup) {
  IconPath path;
  PathBuilder builder(path);
  std::size_t p = 0;
  while (true) {
    const std::size_t open = markup.find('<', p);
    if (open == std::string::npos) break;
    const std::size_t close = markup.find('>', open + 1);
    if (close == std::string::npos) break;
    const std::string tag = markup.substr(open, close - open + 1);
    p = close + 1;
    std::string value;
    if (StartsWith(tag, "<path")) {
      if (AttributeValue(tag, "d", value)) AppendPathData(builder, value);
    } else if (StartsWith(tag, "<line")) {
      builder.MoveTo(Attribute(tag, "x1"), Attribute(tag, "y1"));
      builder.LineTo(Attribute(tag, "x2"), Attribute(tag, "y2"));
    } else if (StartsWith(tag, "<rect")) {
      const double x = Attribute(tag, "x"), y = Attribute(tag, "y");
      const double w = Attribute(tag, "width"), h = Attribute(tag, "height");
      const double rx = Attribute(tag, "rx");
      const double ry = AttributeValue(tag, "ry", value) ? NumberOf(value) : rx;
      if (rx > 0 || ry > 0) {
        builder.AddRoundedRect(x, y, w, h, rx, ry > 0 ? ry : rx);
      } else {
        builder.AddRect(x, y, w, h);
      }
    } else if (StartsWith(tag, "<circle")) {
      const double r = Attribute(tag, "r");
      builder.AddEllipse(Attribute(tag, "cx") - r, Attribute(tag, "cy") - r, 2 * r, 2 * r);
    } else if (StartsWith(tag, "<polygon")) {
      if (AttributeValue(tag, "points", value)) AppendPointList(builder, value, true);
    } else if (StartsWith(tag, "<polyline")) {
      if (AttributeValue(tag, "points", value)) AppendPointList(builder, value, false);
    }
  }
  return path;
}

IconSvgTraits ReadIconSvgTraits(std::string_view markup) {
  IconSvgTraits traits;
  const std::size_t open = markup.find('<');
  if (open == std::string_view::npos) return traits;
  const std::size_t close = markup.find('>', open);
  const std::string tag(markup.substr(open, close == std::string_view::npos ? std::string_view::npos
                                                                            : close - open + 1));
  std::string value;
  if (AttributeValue(tag, "viewBox", value)) {
    const char* p = value.data();
    const char* const end = p + value.size();
    double numbers[4];
    int count = 0;
    while (count < 4) {
      while (p < end && (IsSpace(*p) || *p == ',')) ++p;
      if (p == end || IsLetter(*p) || !ReadNumber(p, end, numbers[count])) break;
      ++count;
    }
    if (count == 4 && numbers[2] > 0 && numbers[3] > 0) {
      traits.viewBox = Size{static_cast<float>(numbers[2]), static_cast<float>(numbers[3])};
    }
  }
  if (AttributeValue(tag, "fill", value)) traits.filled = value != "none";
  if (AttributeValue(tag, "fill-rule", value)) traits.evenOdd = value == "evenodd";
  return traits;
}

}  // namespace render
}  // namespace zo::ui
