#include "reelmint/project/motion.h"

#include <algorithm>

#include "zo/core/framing.h"

namespace rmt::project {
namespace {

void SetConstant(zo::Curve& curve, double value) {
  curve.constant = value;
  curve.keys.clear();
}

bool KeylessAt(const zo::Curve& curve, double value) { return curve.keys.empty() && curve.constant == value; }

// Sizes are usable from one pixel; NaN is not.
bool BelowOne(double size) { return !(size >= 1.0); }

}  // namespace

bool Motion::IsDefaultFor(double w, double h) const {
  return positionSpatial.empty() && KeylessAt(positionX, w / 2) && KeylessAt(positionY, h / 2) &&
         KeylessAt(anchorX, w / 2) && KeylessAt(anchorY, h / 2) && KeylessAt(scale, 100) &&
         KeylessAt(scaleWidth, 100) && KeylessAt(rotation, 0);
}

bool Motion::IsAnimated() const {
  return !positionX.keys.empty() || !positionY.keys.empty() || !scale.keys.empty() ||
         !scaleWidth.keys.empty() || !rotation.keys.empty() || !anchorX.keys.empty() ||
         !anchorY.keys.empty() || !positionSpatial.empty();
}

std::vector<long long> Motion::PositionKeyTimes() const {
  std::vector<long long> times;
  times.reserve(positionX.keys.size() + positionY.keys.size());
  for (const zo::Keyframe& key : positionX.keys) times.push_back(key.time);
  for (const zo::Keyframe& key : positionY.keys) times.push_back(key.time);
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  return times;
}

const SpatialPositionKey* Motion::SpatialKeyAt(long long time) const {
  const auto it = std::lower_bound(positionSpatial.begin(), positionSpatial.end(), time,
                                   [](const SpatialPositionKey& key, long long t) { return key.time < t; });
  return it != positionSpatial.end() && it->time == time ? &*it : nullptr;
}

void Motion::CenterIn(double w, double h) {
  SetConstant(positionX, w / 2);
  SetConstant(positionY, h / 2);
  SetConstant(anchorX, w / 2);
  SetConstant(anchorY, h / 2);
  positionSpatial.clear();
  positionSpatialAspect = 1;
}

void Motion::FitIn(double frameW, double frameH, double sourceW, double sourceH) {
  if (BelowOne(frameW) || BelowOne(frameH) || BelowOne(sourceW) || BelowOne(sourceH)) {
    CenterIn(frameW, frameH);
    return;
  }
  SetConstant(positionX, frameW / 2);
  SetConstant(positionY, frameH / 2);
  SetConstant(anchorX, sourceW / 2);
  SetConstant(anchorY, sourceH / 2);
  positionSpatial.clear();
  positionSpatialAspect = 1;
  const double s = std::min(frameW / sourceW, frameH / sourceH) * 100.0;
  SetConstant(scale, s);
  SetConstant(scaleWidth, s);
  uniformScale = true;
}

ScaleMode ScaleModeForFit(zo::FramingFit fit) {
  if (fit == zo::FramingFit::Fill) return ScaleMode::AspectFill;
  if (fit == zo::FramingFit::Stretch) return ScaleMode::Stretch;
  return ScaleMode::AspectFit;
}

zo::FramingFit FramingFitForScaleMode(ScaleMode mode) {
  if (mode == ScaleMode::AspectFill) return zo::FramingFit::Fill;
  if (mode == ScaleMode::Stretch) return zo::FramingFit::Stretch;
  return zo::FramingFit::Fit;
}

ScaleMode EffectiveScaleMode(const Motion& motion) {
  return motion.uv.enabled ? ScaleMode::Stretch : motion.scaleMode;
}

std::pair<double, double> EvaluateScaleFit(ScaleMode mode, double frameW, double frameH, double sourceW,
                                           double sourceH) {
  if (mode == ScaleMode::None || BelowOne(frameW) || BelowOne(frameH) || BelowOne(sourceW) ||
      BelowOne(sourceH)) {
    return {1.0, 1.0};
  }
  const double a = frameW / sourceW;
  const double b = frameH / sourceH;
  switch (mode) {
    case ScaleMode::Stretch:
      return {a, b};
    case ScaleMode::AspectFit:
      return {std::min(a, b), std::min(a, b)};
    case ScaleMode::AspectFill:
      return {std::max(a, b), std::max(a, b)};
    default:
      break;
  }
  return {1.0, 1.0};
}

}  // namespace rmt::project
