#include "reelmint/project/slow_shutter_timing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rmt::project {

namespace {

constexpr int kMaxSamples = 16;
constexpr long long kMax = std::numeric_limits<long long>::max();
constexpr long long kMin = std::numeric_limits<long long>::min();

// Saturating a + b for the sample walk near the ends of the tick range.
long long AddClamped(long long a, long long b) {
  long long sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? kMax : kMin;
  return sum;
}

long long MulClamped(long long a, long long b) {
  long long product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return (a < 0) != (b < 0) ? kMin : kMax;
  return product;
}

}  // namespace

int SlowShutterFrameCount(int shutterIndex, double frameRate) {
  // Written as a negated comparison so that NaN takes the fallback.
  if (!(frameRate >= 1.0)) frameRate = 30.0;
  const int index = std::clamp(shutterIndex, 0, static_cast<int>(kSlowShutterSeconds.size()) - 1);
  const double n = std::round(frameRate * kSlowShutterSeconds[static_cast<size_t>(index)]);
  if (n < 2.0) return 1;
  if (n > kMaxSamples) return kMaxSamples;
  return static_cast<int>(n);
}

int CollectSlowShutterSampleTimes(long long time, long long frameDuration, long long firstTime,
                                  long long lastTime, int frameCount, bool holdBlocks, long long* out,
                                  int capacity) {
  if (out == nullptr || capacity < 1) return 0;
  const long long upper = std::max(lastTime, firstTime);
  if (frameDuration < 1 || frameCount < 2) {
    out[0] = time < firstTime ? firstTime : std::min(time, upper);
    return 1;
  }
  const int n = std::min({frameCount, capacity, kMaxSamples});
  long long start = 0;
  if (holdBlocks) {
    start = MulClamped(MulClamped(time / frameDuration / n, n), frameDuration);
  } else {
    start = AddClamped(time, -MulClamped(frameDuration, n - 1));
  }
  int written = 0;
  for (int j = 0; j < n; ++j) {
    long long s = AddClamped(start, MulClamped(j, frameDuration));
    if (s < firstTime) {
      s = firstTime;
    } else if (s > upper) {
      s = upper;
    }
    if (std::find(out, out + written, s) == out + written) out[written++] = s;
  }
  return written;
}

}  // namespace rmt::project
