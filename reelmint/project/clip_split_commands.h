#pragma once
// The add edit ("Split") and the fade length command.
//
// The resolvers decide, without changing anything, which clips a split at a
// time would cut; the commands resolve again on the sequence as it is when
// they apply, then cut. A clip is cut only when the cut time lies strictly
// inside it. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reelmint/project/edit_bases.h"
#include "reelmint/project/project.h"
#include "zo/core/command.h"

namespace rmt::project::commands {

struct AddEditTarget {
  uint64_t clipId = 0;
  uint64_t trackId = 0;
  uint64_t linkGroupId = 0;

  bool operator==(const AddEditTarget&) const = default;
};

struct AddEditTargeting {
  long long cutTime = 0;  // the requested time moved down to its frame's start
  std::vector<AddEditTarget> targets;
  bool linkedOnLockedTrack = false;
  bool targetOnLockedTrack = false;
};

// The clips under the cut on every unlocked qualifying track: all tracks, or
// `trackId` when not 0, else the targeted tracks.
AddEditTargeting ResolveAddEditTargets(const Sequence& sequence, long long time, uint64_t trackId, bool allTracks,
                                       bool includeLinked);
// The given clips that the cut lies inside (a clip on a locked track is taken
// and flagged).
AddEditTargeting ResolveAddEditOnClips(const Sequence& sequence, long long time, const std::vector<uint64_t>& clipIds,
                                       bool includeLinked);
// Cuts the targets; refused (with a sentence in `reason` when given) on a
// locked flag, no target, or a clip that cannot be cut.
command_detail::EditResult ApplyAddEditCuts(Project& project, Sequence& sequence, const AddEditTargeting& targeting,
                                            std::wstring* reason = nullptr);

// "Split". Never refused by the factory.
std::unique_ptr<zo::Command<Project>> AddEdit(uint64_t sequenceId, long long time, uint64_t trackId, bool allTracks,
                                              bool includeLinked);
std::wstring AddEditIssue(const Project& project, uint64_t sequenceId, long long time, uint64_t trackId,
                          bool allTracks, bool includeLinked);
// "Split" on the given clips; no command for an empty list.
std::unique_ptr<zo::Command<Project>> AddEditOnClips(uint64_t sequenceId, long long time,
                                                     std::vector<uint64_t> clipIds, bool includeLinked);
std::wstring AddEditOnClipsIssue(const Project& project, uint64_t sequenceId, long long time,
                                 const std::vector<uint64_t>& clipIds, bool includeLinked);

// "Fade In" / "Fade Out": the fade's length, clamped to 0 .. duration minus
// the other fade.
std::unique_ptr<zo::Command<Project>> SetClipFade(uint64_t sequenceId, uint64_t clipId, bool fadeIn,
                                                  long long length);
std::wstring SetClipFadeIssue(const Project& project, uint64_t sequenceId, uint64_t clipId, bool fadeIn,
                              long long length);

}  // namespace rmt::project::commands
