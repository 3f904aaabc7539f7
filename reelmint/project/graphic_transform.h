#pragma once
// The 2-D affine matrix of the motion-graphics model and the conversions
// between it and a node's keyframed transform.
//
// A point (x, y) maps to (a·x + c·y + tx, b·x + d·y + ty); the linear part is
// [[a, c], [b, d]] acting on column vectors. Angles are degrees, scales
// percent, and a positive rotation turns +x towards +y. A node's own point p
// lands at position + R·K·S·(p − anchor): the anchor moves to the origin, then
// the point is scaled, skewed, rotated and moved to the position. The
// rasteriser and the outline operators rely on that order.
//
// Pure functions over their arguments; any thread.

#include <optional>

namespace rmt::project {

struct GraphicTransform;

struct GraphicAffine {
  double a = 1;
  double b = 0;
  double c = 0;
  double d = 1;
  double tx = 0;
  double ty = 0;

  bool operator==(const GraphicAffine&) const = default;
};

// The transform's matrix at `time` (scene ticks). The curve values are used
// as they evaluate, without clamping; allocates nothing.
GraphicAffine GraphicTransformAt(const GraphicTransform& transform, long long time);

// The matrix that maps p to outer(inner(p)): `inner` applies first.
GraphicAffine ComposeAffine(const GraphicAffine& outer, const GraphicAffine& inner);

// The inverse, or empty when the determinant is not finite or its magnitude is
// below 1e-7 (an absolute threshold, whatever the matrix's scale).
std::optional<GraphicAffine> InvertAffine(const GraphicAffine& m);

// Constant transform curves (no keys) whose matrix equals `m`: anchor 0,
// position (tx, ty), a non-negative scaleX, rotation, scaleY (negative for a
// mirror) and skewX; skewY and skewAxis 0. When the decomposed scaleY is 0 the
// shear of `m` is dropped.
GraphicTransform GraphicTransformFromAffine(const GraphicAffine& m);

// True when all six entries are finite numbers. A matrix that overflowed (a
// huge scale composed down a deep chain, say) fails this before anything is
// drawn with it.
bool AffineIsFinite(const GraphicAffine& m);

}  // namespace rmt::project
