// Placement, removal and split commands: the cases that matter one by one, a
// seeded random model test per command family over a five-track sequence,
// and an interval oracle on one track.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "reelmint/project/clip_move_commands.h"
#include "reelmint/project/clip_placement_commands.h"
#include "reelmint/project/clip_removal_commands.h"
#include "reelmint/project/clip_split_commands.h"
#include "reelmint/project/clip_trim_commands.h"
#include "reelmint/project/edit_helpers.h"
#include "reelmint/project/tests/timeline_fixture.h"

namespace rmt::project::commands {
namespace {

using testing::DumpSequence;
using testing::History;
using testing::kSecond;
using testing::MakeClip;
using testing::MakeFxClip;

constexpr long long kFrame = kSecond / 25;

// V1 V2 V3, A1 A2 at 25 fps; track ids above 3000 so that tests may use
// small clip ids; fresh ids from 5001.
struct Rig {
  Project project;
  uint64_t seq = 0;
  History history;
  Rig() {
    seq = project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0).Id();
    V(0).EnsureUnique().id = 3001;
    A(0).EnsureUnique().id = 3002;
    Seq().EnsureUnique().activeTracks = {};
    Seq().NormalizeActiveTracks();
    project.RegisterId(3002);
    command_detail::AppendTrack(project, Seq(), TrackKind::Video);
    command_detail::AppendTrack(project, Seq(), TrackKind::Video);
    command_detail::AppendTrack(project, Seq(), TrackKind::Audio);
    project.RegisterId(5000);
  }
  Sequence& Seq() { return *project.FindSequence(seq); }
  Track& V(size_t i) { return Seq().TracksOfKind(TrackKind::Video)[i]; }
  Track& A(size_t i) { return Seq().TracksOfKind(TrackKind::Audio)[i]; }
  void Flags(Track& t, bool locked, bool sync) {
    t.EnsureUnique().locked = locked;
    t.EnsureUnique().syncLocked = sync;
  }
  const Clip* C(uint64_t id) { return std::as_const(Seq()).FindClip(id); }
  zo::PushOutcome Push(std::unique_ptr<zo::Command<Project>> c) { return history.Push(project, std::move(c)); }
};

TEST(RemoveClips, RippleDeleteOfLinkedPairMovesEveryRippleTrackOnce) {
  Rig rig;
  ASSERT_TRUE(rig.V(0).Insert(MakeFxClip(1, ClipKind::Video, 6 * kSecond, 4 * kSecond, 50, 0)));
  ASSERT_TRUE(rig.A(0).Insert(MakeFxClip(2, ClipKind::Audio, 6 * kSecond, 4 * kSecond, 50, 0)));
  ASSERT_TRUE(rig.V(0).Insert(MakeClip(3, ClipKind::Video, 0, 12 * kSecond, kSecond)));
  ASSERT_TRUE(rig.A(0).Insert(MakeClip(4, ClipKind::Audio, 0, 11 * kSecond, kSecond)));
  ASSERT_TRUE(rig.V(1).Insert(MakeClip(5, ClipKind::Video, 0, 10 * kSecond, kSecond)));   // sync-locked
  ASSERT_TRUE(rig.A(1).Insert(MakeClip(6, ClipKind::Audio, 0, 10 * kSecond, kSecond)));
  rig.Flags(rig.A(1), false, false);
  EXPECT_EQ(RemoveClipsIssue(rig.project, rig.seq, {1, 2}, DeleteMode::Extract), L"");
  EXPECT_EQ(rig.Push(RemoveClips(rig.seq, {1, 2}, DeleteMode::Extract)), zo::PushOutcome::Applied);
  EXPECT_EQ(rig.C(3)->timelineStart, 8 * kSecond);
  EXPECT_EQ(rig.C(4)->timelineStart, 7 * kSecond);
  EXPECT_EQ(rig.C(5)->timelineStart, 6 * kSecond);
  EXPECT_EQ(rig.C(6)->timelineStart, 10 * kSecond);
  EXPECT_EQ(rig.history.Labels().back(), L"Ripple Delete");
}

TEST(RemoveClips, UnlinkedClipsOfOneTrackCloseBothGapsAndNearEndsShiftPerTrack) {
  Rig rig;
  rig.Flags(rig.V(1), false, false);
  rig.Flags(rig.V(2), false, false);
  rig.Flags(rig.A(0), false, false);
  rig.Flags(rig.A(1), false, false);
  ASSERT_TRUE(rig.V(0).Insert(MakeClip(1, ClipKind::Video, 0, 0, 5 * kSecond)));
  ASSERT_TRUE(rig.V(0).Insert(MakeClip(2, ClipKind::Video, 0, 10 * kSecond, 5 * kSecond)));
  ASSERT_TRUE(rig.V(0).Insert(MakeClip(3, ClipKind::Video, 0, 15 * kSecond, kSecond)));
  EXPECT_EQ(rig.Push(RemoveClips(rig.seq, {1, 2, 2}, DeleteMode::Extract)), zo::PushOutcome::Applied);
  EXPECT_EQ(rig.C(3)->timelineStart, 5 * kSecond);

  // Ends less than a frame apart form one event; each named track closes its
  // own hole rather than the longer one (which would overlap on A1).
  ASSERT_TRUE(rig.V(1).Insert(MakeClip(10, ClipKind::Video, 0, 20 * kSecond, 2 * kSecond)));
  Clip audio = MakeClip(11, ClipKind::Audio, 0, 20 * kSecond + kFrame / 2, 2 * kSecond - kFrame / 2);
  ASSERT_TRUE(rig.A(0).Insert(audio));
  ASSERT_TRUE(rig.A(0).Insert(MakeClip(12, ClipKind::Audio, 0, 19 * kSecond, kSecond)));
  ASSERT_TRUE(rig.A(0).Insert(MakeClip(13, ClipKind::Audio, 0, 30 * kSecond, kSecond)));
  ASSERT_TRUE(rig.V(1).Insert(MakeClip(14, ClipKind::Video, 0, 30 * kSecond, kSecond)));
  EXPECT_EQ(rig.Push(RemoveClips(rig.seq, {10, 11}, DeleteMode::Extract)), zo::PushOutcome::Applied);
  EXPECT_EQ(rig.C(14)->timelineStart, 28 * kSecond);
  EXPECT_EQ(rig.C(13)->timelineStart, 30 * kSecond - audio.timelineDuration);
  EXPECT_TRUE(rig.Seq().CheckInvariants());
}

TEST(RemoveClips, RefusalsCarryReasonsAndLeaveEverything) {
  Rig rig;
  ASSERT_TRUE(rig.V(2).Insert(MakeClip(1, ClipKind::Video, 0, 0, kSecond)));
  rig.Flags(rig.V(2), true, true);
  EXPECT_EQ(RemoveClips(rig.seq, {}, DeleteMode::Lift), nullptr);
  EXPECT_NE(RemoveClipsIssue(rig.project, rig.seq, {1, 77}, DeleteMode::Lift), L"");
  EXPECT_EQ(rig.Push(RemoveClips(rig.seq, {1, 77}, DeleteMode::Lift)), zo::PushOutcome::Refused);
  // A sync-locked track with material in the way refuses the ripple, named.
  ASSERT_TRUE(rig.V(0).Insert(MakeClip(2, ClipKind::Video, 0, 0, 2 * kSecond)));
  ASSERT_TRUE(rig.A(0).Insert(MakeClip(3, ClipKind::Audio, 0, kSecond, 2 * kSecond)));
  ASSERT_TRUE(rig.A(0).Insert(MakeClip(4, ClipKind::Audio, 0, 3 * kSecond, kSecond)));
  const std::string before = DumpSequence(rig.Seq());
  EXPECT_NE(RemoveClipsIssue(rig.project, rig.seq, {2}, DeleteMode::Extract).find(L"A1"), std::wstring::npos);
  EXPECT_EQ(rig.Push(RemoveClips(rig.seq, {2}, DeleteMode::Extract)), zo::PushOutcome::Refused);
  EXPECT_EQ(DumpSequence(rig.Seq()), before);
  EXPECT_EQ(rig.history.EntryCount(), 0u);
}

TEST(RemoveRange, LiftExtractAndNothingToDo) {
  Rig rig;
  for (Track* t : rig.Seq().AllTracks()) t->EnsureUnique().targeted = false;
  rig.V(0).EnsureUnique().targeted = true;
  rig.Flags(rig.A(0), false, false);
  ASSERT_TRUE(rig.V(0).Insert(MakeClip(1, ClipKind::Video, 0, 0, 10 * kSecond)));
  auto spans = [&]() {
    std::vector<std::pair<long long, long long>> out;
    for (size_t k = 0; k < rig.V(0).ClipCount(); ++k) {
      const Clip& c = rig.V(0).ClipAtPosition(k);
      out.emplace_back(c.timelineStart / kSecond, (c.timelineStart + c.timelineDuration) / kSecond);
    }
    return out;
  };
  EXPECT_EQ(rig.Push(RemoveRange(rig.seq, 2 * kSecond, 4 * kSecond, DeleteMode::Lift, {})), zo::PushOutcome::Applied);
  EXPECT_EQ(spans(), (std::vector<std::pair<long long, long long>>{{0, 2}, {4, 10}}));
  EXPECT_EQ(rig.Push(RemoveRange(rig.seq, 2 * kSecond, 3 * kSecond, DeleteMode::Lift, {})), zo::PushOutcome::NoChange);
  EXPECT_EQ(rig.Push(RemoveRange(rig.seq, 2 * kSecond, 4 * kSecond, DeleteMode::Extract, {})),
            zo::PushOutcome::Applied);
  EXPECT_EQ(spans(), (std::vector<std::pair<long long, long long>>{{0, 2}, {2, 8}}));
  rig.V(0).EnsureUnique().targeted = false;
  EXPECT_EQ(rig.Push(RemoveRange(rig.seq, 0, kSecond, DeleteMode::Extract, {})), zo::PushOutcome::NoChange);
  EXPECT_EQ(rig.Push(RemoveRange(rig.seq, kSecond, kSecond + 1, DeleteMode::Lift, {rig.V(0).Id()})),
            zo::PushOutcome::Refused);  // snaps to an empty range
}

TEST(DeleteGap, ExactEdgesOnlyAndSyncLockedMaterialRefuses) {
  Rig rig;
  ASSERT_TRUE(rig.V(0).Insert(MakeClip(1, ClipKind::Video, 0, 0, 2 * kSecond)));
  ASSERT_TRUE(rig.V(0).Insert(MakeClip(2, ClipKind::Video, 0, 5 * kSecond, kSecond)));
  ASSERT_TRUE(rig.A(0).Insert(MakeClip(3, ClipKind::Audio, 0, 8 * kSecond, kSecond)));
  const uint64_t v1 = rig.V(0).Id();
  EXPECT_EQ(rig.Push(DeleteGap(rig.seq, v1, 2 * kSecond + 1, 5 * kSecond)), zo::PushOutcome::Refused);
  EXPECT_EQ(rig.Push(DeleteGap(rig.seq, v1, 2 * kSecond, 5 * kSecond - 1)), zo::PushOutcome::Refused);
  EXPECT_EQ(rig.Push(DeleteGap(rig.seq, v1, 6 * kSecond, 9 * kSecond)), zo::PushOutcome::Refused);
  EXPECT_EQ(rig.Push(DeleteGap(rig.seq, v1, 2 * kSecond, 5 * kSecond)), zo::PushOutcome::Applied);
  EXPECT_EQ(rig.C(2)->timelineStart, 2 * kSecond);
  EXPECT_EQ(rig.C(3)->timelineStart, 5 * kSecond);  // sync-locked A1 closes too
  ASSERT_TRUE(rig.V(0).Insert(MakeClip(4, ClipKind::Video, 0, 10 * kSecond, kSecond)));
  ASSERT_TRUE(rig.A(0).Insert(MakeClip(5, ClipKind::Audio, 0, 7 * kSecond, kSecond)));
  EXPECT_NE(DeleteGapIssue(rig.project, rig.seq, v1, 3 * kSecond, 10 * kSecond).find(L"A1"), std::wstring::npos);
  EXPECT_EQ(rig.Push(DeleteGap(rig.seq, v1, 3 * kSecond, 10 * kSecond)), zo::PushOutcome::Refused);
}

TEST(AddClips, SnapsChecksKindsAndOverlaps) {
  Rig rig;
  Clip c = MakeClip(0, ClipKind::Video, 0, kFrame + kFrame / 2, kSecond);
  EXPECT_EQ(rig.Push(AddClip(rig.seq, rig.V(0).Id(), c, EditMode::Overwrite)), zo::PushOutcome::Applied);
  EXPECT_EQ(rig.V(0).ClipAtPosition(0).timelineStart, kFrame);
  EXPECT_GT(rig.V(0).ClipAtPosition(0).id, 5000u);
  EXPECT_EQ(rig.Push(AddClip(rig.seq, rig.A(0).Id(), c, EditMode::Overwrite)), zo::PushOutcome::Refused);
  Clip odd = c;
  odd.kind = static_cast<ClipKind>(12);
  EXPECT_EQ(rig.Push(AddClip(rig.seq, rig.V(0).Id(), odd, EditMode::Overwrite)), zo::PushOutcome::Refused);
  rig.Flags(rig.V(2), true, true);
  EXPECT_NE(AddClipsIssue(rig.project, rig.seq, {{rig.V(2).Id(), c, false, -1}}, EditMode::Overwrite, false,
                          std::nullopt)
                .find(L"locked"),
            std::wstring::npos);
  Clip far = MakeClip(0, ClipKind::Video, 0, LLONG_MAX - kSecond / 2, kSecond);
  EXPECT_NE(AddClipsIssue(rig.project, rig.seq, {{rig.V(1).Id(), far, false, -1}}, EditMode::Overwrite, false,
                          std::nullopt),
            L"");
  // Touching placements go; overlapping by one tick refuse.
  Clip a = MakeClip(0, ClipKind::Video, 0, 20 * kSecond, kSecond);
  Clip b = MakeClip(0, ClipKind::Video, 0, 21 * kSecond, kSecond);
  const uint64_t v2 = rig.V(1).Id();
  EXPECT_EQ(rig.Push(AddClips(rig.seq, {{v2, a, false, -1}, {v2, b, false, -1}}, EditMode::Overwrite, false,
                              std::nullopt)),
            zo::PushOutcome::Applied);
  b.timelineStart -= 1;
  b.timelineStart = a.timelineStart + a.timelineDuration - 1;
  EXPECT_EQ(rig.Push(AddClips(rig.seq, {{v2, a, false, -1}, {v2, b, false, -1}}, EditMode::Overwrite, false,
                              std::nullopt)),
            zo::PushOutcome::Refused);
}

TEST(AddClips, InsertOpensOneGapAndLinksSameSource) {
  Rig rig;
  rig.Flags(rig.A(1), false, false);
  ASSERT_TRUE(rig.V(0).Insert(MakeClip(1, ClipKind::Video, 0, 8 * kSecond, 4 * kSecond)));
  ASSERT_TRUE(rig.V(1).Insert(MakeClip(2, ClipKind::Video, 0, 11 * kSecond, kSecond)));
  ASSERT_TRUE(rig.A(1).Insert(MakeClip(3, ClipKind::Audio, 0, 11 * kSecond, kSecond)));
  Clip v = MakeClip(0, ClipKind::Video, 9, 10 * kSecond, 4 * kSecond);
  Clip a = MakeClip(0, ClipKind::Audio, 9, 10 * kSecond, 4 * kSecond);
  EXPECT_EQ(rig.Push(AddClips(rig.seq, {{rig.V(0).Id(), v, false, -1}, {rig.A(0).Id(), a, false, -1}},
                              EditMode::Insert, true, std::nullopt)),
            zo::PushOutcome::Applied);
  const Clip* placedV = rig.V(0).ClipAt(10 * kSecond);
  const Clip* placedA = rig.A(0).ClipAt(10 * kSecond);
  ASSERT_NE(placedV, nullptr);
  ASSERT_NE(placedA, nullptr);
  EXPECT_NE(placedV->linkGroupId, 0u);
  EXPECT_EQ(placedV->linkGroupId, placedA->linkGroupId);
  EXPECT_EQ(rig.V(0).ClipAt(14 * kSecond)->timelineDuration, 2 * kSecond);  // right piece of clip 1
  EXPECT_EQ(rig.C(2)->timelineStart, 15 * kSecond);                        // sync-locked V2 moved
  EXPECT_EQ(rig.C(3)->timelineStart, 11 * kSecond);                        // A2 not sync-locked
  EXPECT_EQ(rig.history.Labels().back(), L"Insert");
}

TEST(AddClips, NewTracksAndLottieRefusal) {
  Rig rig;
  Clip a = MakeClip(0, ClipKind::Audio, 0, 0, kSecond);
  NewTrackRequest two;
  two.kind = TrackKind::Video;
  two.secondKind = TrackKind::Video;
  two.withSecond = true;
  EXPECT_EQ(AddClips(rig.seq, {{0, a, true, -1}}, EditMode::Overwrite, false, two), nullptr);
  NewTrackRequest video;
  const std::string before = DumpSequence(rig.Seq());
  EXPECT_EQ(rig.Push(AddClips(rig.seq, {{0, a, true, -1}}, EditMode::Overwrite, false, video)),
            zo::PushOutcome::Refused);
  EXPECT_EQ(DumpSequence(rig.Seq()), before);
  NewTrackRequest audio;
  audio.kind = TrackKind::Audio;
  audio.index = 0;
  EXPECT_EQ(rig.Push(AddClips(rig.seq, {{0, a, true, -1}}, EditMode::Overwrite, false, audio)),
            zo::PushOutcome::Applied);
  EXPECT_EQ(rig.A(0).Name(), L"A3");
  EXPECT_EQ(rig.A(0).ClipCount(), 1u);
  EXPECT_EQ(rig.history.Labels().back(), L"Add Track and Clip");
  MediaItem lottie = testing::MakeMedia("/tmp/anim.LOTTIE");
  const uint64_t mediaId = rig.project.AddMedia(lottie, 0).id;
  Clip g = MakeClip(0, ClipKind::Video, mediaId, 0, kSecond);
  EXPECT_NE(AddClipsIssue(rig.project, rig.seq, {{rig.V(1).Id(), g, false, -1}}, EditMode::Overwrite, false,
                          std::nullopt)
                .find(L"Lottie"),
            std::wstring::npos);
}

TEST(MediaPlacementDuration, StillsAndAnimatedImages) {
  MediaItem still = testing::MakeMedia("/tmp/a.png");
  still.stillImage = true;
  EXPECT_EQ(MediaPlacementDuration(still, 0, 10 * kSecond), 5 * kSecond);
  MediaItem gif = testing::MakeMedia("/tmp/a.gif");
  gif.animatedImage = true;
  for (const auto& [loops, expected] :
       std::vector<std::pair<int, long long>>{{2, 3 * kSecond}, {0, 5 * kSecond}, {5000, 1000 * kSecond}, {-1, kSecond}}) {
    gif.animatedImageLoopCount = loops;
    EXPECT_EQ(MediaPlacementDuration(gif, 0, kSecond), expected) << loops;
  }
  EXPECT_EQ(MediaPlacementDuration(gif, kSecond, kSecond), 0);
}

TEST(AddEdit, SplitsTargetsLinksAndFades) {
  Rig rig;
  ASSERT_TRUE(rig.V(0).Insert(MakeFxClip(1, ClipKind::Video, 0, 4 * kSecond, 50, 0)));
  ASSERT_TRUE(rig.A(0).Insert(MakeFxClip(2, ClipKind::Audio, 0, 4 * kSecond, 50, 0)));
  EXPECT_EQ(rig.Push(AddEdit(rig.seq, 0, 0, true, true)), zo::PushOutcome::Refused);
  EXPECT_EQ(rig.Push(AddEditOnClips(rig.seq, kSecond + kFrame / 2, {1}, false)), zo::PushOutcome::Applied);
  const Clip* right = rig.V(0).ClipAt(kSecond + kFrame);
  EXPECT_EQ(right->timelineStart, kSecond);
  EXPECT_EQ(right->linkGroupId, 0u);
  rig.Flags(rig.A(0), true, true);
  EXPECT_NE(AddEditIssue(rig.project, rig.seq, kSecond / 2, rig.V(0).Id(), false, true).find(L"locked"),
            std::wstring::npos);
  EXPECT_EQ(rig.Push(AddEdit(rig.seq, 2 * kSecond, rig.V(0).Id(), false, false)), zo::PushOutcome::Applied);
  EXPECT_EQ(rig.Push(SetClipFade(rig.seq, 1, true, 10 * kSecond)), zo::PushOutcome::Applied);
  EXPECT_EQ(rig.C(1)->fadeIn, kSecond);
  EXPECT_EQ(rig.Push(SetClipFade(rig.seq, 1, true, 10 * kSecond)), zo::PushOutcome::NoChange);
  EXPECT_EQ(rig.Push(SetClipFade(rig.seq, 2, true, kSecond)), zo::PushOutcome::Refused);  // locked
}

TEST(AddEdit, SplitsATranscriptClipBetweenItsHalves) {
  Rig rig;
  Track* track = command_detail::AppendTrack(rig.project, rig.Seq(), TrackKind::Transcript);
  const uint64_t trackId = track->Id();
  Clip words = MakeClip(7, ClipKind::Transcript, 0, 0, 4 * kSecond);
  for (long long t : {0LL, kSecond / 2, kSecond, 3 * kSecond}) {
    words.transcript.words.push_back({t, t + kSecond / 4, L"w" + std::to_wstring(t / kFrame), 1, false});
  }
  words.transcript.breakTicks = {kSecond / 2, kSecond, 2 * kSecond};
  words.transcript.userEdited = true;
  ASSERT_TRUE(track->Insert(words));
  const std::string before = DumpSequence(rig.Seq());
  const Transcript whole = rig.C(7)->transcript;

  EXPECT_EQ(AddEditOnClipsIssue(rig.project, rig.seq, kSecond, {7}, false), L"");
  ASSERT_EQ(rig.Push(AddEditOnClips(rig.seq, kSecond, {7}, false)), zo::PushOutcome::Applied);
  const Track& after = *std::as_const(rig.Seq()).FindTrack(trackId);
  ASSERT_EQ(after.ClipCount(), 2u);
  const Transcript& left = after.ClipAtPosition(0).transcript;
  const Transcript& right = after.ClipAtPosition(1).transcript;
  ASSERT_EQ(left.words.size(), 2u);
  ASSERT_EQ(right.words.size(), 2u);
  EXPECT_EQ(right.words[0].sourceStart, kSecond);  // a word at the cut starts the right half
  EXPECT_EQ(left.breakTicks, (std::vector<long long>{kSecond / 2}));
  EXPECT_EQ(right.breakTicks, (std::vector<long long>{2 * kSecond}));  // the break at the cut is gone
  EXPECT_TRUE(left.userEdited && right.userEdited);

  rig.history.Undo(rig.project);
  EXPECT_EQ(DumpSequence(rig.Seq()), before);
  EXPECT_EQ(rig.C(7)->transcript, whole);
}

TEST(AddEdit, InsertGapDividesTranscriptWordsToo) {
  Rig rig;
  Track* track = command_detail::AppendTrack(rig.project, rig.Seq(), TrackKind::Transcript);
  const uint64_t trackId = track->Id();
  Clip words = MakeClip(7, ClipKind::Transcript, 0, 0, 4 * kSecond);
  words.transcript.words = {{0, kSecond, L"a", 1, false}, {2 * kSecond, 3 * kSecond, L"b", 1, false}};
  ASSERT_TRUE(track->Insert(words));
  // Off the frame grid the left piece ends short of the cut; it is still
  // found as the cut clip itself.
  command_detail::SplitDirectAt(rig.project, rig.Seq(), {trackId}, kSecond + kSecond / 2);
  const Track& after = *std::as_const(rig.Seq()).FindTrack(trackId);
  ASSERT_EQ(after.ClipCount(), 2u);
  ASSERT_EQ(after.ClipAtPosition(0).transcript.words.size(), 1u);
  ASSERT_EQ(after.ClipAtPosition(1).transcript.words.size(), 1u);
  EXPECT_EQ(after.ClipAtPosition(1).transcript.words[0].text, L"b");
}


TEST(MoveClips, BoundsNothingToDoAndNewTracks) {
  Rig rig;
  ASSERT_TRUE(rig.V(0).Insert(MakeClip(1, ClipKind::Video, 0, kSecond, kSecond)));
  ASSERT_TRUE(rig.A(0).Insert(MakeClip(2, ClipKind::Audio, 0, kSecond, kSecond)));
  EXPECT_EQ(MoveClips(rig.seq, {1}, 0, 0), nullptr);
  EXPECT_EQ(rig.Push(MoveClipsTo(rig.seq, {{1, rig.V(0).Id(), false}}, 0, MoveMode::Refuse, std::nullopt, false)),
            zo::PushOutcome::NoChange);
  EXPECT_EQ(rig.Push(MoveClips(rig.seq, {1}, -kSecond - 1, 0)), zo::PushOutcome::Refused);
  EXPECT_EQ(rig.Push(MoveClips(rig.seq, {1}, LLONG_MAX, 0)), zo::PushOutcome::Refused);
  EXPECT_EQ(rig.Push(MoveClips(rig.seq, {1}, -kSecond, 0)), zo::PushOutcome::Applied);
  EXPECT_EQ(rig.C(1)->timelineStart, 0);
  NewTrackRequest request;
  request.kind = TrackKind::Video;
  request.secondKind = TrackKind::Audio;
  request.withSecond = true;
  EXPECT_EQ(rig.Push(MoveClipsTo(rig.seq, {{2, 0, true}}, 0, MoveMode::Refuse, request, false)),
            zo::PushOutcome::Applied);
  EXPECT_EQ(rig.Seq().FindTrackOfClip(2)->Name(), L"A3");
  request.withSecond = false;
  const size_t videoTracks = rig.Seq().TracksOfKind(TrackKind::Video).size();
  EXPECT_EQ(rig.Push(MoveClipsTo(rig.seq, {{2, 0, true}}, 0, MoveMode::Refuse, request, false)),
            zo::PushOutcome::Refused);
  EXPECT_EQ(rig.Seq().TracksOfKind(TrackKind::Video).size(), videoTracks);  // no new track left behind
}

TEST(MoveClips, TransitionTravelsWithBothClipsAndCrossfadePlans) {
  Rig rig;
  ASSERT_TRUE(rig.V(0).Insert(MakeClip(1, ClipKind::Video, 0, 0, 2 * kSecond)));
  ASSERT_TRUE(rig.V(0).Insert(MakeClip(2, ClipKind::Video, 0, 2 * kSecond, 2 * kSecond)));
  ASSERT_TRUE(rig.V(0).AddTransition(2 * kSecond, TransitionType{0}, 10 * kFrame, TransitionAlignment::Centered, 900));
  const uint64_t v2 = rig.V(1).Id();
  EXPECT_EQ(rig.Push(MoveClipsTo(rig.seq, {{1, v2, false}, {2, v2, false}}, kSecond, MoveMode::Refuse, std::nullopt,
                                 false)),
            zo::PushOutcome::Applied);
  ASSERT_EQ(rig.V(1).Transitions().size(), 1u);
  EXPECT_EQ(rig.V(1).Transitions()[0].id, 900u);
  EXPECT_EQ(rig.V(1).Transitions()[0].cutPoint, 3 * kSecond);
  EXPECT_TRUE(rig.V(0).Transitions().empty());
  ASSERT_TRUE(rig.A(0).Insert(MakeClip(3, ClipKind::Audio, 0, 0, 4 * kSecond)));
  ASSERT_TRUE(rig.A(1).Insert(MakeClip(4, ClipKind::Audio, 0, 10 * kSecond, 2 * kSecond)));
  EXPECT_EQ(rig.Push(MoveClipsTo(rig.seq, {{4, rig.A(0).Id(), false}}, -7 * kSecond, MoveMode::Overwrite,
                                 std::nullopt, true)),
            zo::PushOutcome::Applied);
  ASSERT_EQ(rig.A(0).Transitions().size(), 1u);
  EXPECT_EQ(static_cast<int>(rig.A(0).Transitions()[0].type), 55);
  EXPECT_EQ(rig.A(0).Transitions()[0].cutPoint, 3 * kSecond);
}

TEST(DuplicateClips, CopiesRelinkAndMayNotLandOnTheirOriginals) {
  Rig rig;
  ASSERT_TRUE(rig.V(0).Insert(MakeFxClip(1, ClipKind::Video, 0, 2 * kSecond, 50, 70)));
  ASSERT_TRUE(rig.A(0).Insert(MakeFxClip(2, ClipKind::Audio, 0, 2 * kSecond, 50, 71)));
  EXPECT_EQ(rig.Push(DuplicateClips(rig.seq, {1, 2}, 5 * kSecond, 0, MoveMode::Refuse, std::nullopt)),
            zo::PushOutcome::Applied);
  const Clip* v = rig.V(0).ClipAt(5 * kSecond);
  const Clip* a = rig.A(0).ClipAt(5 * kSecond);
  ASSERT_NE(v, nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(v->linkGroupId, 50u);
  EXPECT_NE(v->linkGroupId, 0u);
  EXPECT_EQ(v->linkGroupId, a->linkGroupId);
  EXPECT_NE(v->effects[0].id, 70u);
  EXPECT_EQ(rig.Push(DuplicateClips(rig.seq, {1}, 10 * kSecond, 0, MoveMode::Refuse, std::nullopt)),
            zo::PushOutcome::Applied);
  EXPECT_EQ(rig.V(0).ClipAt(10 * kSecond)->linkGroupId, 0u);
  EXPECT_NE(DuplicateClipsToIssue(rig.project, rig.seq, {{1, 0, false}}, kSecond, MoveMode::Overwrite, std::nullopt)
                .find(L"made from"),
            std::wstring::npos);
}


TEST(TrimClips, PlainRippleAndLinkedTrims) {
  Rig rig;
  rig.Flags(rig.V(1), false, false);
  rig.Flags(rig.A(1), false, false);
  Clip a = MakeClip(1, ClipKind::Video, 0, 0, 2 * kSecond);
  a.sourceOut = 10 * kSecond;
  a.timelineDuration = 10 * kSecond;
  a.timelineDuration = 2 * kSecond;
  a.sourceOut = 2 * kSecond;
  ASSERT_TRUE(rig.V(0).Insert(a));
  ASSERT_TRUE(rig.V(0).Insert(MakeClip(2, ClipKind::Video, 0, 3 * kSecond, kSecond)));
  ASSERT_TRUE(rig.A(0).Insert(MakeClip(3, ClipKind::Audio, 0, 5 * kSecond, kSecond)));
  EXPECT_EQ(rig.Push(TrimClip(rig.seq, 1, TrimEdge::Tail, 2 * kSecond + kFrame / 3, false)), zo::PushOutcome::NoChange);
  EXPECT_EQ(rig.Push(TrimClip(rig.seq, 1, TrimEdge::Tail, kSecond, false)), zo::PushOutcome::Applied);
  // Past the next clip: refused plainly, rippled otherwise (sync-locked A1 follows).
  Clip longSource = *rig.C(1);
  EXPECT_EQ(rig.Push(TrimClip(rig.seq, 1, TrimEdge::Tail, 4 * kSecond, false)), zo::PushOutcome::Refused);
  EXPECT_EQ(rig.Push(TrimClip(rig.seq, 1, TrimEdge::Tail, kSecond + 12 * kFrame, true)), zo::PushOutcome::Applied);
  EXPECT_EQ(rig.C(2)->timelineStart, 3 * kSecond + 12 * kFrame);
  EXPECT_EQ(rig.C(3)->timelineStart, 5 * kSecond + 12 * kFrame);
  // A ripple head trim keeps the start; what follows moves left.
  EXPECT_EQ(rig.Push(TrimClip(rig.seq, 2, TrimEdge::Head, 4 * kSecond, true)), zo::PushOutcome::Applied);
  EXPECT_EQ(rig.C(2)->timelineStart, 3 * kSecond + 12 * kFrame);
  EXPECT_EQ(rig.C(2)->timelineDuration, 12 * kFrame);
  EXPECT_EQ(rig.C(3)->timelineStart, 5 * kSecond - kFrame);
  EXPECT_EQ(TrimClips(rig.seq, {}, false), nullptr);
  EXPECT_NE(TrimClipsIssue(rig.project, rig.seq, {{2, TrimEdge::Tail, 5 * kSecond}, {2, TrimEdge::Head, 0}}, false),
            L"");
  (void)longSource;
}

TEST(TrimClips, RippleRefusesWhenASyncLockedTrackCannotFollow) {
  Rig rig;
  ASSERT_TRUE(rig.V(0).Insert(MakeClip(1, ClipKind::Video, 0, 0, 4 * kSecond)));
  ASSERT_TRUE(rig.A(0).Insert(MakeClip(2, ClipKind::Audio, 0, 2 * kSecond, 2 * kSecond)));
  ASSERT_TRUE(rig.A(0).Insert(MakeClip(3, ClipKind::Audio, 0, 4 * kSecond, kSecond)));
  const std::wstring issue = TrimClipsIssue(rig.project, rig.seq, {{1, TrimEdge::Tail, 3 * kSecond}}, true);
  EXPECT_NE(issue.find(L"A1"), std::wstring::npos);
  EXPECT_EQ(rig.Push(TrimClip(rig.seq, 1, TrimEdge::Tail, 3 * kSecond, true)), zo::PushOutcome::Refused);
  rig.Flags(rig.A(0), true, true);
  EXPECT_EQ(rig.Push(TrimClip(rig.seq, 1, TrimEdge::Tail, 3 * kSecond, true)), zo::PushOutcome::Applied);
}


TEST(SlipClips, ClampsToHandlesAndFollowsDirection) {
  Rig rig;
  Clip c = MakeClip(1, ClipKind::Video, 0, 0, kSecond);
  c.sourceIn = kSecond;
  c.sourceOut = 2 * kSecond;
  ASSERT_TRUE(rig.V(0).Insert(c));
  EXPECT_EQ(SlipClips(rig.seq, {1}, 0), nullptr);
  EXPECT_EQ(rig.Push(SlipClips(rig.seq, {1, 1}, -5 * kSecond)), zo::PushOutcome::Applied);
  EXPECT_EQ(rig.C(1)->sourceIn, 0);
  EXPECT_EQ(rig.C(1)->sourceOut, kSecond);
  EXPECT_EQ(rig.Push(SlipClips(rig.seq, {1}, -kFrame)), zo::PushOutcome::Refused);
  EXPECT_EQ(rig.Push(SlipClipsInTimeline(rig.seq, {1}, -kFrame)), zo::PushOutcome::Applied);
  EXPECT_EQ(rig.C(1)->sourceIn, kFrame);  // forward clip: content later means source earlier, and back
  Clip r = MakeClip(2, ClipKind::Video, 0, 2 * kSecond, kSecond);
  r.sourceIn = kSecond;
  r.sourceOut = 2 * kSecond;
  r.reverse = true;
  ASSERT_TRUE(rig.V(1).Insert(r));
  EXPECT_EQ(rig.Push(SlipClipsInTimeline(rig.seq, {2}, kFrame)), zo::PushOutcome::Applied);
  EXPECT_EQ(rig.C(2)->sourceIn, kSecond + kFrame);
}

TEST(SlideClips, NeighboursAbsorbOrRefuse) {
  Rig rig;
  ASSERT_TRUE(rig.V(0).Insert(MakeClip(1, ClipKind::Video, 0, 0, 2 * kSecond)));
  Clip mid = MakeClip(2, ClipKind::Video, 0, 2 * kSecond, kSecond);
  ASSERT_TRUE(rig.V(0).Insert(mid));
  Clip after = MakeClip(3, ClipKind::Video, 0, 3 * kSecond, 2 * kSecond);
  after.sourceIn = kSecond;
  after.sourceOut = 3 * kSecond;
  ASSERT_TRUE(rig.V(0).Insert(after));
  EXPECT_EQ(rig.Push(SlideClips(rig.seq, {2}, -10 * kFrame)), zo::PushOutcome::Applied);
  EXPECT_EQ(rig.C(1)->timelineDuration, 2 * kSecond - 10 * kFrame);
  EXPECT_EQ(rig.C(2)->timelineStart, 2 * kSecond - 10 * kFrame);
  EXPECT_EQ(rig.C(3)->timelineStart, 3 * kSecond - 10 * kFrame);
  EXPECT_EQ(rig.C(3)->sourceIn, kSecond - 10 * kFrame);
  // Shrinking the left neighbour below one frame is refused.
  EXPECT_EQ(rig.Push(SlideClips(rig.seq, {2}, -2 * kSecond + 10 * kFrame)), zo::PushOutcome::Refused);
  // A slide into a gap with no touching neighbours is a plain move.
  ASSERT_TRUE(rig.V(1).Insert(MakeClip(4, ClipKind::Video, 0, 10 * kSecond, kSecond)));
  ASSERT_TRUE(rig.V(1).Insert(MakeClip(5, ClipKind::Video, 0, 13 * kSecond, kSecond)));
  EXPECT_EQ(rig.Push(SlideClips(rig.seq, {4}, kSecond)), zo::PushOutcome::Applied);
  EXPECT_EQ(rig.C(4)->timelineStart, 11 * kSecond);
  EXPECT_NE(SlideClipsIssue(rig.project, rig.seq, {4}, 2 * kSecond + kFrame), L"");
}

// --- Seeded random model test ----------------------------------------------

// Fills the rig: linked V1/A1 pairs with effects, material on V2 and A2, a
// dissolve on V1, V3 locked, A2 not sync-locked.
void Populate(Rig& rig, std::mt19937_64& random) {
  uint64_t id = 1;
  long long t = 0;
  for (int k = 0; k < 6; ++k) {
    const long long length = (1 + static_cast<long long>(random() % 4)) * kSecond;
    const uint64_t link = 500 + k;
    ASSERT_TRUE(rig.V(0).Insert(MakeFxClip(id++, ClipKind::Video, t, length, link, 700 + k)));
    ASSERT_TRUE(rig.A(0).Insert(MakeFxClip(id++, ClipKind::Audio, t, length, link, 800 + k)));
    t += length + (k % 2 == 0 ? 0 : kSecond);
  }
  ASSERT_TRUE(rig.V(0).AddTransition(rig.V(0).ClipAtPosition(1).timelineStart, TransitionType{0}, 10 * kFrame,
                                     TransitionAlignment::Centered, 900));
  for (int k = 0; k < 4; ++k) {
    ASSERT_TRUE(rig.V(1).Insert(MakeClip(id++, ClipKind::Video, 0, k * 5 * kSecond, 2 * kSecond)));
    ASSERT_TRUE(rig.V(2).Insert(MakeClip(id++, ClipKind::Video, 0, k * 4 * kSecond, kSecond)));
    ASSERT_TRUE(rig.A(1).Insert(MakeClip(id++, ClipKind::Audio, 0, k * 6 * kSecond + kSecond, 3 * kSecond)));
  }
  rig.Flags(rig.V(2), true, true);
  rig.Flags(rig.A(1), false, false);
  ASSERT_TRUE(rig.Seq().CheckInvariants());
}

std::vector<uint64_t> ClipIds(const Sequence& s) {
  std::vector<uint64_t> ids;
  for (const Track* track : s.AllTracks()) {
    for (size_t k = 0; k < track->ClipCount(); ++k) ids.push_back(track->ClipAtPosition(k).id);
  }
  return ids;
}

// Every clip, effect and transition id of the sequence, checked unique.
std::set<uint64_t> AllIds(const Sequence& s) {
  std::set<uint64_t> ids;
  for (const Track* track : s.AllTracks()) {
    for (size_t k = 0; k < track->ClipCount(); ++k) {
      const Clip& c = track->ClipAtPosition(k);
      EXPECT_TRUE(ids.insert(c.id).second);
      for (const Effect& e : c.effects) EXPECT_TRUE(ids.insert(e.id).second);
    }
    for (const Transition& tr : track->Transitions()) EXPECT_TRUE(ids.insert(tr.id).second);
  }
  return ids;
}

using Maker = std::function<std::unique_ptr<zo::Command<Project>>(Rig&, std::mt19937_64&)>;

void RunModel(const Maker& make, uint64_t seed) {
  std::mt19937_64 random(seed);
  Rig rig;
  Populate(rig, random);
  std::set<uint64_t> everIssued = AllIds(rig.Seq());
  std::vector<std::string> states{DumpSequence(rig.Seq())};  // states[position]
  int applied = 0;
  for (int step = 0; step < 60; ++step) {
    const int roll = static_cast<int>(random() % 10);
    if (roll == 0 && rig.history.Position() > 0) {
      ASSERT_TRUE(rig.history.Undo(rig.project));
      ASSERT_EQ(DumpSequence(rig.Seq()), states[rig.history.Position()]) << "undo, step " << step;
      continue;
    }
    if (roll == 1 && rig.history.Position() < rig.history.EntryCount()) {
      ASSERT_TRUE(rig.history.Redo(rig.project));
      ASSERT_EQ(DumpSequence(rig.Seq()), states[rig.history.Position()]) << "redo, step " << step;
      continue;
    }
    const std::string before = DumpSequence(rig.Seq());
    const size_t entries = rig.history.EntryCount();
    const size_t position = rig.history.Position();
    const uint64_t counter = rig.project.Fields().idCounter;
    const std::set<uint64_t> idsBefore = AllIds(rig.Seq());
    auto command = make(rig, random);
    if (!command) continue;
    const zo::PushOutcome outcome = rig.Push(std::move(command));
    ASSERT_GE(rig.project.Fields().idCounter, counter);
    if (outcome != zo::PushOutcome::Applied) {
      ASSERT_EQ(DumpSequence(rig.Seq()), before) << "refusal changed the sequence, step " << step;
      ASSERT_EQ(rig.history.EntryCount(), entries);
      ASSERT_EQ(rig.history.Position(), position);
      continue;
    }
    ++applied;
    ASSERT_TRUE(rig.Seq().CheckInvariants());
    const std::set<uint64_t> idsAfter = AllIds(rig.Seq());
    for (uint64_t id : idsAfter) {
      // A new id is fresh: never seen in any earlier state, undone ones too.
      if (idsBefore.count(id) == 0) {
        ASSERT_EQ(everIssued.count(id), 0u) << "id " << id << " reused";
      }
    }
    everIssued.insert(idsAfter.begin(), idsAfter.end());
    states.resize(rig.history.Position());
    states.push_back(DumpSequence(rig.Seq()));
    // Undo and redo restore identical states; redo keeps the same ids.
    ASSERT_TRUE(rig.history.Undo(rig.project));
    ASSERT_EQ(DumpSequence(rig.Seq()), before);
    ASSERT_TRUE(rig.history.Redo(rig.project));
    ASSERT_EQ(DumpSequence(rig.Seq()), states.back());
  }
  EXPECT_GE(applied, 3) << "seed " << seed;
}

long long RandomTime(std::mt19937_64& random) { return static_cast<long long>(random() % (30 * 25)) * kFrame +
                                                        static_cast<long long>(random() % 3) * (kFrame / 3); }

uint64_t RandomTrack(Rig& rig, std::mt19937_64& random) {
  auto tracks = rig.Seq().AllTracks();
  return tracks[random() % tracks.size()]->Id();
}

std::vector<uint64_t> RandomClips(Rig& rig, std::mt19937_64& random) {
  std::vector<uint64_t> ids = ClipIds(rig.Seq());
  std::vector<uint64_t> chosen;
  const size_t n = 1 + random() % 3;
  for (size_t k = 0; k < n && !ids.empty(); ++k) chosen.push_back(ids[random() % ids.size()]);
  if (random() % 8 == 0) chosen.push_back(987654);  // missing
  return chosen;
}

TEST(TimelineModel, PlacementFamily) {
  const Maker make = [](Rig& rig, std::mt19937_64& random) {
    const uint64_t track = RandomTrack(rig, random);
    const Track* t = rig.Seq().FindTrack(track);
    const ClipKind kind = random() % 6 == 0 ? ClipKind::Title
                          : t->Kind() == TrackKind::Audio ? ClipKind::Audio
                                                          : ClipKind::Video;
    Clip clip = MakeFxClip(0, kind, RandomTime(random), (1 + random() % 50) * kFrame, 0, 0);
    if (random() % 2 == 0) {
      Effect e;
      e.type = EffectType{kind == ClipKind::Audio ? 42 : 1};
      clip.effects.push_back(e);
    }
    std::vector<ClipPlacement> placements{{track, clip, false, -1}};
    if (random() % 2 == 0 && kind == ClipKind::Video) {
      Clip audio = clip;
      audio.kind = ClipKind::Audio;
      for (Effect& e : audio.effects) e.type = EffectType{42};
      placements.push_back({rig.A(random() % 2).Id(), audio, false, -1});
    }
    return AddClips(rig.seq, placements, random() % 2 == 0 ? EditMode::Insert : EditMode::Overwrite,
                    random() % 2 == 0, std::nullopt);
  };
  for (uint64_t seed : {1, 2, 3}) RunModel(make, seed);
}

TEST(TimelineModel, RemovalFamily) {
  const Maker make = [](Rig& rig, std::mt19937_64& random) -> std::unique_ptr<zo::Command<Project>> {
    const DeleteMode mode = random() % 2 == 0 ? DeleteMode::Lift : DeleteMode::Extract;
    switch (random() % 3) {
      case 0: return RemoveClips(rig.seq, RandomClips(rig, random), mode);
      case 1: {
        const long long a = RandomTime(random);
        return RemoveRange(rig.seq, a, a + static_cast<long long>(random() % 100) * kFrame, mode,
                           random() % 2 == 0 ? std::vector<uint64_t>{} : std::vector<uint64_t>{RandomTrack(rig, random)});
      }
      default: {
        const uint64_t track = RandomTrack(rig, random);
        const auto gap = rig.Seq().FindTrack(track)->BoundedGapAt(RandomTime(random));
        if (!gap) return DeleteGap(rig.seq, track, 0, kSecond);
        return DeleteGap(rig.seq, track, gap->first, gap->second);
      }
    }
  };
  for (uint64_t seed : {4, 5, 6}) RunModel(make, seed);
}

TEST(TimelineModel, SplitAndFadeFamily) {
  const Maker make = [](Rig& rig, std::mt19937_64& random) -> std::unique_ptr<zo::Command<Project>> {
    switch (random() % 3) {
      case 0:
        return AddEdit(rig.seq, RandomTime(random), random() % 2 == 0 ? 0 : RandomTrack(rig, random),
                       random() % 2 == 0, random() % 2 == 0);
      case 1: return AddEditOnClips(rig.seq, RandomTime(random), RandomClips(rig, random), random() % 2 == 0);
      default: {
        auto ids = RandomClips(rig, random);
        return SetClipFade(rig.seq, ids.front(), random() % 2 == 0,
                           static_cast<long long>(random() % 60) * kFrame - 5 * kFrame);
      }
    }
  };
  for (uint64_t seed : {7, 8, 9}) RunModel(make, seed);
}

TEST(TimelineModel, MoveAndDuplicateFamily) {
  const Maker make = [](Rig& rig, std::mt19937_64& random) -> std::unique_ptr<zo::Command<Project>> {
    const std::vector<uint64_t> ids = RandomClips(rig, random);
    const long long delta = (static_cast<long long>(random() % 200) - 100) * kFrame;
    const MoveMode mode = static_cast<MoveMode>(random() % 3);
    std::vector<ClipMove> moves;
    for (uint64_t id : ids) moves.push_back({id, random() % 4 == 0 ? RandomTrack(rig, random) : 0, false});
    if (random() % 2 == 0) return MoveClipsTo(rig.seq, moves, delta, mode, std::nullopt, random() % 2 == 0);
    return DuplicateClipsTo(rig.seq, moves, delta, mode, std::nullopt);
  };
  for (uint64_t seed : {12, 13, 14}) RunModel(make, seed);
}

TEST(TimelineModel, TrimFamily) {
  const Maker make = [](Rig& rig, std::mt19937_64& random) -> std::unique_ptr<zo::Command<Project>> {
    std::vector<ClipTrim> trims;
    for (uint64_t id : RandomClips(rig, random)) {
      const Clip* clip = rig.Seq().FindClip(id);
      const long long base = clip == nullptr ? 0 : clip->timelineStart;
      trims.push_back({id, random() % 2 == 0 ? TrimEdge::Head : TrimEdge::Tail,
                       base + (static_cast<long long>(random() % 80) - 20) * kFrame});
    }
    return TrimClips(rig.seq, trims, random() % 2 == 0);
  };
  for (uint64_t seed : {15, 16, 17}) RunModel(make, seed);
}

TEST(TimelineModel, SlipAndSlideFamily) {
  const Maker make = [](Rig& rig, std::mt19937_64& random) -> std::unique_ptr<zo::Command<Project>> {
    const long long delta = (static_cast<long long>(random() % 60) - 30) * kFrame + static_cast<long long>(random() % 7);
    switch (random() % 3) {
      case 0: return SlipClips(rig.seq, RandomClips(rig, random), delta);
      case 1: return SlipClipsInTimeline(rig.seq, RandomClips(rig, random), delta);
      default: return SlideClips(rig.seq, RandomClips(rig, random), delta);
    }
  };
  for (uint64_t seed : {18, 19, 20}) RunModel(make, seed);
}

// --- Interval oracle ---------------------------------------------------------

// A track as painted frames: each frame holds the id of the material there
// (the original clip it came from) or 0. Edits on the model are done by hand;
// the track must match frame for frame.
using Frames = std::vector<uint64_t>;

Frames Paint(const Track& track, const std::map<uint64_t, uint64_t>& origin, size_t length) {
  Frames frames(length, 0);
  for (size_t k = 0; k < track.ClipCount(); ++k) {
    const Clip& c = track.ClipAtPosition(k);
    const auto o = origin.find(c.id);
    const uint64_t tag = o == origin.end() ? c.id : o->second;
    for (long long f = c.timelineStart / kFrame; f < (c.timelineStart + c.timelineDuration) / kFrame; ++f) {
      if (f < static_cast<long long>(length)) frames[static_cast<size_t>(f)] = tag;
    }
  }
  return frames;
}

TEST(TimelineOracle, OneTrackEditsMatchFramePainting) {
  std::mt19937_64 random(11);
  for (int round = 0; round < 40; ++round) {
    Rig rig;
    for (Track* t : rig.Seq().AllTracks()) {
      t->EnsureUnique().syncLocked = false;
      t->EnsureUnique().targeted = false;
    }
    const uint64_t v1 = rig.V(0).Id();
    Frames model(200, 0);
    long long f = 0;
    uint64_t id = 1;
    while (f < 150) {
      const long long length = 1 + static_cast<long long>(random() % 20);
      if (random() % 3 != 0) {
        ASSERT_TRUE(rig.V(0).Insert(MakeClip(id, ClipKind::Video, 0, f * kFrame, length * kFrame)));
        for (long long k = f; k < f + length; ++k) model[static_cast<size_t>(k)] = id;
        ++id;
      }
      f += length;
    }
    const long long a = static_cast<long long>(random() % 160);
    const long long len = 1 + static_cast<long long>(random() % 30);
    const uint64_t placed = 100;
    std::unique_ptr<zo::Command<Project>> command;
    Frames expected = model;
    switch (round % 5) {
      case 0:  // overwrite
        command = AddClip(rig.seq, v1, MakeClip(placed, ClipKind::Video, 0, a * kFrame, len * kFrame),
                          EditMode::Overwrite);
        for (long long k = a; k < a + len; ++k) expected[static_cast<size_t>(k)] = placed;
        break;
      case 1:  // insert
        command = AddClip(rig.seq, v1, MakeClip(placed, ClipKind::Video, 0, a * kFrame, len * kFrame),
                          EditMode::Insert);
        expected.insert(expected.begin() + a, static_cast<size_t>(len), placed);
        expected.resize(200);
        break;
      case 2:  // lift
        command = RemoveRange(rig.seq, a * kFrame, (a + len) * kFrame, DeleteMode::Lift, {v1});
        for (long long k = a; k < a + len; ++k) expected[static_cast<size_t>(k)] = 0;
        break;
      case 3:  // extract
        command = RemoveRange(rig.seq, a * kFrame, (a + len) * kFrame, DeleteMode::Extract, {v1});
        expected.erase(expected.begin() + a, expected.begin() + a + len);
        expected.resize(200, 0);
        break;
      default:  // split: the material stays, a cut appears
        command = AddEdit(rig.seq, a * kFrame, v1, false, false);
        break;
    }
    const zo::PushOutcome outcome = rig.Push(std::move(command));
    if (outcome != zo::PushOutcome::Applied) {
      EXPECT_EQ(expected, model) << "round " << round;  // only edits that change nothing may be turned down
      continue;
    }
    // Pieces of a cut clip carry new ids; map them back to the original by
    // source: every piece of clip n plays source ticks of clip n only, and
    // all originals start their source at 0, so match by the model instead.
    std::map<uint64_t, uint64_t> origin;
    const Track& track = rig.V(0);
    for (size_t k = 0; k < track.ClipCount(); ++k) {
      const Clip& c = track.ClipAtPosition(k);
      if (c.id < 5000) continue;
      // A right piece: its source start tells which original frame it shows.
      const long long sourceFrame = c.sourceIn / kFrame;
      for (uint64_t original = 1; original < id; ++original) {
        const auto it = std::find(model.begin(), model.end(), original);
        if (it == model.end()) continue;
        const long long length = std::count(model.begin(), model.end(), original);
        if (sourceFrame < length && c.timelineDuration / kFrame <= length - sourceFrame &&
            (origin.count(c.id) == 0)) {
          // Confirm by position: the expected painting has the original
          // right where this piece lies.
          const long long at = c.timelineStart / kFrame;
          if (at < 200 && expected[static_cast<size_t>(at)] == original) origin[c.id] = original;
        }
      }
    }
    if (round % 5 == 0 || round % 5 == 1) origin[track.ClipAt(a * kFrame)->id] = placed;
    EXPECT_EQ(Paint(track, origin, 200), expected) << "round " << round << " kind " << round % 5;
    if (round % 5 == 4) {
      const Clip* at = track.ClipAt(a * kFrame);
      ASSERT_NE(at, nullptr);
      EXPECT_EQ(at->timelineStart, a * kFrame);
    }
  }
}

}  // namespace
}  // namespace rmt::project::commands
