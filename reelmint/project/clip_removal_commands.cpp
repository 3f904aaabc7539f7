#include "reelmint/project/clip_removal_commands.h"

#include <algorithm>
#include <map>
#include <unordered_set>
#include <utility>

#include "reelmint/project/commands_edit.h"
#include "reelmint/project/edit_helpers.h"

namespace rmt::project::commands {

namespace {

using command_detail::EditResult;
using command_detail::TrackShift;

long long EndOf(const Clip& clip) {
  long long end = 0;
  return command_detail::CheckedAdd(clip.timelineStart, clip.timelineDuration, &end) ? end : LLONG_MAX;
}

// One closing-up step of a ripple delete. Each removed clip keeps its own
// track entry, so every named track closes exactly the holes made on it; the
// sync-locked tracks that were not named move by the widest hole of the
// event, from its latest point.
struct RippleEvent {
  struct Entry {
    uint64_t trackId = 0;
    long long point = 0;
    long long length = 0;
  };
  long long point = 0;
  uint64_t linkGroupId = 0;
  uint64_t groupId = 0;
  std::vector<Entry> entries;

  long long Span() const {
    std::map<uint64_t, long long> perTrack;
    for (const Entry& e : entries) perTrack[e.trackId] += e.length;
    long long span = 0;
    for (const auto& [id, length] : perTrack) span = std::max(span, length);
    return span;
  }
};

// Applies the shifts latest point first, checking each on the sequence as it
// then is.
EditResult ApplyShifts(Sequence& sequence, std::vector<TrackShift> shifts, std::wstring& reason) {
  std::stable_sort(shifts.begin(), shifts.end(), [](const TrackShift& a, const TrackShift& b) { return a.at > b.at; });
  for (const TrackShift& shift : shifts) {
    std::wstring issue = command_detail::TrackShiftIssue(sequence, shift);
    if (!issue.empty()) {
      reason = std::move(issue);
      return EditResult::Refused;
    }
    command_detail::ApplyTrackShift(sequence, shift);
  }
  return EditResult::Applied;
}

command_detail::ReasonedEditFunction RemoveClipsFunction(std::vector<uint64_t> clipIds, DeleteMode mode) {
  return [clipIds = std::move(clipIds), mode](Project&, Sequence& sequence, std::wstring& reason) {
    const bool extract = mode == DeleteMode::Extract;
    const long long frame = command_detail::OneFrameTicks(sequence.Fields().frameRate);
    std::unordered_set<uint64_t> seen;
    std::vector<std::pair<uint64_t, uint64_t>> removals;  // (track, clip)
    std::vector<RippleEvent> events;
    for (uint64_t clipId : clipIds) {
      if (!seen.insert(clipId).second) continue;
      const Track* track = std::as_const(sequence).FindTrackOfClip(clipId);
      if (track == nullptr || track->Fields().locked) continue;
      const Clip& clip = *track->FindClip(clipId);
      removals.emplace_back(track->Id(), clipId);
      if (!extract) continue;
      const long long end = EndOf(clip);
      RippleEvent* match = nullptr;
      for (RippleEvent& event : events) {
        const bool linked = clip.linkGroupId != 0 && clip.linkGroupId == event.linkGroupId;
        const bool grouped = clip.groupId != 0 && clip.groupId == event.groupId;
        const long long distance = event.point > end ? event.point - end : end - event.point;
        if (linked || grouped || distance < frame) {
          match = &event;
          break;
        }
      }
      if (match == nullptr) {
        events.push_back({end, clip.linkGroupId, clip.groupId, {}});
        match = &events.back();
      }
      match->point = std::max(match->point, end);
      if (match->linkGroupId == 0) match->linkGroupId = clip.linkGroupId;
      if (match->groupId == 0) match->groupId = clip.groupId;
      match->entries.push_back({track->Id(), end, clip.timelineDuration});
    }
    if (removals.empty()) {
      reason = L"None of the clips can be removed: they are missing or on locked tracks.";
      return EditResult::Refused;
    }
    for (const auto& [trackId, clipId] : removals) sequence.FindTrack(trackId)->Remove(clipId);
    if (!extract) return EditResult::Applied;

    std::vector<TrackShift> shifts;
    for (const RippleEvent& event : events) {
      std::unordered_set<uint64_t> named;
      for (const RippleEvent::Entry& e : event.entries) {
        named.insert(e.trackId);
        shifts.push_back({e.trackId, e.point, -e.length, 0});
      }
      const long long span = event.Span();
      for (uint64_t id : command_detail::RippleTrackSet(sequence, {})) {
        if (named.count(id) == 0) shifts.push_back({id, event.point, -span, 0});
      }
    }
    return ApplyShifts(sequence, std::move(shifts), reason);
  };
}

command_detail::ReasonedEditFunction RemoveRangeFunction(long long start, long long end, DeleteMode mode,
                                                         std::vector<uint64_t> trackIds) {
  return [=](Project& project, Sequence& sequence, std::wstring& reason) {
    const zo::Rational rate = sequence.Fields().frameRate;
    if (!command_detail::UsableFrameRate(rate)) {
      reason = L"The sequence has no usable frame rate.";
      return EditResult::Refused;
    }
    const long long from = start < 0 ? 0 : command_detail::SnapDownToFrame(start, rate);
    const long long to = end < 0 ? 0 : command_detail::SnapDownToFrame(end, rate);
    if (from >= to) {
      reason = L"The range to remove is empty.";
      return EditResult::Refused;
    }
    std::vector<uint64_t> set;
    const std::unordered_set<uint64_t> named(trackIds.begin(), trackIds.end());
    for (const Track* track : std::as_const(sequence).AllTracks()) {
      const Track::Data& f = track->Fields();
      if (f.locked) continue;
      if (trackIds.empty() ? f.targeted : named.count(f.id) != 0) set.push_back(f.id);
    }
    if (set.empty()) return EditResult::NothingToDo;
    if (!command_detail::SplitDirectAt(project, sequence, set, from) ||
        !command_detail::SplitDirectAt(project, sequence, set, to)) {
      reason = L"A track changed while the range was being cut.";
      return EditResult::Refused;
    }
    bool removed = false;
    bool materialAfter = false;
    for (uint64_t id : set) {
      Track* track = sequence.FindTrack(id);
      std::vector<uint64_t> inside;
      for (size_t k = 0; k < track->ClipCount(); ++k) {
        const Clip& clip = track->ClipAtPosition(k);
        if (clip.timelineStart >= from && EndOf(clip) <= to) inside.push_back(clip.id);
        if (clip.timelineStart >= to) materialAfter = true;
      }
      for (uint64_t clipId : inside) removed = track->Remove(clipId) || removed;
    }
    if (mode == DeleteMode::Extract) {
      if (!removed && !materialAfter) return EditResult::NothingToDo;
      std::wstring issue = command_detail::RippleShiftIssue(sequence, set, to, from - to, {});
      if (!issue.empty()) {
        reason = std::move(issue);
        return EditResult::Refused;
      }
      command_detail::ShiftRippleTracks(sequence, set, to, from - to, {});
      return EditResult::Applied;
    }
    return removed ? EditResult::Applied : EditResult::NothingToDo;
  };
}

command_detail::ReasonedEditFunction DeleteGapFunction(uint64_t trackId, long long start, long long end) {
  return [=](Project&, Sequence& sequence, std::wstring& reason) {
    const Track* track = std::as_const(sequence).FindTrack(trackId);
    if (track == nullptr) {
      reason = L"The track no longer exists.";
      return EditResult::Refused;
    }
    if (track->Fields().locked) {
      reason = L"The track is locked.";
      return EditResult::Refused;
    }
    const auto gap = start >= 0 && start < end ? track->BoundedGapAt(start) : std::nullopt;
    if (!gap || gap->first != start || gap->second != end) {
      reason = L"There is no gap exactly there.";
      return EditResult::Refused;
    }
    const long long length = end - start;
    std::vector<TrackShift> shifts{{trackId, end, -length, 0}};
    for (const Track* other : std::as_const(sequence).AllTracks()) {
      const Track::Data& f = other->Fields();
      if (f.id == trackId || f.locked || !f.syncLocked) continue;
      // Closing the gap on a sync-locked track with material inside it would
      // push that material into what lies before; leaving the track alone
      // would put it out of step. Either way the user must decide.
      if (!other->IsRangeFree(start, length, 0)) {
        reason = L"Track \u201C" + f.name +
                 L"\u201D is sync-locked and has material inside the gap, so closing the gap would put it out of sync.";
        return EditResult::Refused;
      }
      shifts.push_back({f.id, end, -length, 0});
    }
    return ApplyShifts(sequence, std::move(shifts), reason);
  };
}

std::wstring OrDefault(std::wstring label, const wchar_t* fallback) {
  return label.empty() ? std::wstring(fallback) : std::move(label);
}

}  // namespace

std::unique_ptr<zo::Command<Project>> RemoveClips(uint64_t sequenceId, std::vector<uint64_t> clipIds,
                                                  DeleteMode mode, std::wstring label) {
  if (clipIds.empty()) return nullptr;
  std::wstring text = OrDefault(std::move(label), mode == DeleteMode::Extract ? L"Ripple Delete" : L"Clear");
  return command_detail::MakeReasonedEdit(std::move(text), sequenceId, RemoveClipsFunction(std::move(clipIds), mode),
                                          true);
}

std::wstring RemoveClipsIssue(const Project& project, uint64_t sequenceId, const std::vector<uint64_t>& clipIds,
                              DeleteMode mode) {
  if (clipIds.empty()) return L"No clips were chosen.";
  return command_detail::EditIssue(project, sequenceId, RemoveClipsFunction(clipIds, mode));
}

std::unique_ptr<zo::Command<Project>> RemoveRange(uint64_t sequenceId, long long start, long long end,
                                                  DeleteMode mode, std::vector<uint64_t> trackIds,
                                                  std::wstring label) {
  std::wstring text = OrDefault(std::move(label), mode == DeleteMode::Extract ? L"Extract" : L"Lift");
  return command_detail::MakeReasonedEdit(std::move(text), sequenceId,
                                          RemoveRangeFunction(start, end, mode, std::move(trackIds)), true);
}

std::wstring RemoveRangeIssue(const Project& project, uint64_t sequenceId, long long start, long long end,
                              DeleteMode mode, const std::vector<uint64_t>& trackIds) {
  return command_detail::EditIssue(project, sequenceId, RemoveRangeFunction(start, end, mode, trackIds));
}

std::unique_ptr<zo::Command<Project>> DeleteGap(uint64_t sequenceId, uint64_t trackId, long long start,
                                                long long end) {
  return command_detail::MakeReasonedEdit(L"Delete Gap", sequenceId, DeleteGapFunction(trackId, start, end), true);
}

std::wstring DeleteGapIssue(const Project& project, uint64_t sequenceId, uint64_t trackId, long long start,
                            long long end) {
  return command_detail::EditIssue(project, sequenceId, DeleteGapFunction(trackId, start, end));
}

}  // namespace rmt::project::commands
