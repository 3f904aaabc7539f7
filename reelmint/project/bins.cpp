// The tree of bins, the grid and free-form orders of their items, named
// free-form layouts, and the poster frame and label colour of media items.

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "reelmint/project/project.h"
#include "zo/core/text.h"

namespace rmt::project {
namespace {

int32_t ClampCoordinate(long long value) {
  return static_cast<int32_t>(std::clamp<long long>(value, -kFreeformPositionLimit, kFreeformPositionLimit));
}

// The nearest multiple of the snapping step, halves away from zero, held
// within the position limit.
int32_t SnapToGrid(int32_t value) {
  const long long v = value;
  const long long step = kFreeformSnapStep;
  const long long half = step / 2;
  const long long cells = v >= 0 ? (v + half) / step : -((-v + half) / step);
  return ClampCoordinate(cells * step);
}

bool HasRepeat(const std::vector<uint64_t>& ids) {
  std::unordered_set<uint64_t> seen;
  for (uint64_t id : ids) {
    if (!seen.insert(id).second) return true;
  }
  return false;
}

bool Contains(const std::vector<uint64_t>& ids, uint64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

FreeformItemPlacement* FindPlacement(Bin& bin, uint64_t id) {
  for (FreeformItemPlacement& item : bin.freeformItems) {
    if (item.itemId == id) return &item;
  }
  return nullptr;
}

// The placements an operation works on: those of `ids`, or every placement
// for an empty list. `complete` turns false when an id has no placement.
std::vector<FreeformItemPlacement*> SelectedPlacements(Bin& bin, const std::vector<uint64_t>& ids, bool* complete) {
  std::vector<FreeformItemPlacement*> selected;
  *complete = true;
  if (ids.empty()) {
    for (FreeformItemPlacement& item : bin.freeformItems) selected.push_back(&item);
    return selected;
  }
  for (uint64_t id : ids) {
    FreeformItemPlacement* item = FindPlacement(bin, id);
    if (item == nullptr) {
      *complete = false;
    } else {
      selected.push_back(item);
    }
  }
  return selected;
}

std::wstring TrimmedName(const std::wstring& name) {
  size_t begin = 0;
  size_t end = name.size();
  while (begin < end && zo::IsAsciiSpace(name[begin])) ++begin;
  while (end > begin && zo::IsAsciiSpace(name[end - 1])) --end;
  return name.substr(begin, end - begin);
}

}  // namespace

Bin& Project::AddBin(std::wstring name, uint64_t parentId) {
  const uint64_t id = NextId();
  BinList& bins = EnsureUniqueBins();
  Bin* parent = parentId == 0 ? nullptr : FindBin(parentId);
  if (parent == nullptr && !bins.empty()) parent = &bins.front();
  Bin bin;
  bin.id = id;
  bin.name = std::move(name);
  bin.parentId = parent == nullptr ? 0 : parent->id;
  if (parent != nullptr) FileItemInBin(*parent, BinItemKind::ChildBin, id);
  bins.push_back(std::move(bin));
  EnsureUnique().modified = true;
  return bins.back();
}

bool Project::RenameBin(uint64_t binId, std::wstring name) {
  const Bin* current = std::as_const(*this).FindBin(binId);
  if (name.empty() || current == nullptr || current->name == name) return false;
  FindBin(binId)->name = std::move(name);
  EnsureUnique().modified = true;
  return true;
}

bool Project::MoveMediaToBin(uint64_t mediaId, uint64_t binId) {
  const Bin* target = std::as_const(*this).FindBin(binId);
  if (std::as_const(*this).FindMedia(mediaId) == nullptr || target == nullptr || Contains(target->mediaIds, mediaId)) {
    return false;
  }
  for (Bin& bin : EnsureUniqueBins()) UnfileItemFromBin(bin, BinItemKind::Media, mediaId);
  FileItemInBin(*FindBin(binId), BinItemKind::Media, mediaId);
  EnsureUnique().modified = true;
  return true;
}

bool Project::MoveSequenceToBin(uint64_t sequenceId, uint64_t binId) {
  const Bin* target = std::as_const(*this).FindBin(binId);
  if (std::as_const(*this).FindSequence(sequenceId) == nullptr || target == nullptr ||
      Contains(target->sequenceIds, sequenceId)) {
    return false;
  }
  for (Bin& bin : EnsureUniqueBins()) UnfileItemFromBin(bin, BinItemKind::Sequence, sequenceId);
  FileItemInBin(*FindBin(binId), BinItemKind::Sequence, sequenceId);
  EnsureUnique().modified = true;
  return true;
}

bool Project::MoveBinToBin(uint64_t binId, uint64_t targetBinId) {
  const BinList& bins = Bins();
  if (bins.empty() || binId == targetBinId || binId == bins.front().id) return false;
  const Bin* moved = std::as_const(*this).FindBin(binId);
  const Bin* target = std::as_const(*this).FindBin(targetBinId);
  if (moved == nullptr || target == nullptr) return false;
  // Walk up from the target. A chain longer than the bin count loops (a
  // corrupt tree): refuse rather than walk for ever.
  const Bin* walk = target;
  for (size_t steps = 0; walk != nullptr; ++steps) {
    if (walk->id == binId || steps > bins.size()) return false;
    walk = walk->parentId == 0 ? nullptr : std::as_const(*this).FindBin(walk->parentId);
  }
  if (moved->parentId == targetBinId) return false;

  const uint64_t oldParentId = moved->parentId;
  EnsureUniqueBins();
  if (Bin* oldParent = oldParentId == 0 ? nullptr : FindBin(oldParentId)) {
    UnfileItemFromBin(*oldParent, BinItemKind::ChildBin, binId);
  }
  FileItemInBin(*FindBin(targetBinId), BinItemKind::ChildBin, binId);
  FindBin(binId)->parentId = targetBinId;
  EnsureUnique().modified = true;
  return true;
}

bool Project::ReorderBinItems(uint64_t binId, const std::vector<uint64_t>& ids, uint64_t beforeId) {
  const Bin* bin = std::as_const(*this).FindBin(binId);
  if (ids.empty() || bin == nullptr) return false;
  std::vector<uint64_t> order = bin->iconOrder;
  if (order.empty()) {
    Bin automatic = *bin;
    RebuildAutomaticIconOrder(automatic);
    order = std::move(automatic.iconOrder);
  }
  if (HasRepeat(ids)) return false;
  for (uint64_t id : ids) {
    if (!Contains(order, id)) return false;
  }
  if (beforeId != 0 && (!Contains(order, beforeId) || Contains(ids, beforeId))) return false;

  const std::unordered_set<uint64_t> movedIds(ids.begin(), ids.end());
  std::vector<uint64_t> moved;
  std::vector<uint64_t> others;
  for (uint64_t id : order) (movedIds.contains(id) ? moved : others).push_back(id);
  const auto at = beforeId == 0 ? others.end() : std::find(others.begin(), others.end(), beforeId);
  others.insert(at, moved.begin(), moved.end());
  if (others == bin->iconOrder) return false;
  Bin& edited = *FindBin(binId);
  edited.iconOrder = std::move(others);
  edited.manualIconOrder = true;
  EnsureUnique().modified = true;
  return true;
}

bool Project::RemoveMedia(uint64_t mediaId) {
  const MediaIdIndex& byId = *data_->mediaById;
  const auto found = byId.find(mediaId);
  if (found == byId.end() || found->second >= Media().size()) return false;
  const size_t position = found->second;
  MediaList& media = EnsureUniqueMedia();
  media.erase(media.begin() + static_cast<std::ptrdiff_t>(position));
  RebuildMediaIndices();
  for (Bin& bin : EnsureUniqueBins()) UnfileItemFromBin(bin, BinItemKind::Media, mediaId);
  EnsureUnique().modified = true;
  return true;
}

bool Project::SetMediaPosterFrame(uint64_t mediaId, long long ticks) {
  const MediaItem* item = std::as_const(*this).FindMedia(mediaId);
  if (item == nullptr || item->videoStreams < 1) return false;
  long long stored = ticks;
  if (ticks != kNoPosterFrame) {
    if (item->duration <= 0) return false;
    stored = std::clamp(ticks, 0LL, item->duration - 1);
  }
  if (stored == item->posterFrame) return false;
  FindMedia(mediaId)->posterFrame = stored;
  EnsureUnique().modified = true;
  return true;
}

bool Project::SetMediaLabelColor(const std::vector<uint64_t>& mediaIds, int32_t color) {
  if (color < 0 || color > 9 || mediaIds.empty() || HasRepeat(mediaIds)) return false;
  for (uint64_t id : mediaIds) {
    if (std::as_const(*this).FindMedia(id) == nullptr) return false;
  }
  bool changed = false;
  for (uint64_t id : mediaIds) {
    if (std::as_const(*this).FindMedia(id)->labelColor == color) continue;
    FindMedia(id)->labelColor = color;
    changed = true;
  }
  if (changed) EnsureUnique().modified = true;
  return changed;
}

bool Project::MoveFreeformItems(uint64_t binId, const std::vector<uint64_t>& ids, int32_t dx, int32_t dy) {
  if ((dx == 0 && dy == 0) || ids.empty() || std::as_const(*this).FindBin(binId) == nullptr) return false;
  Bin& bin = *FindBin(binId);
  EnsureCurrentFreeformItems(bin);
  if (HasRepeat(ids)) return false;
  for (uint64_t id : ids) {
    if (FindPlacement(bin, id) == nullptr) return false;
  }
  const std::unordered_set<uint64_t> movedIds(ids.begin(), ids.end());
  for (FreeformItemPlacement& item : bin.freeformItems) {
    if (!movedIds.contains(item.itemId)) continue;
    item.x = ClampCoordinate(static_cast<long long>(item.x) + dx);
    item.y = ClampCoordinate(static_cast<long long>(item.y) + dy);
  }
  std::stable_partition(bin.freeformItems.begin(), bin.freeformItems.end(),
                        [&](const FreeformItemPlacement& item) { return !movedIds.contains(item.itemId); });
  EnsureUnique().modified = true;
  return true;
}

bool Project::SetFreeformItemSize(uint64_t binId, const std::vector<uint64_t>& ids, FreeformItemSize size) {
  if (ids.empty() || std::as_const(*this).FindBin(binId) == nullptr || HasRepeat(ids)) return false;
  Bin& bin = *FindBin(binId);
  EnsureCurrentFreeformItems(bin);
  bool complete = true;
  bool changed = false;
  for (FreeformItemPlacement* item : SelectedPlacements(bin, ids, &complete)) {
    changed = changed || item->size != size;
    item->size = size;
  }
  if (!complete || !changed) return false;
  EnsureUnique().modified = true;
  return true;
}

bool Project::AlignFreeformItemsToGrid(uint64_t binId, const std::vector<uint64_t>& ids) {
  if (std::as_const(*this).FindBin(binId) == nullptr) return false;
  Bin& bin = *FindBin(binId);
  EnsureCurrentFreeformItems(bin);
  if (HasRepeat(ids)) return false;
  bool complete = true;
  bool changed = false;
  for (FreeformItemPlacement* item : SelectedPlacements(bin, ids, &complete)) {
    const int32_t x = SnapToGrid(item->x);
    const int32_t y = SnapToGrid(item->y);
    changed = changed || x != item->x || y != item->y;
    item->x = x;
    item->y = y;
  }
  if (!complete || !changed) return false;
  EnsureUnique().modified = true;
  return true;
}

bool Project::ResetFreeformItemsToGrid(uint64_t binId, const std::vector<uint64_t>& ids) {
  if (std::as_const(*this).FindBin(binId) == nullptr) return false;
  Bin& bin = *FindBin(binId);
  EnsureCurrentFreeformItems(bin);
  if (HasRepeat(ids)) return false;
  bool complete = true;
  std::vector<FreeformItemPlacement*> selected = SelectedPlacements(bin, ids, &complete);
  int32_t originX = 0;
  int32_t originY = 0;
  if (!ids.empty()) {
    originX = kFreeformPositionLimit;
    originY = kFreeformPositionLimit;
    for (const FreeformItemPlacement* item : selected) {
      originX = std::min(originX, item->x);
      originY = std::min(originY, item->y);
    }
    originX = SnapToGrid(originX);
    originY = SnapToGrid(originY);
  }
  const size_t count = ids.empty() ? selected.size() : ids.size();
  size_t columns = 1;
  while (columns * columns < count) ++columns;
  // Laid out in the order of the placements, not of the ids.
  std::sort(selected.begin(), selected.end());
  bool changed = false;
  for (size_t k = 0; k < selected.size(); ++k) {
    const int32_t x = ClampCoordinate(originX + static_cast<long long>(k % columns) * kFreeformCellWidth);
    const int32_t y = ClampCoordinate(originY + static_cast<long long>(k / columns) * kFreeformCellHeight);
    changed = changed || x != selected[k]->x || y != selected[k]->y;
    selected[k]->x = x;
    selected[k]->y = y;
  }
  if (!complete || !changed) return false;
  EnsureUnique().modified = true;
  return true;
}

bool Project::SaveFreeformLayout(uint64_t binId, const std::wstring& name) {
  const std::wstring trimmed = TrimmedName(name);
  if (trimmed.empty() || std::as_const(*this).FindBin(binId) == nullptr) return false;
  Bin& bin = *FindBin(binId);
  EnsureCurrentFreeformItems(bin);
  const auto existing = std::find_if(bin.freeformLayouts.begin(), bin.freeformLayouts.end(),
                                     [&](const FreeformLayout& layout) { return layout.name == trimmed; });
  if (existing != bin.freeformLayouts.end()) {
    if (existing->items == bin.freeformItems && bin.activeFreeformLayout == trimmed) return false;
    existing->items = bin.freeformItems;
  } else {
    bin.freeformLayouts.push_back(FreeformLayout{trimmed, bin.freeformItems});
  }
  bin.activeFreeformLayout = trimmed;
  EnsureUnique().modified = true;
  return true;
}

bool Project::RestoreFreeformLayout(uint64_t binId, const std::wstring& name) {
  if (std::as_const(*this).FindBin(binId) == nullptr) return false;
  Bin& bin = *FindBin(binId);
  EnsureCurrentFreeformItems(bin);
  const auto layout = std::find_if(bin.freeformLayouts.begin(), bin.freeformLayouts.end(),
                                   [&](const FreeformLayout& l) { return l.name == name; });
  if (layout == bin.freeformLayouts.end()) return false;
  std::unordered_set<uint64_t> placed;
  for (const FreeformItemPlacement& item : bin.freeformItems) placed.insert(item.itemId);
  std::unordered_set<uint64_t> inLayout;
  std::vector<FreeformItemPlacement> restored;
  for (const FreeformItemPlacement& item : layout->items) {
    inLayout.insert(item.itemId);
    if (placed.contains(item.itemId)) restored.push_back(item);
  }
  for (const FreeformItemPlacement& item : bin.freeformItems) {
    if (!inLayout.contains(item.itemId)) restored.push_back(item);
  }
  if (bin.activeFreeformLayout == name && restored == bin.freeformItems) return false;
  bin.freeformItems = std::move(restored);
  bin.activeFreeformLayout = name;
  EnsureUnique().modified = true;
  return true;
}

bool Project::DeleteFreeformLayout(uint64_t binId, const std::wstring& name) {
  const Bin* current = std::as_const(*this).FindBin(binId);
  if (current == nullptr) return false;
  const bool present = std::any_of(current->freeformLayouts.begin(), current->freeformLayouts.end(),
                                   [&](const FreeformLayout& layout) { return layout.name == name; });
  if (!present) return false;
  Bin& bin = *FindBin(binId);
  std::erase_if(bin.freeformLayouts, [&](const FreeformLayout& layout) { return layout.name == name; });
  if (bin.activeFreeformLayout == name) bin.activeFreeformLayout.clear();
  EnsureUnique().modified = true;
  return true;
}

}  // namespace rmt::project
