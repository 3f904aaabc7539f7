#include "reelmint/project/title_animation_window.h"

#include <algorithm>
#include <climits>

#include "reelmint/project/title_animation.h"

namespace rmt::project {
namespace {

long long SaturatingAdd(long long a, long long b) {
  long long sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? LLONG_MAX : LLONG_MIN;
  return sum;
}

}  // namespace

std::pair<long long, long long> ResolveTitleAnimationWindow(const TitleAnimation& animation,
                                                            long long clipDuration) {
  const long long start = animation.begin;
  if (animation.end > start) return {start, animation.end};
  if (animation.entranceDuration > 0) return {start, SaturatingAdd(start, animation.entranceDuration)};
  return {start, std::max(SaturatingAdd(start, 1), clipDuration)};
}

}  // namespace rmt::project
