// The limits and rules every stored mask keeps; checked before an edit applies.

#include <cmath>
#include <unordered_set>

#include "reelmint/project/mask.h"

namespace rmt::project {
namespace {

constexpr size_t kMaxNameLength = 256;
constexpr size_t kMaxContours = 64;
constexpr double kMaxMagnitude = 1'000'000.0;
constexpr size_t kMaxKeys = 65'536;
constexpr size_t kMaxScoreBytes = 1'048'576;
constexpr int32_t kMaxScoreSide = 1024;
constexpr size_t kMaxModelBytes = 256;
constexpr size_t kMaxTrackedFrames = 8192;
constexpr size_t kMaxTrackedScoreBytes = 134'217'728;
constexpr size_t kMaxPoints = 4096;
constexpr size_t kMaxMaskOptionCurves = 5;
constexpr size_t kMaxContourOptionCurves = 2;

struct OptionLimit {
  const wchar_t* name;
  double max;
};

constexpr OptionLimit kMaskOptions[] = {
    {L"Enabled", 1}, {L"Invert", 1}, {L"Antialias", 1}, {L"Falloff", 3}, {L"Direction", 2},
};
constexpr OptionLimit kContourOptions[] = {{L"Enabled", 1}, {L"Combine", 4}};

bool Bounded(double v) { return std::isfinite(v) && std::fabs(v) <= kMaxMagnitude; }

bool CurveOk(const zo::Curve& curve) {
  if (!Bounded(curve.constant) || curve.keys.size() > kMaxKeys) return false;
  for (const zo::Keyframe& key : curve.keys) {
    if (!Bounded(key.value) || !std::isfinite(key.outHandleX) || !std::isfinite(key.inHandleX) ||
        !Bounded(key.outHandleY) || !Bounded(key.inHandleY)) {
      return false;
    }
  }
  return true;
}

// Checks the curve and adds its keys to the mask-wide total.
bool CountedCurveOk(const zo::Curve& curve, size_t& keyTotal) {
  if (!CurveOk(curve)) return false;
  keyTotal += curve.keys.size();
  return keyTotal <= kMaxKeys;
}

// Whole numbers in 0..max; NaN fails every comparison.
bool StepValueOk(double v, double max) { return v >= 0.0 && v <= max && std::floor(v) == v; }

template <size_t N>
bool OptionCurvesOk(const MaskOptionCurves& curves, const OptionLimit (&allowed)[N], size_t maxEntries,
                    size_t& keyTotal) {
  if (curves.size() > maxEntries) return false;
  for (const auto& [name, curve] : curves) {
    const OptionLimit* limit = nullptr;
    for (const OptionLimit& option : allowed) {
      if (name == option.name) limit = &option;
    }
    if (!limit || !CurveOk(curve) || !StepValueOk(curve.constant, limit->max)) return false;
    keyTotal += curve.keys.size();
    if (keyTotal > kMaxKeys) return false;
    for (const zo::Keyframe& key : curve.keys) {
      if (!StepValueOk(key.value, limit->max) || key.interpolation != zo::Interpolation::Hold) return false;
    }
  }
  return true;
}

bool Fail(std::string* error, const char* message) {
  if (error) *error = message;
  return false;
}

// Bytes of a score image of the contour's size; 0 unless both sides are
// positive.
size_t ScoreImageBytes(const MaskContour& contour) {
  if (contour.scoreWidth <= 0 || contour.scoreHeight <= 0) return 0;
  return static_cast<size_t>(contour.scoreWidth) * static_cast<size_t>(contour.scoreHeight);
}

}  // namespace

bool ValidateMask(const Mask& mask, std::string* error) {
  if (mask.id == 0 || mask.name.empty() || mask.name.size() > kMaxNameLength || mask.contours.empty() ||
      mask.contours.size() > kMaxContours) {
    return Fail(error, "A mask needs an id, a name, and 1-64 contours.");
  }
  const auto falloff = static_cast<int32_t>(mask.falloff);
  const auto direction = static_cast<int32_t>(mask.direction);
  if (falloff < 0 || falloff > 3 || direction < 0 || direction > 2) {
    return Fail(error, "The mask edge mode is invalid.");
  }
  if (!CurveOk(mask.feather) || !CurveOk(mask.expand) || !CurveOk(mask.opacity) || !CurveOk(mask.threshold)) {
    return Fail(error, "The mask edge curve is invalid.");
  }
  size_t keyTotal = mask.feather.keys.size() + mask.expand.keys.size() + mask.opacity.keys.size() +
                    mask.threshold.keys.size();
  if (!OptionCurvesOk(mask.optionCurves, kMaskOptions, kMaxMaskOptionCurves, keyTotal)) {
    return Fail(error, "Mask option animation requires valid Hold keys.");
  }

  std::unordered_set<uint64_t> seen{mask.id};
  size_t scoreBytes = 0;
  size_t trackedFrames = 0;
  size_t trackedScoreBytes = 0;
  size_t points = 0;
  for (const MaskContour& contour : mask.contours) {
    if (!OptionCurvesOk(contour.optionCurves, kContourOptions, kMaxContourOptionCurves, keyTotal)) {
      return Fail(error, "Shape option animation requires valid Hold keys.");
    }
    const auto shape = static_cast<int32_t>(contour.shape);
    const auto combine = static_cast<int32_t>(contour.combine);
    if (contour.id == 0 || !seen.insert(contour.id).second || shape < 0 || shape > 4 || combine < 0 ||
        combine > 4) {
      return Fail(error, "A mask contour has an invalid or duplicate id or type.");
    }
    for (const zo::Curve* curve : {&contour.x, &contour.y, &contour.width, &contour.height, &contour.rotation,
                                   &contour.brushSize, &contour.opacity, &contour.blur}) {
      if (!CountedCurveOk(*curve, keyTotal))
        return Fail(error, "A mask contour curve is invalid or exceeds 65536 keys.");
    }
    scoreBytes += contour.scores.size();
    if (scoreBytes > kMaxScoreBytes) return Fail(error, "A mask exceeds the one-megapixel score limit.");
    if (contour.shape == MaskShape::Object &&
        (contour.scoreWidth < 1 || contour.scoreWidth > kMaxScoreSide || contour.scoreHeight < 1 ||
         contour.scoreHeight > kMaxScoreSide || contour.model.size() > kMaxModelBytes ||
         contour.scores.size() != ScoreImageBytes(contour))) {
      return Fail(error, "An object mask needs a bounded score image and model identity.");
    }
    if (const auto& frames = contour.tracking.frames) {
      if (frames->empty() || contour.tracking.start >= contour.tracking.end) {
        return Fail(error, "The tracked mask range is invalid.");
      }
      const size_t frameScoreSize = ScoreImageBytes(contour);
      const MaskTrackFrame* previous = nullptr;
      for (const MaskTrackFrame& frame : *frames) {
        trackedScoreBytes += frame.scores.size();
        ++trackedFrames;
        const bool bad = trackedScoreBytes > kMaxTrackedScoreBytes || trackedFrames > kMaxTrackedFrames ||
                         frame.time < contour.tracking.start || frame.time >= contour.tracking.end ||
                         (previous && frame.time <= previous->time) || !std::isfinite(frame.x) ||
                         !std::isfinite(frame.y) || !(frame.confidence >= 0.0f && frame.confidence <= 1.0f) ||
                         (!frame.scores.empty() && frame.scores.size() != frameScoreSize);
        if (bad) return Fail(error, "Tracked mask frames exceed their bounds or are invalid.");
        previous = &frame;
      }
    }
    points += contour.points.size();
    if (points > kMaxPoints || (contour.shape == MaskShape::Path && contour.points.size() < 3) ||
        (contour.shape == MaskShape::Brush && contour.points.empty())) {
      return Fail(error, "A mask path needs 3 points, a brush needs 1, and a mask permits 4096 points.");
    }
    for (const MaskPoint& point : contour.points) {
      if (point.id == 0 || !seen.insert(point.id).second)
        return Fail(error, "Mask point ids must be nonzero and unique.");
      for (const zo::Curve* curve : {&point.x, &point.y, &point.inX, &point.inY, &point.outX, &point.outY}) {
        if (!CountedCurveOk(*curve, keyTotal))
          return Fail(error, "A mask point curve is invalid or exceeds 65536 keys.");
      }
    }
  }
  return true;
}

}  // namespace rmt::project
