// Slip and slide, declared in clip_trim_commands.h.

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <unordered_set>
#include <utility>

#include "reelmint/project/clip_trim_commands.h"
#include "reelmint/project/commands_edit.h"
#include "reelmint/project/edit_helpers.h"

namespace rmt::project::commands {

namespace {

using command_detail::CheckedAdd;
using command_detail::EditResult;

std::vector<uint64_t> SortedUnique(std::vector<uint64_t> ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

long long EndOf(const Clip& c) {
  long long end = 0;
  return CheckedAdd(c.timelineStart, c.timelineDuration, &end) ? end : LLONG_MAX;
}

bool SourceFits(const Project& project, const Clip& c) {
  if (c.sourceIn < 0 || c.sourceIn >= c.sourceOut) return false;
  const long long known = project.KnownSourceDurationFor(c);
  return known <= 0 || known >= c.sourceOut;
}

command_detail::ReasonedEditFunction SlipFunction(std::vector<uint64_t> ids, long long delta, bool timeline) {
  return [ids = std::move(ids), delta, timeline](Project& project, Sequence& sequence, std::wstring& reason) {
    long long d = delta;
    for (uint64_t id : ids) {
      const Track* track = std::as_const(sequence).FindTrackOfClip(id);
      if (track == nullptr) {
        reason = L"A clip to slip no longer exists.";
        return EditResult::Refused;
      }
      if (track->Fields().locked) {
        reason = L"A clip to slip lies on a locked track.";
        return EditResult::Refused;
      }
      const Clip& c = *track->FindClip(id);
      const long long known = project.KnownSourceDurationFor(c);
      if (!timeline) {
        if (d < 0) d = std::max(d, -c.sourceIn);
        if (d > 0 && known > 0) d = std::min(d, std::max(0LL, known - c.sourceOut));
      } else if (d > 0) {
        const long long handle = c.HeadHandle(known);
        if (handle != LLONG_MIN) d = std::min(d, std::max(0LL, handle));
      } else {
        const long long handle = c.TailHandle(known);
        if (handle != LLONG_MIN) d = std::max(d, -std::max(0LL, handle));
      }
    }
    if (d == 0) {
      reason = L"The clips have no source handle in that direction.";
      return EditResult::Refused;
    }
    bool moved = false;
    for (uint64_t id : ids) {
      Clip& c = *sequence.FindClip(id);
      long long s = d;
      if (timeline) {
        s = c.SourceOffsetFor(d);
        if (!(c.reverse && c.cycleDuration <= 0)) s = -s;
        s = std::max(s, -c.sourceIn);
        const long long known = project.KnownSourceDurationFor(c);
        if (known > 0) s = std::min(s, known - c.sourceOut);
      }
      long long in = 0;
      long long out = 0;
      if (!CheckedAdd(c.sourceIn, s, &in) || !CheckedAdd(c.sourceOut, s, &out)) {
        reason = L"The slip would run past the end of the source.";
        return EditResult::Refused;
      }
      if (s != 0) moved = true;
      c.sourceIn = in;
      c.sourceOut = out;
    }
    if (!moved) reason = L"The clips have no source handle in that direction.";
    return moved ? EditResult::Applied : EditResult::Refused;
  };
}

struct NeighbourRange {
  uint64_t trackId = 0;
  std::optional<long long> start;
  std::optional<long long> end;
};

command_detail::ReasonedEditFunction SlideFunction(std::vector<uint64_t> ids, long long delta) {
  return [ids = std::move(ids), delta](Project& project, Sequence& sequence, std::wstring& reason) {
    const zo::Rational rate = sequence.Fields().frameRate;
    const std::unordered_set<uint64_t> sliding(ids.begin(), ids.end());
    struct Slid {
      uint64_t trackId;
      Clip clip;
    };
    std::vector<Slid> slid;
    std::map<uint64_t, NeighbourRange> neighbours;
    bool changes = false;
    for (uint64_t id : ids) {
      const Track* track = std::as_const(sequence).FindTrackOfClip(id);
      if (track == nullptr) {
        reason = L"A clip to slide no longer exists.";
        return EditResult::Refused;
      }
      if (track->Fields().locked) {
        reason = L"A clip to slide lies on a locked track.";
        return EditResult::Refused;
      }
      const int32_t position = track->IndexOf(id);
      Clip clip = track->ClipAtPosition(static_cast<size_t>(position));
      long long moved = 0;
      if (!CheckedAdd(clip.timelineStart, delta, &moved) || EndOf(clip) == LLONG_MAX) {
        reason = L"The slide would leave the timeline bounds.";
        return EditResult::Refused;
      }
      const long long newStart = zo::SnapToNearestFrame(moved, rate);
      long long newEnd = 0;
      if (newStart < 0 || !CheckedAdd(newStart, clip.timelineDuration, &newEnd)) {
        reason = L"The slide would leave the timeline bounds.";
        return EditResult::Refused;
      }
      if (position > 0) {
        const Clip& before = track->ClipAtPosition(static_cast<size_t>(position) - 1);
        if (EndOf(before) == clip.timelineStart && sliding.count(before.id) == 0) {
          NeighbourRange& n = neighbours[before.id];
          n.trackId = track->Id();
          n.end = newStart;
        }
      }
      if (static_cast<size_t>(position) + 1 < track->ClipCount()) {
        const Clip& after = track->ClipAtPosition(static_cast<size_t>(position) + 1);
        if (after.timelineStart == EndOf(clip) && sliding.count(after.id) == 0) {
          NeighbourRange& n = neighbours[after.id];
          n.trackId = track->Id();
          n.start = newEnd;
        }
      }
      changes = changes || newStart != clip.timelineStart;
      clip.timelineStart = newStart;
      slid.push_back({track->Id(), std::move(clip)});
    }
    if (!changes) return EditResult::NothingToDo;
    for (const auto& [id, range] : neighbours) {
      const Track* track = std::as_const(sequence).FindTrack(range.trackId);
      const Clip& current = *track->FindClip(id);
      const long long start = range.start.value_or(current.timelineStart);
      const long long end = range.end.value_or(EndOf(current));
      Track scratch(track->Id(), track->Kind(), track->Name());
      bool ok = scratch.Insert(current);
      const bool growsAtTail = EndOf(current) < end;
      auto head = [&] { return start == current.timelineStart || scratch.TrimHead(id, start, rate); };
      auto tail = [&] { return end == EndOf(*std::as_const(scratch).FindClip(id)) || scratch.TrimTail(id, end, rate); };
      ok = ok && (growsAtTail ? (tail() && head()) : (head() && tail()));
      const Clip* result = std::as_const(scratch).FindClip(id);
      if (!ok || result == nullptr || !SourceFits(project, *result)) {
        reason = L"The neighbouring clips cannot absorb that slide.";
        return EditResult::Refused;
      }
      slid.push_back({range.trackId, *result});
    }
    for (const Slid& s : slid) {
      if (!sequence.FindTrack(s.trackId)->Remove(s.clip.id)) {
        reason = L"A clip changed while sliding.";
        return EditResult::Refused;
      }
    }
    for (const Slid& s : slid) {
      if (!sequence.FindTrack(s.trackId)->Insert(s.clip)) {
        reason = L"The slide would overlap other clips.";
        return EditResult::Refused;
      }
    }
    return EditResult::Applied;
  };
}

std::unique_ptr<zo::Command<Project>> SlipImpl(uint64_t sequenceId, std::vector<uint64_t> clipIds, long long delta,
                                               bool timeline) {
  if (delta == 0 || clipIds.empty()) return nullptr;
  return command_detail::MakeReasonedEdit(L"Slip", sequenceId,
                                          SlipFunction(SortedUnique(std::move(clipIds)), delta, timeline), true);
}

}  // namespace

std::unique_ptr<zo::Command<Project>> SlipClips(uint64_t sequenceId, std::vector<uint64_t> clipIds, long long delta) {
  return SlipImpl(sequenceId, std::move(clipIds), delta, false);
}

std::unique_ptr<zo::Command<Project>> SlipClipsInTimeline(uint64_t sequenceId, std::vector<uint64_t> clipIds,
                                                          long long delta) {
  return SlipImpl(sequenceId, std::move(clipIds), delta, true);
}

std::wstring SlipClipsIssue(const Project& project, uint64_t sequenceId, const std::vector<uint64_t>& clipIds,
                            long long delta, bool timelineDelta) {
  if (delta == 0 || clipIds.empty()) return L"There is nothing to slip.";
  return command_detail::EditIssue(project, sequenceId, SlipFunction(SortedUnique(clipIds), delta, timelineDelta));
}

std::unique_ptr<zo::Command<Project>> SlideClips(uint64_t sequenceId, std::vector<uint64_t> clipIds,
                                                 long long delta) {
  if (delta == 0 || clipIds.empty()) return nullptr;
  return command_detail::MakeReasonedEdit(L"Slide", sequenceId, SlideFunction(SortedUnique(std::move(clipIds)), delta),
                                          true);
}

std::wstring SlideClipsIssue(const Project& project, uint64_t sequenceId, const std::vector<uint64_t>& clipIds,
                             long long delta) {
  if (delta == 0 || clipIds.empty()) return L"There is nothing to slide.";
  return command_detail::EditIssue(project, sequenceId, SlideFunction(SortedUnique(clipIds), delta));
}

}  // namespace rmt::project::commands
