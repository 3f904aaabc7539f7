#include "reelmint/project/bin.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace rmt::project {
namespace {

template <typename T>
T Take(T& value) {
  return std::exchange(value, T{});
}

std::vector<uint64_t>& ListOf(Bin& bin, BinItemKind kind) {
  switch (kind) {
    case BinItemKind::Sequence:
      return bin.sequenceIds;
    case BinItemKind::ChildBin:
      return bin.childBinIds;
    case BinItemKind::Media:
    default:
      return bin.mediaIds;
  }
}

void RemoveId(std::vector<uint64_t>& ids, uint64_t id) { std::erase(ids, id); }

void RemovePlacements(std::vector<FreeformItemPlacement>& items, uint64_t id) {
  std::erase_if(items, [id](const FreeformItemPlacement& item) { return item.itemId == id; });
}

// A bin's items counted together; sizes of real lists cannot overflow this.
size_t ItemCount(const Bin& bin) {
  return bin.childBinIds.size() + bin.sequenceIds.size() + bin.mediaIds.size();
}

}  // namespace

// Written out so that the moved-from bin is reliably left with empty text and
// lists, not merely "valid but unspecified".
Bin::Bin(Bin&& other) noexcept
    : id(other.id),
      name(Take(other.name)),
      parentId(other.parentId),
      mediaIds(Take(other.mediaIds)),
      sequenceIds(Take(other.sequenceIds)),
      childBinIds(Take(other.childBinIds)),
      iconOrder(Take(other.iconOrder)),
      manualIconOrder(other.manualIconOrder),
      freeformItems(Take(other.freeformItems)),
      freeformLayouts(Take(other.freeformLayouts)),
      activeFreeformLayout(Take(other.activeFreeformLayout)) {}

Bin& Bin::operator=(Bin&& other) noexcept {
  if (this == &other) return *this;
  id = other.id;
  name = Take(other.name);
  parentId = other.parentId;
  mediaIds = Take(other.mediaIds);
  sequenceIds = Take(other.sequenceIds);
  childBinIds = Take(other.childBinIds);
  iconOrder = Take(other.iconOrder);
  manualIconOrder = other.manualIconOrder;
  freeformItems = Take(other.freeformItems);
  freeformLayouts = Take(other.freeformLayouts);
  activeFreeformLayout = Take(other.activeFreeformLayout);
  return *this;
}

FreeformItemPlacement FreeformCellPlacement(uint64_t id, size_t n) {
  const size_t column = n % static_cast<size_t>(kFreeformAppendColumns);
  const size_t row = n / static_cast<size_t>(kFreeformAppendColumns);
  constexpr size_t kLimit = static_cast<size_t>(kFreeformPositionLimit);
  // Rows past the limit stay on its edge instead of leaving the view's range
  // (and, much further on, the 32-bit coordinate).
  const size_t y = row > kLimit / static_cast<size_t>(kFreeformCellHeight)
                       ? kLimit
                       : row * static_cast<size_t>(kFreeformCellHeight);
  FreeformItemPlacement placement;
  placement.itemId = id;
  placement.x = static_cast<int32_t>(column * static_cast<size_t>(kFreeformCellWidth));
  placement.y = static_cast<int32_t>(y);
  placement.size = FreeformItemSize::Medium;
  return placement;
}

void RebuildAutomaticIconOrder(Bin& bin) {
  std::vector<uint64_t> order;
  order.reserve(ItemCount(bin));
  order.insert(order.end(), bin.childBinIds.begin(), bin.childBinIds.end());
  order.insert(order.end(), bin.sequenceIds.begin(), bin.sequenceIds.end());
  order.insert(order.end(), bin.mediaIds.begin(), bin.mediaIds.end());
  bin.iconOrder = std::move(order);
}

void AddToFreeform(Bin& bin, uint64_t id) {
  if (bin.freeformItems.empty() && ItemCount(bin) >= 2) {
    EnsureCurrentFreeformItems(bin);
    return;
  }
  bin.freeformItems.push_back(FreeformCellPlacement(id, bin.freeformItems.size()));
}

void EnsureCurrentFreeformItems(Bin& bin) {
  std::vector<uint64_t> current = bin.iconOrder;
  if (current.empty()) {
    current.insert(current.end(), bin.childBinIds.begin(), bin.childBinIds.end());
    current.insert(current.end(), bin.sequenceIds.begin(), bin.sequenceIds.end());
    current.insert(current.end(), bin.mediaIds.begin(), bin.mediaIds.end());
  }
  const std::unordered_set<uint64_t> currentIds(current.begin(), current.end());
  std::erase_if(bin.freeformItems,
                [&](const FreeformItemPlacement& item) { return !currentIds.contains(item.itemId); });
  std::unordered_set<uint64_t> placed;
  for (const FreeformItemPlacement& item : bin.freeformItems) placed.insert(item.itemId);
  for (uint64_t id : current) {
    if (!placed.insert(id).second) continue;
    bin.freeformItems.push_back(FreeformCellPlacement(id, bin.freeformItems.size()));
  }
}

void RemoveFromIconOrder(Bin& bin, uint64_t id) {
  RemoveId(bin.iconOrder, id);
  if (!bin.manualIconOrder) RebuildAutomaticIconOrder(bin);
}

void RemoveFromFreeform(Bin& bin, uint64_t id) {
  RemovePlacements(bin.freeformItems, id);
  for (FreeformLayout& layout : bin.freeformLayouts) RemovePlacements(layout.items, id);
}

void FileItemInBin(Bin& bin, BinItemKind kind, uint64_t id) {
  ListOf(bin, kind).push_back(id);
  if (bin.manualIconOrder) {
    bin.iconOrder.push_back(id);
  } else {
    RebuildAutomaticIconOrder(bin);
  }
  AddToFreeform(bin, id);
}

void UnfileItemFromBin(Bin& bin, BinItemKind kind, uint64_t id) {
  RemoveId(ListOf(bin, kind), id);
  RemoveFromIconOrder(bin, id);
  RemoveFromFreeform(bin, id);
}

}  // namespace rmt::project
