// The rules every project-wide edit must keep, tested in a fixed order; the
// first broken rule makes the answer false. Linear in the project's size:
// ids, filed items and placements are tested through hash sets built here.

#include <charconv>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "reelmint/project/project.h"

namespace rmt::project {
namespace {

using IdSet = std::unordered_set<uint64_t>;

bool InPositionLimit(int32_t value) { return value >= -kFreeformPositionLimit && value <= kFreeformPositionLimit; }

// Inserts every id of `ids` into `seen`; false for an id met twice.
bool AllDistinct(const std::vector<uint64_t>& ids, IdSet& seen) {
  for (uint64_t id : ids) {
    if (!seen.insert(id).second) return false;
  }
  return true;
}

std::string PresetKey(const GraphicDefinition& definition) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, definition.presetVersion).ptr;
  std::string key = definition.presetId;
  key += '\n';
  key.append(digits, end);
  key += '\n';
  key += definition.sourceHash;
  return key;
}

bool MediaItemHolds(const MediaItem& item) {
  if (item.posterFrame == kNoPosterFrame) return true;
  return item.videoStreams >= 1 && item.duration >= 1 && item.posterFrame >= 0 && item.posterFrame < item.duration;
}

bool PlacementHolds(const FreeformItemPlacement& item, const IdSet& items) {
  return item.itemId != 0 && InPositionLimit(item.x) && InPositionLimit(item.y) && items.contains(item.itemId);
}

// Rules 15 to 22 for one bin.
bool BinHolds(const Bin& bin, bool isRoot, uint64_t rootId, const std::unordered_map<uint64_t, const Bin*>& bins,
              const Project& project, const IdSet& sequenceIds) {
  if (!isRoot && (bin.parentId == 0 || !bins.contains(bin.parentId))) return false;  // 15
  IdSet seen;
  for (uint64_t id : bin.mediaIds) {  // 16
    if (project.FindMedia(id) == nullptr || !seen.insert(id).second) return false;
  }
  seen.clear();
  for (uint64_t id : bin.sequenceIds) {  // 17
    if (!sequenceIds.contains(id) || !seen.insert(id).second) return false;
  }
  seen.clear();
  for (uint64_t id : bin.childBinIds) {  // 18
    const auto child = bins.find(id);
    if (child == bins.end() || id == rootId || child->second->parentId != bin.id || !seen.insert(id).second) {
      return false;
    }
  }
  IdSet items(bin.mediaIds.begin(), bin.mediaIds.end());
  items.insert(bin.sequenceIds.begin(), bin.sequenceIds.end());
  items.insert(bin.childBinIds.begin(), bin.childBinIds.end());
  const size_t itemCount = bin.mediaIds.size() + bin.sequenceIds.size() + bin.childBinIds.size();
  if (!bin.iconOrder.empty() || bin.manualIconOrder) {  // 19
    if (bin.iconOrder.size() != itemCount) return false;
    seen.clear();
    for (uint64_t id : bin.iconOrder) {
      if (!items.contains(id) || !seen.insert(id).second) return false;
    }
  }
  if (!bin.freeformItems.empty()) {  // 20
    seen.clear();
    for (const FreeformItemPlacement& item : bin.freeformItems) {
      const int32_t size = static_cast<int32_t>(item.size);
      if (!PlacementHolds(item, items) || size < 0 || size > 2 || !seen.insert(item.itemId).second) return false;
    }
    if (bin.freeformItems.size() != itemCount) return false;
  }
  std::unordered_set<std::wstring> names;
  for (const FreeformLayout& layout : bin.freeformLayouts) {  // 21
    if (layout.name.empty() || !names.insert(layout.name).second) return false;
    seen.clear();
    for (const FreeformItemPlacement& item : layout.items) {
      if (!PlacementHolds(item, items) || !seen.insert(item.itemId).second) return false;
    }
  }
  return bin.activeFreeformLayout.empty() || names.contains(bin.activeFreeformLayout);  // 22
}

// Rule 27: from every bin, the parent links reach the root without a loop
// and without a missing bin. Bins found to reach it are remembered, so every
// link is followed a fixed number of times.
bool TreeReachesRoot(const Project::BinList& list, const std::unordered_map<uint64_t, const Bin*>& bins) {
  const uint64_t rootId = list.front().id;
  IdSet reaches{rootId};
  std::vector<uint64_t> path;
  IdSet onPath;
  for (const Bin& start : list) {
    path.clear();
    onPath.clear();
    const Bin* bin = &start;
    while (!reaches.contains(bin->id)) {
      if (!onPath.insert(bin->id).second) return false;
      path.push_back(bin->id);
      const auto parent = bins.find(bin->parentId);
      if (bin->parentId == 0 || parent == bins.end()) return false;
      bin = parent->second;
    }
    reaches.insert(path.begin(), path.end());
  }
  return true;
}

}  // namespace

bool Project::CheckInvariants() const {
  const Data& data = *data_;
  const BinList& binList = Bins();
  if (binList.empty()) return false;  // 1

  IdSet ids;  // one id space for media, bins, definitions and sequences
  const MediaList& media = Media();
  const MediaIdIndex& mediaIndex = *data.mediaById;
  for (size_t p = 0; p < media.size(); ++p) {
    const MediaItem& item = *media[p];
    if (item.id == 0 || !ids.insert(item.id).second) return false;  // 2
    if (!MediaItemHolds(item)) return false;                         // 3
    const auto indexed = mediaIndex.find(item.id);
    if (mediaIndex.empty() || indexed == mediaIndex.end() || indexed->second != p) return false;  // 4
    if (item.id > data.idCounter) return false;                                                   // 5
  }

  std::unordered_map<uint64_t, const Bin*> bins;
  bins.reserve(binList.size());
  for (const Bin& bin : binList) {  // 6
    if (bin.id == 0 || !ids.insert(bin.id).second || bin.id > data.idCounter) return false;
    bins.emplace(bin.id, &bin);
  }

  std::unordered_map<uint64_t, const GraphicDefinition*> definitions;
  std::unordered_set<std::string> presets;
  for (const GraphicDefinition& definition : GraphicDefinitions()) {
    if (!ids.insert(definition.id).second || definition.id > data.idCounter) return false;  // 7
    if (!ValidateGraphicDefinition(definition, nullptr)) return false;                     // 8
    if (!presets.insert(PresetKey(definition)).second) return false;                      // 9
    definitions.emplace(definition.id, &definition);
  }

  IdSet sequenceIds;
  for (const Sequence& sequence : Sequences()) {
    if (sequence.Id() == 0 || !ids.insert(sequence.Id()).second) return false;  // 10
    if (!sequence.CheckInvariants()) return false;                               // 11
    if (sequence.Id() > data.idCounter) return false;                            // 12
    for (const Track* track : sequence.AllTracks()) {                            // 13
      for (size_t i = 0; i < track->ClipCount(); ++i) {
        const Clip& clip = track->ClipAtPosition(i);
        if (clip.kind != ClipKind::Graphic) continue;
        const auto definition = definitions.find(clip.graphic.definitionId);
        if (definition == definitions.end() || !ValidateGraphicInstance(*definition->second, clip.graphic, nullptr)) {
          return false;
        }
      }
    }
    sequenceIds.insert(sequence.Id());
  }

  const uint64_t rootId = binList.front().id;
  if (binList.front().parentId != 0) return false;  // 14
  for (size_t b = 0; b < binList.size(); ++b) {
    if (!BinHolds(binList[b], b == 0, rootId, bins, *this, sequenceIds)) return false;  // 15-22
  }

  // 23-26: per-bin repeats are already refused, so counting across bins
  // finds items filed twice or in none.
  IdSet filedMedia;
  IdSet filedSequences;
  IdSet filedBins;
  for (const Bin& bin : binList) {
    if (!AllDistinct(bin.mediaIds, filedMedia)) return false;         // 23
    if (!AllDistinct(bin.sequenceIds, filedSequences)) return false;  // 24
    if (!AllDistinct(bin.childBinIds, filedBins)) return false;       // 26
  }
  if (filedMedia.size() != media.size()) return false;                 // 23
  if (filedSequences.size() != sequenceIds.size()) return false;       // 24
  if (filedBins.contains(rootId)) return false;                        // 25
  if (filedBins.size() != binList.size() - 1) return false;            // 26
  if (!TreeReachesRoot(binList, bins)) return false;                   // 27

  for (const Sequence& sequence : Sequences()) {  // 28-30
    for (const Track* track : sequence.AllTracks()) {
      for (size_t i = 0; i < track->ClipCount(); ++i) {
        const Clip& clip = track->ClipAtPosition(i);
        if (clip.sourceId == 0) continue;
        const bool isMedia = FindMedia(clip.sourceId) != nullptr;
        const bool isOtherSequence = sequenceIds.contains(clip.sourceId) && clip.sourceId != sequence.Id();
        if (clip.kind == ClipKind::Video && !isMedia) return false;
        if (clip.kind == ClipKind::Audio && !isMedia && !isOtherSequence) return false;
        if (clip.kind == ClipKind::Nested && !isOtherSequence) return false;
      }
    }
  }

  if (!CheckNestingGraph(0, 0)) return false;                                                   // 31
  return data.activeSequenceId == 0 || sequenceIds.contains(data.activeSequenceId);             // 32
}

}  // namespace rmt::project
