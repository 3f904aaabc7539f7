// What a stored mask costs the undo history, counted by reserved capacity so
// that the history's limit reflects what the mask really holds.

#include <cstdint>

#include "reelmint/project/mask.h"

namespace rmt::project {
namespace {

constexpr size_t kOptionEntryBytes = 96;
constexpr size_t kBytesPerNameCharacter = 4;
constexpr size_t kInlineNameCharacters = 4;
constexpr size_t kInlineModelBytes = 22;

// Whether the string keeps its characters inside its own object (the short
// string buffer) rather than in a separate allocation.
template <typename String>
bool IsInline(const String& s) {
  const auto object = reinterpret_cast<uintptr_t>(&s);
  const auto data = reinterpret_cast<uintptr_t>(s.data());
  return data >= object && data < object + sizeof(String);
}

size_t NameCost(const std::wstring& name) {
  return kBytesPerNameCharacter * (IsInline(name) ? kInlineNameCharacters : name.capacity());
}

size_t CurveCost(const zo::Curve& curve) { return curve.keys.capacity() * sizeof(zo::Keyframe); }

size_t OptionCurvesCost(const MaskOptionCurves& curves) {
  size_t cost = 0;
  for (const auto& [name, curve] : curves) cost += kOptionEntryBytes + NameCost(name) + CurveCost(curve);
  return cost;
}

}  // namespace

size_t MaskMemoryCost(const Mask& mask) {
  size_t cost = sizeof(Mask) + NameCost(mask.name);
  for (const zo::Curve* curve : {&mask.feather, &mask.expand, &mask.opacity, &mask.threshold}) {
    cost += CurveCost(*curve);
  }
  cost += OptionCurvesCost(mask.optionCurves);
  cost += mask.contours.capacity() * sizeof(MaskContour);
  for (const MaskContour& contour : mask.contours) {
    for (const zo::Curve* curve : {&contour.x, &contour.y, &contour.width, &contour.height, &contour.rotation,
                                   &contour.brushSize, &contour.opacity, &contour.blur}) {
      cost += CurveCost(*curve);
    }
    cost += OptionCurvesCost(contour.optionCurves);
    cost += contour.points.capacity() * sizeof(MaskPoint);
    for (const MaskPoint& point : contour.points) {
      for (const zo::Curve* curve : {&point.x, &point.y, &point.inX, &point.inY, &point.outX, &point.outY}) {
        cost += CurveCost(*curve);
      }
    }
    cost += contour.scores.capacity();
    cost += IsInline(contour.model) ? kInlineModelBytes : contour.model.capacity();
    if (const auto& frames = contour.tracking.frames) {
      cost += frames->capacity() * sizeof(MaskTrackFrame);
      for (const MaskTrackFrame& frame : *frames) cost += frame.scores.capacity();
    }
  }
  return cost;
}

}  // namespace rmt::project
