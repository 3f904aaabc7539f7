// Finding clips across a sequence's tracks and the link and group bonds
// between them.

#include <unordered_map>

#include "reelmint/project/sequence.h"

namespace rmt::project {

namespace {

// Position in all-track order of the first track holding the clip, or -1.
int64_t PositionOfClipTrack(const std::vector<const Track*>& tracks, uint64_t clipId) {
  for (size_t i = 0; i < tracks.size(); ++i) {
    if (tracks[i]->FindClip(clipId) != nullptr) return static_cast<int64_t>(i);
  }
  return -1;
}

}  // namespace

const Track* Sequence::FindTrackOfClip(uint64_t clipId) const {
  const std::vector<const Track*> tracks = AllTracks();
  const int64_t position = PositionOfClipTrack(tracks, clipId);
  return position < 0 ? nullptr : tracks[static_cast<size_t>(position)];
}

// Found first without copying, then reached through the editing forms.
Track* Sequence::FindTrackOfClip(uint64_t clipId) {
  const int64_t position = PositionOfClipTrack(static_cast<const Sequence&>(*this).AllTracks(), clipId);
  return position < 0 ? nullptr : AllTracks()[static_cast<size_t>(position)];
}

const Clip* Sequence::FindClip(uint64_t clipId) const {
  const Track* track = FindTrackOfClip(clipId);
  return track == nullptr ? nullptr : track->FindClip(clipId);
}

Clip* Sequence::FindClip(uint64_t clipId) {
  Track* track = FindTrackOfClip(clipId);
  return track == nullptr ? nullptr : track->FindClip(clipId);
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
