#pragma once
// Falling display level and held peak of one meter bar. Whoever feeds a reading
// raises `level` and `peak` to it (and sets `hold` when the peak rises); Advance
// only lets them fall. Plain values on the interface thread.

namespace zo::audio {

/// How fast a meter bar falls: decibels per second for the level and the peak
/// mark, and how long a new peak is held before it starts to fall.
struct MeterBallistics {
  float levelFallDbPerSecond = 36.0f;
  float peakFallDbPerSecond = 12.0f;
  double peakHoldSeconds = 1.5;
};

struct MeterChannelState {
  float level = 0.0f;  ///< linear amplitude shown by the bar
  float peak = 0.0f;   ///< the held peak mark, linear
  double hold = 0.0;   ///< seconds of hold left

  /// Lets level and peak fall over `step` seconds within a floor of -rangeDb
  /// decibels (below it they become 0). Values above 1 count as 0 dB. Returns
  /// whether level or peak changed; a step that is not a positive finite number
  /// changes nothing.
  bool Advance(double step, const MeterBallistics& ballistics, int rangeDb);
};

}  // namespace zo::audio
