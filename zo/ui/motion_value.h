#pragma once
// An animated float. A new target starts a timed, smoothly eased animation
// from the current value when system motion is enabled, a duration is set and
// the distance exceeds 0.001; otherwise the value jumps. Time advances only
// through Advance, so tests drive it explicitly.

namespace zo::ui {

class MotionValue {
 public:
  MotionValue() = default;
  explicit MotionValue(float value) { Snap(value); }

  // Value, target and start become `value`; any animation stops.
  void Snap(float value);
  // Milliseconds; negative values count as 0.
  void SetDuration(float milliseconds);
  // A target equal to the current one changes nothing.
  void SetTarget(float target);
  // Moves the animation on by `seconds` (at most 0.1 per call); false once the
  // value has reached its target.
  bool Advance(double seconds);

  float Value() const { return value_; }
  float Target() const { return target_; }
  float DurationMs() const { return durationMs_; }
  bool IsRunning() const { return running_; }

 private:
  float value_ = 0;
  float target_ = 0;
  float start_ = 0;
  float durationMs_ = 0;
  double elapsed_ = 0;
  bool running_ = false;
};

}  // namespace zo::ui
