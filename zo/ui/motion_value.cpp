#include "zo/ui/motion_value.h"

#include <algorithm>
#include <cmath>

#include "zo/core/active_theme.h"
#include "zo/core/easing.h"

namespace zo::ui {
namespace {

constexpr double kMaxStepSeconds = 0.1;
constexpr float kSettledDistance = 0.001f;

}  // namespace

void MotionValue::Snap(float value) {
  value_ = value;
  target_ = value;
  start_ = value;
  elapsed_ = 0;
  running_ = false;
}

void MotionValue::SetDuration(float milliseconds) { durationMs_ = std::max(milliseconds, 0.0f); }

void MotionValue::SetTarget(float target) {
  if (target == target_) return;
  target_ = target;
  if (SystemMotionEnabled() && durationMs_ > 0 && std::fabs(value_ - target) > kSettledDistance) {
    start_ = value_;
    elapsed_ = 0;
    running_ = true;
  } else {
    Snap(target);
  }
}

bool MotionValue::Advance(double seconds) {
  if (!running_) return false;
  if (!(seconds > 0)) seconds = 0;  // also catches NaN
  elapsed_ += std::min(seconds, kMaxStepSeconds);
  const double progress = elapsed_ / (static_cast<double>(durationMs_) / 1000.0);
  if (progress >= 1.0) {
    Snap(target_);
    return false;
  }
  const double eased = ApplyKineticEase(progress, KineticEase::Smooth);
  value_ = static_cast<float>(start_ + (target_ - start_) * eased);
  return true;
}

}  // namespace zo::ui
