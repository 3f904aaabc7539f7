#pragma once
// Where a clip's picture sits in the sequence frame: position (with an optional
// curved motion path), scale, rotation and anchor, the automatic fitting of the
// source, the resampling filter, a background colour and the texture-space
// transform. Every value that changes over time is a curve keyed in clip time.
//
// Invariants: `positionSpatial` is sorted by time with at most one key per
// time; a spatial key only shapes the path where a position key (of X or Y)
// lies at its time. Motion is a plain value; it is edited on the main thread
// and read from copies anywhere.

#include <cstdint>
#include <utility>
#include <vector>

#include "reelmint/project/uv_transform.h"
#include "zo/core/color.h"
#include "zo/core/curve.h"

namespace zo {
struct Rational;
enum class FramingFit : int;
}  // namespace zo

namespace rmt::project {

// Automatic fitting of the source to the frame. File tokens "stretch",
// "aspectFit", "aspectFill"; None is not written.
enum class ScaleMode : int32_t {
  None = 0,
  Stretch = 1,
  AspectFit = 2,
  AspectFill = 3,
};

// How the motion path leaves and reaches a position key. File tokens "linear",
// "bezier", "autoBezier", "continuousBezier".
enum class SpatialInterpolation : int32_t {
  Linear = 0,
  Bezier = 1,
  AutoBezier = 2,
  ContinuousBezier = 3,
};

// One handle pair of the motion path, in frame pixels relative to the
// position at `time`.
struct SpatialPositionKey {
  long long time = 0;
  SpatialInterpolation interpolation = SpatialInterpolation::Linear;
  double outTangentX = 0;
  double outTangentY = 0;
  double inTangentX = 0;
  double inTangentY = 0;

  bool operator==(const SpatialPositionKey&) const = default;
};

// The handles in effect at a position key; a side is absent where the path
// has no segment or carries no handle.
struct SpatialTangents {
  bool hasIn = false;
  double inX = 0;
  double inY = 0;
  bool hasOut = false;
  double outX = 0;
  double outY = 0;
};

struct Motion {
  ScaleMode scaleMode = ScaleMode::None;
  int32_t scaleFilter = 0;  // 0 auto, 1 smooth, 2 sharp
  zo::Color background;     // transparent
  zo::Curve positionX;      // anchor position, sequence frame pixels
  zo::Curve positionY;
  std::vector<SpatialPositionKey> positionSpatial;
  double positionSpatialAspect = 1;  // x is divided by it when the path is measured
  zo::Curve scale{100.0, {}};        // percent; vertical when not uniform
  zo::Curve scaleWidth{100.0, {}};   // percent; horizontal when not uniform
  bool uniformScale = true;
  zo::Curve rotation;  // degrees
  zo::Curve anchorX;   // picture pixels
  zo::Curve anchorY;
  UvTransform uv;

  // No keys anywhere, position and anchor at (w/2, h/2), scales 100 and
  // rotation 0. Scale mode, filter, background, uniformScale and uv are not
  // looked at.
  bool IsDefaultFor(double w, double h) const;
  // Any key on position, scale, scale width, rotation or anchor, or any
  // spatial key. UV curves do not count.
  bool IsAnimated() const;
  // Key times of positionX and positionY together, sorted, each once.
  std::vector<long long> PositionKeyTimes() const;
  // The spatial key at exactly `time`, or null.
  const SpatialPositionKey* SpatialKeyAt(long long time) const;

  // Position and anchor become (w/2, h/2) without keys; spatial keys are
  // dropped and the aspect is reset. Scale and rotation stay.
  void CenterIn(double w, double h);
  // Centres a source of sourceW x sourceH in the frame at the largest uniform
  // scale that shows all of it; only recentres when any size is below 1.
  void FitIn(double frameW, double frameH, double sourceW, double sourceH);

  // The position at clip time `time`, following the Bezier motion path where
  // spatial keys shape it; the position curves set the speed along the path.
  std::pair<double, double> EvaluatePosition(long long time) const;
  SpatialTangents SpatialTangentsAt(long long time) const;
  // Returns true when something changed; false when no position key lies at
  // `time`, the interpolation is already in effect or is not a known value.
  bool SetPositionSpatialInterpolation(long long time, SpatialInterpolation interpolation);
  // Sets one handle of the key at `time`; the side must currently be in effect.
  // Returns true when the key changed.
  bool SetPositionSpatialTangent(long long time, bool incoming, double x, double y, bool breakContinuity);
  // Times saturate at the 64-bit limits; keys that meet keep only the first.
  void ShiftPositionSpatialKeys(long long delta);
  // Rescales times as the curves' ScaleKeys does; keys that meet keep only the
  // first. A factor with a zero part does nothing.
  void ScalePositionSpatialKeys(const zo::Rational& factor);
  // After an edit of the position keys: spatial keys follow keys that moved
  // (as many removed times as added ones) and are dropped where their key went.
  // `previousTimes` is PositionKeyTimes() from before the edit.
  void ReconcilePositionSpatialKeys(const std::vector<long long>& previousTimes);

  bool operator==(const Motion&) const = default;
};

// Fill -> AspectFill, Stretch -> Stretch, else AspectFit.
ScaleMode ScaleModeForFit(zo::FramingFit fit);
// AspectFill -> Fill, Stretch -> Stretch, else Fit.
zo::FramingFit FramingFitForScaleMode(ScaleMode mode);
// Stretch while the UV transform is enabled, else the stored mode.
ScaleMode EffectiveScaleMode(const Motion& motion);
// (sx, sy) that fit a source into the frame; (1, 1) for None or any size
// below 1.
std::pair<double, double> EvaluateScaleFit(ScaleMode mode, double frameW, double frameH, double sourceW,
                                           double sourceH);

}  // namespace rmt::project
