#include "reelmint/project/prepared_project_edit.h"

#include <gtest/gtest.h>

#include "reelmint/project/media_commands.h"
#include "reelmint/project/tests/effect_command_fixture.h"

namespace rmt::project {
namespace {

using command_detail::PreparedProjectEdit;
using testing::History;
using testing::kSecond;
using testing::MakeClip;
using testing::MakeMedia;
using testing::WholeProject;
using zo::PushOutcome;

// The live project: one sequence with media a; the prepared copy adds a clip
// of a and a second media item, and takes ids up to 600.
struct Rig {
  Project project;
  History history;
  uint64_t seq = 0, a = 0;
  Rig() {
    seq = project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0).Id();
    a = project.AddMedia(MakeMedia("/m/a.mov"), 0).id;
    project.RegisterId(500);
  }
  Project Prepared() const {
    Project copy = project;
    copy.AddMedia(MakeMedia("/m/b.mov"), 0);
    copy.RegisterId(590);
    Track& v1 = copy.FindSequence(seq)->TracksOfKind(TrackKind::Video)[0];
    EXPECT_TRUE(v1.Insert(MakeClip(600, ClipKind::Video, a, 0, kSecond)));
    copy.RegisterId(600);
    return copy;
  }
  Track& V(Project& p) { return p.FindSequence(seq)->TracksOfKind(TrackKind::Video)[0]; }
  MediaItem& M(uint64_t id) { return *project.FindMedia(id); }
};

TEST(CommitPreparedProject, RefusesAnEmptyLabelOrABrokenProject) {
  Rig rig;
  EXPECT_EQ(commands::CommitPreparedProject(L"", rig.Prepared()), nullptr);
  Project broken = rig.Prepared();
  broken.EnsureUnique().idCounter = 1;  // below ids the project holds
  EXPECT_EQ(commands::CommitPreparedProject(L"Import Project", broken), nullptr);
  auto command = commands::CommitPreparedProject(L"Import Project", rig.Prepared());
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->Label(), L"Import Project");
  EXPECT_TRUE(command->AffectsDerivedOutput());
  EXPECT_FALSE(command->NothingToDo());
  // Nothing to undo before the first apply.
  EXPECT_FALSE(command->Revert(rig.project));
}

TEST(CommitPreparedProject, SwapsInAndBackWithIdsNeverReissued) {
  Rig rig;
  const Project prepared = rig.Prepared();
  const auto before = WholeProject(rig.project);
  const auto after = WholeProject(prepared);
  ASSERT_EQ(rig.history.Push(rig.project, commands::CommitPreparedProject(L"Import Project", prepared)),
            PushOutcome::Applied);
  EXPECT_SAME_PROJECT(after, WholeProject(rig.project));
  ASSERT_TRUE(rig.history.Undo(rig.project));
  // The counter stays at 600: ids of the prepared project are never issued again.
  EXPECT_SAME_PROJECT((testing::ProjectState{before.document, 600}), WholeProject(rig.project));
  ASSERT_TRUE(rig.history.Redo(rig.project));
  EXPECT_SAME_PROJECT(after, WholeProject(rig.project));

  // Ids issued on the live project since the copy was taken raise the counter.
  Rig ahead;
  const Project copy = ahead.Prepared();
  ahead.project.RegisterId(900);
  ASSERT_EQ(ahead.history.Push(ahead.project, commands::CommitPreparedProject(L"Import Project", copy)),
            PushOutcome::Applied);
  EXPECT_EQ(ahead.project.IdCounter(), 900u);
  EXPECT_EQ(WholeProject(ahead.project).document, WholeProject(copy).document);
}

// Facts that background work learns after the commit (a file went offline,
// a track was targeted) survive undo and redo of the swap.
TEST(CommitPreparedProject, UndoAndRedoKeepLiveFacts) {
  Rig rig;
  ASSERT_EQ(rig.history.Push(rig.project, commands::CommitPreparedProject(L"Import Project", rig.Prepared())),
            PushOutcome::Applied);
  rig.M(rig.a).offline = true;
  rig.M(rig.a).identityHigh = 77;
  rig.V(rig.project).EnsureUnique().targeted = false;

  ASSERT_TRUE(rig.history.Undo(rig.project));
  EXPECT_EQ(rig.project.FindMedia(rig.a)->offline, true);
  EXPECT_EQ(rig.project.FindMedia(rig.a)->identityHigh, 77u);
  EXPECT_FALSE(rig.V(rig.project).Fields().targeted);
  EXPECT_EQ(rig.V(rig.project).ClipCount(), 0u);

  rig.M(rig.a).optimizedPath = "/cache/a.mov";
  ASSERT_TRUE(rig.history.Redo(rig.project));
  EXPECT_EQ(rig.V(rig.project).ClipCount(), 1u);
  EXPECT_TRUE(rig.project.FindMedia(rig.a)->offline);
  EXPECT_EQ(rig.project.FindMedia(rig.a)->identityHigh, 77u);
  EXPECT_EQ(rig.project.FindMedia(rig.a)->optimizedPath, std::filesystem::path("/cache/a.mov"));
  EXPECT_FALSE(rig.V(rig.project).Fields().targeted);
}

TEST(PreparedProjectEdit, FirstApplyTakesTheProjectAsItIs) {
  Rig rig;
  Project prepared = rig.Prepared();
  PreparedProjectEdit edit(L"Import Project", prepared);
  EXPECT_TRUE(edit.Apply(rig.project));
  EXPECT_EQ(WholeProject(rig.project), WholeProject(prepared));
  EXPECT_TRUE(edit.Revert(rig.project));
  EXPECT_EQ(rig.V(rig.project).ClipCount(), 0u);
  EXPECT_TRUE(edit.Apply(rig.project));
  EXPECT_EQ(rig.V(rig.project).ClipCount(), 1u);
}

}  // namespace
}  // namespace rmt::project
