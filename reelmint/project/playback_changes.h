#pragma once
// What an undoable command changed for playback, so that cached previews are
// thrown away only where needed.
//
// A set is either "everything" (every sequence may have changed anywhere; no
// ranges) or at most kMaxPlaybackRanges ranges, where ranges of one sequence
// never overlap or touch. A set that would need more becomes everything.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rmt::project {

inline constexpr size_t kMaxPlaybackRanges = 64;

struct PlaybackChangeRange {
  uint64_t sequenceId = 0;
  long long start = 0;  // ticks
  long long end = 0;

  // The range that stands for the whole sequence.
  static PlaybackChangeRange WholeSequence(uint64_t sequenceId) {
    return {sequenceId, LLONG_MIN, LLONG_MAX};
  }
  bool operator==(const PlaybackChangeRange&) const = default;
};

struct PlaybackChangeSet {
  bool everything = false;
  std::vector<PlaybackChangeRange> ranges;

  // Adds another set's changes to this one, joining overlapping or touching
  // ranges of one sequence.
  void Merge(const PlaybackChangeSet& other);
};

// Implemented by commands that can say what they changed for playback; a
// command that does not counts as having changed everything.
class PlaybackScopedCommand {
 public:
  virtual ~PlaybackScopedCommand() = default;
  virtual PlaybackChangeSet PlaybackChanges() const = 0;
};

}  // namespace rmt::project
