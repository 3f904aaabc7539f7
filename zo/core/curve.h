#pragma once
// The value of every animatable parameter: a constant, or keyframes on the tick
// time line joined by hold, linear or Bezier segments.
//
// Invariants: `keys` is sorted by ascending `time` and no two keys share a
// time. While keys exist, `constant` is kept but neither evaluated nor compared.
//
// Evaluation is read-only and allocation-free, safe to run concurrently on
// copies or on a curve nobody edits. Editing changes the curve in place and is
// done by its owner; a curve has no lock of its own.

#include <cstddef>
#include <span>
#include <vector>

namespace zo {

struct Rational;

// How a key is joined to the next key. Project files write "hold", "linear"
// and "bezier".
enum class Interpolation : int {
  Hold = 0,
  Linear = 1,
  Bezier = 2,
};

struct Keyframe {
  long long time = 0;
  double value = 0.0;
  Interpolation interpolation = Interpolation::Linear;
  // The outgoing handle of the segment starting here, as fractions of that
  // segment's duration and value change, measured from its start.
  double outHandleX = 0.33;
  double outHandleY = 0.0;
  // The incoming handle of the segment ending here, as fractions measured back
  // from its end.
  double inHandleX = 0.33;
  double inHandleY = 0.0;
};

struct Curve {
  double constant = 0.0;
  std::vector<Keyframe> keys;

  // Value at `time`; before the first key the first value, after the last key
  // the last value.
  double Evaluate(long long time) const;
  // Slope in value units per second; 0 outside the keyed range, on hold
  // segments and with fewer than two keys.
  double EvaluateVelocity(long long time) const;
  // The key at exactly `time`, or null.
  const Keyframe* KeyAt(long long time) const;

  // Inserts a key with the default handles, or replaces the key at `time`
  // whole (its handles return to the defaults). Returns the key's index.
  size_t SetKey(long long time, double value, Interpolation interpolation);
  // Inserts `key`, or replaces the key at its time whole. Returns the index.
  size_t SetKey(const Keyframe& key);
  // Changes only the value of the key at `time`, or inserts a Linear key with
  // the default handles. Returns the index.
  size_t SetKeyValue(long long time, double value);
  bool RemoveKeyAt(long long time);
  bool RemoveKeyIndex(size_t index);
  // Removes the key at `time`; when it was the last key, the curve keeps the
  // value it had at `time` as its constant.
  bool RemoveKeyHolding(long long time);

  // Gives a constant curve its first key at `time`; nothing when keyed.
  void EnableAnimation(long long time);
  // Makes a keyed curve constant at its value at `time`; nothing when constant.
  void DisableAnimation(long long time);

  void ScaleValues(double factor);
  // Moves every key by `delta`. Times saturate at the 64-bit limits, where
  // keys that meet keep only the first; callers check CanMoveKeys first.
  void ShiftKeys(long long delta);
  // Rescales key times by `factor` (rounded half away from zero, saturating);
  // a negative factor also reverses the curve. A factor with a zero part does
  // nothing.
  void ScaleKeys(const Rational& factor);
  // Whether the keys at `times` can move by `delta` (or be duplicated there
  // when `duplicate`) without leaving the 64-bit range or landing on a key
  // that stays.
  bool CanMoveKeys(std::span<const long long> times, long long delta, bool duplicate) const;
};

// Constants are compared only between curves without keys; keyed curves
// compare every field of every key.
bool operator==(const Curve& a, const Curve& b);

}  // namespace zo
