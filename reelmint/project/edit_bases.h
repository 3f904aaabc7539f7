#pragma once
// The two bases of nearly every undoable change to the video project.
//
// SequenceEdit runs an edit function over one sequence and keeps that
// sequence's editable content before and after; undo and redo put a snapshot
// back. Snapshots hold track handles and shared blocks, so they cost in
// proportion to the number of tracks, never to the clips.
//
// ProjectEdit runs an edit function over the whole project and keeps the
// project handle before and after (one reference count each).
//
// Neither calls the edit function again after the first Apply. Restores keep
// live state the command did not touch (live_state.h). A failed edit is put
// back whole, except that a ProjectEdit's id counter keeps the higher value
// so ids it handed out are never handed out again.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "reelmint/project/param_id.h"
#include "reelmint/project/playback_changes.h"
#include "reelmint/project/project.h"
#include "reelmint/project/sequence.h"
#include "zo/core/command.h"

namespace rmt::project::command_detail {

enum class EditResult : int32_t {
  Refused = 0,      // put back; the command is not kept
  Applied = 1,
  NothingToDo = 2,  // put back; the push reports nothing to do
};

// Writes a refusal's sentence for the caller and answers Refused; a null
// reason is allowed where nobody asks why.
inline EditResult Refuse(std::wstring& reason, std::wstring sentence) {
  reason = std::move(sentence);
  return EditResult::Refused;
}
inline EditResult Refuse(std::wstring* reason, std::wstring sentence) {
  if (reason != nullptr) *reason = std::move(sentence);
  return EditResult::Refused;
}

class SequenceEdit : public zo::Command<Project>, public PlaybackScopedCommand {
 public:
  using EditFunction = std::function<EditResult(Project&, Sequence&)>;

  // The sequence content that undo and redo exchange.
  struct Snapshot {
    Sequence::TrackList videoTracks;
    Sequence::TrackList transcriptTracks;
    Sequence::TrackList audioTracks;
    CowPtr<Sequence::MarkerList> markers;
    CowPtr<Sequence::TranscriptGroupList> transcriptGroups;
    ActiveTracks activeTracks;
    std::wstring transcriptLocale;
    SequenceCaptions captions;
    std::optional<TranscriptRules> readingRules;
    long long inPoint = kNoMark;
    long long outPoint = kNoMark;
    long long workAreaIn = kNoMark;
    long long workAreaOut = kNoMark;
  };

  SequenceEdit(std::wstring label, uint64_t sequenceId, EditFunction edit,
               bool affectsDerivedOutput);

  const std::wstring& Label() const override { return label_; }
  bool Apply(Project& project) override;
  bool Revert(Project& project) override;
  bool NothingToDo() const override { return nothingToDo_; }
  bool AffectsDerivedOutput() const override { return affectsDerivedOutput_; }
  uint64_t MemoryCost() const override;
  PlaybackChangeSet PlaybackChanges() const override { return playbackChanges_; }
  // The one clip this command edits, or 0 when it is not limited to one.
  virtual uint64_t PlaybackClipId() const { return 0; }

  Snapshot Capture(const Sequence& sequence) const;
  static void Restore(Sequence& sequence, const Snapshot& snapshot);
  // Restores `target`; `other` is the snapshot the history believes the
  // sequence is in now. Track choices changed since then stay live.
  void RestoreThroughHistory(Sequence& sequence, const Snapshot& target,
                             const Snapshot& other) const;
  // What editing the PlaybackClipId clip changes in the sequence as it is.
  PlaybackChangeSet ClipPlaybackChanges(const Sequence& sequence) const;

  uint64_t SequenceId() const { return sequenceId_; }

 protected:
  PlaybackChangeSet playbackChanges_;
  std::wstring label_;
  uint64_t sequenceId_ = 0;
  EditFunction edit_;
  bool applied_ = false;
  bool nothingToDo_ = false;
  bool affectsDerivedOutput_ = true;
  Snapshot before_;
  Snapshot after_;
};

// The SequenceEdit that sets one parameter of one clip. Successive edits of
// the same clip, parameter and time coalesce into one step.
class ParameterEdit : public SequenceEdit {
 public:
  ParameterEdit(std::wstring label, uint64_t sequenceId, uint64_t clipId, ParamId parameter,
                long long time, EditFunction edit);

  bool CoalesceWith(const zo::Command<Project>& next) override;
  uint64_t PlaybackClipId() const override { return clipId_; }

 private:
  uint64_t clipId_ = 0;
  ParamId parameter_ = ParamId::PositionX;
  long long time_ = 0;
};

// Puts `target` in place of `project` as undo and redo do: the id counter
// keeps the higher of the two values (capped, never below the target's own),
// and track choices and media facts that changed outside the edit since
// `left` (the state the history believes it is leaving) stay live.
void RestoreWholeProject(Project& project, const Project& target, const Project& left);

class ProjectEdit : public zo::Command<Project> {
 public:
  using EditFunction = std::function<EditResult(Project&)>;

  struct Snapshot {
    Project project;
  };

  ProjectEdit(std::wstring label, EditFunction edit, bool affectsDerivedOutput);

  const std::wstring& Label() const override { return label_; }
  bool Apply(Project& project) override;
  bool Revert(Project& project) override;
  bool NothingToDo() const override { return nothingToDo_; }
  bool AffectsDerivedOutput() const override { return affectsDerivedOutput_; }

  void RestoreThroughHistory(Project& project, const Snapshot& target,
                             const Snapshot& other) const;

 protected:
  std::wstring label_;
  EditFunction edit_;
  bool applied_ = false;
  bool nothingToDo_ = false;
  bool affectsDerivedOutput_ = true;
  Snapshot before_;
  Snapshot after_;
};

}  // namespace rmt::project::command_detail
