#pragma once
// Shape outlines: the one geometric currency of the outline operators. An
// outline is an ordered list of cubic Bézier contours in a node's own space;
// an empty list is a valid outline with nothing to draw.
//
// Segment i of a contour runs from vertex i to vertex i + 1 (the last one of a
// closed contour back to vertex 0) with control points P0 = point of i,
// P1 = out of i, P2 = in of i + 1, P3 = point of i + 1. An open contour of n
// vertices has n − 1 segments, a closed one n. A vertex whose `in` and `out`
// both sit on its point is sharp. Every quarter-circle arc uses the handle
// constant 0.5519.
//
// Plain values; pure functions over their arguments, any thread.

#include <cstdint>
#include <vector>

namespace rmt::project {

struct GraphicAffine;
struct GraphicNode;
struct GraphicPathNode;
enum class GraphicPolystarType : int32_t;

struct OutlinePoint {
  double x = 0;
  double y = 0;

  bool operator==(const OutlinePoint&) const = default;
};

// Absolute coordinates of the same space, not offsets from `point`.
struct OutlineVertex {
  OutlinePoint point;
  OutlinePoint in;   // handle of the segment arriving here
  OutlinePoint out;  // handle of the segment leaving here

  bool operator==(const OutlineVertex&) const = default;
};

struct OutlineContour {
  std::vector<OutlineVertex> vertices;
  bool closed = false;

  bool operator==(const OutlineContour&) const = default;
};

using Outline = std::vector<OutlineContour>;

// The relative handle length of every quarter-circle arc of an outline.
inline constexpr double kOutlineArcHandle = 0.5519;
// Polystars take at most this many points (twice as many vertices for a star).
inline constexpr int kMaxPolystarPoints = 1000;

// One closed contour centred on the origin, starting at (w/2, −h/2 + r). Sizes
// that are not positive count as 0; the radius is limited to 0..min(w, h)/2.
Outline RectangleOutline(double width, double height, double cornerRadius, bool reversed);
// One closed contour of four quarter arcs centred on the origin, starting at
// the top (0, −h/2).
Outline EllipseOutline(double width, double height, bool reversed);
// One closed contour centred on the origin, starting with the outer vertex at
// angle −π/2; empty when `points` is not finite or below 1. At most
// kMaxPolystarPoints points.
Outline PolystarOutline(GraphicPolystarType type, double points, double outerRadius,
                        double innerRadius, double outerRoundness, double innerRoundness,
                        bool reversed);
// One contour per path contour that has segments, evaluated at `time`.
Outline PathOutline(const GraphicPathNode& path, long long time);
// The outline of the node's shape at `time`; empty for groups, text and any
// kind without one.
Outline NodeOutline(const GraphicNode& node, long long time);

// Maps every point and handle through `m`; counts and closed flags stay.
void TransformOutline(Outline& outline, const GraphicAffine& m);

// Rounds every sharp vertex (the ends of open contours excepted) with the
// radius, each side limited to half its own edge. A radius of 0 or one that is
// not finite gives a copy; a negative radius rounds outwards.
Outline RoundOutlineCorners(const Outline& outline, double radius);

}  // namespace rmt::project
