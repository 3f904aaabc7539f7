#pragma once
// Outlines of the interface's SVG icons. Icons are small SVG documents held as
// constant strings; this reads the subset they use (path, line, rect, circle,
// polygon and polyline elements; no transforms, styles or groups) into one
// path in view-box units, y growing downwards.
//
// Malformed markup never fails: unreadable numbers end the current path data
// or point list, missing attributes read as 0, and markup without shapes
// gives an empty path. Numbers are read without the C library's locale.
//
// Pure; any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zo/core/geometry.h"

namespace zo::ui {

namespace detail {

// The view box's width and height, or 24 x 24 when the markup is null, has
// no readable view box, or one of the two is not above 0.
Size ParseSvgViewBox(const char* markup);

}  // namespace detail

namespace render {

// A path of moves, lines and cubic curves. Quadratic curves are raised to
// cubic ones and elliptical arcs are split into cubic pieces of at most a
// quarter turn.
struct IconPath {
  enum class Verb : std::uint8_t { Move, Line, Cubic, Close };
  std::vector<Verb> verbs;
  std::vector<Point> points;  // Move and Line take one point, Cubic three, Close none

  bool Empty() const { return verbs.empty(); }
};

// The outline of every shape element of the markup, in document order.
IconPath CreateIconPath(const std::string& markup);

// How the icon's root element asks to be painted.
struct IconSvgTraits {
  Size viewBox{24, 24};
  bool filled = true;    // false when "fill" is exactly "none": the outline is stroked
  bool evenOdd = false;  // "fill-rule" is exactly "evenodd"
};

// The traits of the markup's first tag: the view box's third and fourth
// numbers when both are above 0 (else 24 x 24; numbers are separated by
// spaces, tabs, line breaks or commas, and a token starting with a letter
// ends them), "fill" and "fill-rule".
IconSvgTraits ReadIconSvgTraits(std::string_view markup);

}  // namespace render
}  // namespace zo::ui
