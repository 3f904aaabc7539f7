#include "reelmint/project/track_commands.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "reelmint/project/commands_edit.h"

namespace rmt::project {

namespace command_detail {

TrackHeightEdit::TrackHeightEdit(std::wstring label, uint64_t sequenceId, uint64_t trackId, EditFunction edit)
    : SequenceEdit(std::move(label), sequenceId, std::move(edit), false), trackId_(trackId) {}

bool TrackHeightEdit::CoalesceWith(const zo::Command<Project>& next) {
  const auto* other = dynamic_cast<const TrackHeightEdit*>(&next);
  if (other == nullptr || other->trackId_ != trackId_) return false;
  after_ = other->after_;
  playbackChanges_.Merge(other->playbackChanges_);
  applied_ = true;
  return true;
}

}  // namespace command_detail

namespace commands {

namespace {

using command_detail::EditResult;
using command_detail::Refuse;
using command_detail::ReasonedEditFunction;

constexpr const wchar_t* kNoTrack = L"The track no longer exists.";
constexpr const wchar_t* kLocked = L"The track is locked.";

std::unique_ptr<zo::Command<Project>> Make(std::wstring label, uint64_t sequenceId, ReasonedEditFunction edit,
                                           bool affectsDerivedOutput) {
  return command_detail::MakeReasonedEdit(std::move(label), sequenceId, std::move(edit), affectsDerivedOutput);
}

ReasonedEditFunction SceneColorsFunction(uint64_t trackId, bool show) {
  return [=](Project&, Sequence& sequence, std::wstring& reason) {
    Track* track = sequence.FindTrack(trackId);
    if (track == nullptr) return Refuse(reason, kNoTrack);
    if (track->Kind() != TrackKind::Video) return Refuse(reason, L"Only video tracks show scene colors.");
    if (track->Fields().showSceneColors == show) return EditResult::NothingToDo;
    track->EnsureUnique().showSceneColors = show;
    return EditResult::Applied;
  };
}

ReasonedEditFunction HeightFunction(uint64_t trackId, float height) {
  return [=](Project&, Sequence& sequence, std::wstring& reason) {
    if (!std::isfinite(height)) return Refuse(reason, L"The track height is not a number.");
    Track* track = sequence.FindTrack(trackId);
    if (track == nullptr) return Refuse(reason, kNoTrack);
    if (track->Fields().height == height) return EditResult::NothingToDo;
    track->EnsureUnique().height = height;
    return EditResult::Applied;
  };
}

ReasonedEditFunction ActiveFunction(uint64_t trackId) {
  return [=](Project&, Sequence& sequence, std::wstring& reason) {
    const Track* track = sequence.FindTrack(trackId);
    if (track == nullptr) return Refuse(reason, kNoTrack);
    if (track->Fields().locked) return Refuse(reason, kLocked);
    ActiveTracks& active = sequence.EnsureUnique().activeTracks;
    uint64_t& slot = track->Kind() == TrackKind::Audio        ? active.audio
                     : track->Kind() == TrackKind::Transcript ? active.transcript
                                                              : active.video;
    if (slot == trackId) return EditResult::NothingToDo;
    slot = trackId;
    return EditResult::Applied;
  };
}

ReasonedEditFunction FlagFunction(uint64_t trackId, TrackFlag flag, bool on) {
  return [=](Project&, Sequence& sequence, std::wstring& reason) {
    Track* track = sequence.FindTrack(trackId);
    if (track == nullptr) return Refuse(reason, kNoTrack);
    const Track::Data& f = track->Fields();
    switch (flag) {
      case TrackFlag::Locked: {
        if (f.locked == on && (!f.locked || !f.targeted)) return EditResult::NothingToDo;
        Track::Data& d = track->EnsureUnique();
        d.locked = on;
        if (on) d.targeted = false;
        sequence.NormalizeActiveTracks();
        return EditResult::Applied;
      }
      case TrackFlag::Targeted: {
        if (on && f.locked) return Refuse(reason, kLocked);
        if (f.targeted == on) return EditResult::NothingToDo;
        track->EnsureUnique().targeted = on;
        return EditResult::Applied;
      }
      case TrackFlag::Enabled:
      case TrackFlag::SyncLocked:
      case TrackFlag::Muted:
      case TrackFlag::Soloed: {
        bool Track::Data::*field = flag == TrackFlag::Enabled      ? &Track::Data::enabled
                                   : flag == TrackFlag::SyncLocked ? &Track::Data::syncLocked
                                   : flag == TrackFlag::Muted      ? &Track::Data::muted
                                                                   : &Track::Data::soloed;
        if (f.*field == on) return EditResult::NothingToDo;
        track->EnsureUnique().*field = on;
        return EditResult::Applied;
      }
    }
    return Refuse(reason, L"The track switch is unknown.");
  };
}

ReasonedEditFunction SyncLockFunction(uint64_t trackId, bool on, bool allOfKind) {
  return [=](Project&, Sequence& sequence, std::wstring& reason) {
    const Track* named = sequence.FindTrack(trackId);
    if (named == nullptr) return Refuse(reason, kNoTrack);
    std::vector<Track*> chosen;
    if (!allOfKind) {
      chosen.push_back(sequence.FindTrack(trackId));
    } else {
      const bool audio = named->Kind() == TrackKind::Audio;
      for (Track* track : sequence.AllTracks()) {
        if ((track->Kind() == TrackKind::Audio) == audio) chosen.push_back(track);
      }
    }
    bool changed = false;
    for (Track* track : chosen) {
      if (track->Fields().syncLocked == on) continue;
      track->EnsureUnique().syncLocked = on;
      changed = true;
    }
    return changed ? EditResult::Applied : EditResult::NothingToDo;
  };
}

ReasonedEditFunction RemoveFunction(uint64_t trackId) {
  return [=](Project&, Sequence& sequence, std::wstring& reason) {
    const Track* found = sequence.FindTrack(trackId);
    if (found == nullptr) return Refuse(reason, kNoTrack);
    if (found->Fields().locked) return Refuse(reason, kLocked);
    const TrackKind kind = found->Kind();
    Sequence::TrackList& tracks = sequence.TracksOfKind(kind);
    if (kind != TrackKind::Transcript && tracks.size() < 2) {
      return Refuse(reason, kind == TrackKind::Audio ? L"A sequence keeps at least one audio track."
                                                     : L"A sequence keeps at least one video track.");
    }
    auto at = std::find_if(tracks.begin(), tracks.end(), [&](const Track& t) { return t.Id() == trackId; });
    if (at == tracks.end()) return Refuse(reason, kNoTrack);
    tracks.erase(at);
    SequenceCaptions& captions = sequence.EnsureUnique().captions;
    if (captions.sourceTrack == trackId) captions.sourceTrack = 0;
    sequence.NormalizeActiveTracks();
    return EditResult::Applied;
  };
}

ReasonedEditFunction MoveFunction(uint64_t trackId, int32_t position) {
  return [=](Project&, Sequence& sequence, std::wstring& reason) {
    const Track* found = sequence.FindTrack(trackId);
    if (found == nullptr) return Refuse(reason, kNoTrack);
    if (found->Fields().locked) return Refuse(reason, kLocked);
    Sequence::TrackList& tracks = sequence.TracksOfKind(found->Kind());
    const auto from = static_cast<size_t>(sequence.IndexInKind(trackId));
    const size_t to = position < 0 ? 0 : std::min(static_cast<size_t>(position), tracks.size() - 1);
    if (from == to) return EditResult::NothingToDo;
    Track moving = tracks[from];
    tracks.erase(tracks.begin() + static_cast<std::ptrdiff_t>(from));
    tracks.insert(tracks.begin() + static_cast<std::ptrdiff_t>(to), std::move(moving));
    return EditResult::Applied;
  };
}

ReasonedEditFunction AddFunction(std::vector<TrackKind> kinds) {
  return [kinds = std::move(kinds)](Project& project, Sequence& sequence, std::wstring& reason) {
    for (TrackKind kind : kinds) {
      if (command_detail::AppendTrack(project, sequence, kind) == nullptr) {
        return Refuse(reason, L"The track kind is unknown.");
      }
    }
    return EditResult::Applied;
  };
}

const wchar_t* FlagLabel(TrackFlag flag, bool on) {
  switch (flag) {
    case TrackFlag::Enabled: return on ? L"Enable Track" : L"Disable Track";
    case TrackFlag::Locked: return on ? L"Lock Track" : L"Unlock Track";
    case TrackFlag::SyncLocked: return on ? L"Enable Sync Lock" : L"Disable Sync Lock";
    case TrackFlag::Muted: return on ? L"Mute Track" : L"Unmute Track";
    case TrackFlag::Soloed: return on ? L"Solo Track" : L"Unsolo Track";
    case TrackFlag::Targeted: return on ? L"Target Track" : L"Untarget Track";
  }
  return L"Set Track";
}

}  // namespace

std::unique_ptr<zo::Command<Project>> SetTrackShowSceneColors(uint64_t sequenceId, uint64_t trackId, bool show) {
  return Make(show ? L"Show Scene Colors" : L"Show Thumbnails", sequenceId, SceneColorsFunction(trackId, show),
              false);
}

std::wstring SetTrackShowSceneColorsIssue(const Project& project, uint64_t sequenceId, uint64_t trackId, bool show) {
  return command_detail::EditIssue(project, sequenceId, SceneColorsFunction(trackId, show));
}

std::unique_ptr<zo::Command<Project>> SetTrackHeight(uint64_t sequenceId, uint64_t trackId, float height) {
  ReasonedEditFunction reasoned = HeightFunction(trackId, height);
  command_detail::SequenceEdit::EditFunction plain = [reasoned](Project& project, Sequence& sequence) {
    std::wstring reason;
    return reasoned(project, sequence, reason);
  };
  return std::make_unique<command_detail::TrackHeightEdit>(L"Set Track Height", sequenceId, trackId,
                                                           std::move(plain));
}

std::wstring SetTrackHeightIssue(const Project& project, uint64_t sequenceId, uint64_t trackId, float height) {
  return command_detail::EditIssue(project, sequenceId, HeightFunction(trackId, height));
}

std::unique_ptr<zo::Command<Project>> SetActiveTrack(uint64_t sequenceId, uint64_t trackId) {
  return Make(L"Set Active Track", sequenceId, ActiveFunction(trackId), false);
}

std::wstring SetActiveTrackIssue(const Project& project, uint64_t sequenceId, uint64_t trackId) {
  return command_detail::EditIssue(project, sequenceId, ActiveFunction(trackId));
}

std::unique_ptr<zo::Command<Project>> SetTrackFlag(uint64_t sequenceId, uint64_t trackId, TrackFlag flag, bool on) {
  return Make(FlagLabel(flag, on), sequenceId, FlagFunction(trackId, flag, on), flag == TrackFlag::Enabled);
}

std::wstring SetTrackFlagIssue(const Project& project, uint64_t sequenceId, uint64_t trackId, TrackFlag flag,
                               bool on) {
  return command_detail::EditIssue(project, sequenceId, FlagFunction(trackId, flag, on));
}

std::unique_ptr<zo::Command<Project>> SetTrackSyncLock(uint64_t sequenceId, uint64_t trackId, bool on,
                                                       bool allOfKind) {
  return Make(on ? L"Enable Sync Lock" : L"Disable Sync Lock", sequenceId, SyncLockFunction(trackId, on, allOfKind),
              false);
}

std::wstring SetTrackSyncLockIssue(const Project& project, uint64_t sequenceId, uint64_t trackId, bool on,
                                   bool allOfKind) {
  return command_detail::EditIssue(project, sequenceId, SyncLockFunction(trackId, on, allOfKind));
}

std::unique_ptr<zo::Command<Project>> AddTrack(uint64_t sequenceId, TrackKind kind) {
  const wchar_t* label = kind == TrackKind::Video        ? L"Add Video Track"
                         : kind == TrackKind::Transcript ? L"Add Transcript Track"
                                                         : L"Add Audio Track";
  // Any kind but video and transcript is an audio track, as the label says.
  const TrackKind added = kind == TrackKind::Video || kind == TrackKind::Transcript ? kind : TrackKind::Audio;
  return Make(label, sequenceId, AddFunction({added}), false);
}

std::unique_ptr<zo::Command<Project>> AddTrackPair(uint64_t sequenceId) {
  return Make(L"Add A/V Track", sequenceId, AddFunction({TrackKind::Video, TrackKind::Audio}), false);
}

std::unique_ptr<zo::Command<Project>> RemoveTrack(uint64_t sequenceId, uint64_t trackId) {
  return Make(L"Delete Track", sequenceId, RemoveFunction(trackId), true);
}

std::wstring RemoveTrackIssue(const Project& project, uint64_t sequenceId, uint64_t trackId) {
  return command_detail::EditIssue(project, sequenceId, RemoveFunction(trackId));
}

std::unique_ptr<zo::Command<Project>> MoveTrack(uint64_t sequenceId, uint64_t trackId, int32_t position) {
  return Make(L"Move Track", sequenceId, MoveFunction(trackId, position), true);
}

std::wstring MoveTrackIssue(const Project& project, uint64_t sequenceId, uint64_t trackId, int32_t position) {
  return command_detail::EditIssue(project, sequenceId, MoveFunction(trackId, position));
}

}  // namespace commands

}  // namespace rmt::project
