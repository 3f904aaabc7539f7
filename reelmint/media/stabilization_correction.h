#pragma once
// Sampling a stabilization correction path (one x and one y correction per
// source frame, fractions of the frame size) at a source time. Pure; any
// thread.

#include <span>
#include <utility>

#include "zo/core/tick_time.h"

namespace rmt::media {

/// The correction at `sourceTicks`, scaled by `strength` clamped to [0, 1]:
/// linear between the two frames around the time, held at the ends. (0, 0)
/// when x has fewer than two entries, x and y differ in length, a rate term
/// is 0, the strength is not above 0 or one frame lasts under a tick.
std::pair<float, float> SampleStabilizationSeries(std::span<const float> x, std::span<const float> y,
                                                  zo::Rational frameRate, long long sourceTicks,
                                                  double strength);

/// SampleStabilizationSeries over a path's `x` and `y` sequences.
template <class Path>
std::pair<float, float> SampleStabilizationCorrection(const Path& path, zo::Rational frameRate,
                                                      long long sourceTicks, double strength) {
  return SampleStabilizationSeries(path.x, path.y, frameRate, sourceTicks, strength);
}

}  // namespace rmt::media
