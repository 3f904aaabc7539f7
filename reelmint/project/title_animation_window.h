#pragma once
// The window in which a title animation makes its entrance, in clip time.

#include <utility>

namespace rmt::project {

struct TitleAnimation;

// (start, end): start is `begin`; end is `end` when it lies after `begin`,
// else `begin` + `entranceDuration` when that is at least 1 tick, else the
// larger of `begin` + 1 and `clipDuration` (the whole clip by default). Sums
// saturate at the 64-bit limits.
std::pair<long long, long long> ResolveTitleAnimationWindow(const TitleAnimation& animation,
                                                            long long clipDuration);

}  // namespace rmt::project
