#include "reelmint/project/project_item_commands.h"

#include <gtest/gtest.h>

#include "reelmint/project/tests/timeline_fixture.h"

namespace rmt::project {
namespace {

using namespace commands;
using testing::History;
using testing::kSecond;
using testing::MakeClip;
using testing::MakeMedia;
using zo::PushOutcome;

// Root with two media items, a sequence, folder F holding folder G.
struct Rig {
  Project project;
  History history;
  uint64_t root = 0, m1 = 0, m2 = 0, seq = 0, f = 0, g = 0;
  Rig() {
    root = project.Bins().front().id;
    m1 = project.AddMedia(MakeMedia("/m/a.mov"), 0).id;
    m2 = project.AddMedia(MakeMedia("/m/b.mov"), 0).id;
    seq = project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0).Id();
    f = project.AddBin(L"F", 0).id;
    g = project.AddBin(L"G", f).id;
  }
  const Bin& B(uint64_t id) { return *std::as_const(project).FindBin(id); }
  PushOutcome Push(std::unique_ptr<zo::Command<Project>> c) { return history.Push(project, std::move(c)); }
};

TEST(ProjectItemCommands, CleanNames) {
  EXPECT_EQ(CleanProjectItemName(L" \t Shots  Day 1\u3000 "), L"Shots  Day 1");
  EXPECT_EQ(CleanProjectItemName(L" \u00A0 "), L"");
  Rig rig;
  EXPECT_EQ(CreateBin(0, L"   "), nullptr);
  EXPECT_EQ(RenameBin(rig.f, L"\t"), nullptr);
  EXPECT_EQ(rig.Push(CreateBin(rig.g, L"  New  one ")), PushOutcome::Applied);
  const uint64_t added = rig.B(rig.g).childBinIds.back();
  EXPECT_EQ(rig.B(added).name, L"New  one");
  ASSERT_TRUE(rig.history.Undo(rig.project));
  EXPECT_EQ(std::as_const(rig.project).FindBin(added), nullptr);
  ASSERT_TRUE(rig.history.Redo(rig.project));
  EXPECT_EQ(rig.B(rig.g).childBinIds.back(), added);
  EXPECT_EQ(CreateBinIssue(rig.project, 999, L"X"), L"The folder no longer exists.");
  EXPECT_EQ(rig.Push(RenameBin(rig.f, L" F ")), PushOutcome::NoChange);
  EXPECT_EQ(rig.Push(RenameBin(rig.f, L"Shots")), PushOutcome::Applied);
  EXPECT_EQ(RenameBinIssue(rig.project, 999, L"X"), L"The folder no longer exists.");
}

TEST(ProjectItemCommands, MoveItemsRefusesCyclesAndSkipsItemsInPlace) {
  Rig rig;
  ASSERT_TRUE(rig.project.MoveMediaToBin(rig.m1, rig.f));
  EXPECT_EQ(rig.Push(MoveProjectItems({rig.m1, rig.m2}, {}, {}, rig.f)), PushOutcome::Applied);
  EXPECT_EQ(rig.B(rig.f).mediaIds, (std::vector<uint64_t>{rig.m1, rig.m2}));
  const wchar_t* into = L"A folder cannot be moved into itself or into one of its folders.";
  struct Case {
    std::vector<uint64_t> bins;
    uint64_t destination;
    const wchar_t* issue;
    PushOutcome outcome;
  } cases[] = {
      {{rig.f}, rig.g, into, PushOutcome::Refused},
      {{rig.f}, rig.f, into, PushOutcome::Refused},
      {{rig.root}, rig.f, L"The top folder cannot be moved.", PushOutcome::Refused},
      {{rig.f}, rig.root, L"", PushOutcome::NoChange},
      {{rig.g}, 999, L"The folder no longer exists.", PushOutcome::Refused},
      {{rig.g}, rig.root, L"", PushOutcome::Applied},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MoveProjectItemsIssue(rig.project, {}, {}, c.bins, c.destination), c.issue);
    EXPECT_EQ(rig.Push(MoveProjectItems({}, {}, c.bins, c.destination)), c.outcome);
  }
  EXPECT_EQ(MoveProjectItemsIssue(rig.project, {12345}, {}, {}, rig.f), L"A chosen media item no longer exists.");
  EXPECT_EQ(MoveProjectItems({}, {}, {}, rig.f), nullptr);
}

TEST(ProjectItemCommands, ParentCycleInDamagedFileIsRefusedNotWalkedForever) {
  Rig rig;
  // F's parent is G and G's is F: a cycle no edit makes, as a damaged file may hold.
  rig.project.EnsureUniqueBins();
  rig.project.FindBin(rig.f)->parentId = rig.g;
  const uint64_t h = rig.project.AddBin(L"H", 0).id;
  EXPECT_EQ(MoveProjectItemsIssue(rig.project, {}, {}, {h}, rig.g),
            L"A folder cannot be moved into itself or into one of its folders.");
}

TEST(ProjectItemCommands, RemoveTakesFolderContentsAndClips) {
  Rig rig;
  const uint64_t s2 = rig.project.CreateSequence(L"S2", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0).Id();
  ASSERT_TRUE(rig.project.MoveMediaToBin(rig.m1, rig.g));
  ASSERT_TRUE(rig.project.FindSequence(s2)->TracksOfKind(TrackKind::Video)[0].Insert(
      MakeClip(900, ClipKind::Video, rig.m1, 0, kSecond)));
  EXPECT_EQ(RemoveProjectItems({}, {}, {}), nullptr);
  EXPECT_EQ(RemoveProjectItems({rig.m2}, {}, {})->Label(), L"Delete Project Item");
  EXPECT_EQ(rig.Push(RemoveProjectItems({}, {}, {rig.f})), PushOutcome::Applied);
  EXPECT_EQ(std::as_const(rig.project).FindMedia(rig.m1), nullptr);
  EXPECT_EQ(std::as_const(rig.project).FindSequence(s2)->FindClip(900), nullptr);
  ASSERT_TRUE(rig.history.Undo(rig.project));
  EXPECT_NE(std::as_const(rig.project).FindSequence(s2)->FindClip(900), nullptr);
  ASSERT_TRUE(rig.project.MoveSequenceToBin(rig.seq, rig.g));
  ASSERT_TRUE(rig.project.MoveSequenceToBin(s2, rig.g));
  EXPECT_EQ(RemoveProjectItemsIssue(rig.project, {}, {}, {rig.f}), L"The project must keep at least one sequence.");
  rig.project.FindSequence(s2)->TracksOfKind(TrackKind::Video)[0].EnsureUnique().locked = true;
  EXPECT_EQ(RemoveProjectItemsIssue(rig.project, {rig.m1}, {}, {}),
            L"A locked track holds clips made from the chosen items.");
  EXPECT_EQ(rig.Push(RemoveProjectItems({rig.m1}, {}, {})), PushOutcome::Refused);
  EXPECT_EQ(RemoveProjectItemsIssue(rig.project, {777}, {}, {}), L"The chosen items no longer exist.");
}

TEST(ProjectItemCommands, ReorderChecksItsAnchor) {
  Rig rig;
  EXPECT_EQ(ReorderProjectItemsIssue(rig.project, rig.root, {rig.m1}, rig.m1),
            L"The items can only be placed before another item of the folder.");
  EXPECT_EQ(ReorderProjectItemsIssue(rig.project, rig.root, {rig.g}, 0), L"A chosen item is not in the folder.");
  EXPECT_EQ(ReorderProjectItemsIssue(rig.project, rig.root, {rig.m1, rig.m1}, 0), L"An item is named more than once.");
  EXPECT_EQ(rig.Push(ReorderProjectItems(rig.root, {rig.m2}, rig.m1)), PushOutcome::Applied);
  EXPECT_TRUE(rig.B(rig.root).manualIconOrder);
  EXPECT_EQ(rig.Push(ReorderProjectItems(rig.root, {rig.m2}, rig.m1)), PushOutcome::NoChange);
}

TEST(ProjectItemCommands, FreeformMovesClampAlignAndReset) {
  Rig rig;
  EXPECT_EQ(MoveFreeformItems(rig.root, {rig.m1}, 0, 0), nullptr);
  rig.project.EnsureUniqueBins();
  EnsureCurrentFreeformItems(*rig.project.FindBin(rig.root));
  auto at = [&](uint64_t id) {
    for (const FreeformItemPlacement& p : rig.B(rig.root).freeformItems) {
      if (p.itemId == id) return p;
    }
    return FreeformItemPlacement{};
  };
  EXPECT_EQ(rig.Push(MoveFreeformItems(rig.root, {rig.m1}, 150000, INT32_MIN)), PushOutcome::Applied);
  EXPECT_EQ(at(rig.m1).x, 100000);
  EXPECT_EQ(at(rig.m1).y, -100000);
  EXPECT_EQ(rig.B(rig.root).freeformItems.back().itemId, rig.m1);
  EXPECT_EQ(rig.Push(MoveFreeformItems(rig.root, {rig.m1}, INT32_MAX, 0)), PushOutcome::NoChange);
  for (auto [from, to] : {std::pair{23, 16}, {24, 32}, {-24, -32}}) {
    rig.project.FindBin(rig.root)->freeformItems.back().x = from;
    EXPECT_EQ(rig.Push(AlignFreeformItemsToGrid(rig.root, {rig.m1})), PushOutcome::Applied);
    EXPECT_EQ(at(rig.m1).x, to);
  }
  EXPECT_EQ(rig.Push(AlignFreeformItemsToGrid(rig.root, {rig.m1})), PushOutcome::NoChange);
  EXPECT_EQ(AlignFreeformItemsToGridIssue(rig.project, rig.root, {}), L"No items are chosen.");
  EXPECT_EQ(ResetFreeformItemsToGridIssue(rig.project, rig.root, {999}), L"A chosen item is not in the folder.");
  EXPECT_EQ(rig.Push(SetFreeformItemSize(rig.root, {rig.m1, rig.m2}, FreeformItemSize::Large)), PushOutcome::Applied);
  EXPECT_EQ(rig.Push(SetFreeformItemSize(rig.root, {rig.m1}, FreeformItemSize::Large)), PushOutcome::NoChange);
  ASSERT_TRUE(rig.history.Undo(rig.project));
  EXPECT_EQ(at(rig.m2).size, FreeformItemSize::Medium);
}

TEST(ProjectItemCommands, ResetLaysFiveItemsInThreeColumnsFromTheRoundedTopLeft) {
  Rig rig;
  std::vector<uint64_t> ids;
  for (const char* path : {"/m/c.mov", "/m/d.mov", "/m/e.mov", "/m/f.mov", "/m/h.mov"}) {
    ids.push_back(rig.project.AddMedia(MakeMedia(path), rig.g).id);
  }
  rig.project.EnsureUniqueBins();
  Bin& bin = *rig.project.FindBin(rig.g);
  EnsureCurrentFreeformItems(bin);
  int32_t offset = 1000;
  for (FreeformItemPlacement& p : bin.freeformItems) {
    p.x = offset + 7;
    p.y = offset + 3;
    offset += 500;
  }
  EXPECT_EQ(rig.Push(ResetFreeformItemsToGrid(rig.g, ids)), PushOutcome::Applied);
  std::vector<std::pair<int32_t, int32_t>> placed;
  for (const FreeformItemPlacement& p : rig.B(rig.g).freeformItems) {
    if (std::find(ids.begin(), ids.end(), p.itemId) != ids.end()) placed.emplace_back(p.x, p.y);
  }
  const std::vector<std::pair<int32_t, int32_t>> expected = {
      {1008, 1008}, {1192, 1008}, {1376, 1008}, {1008, 1144}, {1192, 1144}};
  EXPECT_EQ(placed, expected);
  EXPECT_EQ(rig.Push(ResetFreeformItemsToGrid(rig.g, ids)), PushOutcome::NoChange);
}

TEST(ProjectItemCommands, FreeformLayouts) {
  Rig rig;
  EXPECT_EQ(SaveFreeformLayout(rig.root, L""), nullptr);
  EXPECT_EQ(SaveFreeformLayoutIssue(rig.project, rig.root, L"  "), L"A layout needs a name.");
  EXPECT_EQ(rig.Push(SaveFreeformLayout(rig.root, L" Edit ")), PushOutcome::Applied);
  EXPECT_EQ(rig.B(rig.root).activeFreeformLayout, L"Edit");
  EXPECT_EQ(rig.Push(SaveFreeformLayout(rig.root, L"Edit")), PushOutcome::NoChange);
  EXPECT_EQ(rig.Push(MoveFreeformItems(rig.root, {rig.m1}, 500, 0)), PushOutcome::Applied);
  EXPECT_EQ(rig.Push(RestoreFreeformLayout(rig.root, L"Edit")), PushOutcome::Applied);
  EXPECT_EQ(RestoreFreeformLayoutIssue(rig.project, rig.root, L" Edit "), L"The layout no longer exists.");
  EXPECT_EQ(rig.Push(DeleteFreeformLayout(rig.root, L"Edit")), PushOutcome::Applied);
  EXPECT_EQ(rig.B(rig.root).activeFreeformLayout, L"");
  EXPECT_EQ(DeleteFreeformLayoutIssue(rig.project, rig.root, L"Edit"), L"The layout no longer exists.");
  EXPECT_EQ(DeleteFreeformLayoutIssue(rig.project, 999, L"Edit"), L"The folder no longer exists.");
}

}  // namespace
}  // namespace rmt::project
