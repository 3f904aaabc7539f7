#include "reelmint/project/track_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "reelmint/project/tests/timeline_fixture.h"

namespace rmt::project {
namespace {

using namespace commands;
using testing::History;
using zo::PushOutcome;

// V1 V2, T1, A1 A2.
struct Rig {
  Project project;
  uint64_t seq = 0;
  History history;
  Rig() {
    seq = project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0).Id();
    command_detail::AppendTrack(project, Seq(), TrackKind::Video);
    command_detail::AppendTrack(project, Seq(), TrackKind::Transcript);
    command_detail::AppendTrack(project, Seq(), TrackKind::Audio);
    uint64_t clock = 0;
    history.SetClock([clock]() mutable { return clock += 10; });
  }
  Sequence& Seq() { return *project.FindSequence(seq); }
  Track& T(TrackKind kind, size_t i = 0) { return Seq().TracksOfKind(kind)[i]; }
  uint64_t Id(TrackKind kind, size_t i = 0) { return T(kind, i).Id(); }
  PushOutcome Push(std::unique_ptr<zo::Command<Project>> c) { return history.Push(project, std::move(c)); }
  void Lock(TrackKind kind, size_t i = 0) { T(kind, i).EnsureUnique().locked = true; }
};

TEST(TrackCommands, RemoveKeepsOneVideoAndOneAudioTrack) {
  Rig rig;
  const uint64_t v2 = rig.Id(TrackKind::Video, 1), a2 = rig.Id(TrackKind::Audio, 1);
  const uint64_t t1 = rig.Id(TrackKind::Transcript);
  rig.Seq().EnsureUnique().captions = {true, t1, 7};
  EXPECT_EQ(rig.Push(RemoveTrack(rig.seq, t1)), PushOutcome::Applied);
  EXPECT_EQ(rig.Seq().Fields().captions, (SequenceCaptions{true, 0, 7}));
  EXPECT_EQ(rig.Push(RemoveTrack(rig.seq, v2)), PushOutcome::Applied);
  EXPECT_EQ(RemoveTrackIssue(rig.project, rig.seq, rig.Id(TrackKind::Video)),
            L"A sequence keeps at least one video track.");
  EXPECT_EQ(rig.Push(RemoveTrack(rig.seq, rig.Id(TrackKind::Video))), PushOutcome::Refused);
  rig.Lock(TrackKind::Audio, 1);
  EXPECT_EQ(RemoveTrackIssue(rig.project, rig.seq, a2), L"The track is locked.");
  EXPECT_EQ(rig.Push(RemoveTrack(rig.seq, a2)), PushOutcome::Refused);
  rig.T(TrackKind::Audio, 1).EnsureUnique().locked = false;
  EXPECT_EQ(rig.Push(RemoveTrack(rig.seq, a2)), PushOutcome::Applied);
  EXPECT_EQ(RemoveTrackIssue(rig.project, rig.seq, 999), L"The track no longer exists.");
  ASSERT_TRUE(rig.history.Undo(rig.project));
  ASSERT_TRUE(rig.history.Undo(rig.project));
  ASSERT_TRUE(rig.history.Undo(rig.project));
  EXPECT_EQ(rig.Seq().Fields().captions.sourceTrack, t1);
  EXPECT_EQ(rig.Seq().TracksOfKind(TrackKind::Video).size(), 2u);
}

TEST(TrackCommands, LockUntargetsAndTargetingLockedIsRefused) {
  Rig rig;
  const uint64_t v1 = rig.Id(TrackKind::Video), v2 = rig.Id(TrackKind::Video, 1);
  rig.Seq().EnsureUnique().activeTracks.video = v1;
  EXPECT_EQ(rig.Push(SetTrackFlag(rig.seq, v1, TrackFlag::Locked, true)), PushOutcome::Applied);
  EXPECT_FALSE(rig.T(TrackKind::Video).Fields().targeted);
  EXPECT_EQ(rig.Seq().Fields().activeTracks.video, v2);
  EXPECT_EQ(rig.Push(SetTrackFlag(rig.seq, v1, TrackFlag::Locked, true)), PushOutcome::NoChange);
  EXPECT_EQ(SetTrackFlagIssue(rig.project, rig.seq, v1, TrackFlag::Targeted, true), L"The track is locked.");
  EXPECT_EQ(rig.Push(SetTrackFlag(rig.seq, v1, TrackFlag::Targeted, true)), PushOutcome::Refused);
  EXPECT_EQ(rig.Push(SetActiveTrack(rig.seq, v1)), PushOutcome::Refused);
  // Locked but still targeted (as a file may hold it): locking again clears the target.
  rig.T(TrackKind::Video).EnsureUnique().targeted = true;
  EXPECT_EQ(rig.Push(SetTrackFlag(rig.seq, v1, TrackFlag::Locked, true)), PushOutcome::Applied);
  EXPECT_EQ(rig.Push(SetTrackFlag(rig.seq, v1, TrackFlag::Targeted, false)), PushOutcome::NoChange);
  rig.T(TrackKind::Video).EnsureUnique().targeted = true;
  EXPECT_EQ(rig.Push(SetTrackFlag(rig.seq, v1, TrackFlag::Targeted, false)), PushOutcome::Applied);
}

TEST(TrackCommands, SimpleSwitchesLabelsAndDerivedOutput) {
  Rig rig;
  const uint64_t a1 = rig.Id(TrackKind::Audio);
  struct Case {
    TrackFlag flag;
    bool on;
    const wchar_t* label;
    bool derived;
  } cases[] = {
      {TrackFlag::Enabled, false, L"Disable Track", true},  {TrackFlag::Muted, true, L"Mute Track", false},
      {TrackFlag::Soloed, true, L"Solo Track", false},      {TrackFlag::SyncLocked, false, L"Disable Sync Lock", false},
      {TrackFlag::Targeted, false, L"Untarget Track", false}, {TrackFlag::Locked, true, L"Lock Track", false},
  };
  for (const Case& c : cases) {
    auto command = SetTrackFlag(rig.seq, a1, c.flag, c.on);
    EXPECT_EQ(command->Label(), c.label);
    EXPECT_EQ(command->AffectsDerivedOutput(), c.derived);
    EXPECT_EQ(rig.Push(std::move(command)), PushOutcome::Applied) << static_cast<int>(c.flag);
    EXPECT_EQ(rig.Push(SetTrackFlag(rig.seq, a1, c.flag, c.on)), PushOutcome::NoChange);
  }
  const Track::Data& f = rig.T(TrackKind::Audio).Fields();
  EXPECT_TRUE(!f.enabled && f.muted && f.soloed && !f.syncLocked && !f.targeted && f.locked);
  EXPECT_TRUE(RemoveTrack(rig.seq, a1)->AffectsDerivedOutput());
  EXPECT_TRUE(MoveTrack(rig.seq, a1, 0)->AffectsDerivedOutput());
  EXPECT_FALSE(SetActiveTrack(rig.seq, a1)->AffectsDerivedOutput());
}

TEST(TrackCommands, SceneColorsOnlyOnVideo) {
  Rig rig;
  EXPECT_EQ(rig.Push(SetTrackShowSceneColors(rig.seq, rig.Id(TrackKind::Video), true)), PushOutcome::Applied);
  EXPECT_TRUE(rig.T(TrackKind::Video).Fields().showSceneColors);
  for (TrackKind kind : {TrackKind::Audio, TrackKind::Transcript}) {
    EXPECT_EQ(SetTrackShowSceneColorsIssue(rig.project, rig.seq, rig.Id(kind), true),
              L"Only video tracks show scene colors.");
    EXPECT_EQ(rig.Push(SetTrackShowSceneColors(rig.seq, rig.Id(kind), true)), PushOutcome::Refused);
  }
}

TEST(TrackCommands, SyncLockAllOfKindGroupsByAudio) {
  Rig rig;
  EXPECT_EQ(rig.Push(SetTrackSyncLock(rig.seq, rig.Id(TrackKind::Video), false, true)), PushOutcome::Applied);
  for (const Track* t : rig.Seq().AllTracks()) EXPECT_EQ(t->Fields().syncLocked, t->Kind() == TrackKind::Audio);
  EXPECT_EQ(rig.Push(SetTrackSyncLock(rig.seq, rig.Id(TrackKind::Transcript), false, true)), PushOutcome::NoChange);
  EXPECT_EQ(rig.Push(SetTrackSyncLock(rig.seq, rig.Id(TrackKind::Audio, 1), false, false)), PushOutcome::Applied);
  EXPECT_TRUE(rig.T(TrackKind::Audio).Fields().syncLocked);
}

TEST(TrackCommands, MoveClampsAndLockedIsRefused) {
  Rig rig;
  command_detail::AppendTrack(rig.project, rig.Seq(), TrackKind::Video);  // V1 V2 V3
  const uint64_t v1 = rig.Id(TrackKind::Video), v2 = rig.Id(TrackKind::Video, 1), v3 = rig.Id(TrackKind::Video, 2);
  EXPECT_EQ(rig.Push(MoveTrack(rig.seq, v1, 99)), PushOutcome::Applied);
  EXPECT_EQ(rig.Id(TrackKind::Video, 2), v1);
  EXPECT_EQ(rig.Push(MoveTrack(rig.seq, v1, -5)), PushOutcome::Applied);
  EXPECT_EQ(rig.Id(TrackKind::Video, 0), v1);
  EXPECT_EQ(rig.Id(TrackKind::Video, 1), v2);
  EXPECT_EQ(rig.Push(MoveTrack(rig.seq, v1, 0)), PushOutcome::NoChange);
  rig.Lock(TrackKind::Video, 2);
  EXPECT_EQ(MoveTrackIssue(rig.project, rig.seq, v3, 0), L"The track is locked.");
  ASSERT_TRUE(rig.history.Undo(rig.project));
  EXPECT_EQ(rig.Id(TrackKind::Video, 2), v1);
}

TEST(TrackCommands, HeightDragIsOneUndoStepPerTrack) {
  Rig rig;
  const uint64_t v1 = rig.Id(TrackKind::Video), v2 = rig.Id(TrackKind::Video, 1);
  EXPECT_EQ(rig.Push(SetTrackHeight(rig.seq, v1, 40)), PushOutcome::Applied);
  EXPECT_EQ(rig.Push(SetTrackHeight(rig.seq, v1, 60)), PushOutcome::Applied);
  EXPECT_EQ(rig.Push(SetTrackHeight(rig.seq, v1, 60)), PushOutcome::NoChange);
  EXPECT_EQ(rig.Push(SetTrackHeight(rig.seq, v2, 30)), PushOutcome::Applied);
  EXPECT_EQ(rig.Push(SetTrackHeight(rig.seq, v1, 80)), PushOutcome::Applied);
  ASSERT_TRUE(rig.history.Undo(rig.project));
  EXPECT_EQ(rig.T(TrackKind::Video).Fields().height, 60.0f);
  ASSERT_TRUE(rig.history.Undo(rig.project));
  EXPECT_EQ(rig.T(TrackKind::Video, 1).Fields().height, 0.0f);
  ASSERT_TRUE(rig.history.Undo(rig.project));
  EXPECT_EQ(rig.T(TrackKind::Video).Fields().height, 0.0f);
  ASSERT_TRUE(rig.history.Redo(rig.project));
  EXPECT_EQ(rig.T(TrackKind::Video).Fields().height, 60.0f);
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(SetTrackHeightIssue(rig.project, rig.seq, v1, bad), L"The track height is not a number.");
    EXPECT_EQ(rig.Push(SetTrackHeight(rig.seq, v1, bad)), PushOutcome::Refused);
  }
}

TEST(TrackCommands, AddTracksNameAndUndo) {
  Rig rig;
  auto add = AddTrack(rig.seq, TrackKind::Transcript);
  EXPECT_EQ(add->Label(), L"Add Transcript Track");
  EXPECT_EQ(rig.Push(std::move(add)), PushOutcome::Applied);
  EXPECT_EQ(rig.T(TrackKind::Transcript, 1).Name(), L"Transcript 2");
  EXPECT_EQ(rig.Push(AddTrackPair(rig.seq)), PushOutcome::Applied);
  EXPECT_EQ(rig.T(TrackKind::Video, 2).Name(), L"V3");
  EXPECT_EQ(rig.T(TrackKind::Audio, 2).Name(), L"A3");
  const uint64_t added = rig.Id(TrackKind::Audio, 2);
  ASSERT_TRUE(rig.history.Undo(rig.project));
  EXPECT_EQ(rig.Seq().TracksOfKind(TrackKind::Audio).size(), 2u);
  ASSERT_TRUE(rig.history.Redo(rig.project));
  EXPECT_EQ(rig.Id(TrackKind::Audio, 2), added);
}

}  // namespace
}  // namespace rmt::project
