#include "zo/core/curve.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "zo/core/tick_time.h"

namespace zo {
namespace {

bool TimeBefore(const Keyframe& key, long long time) { return key.time < time; }
bool TimeAfter(long long time, const Keyframe& key) { return time < key.time; }

// Clamps to 0..1; NaN becomes 0.
double ClampUnit(double v) {
  if (!(v > 0.0)) return 0.0;
  return v < 1.0 ? v : 1.0;
}

// b - a for a <= b, exact even when the difference exceeds the signed range.
double TimeSpan(long long a, long long b) {
  return static_cast<double>(static_cast<unsigned long long>(b) - static_cast<unsigned long long>(a));
}

// One segment's unit curve from (0, 0) to (1, 1) with the control points
// (p1x, p1y) and (p2x, p2y); x is clamped, y is not, so it may overshoot.
struct UnitBezier {
  double p1x, p1y, p2x, p2y;

  UnitBezier(const Keyframe& start, const Keyframe& end)
      : p1x(ClampUnit(start.outHandleX)),
        p1y(start.outHandleY),
        p2x(ClampUnit(1.0 - end.inHandleX)),
        p2y(1.0 - end.inHandleY) {}

  static double Point(double s, double c1, double c2) {
    const double r = 1.0 - s;
    return 3.0 * r * r * s * c1 + 3.0 * r * s * s * c2 + s * s * s;
  }
  static double Slope(double s, double c1, double c2) {
    const double r = 1.0 - s;
    return 3.0 * r * r * c1 + 6.0 * r * s * (c2 - c1) + 3.0 * s * s * (1.0 - c2);
  }

  // The curve parameter where x reaches u: 24 bisection steps.
  double Solve(double u) const {
    double lo = 0.0;
    double hi = 1.0;
    for (int i = 0; i < 24; ++i) {
      const double m = (lo + hi) / 2.0;
      if (Point(m, p1x, p2x) < u) {
        lo = m;
      } else {
        hi = m;
      }
    }
    return (lo + hi) / 2.0;
  }

  double Ease(double u) const { return Point(Solve(u), p1y, p2y); }

  double EaseSlope(double u) const {
    const double s = Solve(u);
    const double dx = Slope(s, p1x, p2x);
    if (std::fabs(dx) <= 1e-12) return 0.0;
    return Slope(s, p1y, p2y) / dx;
  }
};

Keyframe DefaultKey(long long time, double value, Interpolation interpolation) {
  Keyframe key;
  key.time = time;
  key.value = value;
  key.interpolation = interpolation;
  return key;
}

}  // namespace

double Curve::Evaluate(long long time) const {
  if (keys.empty()) return constant;
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  const auto next = std::upper_bound(keys.begin(), keys.end(), time, TimeAfter);
  const Keyframe& n = *next;
  const Keyframe& p = *(next - 1);
  const double u = TimeSpan(p.time, time) / TimeSpan(p.time, n.time);
  switch (p.interpolation) {
    case Interpolation::Linear: return p.value + (n.value - p.value) * u;
    case Interpolation::Bezier: return p.value + (n.value - p.value) * UnitBezier(p, n).Ease(u);
    case Interpolation::Hold: break;
  }
  return p.value;
}

double Curve::EvaluateVelocity(long long time) const {
  if (keys.size() < 2 || time < keys.front().time || time > keys.back().time) return 0.0;
  auto next = std::upper_bound(keys.begin(), keys.end(), time, TimeAfter);
  if (next == keys.end()) --next;  // exactly at the last key: the last segment
  const Keyframe& n = *next;
  const Keyframe& p = *(next - 1);
  if (n.time <= p.time) return 0.0;
  if (p.interpolation != Interpolation::Linear && p.interpolation != Interpolation::Bezier) return 0.0;
  const double span = TimeSpan(p.time, n.time);
  const double meanSlope = (n.value - p.value) / (span / static_cast<double>(kTicksPerSecond));
  if (p.interpolation == Interpolation::Linear) return meanSlope;
  const double u = ClampUnit(TimeSpan(p.time, time) / span);
  return meanSlope * UnitBezier(p, n).EaseSlope(u);
}

const Keyframe* Curve::KeyAt(long long time) const {
  const auto it = std::lower_bound(keys.begin(), keys.end(), time, TimeBefore);
  return it != keys.end() && it->time == time ? &*it : nullptr;
}

size_t Curve::SetKey(long long time, double value, Interpolation interpolation) {
  return SetKey(DefaultKey(time, value, interpolation));
}

size_t Curve::SetKey(const Keyframe& key) {
  auto it = std::lower_bound(keys.begin(), keys.end(), key.time, TimeBefore);
  if (it != keys.end() && it->time == key.time) {
    *it = key;
  } else {
    it = keys.insert(it, key);
  }
  return static_cast<size_t>(it - keys.begin());
}

size_t Curve::SetKeyValue(long long time, double value) {
  auto it = std::lower_bound(keys.begin(), keys.end(), time, TimeBefore);
  if (it != keys.end() && it->time == time) {
    it->value = value;
  } else {
    it = keys.insert(it, DefaultKey(time, value, Interpolation::Linear));
  }
  return static_cast<size_t>(it - keys.begin());
}

bool Curve::RemoveKeyAt(long long time) {
  const auto it = std::lower_bound(keys.begin(), keys.end(), time, TimeBefore);
  if (it == keys.end() || it->time != time) return false;
  keys.erase(it);
  return true;
}

bool Curve::RemoveKeyIndex(size_t index) {
  if (index >= keys.size()) return false;
  keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

bool Curve::RemoveKeyHolding(long long time) {
  const double held = Evaluate(time);
  if (!RemoveKeyAt(time)) return false;
  if (keys.empty()) constant = held;
  return true;
}

void Curve::EnableAnimation(long long time) {
  if (!keys.empty()) return;
  keys.push_back(DefaultKey(time, constant, Interpolation::Linear));
}

void Curve::DisableAnimation(long long time) {
  if (keys.empty()) return;
  constant = Evaluate(time);
  keys.clear();
}

void Curve::ScaleValues(double factor) {
  constant *= factor;
  for (Keyframe& key : keys) key.value *= factor;
}

void Curve::ShiftKeys(long long delta) {
  bool saturated = false;
  for (Keyframe& key : keys) {
    if (__builtin_add_overflow(key.time, delta, &key.time)) {
      key.time = delta > 0 ? LLONG_MAX : LLONG_MIN;
      saturated = true;
    }
  }
  if (saturated) {
    // Keys pushed against a limit now share its time; the first one stays.
    const auto sameTime = [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; };
    keys.erase(std::unique(keys.begin(), keys.end(), sameTime), keys.end());
  }
}

void Curve::ScaleKeys(const Rational& factor) {
  if (factor.num == 0 || factor.den == 0) return;
  for (Keyframe& key : keys) key.time = detail::MulDivRound(key.time, factor.num, factor.den);

  if ((factor.num < 0) != (factor.den < 0)) {
    // Reverse segment by segment: each segment keeps its interpolation, now
    // carried by its new start key, and its handles swap ends.
    const std::vector<Keyframe> old = keys;
    for (size_t i = 0; i < old.size(); ++i) {
      Keyframe& key = keys[i];
      std::swap(key.outHandleX, key.inHandleX);
      std::swap(key.outHandleY, key.inHandleY);
      if (i == 0) {
        key.interpolation = Interpolation::Linear;
        continue;
      }
      const Keyframe& previous = old[i - 1];
      key.interpolation = previous.interpolation;
      // A reversed hold keeps this key's value only at its exact time; from
      // the next tick on it holds the value the segment held before.
      if (previous.interpolation == Interpolation::Hold &&
          static_cast<__int128>(key.time) + 1 < previous.time) {
        Keyframe hold = key;
        hold.time = key.time + 1;
        hold.value = previous.value;
        hold.interpolation = Interpolation::Hold;
        keys.push_back(hold);
      }
    }
  }

  std::stable_sort(keys.begin(), keys.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  const auto sameTime = [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; };
  keys.erase(std::unique(keys.begin(), keys.end(), sameTime), keys.end());
}

bool Curve::CanMoveKeys(std::span<const long long> times, long long delta, bool duplicate) const {
  if (times.empty() || keys.empty()) return false;
  for (const long long g : times) {
    if (KeyAt(g) == nullptr) return false;
    long long target = 0;
    if (__builtin_add_overflow(g, delta, &target)) return false;
    if (KeyAt(target) == nullptr) continue;
    if (duplicate) return false;
    if (std::find(times.begin(), times.end(), target) == times.end()) return false;
  }
  return true;
}

bool operator==(const Curve& a, const Curve& b) {
  if (a.keys.empty() || b.keys.empty()) {
    return a.keys.empty() && b.keys.empty() && a.constant == b.constant;
  }
  if (a.keys.size() != b.keys.size()) return false;
  for (size_t i = 0; i < a.keys.size(); ++i) {
    const Keyframe& x = a.keys[i];
    const Keyframe& y = b.keys[i];
    if (x.time != y.time || x.value != y.value || x.interpolation != y.interpolation ||
        x.outHandleX != y.outHandleX || x.outHandleY != y.outHandleY ||
        x.inHandleX != y.inHandleX || x.inHandleY != y.inHandleY) {
      return false;
    }
  }
  return true;
}

}  // namespace zo
