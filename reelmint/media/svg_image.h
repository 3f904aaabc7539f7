#pragma once
// The vector picture read from a cleaned SVG document: filled and stroked
// shapes made of cubic curves in picture coordinates (px at 96 dpi, after
// every transform and the viewBox mapping), drawn in document order.
//
// Invariant: every coordinate stored is finite; a shape whose geometry was not
// finite is left out while reading.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace pugi {
class xml_document;
}

namespace rmt::media {

struct SvgPoint {
  float x = 0;
  float y = 0;
};

// A start point followed by groups of three points (two controls and an end).
struct SvgContour {
  std::vector<SvgPoint> points;
  bool closed = false;
};

struct SvgGradientStop {
  float offset = 0;     // 0..1, non-decreasing
  uint32_t rgba = 0;    // straight colour, 0xAABBGGRR
};

struct SvgGradient {
  bool radial = false;
  // Picture point -> gradient space, where a linear gradient runs from x = 0
  // to x = 1 and a radial one from the centre (0, 0) to radius 1.
  std::array<float, 6> toGradient{1, 0, 0, 1, 0, 0};
  uint8_t spread = 0;  // 0 pad, 1 reflect, 2 repeat
  std::vector<SvgGradientStop> stops;
};

enum class SvgPaintType : uint8_t { None, Color, Gradient };

struct SvgPaint {
  SvgPaintType type = SvgPaintType::None;
  uint32_t rgba = 0;  // straight colour with the paint's opacity, 0xAABBGGRR
  std::shared_ptr<const SvgGradient> gradient;
};

enum class SvgLineJoin : uint8_t { Miter, Round, Bevel };
enum class SvgLineCap : uint8_t { Butt, Round, Square };

struct SvgShape {
  std::vector<SvgContour> contours;
  SvgPaint fill;
  SvgPaint stroke;
  float opacity = 1;  // folded into the paints' alpha while reading
  bool evenOdd = false;
  float strokeWidth = 1;  // picture units
  SvgLineJoin join = SvgLineJoin::Miter;
  SvgLineCap cap = SvgLineCap::Butt;
  float miterLimit = 4;
  std::vector<float> dashes;  // picture units; empty: solid
  float dashOffset = 0;
};

struct SvgImage {
  float width = 0;  // px
  float height = 0;
  std::vector<SvgShape> shapes;
};

// Reads the cleaned document; none only when the document has no root.
std::unique_ptr<SvgImage> ReadSvgImage(const pugi::xml_document& doc);

}  // namespace rmt::media
