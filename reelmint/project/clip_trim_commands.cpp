#include "reelmint/project/clip_trim_commands.h"

#include <algorithm>
#include <map>
#include <unordered_set>
#include <utility>

#include "reelmint/project/commands_edit.h"
#include "reelmint/project/edit_helpers.h"
#include "reelmint/project/graphic_sound_cues.h"

namespace rmt::project::commands {

namespace {

using command_detail::EditResult;
using command_detail::Refuse;

long long EndOf(const Clip& c) {
  long long end = 0;
  return command_detail::CheckedAdd(c.timelineStart, c.timelineDuration, &end) ? end : LLONG_MAX;
}

Clip::Edge ToClipEdge(TrimEdge edge) { return edge == TrimEdge::Head ? Clip::Edge::Head : Clip::Edge::Tail; }

struct TrimRecord {
  uint64_t trackId = 0;
  uint64_t clipId = 0;
  TrimEdge edge = TrimEdge::Tail;
  long long oldStart = 0;
  long long oldEnd = 0;
  long long target = 0;
  uint64_t linkGroupId = 0;
};

struct RippleTrimEvent {
  long long at = 0;
  long long delta = 0;
  std::vector<uint64_t> tracks;
  std::map<uint64_t, uint64_t> pinned;
};

}  // namespace

std::optional<Clip> ClipAfterTrim(const Project& project, const Clip& clip, TrimEdge edge, long long time,
                                  const zo::Rational& frameRate) {
  const long long end = EndOf(clip);
  long long duration = 0;
  const bool head = edge == TrimEdge::Head;
  if (!command_detail::CheckedAdd(head ? end : time, head ? -time : -clip.timelineStart, &duration)) {
    return std::nullopt;
  }
  Clip copy = clip;
  if (!copy.FitSourceToDuration(duration, ToClipEdge(edge), frameRate)) return std::nullopt;
  if (head) copy.timelineStart = end - copy.timelineDuration;
  if (copy.sourceIn < 0 || copy.sourceIn >= copy.sourceOut) return std::nullopt;
  const long long known = project.KnownSourceDurationFor(copy);
  if (known > 0 && known < copy.sourceOut) return std::nullopt;
  return copy;
}

EditResult ApplyClipTrims(Project& project, Sequence& sequence, const std::vector<ClipTrim>& trims, bool ripple,
                          std::wstring* reason) {
  const zo::Rational rate = sequence.Fields().frameRate;
  std::unordered_set<uint64_t> trimmed;
  for (const ClipTrim& t : trims) trimmed.insert(t.clipId);
  // Sound cues trimmed together with their graphic follow the graphic: its
  // cue layout is taken once now and the cues are laid down again afterwards.
  std::vector<std::pair<uint64_t, commands::GraphicCueLayout>> hosts;
  auto isHost = [&hosts](uint64_t id) {
    return std::any_of(hosts.begin(), hosts.end(), [id](const auto& h) { return h.first == id; });
  };
  for (const ClipTrim& t : trims) {
    const Clip* clip = std::as_const(sequence).FindClip(t.clipId);
    if (clip == nullptr || clip->graphicHostId == 0 || trimmed.count(clip->graphicHostId) == 0) continue;
    if (isHost(clip->graphicHostId)) continue;
    const Clip* host = std::as_const(sequence).FindClip(clip->graphicHostId);
    if (host == nullptr || host->kind != ClipKind::Graphic) continue;
    const commands::GraphicCueLayout layout = commands::CaptureGraphicCueLayout(project, sequence, *host);
    if (layout.onLockedTrack) return Refuse(reason, L"A sound cue of the graphic lies on a locked track.");
    hosts.emplace_back(host->id, layout);
  }
  auto placeCues = [&] {
    for (const auto& [id, layout] : hosts) {
      if (const Clip* host = std::as_const(sequence).FindClip(id)) {
        const Clip graphic = *host;
        commands::PlaceGraphicSoundCues(project, sequence, graphic, layout);
      }
    }
  };
  std::vector<TrimRecord> records;
  std::unordered_set<uint64_t> handled;
  for (const ClipTrim& t : trims) {
    if (!handled.insert(t.clipId).second) return Refuse(reason, L"A clip is named twice in the trim.");
    const Track* track = std::as_const(sequence).FindTrackOfClip(t.clipId);
    if (track == nullptr) return Refuse(reason, L"A clip to trim no longer exists.");
    if (track->Fields().locked) return Refuse(reason, L"A clip to trim lies on a locked track.");
    const Clip& clip = *track->FindClip(t.clipId);
    if (clip.graphicHostId != 0 && isHost(clip.graphicHostId)) continue;
    const TrimEdge edge = t.edge == TrimEdge::Head ? TrimEdge::Head : TrimEdge::Tail;
    const long long target = zo::SnapToNearestFrame(t.time, rate);
    const long long current = edge == TrimEdge::Head ? clip.timelineStart : EndOf(clip);
    if (target != current && !ClipAfterTrim(project, clip, edge, target, rate)) {
      return Refuse(reason, L"The trim is outside the available media.");
    }
    records.push_back({track->Id(), t.clipId, edge, clip.timelineStart, EndOf(clip), target, clip.linkGroupId});
  }
  bool moved = false;
  std::vector<RippleTrimEvent> events;
  std::unordered_set<uint64_t> touchedTracks;
  for (const TrimRecord& r : records) {
    const long long current = r.edge == TrimEdge::Head ? r.oldStart : r.oldEnd;
    if (r.target == current) continue;
    Track* track = sequence.FindTrack(r.trackId);
    touchedTracks.insert(r.trackId);
    if (!ripple) {
      const bool ok = r.edge == TrimEdge::Head ? track->TrimHead(r.clipId, r.target, rate)
                                               : track->TrimTail(r.clipId, r.target, rate);
      if (!ok) return Refuse(reason, L"The trim is blocked by timeline material.");
      moved = true;
      continue;
    }
    Track scratch(track->Id(), track->Kind(), track->Name());
    if (!scratch.Insert(*track->FindClip(r.clipId))) return Refuse(reason, L"The clip cannot be trimmed.");
    const bool ok = r.edge == TrimEdge::Head ? scratch.TrimHead(r.clipId, r.target, rate)
                                             : scratch.TrimTail(r.clipId, r.target, rate);
    if (!ok) return Refuse(reason, L"The trim would leave the clip too short or outside its media.");
    Clip result = *scratch.FindClip(r.clipId);
    long long point = r.oldEnd;
    for (const TrimRecord& o : records) {
      if (o.clipId != r.clipId && r.linkGroupId != 0 && o.linkGroupId == r.linkGroupId && o.edge == r.edge &&
          o.target == r.target && o.oldStart == r.oldStart) {
        point = std::max(point, o.oldEnd);
      }
    }
    long long delta = 0;
    if (r.edge == TrimEdge::Tail) {
      delta = EndOf(result) - point;
    } else {
      delta = r.oldStart - result.timelineStart;
      result.timelineStart = r.oldStart;
    }
    *track->FindClip(r.clipId) = std::move(result);
    moved = true;
    if (delta == 0) continue;
    RippleTrimEvent* match = nullptr;
    for (RippleTrimEvent& e : events) {
      if (e.at == point && e.delta == delta) match = &e;
    }
    if (match == nullptr) {
      events.push_back({point, delta, {}, {}});
      match = &events.back();
    }
    if (match->pinned.count(r.trackId) != 0) return Refuse(reason, L"Two trimmed clips of one track ripple from one point.");
    match->tracks.push_back(r.trackId);
    match->pinned[r.trackId] = r.clipId;
  }
  if (ripple) {
    std::stable_sort(events.begin(), events.end(),
                     [](const RippleTrimEvent& a, const RippleTrimEvent& b) { return a.at > b.at; });
    for (const RippleTrimEvent& e : events) {
      std::wstring issue = command_detail::RippleShiftIssue(sequence, e.tracks, e.at, e.delta, e.pinned);
      if (!issue.empty()) return Refuse(reason, std::move(issue));
      command_detail::ShiftRippleTracks(sequence, e.tracks, e.at, e.delta, e.pinned);
    }
    if (moved) placeCues();
    for (const Track* track : std::as_const(sequence).AllTracks()) {
      if (!track->CheckInvariants(rate)) return Refuse(reason, L"The trim would make clips overlap.");
    }
  } else {
    for (uint64_t id : touchedTracks) {
      Track* track = sequence.FindTrack(id);
      track->SortClips();
      if (!track->CheckInvariants(rate)) return Refuse(reason, L"The trim would make clips overlap.");
    }
    if (moved) placeCues();
  }
  return moved ? EditResult::Applied : EditResult::NothingToDo;
}

namespace {

command_detail::ReasonedEditFunction TrimFunction(std::vector<ClipTrim> trims, bool ripple) {
  return [trims = std::move(trims), ripple](Project& project, Sequence& sequence, std::wstring& reason) {
    return ApplyClipTrims(project, sequence, trims, ripple, &reason);
  };
}

}  // namespace

std::unique_ptr<zo::Command<Project>> TrimClip(uint64_t sequenceId, uint64_t clipId, TrimEdge edge, long long time,
                                               bool ripple) {
  return command_detail::MakeReasonedEdit(ripple ? L"Ripple Trim" : L"Trim", sequenceId,
                                          TrimFunction({{clipId, edge, time}}, ripple), true);
}

std::unique_ptr<zo::Command<Project>> TrimClips(uint64_t sequenceId, std::vector<ClipTrim> trims, bool ripple) {
  if (trims.empty()) return nullptr;
  return command_detail::MakeReasonedEdit(ripple ? L"Ripple Trim" : L"Trim", sequenceId,
                                          TrimFunction(std::move(trims), ripple), true);
}

std::wstring TrimClipsIssue(const Project& project, uint64_t sequenceId, const std::vector<ClipTrim>& trims,
                            bool ripple) {
  if (trims.empty()) return L"No clips were chosen.";
  return command_detail::EditIssue(project, sequenceId, TrimFunction(trims, ripple));
}

}  // namespace rmt::project::commands
