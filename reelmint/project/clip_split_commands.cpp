#include "reelmint/project/clip_split_commands.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "reelmint/project/commands_edit.h"
#include "reelmint/project/edit_helpers.h"
#include "reelmint/project/graphic_sound_cues.h"
#include "reelmint/project/transcript_splits.h"

namespace rmt::project::commands {

namespace {

using command_detail::EditResult;
using command_detail::Refuse;

bool Inside(const Clip& clip, long long t) {
  return t > clip.timelineStart && t - clip.timelineStart < clip.timelineDuration;
}

long long CutTimeFor(const Sequence& sequence, long long time) {
  return command_detail::SnapDownToFrame(time, sequence.Fields().frameRate);
}

void AddLinkedPartners(const Sequence& sequence, AddEditTargeting& targeting) {
  std::unordered_set<uint64_t> links;
  std::unordered_set<uint64_t> taken;
  for (const AddEditTarget& t : targeting.targets) {
    taken.insert(t.clipId);
    if (t.linkGroupId != 0) links.insert(t.linkGroupId);
  }
  if (links.empty()) return;
  for (const Track* track : sequence.AllTracks()) {
    const Clip* clip = track->ClipAt(targeting.cutTime);
    if (clip == nullptr || !Inside(*clip, targeting.cutTime)) continue;
    if (clip->linkGroupId == 0 || links.count(clip->linkGroupId) == 0 || taken.count(clip->id) != 0) continue;
    taken.insert(clip->id);
    targeting.targets.push_back({clip->id, track->Id(), clip->linkGroupId});
    if (track->Fields().locked) targeting.linkedOnLockedTrack = true;
  }
}

}  // namespace

AddEditTargeting ResolveAddEditTargets(const Sequence& sequence, long long time, uint64_t trackId, bool allTracks,
                                       bool includeLinked) {
  AddEditTargeting targeting;
  targeting.cutTime = CutTimeFor(sequence, time);
  for (const Track* track : sequence.AllTracks()) {
    const Track::Data& f = track->Fields();
    if (f.locked) continue;
    const bool qualifies = allTracks || (trackId != 0 ? f.id == trackId : f.targeted);
    if (!qualifies) continue;
    const Clip* clip = track->ClipAt(targeting.cutTime);
    if (clip == nullptr || !Inside(*clip, targeting.cutTime)) continue;
    targeting.targets.push_back({clip->id, f.id, clip->linkGroupId});
  }
  if (includeLinked) AddLinkedPartners(sequence, targeting);
  return targeting;
}

AddEditTargeting ResolveAddEditOnClips(const Sequence& sequence, long long time, const std::vector<uint64_t>& clipIds,
                                       bool includeLinked) {
  AddEditTargeting targeting;
  targeting.cutTime = CutTimeFor(sequence, time);
  std::unordered_set<uint64_t> taken;
  for (uint64_t id : clipIds) {
    const Track* track = sequence.FindTrackOfClip(id);
    if (track == nullptr || taken.count(id) != 0) continue;
    const Clip* clip = track->FindClip(id);
    if (clip == nullptr || !Inside(*clip, targeting.cutTime)) continue;
    taken.insert(id);
    targeting.targets.push_back({id, track->Id(), clip->linkGroupId});
    if (track->Fields().locked) targeting.targetOnLockedTrack = true;
  }
  if (includeLinked) AddLinkedPartners(sequence, targeting);
  return targeting;
}

EditResult ApplyAddEditCuts(Project& project, Sequence& sequence, const AddEditTargeting& targeting,
                            std::wstring* reason) {
  if (targeting.targetOnLockedTrack) return Refuse(reason, L"A clip to split lies on a locked track.");
  if (targeting.linkedOnLockedTrack) return Refuse(reason, L"A linked clip to split lies on a locked track.");
  if (targeting.targets.empty()) return Refuse(reason, L"There is no clip to split at this time.");
  // Graphics whose sound cues share their link: the cues are not cut with
  // the graphic but laid down again on both parts.
  struct CuedGraphic {
    uint64_t leftId = 0;
    uint64_t rightId = 0;
    commands::GraphicCueLayout layout;
  };
  std::vector<CuedGraphic> cued;
  auto isCued = [&cued](uint64_t id) {
    return id != 0 && std::any_of(cued.begin(), cued.end(), [id](const CuedGraphic& g) { return g.leftId == id; });
  };
  for (const AddEditTarget& t : targeting.targets) {
    const Clip* clip = std::as_const(sequence).FindClip(t.clipId);
    if (clip == nullptr || clip->kind != ClipKind::Graphic || isCued(clip->id)) continue;
    const commands::GraphicCueLayout layout = commands::CaptureGraphicCueLayout(project, sequence, *clip);
    if (!layout.hasCues || !layout.linked) continue;
    if (layout.onLockedTrack) return Refuse(reason, L"A sound cue of the graphic lies on a locked track.");
    cued.push_back({clip->id, 0, layout});
  }
  auto isCueOfCued = [&](uint64_t clipId) {
    const Clip* clip = std::as_const(sequence).FindClip(clipId);
    return clip != nullptr && isCued(clip->graphicHostId);
  };
  std::vector<AddEditTarget> targets;
  for (const AddEditTarget& t : targeting.targets) {
    if (!isCueOfCued(t.clipId)) targets.push_back(t);
  }
  std::unordered_map<uint64_t, int32_t> linkCounts;
  for (const AddEditTarget& t : targets) {
    if (t.linkGroupId != 0) ++linkCounts[t.linkGroupId];
  }
  std::unordered_map<uint64_t, uint64_t> freshLinks;
  for (const AddEditTarget& t : targets) {
    if (t.linkGroupId != 0 && linkCounts[t.linkGroupId] >= 2 && freshLinks.count(t.linkGroupId) == 0) {
      freshLinks[t.linkGroupId] = project.NextId();
    }
  }
  const zo::Rational rate = sequence.Fields().frameRate;
  for (const AddEditTarget& t : targets) {
    Track* track = sequence.FindTrack(t.trackId);
    if (track == nullptr) return Refuse(reason, L"A track changed while the clips were being split.");
    const uint64_t rightId = track->SplitAt(targeting.cutTime, project.NextId(), rate);
    Clip* right = rightId == 0 ? nullptr : track->FindClip(rightId);
    if (right == nullptr) return Refuse(reason, L"A clip could not be split at this time.");
    for (Effect& effect : right->effects) effect.id = project.NextId();
    PartitionTranscriptAtCut(*track, targeting.cutTime, t.clipId, rightId);
    right = track->FindClip(rightId);
    if (t.linkGroupId != 0) {
      const auto fresh = freshLinks.find(t.linkGroupId);
      right->linkGroupId = fresh == freshLinks.end() ? 0 : fresh->second;
    }
    for (CuedGraphic& g : cued) {
      if (g.leftId == t.clipId) g.rightId = rightId;
    }
  }
  for (const CuedGraphic& g : cued) {
    if (const Clip* left = std::as_const(sequence).FindClip(g.leftId)) {
      const Clip graphic = *left;
      commands::PlaceGraphicSoundCues(project, sequence, graphic, g.layout);
    }
    if (const Clip* right = std::as_const(sequence).FindClip(g.rightId)) {
      const Clip graphic = *right;
      commands::GraphicCueLayout layout = g.layout;
      layout.hasCues = false;
      commands::PlaceGraphicSoundCues(project, sequence, graphic, layout);
    }
  }
  return EditResult::Applied;
}

namespace {

command_detail::ReasonedEditFunction AddEditFunction(long long time, uint64_t trackId, bool allTracks,
                                                     bool includeLinked) {
  return [=](Project& project, Sequence& sequence, std::wstring& reason) {
    return ApplyAddEditCuts(project, sequence,
                            ResolveAddEditTargets(sequence, time, trackId, allTracks, includeLinked), &reason);
  };
}

command_detail::ReasonedEditFunction AddEditOnClipsFunction(long long time, std::vector<uint64_t> clipIds,
                                                            bool includeLinked) {
  return [=](Project& project, Sequence& sequence, std::wstring& reason) {
    return ApplyAddEditCuts(project, sequence, ResolveAddEditOnClips(sequence, time, clipIds, includeLinked),
                            &reason);
  };
}

command_detail::ReasonedEditFunction FadeFunction(uint64_t clipId, bool fadeIn, long long length) {
  return [=](Project&, Sequence& sequence, std::wstring& reason) {
    const Track* track = std::as_const(sequence).FindTrackOfClip(clipId);
    if (track == nullptr) {
      reason = L"The clip no longer exists.";
      return EditResult::Refused;
    }
    if (track->Fields().locked) {
      reason = L"The clip lies on a locked track.";
      return EditResult::Refused;
    }
    const Clip& current = *track->FindClip(clipId);
    const long long other = fadeIn ? current.fadeOut : current.fadeIn;
    const long long room = std::max(0LL, current.timelineDuration - other);
    const long long wanted = std::clamp(length, 0LL, room);
    const long long have = fadeIn ? current.fadeIn : current.fadeOut;
    const long long offset = fadeIn ? current.fadeInOffset : current.fadeOutBeyond;
    if (have == wanted && offset == 0) return EditResult::NothingToDo;
    Clip& clip = *sequence.FindClip(clipId);
    (fadeIn ? clip.fadeIn : clip.fadeOut) = wanted;
    (fadeIn ? clip.fadeInOffset : clip.fadeOutBeyond) = 0;
    return EditResult::Applied;
  };
}

}  // namespace

std::unique_ptr<zo::Command<Project>> AddEdit(uint64_t sequenceId, long long time, uint64_t trackId, bool allTracks,
                                              bool includeLinked) {
  return command_detail::MakeReasonedEdit(L"Split", sequenceId,
                                          AddEditFunction(time, trackId, allTracks, includeLinked), true);
}

std::wstring AddEditIssue(const Project& project, uint64_t sequenceId, long long time, uint64_t trackId,
                          bool allTracks, bool includeLinked) {
  return command_detail::EditIssue(project, sequenceId, AddEditFunction(time, trackId, allTracks, includeLinked));
}

std::unique_ptr<zo::Command<Project>> AddEditOnClips(uint64_t sequenceId, long long time,
                                                     std::vector<uint64_t> clipIds, bool includeLinked) {
  if (clipIds.empty()) return nullptr;
  return command_detail::MakeReasonedEdit(L"Split", sequenceId,
                                          AddEditOnClipsFunction(time, std::move(clipIds), includeLinked), true);
}

std::wstring AddEditOnClipsIssue(const Project& project, uint64_t sequenceId, long long time,
                                 const std::vector<uint64_t>& clipIds, bool includeLinked) {
  if (clipIds.empty()) return L"No clips were chosen.";
  return command_detail::EditIssue(project, sequenceId, AddEditOnClipsFunction(time, clipIds, includeLinked));
}

std::unique_ptr<zo::Command<Project>> SetClipFade(uint64_t sequenceId, uint64_t clipId, bool fadeIn,
                                                  long long length) {
  return command_detail::MakeReasonedEdit(fadeIn ? L"Fade In" : L"Fade Out", sequenceId,
                                          FadeFunction(clipId, fadeIn, length), true);
}

std::wstring SetClipFadeIssue(const Project& project, uint64_t sequenceId, uint64_t clipId, bool fadeIn,
                              long long length) {
  return command_detail::EditIssue(project, sequenceId, FadeFunction(clipId, fadeIn, length));
}

}  // namespace rmt::project::commands
