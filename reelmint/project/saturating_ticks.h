#pragma once
// Tick sums and differences that stop at the signed 64-bit limits instead of
// wrapping, for the edit primitives of tracks and their transitions.

#include <climits>

namespace rmt::project {

inline long long SaturatingAdd(long long a, long long b) {
  long long sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? LLONG_MAX : LLONG_MIN;
}

inline long long SaturatingSub(long long a, long long b) {
  long long difference = 0;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? LLONG_MAX : LLONG_MIN;
}

}  // namespace rmt::project
