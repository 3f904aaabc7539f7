#pragma once
// SVG geometry in user space: path data and the basic shapes turned into
// cubic contours.

#include <string_view>
#include <vector>

#include "reelmint/media/svg_image.h"

namespace rmt::media::detail {

// Reads path data up to its first error (what was read before it stays, as
// SVG renderers do). Lines, quadratics and arcs become cubics.
std::vector<SvgContour> ParseSvgPathData(std::string_view data);

// A closed contour of cubics approximating an ellipse, four quarter arcs.
SvgContour EllipseContour(float cx, float cy, float rx, float ry);
// A rectangle, with corners rounded by rx, ry when both are positive.
SvgContour RectContour(float x, float y, float w, float h, float rx, float ry);

// Appends a straight segment as a cubic.
void AppendLine(SvgContour& contour, SvgPoint to);

}  // namespace rmt::media::detail
