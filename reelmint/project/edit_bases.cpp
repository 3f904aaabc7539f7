#include "reelmint/project/edit_bases.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "reelmint/project/edited_tracks.h"
#include "reelmint/project/live_state.h"
#include "reelmint/project/saturating_ticks.h"

namespace rmt::project::command_detail {
namespace {

constexpr uint64_t kIdCounterCap = kProjectIdCeiling;
// Beyond this many transitions on the clip's track the whole sequence is
// reported rather than scanned.
constexpr size_t kMaxScannedTransitions = 256;
constexpr uint64_t kSequenceEditBaseCost = 640;
constexpr uint64_t kBytesPerReservedRange = 24;

// Makes the project unique and raises its counter to `counter`, capped, so
// that ids handed out since are never handed out again.
void KeepHigherIdCounter(Project& project, uint64_t counter) {
  Project::Data& data = project.EnsureUnique();
  data.idCounter = std::max(data.idCounter, std::min(counter, kIdCounterCap));
}

// The tracks of a snapshot, for SettleEditedTracks.
std::vector<const Track*> SnapshotTracks(const SequenceEdit::Snapshot& snapshot) {
  std::vector<const Track*> tracks;
  tracks.reserve(snapshot.videoTracks.size() + snapshot.transcriptTracks.size() + snapshot.audioTracks.size());
  for (const Sequence::TrackList* list : {&snapshot.videoTracks, &snapshot.transcriptTracks, &snapshot.audioTracks}) {
    for (const Track& track : *list) tracks.push_back(&track);
  }
  return tracks;
}

// True when nothing outside sequence `sequenceId` differs from `entry` and
// the sequence's selection names no id issued since: the ids handed out by a
// failed edit then live nowhere and may be handed out again.
bool OnlySequenceChanged(const Project& project, const Project& entry, uint64_t sequenceId) {
  const Project::Data& now = project.Fields();
  const Project::Data& was = entry.Fields();
  if (!now.media.SharesWith(was.media) || !now.mediaById.SharesWith(was.mediaById) ||
      !now.mediaByPath.SharesWith(was.mediaByPath) || !now.graphicDefinitions.SharesWith(was.graphicDefinitions) ||
      !now.captionStyles.SharesWith(was.captionStyles) || !now.bins.SharesWith(was.bins)) {
    return false;
  }
  const Project::SequenceList& sequences = *now.sequences;
  const Project::SequenceList& previous = *was.sequences;
  if (sequences.size() != previous.size()) return false;
  for (size_t i = 0; i < sequences.size(); ++i) {
    if (sequences[i].Id() != previous[i].Id()) return false;
    if (sequences[i].Id() == sequenceId) {
      for (uint64_t id : sequences[i].Fields().selection) {
        if (id > was.idCounter) return false;
      }
    } else if (!sequences[i].SharesDataWith(previous[i])) {
      return false;
    }
  }
  return true;
}

PlaybackChangeSet Everything() {
  PlaybackChangeSet set;
  set.everything = true;
  return set;
}

PlaybackChangeSet OneRange(PlaybackChangeRange range) {
  PlaybackChangeSet set;
  set.ranges.push_back(range);
  return set;
}

}  // namespace

// --- SequenceEdit ---

SequenceEdit::SequenceEdit(std::wstring label, uint64_t sequenceId, EditFunction edit,
                           bool affectsDerivedOutput)
    : playbackChanges_(Everything()),
      label_(std::move(label)),
      sequenceId_(sequenceId),
      edit_(std::move(edit)),
      affectsDerivedOutput_(affectsDerivedOutput) {}

uint64_t SequenceEdit::MemoryCost() const {
  return kSequenceEditBaseCost + kBytesPerReservedRange * playbackChanges_.ranges.capacity();
}

bool SequenceEdit::Apply(Project& project) {
  nothingToDo_ = false;
  Sequence* sequence = project.FindSequence(sequenceId_);
  if (sequence == nullptr) return false;
  if (applied_) {
    RestoreThroughHistory(*sequence, after_, before_);
    return true;
  }
  // The project as the edit found it, taken before the sequence is reached
  // for editing so that every later write copies away from it.
  const Project entry = project;
  sequence = project.FindSequence(sequenceId_);
  before_ = Capture(*sequence);
  playbackChanges_ = ClipPlaybackChanges(*sequence);
  EditResult result = edit_ ? edit_(project, *sequence) : EditResult::Refused;
  // The edit function may have grown the sequence list; find the sequence
  // again rather than trusting the old address.
  sequence = project.FindSequence(sequenceId_);
  if (sequence == nullptr) return false;
  if (result == EditResult::Applied) {
    // Only the tracks the edit changed can break the rules; the sequence
    // kept them before.
    if (!SettleEditedTracks(*sequence, SnapshotTracks(before_))) {
      Restore(*sequence, before_);
      // A refused edit publishes no id: when nothing else took one of the
      // ids it handed out, the counter goes back too.
      if (project.IdCounter() > entry.IdCounter() && OnlySequenceChanged(project, entry, sequenceId_)) {
        project.EnsureUnique().idCounter = entry.IdCounter();
      }
      return false;
    }
    playbackChanges_.Merge(ClipPlaybackChanges(*sequence));
    after_ = Capture(*sequence);
    applied_ = true;
    return true;
  }
  Restore(*sequence, before_);
  nothingToDo_ = result == EditResult::NothingToDo;
  return false;
}

bool SequenceEdit::Revert(Project& project) {
  Sequence* sequence = project.FindSequence(sequenceId_);
  if (sequence == nullptr) return false;
  RestoreThroughHistory(*sequence, before_, after_);
  return true;
}

SequenceEdit::Snapshot SequenceEdit::Capture(const Sequence& sequence) const {
  const Sequence::Data& data = sequence.Fields();
  Snapshot snapshot;
  snapshot.videoTracks = data.videoTracks;
  snapshot.transcriptTracks = data.transcriptTracks;
  snapshot.audioTracks = data.audioTracks;
  snapshot.markers = data.markers;
  snapshot.transcriptGroups = data.transcriptGroups;
  snapshot.activeTracks = data.activeTracks;
  snapshot.transcriptLocale = data.transcriptLocale;
  snapshot.captions = data.captions;
  snapshot.readingRules = data.readingRules;
  snapshot.inPoint = data.inPoint;
  snapshot.outPoint = data.outPoint;
  snapshot.workAreaIn = data.workAreaIn;
  snapshot.workAreaOut = data.workAreaOut;
  return snapshot;
}

void SequenceEdit::Restore(Sequence& sequence, const Snapshot& snapshot) {
  Sequence::Data& data = sequence.EnsureUnique();
  data.videoTracks = snapshot.videoTracks;
  data.transcriptTracks = snapshot.transcriptTracks;
  data.audioTracks = snapshot.audioTracks;
  data.markers = snapshot.markers;
  data.transcriptGroups = snapshot.transcriptGroups;
  data.activeTracks = snapshot.activeTracks;
  data.transcriptLocale = snapshot.transcriptLocale;
  data.captions = snapshot.captions;
  data.readingRules = snapshot.readingRules;
  data.inPoint = snapshot.inPoint;
  data.outPoint = snapshot.outPoint;
  data.workAreaIn = std::max(snapshot.workAreaIn, 0LL);
  data.workAreaOut = std::max(snapshot.workAreaOut, data.workAreaIn);
}

void SequenceEdit::RestoreThroughHistory(Sequence& sequence, const Snapshot& target,
                                         const Snapshot& other) const {
  // Three whole sequences for the live-state rule: the live one as it is, the
  // recorded one (the live sequence with `other` written in) and the restored
  // one. Only track handles are copied.
  Sequence live = sequence;
  Sequence recorded = sequence;
  Restore(recorded, other);
  Restore(sequence, target);
  KeepLiveTrackChoices(sequence, recorded, live);
}

PlaybackChangeSet SequenceEdit::ClipPlaybackChanges(const Sequence& sequence) const {
  uint64_t clipId = PlaybackClipId();
  if (clipId == 0) return Everything();
  const PlaybackChangeRange whole = PlaybackChangeRange::WholeSequence(sequenceId_);
  const Track* track = sequence.FindTrackOfClip(clipId);
  const Clip* clip = track != nullptr ? track->FindClip(clipId) : nullptr;
  if (clip == nullptr || track->Transitions().size() > kMaxScannedTransitions) {
    return OneRange(whole);
  }
  long long start = clip->timelineStart;
  long long end = SaturatingAdd(start, clip->timelineDuration);
  for (const Transition& transition : track->Transitions()) {
    if (transition.outgoingClipId != clipId && transition.incomingClipId != clipId) continue;
    long long transitionStart = transition.Start();
    start = std::min(start, transitionStart);
    end = std::max(end, SaturatingAdd(transitionStart, transition.duration));
  }
  if (end > start) return OneRange({sequenceId_, start, end});
  return OneRange(whole);
}

// --- ParameterEdit ---

ParameterEdit::ParameterEdit(std::wstring label, uint64_t sequenceId, uint64_t clipId,
                             ParamId parameter, long long time, EditFunction edit)
    : SequenceEdit(std::move(label), sequenceId, std::move(edit), true),
      clipId_(clipId),
      parameter_(parameter),
      time_(time) {}

bool ParameterEdit::CoalesceWith(const zo::Command<Project>& next) {
  const auto* other = dynamic_cast<const ParameterEdit*>(&next);
  if (other == nullptr || other->clipId_ != clipId_ || other->parameter_ != parameter_ ||
      other->time_ != time_) {
    return false;
  }
  after_ = other->after_;
  playbackChanges_.Merge(other->playbackChanges_);
  applied_ = true;
  return true;
}

// --- ProjectEdit ---

ProjectEdit::ProjectEdit(std::wstring label, EditFunction edit, bool affectsDerivedOutput)
    : label_(std::move(label)), edit_(std::move(edit)), affectsDerivedOutput_(affectsDerivedOutput) {}

bool ProjectEdit::Apply(Project& project) {
  nothingToDo_ = false;
  if (applied_) {
    RestoreThroughHistory(project, after_, before_);
    return true;
  }
  before_.project = project;
  EditResult result = edit_ ? edit_(project) : EditResult::Refused;
  if (result == EditResult::Applied && project.CheckInvariants()) {
    after_.project = project;
    applied_ = true;
    return true;
  }
  const uint64_t handedOut = project.IdCounter();
  project = before_.project;
  KeepHigherIdCounter(project, handedOut);
  if (result != EditResult::Applied) nothingToDo_ = result == EditResult::NothingToDo;
  return false;
}

bool ProjectEdit::Revert(Project& project) {
  RestoreThroughHistory(project, before_, after_);
  return true;
}

void ProjectEdit::RestoreThroughHistory(Project& project, const Snapshot& target,
                                        const Snapshot& other) const {
  RestoreWholeProject(project, target.project, other.project);
}

void RestoreWholeProject(Project& project, const Project& target, const Project& left) {
  Project live = project;
  project = target;
  KeepHigherIdCounter(project, live.IdCounter());
  KeepLiveTrackChoices(project, left, live);
  KeepLiveOperationalMedia(project, left, live);
}

}  // namespace rmt::project::command_detail
