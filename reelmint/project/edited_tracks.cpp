#include "reelmint/project/edited_tracks.h"

#include <unordered_map>
#include <unordered_set>

#include "reelmint/project/sequence_invariant_rules.h"

namespace rmt::project::command_detail {
namespace {

using IdSet = std::unordered_set<uint64_t>;
using BondCounts = std::unordered_map<uint64_t, int>;

// Adds `id`; false for 0 or an id seen before.
bool AddUniqueId(IdSet& seen, uint64_t id) { return id != 0 && seen.insert(id).second; }

// Every id the track carries: its own, its clips', their effects' and its
// transitions'. False at the first 0 or repeated id.
bool AddTrackIds(const Track& track, IdSet& ids) {
  if (!AddUniqueId(ids, track.Id())) return false;
  for (size_t i = 0; i < track.ClipCount(); ++i) {
    const Clip& clip = track.ClipAtPosition(i);
    if (!AddUniqueId(ids, clip.id)) return false;
    for (const Effect& effect : clip.effects) {
      if (!AddUniqueId(ids, effect.id)) return false;
    }
  }
  for (const Transition& transition : track.Transitions()) {
    if (!AddUniqueId(ids, transition.id)) return false;
  }
  return true;
}

// Same as AddTrackIds without the checks, for tracks known to hold.
void CollectTrackIds(const Track& track, IdSet& ids) {
  ids.insert(track.Id());
  for (size_t i = 0; i < track.ClipCount(); ++i) {
    const Clip& clip = track.ClipAtPosition(i);
    ids.insert(clip.id);
    for (const Effect& effect : clip.effects) ids.insert(effect.id);
  }
  for (const Transition& transition : track.Transitions()) ids.insert(transition.id);
}

bool CarriesAny(const Track& track, const IdSet& ids) {
  if (ids.contains(track.Id())) return true;
  for (size_t i = 0; i < track.ClipCount(); ++i) {
    const Clip& clip = track.ClipAtPosition(i);
    if (ids.contains(clip.id)) return true;
    for (const Effect& effect : clip.effects) {
      if (ids.contains(effect.id)) return true;
    }
  }
  for (const Transition& transition : track.Transitions()) {
    if (ids.contains(transition.id)) return true;
  }
  return false;
}

struct Bonds {
  BondCounts groups;
  BondCounts links;
};

void CountBonds(const Track& track, Bonds& bonds) {
  for (size_t i = 0; i < track.ClipCount(); ++i) {
    const Clip& clip = track.ClipAtPosition(i);
    if (clip.groupId != 0) ++bonds.groups[clip.groupId];
    if (clip.linkGroupId != 0) ++bonds.links[clip.linkGroupId];
  }
}

// Bonds whose member count on the changed tracks moved and is now at most 1:
// only they can have been left with one member, here or on another track.
BondCounts Suspects(const BondCounts& before, const BondCounts& after) {
  BondCounts suspects;
  for (const auto& [id, count] : after) {
    if (count > 1) continue;
    const auto it = before.find(id);
    if (it == before.end() || it->second != count) suspects.emplace(id, count);
  }
  for (const auto& [id, count] : before) {
    if (!after.contains(id)) suspects.emplace(id, 0);
  }
  return suspects;
}

// The clips whose bond is in `lone`, as (track, clip id).
void DissolveLone(const std::vector<Track*>& tracks, const IdSet& loneGroups, const IdSet& loneLinks) {
  if (loneGroups.empty() && loneLinks.empty()) return;
  for (Track* track : tracks) {
    const Track& view = *track;
    std::vector<uint64_t> ids;
    for (size_t i = 0; i < view.ClipCount(); ++i) {
      const Clip& clip = view.ClipAtPosition(i);
      if (loneGroups.contains(clip.groupId) || loneLinks.contains(clip.linkGroupId)) ids.push_back(clip.id);
    }
    for (uint64_t id : ids) {
      Clip* clip = track->FindClip(id);
      if (clip == nullptr) continue;
      if (loneGroups.contains(clip->groupId)) clip->groupId = 0;
      if (loneLinks.contains(clip->linkGroupId)) clip->linkGroupId = 0;
    }
  }
}

}  // namespace

bool SettleEditedTracks(Sequence& sequence, const std::vector<const Track*>& before) {
  // Pair each track with the track of its id before the edit; a handle still
  // sharing that block is untouched. A block matched once already (a copied
  // handle) counts as changed.
  std::unordered_map<uint64_t, const Track*> beforeById;
  beforeById.reserve(before.size());
  for (const Track* track : before) beforeById.emplace(track->Id(), track);
  std::unordered_set<const Track*> kept;
  std::vector<Track*> changed;
  std::vector<Track*> untouched;
  for (Track* track : sequence.AllTracks()) {
    const auto it = beforeById.find(track->Id());
    if (it != beforeById.end() && track->SharesDataWith(*it->second) && kept.insert(it->second).second) {
      untouched.push_back(track);
    } else {
      changed.push_back(track);
    }
  }
  std::vector<const Track*> replaced;  // before tracks no longer held as they were
  for (const Track* track : before) {
    if (!kept.contains(track)) replaced.push_back(track);
  }

  for (Track* track : changed) track->ReanchorTransitions();

  // Bonds: a bond whose count on the changed tracks did not move has the same
  // count as before, which was never 1.
  Bonds beforeBonds;
  Bonds afterBonds;
  for (const Track* track : replaced) CountBonds(*track, beforeBonds);
  for (const Track* track : changed) CountBonds(*track, afterBonds);
  BondCounts groupSuspects = Suspects(beforeBonds.groups, afterBonds.groups);
  BondCounts linkSuspects = Suspects(beforeBonds.links, afterBonds.links);
  if (!groupSuspects.empty() || !linkSuspects.empty()) {
    for (const Track* track : untouched) {
      for (size_t i = 0; i < track->ClipCount(); ++i) {
        const Clip& clip = track->ClipAtPosition(i);
        if (clip.groupId != 0) {
          const auto it = groupSuspects.find(clip.groupId);
          if (it != groupSuspects.end()) ++it->second;
        }
        if (clip.linkGroupId != 0) {
          const auto it = linkSuspects.find(clip.linkGroupId);
          if (it != linkSuspects.end()) ++it->second;
        }
      }
    }
    IdSet loneGroups;
    IdSet loneLinks;
    for (const auto& [id, count] : groupSuspects) {
      if (count == 1) loneGroups.insert(id);
    }
    for (const auto& [id, count] : linkSuspects) {
      if (count == 1) loneLinks.insert(id);
    }
    std::vector<Track*> all = changed;
    all.insert(all.end(), untouched.begin(), untouched.end());
    DissolveLone(all, loneGroups, loneLinks);
  }

  const Sequence::Data& data = sequence.Fields();
  if (!SequenceMarksHold(data.inPoint, data.outPoint)) return false;
  for (const Track* track : changed) {
    if (!TrackContentHolds(*track, data.frameRate)) return false;
  }
  // Ids: unique among the changed tracks; an id they did not carry before
  // must not be carried by an untouched track either (those that they did
  // carry were unique before, so no untouched track has them).
  IdSet ids;
  for (const Track* track : changed) {
    if (!AddTrackIds(*track, ids)) return false;
  }
  IdSet previous;
  for (const Track* track : replaced) CollectTrackIds(*track, previous);
  IdSet fresh;
  for (uint64_t id : ids) {
    if (!previous.contains(id)) fresh.insert(id);
  }
  if (!fresh.empty()) {
    for (const Track* track : untouched) {
      if (CarriesAny(*track, fresh)) return false;
    }
  }
  return true;
}

}  // namespace rmt::project::command_detail
