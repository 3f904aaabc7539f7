// The motion path: spatial keys shape the segments between position keys into
// cubic Bezier curves, while the position curves keep setting the speed.

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

#include "reelmint/project/motion.h"
#include "zo/core/tick_time.h"

namespace rmt::project {
namespace {

constexpr double kTiny = 1e-12;

// Where `time` stands among the key times of both position curves.
struct Neighbors {
  bool onKey = false;
  bool hasPrev = false;
  long long prev = 0;  // latest key time before `time`
  bool hasNext = false;
  long long next = 0;  // earliest key time after `time`
};

void ScanCurve(const zo::Curve& curve, long long time, Neighbors& n) {
  const auto& keys = curve.keys;
  const auto lo = std::lower_bound(keys.begin(), keys.end(), time,
                                   [](const zo::Keyframe& key, long long t) { return key.time < t; });
  if (lo != keys.end() && lo->time == time) n.onKey = true;
  if (lo != keys.begin()) {
    const long long prev = (lo - 1)->time;
    if (!n.hasPrev || prev > n.prev) n.prev = prev;
    n.hasPrev = true;
  }
  const auto hi = std::upper_bound(keys.begin(), keys.end(), time,
                                   [](long long t, const zo::Keyframe& key) { return t < key.time; });
  if (hi != keys.end()) {
    if (!n.hasNext || hi->time < n.next) n.next = hi->time;
    n.hasNext = true;
  }
}

Neighbors FindPositionKeyNeighbors(const Motion& m, long long time) {
  Neighbors n;
  ScanCurve(m.positionX, time, n);
  ScanCurve(m.positionY, time, n);
  return n;
}

// The measuring aspect; a stored value that is not positive and finite would
// turn every measured length into NaN, so it counts as 1.
double PathAspect(const Motion& m) {
  const double a = m.positionSpatialAspect;
  return a > 0.0 && std::isfinite(a) ? a : 1.0;
}

struct Vec {
  double x = 0;
  double y = 0;
};

Vec PositionAt(const Motion& m, long long time) {
  return {m.positionX.Evaluate(time), m.positionY.Evaluate(time)};
}
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
double Length(Vec v) { return std::hypot(v.x, v.y); }
bool IsZero(double x, double y) { return x == 0.0 && y == 0.0; }

// Limits to [0, 1]; NaN becomes 0.
double ClampUnit(double u) {
  if (!(u > 0.0)) return 0.0;
  return u < 1.0 ? u : 1.0;
}

SpatialTangents AutoTangentsAt(const Motion& m, const Neighbors& n, long long time) {
  const double aspect = PathAspect(m);
  auto measured = [&](long long t) {
    const Vec p = PositionAt(m, t);
    return Vec{p.x / aspect, p.y};
  };
  const Vec p = measured(time);
  const Vec pp = n.hasPrev ? measured(n.prev) : p;
  const Vec pn = n.hasNext ? measured(n.next) : p;
  Vec d;
  if (n.hasPrev && n.hasNext) {
    d = Sub(pn, pp);
  } else if (n.hasPrev) {
    d = Sub(p, pp);
  } else if (n.hasNext) {
    d = Sub(pn, p);
  }
  const double len = Length(d);
  d = len > kTiny ? Vec{d.x / len, d.y / len} : Vec{};
  SpatialTangents out;
  if (n.hasPrev) {
    const double s = Length(Sub(p, pp)) / 3.0;
    out.hasIn = true;
    out.inX = -d.x * s * aspect;
    out.inY = -d.y * s;
  }
  if (n.hasNext) {
    const double s = Length(Sub(pn, p)) / 3.0;
    out.hasOut = true;
    out.outX = d.x * s * aspect;
    out.outY = d.y * s;
  }
  return out;
}

bool UsesStoredTangents(SpatialInterpolation interpolation) {
  return interpolation == SpatialInterpolation::Bezier ||
         interpolation == SpatialInterpolation::ContinuousBezier;
}

bool IsKnown(SpatialInterpolation interpolation) {
  const auto value = static_cast<int32_t>(interpolation);
  return value >= 0 && value <= 3;
}

SpatialPositionKey* MutableKeyAt(std::vector<SpatialPositionKey>& keys, long long time) {
  const auto it = std::lower_bound(keys.begin(), keys.end(), time,
                                   [](const SpatialPositionKey& key, long long t) { return key.time < t; });
  return it != keys.end() && it->time == time ? &*it : nullptr;
}

// Index of the key at `time`, inserting a linear key without handles there
// when there is none.
size_t EnsureKey(std::vector<SpatialPositionKey>& keys, long long time) {
  auto it = std::lower_bound(keys.begin(), keys.end(), time,
                             [](const SpatialPositionKey& key, long long t) { return key.time < t; });
  if (it == keys.end() || it->time != time) {
    SpatialPositionKey key;
    key.time = time;
    it = keys.insert(it, key);
  }
  return static_cast<size_t>(it - keys.begin());
}

// Drops every key after the first of each run of equal times (keys sorted).
void KeepFirstPerTime(std::vector<SpatialPositionKey>& keys) {
  keys.erase(
      std::unique(keys.begin(), keys.end(),
                  [](const SpatialPositionKey& a, const SpatialPositionKey& b) { return a.time == b.time; }),
      keys.end());
}

void MakeCollinear(SpatialPositionKey& key) {
  const double outLen = std::hypot(key.outTangentX, key.outTangentY);
  const double inLen = std::hypot(key.inTangentX, key.inTangentY);
  Vec dir;
  if (outLen > kTiny) {
    dir = {key.outTangentX / outLen, key.outTangentY / outLen};
  } else if (inLen > kTiny) {
    dir = {-key.inTangentX / inLen, -key.inTangentY / inLen};
  } else {
    return;
  }
  key.outTangentX = dir.x * outLen;
  key.outTangentY = dir.y * outLen;
  key.inTangentX = -dir.x * inLen;
  key.inTangentY = -dir.y * inLen;
}

long long SaturatingAdd(long long a, long long b) {
  long long sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? LLONG_MAX : LLONG_MIN;
  return sum;
}

}  // namespace

std::pair<double, double> Motion::EvaluatePosition(long long time) const {
  const double x = positionX.Evaluate(time);
  const double y = positionY.Evaluate(time);
  if (positionSpatial.empty()) return {x, y};
  const Neighbors n = FindPositionKeyNeighbors(*this, time);
  const bool hasStart = n.onKey || n.hasPrev;
  if (!hasStart || !n.hasNext) return {x, y};
  const long long d = n.onKey ? time : n.prev;
  const long long e = n.next;
  if (d >= e) return {x, y};
  const SpatialTangents a = SpatialTangentsAt(d);
  const SpatialTangents b = SpatialTangentsAt(e);
  if (!a.hasOut && !b.hasIn) return {x, y};

  const Vec p0 = PositionAt(*this, d);
  const Vec p3 = PositionAt(*this, e);
  const Vec p1 = a.hasOut ? Vec{p0.x + a.outX, p0.y + a.outY} : p0;
  const Vec p2 = b.hasIn ? Vec{p3.x + b.inX, p3.y + b.inY} : p3;

  const double dx = p3.x - p0.x;
  const double dy = p3.y - p0.y;
  double u = 0.0;
  if (std::fabs(dx) > kTiny && std::fabs(dx) / PathAspect(*this) >= std::fabs(dy)) {
    u = (x - p0.x) / dx;
  } else if (std::fabs(dy) > kTiny) {
    u = (y - p0.y) / dy;
  } else {
    u = static_cast<double>(static_cast<unsigned long long>(time) - static_cast<unsigned long long>(d)) /
        static_cast<double>(static_cast<unsigned long long>(e) - static_cast<unsigned long long>(d));
  }
  u = ClampUnit(u);
  const double r = 1.0 - u;
  const double c0 = r * r * r;
  const double c1 = 3.0 * u * r * r;
  const double c2 = 3.0 * u * u * r;
  const double c3 = u * u * u;
  return {c0 * p0.x + c1 * p1.x + c2 * p2.x + c3 * p3.x, c0 * p0.y + c1 * p1.y + c2 * p2.y + c3 * p3.y};
}

SpatialTangents Motion::SpatialTangentsAt(long long time) const {
  const SpatialPositionKey* key = SpatialKeyAt(time);
  if (!key) return {};
  const Neighbors n = FindPositionKeyNeighbors(*this, time);
  if (!n.onKey) return {};
  if (key->interpolation == SpatialInterpolation::AutoBezier) return AutoTangentsAt(*this, n, time);
  // Linear keys (and values this build does not know) hide handles of zero.
  const bool showZero = UsesStoredTangents(key->interpolation);
  SpatialTangents out;
  if (n.hasPrev && (showZero || !IsZero(key->inTangentX, key->inTangentY))) {
    out.hasIn = true;
    out.inX = key->inTangentX;
    out.inY = key->inTangentY;
  }
  if (n.hasNext && (showZero || !IsZero(key->outTangentX, key->outTangentY))) {
    out.hasOut = true;
    out.outX = key->outTangentX;
    out.outY = key->outTangentY;
  }
  return out;
}

bool Motion::SetPositionSpatialInterpolation(long long time, SpatialInterpolation interpolation) {
  if (!IsKnown(interpolation)) return false;
  const Neighbors n = FindPositionKeyNeighbors(*this, time);
  if (!n.onKey) return false;
  const SpatialPositionKey* existing = SpatialKeyAt(time);
  const SpatialInterpolation current = existing ? existing->interpolation : SpatialInterpolation::Linear;
  if (current == interpolation) return false;

  if (interpolation == SpatialInterpolation::Linear) {
    SpatialPositionKey* key = MutableKeyAt(positionSpatial, time);
    if (!key) return false;
    *key = SpatialPositionKey{};
    key->time = time;
    if (n.hasPrev) {
      SpatialPositionKey* prev = MutableKeyAt(positionSpatial, n.prev);
      if (prev && prev->interpolation == SpatialInterpolation::Linear)
        prev->outTangentX = prev->outTangentY = 0;
    }
    if (n.hasNext) {
      SpatialPositionKey* next = MutableKeyAt(positionSpatial, n.next);
      if (next && next->interpolation == SpatialInterpolation::Linear)
        next->inTangentX = next->inTangentY = 0;
    }
    std::erase_if(positionSpatial, [](const SpatialPositionKey& k) {
      return k.interpolation == SpatialInterpolation::Linear && IsZero(k.outTangentX, k.outTangentY) &&
             IsZero(k.inTangentX, k.inTangentY);
    });
    return true;
  }

  SpatialTangents tangents = SpatialTangentsAt(time);
  if (!tangents.hasIn && !tangents.hasOut) tangents = AutoTangentsAt(*this, n, time);
  const bool linearToBezier =
      current == SpatialInterpolation::Linear && interpolation == SpatialInterpolation::Bezier;
  if (linearToBezier) {
    const Vec p = PositionAt(*this, time);
    tangents = {};
    if (n.hasPrev) {
      const Vec d = Sub(PositionAt(*this, n.prev), p);
      tangents.hasIn = true;
      tangents.inX = d.x / 3.0;
      tangents.inY = d.y / 3.0;
      EnsureKey(positionSpatial, n.prev);
    }
    if (n.hasNext) {
      const Vec d = Sub(PositionAt(*this, n.next), p);
      tangents.hasOut = true;
      tangents.outX = d.x / 3.0;
      tangents.outY = d.y / 3.0;
      EnsureKey(positionSpatial, n.next);
    }
  }

  SpatialPositionKey& key = positionSpatial[EnsureKey(positionSpatial, time)];
  key.outTangentX = tangents.hasOut ? tangents.outX : 0.0;
  key.outTangentY = tangents.hasOut ? tangents.outY : 0.0;
  key.inTangentX = tangents.hasIn ? tangents.inX : 0.0;
  key.inTangentY = tangents.hasIn ? tangents.inY : 0.0;
  key.interpolation = interpolation;
  if (interpolation == SpatialInterpolation::ContinuousBezier) MakeCollinear(key);
  if (interpolation == SpatialInterpolation::AutoBezier) {
    key.outTangentX = key.outTangentY = key.inTangentX = key.inTangentY = 0.0;
  }
  const SpatialPositionKey set = key;  // copy: the neighbours below live in the same list

  if (linearToBezier) {
    if (n.hasPrev) {
      SpatialPositionKey* prev = MutableKeyAt(positionSpatial, n.prev);
      if (prev && prev->interpolation == SpatialInterpolation::Linear &&
          IsZero(prev->outTangentX, prev->outTangentY)) {
        prev->outTangentX = -set.inTangentX;
        prev->outTangentY = -set.inTangentY;
      }
    }
    if (n.hasNext) {
      SpatialPositionKey* next = MutableKeyAt(positionSpatial, n.next);
      if (next && next->interpolation == SpatialInterpolation::Linear &&
          IsZero(next->inTangentX, next->inTangentY)) {
        next->inTangentX = -set.outTangentX;
        next->inTangentY = -set.outTangentY;
      }
    }
  }
  return true;
}

bool Motion::SetPositionSpatialTangent(long long time, bool incoming, double x, double y,
                                       bool breakContinuity) {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  const SpatialTangents current = SpatialTangentsAt(time);
  if (incoming ? !current.hasIn : !current.hasOut) return false;
  SpatialPositionKey* stored = MutableKeyAt(positionSpatial, time);
  if (!stored) return false;

  SpatialPositionKey key = *stored;
  if (key.interpolation == SpatialInterpolation::AutoBezier) {
    key.outTangentX = current.hasOut ? current.outX : 0.0;
    key.outTangentY = current.hasOut ? current.outY : 0.0;
    key.inTangentX = current.hasIn ? current.inX : 0.0;
    key.inTangentY = current.hasIn ? current.inY : 0.0;
    key.interpolation =
        breakContinuity ? SpatialInterpolation::Bezier : SpatialInterpolation::ContinuousBezier;
  } else if (key.interpolation != SpatialInterpolation::ContinuousBezier || breakContinuity) {
    key.interpolation = SpatialInterpolation::Bezier;
  }

  double& setX = incoming ? key.inTangentX : key.outTangentX;
  double& setY = incoming ? key.inTangentY : key.outTangentY;
  double& oppX = incoming ? key.outTangentX : key.inTangentX;
  double& oppY = incoming ? key.outTangentY : key.inTangentY;
  setX = x;
  setY = y;
  if (key.interpolation == SpatialInterpolation::ContinuousBezier) {
    const double newLen = std::hypot(x, y);
    if (newLen <= kTiny) {
      oppX = oppY = 0.0;
    } else {
      const double oppLen = std::hypot(oppX, oppY);
      const double len = oppLen > kTiny ? oppLen : newLen;
      oppX = -x / newLen * len;
      oppY = -y / newLen * len;
    }
  }
  if (key == *stored) return false;
  *stored = key;
  return true;
}

void Motion::ShiftPositionSpatialKeys(long long delta) {
  if (delta == 0) return;
  for (SpatialPositionKey& key : positionSpatial) key.time = SaturatingAdd(key.time, delta);
  KeepFirstPerTime(positionSpatial);
}

void Motion::ScalePositionSpatialKeys(const zo::Rational& factor) {
  if (factor.num == 0 || factor.den == 0) return;
  for (SpatialPositionKey& key : positionSpatial) {
    key.time = zo::detail::MulDivRound(key.time, factor.num, factor.den);
  }
  std::stable_sort(positionSpatial.begin(), positionSpatial.end(),
                   [](const SpatialPositionKey& a, const SpatialPositionKey& b) { return a.time < b.time; });
  KeepFirstPerTime(positionSpatial);
}

void Motion::ReconcilePositionSpatialKeys(const std::vector<long long>& previousTimes) {
  const std::vector<long long> now = PositionKeyTimes();
  std::vector<long long> before = previousTimes;
  std::sort(before.begin(), before.end());
  before.erase(std::unique(before.begin(), before.end()), before.end());
  std::vector<long long> removed;
  std::vector<long long> added;
  std::set_difference(before.begin(), before.end(), now.begin(), now.end(), std::back_inserter(removed));
  std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(added));

  if (!removed.empty() && removed.size() == added.size()) {
    for (size_t i = 0; i < removed.size(); ++i) {
      const SpatialPositionKey* moving = SpatialKeyAt(removed[i]);
      if (!moving) continue;
      SpatialPositionKey key = *moving;
      std::erase_if(positionSpatial, [&](const SpatialPositionKey& k) { return k.time == removed[i]; });
      key.time = added[i];
      positionSpatial[EnsureKey(positionSpatial, added[i])] = key;
    }
  }
  std::erase_if(positionSpatial, [&](const SpatialPositionKey& k) {
    return std::binary_search(removed.begin(), removed.end(), k.time);
  });
}

}  // namespace rmt::project
