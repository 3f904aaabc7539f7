#include "reelmint/project/source_framing_placement.h"

#include "reelmint/project/clip.h"
#include "reelmint/project/crop.h"
#include "reelmint/project/motion.h"
#include "zo/core/framing.h"

namespace rmt::project {
namespace {

void SetConstant(zo::Curve& curve, double value) {
  curve.constant = value;
  curve.keys.clear();
}

// max(value, 1), where NaN also gives 1.
double AtLeastOne(double value) { return value >= 1.0 ? value : 1.0; }

}  // namespace

void ApplySourceFraming(Crop& crop, Motion& motion, const zo::SourceFraming& framing, double frameW,
                        double frameH, double sourceW, double sourceH) {
  zo::SourceFraming f = framing;
  zo::NormalizeSourceFraming(f);
  const double left = f.cropLeft;
  const double top = f.cropTop;
  const double right = f.cropRight;
  const double bottom = f.cropBottom;
  SetConstant(crop.left, left * 100.0);
  SetConstant(crop.top, top * 100.0);
  SetConstant(crop.right, right * 100.0);
  SetConstant(crop.bottom, bottom * 100.0);

  const double w = AtLeastOne(frameW);
  const double h = AtLeastOne(frameH);
  const double boxW = AtLeastOne(w * f.width);
  const double boxH = AtLeastOne(h * f.height);
  SetConstant(motion.positionX, w * f.x + boxW / 2);
  SetConstant(motion.positionY, h * f.y + boxH / 2);
  motion.positionSpatial.clear();

  const double s = AtLeastOne(sourceW);
  const double t = AtLeastOne(sourceH);
  SetConstant(motion.anchorX, (left + (1.0 - left - right) / 2) * s);
  SetConstant(motion.anchorY, (top + (1.0 - top - bottom) / 2) * t);

  if (f.IsFullFrame()) {
    motion.scaleMode = ScaleModeForFit(f.fit);
    motion.CenterIn(w, h);
    SetConstant(motion.scale, 100.0);
    SetConstant(motion.scaleWidth, 100.0);
    motion.uniformScale = true;
    return;
  }
  motion.scaleMode = ScaleMode::None;
  const auto [sx, sy] = zo::EvaluateFramingScale(f.fit, boxW, boxH, AtLeastOne((1.0 - left - right) * s),
                                                 AtLeastOne((1.0 - top - bottom) * t));
  SetConstant(motion.scaleWidth, sx * 100.0);
  SetConstant(motion.scale, sy * 100.0);
  motion.uniformScale = f.fit != zo::FramingFit::Stretch;
}

void ApplySourceFraming(Clip& clip, const zo::SourceFraming& framing, double frameW, double frameH,
                        double sourceW, double sourceH) {
  ApplySourceFraming(clip.crop, clip.motion, framing, frameW, frameH, sourceW, sourceH);
}

}  // namespace rmt::project
