#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "reelmint/project/project.h"
#include "reelmint/project/tests/project_fixture.h"

namespace rmt::project {
namespace {

using testing::kSecond;
using testing::MakeClip;
using testing::MakeMedia;
using testing::TrackOf;
using Ids = std::vector<uint64_t>;

uint64_t NewSequence(Project& p, uint64_t bin = 0) {
  return p.CreateSequence(L"s", {25, 1}, 10, 10, 0, SequenceKind::Timeline, bin).Id();
}

void Place(Project& p, uint64_t seq, TrackKind kind, ClipKind clipKind, uint64_t source, long long start) {
  ASSERT_TRUE(TrackOf(p, seq, kind).Insert(MakeClip(p.NextId(), clipKind, source, start, kSecond)));
}

TEST(ProjectRemovalTest, LastSequenceIsRefused) {
  Project p;
  const uint64_t only = NewSequence(p);
  const ProjectItemRemovalImpact impact = p.PreviewProjectItemRemoval({}, {only}, {});
  EXPECT_EQ(impact.refusal, RemovalRefusal::LastSequence);
  EXPECT_EQ(impact.clipCount, 0u);
  EXPECT_FALSE(p.RemoveProjectItems({}, {only}, {}));

  // A folder holding every sequence: the same refusal.
  Project q;
  const uint64_t folder = q.AddBin(L"f", 0).id;
  NewSequence(q, folder);
  NewSequence(q, folder);
  EXPECT_EQ(q.PreviewProjectItemRemoval({}, {}, {folder}).refusal, RemovalRefusal::LastSequence);
  EXPECT_FALSE(q.RemoveProjectItems({}, {}, {folder}));
  EXPECT_EQ(q.Sequences().size(), 2u);
}

TEST(ProjectRemovalTest, LockedTrackRefusesAndEveryUseIsCounted) {
  Project p;
  const uint64_t media = p.AddMedia(MakeMedia("/m/a.mov"), 0).id;
  const uint64_t a = NewSequence(p);
  const uint64_t b = NewSequence(p);
  Place(p, a, TrackKind::Video, ClipKind::Video, media, 0);
  Place(p, a, TrackKind::Audio, ClipKind::Audio, media, 0);
  Place(p, b, TrackKind::Audio, ClipKind::Audio, media, 0);
  Place(p, b, TrackKind::Video, ClipKind::Visualization, media, 0);  // not counted
  Track& locked = TrackOf(p, b, TrackKind::Audio);
  locked.EnsureUnique().locked = true;
  const uint64_t lockedId = locked.Id();
  const ProjectItemRemovalImpact impact = p.PreviewProjectItemRemoval({media}, {}, {});
  EXPECT_EQ(impact.refusal, RemovalRefusal::LockedTrack);
  EXPECT_EQ(impact.refusalSequenceId, b);
  EXPECT_EQ(impact.refusalTrackId, lockedId);
  EXPECT_EQ(impact.clipCount, 3u);
  const Project before = p;
  EXPECT_FALSE(p.RemoveProjectItems({media}, {}, {}));
  EXPECT_TRUE(p.SharesDataWith(before));
}

TEST(ProjectRemovalTest, FoldersTakeTheirContentOnce) {
  Project p;
  NewSequence(p);
  const uint64_t folder = p.AddBin(L"f", 0).id;
  const uint64_t sub = p.AddBin(L"sub", folder).id;
  const uint64_t media = p.AddMedia(MakeMedia("/m/a.mov"), sub).id;
  const uint64_t seq = NewSequence(p, sub);
  const uint64_t loose = p.AddMedia(MakeMedia("/m/b.mov"), 0).id;

  ProjectItemRemovalImpact impact = p.PreviewProjectItemRemoval({media, 999, media, loose}, {}, {folder, 1, 999});
  EXPECT_EQ(impact.binIds, (Ids{folder, sub}));
  EXPECT_EQ(impact.mediaIds, (Ids{media, loose}));
  EXPECT_EQ(impact.sequenceIds, Ids{seq});
  EXPECT_EQ(impact.requestedBinCount, 1u);
  EXPECT_TRUE(impact.requestedBinsHoldItems);
  EXPECT_EQ(impact.refusal, RemovalRefusal::None);

  // The root bin alone: nothing.
  EXPECT_EQ(p.PreviewProjectItemRemoval({}, {}, {1}), ProjectItemRemovalImpact{});
  EXPECT_FALSE(p.RemoveProjectItems({}, {}, {1}));
  const uint64_t empty = p.AddBin(L"empty", 0).id;
  EXPECT_FALSE(p.PreviewProjectItemRemoval({}, {}, {empty}).requestedBinsHoldItems);

  p.SetModified(false);
  EXPECT_TRUE(p.RemoveProjectItems({media}, {}, {folder}));
  EXPECT_TRUE(p.Modified());
  EXPECT_EQ(p.FindBin(folder), nullptr);
  EXPECT_EQ(p.FindBin(sub), nullptr);
  EXPECT_EQ(p.FindMedia(media), nullptr);
  EXPECT_EQ(p.FindSequence(seq), nullptr);
  EXPECT_NE(p.FindMedia(loose), nullptr);
  const Bin& root = p.Bins()[0];
  EXPECT_EQ(root.childBinIds, Ids{empty});
  for (uint64_t id : root.iconOrder) EXPECT_NE(id, folder);
  for (const FreeformItemPlacement& item : root.freeformItems) EXPECT_NE(item.itemId, folder);
  EXPECT_EQ(p.MediaIndexByPath("/m/b.mov"), 0u);
}

TEST(ProjectRemovalTest, UsesInRemainingSequencesGo) {
  Project p;
  const uint64_t media = p.AddMedia(MakeMedia("/m/a.mov"), 0).id;
  const uint64_t keep = p.AddMedia(MakeMedia("/m/keep.mov"), 0).id;
  const uint64_t host = NewSequence(p);
  const uint64_t nested = NewSequence(p);
  Place(p, nested, TrackKind::Video, ClipKind::Video, keep, 0);
  Place(p, host, TrackKind::Video, ClipKind::Nested, nested, 0);
  Place(p, host, TrackKind::Audio, ClipKind::Audio, nested, 0);
  Place(p, host, TrackKind::Video, ClipKind::Video, media, kSecond);
  Place(p, host, TrackKind::Video, ClipKind::Video, keep, 2 * kSecond);
  Place(p, host, TrackKind::Video, ClipKind::Visualization, media, 3 * kSecond);
  // A transition between the last two clips plays the removed item's sound.
  Track& video = TrackOf(p, host, TrackKind::Video);
  ASSERT_TRUE(video.AddTransition(3 * kSecond, TransitionType{0}, kSecond / 2, TransitionAlignment::Centered,
                                  p.NextId()));
  Transition& transition = TrackOf(p, host, TrackKind::Video).EnsureUniqueTransitions()[0];
  transition.soundId = "whoosh";
  transition.soundMediaId = media;

  const ProjectItemRemovalImpact impact = p.PreviewProjectItemRemoval({media}, {nested}, {});
  EXPECT_EQ(impact.clipCount, 4u);  // nested, its sound, the video clip and the transition sound
  ASSERT_TRUE(p.RemoveProjectItems({media}, {nested}, {}));
  const Sequence& after = *std::as_const(p).FindSequence(host);
  const Track& v1 = after.Fields().videoTracks[0];
  ASSERT_EQ(v1.ClipCount(), 2u);
  EXPECT_EQ(v1.ClipAtPosition(0).sourceId, keep);
  EXPECT_EQ(v1.ClipAtPosition(1).kind, ClipKind::Visualization);  // other kinds stay
  EXPECT_EQ(v1.ClipAtPosition(1).sourceId, media);
  ASSERT_EQ(v1.Transitions().size(), 1u);
  EXPECT_TRUE(v1.Transitions()[0].soundId.empty());
  EXPECT_EQ(v1.Transitions()[0].soundMediaId, 0u);
  EXPECT_EQ(after.Fields().audioTracks[0].ClipCount(), 0u);
}

TEST(ProjectRemovalTest, RemovingTheActiveSequenceHandsActivityOn) {
  Project p;
  const uint64_t first = NewSequence(p);
  const uint64_t second = NewSequence(p);
  const uint64_t third = NewSequence(p);
  ASSERT_EQ(p.ActiveSequenceId(), first);
  ASSERT_TRUE(p.RemoveProjectItems({}, {first, third}, {}));
  EXPECT_EQ(p.ActiveSequenceId(), second);
  EXPECT_TRUE(p.Bins()[0].sequenceIds == Ids{second});
}

}  // namespace
}  // namespace rmt::project
