#include <gtest/gtest.h>

#include <vector>

#include "reelmint/project/project.h"
#include "reelmint/project/tests/project_fixture.h"

namespace rmt::project {
namespace {

using testing::kSecond;
using testing::MakeMedia;
using Ids = std::vector<uint64_t>;

std::vector<std::pair<int32_t, int32_t>> Positions(const Bin& bin) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const FreeformItemPlacement& item : bin.freeformItems) out.emplace_back(item.x, item.y);
  return out;
}

TEST(BinsTest, AddRenameAndMoveItems) {
  Project p;
  const uint64_t media = p.AddMedia(MakeMedia("/m/a.mov"), 0).id;  // 2
  const uint64_t folder = p.AddBin(L" Shots ", 0).id;             // 3
  EXPECT_EQ(p.FindBin(folder)->name, L" Shots ");
  EXPECT_EQ(p.FindBin(folder)->parentId, 1u);
  EXPECT_EQ(p.Bins()[0].childBinIds, Ids{folder});
  EXPECT_EQ(p.Bins()[0].iconOrder, (Ids{folder, media}));
  const uint64_t nested = p.AddBin(L"Inner", folder).id;
  EXPECT_EQ(p.FindBin(nested)->parentId, folder);
  EXPECT_EQ(p.AddBin(L"Stray", 999).parentId, 1u);

  EXPECT_FALSE(p.RenameBin(folder, L""));
  EXPECT_FALSE(p.RenameBin(folder, L" Shots "));
  EXPECT_FALSE(p.RenameBin(999, L"x"));
  EXPECT_TRUE(p.RenameBin(1, L"Everything"));

  EXPECT_FALSE(p.MoveMediaToBin(media, 1));  // already there
  EXPECT_FALSE(p.MoveMediaToBin(999, folder));
  EXPECT_FALSE(p.MoveMediaToBin(media, 999));
  EXPECT_TRUE(p.MoveMediaToBin(media, folder));
  EXPECT_TRUE(p.Bins()[0].mediaIds.empty());
  EXPECT_EQ(p.FindBin(folder)->mediaIds, Ids{media});
  EXPECT_EQ(p.FindBin(folder)->iconOrder, (Ids{nested, media}));

  const uint64_t seq = p.CreateSequence(L"s", {25, 1}, 10, 10, 0, SequenceKind::Timeline, nested).Id();
  EXPECT_EQ(p.FindBin(nested)->sequenceIds, Ids{seq});
  EXPECT_FALSE(p.MoveSequenceToBin(seq, nested));
  EXPECT_TRUE(p.MoveSequenceToBin(seq, 1));
  EXPECT_TRUE(p.FindBin(nested)->sequenceIds.empty());
  EXPECT_EQ(p.Bins()[0].sequenceIds, Ids{seq});
}

TEST(BinsTest, MoveBinToBinRefusesCycles) {
  Project p;
  const uint64_t a = p.AddBin(L"a", 0).id;
  const uint64_t b = p.AddBin(L"b", a).id;
  const uint64_t c = p.AddBin(L"c", b).id;
  const uint64_t other = p.AddBin(L"other", 0).id;
  const Project before = p;
  EXPECT_FALSE(p.MoveBinToBin(1, a));        // the root
  EXPECT_FALSE(p.MoveBinToBin(a, a));        // into itself
  EXPECT_FALSE(p.MoveBinToBin(a, c));        // into a descendant
  EXPECT_FALSE(p.MoveBinToBin(b, a));        // already there
  EXPECT_FALSE(p.MoveBinToBin(999, a));
  EXPECT_FALSE(p.MoveBinToBin(a, 999));
  EXPECT_EQ(p.Bins(), before.Bins());
  EXPECT_TRUE(p.MoveBinToBin(b, other));
  EXPECT_EQ(p.FindBin(b)->parentId, other);
  EXPECT_TRUE(p.FindBin(a)->childBinIds.empty());
  EXPECT_TRUE(p.FindBin(a)->freeformItems.empty());
  EXPECT_EQ(p.FindBin(other)->childBinIds, Ids{b});

  // A corrupt chain that loops is refused instead of walked for ever.
  Project looped = before;
  looped.FindBin(a)->parentId = c;
  EXPECT_FALSE(looped.MoveBinToBin(other, c));
}

TEST(BinsTest, ReorderBinItems) {
  Project p;
  const uint64_t m1 = p.AddMedia(MakeMedia("/m/1.mov"), 0).id;
  const uint64_t m2 = p.AddMedia(MakeMedia("/m/2.mov"), 0).id;
  const uint64_t m3 = p.AddMedia(MakeMedia("/m/3.mov"), 0).id;
  const uint64_t seq = p.CreateSequence(L"s", {25, 1}, 10, 10, 0, SequenceKind::Timeline, 0).Id();
  EXPECT_EQ(p.Bins()[0].iconOrder, (Ids{seq, m1, m2, m3}));
  EXPECT_FALSE(p.ReorderBinItems(1, {}, 0));
  EXPECT_FALSE(p.ReorderBinItems(1, {m1, m1}, 0));
  EXPECT_FALSE(p.ReorderBinItems(1, {m1}, m1));   // before one of the moved
  EXPECT_FALSE(p.ReorderBinItems(1, {999}, 0));   // not in the bin
  EXPECT_FALSE(p.ReorderBinItems(1, {m1}, 999));
  EXPECT_FALSE(p.ReorderBinItems(1, {seq, m1}, m2));  // already in front of m2
  EXPECT_FALSE(p.ReorderBinItems(999, {m1}, 0));
  EXPECT_FALSE(p.Bins()[0].manualIconOrder);
  EXPECT_TRUE(p.ReorderBinItems(1, {m3, seq}, m2));
  EXPECT_EQ(p.Bins()[0].iconOrder, (Ids{m1, seq, m3, m2}));
  EXPECT_TRUE(p.Bins()[0].manualIconOrder);
  // New items now go to the end of the manual order.
  const uint64_t m4 = p.AddMedia(MakeMedia("/m/4.mov"), 0).id;
  const uint64_t seq2 = p.CreateSequence(L"t", {25, 1}, 10, 10, 0, SequenceKind::Timeline, 0).Id();
  EXPECT_EQ(p.Bins()[0].iconOrder, (Ids{m1, seq, m3, m2, m4, seq2}));
  EXPECT_TRUE(p.ReorderBinItems(1, {m1}, 0));
  EXPECT_EQ(p.Bins()[0].iconOrder, (Ids{seq, m3, m2, m4, seq2, m1}));

  // RemoveMedia unfiles the item; a manual order keeps the rest as it is.
  const Project before = p;
  EXPECT_FALSE(p.RemoveMedia(999));
  EXPECT_TRUE(p.RemoveMedia(m3));
  EXPECT_EQ(p.FindMedia(m3), nullptr);
  EXPECT_EQ(p.FindMedia(m4)->id, m4);
  EXPECT_EQ(p.MediaIndexByPath("/m/4.mov"), 2u);
  EXPECT_EQ(p.Bins()[0].iconOrder, (Ids{seq, m2, m4, seq2, m1}));
  EXPECT_EQ(p.Bins()[0].mediaIds, (Ids{m1, m2, m4}));
  EXPECT_EQ(before.Media().size(), 4u);
}

TEST(BinsTest, PosterFrameAndLabelColor) {
  Project p;
  const uint64_t video = p.AddMedia(MakeMedia("/m/a.mov"), 0).id;
  MediaItem audio = MakeMedia("/m/a.wav");
  audio.videoStreams = 0;
  const uint64_t audioId = p.AddMedia(audio, 0).id;
  MediaItem still = MakeMedia("/m/a.png");
  still.duration = 0;
  const uint64_t stillId = p.AddMedia(still, 0).id;
  EXPECT_FALSE(p.SetMediaPosterFrame(audioId, 0));
  EXPECT_FALSE(p.SetMediaPosterFrame(999, 0));
  EXPECT_FALSE(p.SetMediaPosterFrame(stillId, 0));
  EXPECT_FALSE(p.SetMediaPosterFrame(video, kNoPosterFrame));  // already none
  EXPECT_TRUE(p.SetMediaPosterFrame(video, 99 * kSecond));
  EXPECT_EQ(p.FindMedia(video)->posterFrame, 10 * kSecond - 1);
  EXPECT_FALSE(p.SetMediaPosterFrame(video, 10 * kSecond));
  EXPECT_TRUE(p.SetMediaPosterFrame(video, -5));
  EXPECT_EQ(p.FindMedia(video)->posterFrame, 0);
  EXPECT_TRUE(p.SetMediaPosterFrame(video, kNoPosterFrame));

  EXPECT_FALSE(p.SetMediaLabelColor({video}, 10));
  EXPECT_FALSE(p.SetMediaLabelColor({video}, -1));
  EXPECT_FALSE(p.SetMediaLabelColor({video, video}, 2));
  EXPECT_FALSE(p.SetMediaLabelColor({}, 2));
  EXPECT_FALSE(p.SetMediaLabelColor({video, 999}, 2));
  EXPECT_EQ(p.FindMedia(video)->labelColor, 0);
  EXPECT_TRUE(p.SetMediaLabelColor({video, audioId}, 2));
  EXPECT_FALSE(p.SetMediaLabelColor({video, audioId}, 2));
  EXPECT_EQ(p.FindMedia(audioId)->labelColor, 2);
}

// A bin holding ten media items, placed at cells 0..9.
Project TenItems(uint64_t* binId) {
  Project p;
  *binId = p.AddBin(L"b", 0).id;
  for (int i = 0; i < 10; ++i) p.AddMedia(MakeMedia("/m/" + std::to_string(i) + ".mov"), *binId);
  return p;
}

TEST(BinsTest, FreeformMovesSizesAndGrid) {
  uint64_t b = 0;
  Project p = TenItems(&b);
  const Bin& bin = *std::as_const(p).FindBin(b);
  ASSERT_EQ(bin.freeformItems.size(), 10u);
  EXPECT_EQ(Positions(bin)[4], std::make_pair(736, 0));
  EXPECT_EQ(Positions(bin)[5], std::make_pair(0, 136));
  const uint64_t first = bin.freeformItems[0].itemId;
  const uint64_t second = bin.freeformItems[1].itemId;

  EXPECT_FALSE(p.MoveFreeformItems(b, {first}, 0, 0));
  EXPECT_FALSE(p.MoveFreeformItems(b, {}, 1, 0));
  EXPECT_FALSE(p.MoveFreeformItems(b, {first, first}, 1, 0));
  EXPECT_FALSE(p.MoveFreeformItems(b, {999}, 1, 0));
  EXPECT_TRUE(p.MoveFreeformItems(b, {second, first}, 2147483647, -8));
  const Bin& moved = *std::as_const(p).FindBin(b);
  // Moved placements go to the end in their own order, held at the limit.
  EXPECT_EQ(moved.freeformItems[8].itemId, first);
  EXPECT_EQ(moved.freeformItems[9].itemId, second);
  EXPECT_EQ(moved.freeformItems[8].x, 100000);
  EXPECT_EQ(moved.freeformItems[8].y, -8);

  EXPECT_FALSE(p.SetFreeformItemSize(b, {first, first}, FreeformItemSize::Large));
  EXPECT_FALSE(p.SetFreeformItemSize(b, {first, 999}, FreeformItemSize::Small));
  EXPECT_TRUE(p.SetFreeformItemSize(b, {first}, FreeformItemSize::Large));
  EXPECT_FALSE(p.SetFreeformItemSize(b, {first}, FreeformItemSize::Large));

  // Halves away from zero: 8 -> 16, -8 -> -16, 7 -> 0.
  EXPECT_TRUE(p.MoveFreeformItems(b, {second}, -99992, 23));
  p.FindBin(b)->freeformItems.back().x = 7;
  EXPECT_TRUE(p.AlignFreeformItemsToGrid(b, {first, second}));
  EXPECT_EQ(std::as_const(p).FindBin(b)->freeformItems[8].y, -16);
  EXPECT_EQ(std::as_const(p).FindBin(b)->freeformItems[9].x, 0);
  EXPECT_EQ(std::as_const(p).FindBin(b)->freeformItems[9].y, 16);
  EXPECT_FALSE(p.AlignFreeformItemsToGrid(b, {first, second}));
  EXPECT_FALSE(p.AlignFreeformItemsToGrid(b, {first, first}));
  p.FindBin(b)->freeformItems[0].x = 8;
  EXPECT_TRUE(p.AlignFreeformItemsToGrid(b, {}));
  EXPECT_EQ(std::as_const(p).FindBin(b)->freeformItems[0].x, 16);

  // The whole bin: 4 columns from (0, 0), in placement order.
  EXPECT_TRUE(p.ResetFreeformItemsToGrid(b, {}));
  const Bin& reset = *std::as_const(p).FindBin(b);
  EXPECT_EQ(Positions(reset)[3], std::make_pair(552, 0));
  EXPECT_EQ(Positions(reset)[4], std::make_pair(0, 136));
  EXPECT_EQ(Positions(reset)[9], std::make_pair(184, 272));
  EXPECT_FALSE(p.ResetFreeformItemsToGrid(b, {}));
  // Chosen items: from their smallest corner, snapped.
  p.FindBin(b)->freeformItems[5].x = 1000;
  p.FindBin(b)->freeformItems[5].y = 1003;
  p.FindBin(b)->freeformItems[6].x = 1500;
  p.FindBin(b)->freeformItems[6].y = 2000;
  const uint64_t i5 = reset.freeformItems[5].itemId;
  const uint64_t i6 = reset.freeformItems[6].itemId;
  EXPECT_TRUE(p.ResetFreeformItemsToGrid(b, {i6, i5}));
  EXPECT_EQ(Positions(*std::as_const(p).FindBin(b))[5], std::make_pair(1008, 1008));
  EXPECT_EQ(Positions(*std::as_const(p).FindBin(b))[6], std::make_pair(1192, 1008));
  EXPECT_FALSE(p.ResetFreeformItemsToGrid(b, {i5, 999}));
  EXPECT_FALSE(p.ResetFreeformItemsToGrid(999, {}));
}

TEST(BinsTest, FreeformLayouts) {
  uint64_t b = 0;
  Project p = TenItems(&b);
  EXPECT_FALSE(p.SaveFreeformLayout(b, L" \t "));
  EXPECT_FALSE(p.SaveFreeformLayout(999, L"x"));
  EXPECT_TRUE(p.SaveFreeformLayout(b, L"  Edit  "));
  EXPECT_EQ(std::as_const(p).FindBin(b)->freeformLayouts[0].name, L"Edit");
  EXPECT_EQ(std::as_const(p).FindBin(b)->activeFreeformLayout, L"Edit");
  EXPECT_FALSE(p.SaveFreeformLayout(b, L"Edit"));
  EXPECT_FALSE(p.RestoreFreeformLayout(b, L"  Edit  "));
  EXPECT_FALSE(p.RestoreFreeformLayout(b, L"Edit"));  // nothing would change

  const std::vector<FreeformItemPlacement> saved = std::as_const(p).FindBin(b)->freeformItems;
  const uint64_t first = saved[0].itemId;
  const uint64_t gone = saved[1].itemId;
  ASSERT_TRUE(p.MoveFreeformItems(b, {first}, 50, 50));
  ASSERT_TRUE(p.RemoveMedia(gone));
  const uint64_t added = p.AddMedia(MakeMedia("/m/new.mov"), b).id;
  const FreeformItemPlacement addedAt = std::as_const(p).FindBin(b)->freeformItems.back();
  EXPECT_EQ(addedAt.itemId, added);
  // The removed item left the saved layout too.
  EXPECT_EQ(std::as_const(p).FindBin(b)->freeformLayouts[0].items.size(), 9u);

  EXPECT_TRUE(p.RestoreFreeformLayout(b, L"Edit"));
  const Bin& restored = *std::as_const(p).FindBin(b);
  ASSERT_EQ(restored.freeformItems.size(), 10u);
  EXPECT_EQ(restored.freeformItems[0], saved[0]);  // back where it was saved
  EXPECT_EQ(restored.freeformItems.back(), addedAt);
  for (const FreeformItemPlacement& item : restored.freeformItems) EXPECT_NE(item.itemId, gone);

  EXPECT_TRUE(p.SaveFreeformLayout(b, L"Second"));
  EXPECT_FALSE(p.DeleteFreeformLayout(b, L"Missing"));
  EXPECT_FALSE(p.DeleteFreeformLayout(999, L"Edit"));
  EXPECT_TRUE(p.DeleteFreeformLayout(b, L"Second"));
  EXPECT_TRUE(std::as_const(p).FindBin(b)->activeFreeformLayout.empty());
  EXPECT_EQ(std::as_const(p).FindBin(b)->freeformLayouts.size(), 1u);
}

}  // namespace
}  // namespace rmt::project
