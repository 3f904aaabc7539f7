#include "reelmint/project/playback_changes.h"

#include <algorithm>

namespace rmt::project {

void PlaybackChangeSet::Merge(const PlaybackChangeSet& other) {
  if (everything) return;
  if (other.everything || other.ranges.size() > kMaxPlaybackRanges) {
    everything = true;
    ranges.clear();
    return;
  }
  for (PlaybackChangeRange r : other.ranges) {
    // Joining can make r reach a range it did not reach before, so the scan
    // starts again after every join.
    for (size_t i = 0; i < ranges.size();) {
      const PlaybackChangeRange& a = ranges[i];
      if (a.sequenceId == r.sequenceId && a.end >= r.start && r.end >= a.start) {
        r.start = std::min(a.start, r.start);
        r.end = std::max(a.end, r.end);
        ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(i));
        i = 0;
      } else {
        ++i;
      }
    }
    if (ranges.size() == kMaxPlaybackRanges) {
      everything = true;
      ranges.clear();
      return;
    }
    ranges.push_back(r);
  }
}

}  // namespace rmt::project
