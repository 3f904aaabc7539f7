#include "reelmint/media/svg_image.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <pugixml.hpp>

#include "reelmint/media/svg_color_names.h"
#include "reelmint/media/svg_number.h"
#include "reelmint/media/svg_path_data.h"
#include "zo/core/text.h"

// Reads the drawable part of a cleaned SVG document: shapes, groups,
// presentation attributes and style declarations, transforms, the viewBox
// and gradients. Only references inside the document ("#id") are followed.

namespace rmt::media {
namespace {

using detail::TrimSvg;

constexpr float kPxPerInch = 96.0f;
constexpr int kMaxGradientLinks = 16;

// Affine transform [a b c d e f]: x' = a x + c y + e, y' = b x + d y + f.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  Matrix operator*(const Matrix& m) const {  // this after m
    return {a * m.a + c * m.b, b * m.a + d * m.b, a * m.c + c * m.d,
            b * m.c + d * m.d, a * m.e + c * m.f + e, b * m.e + d * m.f + f};
  }
  SvgPoint Apply(SvgPoint p) const {
    return {static_cast<float>(a * p.x + c * p.y + e), static_cast<float>(b * p.x + d * p.y + f)};
  }
  std::optional<Matrix> Inverse() const {
    const double det = a * d - b * c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-30) return std::nullopt;
    return Matrix{d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};
  }
  static Matrix Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Matrix Scale(double x, double y) { return {x, 0, 0, y, 0, 0}; }
};

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(zo::AsciiToLower(static_cast<unsigned char>(c)));
  return out;
}

// The inherited and own style of one element while the tree is read.
struct Style {
  SvgPaint fill{SvgPaintType::Color, 0xFF000000u, nullptr};
  SvgPaint stroke;
  std::string fillRef;  // url(#id) of a gradient, resolved per shape
  std::string strokeRef;
  float fillOpacity = 1;
  float strokeOpacity = 1;
  float opacity = 1;
  float strokeWidth = 1;
  bool evenOdd = false;
  SvgLineJoin join = SvgLineJoin::Miter;
  SvgLineCap cap = SvgLineCap::Butt;
  float miterLimit = 4;
  std::vector<float> dashes;
  float dashOffset = 0;
  uint32_t color = 0xFF000000u;  // currentColor
  float fontSize = 16;
  bool visible = true;
  bool display = true;
};

struct Viewport {
  float width = 0;
  float height = 0;
  float Diagonal() const { return std::sqrt((width * width + height * height) / 2); }
};

enum class Axis { X, Y, Other };

class Reader {
 public:
  explicit Reader(const pugi::xml_document& doc) : doc_(doc) {}

  std::unique_ptr<SvgImage> Read();

 private:
  void IndexIds(pugi::xml_node root);
  void ReadChildren(pugi::xml_node parent, const Matrix& ctm, const Style& style);
  void ReadElement(pugi::xml_node element, const Matrix& ctm, const Style& parentStyle);
  void ApplyStyle(pugi::xml_node element, Style& style);
  void ApplyProperty(std::string_view name, std::string_view value, Style& style);
  std::optional<float> Length(std::string_view text, Axis axis, float fontSize) const;
  float LengthAttr(pugi::xml_node element, const char* name, Axis axis, float fontSize, float fallback) const;
  void AddShape(std::vector<SvgContour> contours, const Matrix& ctm, const Style& style);
  SvgPaint ResolvePaint(const SvgPaint& paint, const std::string& ref, float opacity, const Matrix& ctm,
                        float bx0, float by0, float bx1, float by1);

  const pugi::xml_document& doc_;
  std::unique_ptr<SvgImage> image_;
  Viewport viewport_;
  std::unordered_map<std::string, pugi::xml_node> ids_;
};

std::optional<uint32_t> ParseColor(std::string_view text, uint32_t current) {
  text = TrimSvg(text);
  if (text.empty()) return std::nullopt;
  const auto rgba = [](uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | (b << 16) | (g << 8) | r; };
  if (text[0] == '#') {
    const std::string_view hex = text.substr(1);
    uint32_t value = 0;
    for (char c : hex) {
      uint32_t digit;
      if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
      else return std::nullopt;
      value = (value << 4) | digit;
    }
    if (hex.size() == 3) {
      const uint32_t r = (value >> 8) & 0xF, g = (value >> 4) & 0xF, b = value & 0xF;
      return rgba(r * 17, g * 17, b * 17);
    }
    if (hex.size() == 6) return rgba((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    return std::nullopt;
  }
  const std::string lower = Lower(text);
  if (lower == "currentcolor") return current;
  if (lower.starts_with("rgb(") && lower.back() == ')') {
    std::string_view args = std::string_view(lower).substr(4, lower.size() - 5);
    uint32_t parts[3];
    for (int i = 0; i < 3; ++i) {
      args = TrimSvg(args);
      if (i > 0) {
        if (args.empty() || args[0] != ',') return std::nullopt;
        args = TrimSvg(args.substr(1));
      }
      size_t used = 0;
      auto value = detail::ReadSvgNumberPrefix(args, used);
      if (!value) return std::nullopt;
      args = args.substr(used);
      if (!args.empty() && args[0] == '%') {
        *value = *value * 255.0 / 100.0;
        args = args.substr(1);
      }
      parts[i] = static_cast<uint32_t>(std::clamp(std::lround(*value), 0L, 255L));
    }
    if (!TrimSvg(args).empty()) return std::nullopt;
    return rgba(parts[0], parts[1], parts[2]);
  }
  if (auto named = detail::LookupSvgColorName(lower)) {
    return rgba((*named >> 16) & 0xFF, (*named >> 8) & 0xFF, *named & 0xFF);
  }
  return std::nullopt;
}

uint32_t WithAlpha(uint32_t rgba, float alpha) {
  const float a = std::clamp(alpha, 0.0f, 1.0f) * static_cast<float>(rgba >> 24);
  return (rgba & 0x00FFFFFFu) | (static_cast<uint32_t>(std::lround(a)) << 24);
}

// Numbers of a list separated by white space and/or commas; stops at the first
// item that is not a number.
std::vector<float> NumberList(std::string_view text) {
  std::vector<float> out;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && (zo::IsAsciiSpace(text[pos]) || text[pos] == ',')) ++pos;
    if (pos >= text.size()) break;
    size_t used = 0;
    const auto value = detail::ReadSvgNumberPrefix(text.substr(pos), used);
    if (!value) break;
    out.push_back(static_cast<float>(*value));
    pos += used;
  }
  return out;
}

std::optional<Matrix> ParseTransform(std::string_view text) {
  Matrix result;
  size_t pos = 0;
  while (true) {
    while (pos < text.size() && (zo::IsAsciiSpace(text[pos]) || text[pos] == ',')) ++pos;
    if (pos >= text.size()) break;
    const size_t open = text.find('(', pos);
    if (open == std::string_view::npos) return std::nullopt;
    const size_t close = text.find(')', open);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string name(TrimSvg(text.substr(pos, open - pos)));
    const std::vector<float> v = NumberList(text.substr(open + 1, close - open - 1));
    Matrix m;
    const double deg = std::numbers::pi / 180.0;
    if (name == "matrix" && v.size() == 6) {
      m = {v[0], v[1], v[2], v[3], v[4], v[5]};
    } else if (name == "translate" && (v.size() == 1 || v.size() == 2)) {
      m = Matrix::Translate(v[0], v.size() == 2 ? v[1] : 0);
    } else if (name == "scale" && (v.size() == 1 || v.size() == 2)) {
      m = Matrix::Scale(v[0], v.size() == 2 ? v[1] : v[0]);
    } else if (name == "rotate" && (v.size() == 1 || v.size() == 3)) {
      const double a = v[0] * deg;
      const Matrix r{std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0};
      m = v.size() == 3 ? Matrix::Translate(v[1], v[2]) * r * Matrix::Translate(-v[1], -v[2]) : r;
    } else if (name == "skewX" && v.size() == 1) {
      m = {1, 0, std::tan(v[0] * deg), 1, 0, 0};
    } else if (name == "skewY" && v.size() == 1) {
      m = {1, std::tan(v[0] * deg), 0, 1, 0, 0};
    } else {
      return std::nullopt;
    }
    result = result * m;
    pos = close + 1;
  }
  return result;
}

bool Finite(const Matrix& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.e) && std::isfinite(m.f);
}

std::optional<float> Reader::Length(std::string_view text, Axis axis, float fontSize) const {
  text = TrimSvg(text);
  size_t used = 0;
  const auto value = detail::ReadSvgNumberPrefix(text, used);
  if (!value) return std::nullopt;
  const std::string unit = Lower(TrimSvg(text.substr(used)));
  double scale = 1;
  if (unit.empty() || unit == "px") scale = 1;
  else if (unit == "pt") scale = kPxPerInch / 72.0;
  else if (unit == "pc") scale = kPxPerInch / 6.0;
  else if (unit == "mm") scale = kPxPerInch / 25.4;
  else if (unit == "cm") scale = kPxPerInch / 2.54;
  else if (unit == "in") scale = kPxPerInch;
  else if (unit == "em") scale = fontSize;
  else if (unit == "ex") scale = fontSize / 2;
  else if (unit == "%") {
    const float base = axis == Axis::X ? viewport_.width : axis == Axis::Y ? viewport_.height : viewport_.Diagonal();
    scale = base / 100.0;
  } else {
    return std::nullopt;
  }
  const double px = *value * scale;
  if (!std::isfinite(px) || std::fabs(px) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(px);
}

float Reader::LengthAttr(pugi::xml_node element, const char* name, Axis axis, float fontSize, float fallback) const {
  const pugi::xml_attribute attribute = element.attribute(name);
  if (!attribute) return fallback;
  return Length(attribute.value(), axis, fontSize).value_or(fallback);
}

void Reader::ApplyProperty(std::string_view name, std::string_view rawValue, Style& style) {
  const std::string_view value = TrimSvg(rawValue);
  if (value == "inherit") return;
  const auto opacityValue = [&](float& out) {
    size_t used = 0;
    if (auto v = detail::ReadSvgNumberPrefix(value, used)) {
      double x = *v;
      if (TrimSvg(value.substr(used)) == "%") x /= 100.0;
      out = static_cast<float>(std::clamp(x, 0.0, 1.0));
    }
  };
  const auto paint = [&](SvgPaint& out, std::string& ref) {
    if (value == "none") {
      out = SvgPaint{};
      ref.clear();
    } else if (value.starts_with("url(")) {
      const size_t close = value.find(')');
      std::string_view inner = close == std::string_view::npos ? value.substr(4) : value.substr(4, close - 4);
      inner = TrimSvg(inner);
      if (inner.size() >= 2 && (inner.front() == '\'' || inner.front() == '"')) inner = inner.substr(1, inner.size() - 2);
      // Only fragments of this document: other files and URLs are never read.
      ref = inner.starts_with("#") ? std::string(inner.substr(1)) : std::string();
      out = SvgPaint{};
      if (ref.empty()) {
        // A fallback colour may follow the reference.
        if (close != std::string_view::npos) {
          if (auto c = ParseColor(value.substr(close + 1), style.color)) out = SvgPaint{SvgPaintType::Color, *c, nullptr};
        }
      }
    } else if (auto c = ParseColor(value, style.color)) {
      out = SvgPaint{SvgPaintType::Color, *c, nullptr};
      ref.clear();
    }
  };
  if (name == "fill") paint(style.fill, style.fillRef);
  else if (name == "stroke") paint(style.stroke, style.strokeRef);
  else if (name == "color") { if (auto c = ParseColor(value, style.color)) style.color = *c; }
  else if (name == "fill-opacity") opacityValue(style.fillOpacity);
  else if (name == "stroke-opacity") opacityValue(style.strokeOpacity);
  else if (name == "opacity") {
    float own = 1;
    opacityValue(own);
    style.opacity *= own;
  } else if (name == "stroke-width") {
    if (auto w = Length(value, Axis::Other, style.fontSize); w && *w >= 0) style.strokeWidth = *w;
  } else if (name == "fill-rule") style.evenOdd = value == "evenodd";
  else if (name == "stroke-linejoin") {
    if (value == "round") style.join = SvgLineJoin::Round;
    else if (value == "bevel") style.join = SvgLineJoin::Bevel;
    else if (value == "miter") style.join = SvgLineJoin::Miter;
  } else if (name == "stroke-linecap") {
    if (value == "round") style.cap = SvgLineCap::Round;
    else if (value == "square") style.cap = SvgLineCap::Square;
    else if (value == "butt") style.cap = SvgLineCap::Butt;
  } else if (name == "stroke-miterlimit") {
    size_t used = 0;
    if (auto v = detail::ReadSvgNumberPrefix(value, used); v && *v >= 1) style.miterLimit = static_cast<float>(*v);
  } else if (name == "stroke-dasharray") {
    style.dashes.clear();
    if (value != "none") {
      for (float d : NumberList(value)) {
        if (d < 0) {
          style.dashes.clear();
          break;
        }
        style.dashes.push_back(d);
      }
      if (style.dashes.size() % 2 == 1) {
        const std::vector<float> copy = style.dashes;
        style.dashes.insert(style.dashes.end(), copy.begin(), copy.end());
      }
    }
  } else if (name == "stroke-dashoffset") {
    if (auto v = Length(value, Axis::Other, style.fontSize)) style.dashOffset = *v;
  } else if (name == "font-size") {
    if (auto v = Length(value, Axis::Other, style.fontSize); v && *v > 0) style.fontSize = *v;
  } else if (name == "display") style.display = value != "none";
  else if (name == "visibility") style.visible = value == "visible";
}

void Reader::ApplyStyle(pugi::xml_node element, Style& style) {
  // Not inherited: each element starts from full opacity of its own.
  if (pugi::xml_attribute a = element.attribute("color")) ApplyProperty("color", a.value(), style);
  if (pugi::xml_attribute a = element.attribute("font-size")) ApplyProperty("font-size", a.value(), style);
  for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
    const std::string_view name = a.name();
    if (name != "style" && name != "color" && name != "font-size") ApplyProperty(name, a.value(), style);
  }
  // Declarations of the style attribute win over presentation attributes.
  const std::string_view css = element.attribute("style").value();
  size_t pos = 0;
  while (pos < css.size()) {
    size_t end = css.find(';', pos);
    if (end == std::string_view::npos) end = css.size();
    const std::string_view declaration = css.substr(pos, end - pos);
    const size_t colon = declaration.find(':');
    if (colon != std::string_view::npos) {
      std::string value(TrimSvg(declaration.substr(colon + 1)));
      if (value.size() > 10 && Lower(value).ends_with("!important")) value.resize(value.size() - 10);
      ApplyProperty(Lower(TrimSvg(declaration.substr(0, colon))), value, style);
    }
    pos = end + 1;
  }
}

void Reader::IndexIds(pugi::xml_node root) {
  std::vector<pugi::xml_node> stack{root};
  while (!stack.empty()) {
    const pugi::xml_node node = stack.back();
    stack.pop_back();
    if (pugi::xml_attribute id = node.attribute("id")) ids_.emplace(id.value(), node);
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      if (child.type() == pugi::node_element) stack.push_back(child);
    }
  }
}

SvgPaint Reader::ResolvePaint(const SvgPaint& paint, const std::string& ref, float opacity, const Matrix& ctm,
                              float bx0, float by0, float bx1, float by1) {
  if (ref.empty()) {
    SvgPaint out = paint;
    if (out.type == SvgPaintType::Color) out.rgba = WithAlpha(out.rgba, opacity);
    return out;
  }
  const auto found = ids_.find(ref);
  if (found == ids_.end()) return SvgPaint{};
  const pugi::xml_node gradientNode = found->second;
  const std::string_view kind = gradientNode.name();
  if (kind != "linearGradient" && kind != "radialGradient") return SvgPaint{};

  // Attributes and stops may come from gradients this one links to.
  const auto attribute = [&](const char* name) -> pugi::xml_attribute {
    pugi::xml_node node = gradientNode;
    for (int hop = 0; node && hop < kMaxGradientLinks; ++hop) {
      if (pugi::xml_attribute a = node.attribute(name)) return a;
      std::string_view href = node.attribute("href").value();
      if (href.empty()) href = node.attribute("xlink:href").value();
      if (!href.starts_with("#")) break;
      const auto next = ids_.find(std::string(href.substr(1)));
      node = next == ids_.end() ? pugi::xml_node() : next->second;
    }
    return {};
  };
  pugi::xml_node stopsOwner = gradientNode;
  for (int hop = 0; stopsOwner && hop < kMaxGradientLinks && !stopsOwner.child("stop"); ++hop) {
    std::string_view href = stopsOwner.attribute("href").value();
    if (href.empty()) href = stopsOwner.attribute("xlink:href").value();
    const auto next = href.starts_with("#") ? ids_.find(std::string(href.substr(1))) : ids_.end();
    stopsOwner = next == ids_.end() ? pugi::xml_node() : next->second;
  }
  auto gradient = std::make_shared<SvgGradient>();
  gradient->radial = kind == "radialGradient";
  const std::string_view spread = attribute("spreadMethod").value();
  gradient->spread = spread == "reflect" ? 1 : spread == "repeat" ? 2 : 0;
  if (stopsOwner) {
    float last = 0;
    for (pugi::xml_node stop = stopsOwner.child("stop"); stop; stop = stop.next_sibling("stop")) {
      Style stopStyle;
      float stopOpacity = 1;
      uint32_t color = 0xFF000000u;
      const auto read = [&](std::string_view name, std::string_view value) {
        if (name == "stop-color") {
          if (auto c = ParseColor(value, stopStyle.color)) color = *c;
        } else if (name == "stop-opacity") {
          size_t used = 0;
          if (auto v = detail::ReadSvgNumberPrefix(TrimSvg(value), used)) stopOpacity = std::clamp(static_cast<float>(*v), 0.0f, 1.0f);
        }
      };
      read("stop-color", stop.attribute("stop-color").value());
      read("stop-opacity", stop.attribute("stop-opacity").value());
      const std::string_view css = stop.attribute("style").value();
      for (size_t pos = 0; pos < css.size();) {
        size_t end = css.find(';', pos);
        if (end == std::string_view::npos) end = css.size();
        const std::string_view decl = css.substr(pos, end - pos);
        if (size_t colon = decl.find(':'); colon != std::string_view::npos) {
          read(TrimSvg(decl.substr(0, colon)), decl.substr(colon + 1));
        }
        pos = end + 1;
      }
      float offset = 0;
      {
        const std::string_view text = TrimSvg(stop.attribute("offset").value());
        size_t used = 0;
        if (auto v = detail::ReadSvgNumberPrefix(text, used)) {
          offset = static_cast<float>(TrimSvg(text.substr(used)) == "%" ? *v / 100.0 : *v);
        }
      }
      offset = std::clamp(offset, last, 1.0f);
      last = offset;
      gradient->stops.push_back({offset, WithAlpha(color, stopOpacity * opacity)});
    }
  }
  if (gradient->stops.empty()) return SvgPaint{};
  if (gradient->stops.size() == 1) {
    return SvgPaint{SvgPaintType::Color, gradient->stops[0].rgba, nullptr};
  }

  const bool userSpace = std::string_view(attribute("gradientUnits").value()) == "userSpaceOnUse";
  Matrix space = ctm;
  if (!userSpace) {
    const float w = bx1 - bx0;
    const float h = by1 - by0;
    if (!(w > 0) || !(h > 0)) return SvgPaint{};
    space = space * Matrix{w, 0, 0, h, bx0, by0};
  }
  if (pugi::xml_attribute t = attribute("gradientTransform")) {
    if (auto m = ParseTransform(t.value())) space = space * *m;
  }
  const auto coord = [&](const char* name, Axis axis, float fallback) {
    const pugi::xml_attribute a = attribute(name);
    if (!a) return fallback;
    const std::string_view text = TrimSvg(a.value());
    if (!userSpace) {
      size_t used = 0;
      auto v = detail::ReadSvgNumberPrefix(text, used);
      if (!v) return fallback;
      return static_cast<float>(TrimSvg(text.substr(used)) == "%" ? *v / 100.0 : *v);
    }
    return Length(text, axis, 16).value_or(fallback);
  };
  Matrix toUnit;
  if (gradient->radial) {
    const float cx = coord("cx", Axis::X, userSpace ? viewport_.width / 2 : 0.5f);
    const float cy = coord("cy", Axis::Y, userSpace ? viewport_.height / 2 : 0.5f);
    const float r = coord("r", Axis::Other, userSpace ? viewport_.Diagonal() / 2 : 0.5f);
    if (!(r > 0)) return SvgPaint{SvgPaintType::Color, gradient->stops.back().rgba, nullptr};
    toUnit = Matrix::Scale(1.0 / r, 1.0 / r) * Matrix::Translate(-cx, -cy);
  } else {
    const float x1 = coord("x1", Axis::X, 0);
    const float y1 = coord("y1", Axis::Y, 0);
    const float x2 = coord("x2", Axis::X, userSpace ? viewport_.width : 1.0f);
    const float y2 = coord("y2", Axis::Y, 0);
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double len2 = dx * dx + dy * dy;
    if (!(len2 > 0)) return SvgPaint{SvgPaintType::Color, gradient->stops.back().rgba, nullptr};
    toUnit = Matrix{dx / len2, -dy / len2, dy / len2, dx / len2, 0, 0} * Matrix::Translate(-x1, -y1);
  }
  const std::optional<Matrix> inverse = space.Inverse();
  if (!inverse) return SvgPaint{};
  const Matrix toGradient = toUnit * *inverse;
  if (!Finite(toGradient)) return SvgPaint{};
  gradient->toGradient = {static_cast<float>(toGradient.a), static_cast<float>(toGradient.b),
                          static_cast<float>(toGradient.c), static_cast<float>(toGradient.d),
                          static_cast<float>(toGradient.e), static_cast<float>(toGradient.f)};
  return SvgPaint{SvgPaintType::Gradient, 0, std::move(gradient)};
}

void Reader::AddShape(std::vector<SvgContour> contours, const Matrix& ctm, const Style& style) {
  if (contours.empty() || !style.display || !style.visible) return;
  float bx0 = std::numeric_limits<float>::max(), by0 = bx0;
  float bx1 = -bx0, by1 = -bx0;
  for (const SvgContour& contour : contours) {
    for (const SvgPoint& p : contour.points) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
      bx0 = std::min(bx0, p.x);
      by0 = std::min(by0, p.y);
      bx1 = std::max(bx1, p.x);
      by1 = std::max(by1, p.y);
    }
  }
  SvgShape shape;
  shape.fill = ResolvePaint(style.fill, style.fillRef, style.fillOpacity * style.opacity, ctm, bx0, by0, bx1, by1);
  shape.stroke =
      ResolvePaint(style.stroke, style.strokeRef, style.strokeOpacity * style.opacity, ctm, bx0, by0, bx1, by1);
  if (shape.fill.type == SvgPaintType::None && shape.stroke.type == SvgPaintType::None) return;
  for (SvgContour& contour : contours) {
    for (SvgPoint& p : contour.points) {
      p = ctm.Apply(p);
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    }
  }
  const double scale = std::sqrt(std::fabs(ctm.a * ctm.d - ctm.b * ctm.c));
  shape.contours = std::move(contours);
  shape.evenOdd = style.evenOdd;
  shape.strokeWidth = static_cast<float>(style.strokeWidth * scale);
  shape.join = style.join;
  shape.cap = style.cap;
  shape.miterLimit = style.miterLimit;
  for (float d : style.dashes) shape.dashes.push_back(static_cast<float>(d * scale));
  shape.dashOffset = static_cast<float>(style.dashOffset * scale);
  shape.opacity = style.opacity;
  if (!std::isfinite(shape.strokeWidth)) shape.stroke = SvgPaint{};
  image_->shapes.push_back(std::move(shape));
}

void Reader::ReadChildren(pugi::xml_node parent, const Matrix& ctm, const Style& style) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element) ReadElement(child, ctm, style);
  }
}

void Reader::ReadElement(pugi::xml_node element, const Matrix& parentCtm, const Style& parentStyle) {
  const std::string_view name = element.name();
  // Containers whose content is drawn only where it is referenced.
  if (name == "defs" || name == "symbol" || name == "clipPath" || name == "mask" || name == "pattern" ||
      name == "marker" || name == "linearGradient" || name == "radialGradient" || name == "style") {
    return;
  }
  Style style = parentStyle;
  style.opacity = parentStyle.opacity;  // multiplied by the element's own
  style.display = true;
  ApplyStyle(element, style);
  if (!style.display) return;
  Matrix ctm = parentCtm;
  if (pugi::xml_attribute t = element.attribute("transform")) {
    if (auto m = ParseTransform(t.value())) ctm = ctm * *m;
  }
  if (!Finite(ctm)) return;
  const float fs = style.fontSize;
  if (name == "g" || name == "svg" || name == "a" || name == "switch") {
    ReadChildren(element, ctm, style);
  } else if (name == "path") {
    AddShape(detail::ParseSvgPathData(element.attribute("d").value()), ctm, style);
  } else if (name == "rect") {
    const float x = LengthAttr(element, "x", Axis::X, fs, 0);
    const float y = LengthAttr(element, "y", Axis::Y, fs, 0);
    const float w = LengthAttr(element, "width", Axis::X, fs, 0);
    const float h = LengthAttr(element, "height", Axis::Y, fs, 0);
    float rx = LengthAttr(element, "rx", Axis::X, fs, -1);
    float ry = LengthAttr(element, "ry", Axis::Y, fs, -1);
    if (rx < 0 && ry >= 0) rx = ry;
    if (ry < 0 && rx >= 0) ry = rx;
    if (w > 0 && h > 0) AddShape({detail::RectContour(x, y, w, h, rx, ry)}, ctm, style);
  } else if (name == "circle" || name == "ellipse") {
    const float cx = LengthAttr(element, "cx", Axis::X, fs, 0);
    const float cy = LengthAttr(element, "cy", Axis::Y, fs, 0);
    float rx;
    float ry;
    if (name == "circle") {
      rx = ry = LengthAttr(element, "r", Axis::Other, fs, 0);
    } else {
      rx = LengthAttr(element, "rx", Axis::X, fs, 0);
      ry = LengthAttr(element, "ry", Axis::Y, fs, 0);
    }
    if (rx > 0 && ry > 0) AddShape({detail::EllipseContour(cx, cy, rx, ry)}, ctm, style);
  } else if (name == "line") {
    SvgContour c;
    c.points.push_back({LengthAttr(element, "x1", Axis::X, fs, 0), LengthAttr(element, "y1", Axis::Y, fs, 0)});
    detail::AppendLine(c, {LengthAttr(element, "x2", Axis::X, fs, 0), LengthAttr(element, "y2", Axis::Y, fs, 0)});
    AddShape({std::move(c)}, ctm, style);
  } else if (name == "polyline" || name == "polygon") {
    const std::vector<float> v = NumberList(element.attribute("points").value());
    if (v.size() >= 4) {
      SvgContour c;
      c.points.push_back({v[0], v[1]});
      for (size_t i = 2; i + 1 < v.size(); i += 2) detail::AppendLine(c, {v[i], v[i + 1]});
      c.closed = name == "polygon";
      AddShape({std::move(c)}, ctm, style);
    }
  }
}

std::unique_ptr<SvgImage> Reader::Read() {
  const pugi::xml_node root = doc_.document_element();
  if (!root) return nullptr;
  image_ = std::make_unique<SvgImage>();
  IndexIds(root);

  Style style;
  const auto absolute = [&](const char* name) -> std::optional<float> {
    const std::string_view text = TrimSvg(root.attribute(name).value());
    if (text.empty() || text.ends_with("%")) return std::nullopt;
    auto v = Length(text, Axis::Other, style.fontSize);
    if (v && *v <= 0) return std::nullopt;
    return v;
  };
  const std::optional<float> width = absolute("width");
  const std::optional<float> height = absolute("height");
  const std::vector<float> box = NumberList(root.attribute("viewBox").value());
  const bool hasViewBox = box.size() == 4 && box[2] > 0 && box[3] > 0;

  Matrix rootMatrix;
  if (hasViewBox) {
    float w = width.value_or(box[2]);
    float h = height.value_or(box[3]);
    if (width && !height) h = box[3] * *width / box[2];
    if (height && !width) w = box[2] * *height / box[3];
    image_->width = w;
    image_->height = h;
    viewport_ = {box[2], box[3]};
    double sx = w / box[2];
    double sy = h / box[3];
    std::string_view aspect = TrimSvg(root.attribute("preserveAspectRatio").value());
    if (aspect != "none") {
      const bool slice = aspect.find("slice") != std::string_view::npos;
      const double s = slice ? std::max(sx, sy) : std::min(sx, sy);
      std::string align(aspect.substr(0, aspect.find(' ')));
      if (align.empty() || align == "meet" || align == "slice") align = "xMidYMid";
      double tx = 0;
      double ty = 0;
      const double extraX = w - box[2] * s;
      const double extraY = h - box[3] * s;
      if (align.find("xMid") != std::string::npos) tx = extraX / 2;
      else if (align.find("xMax") != std::string::npos) tx = extraX;
      if (align.find("YMid") != std::string::npos) ty = extraY / 2;
      else if (align.find("YMax") != std::string::npos) ty = extraY;
      sx = sy = s;
      rootMatrix = Matrix::Translate(tx, ty) * Matrix::Scale(sx, sy) * Matrix::Translate(-box[0], -box[1]);
    } else {
      rootMatrix = Matrix::Scale(sx, sy) * Matrix::Translate(-box[0], -box[1]);
    }
  } else {
    image_->width = width.value_or(0);
    image_->height = height.value_or(0);
    viewport_ = {image_->width, image_->height};
  }

  // The root's own attributes (not its size) style and transform its content.
  ApplyStyle(root, style);
  style.display = true;
  Matrix ctm = rootMatrix;
  if (pugi::xml_attribute t = root.attribute("transform")) {
    if (auto m = ParseTransform(t.value())) ctm = ctm * *m;
  }
  if (Finite(ctm)) ReadChildren(root, ctm, style);

  if (!hasViewBox && (!width || !height)) {
    // No declared size: the picture is the bounds of what it draws.
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const SvgShape& shape : image_->shapes) {
      for (const SvgContour& c : shape.contours) {
        for (const SvgPoint& p : c.points) {
          x0 = std::min(x0, p.x);
          y0 = std::min(y0, p.y);
          x1 = std::max(x1, p.x);
          y1 = std::max(y1, p.y);
        }
      }
    }
    if (x1 > x0 && y1 > y0) {
      if (!width) image_->width = x1 - x0;
      if (!height) image_->height = y1 - y0;
    }
  }
  return std::move(image_);
}

}  // namespace

std::unique_ptr<SvgImage> ReadSvgImage(const pugi::xml_document& doc) { return Reader(doc).Read(); }

}  // namespace rmt::media
