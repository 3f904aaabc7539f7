// Removing media items, sequences and bins together with everything in the
// remaining sequences that uses them.

#include <algorithm>
#include <unordered_set>

#include "reelmint/project/project.h"

namespace rmt::project {
namespace {

using IdSet = std::unordered_set<uint64_t>;

bool PlaysSource(ClipKind kind) {
  return kind == ClipKind::Video || kind == ClipKind::Audio || kind == ClipKind::Nested;
}

void RemoveIds(std::vector<uint64_t>& ids, const IdSet& removed) {
  std::erase_if(ids, [&](uint64_t id) { return removed.contains(id); });
}

void RemovePlacements(std::vector<FreeformItemPlacement>& items, const IdSet& removed) {
  std::erase_if(items, [&](const FreeformItemPlacement& item) { return removed.contains(item.itemId); });
}

void RemoveFromOrders(Bin& bin, const IdSet& removed) {
  RemoveIds(bin.iconOrder, removed);
  RemovePlacements(bin.freeformItems, removed);
  for (FreeformLayout& layout : bin.freeformLayouts) RemovePlacements(layout.items, removed);
}

}  // namespace

ProjectItemRemovalImpact Project::PreviewProjectItemRemoval(const std::vector<uint64_t>& mediaIds,
                                                            const std::vector<uint64_t>& sequenceIds,
                                                            const std::vector<uint64_t>& binIds) const {
  ProjectItemRemovalImpact impact;
  if (Bins().empty()) return impact;
  const uint64_t rootId = Bins().front().id;
  IdSet listedMedia;
  IdSet listedSequences;
  const auto addMedia = [&](uint64_t id) {
    if (FindMedia(id) != nullptr && listedMedia.insert(id).second) impact.mediaIds.push_back(id);
  };
  const auto addSequence = [&](uint64_t id) {
    if (FindSequence(id) != nullptr && listedSequences.insert(id).second) impact.sequenceIds.push_back(id);
  };
  for (uint64_t id : mediaIds) addMedia(id);
  for (uint64_t id : sequenceIds) addSequence(id);

  IdSet requested;
  std::vector<uint64_t> stack;
  for (uint64_t id : binIds) {
    const Bin* bin = FindBin(id);
    if (bin == nullptr || id == rootId || !requested.insert(id).second) continue;
    ++impact.requestedBinCount;
    if (!bin->mediaIds.empty() || !bin->sequenceIds.empty() || !bin->childBinIds.empty()) {
      impact.requestedBinsHoldItems = true;
    }
    stack.push_back(id);
  }
  IdSet taken;
  while (!stack.empty()) {
    const uint64_t id = stack.back();
    stack.pop_back();
    if (!taken.insert(id).second) continue;
    const Bin* bin = FindBin(id);
    if (bin == nullptr) continue;
    impact.binIds.push_back(id);
    for (uint64_t media : bin->mediaIds) addMedia(media);
    for (uint64_t sequence : bin->sequenceIds) addSequence(sequence);
    stack.insert(stack.end(), bin->childBinIds.begin(), bin->childBinIds.end());
  }

  if (Sequences().empty()) return impact;
  if (impact.sequenceIds.size() >= Sequences().size()) {
    impact.refusal = RemovalRefusal::LastSequence;
    return impact;
  }
  const auto count = [&](const Sequence& sequence, const Track& track) {
    ++impact.clipCount;
    if (track.Fields().locked && impact.refusal == RemovalRefusal::None) {
      impact.refusal = RemovalRefusal::LockedTrack;
      impact.refusalSequenceId = sequence.Id();
      impact.refusalTrackId = track.Id();
    }
  };
  for (const Sequence& sequence : Sequences()) {
    if (listedSequences.contains(sequence.Id())) continue;
    for (const Track* track : sequence.AllTracks()) {
      for (const Transition& transition : track->Transitions()) {
        if (listedMedia.contains(transition.soundMediaId)) count(sequence, *track);
      }
      for (size_t i = 0; i < track->ClipCount(); ++i) {
        const Clip& clip = track->ClipAtPosition(i);
        if (PlaysSource(clip.kind) && (listedMedia.contains(clip.sourceId) || listedSequences.contains(clip.sourceId))) {
          count(sequence, *track);
        }
      }
    }
  }
  return impact;
}

bool Project::RemoveProjectItems(const std::vector<uint64_t>& mediaIds, const std::vector<uint64_t>& sequenceIds,
                                 const std::vector<uint64_t>& binIds) {
  const ProjectItemRemovalImpact impact = PreviewProjectItemRemoval(mediaIds, sequenceIds, binIds);
  if (impact.refusal != RemovalRefusal::None ||
      (impact.mediaIds.empty() && impact.sequenceIds.empty() && impact.binIds.empty())) {
    return false;
  }
  const IdSet media(impact.mediaIds.begin(), impact.mediaIds.end());
  const IdSet sequences(impact.sequenceIds.begin(), impact.sequenceIds.end());
  const IdSet bins(impact.binIds.begin(), impact.binIds.end());

  for (Sequence& sequence : EnsureUniqueSequences()) {
    if (sequences.contains(sequence.Id())) continue;
    for (Track* track : sequence.AllTracks()) {
      for (Transition& transition : track->EnsureUniqueTransitions()) {
        if (!media.contains(transition.soundMediaId)) continue;
        transition.soundId.clear();
        transition.soundMediaId = 0;
      }
      for (uint64_t id : impact.mediaIds) track->RemoveSourceClips(id);
      for (uint64_t id : impact.sequenceIds) track->RemoveSourceClips(id);
    }
  }
  if (!media.empty()) {
    EnsureUniqueMediaIndices();
    std::erase_if(EnsureUniqueMedia(), [&](const CowPtr<MediaItem>& item) { return media.contains(item->id); });
    RebuildMediaIndices();
    for (Bin& bin : EnsureUniqueBins()) {
      RemoveIds(bin.mediaIds, media);
      RemoveFromOrders(bin, media);
    }
  }
  if (!sequences.empty()) {
    std::erase_if(EnsureUniqueSequences(), [&](const Sequence& s) { return sequences.contains(s.Id()); });
    for (Bin& bin : EnsureUniqueBins()) {
      RemoveIds(bin.sequenceIds, sequences);
      RemoveFromOrders(bin, sequences);
    }
    // The active sequence must stay one of the project's: the first
    // remaining sequence takes over, as when a single sequence is removed.
    Data& data = EnsureUnique();
    if (sequences.contains(data.activeSequenceId)) {
      data.activeSequenceId = data.sequences->empty() ? 0 : data.sequences->front().Id();
    }
  }
  if (!bins.empty()) {
    BinList& list = EnsureUniqueBins();
    for (Bin& bin : list) {
      RemoveIds(bin.childBinIds, bins);
      RemoveFromOrders(bin, bins);
      if (!bin.manualIconOrder) RebuildAutomaticIconOrder(bin);
    }
    std::erase_if(list, [&](const Bin& bin) { return bins.contains(bin.id); });
  }
  EnsureUnique().modified = true;
  return true;
}

}  // namespace rmt::project
