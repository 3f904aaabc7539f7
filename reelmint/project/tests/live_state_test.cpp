#include "reelmint/project/live_state.h"

#include <gtest/gtest.h>

#include "reelmint/project/sequence.h"

namespace rmt::project::command_detail {
namespace {

// V1 (1), V2 (2), A1 (3), Transcript 1 (4); active V1, A1, Transcript 1.
Sequence Base() {
  Sequence s;
  s.AddVideoTrack(1, L"V1");
  s.AddVideoTrack(2, L"V2");
  s.AddAudioTrack(3, L"A1");
  s.AddTranscriptTrack(4, L"Transcript 1");
  s.EnsureUnique().activeTracks = {1, 4, 3};
  return s;
}

void SetTargeted(Sequence& s, uint64_t trackId, bool value) {
  s.FindTrack(trackId)->EnsureUnique().targeted = value;
}

TEST(LiveTrackChoicesTest, LiveValuesStayUnlessTheCommandChangedThem) {
  Sequence restored = Base();
  Sequence recorded = Base();
  Sequence live = Base();
  // The user untargeted V2 and made V2 active after the command ran.
  SetTargeted(live, 2, false);
  live.EnsureUnique().activeTracks.video = 2;
  // The command itself toggled A1's targeting (restored differs from recorded).
  SetTargeted(recorded, 3, false);
  SetTargeted(live, 3, false);

  const Sequence untouched = restored;
  ASSERT_TRUE(LiveTrackChoicesDiffer(restored, recorded, live));
  KeepLiveTrackChoices(restored, recorded, live);
  EXPECT_FALSE(restored.FindTrack(2)->Fields().targeted);  // live kept
  EXPECT_EQ(restored.Fields().activeTracks.video, 2u);
  EXPECT_TRUE(restored.FindTrack(3)->Fields().targeted);  // the command's own value
  // The snapshot that was restored from is never written.
  EXPECT_TRUE(untouched.FindTrack(2)->Fields().targeted);
  EXPECT_FALSE(LiveTrackChoicesDiffer(restored, recorded, live));
}

TEST(LiveTrackChoicesTest, ActiveTrackIds) {
  struct Case {
    const char* what;
    uint64_t restored, recorded, live, expected;
  };
  const Case cases[] = {
      {"live cleared", 3, 3, 0, 0},
      {"live names no track of the kind", 3, 3, 99, 3},
      {"live names a video track", 3, 3, 1, 3},
      {"command changed it", 3, 7, 0, 3},
  };
  for (const Case& c : cases) {
    Sequence restored = Base(), recorded = Base(), live = Base();
    restored.EnsureUnique().activeTracks.audio = c.restored;
    recorded.EnsureUnique().activeTracks.audio = c.recorded;
    live.EnsureUnique().activeTracks.audio = c.live;
    KeepLiveTrackChoices(restored, recorded, live);
    EXPECT_EQ(restored.Fields().activeTracks.audio, c.expected) << c.what;
  }
}

TEST(LiveTrackChoicesTest, TracksMissingFromAStateKeepTheirRestoredValueAndNothingIsCopied) {
  Sequence restored = Base();
  restored.AddVideoTrack(9, L"V3");  // deleted in the live state later
  SetTargeted(restored, 9, false);
  Sequence recorded = restored;
  Sequence live = Base();
  KeepLiveTrackChoices(restored, recorded, live);
  EXPECT_FALSE(restored.FindTrack(9)->Fields().targeted);

  // Nothing differs: the restored sequence stays shared with its snapshot.
  Sequence same = Base();
  Sequence snapshot = same;
  KeepLiveTrackChoices(same, Base(), Base());
  EXPECT_TRUE(same.SharesDataWith(snapshot));
}

TEST(LiveOperationalMediaTest, FieldsTakeTheLiveValueOnlyWhereTheCommandLeftThemAlone) {
  MediaItem recorded;
  recorded.id = 5;
  recorded.pixelAspect = {2, 2};
  recorded.optimizedState = OptimizedMediaState::Queued;
  MediaItem restored = recorded;
  MediaItem live = recorded;
  live.offline = true;
  live.offlineReason = MediaOfflineReason::FileMissing;
  live.pixelAspect = {1, 1};  // equal as a ratio: nothing to take
  live.optimizedState = OptimizedMediaState::Ready;
  live.optimizedPath = "/cache/opt.mov";
  restored.optimizedState = OptimizedMediaState::Failed;  // the command's own change

  EXPECT_TRUE(OperationalMediaNeedsLiveMerge(restored, recorded, live));
  KeepLiveOperationalMediaFields(restored, recorded, live);
  EXPECT_TRUE(restored.offline);
  EXPECT_EQ(restored.offlineReason, MediaOfflineReason::FileMissing);
  EXPECT_EQ(restored.optimizedPath, "/cache/opt.mov");
  EXPECT_EQ(restored.optimizedState, OptimizedMediaState::Failed);
  EXPECT_EQ(restored.pixelAspect.num, 2);
  EXPECT_FALSE(OperationalMediaNeedsLiveMerge(restored, recorded, restored));
}

TEST(LiveOperationalMediaTest, TrackedTargetsCompareSampleBlocksByIdentity) {
  auto samples = std::make_shared<const std::vector<TrackedTargetSample>>(
      std::vector<TrackedTargetSample>{{0.5f, 0.5f, 9, 0}});
  auto equalCopy = std::make_shared<const std::vector<TrackedTargetSample>>(*samples);
  MediaItem recorded;
  recorded.trackedTargets.push_back({});
  recorded.trackedTargets[0].samples = samples;
  MediaItem restored = recorded;
  MediaItem live = recorded;
  live.trackedTargets[0].samples = equalCopy;
  ASSERT_TRUE(OperationalMediaNeedsLiveMerge(restored, recorded, live));
  KeepLiveOperationalMediaFields(restored, recorded, live);
  EXPECT_EQ(restored.trackedTargets[0].samples, equalCopy);
}

TEST(LiveOperationalMediaTest, WalksTwentyNineFieldsInOrder) {
  int count = 0;
  bool offlineFirst = false;
  ForEachOperationalMediaField([&](auto member) {
    if constexpr (std::is_same_v<decltype(member), bool MediaItem::*>) {
      if (count == 0) offlineFirst = member == &MediaItem::offline;
    }
    ++count;
  });
  EXPECT_EQ(count, 29);
  EXPECT_TRUE(offlineFirst);
}

}  // namespace
}  // namespace rmt::project::command_detail
