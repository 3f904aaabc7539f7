#include "reelmint/project/bin.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace rmt::project {
namespace {

using Ids = std::vector<uint64_t>;

std::vector<std::pair<int32_t, int32_t>> Cells(const std::vector<FreeformItemPlacement>& items) {
  std::vector<std::pair<int32_t, int32_t>> cells;
  for (const auto& item : items) cells.emplace_back(item.x, item.y);
  return cells;
}

Ids PlacedIds(const std::vector<FreeformItemPlacement>& items) {
  Ids ids;
  for (const auto& item : items) ids.push_back(item.itemId);
  return ids;
}

Bin SampleBin() {
  Bin bin;
  bin.id = 1;
  bin.name = L"Project";
  bin.mediaIds = {10, 11};
  bin.sequenceIds = {20};
  bin.childBinIds = {30};
  bin.iconOrder = {30, 20, 10, 11};
  bin.freeformItems = {{10, 5, 6, FreeformItemSize::Large}};
  bin.freeformLayouts = {{L"Saved", {{10, 1, 2, FreeformItemSize::Small}}}};
  bin.activeFreeformLayout = L"Saved";
  return bin;
}

TEST(BinTest, DefaultsCopiesAndEquality) {
  const Bin empty;
  EXPECT_EQ(empty.id, 0u);
  EXPECT_EQ(empty.parentId, 0u);
  EXPECT_FALSE(empty.manualIconOrder);
  EXPECT_TRUE(empty.iconOrder.empty());
  EXPECT_TRUE(empty.activeFreeformLayout.empty());
  EXPECT_EQ(FreeformItemPlacement{}.size, FreeformItemSize::Medium);

  const Bin bin = SampleBin();
  Bin copy = bin;
  EXPECT_EQ(copy, bin);
  copy.freeformLayouts[0].items[0].x = 99;
  EXPECT_NE(copy, bin);
  EXPECT_EQ(bin.freeformLayouts[0].items[0].x, 1);
  copy = bin;
  copy.freeformItems[0].size = FreeformItemSize::Small;
  EXPECT_NE(copy, bin);
  copy = bin;
  copy.manualIconOrder = true;
  EXPECT_NE(copy, bin);
}

TEST(BinTest, MovingEmptiesTheSourceTextAndLists) {
  Bin source = SampleBin();
  source.name = L"x";  // short enough to live inside the string object
  Bin target(std::move(source));
  EXPECT_EQ(target.name, L"x");
  EXPECT_EQ(target.mediaIds, (Ids{10, 11}));
  EXPECT_TRUE(source.name.empty());
  EXPECT_TRUE(source.mediaIds.empty());
  EXPECT_TRUE(source.iconOrder.empty());
  EXPECT_TRUE(source.freeformLayouts.empty());
  EXPECT_TRUE(source.activeFreeformLayout.empty());

  Bin other = SampleBin();
  other.activeFreeformLayout = L"L";
  target = std::move(other);
  EXPECT_EQ(target.activeFreeformLayout, L"L");
  EXPECT_TRUE(other.activeFreeformLayout.empty());
  EXPECT_TRUE(other.name.empty());
  EXPECT_TRUE(other.sequenceIds.empty());
  EXPECT_TRUE(other.childBinIds.empty());
  EXPECT_TRUE(other.freeformItems.empty());
}

TEST(BinTest, FilingKeepsTheAutomaticOrderAndAppendsCells) {
  Bin bin;
  FileItemInBin(bin, BinItemKind::Media, 10);
  ASSERT_EQ(bin.freeformItems.size(), 1u);
  EXPECT_EQ(bin.freeformItems[0], (FreeformItemPlacement{10, 0, 0, FreeformItemSize::Medium}));
  FileItemInBin(bin, BinItemKind::Sequence, 20);
  FileItemInBin(bin, BinItemKind::ChildBin, 30);
  FileItemInBin(bin, BinItemKind::Media, 11);
  FileItemInBin(bin, BinItemKind::Media, 12);
  FileItemInBin(bin, BinItemKind::Media, 13);
  EXPECT_EQ(bin.mediaIds, (Ids{10, 11, 12, 13}));
  EXPECT_EQ(bin.sequenceIds, (Ids{20}));
  EXPECT_EQ(bin.childBinIds, (Ids{30}));
  EXPECT_EQ(bin.iconOrder, (Ids{30, 20, 10, 11, 12, 13}));
  // Cells follow filing order, five to a row.
  EXPECT_EQ(PlacedIds(bin.freeformItems), (Ids{10, 20, 30, 11, 12, 13}));
  EXPECT_EQ(bin.freeformItems[4].x, 736);
  EXPECT_EQ(bin.freeformItems[4].y, 0);
  EXPECT_EQ(bin.freeformItems[5].x, 0);
  EXPECT_EQ(bin.freeformItems[5].y, 136);
}

TEST(BinTest, FilingIntoAManualOrderAppends) {
  Bin bin;
  bin.manualIconOrder = true;
  bin.mediaIds = {10};
  bin.iconOrder = {10};
  bin.freeformItems = {{10, 400, 400, FreeformItemSize::Large}};
  FileItemInBin(bin, BinItemKind::ChildBin, 30);
  EXPECT_EQ(bin.iconOrder, (Ids{10, 30}));
  // The cell is chosen by count, not by looking for a free one.
  EXPECT_EQ(bin.freeformItems.back(), (FreeformItemPlacement{30, 184, 0, FreeformItemSize::Medium}));
}

TEST(BinTest, FirstPlacementOfAFilledBinPlacesEveryItem) {
  // A bin read without placements.
  Bin bin;
  bin.mediaIds = {10, 11};
  bin.sequenceIds = {20};
  RebuildAutomaticIconOrder(bin);
  FileItemInBin(bin, BinItemKind::ChildBin, 30);
  EXPECT_EQ(PlacedIds(bin.freeformItems), (Ids{30, 20, 10, 11}));
  EXPECT_EQ(Cells(bin.freeformItems),
            (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {184, 0}, {368, 0}, {552, 0}}));
}

TEST(BinTest, EnsureCurrentFreeformItemsDropsStaleAndPlacesMissing) {
  Bin bin;
  bin.mediaIds = {10, 11};
  bin.sequenceIds = {20};
  bin.freeformItems = {{99, 0, 0, FreeformItemSize::Small},
                       {11, 7, 8, FreeformItemSize::Large},
                       {98, 0, 0, FreeformItemSize::Small}};
  // Empty icon order: child bins, sequences, media.
  EnsureCurrentFreeformItems(bin);
  EXPECT_EQ(bin.freeformItems[0], (FreeformItemPlacement{11, 7, 8, FreeformItemSize::Large}));
  EXPECT_EQ(PlacedIds(bin.freeformItems), (Ids{11, 20, 10}));
  EXPECT_EQ(Cells(bin.freeformItems), (std::vector<std::pair<int32_t, int32_t>>{{7, 8}, {184, 0}, {368, 0}}));

  // The icon order, when set, decides which items are current.
  bin.iconOrder = {10, 20};
  EnsureCurrentFreeformItems(bin);
  EXPECT_EQ(PlacedIds(bin.freeformItems), (Ids{20, 10}));
  // Repeated ids are placed once.
  bin.iconOrder = {10, 20, 12, 12};
  EnsureCurrentFreeformItems(bin);
  EXPECT_EQ(PlacedIds(bin.freeformItems), (Ids{20, 10, 12}));
}

TEST(BinTest, UnfilingRebuildsOrKeepsTheIconOrder) {
  Bin automatic = SampleBin();
  automatic.iconOrder = {10, 30, 20, 11};  // stale; rebuilt on the next change
  UnfileItemFromBin(automatic, BinItemKind::Media, 10);
  EXPECT_EQ(automatic.mediaIds, (Ids{11}));
  EXPECT_EQ(automatic.iconOrder, (Ids{30, 20, 11}));

  Bin manual = SampleBin();
  manual.manualIconOrder = true;
  manual.iconOrder = {11, 10, 30, 10, 20};
  manual.mediaIds = {10, 11, 10};
  UnfileItemFromBin(manual, BinItemKind::Media, 10);
  EXPECT_EQ(manual.mediaIds, (Ids{11}));
  EXPECT_EQ(manual.iconOrder, (Ids{11, 30, 20}));

  // Only the named kind's list loses the id.
  Bin mixed = SampleBin();
  mixed.sequenceIds = {10};
  UnfileItemFromBin(mixed, BinItemKind::Sequence, 10);
  EXPECT_EQ(mixed.mediaIds, (Ids{10, 11}));
  EXPECT_TRUE(mixed.sequenceIds.empty());
}

TEST(BinTest, RemovingAPlacementReachesEverySavedLayout) {
  Bin bin = SampleBin();
  bin.freeformItems = {{10, 0, 0}, {11, 1, 1}, {10, 2, 2}};
  bin.freeformLayouts = {{L"A", {{10, 0, 0}, {11, 1, 1}}}, {L"B", {{11, 3, 3}, {10, 4, 4}}}, {L"C", {}}};
  UnfileItemFromBin(bin, BinItemKind::Media, 10);
  EXPECT_EQ(bin.freeformItems, (std::vector<FreeformItemPlacement>{{11, 1, 1}}));
  EXPECT_EQ(bin.freeformLayouts[0].items, (std::vector<FreeformItemPlacement>{{11, 1, 1}}));
  EXPECT_EQ(bin.freeformLayouts[1].items, (std::vector<FreeformItemPlacement>{{11, 3, 3}}));
  EXPECT_TRUE(bin.freeformLayouts[2].items.empty());
  EXPECT_EQ(bin.activeFreeformLayout, L"Saved");
}

TEST(BinTest, CellsStayWithinThePositionLimit) {
  EXPECT_EQ(FreeformCellPlacement(1, 0), (FreeformItemPlacement{1, 0, 0, FreeformItemSize::Medium}));
  EXPECT_EQ(FreeformCellPlacement(1, 5 * 735 + 4).y, 735 * 136);
  EXPECT_EQ(FreeformCellPlacement(1, 5 * 735 + 4).x, 736);
  EXPECT_EQ(FreeformCellPlacement(1, 5 * 736).y, kFreeformPositionLimit);
  EXPECT_EQ(FreeformCellPlacement(1, SIZE_MAX).y, kFreeformPositionLimit);
  EXPECT_LE(FreeformCellPlacement(1, SIZE_MAX).x, 736);
}

}  // namespace
}  // namespace rmt::project
