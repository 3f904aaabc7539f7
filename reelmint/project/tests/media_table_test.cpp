#include <gtest/gtest.h>

#include <memory>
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

TEST(MediaTableTest, PathKeysAreLexicalAndCaseSensitive) {
  EXPECT_EQ(Project::MediaPathKey("/a/b/../c//d.mov"), Project::MediaPathKey("/a/c/d.mov"));
  EXPECT_EQ(Project::MediaPathKey("/a/./c/d.mov"), L"/a/c/d.mov");
  EXPECT_NE(Project::MediaPathKey("/A/c/d.mov"), Project::MediaPathKey("/a/c/d.mov"));
  // Undecodable bytes keep distinct keys.
  EXPECT_NE(Project::MediaPathKey("/m/\xe9.mov"), Project::MediaPathKey("/m/\xe8.mov"));
}

TEST(MediaTableTest, AddNamesFilesAndIndexesItems) {
  Project p;
  MediaItem unnamed = MakeMedia("/x/clip one.mov");
  const MediaItem& added = p.AddMedia(unnamed, 0);
  EXPECT_EQ(added.fileName, L"clip one.mov");
  EXPECT_EQ(added.name, L"clip one.mov");
  const uint64_t id = added.id;
  EXPECT_EQ(id, 2u);
  EXPECT_TRUE(p.Modified());
  EXPECT_EQ(p.Bins()[0].mediaIds, std::vector<uint64_t>{id});

  MediaItem named = MakeMedia("/x/b.mov");
  named.name = L"Interview";
  const uint64_t second = p.AddMedia(named, 777).id;  // unknown bin: the root
  EXPECT_EQ(p.FindMedia(second)->name, L"Interview");
  EXPECT_EQ(p.Bins()[0].mediaIds, (std::vector<uint64_t>{id, second}));
  EXPECT_EQ(p.FindMediaByPath("/x/../x/b.mov")->id, second);
  EXPECT_EQ(p.MediaIndexByPath("/x/none.mov"), Project::kNoMedia);
  EXPECT_EQ(p.FindMedia(999), nullptr);

  // A second item with the same path is not refused.
  const uint64_t twin = p.AddMedia(MakeMedia("/x/b.mov"), 0).id;
  EXPECT_EQ(p.Media().size(), 3u);
  EXPECT_EQ(p.FindMedia(twin)->path, std::filesystem::path("/x/b.mov"));
}

TEST(MediaTableTest, StalePathIndexFallsBackToAScan) {
  Project p;
  const uint64_t a = p.AddMedia(MakeMedia("/x/a.mov"), 0).id;
  p.AddMedia(MakeMedia("/x/b.mov"), 0);
  p.FindMedia(a)->path = "/y/moved.mov";  // the index still holds the old key
  EXPECT_EQ(p.MediaIndexByPath("/y/moved.mov"), 0u);
  EXPECT_EQ(p.MediaIndexByPath("/x/a.mov"), Project::kNoMedia);
  p.RebuildMediaIndices();
  EXPECT_EQ(p.Fields().mediaByPath->at(L"/y/moved.mov"), 0u);
}

TEST(MediaTableTest, ReaderAppendTakesNoIdNameOrBin) {
  Project p;
  MediaItem item = MakeMedia("/x/a.mov", 500);
  p.AppendMediaForProjectIO(item);
  EXPECT_EQ(p.IdCounter(), 1u);
  EXPECT_FALSE(p.Modified());
  EXPECT_TRUE(p.Bins()[0].mediaIds.empty());
  ASSERT_NE(p.FindMedia(500), nullptr);
  EXPECT_TRUE(p.FindMedia(500)->name.empty());
  EXPECT_EQ(p.MediaIndexByPath("/x/a.mov"), 0u);
}

TEST(MediaTableTest, Rename) {
  Project p;
  const uint64_t id = p.AddMedia(MakeMedia("/x/a.mov"), 0).id;
  p.SetModified(false);
  EXPECT_FALSE(p.RenameMedia(id, L""));
  EXPECT_FALSE(p.RenameMedia(id, L"a.mov"));
  EXPECT_FALSE(p.RenameMedia(99, L"B"));
  EXPECT_FALSE(p.Modified());
  const Project before = p;
  EXPECT_TRUE(p.RenameMedia(id, L"B"));
  EXPECT_TRUE(p.Modified());
  EXPECT_EQ(p.FindMedia(id)->name, L"B");
  EXPECT_EQ(before.FindMedia(id)->name, L"a.mov");
}

TEST(MediaTableTest, Geometry) {
  Project p;
  MediaItem unknownSize = MakeMedia("/x/a.mov");
  unknownSize.width = 0;
  unknownSize.height = 0;
  const uint64_t id = p.AddMedia(unknownSize, 0).id;
  EXPECT_FALSE(p.SetMediaGeometry(99, {1, 1}, MediaFieldOrder::Progressive, MediaAlphaMode::Straight, 0, 1, 1));
  EXPECT_TRUE(p.SetMediaGeometry(id, {0, 1}, MediaFieldOrder::Source, MediaAlphaMode::Source, -90, 640, 480));
  const MediaItem* m = p.FindMedia(id);
  EXPECT_TRUE(zo::SameRatio(m->pixelAspect, {1, 1}));
  EXPECT_EQ(m->fieldOrder, MediaFieldOrder::Progressive);
  EXPECT_EQ(m->alphaMode, MediaAlphaMode::Straight);
  EXPECT_EQ(m->rotationDegrees, 270);
  EXPECT_EQ(m->width, 640);
  EXPECT_EQ(m->height, 480);
  EXPECT_TRUE(m->geometryKnown);
  // The same values again: nothing to do; a known size is never overwritten.
  EXPECT_FALSE(p.SetMediaGeometry(id, {1, 1}, MediaFieldOrder::Source, MediaAlphaMode::Source, 630, 640, 480));
  EXPECT_FALSE(p.SetMediaGeometry(id, {2, 2}, MediaFieldOrder::Progressive, MediaAlphaMode::Straight, 270, 10, 10));
  EXPECT_EQ(p.FindMedia(id)->width, 640);
  EXPECT_TRUE(p.SetMediaGeometry(id, {4, 3}, MediaFieldOrder::UpperFirst, MediaAlphaMode::Straight, 0, 10, 10));
  EXPECT_EQ(p.FindMedia(id)->width, 640);

  MediaItem audio = MakeMedia("/x/a.wav");
  audio.videoStreams = 0;
  audio.width = 0;
  audio.height = 0;
  const uint64_t audioId = p.AddMedia(audio, 0).id;
  EXPECT_TRUE(p.SetMediaGeometry(audioId, {1, 1}, MediaFieldOrder::Source, MediaAlphaMode::Source, 0, 640, 480));
  EXPECT_EQ(p.FindMedia(audioId)->width, 0);
}

TEST(MediaTableTest, OfflineAndIdentity) {
  Project p;
  const uint64_t id = p.AddMedia(MakeMedia("/x/a.mov"), 0).id;
  EXPECT_FALSE(p.SetMediaOffline(id, false, MediaOfflineReason::VolumeUnreachable));
  EXPECT_FALSE(p.SetMediaOffline(99, true, MediaOfflineReason::FileMissing));
  EXPECT_TRUE(p.SetMediaOffline(id, true, MediaOfflineReason::FileMissing));
  EXPECT_EQ(p.FindMedia(id)->offlineReason, MediaOfflineReason::FileMissing);
  EXPECT_FALSE(p.SetMediaOffline(id, true, MediaOfflineReason::FileMissing));
  EXPECT_TRUE(p.SetMediaOffline(id, true, MediaOfflineReason::FileChanged));

  MediaItem* m = p.FindMedia(id);
  m->sampleRate = 44100;
  m->channelCount = 2;
  EXPECT_TRUE(p.SetMediaIdentity(id, 1, 2, 300, 4, 5, 6 * kSecond, 0, 0));
  m = p.FindMedia(id);
  EXPECT_EQ(m->sampleRate, 44100);
  EXPECT_EQ(m->channelCount, 2);
  EXPECT_EQ(m->fileSize, 300u);
  EXPECT_EQ(m->duration, 6 * kSecond);
  EXPECT_FALSE(m->offline);
  EXPECT_EQ(m->offlineReason, MediaOfflineReason::None);
  EXPECT_FALSE(p.SetMediaIdentity(id, 1, 2, 300, 4, 5, 6 * kSecond, 44100, 2));
  EXPECT_TRUE(p.SetMediaIdentity(id, 1, 2, 300, 4, 5, 6 * kSecond, 48000, 0));
  EXPECT_EQ(p.FindMedia(id)->sampleRate, 48000);
  EXPECT_FALSE(p.SetMediaIdentity(99, 1, 2, 3, 4, 5, 6, 7, 8));
}

Mask TrackedMask() {
  Mask mask;
  mask.id = 900;
  MaskContour contour;
  contour.id = 901;
  contour.tracking.start = 0;
  contour.tracking.end = kSecond;
  contour.tracking.frames = std::make_shared<const std::vector<MaskTrackFrame>>(3);
  contour.tracking.fingerprint = 77;
  contour.tracking.identityHigh = 1;
  contour.tracking.identityLow = 2;
  mask.contours.push_back(contour);
  return mask;
}

TEST(MediaTableTest, RelinkKeepsTheUsersChoicesAndDropsStaleTracking) {
  Project p;
  MediaItem original = MakeMedia("/x/a.mov");
  original.name = L"Hero";
  original.labelColor = 3;
  original.posterFrame = kSecond;
  original.interpretation.frameRate = {24, 1};
  original.identityHigh = 1;
  original.identityLow = 2;
  original.optimizedPath = "/cache/a.mov";
  original.optimizedState = OptimizedMediaState::Ready;
  const uint64_t id = p.AddMedia(original, 0).id;
  const uint64_t other = p.AddMedia(MakeMedia("/x/b.mov"), 0).id;
  const uint64_t seq = p.CreateSequence(L"s", {25, 1}, 10, 10, 0, SequenceKind::Timeline, 0).Id();
  Clip masked = MakeClip(p.NextId(), ClipKind::Video, id, 0, kSecond);
  masked.masks.push_back(TrackedMask());
  ASSERT_TRUE(TrackOf(p, seq, TrackKind::Video).Insert(masked));
  Clip elsewhere = MakeClip(p.NextId(), ClipKind::Video, other, kSecond, kSecond);
  elsewhere.masks.push_back(TrackedMask());
  ASSERT_TRUE(TrackOf(p, seq, TrackKind::Video).Insert(elsewhere));

  MediaItem moved = MakeMedia("/y/a.mov");
  moved.identityHigh = 1;
  moved.identityLow = 2;
  EXPECT_FALSE(p.RelinkMedia(id, MakeMedia("/x/b.mov")));  // another item's path
  MediaItem offline = moved;
  offline.offline = true;
  EXPECT_FALSE(p.RelinkMedia(id, offline));
  EXPECT_FALSE(p.RelinkMedia(id, MakeMedia("")));
  EXPECT_FALSE(p.RelinkMedia(99, moved));
  MediaItem samePath = MakeMedia("/x/a.mov");
  samePath.identityHigh = 1;
  samePath.identityLow = 2;
  EXPECT_TRUE(p.RelinkMedia(id, samePath));  // its own path
  // Same identity: the tracking stays.
  const Project beforeRelink = p;
  EXPECT_TRUE(p.RelinkMedia(id, moved));
  const MediaItem* m = p.FindMedia(id);
  EXPECT_EQ(m->path, std::filesystem::path("/y/a.mov"));
  EXPECT_EQ(m->name, L"Hero");
  EXPECT_EQ(m->fileName, L"a.mov");
  EXPECT_EQ(m->labelColor, 3);
  EXPECT_EQ(m->posterFrame, kSecond);
  EXPECT_TRUE(zo::SameRatio(m->interpretation.frameRate, {24, 1}));
  EXPECT_TRUE(m->optimizedPath.empty());
  EXPECT_EQ(m->optimizedState, OptimizedMediaState::NotRequested);
  EXPECT_EQ(p.MediaIndexByPath("/y/a.mov"), 0u);
  EXPECT_EQ(p.MediaIndexByPath("/x/a.mov"), Project::kNoMedia);
  EXPECT_NE(std::as_const(p).FindSequence(seq)->FindClip(masked.id)->masks[0].contours[0].tracking.frames, nullptr);
  EXPECT_TRUE(std::as_const(p).FindSequence(seq)->SharesDataWith(*beforeRelink.FindSequence(seq)));

  // Another identity: the item's masked clips lose their tracking, others
  // keep theirs.
  MediaItem replaced = MakeMedia("/z/a.mov");
  replaced.identityHigh = 5;
  EXPECT_TRUE(p.RelinkMedia(id, replaced));
  const MaskTracking& cleared = std::as_const(p).FindSequence(seq)->FindClip(masked.id)->masks[0].contours[0].tracking;
  EXPECT_EQ(cleared, MaskTracking{});
  EXPECT_NE(std::as_const(p).FindSequence(seq)->FindClip(elsewhere.id)->masks[0].contours[0].tracking.frames, nullptr);
  EXPECT_NE(beforeRelink.FindSequence(seq)->FindClip(masked.id)->masks[0].contours[0].tracking.frames, nullptr);
}

}  // namespace
}  // namespace rmt::project
