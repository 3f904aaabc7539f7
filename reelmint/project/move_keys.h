#pragma once
// Shared steps of the moves that key an effect's parameters over a clip:
// rounding eased sample times to ticks. Internal to the move code.

#include <cmath>
#include <limits>

namespace rmt::project::detail {

// `ticks` rounded to the nearest tick, halves away from zero, saturated to
// the signed 64-bit range (a NaN gives 0).
inline long long RoundTicks(double ticks) {
  if (std::isnan(ticks)) return 0;
  constexpr double kHigh = 9223372036854774784.0;  // the largest double below 2^63
  if (ticks >= kHigh) return std::numeric_limits<long long>::max();
  if (ticks <= -kHigh) return std::numeric_limits<long long>::min();
  return std::llround(ticks);
}

}  // namespace rmt::project::detail
