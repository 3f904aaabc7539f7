#include "reelmint/project/edit_helpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>

#include "reelmint/project/tests/timeline_fixture.h"

namespace rmt::project::command_detail {
namespace {

using testing::kSecond;
using testing::MakeClip;
using testing::MakeFxClip;

TEST(FrameGrid, IndexOfFrameStartIsExactAndSnapIsIdempotent) {
  const zo::Rational rates[] = {{30000, 1001}, {24000, 1001}, {25, 1}, {2997, 100}, {13, 1}, {5994, 100}, {240, 1}};
  std::mt19937_64 random(7);
  for (const zo::Rational& rate : rates) {
    std::vector<long long> frames;
    for (long long k = -2000; k <= 2000; ++k) frames.push_back(k);
    // Frames far out, where a rounded frame length would have drifted.
    std::uniform_int_distribution<long long> far(0, 100000000LL);
    for (int n = 0; n < 4000; ++n) frames.push_back(far(random));
    for (long long k : frames) {
      const long long start = FrameStart(k, rate);
      ASSERT_EQ(FrameIndexAt(start, rate), k) << rate.num << '/' << rate.den << " frame " << k;
      ASSERT_EQ(FrameIndexAt(start - 1, rate), k - 1) << rate.num << '/' << rate.den << " frame " << k;
      ASSERT_EQ(SnapDownToFrame(start + 1, rate), start);
      const long long t = start + static_cast<long long>(random() % 1000);
      ASSERT_EQ(SnapDownToFrame(SnapDownToFrame(t, rate), rate), SnapDownToFrame(t, rate));
    }
  }
  EXPECT_EQ(FrameIndexAt(LLONG_MAX, {13, 1}) >= 0, true);
  EXPECT_EQ(SnapDownToFrame(12345, {0, 1}), 0);
  EXPECT_EQ(OneFrameTicks({0, 0}), 1);
  EXPECT_EQ(OneFrameTicks({25, 1}), kSecond / 25);
}

TEST(CheckedTime, AddRefusesOverflowAndKindsAreRangeChecked) {
  long long out = 7;
  EXPECT_FALSE(CheckedAdd(LLONG_MAX, 1, &out));
  EXPECT_EQ(out, 7);
  EXPECT_TRUE(CheckedAdd(-5, 3, &out));
  EXPECT_EQ(out, -2);
  EXPECT_FALSE(ClipKindFitsTrack(static_cast<ClipKind>(12), TrackKind::Video));
  EXPECT_FALSE(ClipKindFitsTrack(static_cast<ClipKind>(-1), TrackKind::Video));
  EXPECT_TRUE(ClipKindFitsTrack(ClipKind::Caption, TrackKind::Video));
  EXPECT_TRUE(ClipKindFitsTrack(ClipKind::Audio, TrackKind::Audio));
  EXPECT_FALSE(ClipKindFitsTrack(ClipKind::Audio, TrackKind::Video));
  EXPECT_TRUE(ClipKindFitsTrack(ClipKind::Transcript, TrackKind::Transcript));
}

TEST(ParameterLookup, CurvesFollowTheClipKind) {
  Clip audio;
  audio.kind = ClipKind::Audio;
  Clip video;
  EXPECT_EQ(CurveFor(audio, ParamId::Opacity), nullptr);
  EXPECT_EQ(CurveFor(video, ParamId::Pan), nullptr);
  EXPECT_EQ(CurveFor(audio, ParamId::Volume), &audio.audio.gainDb);
  EXPECT_EQ(CurveFor(video, ParamId::CropBottom), &video.crop.bottom);
  EXPECT_EQ(CurveFor(std::as_const(video), ParamId::TileV), &video.motion.uv.tileV);
  EXPECT_EQ(CurveFor(video, static_cast<ParamId>(21)), nullptr);
  EXPECT_STREQ(ParameterName(static_cast<ParamId>(21)), L"Parameter");
  EXPECT_STREQ(ParameterName(ParamId::UvRotation), L"UV Rotation");
  EXPECT_STREQ(ParameterName(ParamId::Pan), L"Pan");
}

// V1 (3), A1 (4), then V2 and A2 added: tracks 201 and 202.
struct Rig {
  Project project;
  uint64_t sequenceId = 0;
  Rig() {
    sequenceId = project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0).Id();
    project.RegisterId(200);
    AppendTrack(project, Seq(), TrackKind::Video);
    AppendTrack(project, Seq(), TrackKind::Audio);
  }
  Sequence& Seq() { return *project.FindSequence(sequenceId); }
  Track& T(TrackKind kind, size_t index) { return Seq().TracksOfKind(kind)[index]; }
  void Flags(TrackKind kind, size_t index, bool locked, bool syncLocked) {
    Track::Data& f = T(kind, index).EnsureUnique();
    f.locked = locked;
    f.syncLocked = syncLocked;
  }
};

TEST(RippleHelpers, InsertGapCutsSpanningClipsOnTheRippleSetOnly) {
  Rig rig;
  const uint64_t v1 = rig.T(TrackKind::Video, 0).Id();
  ASSERT_TRUE(rig.T(TrackKind::Video, 0).Insert(MakeClip(1000, ClipKind::Video, 0, 0, 4 * kSecond)));
  ASSERT_TRUE(rig.T(TrackKind::Video, 1).Insert(MakeClip(1001, ClipKind::Video, 0, 2 * kSecond, kSecond)));
  ASSERT_TRUE(rig.T(TrackKind::Audio, 0).Insert(MakeClip(1002, ClipKind::Audio, 0, 2 * kSecond, kSecond)));
  ASSERT_TRUE(rig.T(TrackKind::Audio, 1).Insert(MakeClip(1003, ClipKind::Audio, 0, 2 * kSecond, kSecond)));
  rig.Flags(TrackKind::Video, 1, false, false);  // V2: neither named nor sync-locked
  rig.Flags(TrackKind::Audio, 1, true, true);    // A2: locked
  InsertGapOnRippleTracks(rig.project, rig.Seq(), {v1}, 2 * kSecond, 3 * kSecond);
  const Track& video = rig.T(TrackKind::Video, 0);
  ASSERT_EQ(video.ClipCount(), 2u);
  EXPECT_EQ(video.ClipAtPosition(0).timelineDuration, 2 * kSecond);
  EXPECT_EQ(video.ClipAtPosition(1).timelineStart, 5 * kSecond);
  EXPECT_EQ(rig.Seq().FindClip(1001)->timelineStart, 2 * kSecond);  // not in the set
  EXPECT_EQ(rig.Seq().FindClip(1002)->timelineStart, 5 * kSecond);  // sync-locked, starts at t: moves uncut
  EXPECT_EQ(rig.Seq().FindClip(1003)->timelineStart, 2 * kSecond);  // locked
  EXPECT_TRUE(rig.Seq().CheckInvariants());
}

TEST(RippleHelpers, SplitRelinksRightPiecesAndRenumbersEffects) {
  for (bool both : {true, false}) {
    Rig rig;
    ASSERT_TRUE(rig.T(TrackKind::Video, 0).Insert(MakeFxClip(1000, ClipKind::Video, 0, 4 * kSecond, 500, 900)));
    ASSERT_TRUE(rig.T(TrackKind::Audio, 0).Insert(MakeFxClip(1001, ClipKind::Audio, 0, 4 * kSecond, 500, 901)));
    std::vector<uint64_t> tracks{rig.T(TrackKind::Video, 0).Id()};
    if (both) tracks.push_back(rig.T(TrackKind::Audio, 0).Id());
    ASSERT_TRUE(SplitDirectAt(rig.project, rig.Seq(), tracks, kSecond));
    const Clip* rightVideo = rig.T(TrackKind::Video, 0).ClipAt(kSecond);
    ASSERT_NE(rightVideo, nullptr);
    EXPECT_NE(rightVideo->id, 1000u);
    EXPECT_EQ(rig.Seq().FindClip(1000)->linkGroupId, 500u);
    std::set<uint64_t> effectIds;
    for (const Track* track : rig.Seq().AllTracks()) {
      for (size_t k = 0; k < track->ClipCount(); ++k) {
        for (const Effect& e : track->ClipAtPosition(k).effects) EXPECT_TRUE(effectIds.insert(e.id).second);
      }
    }
    if (both) {
      const Clip* rightAudio = rig.T(TrackKind::Audio, 0).ClipAt(kSecond);
      EXPECT_NE(rightVideo->linkGroupId, 0u);
      EXPECT_NE(rightVideo->linkGroupId, 500u);
      EXPECT_EQ(rightAudio->linkGroupId, rightVideo->linkGroupId);
    } else {
      EXPECT_EQ(rightVideo->linkGroupId, 0u);
    }
    // A clip starting exactly at the time is not cut.
    const size_t before = rig.T(TrackKind::Video, 0).ClipCount();
    ASSERT_TRUE(SplitDirectAt(rig.project, rig.Seq(), tracks, kSecond));
    EXPECT_EQ(rig.T(TrackKind::Video, 0).ClipCount(), before);
  }
}

TEST(RippleHelpers, InsertTrackPlacesByIndex) {
  struct Case {
    int32_t index;
    std::vector<std::wstring> names;
  };
  for (const Case& c : {Case{0, {L"V3", L"V1", L"V2"}}, Case{2, {L"V1", L"V2", L"V3"}},
                        Case{-1, {L"V1", L"V2", L"V3"}}, Case{1, {L"V1", L"V3", L"V2"}}}) {
    Rig rig;
    Track* added = InsertTrack(rig.project, rig.Seq(), TrackKind::Video, c.index);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Name(), L"V3");
    std::vector<std::wstring> names;
    for (const Track& t : rig.Seq().TracksOfKind(TrackKind::Video)) names.push_back(t.Name());
    EXPECT_EQ(names, c.names) << c.index;
  }
  Rig rig;
  EXPECT_EQ(InsertTrack(rig.project, rig.Seq(), static_cast<TrackKind>(7), 0), nullptr);
}

TEST(RippleHelpers, ShiftKeepsPinnedClipAndIssueNamesTheBlockingTrack) {
  Rig rig;
  Track& v1 = rig.T(TrackKind::Video, 0);
  ASSERT_TRUE(v1.Insert(MakeClip(1000, ClipKind::Video, 0, 2 * kSecond, kSecond)));
  ASSERT_TRUE(v1.Insert(MakeClip(1001, ClipKind::Video, 0, 4 * kSecond, kSecond)));
  ASSERT_TRUE(rig.T(TrackKind::Audio, 0).Insert(MakeClip(1002, ClipKind::Audio, 0, 0, 3 * kSecond)));
  ASSERT_TRUE(rig.T(TrackKind::Audio, 0).Insert(MakeClip(1003, ClipKind::Audio, 0, 3 * kSecond, kSecond)));
  const uint64_t v1Id = v1.Id();
  // A1 is sync-locked: moving its clip at 3 s back by 2 s would overlap 1002.
  const std::wstring issue = RippleShiftIssue(rig.Seq(), {v1Id}, 2 * kSecond, -2 * kSecond, {});
  EXPECT_NE(issue.find(L"A1"), std::wstring::npos);
  rig.Flags(TrackKind::Audio, 0, false, false);
  EXPECT_EQ(RippleShiftIssue(rig.Seq(), {v1Id}, 2 * kSecond, -2 * kSecond, {}), L"");
  EXPECT_NE(RippleShiftIssue(rig.Seq(), {v1Id}, 2 * kSecond, -3 * kSecond, {}), L"");  // before 0
  ShiftRippleTracks(rig.Seq(), {v1Id}, kSecond, kSecond, {{v1Id, 1001}});
  EXPECT_EQ(rig.Seq().FindClip(1000)->timelineStart, 3 * kSecond);
  EXPECT_EQ(rig.Seq().FindClip(1001)->timelineStart, 4 * kSecond);
  EXPECT_EQ(rig.Seq().FindClip(1003)->timelineStart, 3 * kSecond);
}

}  // namespace
}  // namespace rmt::project::command_detail
