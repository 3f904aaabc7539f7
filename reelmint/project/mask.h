#pragma once
// A clip's mask: a small vector document of one or more contours (rectangles,
// ellipses, closed Bezier paths, brush strokes or scored object areas), each
// placed in the frame by animatable position, size and rotation and combined
// with the contours before it, shaped at the edge by feather, expansion,
// falloff and anti-aliasing.
//
// Invariants (what ValidateMask enforces): ids of the mask, its contours and
// their points are non-zero and pairwise distinct; 1 to 64 contours, 4096
// points, 65,536 curve keys, 1,048,576 score bytes, 8192 tracked frames and
// 134,217,728 tracked score bytes per mask. Switch-like settings are plain
// fields, animated through hold-keyed option curves kept under their option
// names; an option curve, once present, wins over its field.
//
// Records are plain values: a copy is deep except for the tracked frames,
// which are an immutable list shared between copies. All functions are plain
// functions on values without locks.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zo/core/curve.h"

namespace zo {
struct Point;
}  // namespace zo

namespace rmt::project {

// File tokens "rectangle", "ellipse", "path", "brush", "object".
enum class MaskShape : int32_t {
  Rectangle = 0,
  Ellipse = 1,
  Path = 2,
  Brush = 3,
  Object = 4,
};

// How a contour's coverage combines with the coverage of the contours before
// it. File tokens "add", "subtract", "intersect", "replace", "exclude".
enum class MaskCombine : int32_t {
  Add = 0,
  Subtract = 1,
  Intersect = 2,
  Replace = 3,
  Exclude = 4,
};

// The profile of the feather band.
enum class MaskFalloff : int32_t {
  Smooth = 0,
  Linear = 1,
  EaseIn = 2,
  EaseOut = 3,
};

// Where the feather band lies relative to the expanded edge.
enum class MaskFeatherDirection : int32_t {
  BothSides = 0,
  Inside = 1,
  Outside = 2,
};

using MaskOptionCurves = std::map<std::wstring, zo::Curve, std::less<>>;

// A control point in the contour's unit box (0.5 at its centre); the handles
// are offsets from the point in the same units.
struct MaskPoint {
  uint64_t id = 0;
  zo::Curve x;
  zo::Curve y;
  zo::Curve inX;
  zo::Curve inY;
  zo::Curve outX;
  zo::Curve outY;

  bool operator==(const MaskPoint&) const = default;
};

struct MaskTrackFrame {
  long long time = 0;  // source ticks
  float x = 0;         // offset of the contour's centre, frame fractions
  float y = 0;
  float confidence = 1;         // 0 or less: the target was lost
  std::vector<uint8_t> scores;  // the frame's own score image, or empty

  bool operator==(const MaskTrackFrame&) const = default;
};

struct MaskTracking {
  long long start = 0;  // tracked source range, end exclusive
  long long end = 0;
  std::shared_ptr<const std::vector<MaskTrackFrame>> frames;  // null: not tracked
  uint64_t fingerprint = 0;                                   // MaskTrackFingerprint of the frames
  uint64_t identityHigh = 0;
  uint64_t identityLow = 0;

  // Frame lists are compared by content unless they are the same list.
  bool operator==(const MaskTracking& other) const;
};

struct MaskContour {
  uint64_t id = 0;
  MaskShape shape = MaskShape::Rectangle;
  MaskCombine combine = MaskCombine::Add;
  bool enabled = true;
  zo::Curve x{0.5, {}};  // box centre, frame fractions
  zo::Curve y{0.5, {}};
  zo::Curve width{0.5, {}};  // box size, frame fractions
  zo::Curve height{0.5, {}};
  zo::Curve rotation;             // degrees about the box centre
  zo::Curve brushSize{24.0, {}};  // frame pixels
  zo::Curve opacity{100.0, {}};   // percent
  zo::Curve blur;                 // frame pixels
  MaskOptionCurves optionCurves;  // "Enabled", "Combine"
  std::vector<MaskPoint> points;
  int32_t scoreWidth = 0;
  int32_t scoreHeight = 0;
  std::vector<uint8_t> scores;  // row-major, 0..255 meaning 0..1
  long long analyzedSourceTime = 0;
  std::string model;  // identity of the model that made the scores
  MaskTracking tracking;

  bool operator==(const MaskContour&) const = default;
};

struct Mask {
  uint64_t id = 0;
  std::wstring name;
  bool enabled = true;
  bool antialias = true;
  bool invert = false;
  MaskFalloff falloff = MaskFalloff::Smooth;
  MaskFeatherDirection direction = MaskFeatherDirection::BothSides;
  zo::Curve feather;              // frame pixels
  zo::Curve expand;               // frame pixels
  zo::Curve opacity{100.0, {}};   // percent
  zo::Curve threshold{0.5, {}};   // object score threshold
  MaskOptionCurves optionCurves;  // "Enabled", "Invert", "Antialias", "Falloff", "Direction"
  std::vector<MaskContour> contours;

  bool operator==(const Mask&) const = default;
};

// The rasterizer's output.
struct MaskRaster {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> alpha;  // width x height, row-major, top row first

  bool operator==(const MaskRaster&) const = default;
};

// The file token; "" for values outside the table.
const char* MaskShapeKey(MaskShape shape);
const char* MaskCombineKey(MaskCombine combine);
// Exact, whole, case-sensitive match; false and nothing stored otherwise or for
// a null `out`.
bool ReadMaskShape(std::string_view token, MaskShape* out);
bool ReadMaskCombine(std::string_view token, MaskCombine* out);

// A new mask of one contour with the defaults for `shape`.
Mask MakeMask(MaskShape shape, uint64_t maskId, uint64_t contourId);
// A contour from a drawn selection in frame fractions: a rectangle or ellipse
// spanning the first and last points, or a path through every point. None
// for an unusable selection.
std::optional<MaskContour> MakeSelectionContour(MaskShape shape, std::span<const zo::Point> points);
// Appends the contour with fresh ids (Replace removes the others first);
// false with a message and the mask unchanged when the result is not valid.
bool AppendMaskContour(Mask& mask, MaskContour contour, MaskCombine combine, std::string* error);
// True when every invariant holds; else false and the first failing rule's
// message.
bool ValidateMask(const Mask& mask, std::string* error);

// The curve an option name addresses ("Feather", "Contour 7/Width",
// "Contour 7/Point 9/In X", an animated option's curve, ...), or null.
zo::Curve* ResolveMaskCurve(Mask& mask, std::wstring_view name);
const zo::Curve* ResolveMaskCurve(const Mask& mask, std::wstring_view name);
// The value a name has at `time`, or -1 when it addresses nothing.
double MaskOptionValue(const Mask& mask, std::wstring_view name, long long time);
// Gives a stepped option a curve at its present value; false for other names.
bool EnableMaskOptionAnimation(Mask& mask, std::wstring_view name);
void EnableAllMaskOptionAnimation(Mask& mask);
// Calls `visitor` once per curve of the mask, its contours and their points,
// option curves included, in a fixed order.
void VisitMaskCurves(Mask& mask, const std::function<void(zo::Curve&)>& visitor);
// Copies the animation of `from` into `target`: the mask's curves and option
// curves, and the curves, option curves and points of each contour that has a
// partner with the same id.
void PreserveMaskAnimation(Mask& target, const Mask& from);

// Moves each enabled tracked contour of a working copy (curves already reduced
// to constants) to its tracked pose at `sourceTime` and clears its tracking.
// Contours whose known identity differs from a given one lose their tracking
// instead. False with a message when a tracked contour cannot be resolved.
bool ResolveMaskTracking(Mask& mask, long long sourceTime, std::string* error);
bool ResolveMaskTracking(Mask& mask, long long sourceTime, uint64_t identityHigh, uint64_t identityLow,
                         std::string* error);
uint64_t MaskTrackFingerprint(std::span<const MaskTrackFrame> frames);

// The bytes the mask holds, counted by reserved capacity, for the undo
// history's memory limit.
size_t MaskMemoryCost(const Mask& mask);

// Both coverages are clamped to 0..1 (NaN counts as 0); an unknown mode gives 0.
float CombineMaskCoverage(float accumulated, float contour, MaskCombine combine);
// Coverage of a pixel at signed distance `distance` (negative inside) from a
// shape's edge; `filterWidth` is one raster pixel in frame pixels. NaN input
// gives 0.
float MaskEdgeCoverage(double distance, double feather, double expand, double filterWidth,
                       MaskFalloff falloff, MaskFeatherDirection direction, bool antialias);

}  // namespace rmt::project
