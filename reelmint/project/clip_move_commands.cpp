#include "reelmint/project/clip_move_commands.h"

#include <algorithm>
#include <climits>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "reelmint/project/commands_edit.h"
#include "reelmint/project/edit_helpers.h"

namespace rmt::project::commands {

namespace {

using command_detail::EditResult;

constexpr TransitionType kCrossDissolve{0};
constexpr TransitionType kConstantPower{55};

long long EndOf(long long start, long long duration) {
  long long end = 0;
  return command_detail::CheckedAdd(start, duration, &end) ? end : LLONG_MAX;
}

struct NewTracks {
  uint64_t first = 0;
  TrackKind firstKind = TrackKind::Video;
  uint64_t second = 0;
  TrackKind secondKind = TrackKind::Video;
};

NewTracks MakeNewTracks(Project& project, Sequence& sequence, const std::optional<NewTrackRequest>& request) {
  NewTracks made;
  if (!request) return made;
  if (Track* t = command_detail::InsertTrack(project, sequence, request->kind, request->index)) {
    made.first = t->Id();
    made.firstKind = request->kind;
  }
  if (request->withSecond) {
    if (Track* t = command_detail::InsertTrack(project, sequence, request->secondKind, request->secondIndex)) {
      made.second = t->Id();
      made.secondKind = request->secondKind;
    }
  }
  return made;
}

uint64_t NewTrackFor(const NewTracks& made, ClipKind kind) {
  if (made.first != 0 && command_detail::ClipKindFitsTrack(kind, made.firstKind)) return made.first;
  if (made.second != 0 && command_detail::ClipKindFitsTrack(kind, made.secondKind)) return made.second;
  return 0;
}

bool RequestValid(const std::vector<ClipMove>& moves, const std::optional<NewTrackRequest>& newTracks) {
  if (moves.empty()) return false;
  for (const ClipMove& m : moves) {
    if (m.newTrack && !newTracks) return false;
  }
  return !(newTracks && newTracks->withSecond && newTracks->secondKind == newTracks->kind);
}

struct Record {
  uint64_t sourceTrack = 0;
  uint64_t destination = 0;
  Clip clip;
};

// The destination track must exist, be unlocked and fit the clip.
bool DestinationOk(const Sequence& sequence, uint64_t trackId, ClipKind kind, std::wstring& reason) {
  const Track* track = sequence.FindTrack(trackId);
  if (track == nullptr) {
    reason = L"The destination track does not exist.";
    return false;
  }
  if (track->Fields().locked) {
    reason = L"Track \u201C" + track->Name() + L"\u201D is locked.";
    return false;
  }
  if (!command_detail::ClipKindFitsTrack(kind, track->Kind())) {
    reason = L"This kind of clip cannot go on track \u201C" + track->Name() + L"\u201D.";
    return false;
  }
  return true;
}

command_detail::ReasonedEditFunction MoveFunction(std::vector<ClipMove> moves, long long delta, MoveMode mode,
                                                  std::optional<NewTrackRequest> newTracks, bool crossfade) {
  return [=](Project& project, Sequence& sequence, std::wstring& reason) {
    const NewTracks made = MakeNewTracks(project, sequence, newTracks);
    std::vector<Record> records;
    for (const ClipMove& m : moves) {
      const Track* source = std::as_const(sequence).FindTrackOfClip(m.clipId);
      if (source == nullptr) {
        reason = L"A clip to move no longer exists.";
        return EditResult::Refused;
      }
      if (source->Fields().locked) {
        reason = L"A clip to move lies on a locked track.";
        return EditResult::Refused;
      }
      Record r{source->Id(), 0, *source->FindClip(m.clipId)};
      long long start = 0;
      if (!command_detail::CheckedAdd(r.clip.timelineStart, delta, &start) || start < 0 ||
          EndOf(start, r.clip.timelineDuration) == LLONG_MAX) {
        reason = L"The move would leave the timeline bounds.";
        return EditResult::Refused;
      }
      r.destination = m.newTrack ? NewTrackFor(made, r.clip.kind) : (m.trackId != 0 ? m.trackId : r.sourceTrack);
      if (r.destination == 0) {
        reason = L"None of the new tracks can hold this kind of clip.";
        return EditResult::Refused;
      }
      if (!DestinationOk(sequence, r.destination, r.clip.kind, reason)) return EditResult::Refused;
      records.push_back(std::move(r));
    }
    bool changed = delta != 0;
    std::unordered_map<uint64_t, uint64_t> destinationOf;
    for (const Record& r : records) {
      changed = changed || r.destination != r.sourceTrack;
      destinationOf[r.clip.id] = r.destination;
    }
    std::vector<std::pair<uint64_t, Transition>> travelling;
    for (Track* track : sequence.AllTracks()) {
      std::vector<uint64_t> leaving;
      for (const Transition& t : track->Transitions()) {
        uint64_t destination = 0;
        bool travels = t.outgoingClipId != 0 || t.incomingClipId != 0;
        for (uint64_t id : {t.outgoingClipId, t.incomingClipId}) {
          if (id == 0) continue;
          const auto found = destinationOf.find(id);
          if (found == destinationOf.end() || (destination != 0 && destination != found->second)) {
            travels = false;
            break;
          }
          destination = found->second;
        }
        if (travels && destination != track->Id()) {
          travelling.emplace_back(destination, t);
          leaving.push_back(t.id);
        }
      }
      for (uint64_t id : leaving) track->RemoveTransition(id);
    }
    for (const Record& r : records) sequence.FindTrack(r.sourceTrack)->Remove(r.clip.id);
    struct Crossfade {
      uint64_t trackId;
      PlannedCrossfade plan;
    };
    std::vector<Crossfade> crossfades;
    if (crossfade && mode == MoveMode::Overwrite) {
      for (const Record& r : records) {
        const PlannedCrossfade plan = PlanAutoCrossfade(*std::as_const(sequence).FindTrack(r.destination), r.clip.id,
                                                        r.clip.timelineStart + delta, r.clip.timelineDuration);
        if (plan.duration > 0) crossfades.push_back({r.destination, plan});
      }
    }
    if (mode == MoveMode::Insert) {
      long long earliest = LLONG_MAX;
      long long latest = LLONG_MIN;
      std::vector<uint64_t> destinations;
      for (const Record& r : records) {
        const long long start = r.clip.timelineStart + delta;
        earliest = std::min(earliest, start);
        latest = std::max(latest, EndOf(start, r.clip.timelineDuration));
        destinations.push_back(r.destination);
      }
      if (latest > earliest) {
        command_detail::InsertGapOnRippleTracks(project, sequence, destinations, earliest, latest - earliest);
      }
    }
    const zo::Rational rate = sequence.Fields().frameRate;
    for (Record& r : records) {
      Track* track = sequence.FindTrack(r.destination);
      if (track == nullptr) {
        reason = L"The destination track does not exist.";
        return EditResult::Refused;
      }
      r.clip.timelineStart += delta;
      if (mode == MoveMode::Overwrite) {
        track->Overwrite(r.clip, project.NextId(), rate);
      } else if (!track->Insert(r.clip)) {
        reason = L"The move has no room on track \u201C" + track->Name() + L"\u201D.";
        return EditResult::Refused;
      }
    }
    for (const auto& [trackId, copy] : travelling) {
      Track* track = sequence.FindTrack(trackId);
      const Clip* in = copy.incomingClipId != 0 ? std::as_const(*track).FindClip(copy.incomingClipId) : nullptr;
      const Clip* out = copy.outgoingClipId != 0 ? std::as_const(*track).FindClip(copy.outgoingClipId) : nullptr;
      long long cut = 0;
      if (in != nullptr && out != nullptr) {
        cut = in->timelineStart;
        if (EndOf(out->timelineStart, out->timelineDuration) != cut) continue;
      } else if (in != nullptr) {
        cut = in->timelineStart;
      } else if (out != nullptr) {
        cut = EndOf(out->timelineStart, out->timelineDuration);
      } else {
        continue;
      }
      if (!track->AddTransition(cut, copy.type, copy.duration, copy.alignment, copy.id)) continue;
      for (Transition& placed : track->EnsureUniqueTransitions()) {
        if (placed.id == copy.id) placed.CopyAuthoredLookFrom(copy);
      }
    }
    for (const Crossfade& c : crossfades) {
      Track* track = sequence.FindTrack(c.trackId);
      const TransitionType type = track->Kind() == TrackKind::Audio ? kConstantPower : kCrossDissolve;
      track->AddTransition(c.plan.cut, type, c.plan.duration, c.plan.alignment, project.NextId());
    }
    return changed || !crossfades.empty() ? EditResult::Applied : EditResult::NothingToDo;
  };
}

command_detail::ReasonedEditFunction DuplicateFunction(std::vector<ClipMove> moves, long long delta, MoveMode mode,
                                                       std::optional<NewTrackRequest> newTracks) {
  return [=](Project& project, Sequence& sequence, std::wstring& reason) {
    std::vector<Record> records;
    for (const ClipMove& m : moves) {
      const Track* source = std::as_const(sequence).FindTrackOfClip(m.clipId);
      if (source == nullptr) {
        reason = L"A clip to duplicate no longer exists.";
        return EditResult::Refused;
      }
      records.push_back({source->Id(), m.newTrack ? 0 : m.trackId, *source->FindClip(m.clipId)});
    }
    const NewTracks made = MakeNewTracks(project, sequence, newTracks);
    for (size_t k = 0; k < records.size(); ++k) {
      Record& r = records[k];
      if (moves[k].newTrack) {
        r.destination = NewTrackFor(made, r.clip.kind);
      } else if (r.destination == 0) {
        r.destination = r.sourceTrack;
      }
      long long start = 0;
      if (!command_detail::CheckedAdd(r.clip.timelineStart, delta, &start) || start < 0 ||
          EndOf(start, r.clip.timelineDuration) == LLONG_MAX) {
        reason = L"The duplicate would leave the timeline bounds.";
        return EditResult::Refused;
      }
    }
    if (mode == MoveMode::Overwrite) {
      for (const Record& r : records) {
        const long long a = r.clip.timelineStart + delta;
        const long long b = EndOf(a, r.clip.timelineDuration);
        for (const Record& o : records) {
          if (o.sourceTrack != r.destination) continue;
          if (a < EndOf(o.clip.timelineStart, o.clip.timelineDuration) && o.clip.timelineStart < b) {
            reason = L"The duplicate would land on a clip it was made from.";
            return EditResult::Refused;
          }
        }
      }
    }
    if (mode == MoveMode::Insert) {
      long long earliest = LLONG_MAX;
      long long latest = LLONG_MIN;
      std::vector<uint64_t> destinations;
      for (const Record& r : records) {
        const long long start = r.clip.timelineStart + delta;
        earliest = std::min(earliest, start);
        latest = std::max(latest, EndOf(start, r.clip.timelineDuration));
        destinations.push_back(r.destination);
      }
      if (latest > earliest) {
        command_detail::InsertGapOnRippleTracks(project, sequence, destinations, earliest, latest - earliest);
      }
    }
    std::unordered_map<uint64_t, int32_t> links;
    std::unordered_map<uint64_t, int32_t> groups;
    for (const Record& r : records) {
      if (r.clip.linkGroupId != 0) ++links[r.clip.linkGroupId];
      if (r.clip.groupId != 0) ++groups[r.clip.groupId];
    }
    std::unordered_map<uint64_t, uint64_t> newIdOf;
    std::vector<Clip> copies;
    for (Record& r : records) {
      if (r.destination == 0) {
        reason = L"None of the new tracks can hold this kind of clip.";
        return EditResult::Refused;
      }
      if (!DestinationOk(sequence, r.destination, r.clip.kind, reason)) return EditResult::Refused;
      Clip copy = r.clip;
      copy.id = project.NextId();
      copy.timelineStart += delta;
      newIdOf[r.clip.id] = copy.id;
      for (Effect& e : copy.effects) e.id = project.NextId();
      copies.push_back(std::move(copy));
    }
    std::unordered_map<uint64_t, uint64_t> freshLinks;
    std::unordered_map<uint64_t, uint64_t> freshGroups;
    auto fresh = [&](std::unordered_map<uint64_t, uint64_t>& table, const std::unordered_map<uint64_t, int32_t>& counts,
                     uint64_t old) -> uint64_t {
      if (old == 0) return 0;
      const auto c = counts.find(old);
      if (c == counts.end() || c->second < 2) return 0;
      auto [it, inserted] = table.try_emplace(old, 0);
      if (inserted) it->second = project.NextId();
      return it->second;
    };
    const zo::Rational rate = sequence.Fields().frameRate;
    for (size_t k = 0; k < copies.size(); ++k) {
      Clip& copy = copies[k];
      copy.linkGroupId = fresh(freshLinks, links, copy.linkGroupId);
      copy.groupId = fresh(freshGroups, groups, copy.groupId);
      if (copy.graphicHostId != 0) {
        const auto host = newIdOf.find(copy.graphicHostId);
        copy.graphicHostId = host == newIdOf.end() ? 0 : host->second;
      }
      Track* track = sequence.FindTrack(records[k].destination);
      if (mode == MoveMode::Overwrite) {
        track->Overwrite(copy, project.NextId(), rate);
      } else if (!track->Insert(copy)) {
        reason = L"The duplicate has no room on track \u201C" + track->Name() + L"\u201D.";
        return EditResult::Refused;
      }
    }
    return EditResult::Applied;
  };
}

std::vector<ClipMove> MovesFor(const std::vector<uint64_t>& clipIds, uint64_t trackId, bool newTrack) {
  std::vector<ClipMove> moves;
  for (uint64_t id : clipIds) moves.push_back({id, clipIds.size() == 1 ? trackId : 0, newTrack});
  return moves;
}

}  // namespace

PlannedCrossfade PlanAutoCrossfade(const Track& track, uint64_t clipId, long long start, long long duration) {
  PlannedCrossfade none;
  if (duration <= 0) return none;
  const long long end = EndOf(start, duration);
  const Clip* only = nullptr;
  int overlaps = 0;
  const auto [from, to] = track.ClipRange(start, end);
  for (size_t k = from; k < to; ++k) {
    const Clip& c = track.ClipAtPosition(k);
    if (c.id == clipId) continue;
    ++overlaps;
    only = &c;
  }
  if (overlaps != 1) return none;
  const long long otherEnd = EndOf(only->timelineStart, only->timelineDuration);
  if (only->timelineStart < start && otherEnd > start && otherEnd <= end) {
    return {start, otherEnd - start, TransitionAlignment::StartAtCut};
  }
  if (only->timelineStart >= start && only->timelineStart < end && otherEnd > end) {
    return {end, end - only->timelineStart, TransitionAlignment::EndAtCut};
  }
  return none;
}

std::unique_ptr<zo::Command<Project>> MoveClipsTo(uint64_t sequenceId, std::vector<ClipMove> moves, long long delta,
                                                  MoveMode mode, std::optional<NewTrackRequest> newTracks,
                                                  bool crossfade, std::wstring label) {
  if (!RequestValid(moves, newTracks)) return nullptr;
  const bool namesTrack = std::any_of(moves.begin(), moves.end(), [](const ClipMove& m) {
    return m.trackId != 0 || m.newTrack;
  });
  if (delta == 0 && !namesTrack) return nullptr;
  if (label.empty()) label = mode == MoveMode::Insert ? L"Move (Insert)" : L"Move";
  return command_detail::MakeReasonedEdit(std::move(label), sequenceId,
                                          MoveFunction(std::move(moves), delta, mode, std::move(newTracks), crossfade),
                                          true);
}

std::wstring MoveClipsToIssue(const Project& project, uint64_t sequenceId, const std::vector<ClipMove>& moves,
                              long long delta, MoveMode mode, const std::optional<NewTrackRequest>& newTracks,
                              bool crossfade) {
  if (!RequestValid(moves, newTracks)) return L"The move request is incomplete.";
  return command_detail::EditIssue(project, sequenceId, MoveFunction(moves, delta, mode, newTracks, crossfade));
}

std::unique_ptr<zo::Command<Project>> MoveClips(uint64_t sequenceId, std::vector<uint64_t> clipIds, long long delta,
                                                uint64_t trackId) {
  if (clipIds.empty()) return nullptr;
  return MoveClipsTo(sequenceId, MovesFor(clipIds, trackId, false), delta, MoveMode::Refuse, std::nullopt, false);
}

std::unique_ptr<zo::Command<Project>> DuplicateClipsTo(uint64_t sequenceId, std::vector<ClipMove> moves,
                                                       long long delta, MoveMode mode,
                                                       std::optional<NewTrackRequest> newTracks) {
  if (!RequestValid(moves, newTracks)) return nullptr;
  std::wstring label = mode == MoveMode::Insert ? L"Duplicate (Insert)" : L"Duplicate";
  return command_detail::MakeReasonedEdit(std::move(label), sequenceId,
                                          DuplicateFunction(std::move(moves), delta, mode, std::move(newTracks)), true);
}

std::wstring DuplicateClipsToIssue(const Project& project, uint64_t sequenceId, const std::vector<ClipMove>& moves,
                                   long long delta, MoveMode mode, const std::optional<NewTrackRequest>& newTracks) {
  if (!RequestValid(moves, newTracks)) return L"The duplicate request is incomplete.";
  return command_detail::EditIssue(project, sequenceId, DuplicateFunction(moves, delta, mode, newTracks));
}

std::unique_ptr<zo::Command<Project>> DuplicateClips(uint64_t sequenceId, std::vector<uint64_t> clipIds,
                                                     long long delta, uint64_t trackId, MoveMode mode,
                                                     std::optional<NewTrackRequest> newTracks) {
  if (clipIds.empty()) return nullptr;
  const bool newTrack = newTracks.has_value();
  return DuplicateClipsTo(sequenceId, MovesFor(clipIds, trackId, newTrack), delta, mode, std::move(newTracks));
}

}  // namespace rmt::project::commands
