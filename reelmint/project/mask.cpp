#include "reelmint/project/mask.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "zo/core/geometry.h"

namespace rmt::project {
namespace {

constexpr std::array<const char*, 5> kShapeKeys = {"rectangle", "ellipse", "path", "brush", "object"};
constexpr std::array<const char*, 5> kCombineKeys = {"add", "subtract", "intersect", "replace", "exclude"};
constexpr std::array<const wchar_t*, 5> kShapeNames = {L"Rectangle", L"Ellipse", L"Path", L"Brush",
                                                       L"Object (Held)"};
constexpr size_t kMinSelectionPoints = 2;
constexpr size_t kMaxSelectionPoints = 1024;
constexpr char kNeedsBaseMessage[] = "Start with Add or Replace before subtracting or intersecting.";

template <typename Enum>
const char* KeyOf(const std::array<const char*, 5>& keys, Enum value) {
  const auto index = static_cast<int32_t>(value);
  return index >= 0 && index < 5 ? keys[static_cast<size_t>(index)] : "";
}

template <typename Enum>
bool ReadKey(const std::array<const char*, 5>& keys, std::string_view token, Enum* out) {
  if (!out) return false;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (token == keys[i]) {
      *out = static_cast<Enum>(i);
      return true;
    }
  }
  return false;
}

zo::Curve Constant(double value) { return zo::Curve{value, {}}; }

bool InUnit(float v) { return std::isfinite(v) && v >= 0.0f && v <= 1.0f; }

uint64_t LargestId(const Mask& mask) {
  uint64_t largest = mask.id;
  for (const MaskContour& contour : mask.contours) {
    largest = std::max(largest, contour.id);
    for (const MaskPoint& point : contour.points) largest = std::max(largest, point.id);
  }
  return largest;
}

}  // namespace

bool MaskTracking::operator==(const MaskTracking& other) const {
  if (start != other.start || end != other.end || fingerprint != other.fingerprint ||
      identityHigh != other.identityHigh || identityLow != other.identityLow) {
    return false;
  }
  if (frames == other.frames) return true;
  if (!frames || !other.frames) return false;
  return *frames == *other.frames;
}

const char* MaskShapeKey(MaskShape shape) { return KeyOf(kShapeKeys, shape); }
const char* MaskCombineKey(MaskCombine combine) { return KeyOf(kCombineKeys, combine); }
bool ReadMaskShape(std::string_view token, MaskShape* out) { return ReadKey(kShapeKeys, token, out); }
bool ReadMaskCombine(std::string_view token, MaskCombine* out) { return ReadKey(kCombineKeys, token, out); }

Mask MakeMask(MaskShape shape, uint64_t maskId, uint64_t contourId) {
  Mask mask;
  mask.id = maskId;
  const auto index = static_cast<int32_t>(shape);
  // An unknown shape gets no name, so the mask never validates.
  if (index >= 0 && index < 5) mask.name = kShapeNames[static_cast<size_t>(index)];
  MaskContour contour;
  contour.id = contourId;
  contour.shape = shape;
  if (shape == MaskShape::Path || shape == MaskShape::Brush || shape == MaskShape::Object) {
    contour.width = Constant(1.0);
    contour.height = Constant(1.0);
  }
  mask.contours.push_back(std::move(contour));
  return mask;
}

std::optional<MaskContour> MakeSelectionContour(MaskShape shape, std::span<const zo::Point> points) {
  if (points.size() < kMinSelectionPoints || points.size() > kMaxSelectionPoints) return std::nullopt;
  if (shape != MaskShape::Rectangle && shape != MaskShape::Ellipse && shape != MaskShape::Path)
    return std::nullopt;
  for (const zo::Point& p : points) {
    if (!InUnit(p.x) || !InUnit(p.y)) return std::nullopt;
  }
  MaskContour contour = MakeMask(shape, 1, 2).contours.front();
  if (shape == MaskShape::Path) {
    if (points.size() == 2) return std::nullopt;
    uint64_t id = 3;
    for (const zo::Point& p : points) {
      MaskPoint point;
      point.id = id++;
      point.x = Constant(p.x);
      point.y = Constant(p.y);
      contour.points.push_back(std::move(point));
    }
    return contour;
  }
  const zo::Point& a = points.front();
  const zo::Point& b = points.back();
  if (a.x == b.x || a.y == b.y) return std::nullopt;
  const double ax = a.x, ay = a.y, bx = b.x, by = b.y;
  contour.x = Constant((ax + bx) / 2);
  contour.y = Constant((ay + by) / 2);
  contour.width = Constant(std::fabs(bx - ax));
  contour.height = Constant(std::fabs(by - ay));
  return contour;
}

bool AppendMaskContour(Mask& mask, MaskContour contour, MaskCombine combine, std::string* error) {
  Mask copy = mask;
  uint64_t next = LargestId(copy) + 1;  // wraps to 0 at the limit, which validation refuses
  if (combine == MaskCombine::Replace) {
    copy.contours.clear();
  } else if ((combine == MaskCombine::Subtract || combine == MaskCombine::Intersect) &&
             copy.contours.empty()) {
    if (error) *error = kNeedsBaseMessage;
    return false;
  }
  contour.id = next++;
  for (MaskPoint& point : contour.points) point.id = next++;
  contour.combine = combine;
  copy.contours.push_back(std::move(contour));
  if (!ValidateMask(copy, error)) return false;
  mask = std::move(copy);
  return true;
}

}  // namespace rmt::project
