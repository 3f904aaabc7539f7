#pragma once
// Small builders shared by the project tests.

#include <cstdint>
#include <filesystem>
#include <string>

#include "reelmint/project/project.h"

namespace rmt::project::testing {

inline constexpr long long kSecond = zo::kTicksPerSecond;

inline Clip MakeClip(uint64_t id, ClipKind kind, uint64_t sourceId, long long start, long long duration) {
  Clip c;
  c.id = id;
  c.kind = kind;
  c.sourceId = sourceId;
  c.timelineStart = start;
  c.timelineDuration = duration;
  c.sourceIn = 0;
  c.sourceOut = duration;
  return c;
}

inline MediaItem MakeMedia(const std::filesystem::path& path, uint64_t id = 0) {
  MediaItem item;
  item.id = id;
  item.path = path;
  item.videoStreams = 1;
  item.audioStreams = 1;
  item.duration = 10 * kSecond;
  item.width = 1920;
  item.height = 1080;
  return item;
}

// The first track of `kind` of the project's sequence `sequenceId`, for
// editing.
inline Track& TrackOf(Project& project, uint64_t sequenceId, TrackKind kind, size_t index = 0) {
  return project.FindSequence(sequenceId)->TracksOfKind(kind)[index];
}

}  // namespace rmt::project::testing
