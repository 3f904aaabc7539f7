#pragma once
// Moving clips along the timeline and between tracks, and placing copies of
// them. The commands move or copy exactly the clips given; transitions whose
// clips all travel to one other track go with them, and duplicated partners
// get a new shared link. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reelmint/project/clip_placement_commands.h"
#include "reelmint/project/transition.h"

namespace rmt::project {

class Track;

namespace commands {

struct ClipMove {
  uint64_t clipId = 0;
  uint64_t trackId = 0;  // 0 keeps the clip's own track
  bool newTrack = false;
};

enum class MoveMode : int32_t { Refuse = 0, Overwrite = 1, Insert = 2 };

// A crossfade for a clip about to land on [start, start + duration) of the
// track; duration 0 when the landing meets no single neighbour cleanly.
struct PlannedCrossfade {
  long long cut = 0;
  long long duration = 0;
  TransitionAlignment alignment = TransitionAlignment::Centered;
};
PlannedCrossfade PlanAutoCrossfade(const Track& track, uint64_t clipId, long long start, long long duration);

// "Move (Insert)" / "Move" unless `label` is given.
std::unique_ptr<zo::Command<Project>> MoveClipsTo(uint64_t sequenceId, std::vector<ClipMove> moves, long long delta,
                                                  MoveMode mode, std::optional<NewTrackRequest> newTracks,
                                                  bool crossfade, std::wstring label = {});
std::wstring MoveClipsToIssue(const Project& project, uint64_t sequenceId, const std::vector<ClipMove>& moves,
                              long long delta, MoveMode mode, const std::optional<NewTrackRequest>& newTracks,
                              bool crossfade);
std::unique_ptr<zo::Command<Project>> MoveClips(uint64_t sequenceId, std::vector<uint64_t> clipIds, long long delta,
                                                uint64_t trackId);

// "Duplicate (Insert)" / "Duplicate".
std::unique_ptr<zo::Command<Project>> DuplicateClipsTo(uint64_t sequenceId, std::vector<ClipMove> moves,
                                                       long long delta, MoveMode mode,
                                                       std::optional<NewTrackRequest> newTracks);
std::wstring DuplicateClipsToIssue(const Project& project, uint64_t sequenceId, const std::vector<ClipMove>& moves,
                                   long long delta, MoveMode mode, const std::optional<NewTrackRequest>& newTracks);
std::unique_ptr<zo::Command<Project>> DuplicateClips(uint64_t sequenceId, std::vector<uint64_t> clipIds,
                                                     long long delta, uint64_t trackId, MoveMode mode,
                                                     std::optional<NewTrackRequest> newTracks);

}  // namespace commands

}  // namespace rmt::project
