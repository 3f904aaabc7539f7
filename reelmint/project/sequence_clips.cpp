// Finding clips across a sequence's tracks and the link and group bonds
// between them.

#include <unordered_map>

#include "reelmint/project/sequence.h"

namespace rmt::project {

const Track* Sequence::FindTrackOfClip(uint64_t clipId) const {
  for (const Track* track : AllTracks()) {
    if (track->FindClip(clipId) != nullptr) return track;
  }
  return nullptr;
}

Track* Sequence::FindTrackOfClip(uint64_t clipId) {
  const Track* found = static_cast<const Sequence&>(*this).FindTrackOfClip(clipId);
  if (found == nullptr) return nullptr;
  return FindTrack(found->Id());
}

const Clip* Sequence::FindClip(uint64_t clipId) const {
  const Track* track = FindTrackOfClip(clipId);
  return track == nullptr ? nullptr : track->FindClip(clipId);
}

Clip* Sequence::FindClip(uint64_t clipId) {
  // Found first without copying, then reached through the editing forms.
  const Sequence& view = *this;
  const Track* found = view.FindTrackOfClip(clipId);
  if (found == nullptr) return nullptr;
  for (Track* track : AllTracks()) {
    if (track->Id() == found->Id() && static_cast<const Track&>(*track).FindClip(clipId) != nullptr) {
      return track->FindClip(clipId);
    }
  }
  return nullptr;
}

std::vector<uint64_t> Sequence::LinkedClips(uint64_t clipId) const {
  const Clip* clip = FindClip(clipId);
  if (clip == nullptr) return {};
  std::vector<uint64_t> linked{clipId};
  const uint64_t link = clip->linkGroupId;
  const uint64_t group = clip->groupId;
  if (link == 0 && group == 0) return linked;
  for (const Track* track : AllTracks()) {
    for (size_t i = 0; i < track->ClipCount(); ++i) {
      const Clip& other = track->ClipAtPosition(i);
      if (&other == clip) continue;
      if ((link != 0 && other.linkGroupId == link) || (group != 0 && other.groupId == group)) {
        linked.push_back(other.id);
      }
    }
  }
  return linked;
}

void DropBondsWithOneMember(Sequence& sequence) {
  std::unordered_map<uint64_t, int> groupCounts;
  std::unordered_map<uint64_t, int> linkCounts;
  const Sequence& view = sequence;
  const std::vector<const Track*> tracks = view.AllTracks();
  for (const Track* track : tracks) {
    for (size_t i = 0; i < track->ClipCount(); ++i) {
      const Clip& clip = track->ClipAtPosition(i);
      if (clip.groupId != 0) ++groupCounts[clip.groupId];
      if (clip.linkGroupId != 0) ++linkCounts[clip.linkGroupId];
    }
  }
  // Positions in all-track order of the tracks to edit, with their lone clips.
  std::vector<std::pair<size_t, std::vector<uint64_t>>> lone;
  for (size_t t = 0; t < tracks.size(); ++t) {
    std::vector<uint64_t> ids;
    for (size_t i = 0; i < tracks[t]->ClipCount(); ++i) {
      const Clip& clip = tracks[t]->ClipAtPosition(i);
      if ((clip.groupId != 0 && groupCounts[clip.groupId] == 1) ||
          (clip.linkGroupId != 0 && linkCounts[clip.linkGroupId] == 1)) {
        ids.push_back(clip.id);
      }
    }
    if (!ids.empty()) lone.emplace_back(t, std::move(ids));
  }
  if (lone.empty()) return;
  const std::vector<Track*> editable = sequence.AllTracks();
  for (const auto& [position, ids] : lone) {
    for (uint64_t id : ids) {
      Clip* clip = editable[position]->FindClip(id);
      if (clip == nullptr) continue;
      if (clip->groupId != 0 && groupCounts[clip->groupId] == 1) clip->groupId = 0;
      if (clip->linkGroupId != 0 && linkCounts[clip->linkGroupId] == 1) clip->linkGroupId = 0;
    }
  }
}

}  // namespace rmt::project
