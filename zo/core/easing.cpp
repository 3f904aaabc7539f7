#include "zo/core/easing.h"

#include <cmath>

namespace zo {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct EaseInfo {
  const wchar_t* name;
  const char* token;
};

constexpr EaseInfo kEases[] = {
    {L"Linear", "linear"},         {L"Smooth", "smooth"},         {L"Ease Out", "ease-out"},
    {L"Ease In", "ease-in"},       {L"Anticipate", "anticipate"}, {L"Overshoot", "overshoot"},
};
constexpr int kEaseCount = sizeof(kEases) / sizeof(kEases[0]);

int EaseIndex(KineticEase ease) {
  const int i = static_cast<int>(ease);
  return i >= 0 && i < kEaseCount ? i : static_cast<int>(KineticEase::Smooth);
}

// Clamps to lo..hi; NaN becomes lo (std::clamp would pass NaN through).
template <typename T>
T ClampOrLow(T v, T lo, T hi) {
  if (!(v > lo)) return lo;
  return v < hi ? v : hi;
}

// ---- Cubic Bezier -----------------------------------------------------------

// ((a·t + b)·t + c)·t for one axis of the curve.
struct CubicCoefficients {
  double a;
  double b;
  double c;

  CubicCoefficients(double p1, double p2) {
    c = 3.0 * p1;
    b = 3.0 * (p2 - p1) - c;
    a = 1.0 - c - b;
  }
  double At(double t) const { return ((a * t + b) * t + c) * t; }
  double Slope(double t) const { return (3.0 * a * t + 2.0 * b) * t + c; }
};

// The curve parameter t with x(t) = x: Newton's method from t = x, then
// bisection from the same start when Newton does not converge.
double SolveCurveParameter(const CubicCoefficients& cx, double x) {
  constexpr double kEpsilon = 1e-7;
  double t = x;
  // Eight convergence checks with a Newton step between each pair; the step
  // after the eighth check would never be looked at, so it is not taken.
  for (int i = 0; i < 8; ++i) {
    const double error = cx.At(t) - x;
    if (std::fabs(error) < kEpsilon) return t;
    if (i == 7) break;
    const double slope = cx.Slope(t);
    if (std::fabs(slope) < 1e-6) break;
    t = ClampOrLow(t - error / slope, 0.0, 1.0);
  }
  double lo = 0.0;
  double hi = 1.0;
  t = x;
  for (int i = 0; i < 32; ++i) {
    const double value = cx.At(t);
    if (std::fabs(value - x) < kEpsilon) return t;
    if (value < x) {
      lo = t;
    } else {
      hi = t;
    }
    t = (lo + hi) / 2.0;
  }
  return t;
}

// ---- Spring -----------------------------------------------------------------

enum class Damping { Under, Critical, Over };

struct SpringMotion {
  double omega;  // angular frequency
  double zeta;   // damping ratio
  double x0;     // displacement from the target
  double v0;
  Damping kind;
  double omegaD = 0;  // under-damped
  double r1 = 0, r2 = 0, c2 = 0;  // over-damped

  SpringMotion(const Spring& spring, double from, double to, double velocity) {
    // Clamped in single precision, as the fields are stored.
    const float response = ClampOrLow(spring.response, 0.02f, 10.0f);
    const float damping = ClampOrLow(spring.damping, 0.1f, 5.0f);
    omega = 2.0 * kPi / static_cast<double>(response);
    zeta = damping;
    x0 = from - to;
    v0 = velocity;
    if (zeta < 0.9999) {
      kind = Damping::Under;
      omegaD = omega * std::sqrt(1.0 - zeta * zeta);
    } else if (zeta <= 1.0001) {
      kind = Damping::Critical;
    } else {
      kind = Damping::Over;
      const double root = omega * std::sqrt(zeta * zeta - 1.0);
      r1 = -zeta * omega + root;
      r2 = -zeta * omega - root;
      c2 = (v0 - r2 * x0) / (r1 - r2);
    }
  }
};

}  // namespace

double ApplyKineticEase(double progress, KineticEase ease) {
  const double p = ClampOrLow(progress, 0.0, 1.0);
  const double u = 1.0 - p;
  const double w = p - 1.0;
  switch (static_cast<KineticEase>(EaseIndex(ease))) {
    case KineticEase::Linear: return p;
    case KineticEase::EaseOut: return 1.0 - u * u * u;
    case KineticEase::EaseIn: return p * p * p;
    case KineticEase::Anticipate: return p * p * (2.70158 * p - 1.70158);
    case KineticEase::Overshoot: return 1.0 + w * w * (2.70158 * w + 1.70158);
    case KineticEase::Smooth: break;
  }
  return p * p * (3.0 - 2.0 * p);
}

double ApplyKineticEaseVelocity(double progress, KineticEase ease) {
  const double p = progress;
  if (!(p > 0.0) || p >= 1.0) return 0.0;
  const double u = 1.0 - p;
  const double w = p - 1.0;
  switch (static_cast<KineticEase>(EaseIndex(ease))) {
    case KineticEase::Linear: return 1.0;
    case KineticEase::EaseOut: return 3.0 * u * u;
    case KineticEase::EaseIn: return 3.0 * p * p;
    case KineticEase::Anticipate: return 8.10474 * p * p - 3.40316 * p;
    case KineticEase::Overshoot: return 8.10474 * w * w + 3.40316 * w;
    case KineticEase::Smooth: break;
  }
  return 6.0 * p * (1.0 - p);
}

const wchar_t* KineticEaseName(KineticEase ease) { return kEases[EaseIndex(ease)].name; }

const char* KineticEaseToken(KineticEase ease) { return kEases[EaseIndex(ease)].token; }

KineticEase KineticEaseFromToken(const char* token, bool* ok) {
  if (ok != nullptr) *ok = false;
  if (token == nullptr) return KineticEase::Smooth;
  const auto fold = [](char c) { return c == '_' ? '-' : c; };
  for (int i = 0; i < kEaseCount; ++i) {
    const char* a = token;
    const char* b = kEases[i].token;
    while (*a != '\0' && *b != '\0' && fold(*a) == fold(*b)) ++a, ++b;
    if (*a == '\0' && *b == '\0') {
      if (ok != nullptr) *ok = true;
      return static_cast<KineticEase>(i);
    }
  }
  return KineticEase::Smooth;
}

double CubicEase::Apply(double progress) const {
  const double p = ClampOrLow(progress, 0.0, 1.0);
  if (p <= 0.0) return 0.0;
  if (p >= 1.0) return 1.0;
  const CubicCoefficients cx(ClampOrLow(x1, 0.0f, 1.0f), ClampOrLow(x2, 0.0f, 1.0f));
  const CubicCoefficients cy(y1, y2);
  return cy.At(SolveCurveParameter(cx, p));
}

double CubicEase::Velocity(double progress) const {
  const double p = progress;
  if (!(p > 0.0) || p >= 1.0) return 0.0;
  const CubicCoefficients cx(ClampOrLow(x1, 0.0f, 1.0f), ClampOrLow(x2, 0.0f, 1.0f));
  const CubicCoefficients cy(y1, y2);
  const double t = SolveCurveParameter(cx, p);
  const double dx = cx.Slope(t);
  const double dy = cy.Slope(t);
  if (std::fabs(dx) < 1e-6) return dy >= 0.0 ? 1e6 : -1e6;
  return dy / dx;
}

double Spring::At(double seconds, double from, double to, double velocity) const {
  const double t = seconds;
  if (!(t > 0.0)) return from;
  const SpringMotion m(*this, from, to, velocity);
  if (m.x0 == 0.0 && m.v0 == 0.0) return to;
  switch (m.kind) {
    case Damping::Under: {
      const double zw = m.zeta * m.omega;
      const double a = (zw * m.x0 + m.v0) / m.omegaD;
      return to + std::exp(-zw * t) * (m.x0 * std::cos(m.omegaD * t) + a * std::sin(m.omegaD * t));
    }
    case Damping::Critical:
      return to + (m.x0 + (m.omega * m.x0 + m.v0) * t) * std::exp(-m.omega * t);
    case Damping::Over:
      return to + m.c2 * std::exp(m.r1 * t) + (m.x0 - m.c2) * std::exp(m.r2 * t);
  }
  return to;
}

double Spring::VelocityAt(double seconds, double from, double to, double velocity) const {
  const double t = seconds;
  if (!(t > 0.0)) return velocity;
  const SpringMotion m(*this, from, to, velocity);
  if (m.x0 == 0.0 && m.v0 == 0.0) return 0.0;
  switch (m.kind) {
    case Damping::Under: {
      const double zw = m.zeta * m.omega;
      const double a = (zw * m.x0 + m.v0) / m.omegaD;
      return std::exp(-zw * t) * ((a * m.omegaD - zw * m.x0) * std::cos(m.omegaD * t) -
                                  (m.x0 * m.omegaD + zw * a) * std::sin(m.omegaD * t));
    }
    case Damping::Critical: {
      const double b = m.omega * m.x0 + m.v0;
      return std::exp(-m.omega * t) * (b - m.omega * (b * t + m.x0));
    }
    case Damping::Over:
      return m.r1 * m.c2 * std::exp(m.r1 * t) + m.r2 * (m.x0 - m.c2) * std::exp(m.r2 * t);
  }
  return 0.0;
}

double Spring::SettleTime(double from, double to, double velocity, double tolerance) const {
  const SpringMotion m(*this, from, to, velocity);
  if (m.x0 == 0.0 && m.v0 == 0.0) return 0.0;
  const double epsilon = tolerance > 0.0 ? 0.95 * tolerance : 9.5e-7;

  // Envelope amplitude, decay rate and (critical damping only) the linear term.
  double amplitude = 0.0;
  double decay = 0.0;
  double linear = 0.0;
  switch (m.kind) {
    case Damping::Under: {
      const double a = (m.zeta * m.omega * m.x0 + m.v0) / m.omegaD;
      amplitude = std::sqrt(m.x0 * m.x0 + a * a);
      decay = m.zeta * m.omega;
      break;
    }
    case Damping::Critical:
      amplitude = std::fabs(m.x0);
      decay = m.omega;
      linear = std::fabs(m.omega * m.x0 + m.v0);
      break;
    case Damping::Over:
      amplitude = std::fabs(m.c2) + std::fabs(m.x0 - m.c2);
      decay = m.zeta * m.omega - m.omega * std::sqrt(m.zeta * m.zeta - 1.0);
      break;
  }
  if (amplitude <= epsilon && linear == 0.0) return 0.0;
  if (decay <= 0.0) return 10.0;

  double t = std::log((amplitude > epsilon ? amplitude : epsilon) / epsilon) / decay;
  if (linear > 0.0) {
    // The critical envelope (A + L·t)·e^(-k·t) reaches ε where
    // t = ln((L·t + A) / ε) / k; a fixed-point iteration finds it.
    if (!(amplitude > epsilon)) {
      // Starting within ε, the iteration from t = 0 would stop at once, yet
      // the velocity may still carry the motion out past ε and back. The
      // envelope peaks at t = 1/k - A/L: settled at once only when even the
      // peak stays within ε, else the crossing lies after the peak.
      const double peak = std::fmax(0.0, 1.0 / decay - amplitude / linear);
      if (!((amplitude + linear * peak) * std::exp(-decay * peak) > epsilon)) return 0.0;
      t = peak;
    }
    for (int i = 0; i < 24; ++i) {
      const double next = std::log((linear * t + amplitude) / epsilon) / decay;
      if (next <= 0.0) return 0.0;
      if (std::fabs(next - t) < 1e-6) break;
      t = next;
    }
  }
  // A motion that is not a number has no settle time to wait for.
  return ClampOrLow(t, 0.0, 10.0);
}

}  // namespace zo
