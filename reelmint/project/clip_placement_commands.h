#pragma once
// Putting new clips on the timeline: the placement engine every placing edit
// uses (ApplyPlacements) and the undoable AddClips / AddClip around it.
//
// ApplyPlacements checks every placement (track present and unlocked, kind
// fits the track, no nesting loop, times that do not overflow), snaps the
// starts down to the frame grid, opens one gap over all placements in insert
// mode on the destination and sync-locked tracks, links the clips, frames
// the pictures and then inserts or overwrites each clip. Refusals come with
// a sentence. Main thread only, inside an edit function.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "reelmint/project/project.h"
#include "reelmint/project/visualization_style.h"
#include "zo/core/command.h"

namespace rmt::project {

// Any value other than Insert behaves as Overwrite.
enum class EditMode : int32_t { Overwrite = 0, Insert = 1 };

namespace commands {

// One clip to put on the timeline.
struct ClipPlacement {
  uint64_t trackId = 0;  // ignored when newTrack is set
  Clip clip;             // id 0 asks for a fresh id
  bool newTrack = false;
  int32_t newTrackIndex = -1;  // entry of NewTrackRequest::tracks; -1 none
};

// The destination tracks to create before the clips are placed.
struct NewTrackRequest {
  TrackKind kind = TrackKind::Video;
  TrackKind secondKind = TrackKind::Audio;
  bool withSecond = false;
  int32_t index = -1;
  int32_t secondIndex = -1;
  // When not empty, one new track per entry, named by newTrackIndex.
  std::vector<std::pair<TrackKind, int32_t>> tracks;
};

// The timeline duration a source range of `media` takes: 5 s for a still
// image within its length, the looped length of an animated image (5 s when
// it loops for ever, at most 1000 plays), else the range itself; 0 for an
// empty range.
long long MediaPlacementDuration(const MediaItem& media, long long sourceIn, long long sourceOut);

// The clips of `media`'s range [sourceIn, sourceOut) at `time` (0 when
// negative): its video (stream `stream` when a single video stream is asked
// for, else stream 0), or for sound-only media a music visualisation of
// `visualization`'s style, on the video track; then its audio (the asked
// stream, every stream with `allAudioStreams`, else the interpretation's
// default) on the audio track. A track is given by a non-zero id or its
// new-track flag. A `stream` of 0 or more selects one stream of
// `streamKind` (Video or Audio; any other kind places nothing) and leaves
// out the other kind. Empty when nothing can be placed.
std::vector<ClipPlacement> MakePlacements(const MediaItem& media, long long sourceIn, long long sourceOut,
                                          long long time, uint64_t videoTrackId, uint64_t audioTrackId,
                                          bool videoOnNewTrack, bool audioOnNewTrack,
                                          std::optional<VisualizationStyle> visualization, int stream,
                                          ClipKind streamKind, bool allAudioStreams);

// Places the clips; false refuses the whole edit (with a sentence in
// `reason` when given). The placements are updated in place (snapped starts,
// durations, link groups, fresh ids).
bool ApplyPlacements(Project& project, Sequence& sequence, std::vector<ClipPlacement>& placements, EditMode mode,
                     bool linkSameSource, bool linkAll, std::wstring* reason = nullptr);

// "Add Track and Clip" with new tracks, else "Insert" or "Overwrite", unless
// `label` is given. No command for an empty or malformed request.
std::unique_ptr<zo::Command<Project>> AddClips(uint64_t sequenceId, std::vector<ClipPlacement> placements,
                                               EditMode mode, bool linkSameSource,
                                               std::optional<NewTrackRequest> newTracks, std::wstring label = {},
                                               bool linkAll = false);
std::wstring AddClipsIssue(const Project& project, uint64_t sequenceId, const std::vector<ClipPlacement>& placements,
                           EditMode mode, bool linkSameSource, const std::optional<NewTrackRequest>& newTracks,
                           bool linkAll = false);

// One clip on an existing track, unlinked, labelled by the mode.
std::unique_ptr<zo::Command<Project>> AddClip(uint64_t sequenceId, uint64_t trackId, Clip clip, EditMode mode);

}  // namespace commands

}  // namespace rmt::project
