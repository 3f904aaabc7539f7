#include "zo/audio/meter_ballistics.h"

#include <algorithm>
#include <cmath>

namespace zo::audio {
namespace {

// Decays a linear value at `rate` dB/s over `seconds`; single precision except
// for rate x time, which is formed in double and then rounded.
float Decay(float value, float rate, double seconds, float floorDb) {
  if (!(value > 0.0f) || !std::isfinite(value)) return 0.0f;
  const float db = std::clamp(20.0f * std::log10(value), floorDb, 0.0f);
  if (db <= floorDb) return 0.0f;
  const float fall = static_cast<float>(static_cast<double>(rate) * seconds);
  return std::pow(10.0f, std::max(db - fall, floorDb) / 20.0f);
}

}  // namespace

bool MeterChannelState::Advance(double step, const MeterBallistics& ballistics, int rangeDb) {
  if (!(step > 0.0) || !std::isfinite(step)) return false;
  const float floorDb = -static_cast<float>(rangeDb);
  const float oldLevel = level;
  const float oldPeak = peak;

  level = Decay(level, ballistics.levelFallDbPerSecond, step, floorDb);
  double remaining = step;
  if (hold > 0.0) {
    const double used = std::min(step, hold);
    hold -= used;
    remaining = step - used;
  }
  if (remaining > 0.0) peak = Decay(peak, ballistics.peakFallDbPerSecond, remaining, floorDb);
  if (peak < level) peak = level;
  return level != oldLevel || peak != oldPeak;
}

}  // namespace zo::audio
