#include "reelmint/engine/playback_preparation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "reelmint/engine/program_frame_queue.h"
#include "zo/core/tick_time.h"

namespace rmt::engine {

namespace {
constexpr long long kQuarterSecond = 63'504'000'000;
}  // namespace

long long PreparationStepTicks(const zo::Rational& frameRate) {
  return std::max<long long>(zo::FrameToTicks(1, frameRate), 1);
}

long long PlaybackPreparationTarget(long long startTicks, long long step, const ProgramPlaybackHint& hint,
                                    uint64_t runDepth, long long duration) {
  constexpr long long kMax = std::numeric_limits<long long>::max();
  constexpr long long kMin = std::numeric_limits<long long>::min();
  step = std::max<long long>(step, 1);
  double speed = std::isfinite(hint.rate) ? std::fabs(hint.rate) : 1.0;
  speed = std::max(speed, 0.01);
  const double wanted = std::ceil(speed * static_cast<double>(kQuarterSecond) / static_cast<double>(step));
  // The largest count whose span still fits in 64 bits.
  const uint64_t fitting = static_cast<uint64_t>(kMax / step);
  uint64_t frames = wanted >= 1.0 ? static_cast<uint64_t>(std::min(wanted, 1.8e19)) : 1;
  frames = std::min<uint64_t>(frames, std::max<uint64_t>(runDepth, 1));
  frames = std::min<uint64_t>(frames, fitting);
  const long long span = step * static_cast<long long>(frames);
  const bool loopActive = hint.loop && hint.loopStart < hint.loopEnd;

  if (hint.rate < 0) {
    const long long floor = loopActive ? hint.loopStart : 0;
    if (startTicks < kMin + span) return floor;
    return std::max(startTicks - span, floor);
  }
  const long long limit = loopActive ? hint.loopEnd : duration;
  if (startTicks < limit) {
    if (startTicks > kMax - span) return limit;
    const long long target = startTicks + span;
    return target >= limit ? limit : target;
  }
  return startTicks > kMax - span ? kMax : startTicks + span;
}

}  // namespace rmt::engine
