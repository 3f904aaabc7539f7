#pragma once
// A folder of the project's tree of bins, with the grid order and free-form
// placements of the items filed in it, and the filing helpers every project
// operation uses to put an item into a bin or take it out.
//
// Invariants kept by the project's operations (not by this record): every
// media item and sequence is filed in exactly one bin, every bin but the root
// is listed in exactly one parent's `childBinIds`, and the first bin of the
// project's list is the root. When `manualIconOrder` is false, `iconOrder` is
// `childBinIds`, then `sequenceIds`, then `mediaIds`.
//
// A bin is a plain value: copying is deep; moving leaves the source's text and
// lists empty. The helpers work on one bin, never fail and show nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rmt::project {

// File tokens "small", "medium", "large".
enum class FreeformItemSize : int32_t { Small = 0, Medium = 1, Large = 2 };

struct FreeformItemPlacement {
  uint64_t itemId = 0;  // a media, sequence or child-bin id of the bin
  int32_t x = 0;        // free-form view units
  int32_t y = 0;
  FreeformItemSize size = FreeformItemSize::Medium;

  bool operator==(const FreeformItemPlacement&) const = default;
};

// A named, saved set of placements.
struct FreeformLayout {
  std::wstring name;
  std::vector<FreeformItemPlacement> items;

  bool operator==(const FreeformLayout&) const = default;
};

inline constexpr int32_t kFreeformCellWidth = 184;
inline constexpr int32_t kFreeformCellHeight = 136;
inline constexpr int32_t kFreeformAppendColumns = 5;       // columns when new items are appended
inline constexpr int32_t kFreeformSnapStep = 16;           // alignment to the grid
inline constexpr int32_t kFreeformPositionLimit = 100000;  // |x|, |y| at most this

struct Bin {
  uint64_t id = 0;
  std::wstring name;
  uint64_t parentId = 0;  // 0 for the root bin
  std::vector<uint64_t> mediaIds;
  std::vector<uint64_t> sequenceIds;
  std::vector<uint64_t> childBinIds;
  std::vector<uint64_t> iconOrder;  // child bins, sequences and media in grid order
  bool manualIconOrder = false;     // true: the user arranged `iconOrder`
  std::vector<FreeformItemPlacement> freeformItems;
  std::vector<FreeformLayout> freeformLayouts;  // in save order
  std::wstring activeFreeformLayout;            // last saved or restored; empty: none

  Bin() = default;
  Bin(const Bin&) = default;
  Bin& operator=(const Bin&) = default;
  Bin(Bin&& other) noexcept;
  Bin& operator=(Bin&& other) noexcept;

  bool operator==(const Bin&) const = default;
};

// Which of a bin's lists an item is filed in.
enum class BinItemKind : int32_t { Media = 0, Sequence = 1, ChildBin = 2 };

// `iconOrder` becomes `childBinIds`, `sequenceIds`, `mediaIds`.
void RebuildAutomaticIconOrder(Bin& bin);
// Places the item in the next cell by count, or places every item when this
// is the first placement of a bin that already holds two or more items.
void AddToFreeform(Bin& bin, uint64_t id);
// Drops placements of items no longer in the bin and appends placements for
// current items that have none, in icon order.
void EnsureCurrentFreeformItems(Bin& bin);
// Removes the id from `iconOrder` (rebuilding an automatic order).
void RemoveFromIconOrder(Bin& bin, uint64_t id);
// Removes every placement of the id, also from every saved layout.
void RemoveFromFreeform(Bin& bin, uint64_t id);

// Appends the id to its kind's list, to the icon order and to the free-form
// placements.
void FileItemInBin(Bin& bin, BinItemKind kind, uint64_t id);
// Removes every occurrence of the id from its kind's list, the icon order and
// the free-form placements and layouts.
void UnfileItemFromBin(Bin& bin, BinItemKind kind, uint64_t id);

// The free-form cell of the n-th appended placement (5 columns of 184 × 136),
// each coordinate held within the position limit.
FreeformItemPlacement FreeformCellPlacement(uint64_t id, size_t n);

}  // namespace rmt::project
