// The names by which editors, commands and automation address a mask's curves
// and stepped options, and the operations that read and animate them.

#include <charconv>

#include "reelmint/project/mask.h"

namespace rmt::project {
namespace {

constexpr std::wstring_view kContourLabel = L"Contour ";
constexpr std::wstring_view kPointLabel = L"Point ";
constexpr std::wstring_view kEnabled = L"Enabled";
constexpr std::wstring_view kInvert = L"Invert";
constexpr std::wstring_view kAntialias = L"Antialias";
constexpr std::wstring_view kFalloff = L"Falloff";
constexpr std::wstring_view kDirection = L"Direction";
constexpr std::wstring_view kCombine = L"Combine";

// When `rest` starts with label + decimal id + "/", drops that prefix and
// returns true.
bool ConsumeIdPrefix(std::wstring_view& rest, std::wstring_view label, uint64_t id) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, id);
  const size_t count = static_cast<size_t>(result.ptr - digits);
  if (rest.size() < label.size() + count + 1 || !rest.starts_with(label)) return false;
  for (size_t i = 0; i < count; ++i) {
    if (rest[label.size() + i] != static_cast<wchar_t>(digits[i])) return false;
  }
  if (rest[label.size() + count] != L'/') return false;
  rest.remove_prefix(label.size() + count + 1);
  return true;
}

bool IsMaskOption(std::wstring_view name) {
  return name == kEnabled || name == kInvert || name == kAntialias || name == kFalloff || name == kDirection;
}

template <typename ContourT>
auto ContourCurve(ContourT& contour, std::wstring_view name) -> decltype(&contour.x) {
  if (name == L"Blur") return &contour.blur;
  if (name == L"Width") return &contour.width;
  if (name == L"Height") return &contour.height;
  if (name == L"Opacity") return &contour.opacity;
  if (name == L"Rotation") return &contour.rotation;
  if (name == L"Position X") return &contour.x;
  if (name == L"Position Y") return &contour.y;
  if (name == L"Brush Size") return &contour.brushSize;
  return nullptr;
}

template <typename PointT>
auto PointCurve(PointT& point, std::wstring_view name) -> decltype(&point.x) {
  if (name == L"X") return &point.x;
  if (name == L"Y") return &point.y;
  if (name == L"In X") return &point.inX;
  if (name == L"In Y") return &point.inY;
  if (name == L"Out X") return &point.outX;
  if (name == L"Out Y") return &point.outY;
  return nullptr;
}

template <typename MaskT>
auto ResolveCurve(MaskT& mask, std::wstring_view name) -> decltype(&mask.feather) {
  if (const auto it = mask.optionCurves.find(name); it != mask.optionCurves.end()) return &it->second;
  if (name == L"Expand") return &mask.expand;
  if (name == L"Feather") return &mask.feather;
  if (name == L"Opacity") return &mask.opacity;
  if (name == L"Threshold") return &mask.threshold;
  for (auto& contour : mask.contours) {
    std::wstring_view rest = name;
    if (!ConsumeIdPrefix(rest, kContourLabel, contour.id)) continue;
    if (const auto it = contour.optionCurves.find(rest); it != contour.optionCurves.end()) return &it->second;
    if (const auto curve = ContourCurve(contour, rest)) return curve;
    for (auto& point : contour.points) {
      std::wstring_view pointRest = rest;
      if (!ConsumeIdPrefix(pointRest, kPointLabel, point.id)) continue;
      if (const auto curve = PointCurve(point, pointRest)) return curve;
    }
  }
  return nullptr;
}

zo::Curve Constant(double value) { return zo::Curve{value, {}}; }

}  // namespace

zo::Curve* ResolveMaskCurve(Mask& mask, std::wstring_view name) { return ResolveCurve(mask, name); }

const zo::Curve* ResolveMaskCurve(const Mask& mask, std::wstring_view name) {
  return ResolveCurve(mask, name);
}

double MaskOptionValue(const Mask& mask, std::wstring_view name, long long time) {
  if (const zo::Curve* curve = ResolveMaskCurve(mask, name)) return curve->Evaluate(time);
  if (name == kInvert) return mask.invert ? 1.0 : 0.0;
  if (name == kAntialias) return mask.antialias ? 1.0 : 0.0;
  if (name == kEnabled) return mask.enabled ? 1.0 : 0.0;
  if (name == kDirection) return static_cast<double>(static_cast<int32_t>(mask.direction));
  if (name == kFalloff) return static_cast<double>(static_cast<int32_t>(mask.falloff));
  for (const MaskContour& contour : mask.contours) {
    std::wstring_view rest = name;
    if (!ConsumeIdPrefix(rest, kContourLabel, contour.id)) continue;
    if (rest == kEnabled) return contour.enabled ? 1.0 : 0.0;
    if (rest == kCombine) return static_cast<double>(static_cast<int32_t>(contour.combine));
  }
  return -1.0;
}

bool EnableMaskOptionAnimation(Mask& mask, std::wstring_view name) {
  const double value = MaskOptionValue(mask, name, 0);
  if (value < 0.0) return false;
  if (IsMaskOption(name)) {
    mask.optionCurves.try_emplace(std::wstring(name), Constant(value));
    return true;
  }
  for (MaskContour& contour : mask.contours) {
    std::wstring_view rest = name;
    if (!ConsumeIdPrefix(rest, kContourLabel, contour.id)) continue;
    if (rest == kEnabled || rest == kCombine) {
      contour.optionCurves.try_emplace(std::wstring(rest), Constant(value));
      return true;
    }
  }
  return false;
}

void EnableAllMaskOptionAnimation(Mask& mask) {
  for (std::wstring_view name : {kEnabled, kInvert, kAntialias, kFalloff, kDirection}) {
    EnableMaskOptionAnimation(mask, name);
  }
  for (MaskContour& contour : mask.contours) {
    contour.optionCurves.try_emplace(std::wstring(kEnabled), Constant(contour.enabled ? 1.0 : 0.0));
    contour.optionCurves.try_emplace(std::wstring(kCombine),
                                     Constant(static_cast<double>(static_cast<int32_t>(contour.combine))));
  }
}

void VisitMaskCurves(Mask& mask, const std::function<void(zo::Curve&)>& visitor) {
  if (!visitor) return;
  for (zo::Curve* curve : {&mask.feather, &mask.expand, &mask.opacity, &mask.threshold}) visitor(*curve);
  for (auto& entry : mask.optionCurves) visitor(entry.second);
  for (MaskContour& contour : mask.contours) {
    for (zo::Curve* curve : {&contour.x, &contour.y, &contour.width, &contour.height, &contour.rotation,
                             &contour.brushSize, &contour.opacity, &contour.blur}) {
      visitor(*curve);
    }
    for (auto& entry : contour.optionCurves) visitor(entry.second);
    for (MaskPoint& point : contour.points) {
      for (zo::Curve* curve : {&point.x, &point.y, &point.inX, &point.inY, &point.outX, &point.outY}) {
        visitor(*curve);
      }
    }
  }
}

void PreserveMaskAnimation(Mask& target, const Mask& from) {
  if (&target == &from) return;
  target.feather = from.feather;
  target.expand = from.expand;
  target.opacity = from.opacity;
  target.threshold = from.threshold;
  target.optionCurves = from.optionCurves;
  for (MaskContour& contour : target.contours) {
    const MaskContour* partner = nullptr;
    for (const MaskContour& candidate : from.contours) {
      if (candidate.id == contour.id) {
        partner = &candidate;
        break;
      }
    }
    if (!partner) continue;
    contour.x = partner->x;
    contour.y = partner->y;
    contour.width = partner->width;
    contour.height = partner->height;
    contour.rotation = partner->rotation;
    contour.brushSize = partner->brushSize;
    contour.opacity = partner->opacity;
    contour.blur = partner->blur;
    contour.optionCurves = partner->optionCurves;
    contour.points = partner->points;
  }
}

}  // namespace rmt::project
