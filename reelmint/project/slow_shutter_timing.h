#pragma once
// Which source frames a Slow Shutter blends into one picture. Times are
// signed tick counts; pure functions, any thread.

#include <array>

namespace rmt::project {

/// The exposure of each "Shutter" option in seconds, in option order.
inline constexpr std::array<double, 6> kSlowShutterSeconds{1.0 / 30, 1.0 / 15, 1.0 / 8,
                                                           1.0 / 4,  1.0 / 2,  1.0};

/// How many source frames one exposure spans, 1 to 16. `shutterIndex` is
/// the rounded "Shutter" value (clamped to the options); a frame rate below
/// 1 (or not a number) counts as 30.
int SlowShutterFrameCount(int shutterIndex, double frameRate);

/// Writes the distinct source times to blend, ascending, into `out` (at most
/// `capacity` and 16) and returns how many. Samples are clamped into
/// [firstTime, max(lastTime, firstTime)]. `holdBlocks` ("Hold") gives every
/// frame of a block of `frameCount` frames the same samples; otherwise
/// ("Roll") the window ends at `time`. A frame duration below 1 or a count
/// below 2 gives the one clamped time; a null array or capacity below 1
/// gives 0.
int CollectSlowShutterSampleTimes(long long time, long long frameDuration, long long firstTime,
                                  long long lastTime, int frameCount, bool holdBlocks, long long* out,
                                  int capacity);

}  // namespace rmt::project
