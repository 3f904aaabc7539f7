#include "reelmint/project/edit_bases.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "reelmint/project/tests/project_fixture.h"

namespace rmt::project::command_detail {
namespace {

using testing::kSecond;
using testing::MakeClip;
using testing::MakeMedia;
using testing::TrackOf;

constexpr TransitionType kDissolve{0};

// A project with one sequence (id 2: V1 = 3, A1 = 4) holding clip 100 [0,2s)
// and clip 101 [2s,4s) on V1.
struct Fixture {
  Project project;
  uint64_t sequenceId = 0;

  Fixture() {
    sequenceId = project.CreateSequence(L"Seq", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0).Id();
    project.RegisterId(200);
    Track& v1 = TrackOf(project, sequenceId, TrackKind::Video);
    EXPECT_TRUE(v1.Insert(MakeClip(100, ClipKind::Video, 0, 0, 2 * kSecond)));
    EXPECT_TRUE(v1.Insert(MakeClip(101, ClipKind::Video, 0, 2 * kSecond, 2 * kSecond)));
  }
  const Sequence& Seq() const { return *project.FindSequence(sequenceId); }
  long long StartOf(uint64_t clipId) const { return Seq().FindClip(clipId)->timelineStart; }
};

// Moves clip 101 to `start`.
SequenceEdit::EditFunction MoveClip101(long long start, EditResult result = EditResult::Applied) {
  return [start, result](Project&, Sequence& sequence) {
    Track* track = sequence.FindTrackOfClip(101);
    Clip clip = *track->FindClip(101);
    track->Remove(101);
    clip.timelineStart = start;
    track->Insert(clip);
    return result;
  };
}

TEST(SequenceEditTest, ApplyUndoRedoExchangeSnapshots) {
  Fixture f;
  SequenceEdit edit(L"Move", f.sequenceId, MoveClip101(5 * kSecond), true);
  ASSERT_TRUE(edit.Apply(f.project));
  EXPECT_EQ(f.StartOf(101), 5 * kSecond);
  ASSERT_TRUE(edit.Revert(f.project));
  EXPECT_EQ(f.StartOf(101), 2 * kSecond);
  ASSERT_TRUE(edit.Apply(f.project));  // redo: the function is not called again
  EXPECT_EQ(f.StartOf(101), 5 * kSecond);
  EXPECT_EQ(edit.Label(), L"Move");
  EXPECT_TRUE(edit.PlaybackChanges().everything);  // not limited to one clip
  EXPECT_EQ(edit.MemoryCost(), 640u);
}

TEST(SequenceEditTest, FailedEditsArePutBack) {
  struct Case {
    const char* what;
    SequenceEdit::EditFunction function;
    bool nothingToDo;
  };
  const Case cases[] = {
      // Applied, but clip 101 now overlaps clip 100: the invariants refuse it.
      {"overlap",
       [](Project&, Sequence& s) {
         s.FindClip(101)->timelineStart = kSecond;
         return EditResult::Applied;
       },
       false},
      {"nothing to do", MoveClip101(7 * kSecond, EditResult::NothingToDo), true},
      {"refused", MoveClip101(7 * kSecond, EditResult::Refused), false},
      {"empty function", nullptr, false},
  };
  for (const Case& c : cases) {
    Fixture f;
    const Sequence before = f.Seq();
    SequenceEdit edit(L"Edit", f.sequenceId, c.function, true);
    EXPECT_FALSE(edit.Apply(f.project)) << c.what;
    EXPECT_EQ(edit.NothingToDo(), c.nothingToDo) << c.what;
    EXPECT_EQ(f.StartOf(101), 2 * kSecond) << c.what;
    EXPECT_TRUE(f.Seq().Fields().videoTracks[0].SharesDataWith(before.Fields().videoTracks[0])) << c.what;
  }
}

TEST(SequenceEditTest, UndoKeepsTrackChoicesTheCommandDidNotTouch) {
  Fixture f;
  SequenceEdit move(L"Move", f.sequenceId, MoveClip101(5 * kSecond), true);
  ASSERT_TRUE(move.Apply(f.project));
  // The user untargets A1 after the move.
  f.project.FindSequence(f.sequenceId)->FindTrack(4)->EnsureUnique().targeted = false;
  ASSERT_TRUE(move.Revert(f.project));
  EXPECT_FALSE(f.Seq().FindTrack(4)->Fields().targeted);
  EXPECT_EQ(f.StartOf(101), 2 * kSecond);

  // A command that changes targeting itself gets its own value back.
  SequenceEdit untarget(L"Untarget V1", f.sequenceId,
                        [](Project&, Sequence& s) {
                          s.FindTrack(3)->EnsureUnique().targeted = false;
                          return EditResult::Applied;
                        },
                        false);
  ASSERT_TRUE(untarget.Apply(f.project));
  ASSERT_TRUE(untarget.Revert(f.project));
  EXPECT_TRUE(f.Seq().FindTrack(3)->Fields().targeted);
}

TEST(SequenceEditTest, WorkAreaIsRepairedOnRestoreAndMissingSequencesRefuse) {
  Fixture f;
  SequenceEdit edit(L"Edit", f.sequenceId, MoveClip101(5 * kSecond), true);
  SequenceEdit::Snapshot snapshot = edit.Capture(f.Seq());
  snapshot.workAreaIn = -5;
  snapshot.workAreaOut = -10;
  SequenceEdit::Restore(*f.project.FindSequence(f.sequenceId), snapshot);
  EXPECT_EQ(f.Seq().Fields().workAreaIn, 0);
  EXPECT_EQ(f.Seq().Fields().workAreaOut, 0);

  SequenceEdit missing(L"Edit", 999, MoveClip101(5 * kSecond), true);
  EXPECT_FALSE(missing.Apply(f.project));
  EXPECT_FALSE(missing.Revert(f.project));

  // Redo after the sequence was deleted meanwhile.
  Sequence& other = f.project.CreateSequence(L"Other", {25, 1}, 10, 10, 48000, SequenceKind::Timeline, 0);
  const uint64_t otherId = other.Id();
  SequenceEdit rename(L"Mark", otherId,
                      [](Project&, Sequence& s) {
                        s.EnsureUnique().inPoint = 0;
                        return EditResult::Applied;
                      },
                      true);
  ASSERT_TRUE(rename.Apply(f.project));
  ASSERT_TRUE(rename.Revert(f.project));
  ASSERT_TRUE(f.project.RemoveSequence(otherId));
  EXPECT_FALSE(rename.Apply(f.project));
}

SequenceEdit::EditFunction SetOpacity(double value) {
  return [value](Project&, Sequence& s) {
    s.FindClip(101)->opacity.constant = value;
    return EditResult::Applied;
  };
}

TEST(ParameterEditTest, ReportsTheClipAndItsTransitions) {
  Fixture f;
  Track& v1 = TrackOf(f.project, f.sequenceId, TrackKind::Video);
  ASSERT_TRUE(v1.Insert(MakeClip(102, ClipKind::Video, 0, 4 * kSecond, 2 * kSecond)));
  ASSERT_TRUE(v1.AddTransition(2 * kSecond, kDissolve, kSecond, TransitionAlignment::Centered, 300));
  ASSERT_TRUE(v1.AddTransition(4 * kSecond, kDissolve, kSecond, TransitionAlignment::Centered, 301));
  ParameterEdit edit(L"Opacity", f.sequenceId, 101, ParamId::Opacity, 0, SetOpacity(0.5));
  ASSERT_TRUE(edit.Apply(f.project));
  ASSERT_EQ(edit.PlaybackChanges().ranges.size(), 1u);
  const PlaybackChangeRange range = edit.PlaybackChanges().ranges[0];
  EXPECT_EQ(range.sequenceId, f.sequenceId);
  EXPECT_EQ(range.start, 2 * kSecond - kSecond / 2);
  EXPECT_EQ(range.end, 4 * kSecond + kSecond / 2);
  EXPECT_EQ(edit.PlaybackClipId(), 101u);
}

TEST(ParameterEditTest, ManyTransitionsReportTheWholeSequence) {
  Fixture f;
  Track& v1 = TrackOf(f.project, f.sequenceId, TrackKind::Video);
  // 300 short clips with a transition at every cut after clip 101.
  const long long frame = kSecond / 25;
  for (uint64_t i = 0; i < 301; ++i) {
    ASSERT_TRUE(v1.Insert(MakeClip(1000 + i, ClipKind::Video, 0, 4 * kSecond + i * 10 * frame, 10 * frame)));
  }
  for (uint64_t i = 0; i < 300; ++i) {
    ASSERT_TRUE(v1.AddTransition(4 * kSecond + (i + 1) * 10 * frame, kDissolve, 2 * frame,
                                 TransitionAlignment::Centered, 5000 + i));
  }
  ParameterEdit edit(L"Opacity", f.sequenceId, 101, ParamId::Opacity, 0, SetOpacity(0.5));
  ASSERT_TRUE(edit.Apply(f.project));
  ASSERT_EQ(edit.PlaybackChanges().ranges.size(), 1u);
  EXPECT_EQ(edit.PlaybackChanges().ranges[0], PlaybackChangeRange::WholeSequence(f.sequenceId));
}

TEST(ParameterEditTest, CoalescesOnlyTheSameClipParameterAndTime) {
  Fixture f;
  ParameterEdit first(L"Opacity", f.sequenceId, 101, ParamId::Opacity, 0, SetOpacity(0.5));
  ParameterEdit second(L"Opacity", f.sequenceId, 101, ParamId::Opacity, 0, SetOpacity(0.25));
  ParameterEdit otherTime(L"Opacity", f.sequenceId, 101, ParamId::Opacity, 7, SetOpacity(0.1));
  ASSERT_TRUE(first.Apply(f.project));
  ASSERT_TRUE(second.Apply(f.project));
  ASSERT_TRUE(otherTime.Apply(f.project));
  EXPECT_FALSE(first.CoalesceWith(otherTime));
  ASSERT_TRUE(first.CoalesceWith(second));
  // The merged step undoes both and redoes to the later value.
  ASSERT_TRUE(first.Revert(f.project));
  EXPECT_EQ(f.Seq().FindClip(101)->opacity.constant, 100.0);
  ASSERT_TRUE(first.Apply(f.project));
  EXPECT_EQ(f.Seq().FindClip(101)->opacity.constant, 0.25);
}

TEST(ProjectEditTest, ApplyUndoRedoAndLiveMediaFacts) {
  Fixture f;
  const uint64_t mediaId = f.project.AddMedia(MakeMedia("/media/a.mov"), 0).id;
  ProjectEdit rename(L"Rename", [](Project& p) {
    p.SetName(L"Renamed");
    return EditResult::Applied;
  }, false);
  ASSERT_TRUE(rename.Apply(f.project));
  EXPECT_EQ(f.project.Name(), L"Renamed");
  EXPECT_FALSE(rename.AffectsDerivedOutput());
  // The file went offline while the rename was on the history.
  MediaItem* item = f.project.FindMedia(mediaId);
  item->offline = true;
  item->offlineReason = MediaOfflineReason::FileMissing;
  ASSERT_TRUE(rename.Revert(f.project));
  EXPECT_EQ(f.project.Name(), L"Untitled Project");
  EXPECT_TRUE(f.project.FindMedia(mediaId)->offline);
  EXPECT_EQ(f.project.FindMedia(mediaId)->offlineReason, MediaOfflineReason::FileMissing);
  ASSERT_TRUE(rename.Apply(f.project));
  EXPECT_EQ(f.project.Name(), L"Renamed");
  EXPECT_TRUE(f.project.FindMedia(mediaId)->offline);
}

TEST(ProjectEditTest, UndoKeepsLiveTrackChoicesAndARelinkKeepsItsRestoredItem) {
  Fixture f;
  const uint64_t mediaId = f.project.AddMedia(MakeMedia("/media/a.mov"), 0).id;
  ProjectEdit relink(L"Relink", [mediaId](Project& p) {
    p.FindMedia(mediaId)->path = "/media/moved.mov";
    p.FindSequence(2)->EnsureUnique().name = L"Renamed";
    return EditResult::Applied;
  }, true);
  ASSERT_TRUE(relink.Apply(f.project));
  // Meanwhile: the user untargets A1 and the relinked file goes offline.
  f.project.FindSequence(f.sequenceId)->FindTrack(4)->EnsureUnique().targeted = false;
  f.project.FindMedia(mediaId)->offline = true;
  ASSERT_TRUE(relink.Revert(f.project));
  EXPECT_EQ(f.Seq().Fields().name, L"Seq");
  EXPECT_FALSE(f.Seq().FindTrack(4)->Fields().targeted);
  // The command changed the item's path: its restored state stays whole.
  EXPECT_EQ(f.project.FindMedia(mediaId)->path, "/media/a.mov");
  EXPECT_FALSE(f.project.FindMedia(mediaId)->offline);
}

TEST(ProjectEditTest, AFailedEditNeverHandsItsIdsOutAgain) {
  Fixture f;
  uint64_t highest = 0;
  ProjectEdit import(L"Import", [&](Project& p) {
    highest = p.AddMedia(MakeMedia("/media/b.mov"), 0).id;
    highest = p.AddMedia(MakeMedia("/media/c.mov"), 0).id;
    return EditResult::Refused;
  }, true);
  const size_t mediaBefore = f.project.Media().size();
  EXPECT_FALSE(import.Apply(f.project));
  EXPECT_FALSE(import.NothingToDo());
  EXPECT_EQ(f.project.Media().size(), mediaBefore);
  EXPECT_GT(f.project.NextId(), highest);

  // Ids beyond 2^48 are capped when kept.
  ProjectEdit huge(L"Huge", [](Project& p) {
    p.AddMedia(MakeMedia("/media/d.mov", uint64_t{1} << 60), 0);
    return EditResult::NothingToDo;
  }, true);
  EXPECT_FALSE(huge.Apply(f.project));
  EXPECT_TRUE(huge.NothingToDo());
  EXPECT_EQ(f.project.IdCounter(), uint64_t{1} << 48);
}

}  // namespace
}  // namespace rmt::project::command_detail
