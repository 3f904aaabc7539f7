#pragma once
// Motion shaping shared by the animation code: named easings with stable file
// tokens, a two-control-point cubic Bezier easing and a damped spring. Each
// gives the eased value and its slope. Progress values are fractions of a
// segment (0..1); spring times are seconds. All functions are pure and safe on
// any thread. A NaN progress is treated as 0, and NaN spring parameters as
// their lower bounds, so no NaN leaks into a caller's tick arithmetic from here.

namespace zo {

enum class KineticEase : int {
  Linear = 0,
  Smooth = 1,
  EaseOut = 2,
  EaseIn = 3,
  Anticipate = 4,
  Overshoot = 5,
};

// The eased fraction of `progress` (clamped to 0..1). Values outside the
// enumeration behave as Smooth.
double ApplyKineticEase(double progress, KineticEase ease);
// d(eased)/d(progress): 0 at and outside the ends, the formula strictly inside.
double ApplyKineticEaseVelocity(double progress, KineticEase ease);

// Display name ("Ease Out") and file token ("ease-out"); values outside the
// enumeration give Smooth's. The texts are fixed and never freed.
const wchar_t* KineticEaseName(KineticEase ease);
const char* KineticEaseToken(KineticEase ease);
// Matches `token` exactly, '-' and '_' interchangeable. Unknown or null tokens
// give Smooth with *ok false; `ok` may be null.
KineticEase KineticEaseFromToken(const char* token, bool* ok);

// A cubic Bezier from (0, 0) to (1, 1) with inner control points (x1, y1) and
// (x2, y2). x is clamped to 0..1 when used; y is not, so the curve may
// overshoot.
struct CubicEase {
  float x1 = 0.0f;
  float y1 = 0.0f;
  float x2 = 0.0f;
  float y2 = 0.0f;

  double Apply(double progress) const;
  // dy/dx at `progress`; ±1e6 where the curve is vertical.
  double Velocity(double progress) const;
};

// A damped spring toward a target. `response` is the period in seconds
// (clamped to 0.02..10), `damping` the damping ratio (clamped to 0.1..5).
struct Spring {
  float response = 0.0f;
  float damping = 0.0f;

  // Position at `seconds` after release from `from` with `velocity`.
  double At(double seconds, double from, double to, double velocity) const;
  double VelocityAt(double seconds, double from, double to, double velocity) const;
  // Seconds (0..10) until the motion stays within `tolerance` of `to`; a
  // tolerance of 0 or below means 1e-6.
  double SettleTime(double from, double to, double velocity, double tolerance) const;
};

}  // namespace zo
