#include "reelmint/project/time_effect_timing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

#include "zo/core/curve.h"

namespace rmt::project {

int StepRateHoldFrames(double frameRate, double rate) {
  // Written as negated comparisons so that NaN takes the fallback.
  if (!(frameRate >= 1.0)) frameRate = 24.0;
  if (!(rate >= 1.0)) rate = 1.0;
  if (rate >= frameRate) return 1;
  // An infinite frame rate must not reach the integer conversion.
  const double frames = std::min(std::round(frameRate / rate), static_cast<double>(INT_MAX));
  return frames < 2.0 ? 1 : static_cast<int>(frames);
}

long long StepRateHeldTime(long long time, long long frameDuration, int holdFrames) {
  if (frameDuration < 1 || holdFrames < 2) return time;
  const long long t = std::max(time, 0LL);
  long long frame = t / frameDuration;
  frame = frame / holdFrames * holdFrames;
  return frame * frameDuration;
}

long long FrameHoldHeldTime(long long time, long long duration, bool holdEnd, const zo::Curve& holds) {
  const long long last = duration > 1 ? duration - 1 : 0;
  const auto& keys = holds.keys;
  if (keys.empty()) return holdEnd ? last : 0;
  const long long t = std::max(time, 0LL);
  long long chosen = 0;
  if (holdEnd) {
    const auto it = std::lower_bound(keys.begin(), keys.end(), t,
                                     [](const zo::Keyframe& key, long long v) { return key.time < v; });
    if (it == keys.end()) return last;
    chosen = it->time;
  } else {
    const auto it = std::upper_bound(keys.begin(), keys.end(), t,
                                     [](long long v, const zo::Keyframe& key) { return v < key.time; });
    if (it == keys.begin()) return 0;
    chosen = std::prev(it)->time;
  }
  return std::clamp(chosen, 0LL, last);
}

}  // namespace rmt::project
