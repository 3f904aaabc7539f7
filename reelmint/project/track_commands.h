#pragma once
// Undoable edits of a sequence's tracks: their switches, height, scene-colour
// display, the active track of each kind, their order, adding and deleting.
//
// The factories never refuse and never look at the project; the checks run
// when the command is applied. Each command but the track adders has an Issue
// twin that answers, without changing anything, the sentence explaining why
// the command would be refused (empty when it would apply or have nothing to
// do). Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "reelmint/project/edit_bases.h"
#include "reelmint/project/project.h"
#include "zo/core/command.h"

namespace rmt::project {

// The switch SetTrackFlag sets.
enum class TrackFlag : int32_t {
  Enabled = 0,
  Locked = 1,
  SyncLocked = 2,
  Muted = 3,
  Soloed = 4,
  Targeted = 5,
};

namespace command_detail {

// A SequenceEdit that merges with the next height change of the same track,
// so that a drag of a track edge is one undo step.
class TrackHeightEdit : public SequenceEdit {
 public:
  TrackHeightEdit(std::wstring label, uint64_t sequenceId, uint64_t trackId, EditFunction edit);

  bool CoalesceWith(const zo::Command<Project>& next) override;

 private:
  uint64_t trackId_ = 0;
};

}  // namespace command_detail

namespace commands {

// "Show Scene Colors" / "Show Thumbnails"; video tracks only.
std::unique_ptr<zo::Command<Project>> SetTrackShowSceneColors(uint64_t sequenceId, uint64_t trackId, bool show);
std::wstring SetTrackShowSceneColorsIssue(const Project& project, uint64_t sequenceId, uint64_t trackId, bool show);

// "Set Track Height": the height is stored as given (callers bound it); a
// finite value is required.
std::unique_ptr<zo::Command<Project>> SetTrackHeight(uint64_t sequenceId, uint64_t trackId, float height);
std::wstring SetTrackHeightIssue(const Project& project, uint64_t sequenceId, uint64_t trackId, float height);

// "Set Active Track": the track becomes the active track of its kind.
std::unique_ptr<zo::Command<Project>> SetActiveTrack(uint64_t sequenceId, uint64_t trackId);
std::wstring SetActiveTrackIssue(const Project& project, uint64_t sequenceId, uint64_t trackId);

// One switch of one track; the label names the switch and its new state.
std::unique_ptr<zo::Command<Project>> SetTrackFlag(uint64_t sequenceId, uint64_t trackId, TrackFlag flag, bool on);
std::wstring SetTrackFlagIssue(const Project& project, uint64_t sequenceId, uint64_t trackId, TrackFlag flag,
                               bool on);

// "Enable Sync Lock" / "Disable Sync Lock" for the track, or with
// `allOfKind` for every audio track (named track audio) or every video and
// transcript track (otherwise).
std::unique_ptr<zo::Command<Project>> SetTrackSyncLock(uint64_t sequenceId, uint64_t trackId, bool on,
                                                       bool allOfKind);
std::wstring SetTrackSyncLockIssue(const Project& project, uint64_t sequenceId, uint64_t trackId, bool on,
                                   bool allOfKind);

// "Add Video Track" / "Add Transcript Track" / "Add Audio Track".
std::unique_ptr<zo::Command<Project>> AddTrack(uint64_t sequenceId, TrackKind kind);
// "Add A/V Track": a video track then an audio track, one undo step.
std::unique_ptr<zo::Command<Project>> AddTrackPair(uint64_t sequenceId);

// "Delete Track": never the only video or the only audio track, never a
// locked one. The track's clips and transitions go with it.
std::unique_ptr<zo::Command<Project>> RemoveTrack(uint64_t sequenceId, uint64_t trackId);
std::wstring RemoveTrackIssue(const Project& project, uint64_t sequenceId, uint64_t trackId);

// "Move Track": to `position` within its kind's list, clamped to the list.
std::unique_ptr<zo::Command<Project>> MoveTrack(uint64_t sequenceId, uint64_t trackId, int32_t position);
std::wstring MoveTrackIssue(const Project& project, uint64_t sequenceId, uint64_t trackId, int32_t position);

}  // namespace commands

}  // namespace rmt::project
