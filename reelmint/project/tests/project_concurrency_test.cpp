// Project snapshots read on worker threads while the main thread edits its
// own handle, and the font-files cache filled by several readers at once.
// Meant to run under ThreadSanitizer as well.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "reelmint/project/project.h"
#include "reelmint/project/tests/project_fixture.h"

namespace rmt::project {
namespace {

using testing::kSecond;
using testing::MakeClip;
using testing::MakeMedia;

// Everything a reader reaches through its handle, folded into one number.
uint64_t Digest(const Project& p) {
  uint64_t h = 1469598103934665603ULL;
  const auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ULL; };
  mix(p.IdCounter());
  mix(p.ActiveSequenceId());
  for (const CowPtr<MediaItem>& item : p.Media()) {
    mix(item->id);
    mix(item->name.size());
    mix(p.FindMedia(item->id) == &*item);
  }
  for (const Bin& bin : p.Bins()) {
    mix(bin.id);
    for (uint64_t id : bin.iconOrder) mix(id);
    for (const FreeformItemPlacement& item : bin.freeformItems) mix(static_cast<uint64_t>(item.x));
  }
  for (const Sequence& s : p.Sequences()) {
    mix(s.Id());
    for (const Track* track : s.AllTracks()) {
      for (size_t i = 0; i < track->ClipCount(); ++i) {
        mix(track->ClipAtPosition(i).id);
        mix(static_cast<uint64_t>(track->ClipAtPosition(i).timelineStart));
      }
    }
    mix(s.CheckInvariants());
  }
  mix(p.FontFilesSnapshot()->size());
  return h;
}

TEST(ProjectConcurrencyTest, SnapshotsStayFixedWhileTheMainThreadEdits) {
  Project live;
  const uint64_t seq = live.CreateSequence(L"s", {25, 1}, 10, 10, 0, SequenceKind::Timeline, 0).Id();
  for (int i = 0; i < 8; ++i) {
    const uint64_t id = live.NextId();
    ASSERT_TRUE(live.FindSequence(seq)->TracksOfKind(TrackKind::Video)[0].Insert(
        MakeClip(id, ClipKind::Video, 0, i * kSecond, kSecond)));
  }
  MediaItem font = MakeMedia("/fonts/a.ttf");
  font.fontFamilies = {L"A"};
  live.AddMedia(font, 0);

  std::atomic<bool> stop{false};
  std::atomic<int> mismatches{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    const Project snapshot = live;
    const uint64_t digest = Digest(snapshot);
    // Two readers of one snapshot race to fill its font-files cache.
    for (int twin = 0; twin < 2; ++twin) {
      readers.emplace_back([snapshot, digest, &stop, &mismatches] {
        while (!stop.load(std::memory_order_relaxed)) {
          if (Digest(snapshot) != digest) mismatches.fetch_add(1);
        }
      });
    }
    for (int step = 0; step < 40; ++step) {
      MediaItem item = MakeMedia("/m/" + std::to_string(r) + "_" + std::to_string(step) + ".mov");
      if (step % 5 == 0) item.fontFamilies = {L"F"};
      live.AddMedia(item, 0);
      live.FindMedia(live.Media().front()->id)->name += L"x";
      Track& track = live.FindSequence(seq)->TracksOfKind(TrackKind::Video)[0];
      const uint64_t clipId = track.ClipAtPosition(0).id;
      ASSERT_TRUE(track.MoveTo(clipId, (20 + r * 40 + step) * kSecond));
      live.CreateSequence(L"n", {25, 1}, 10, 10, 0, SequenceKind::Timeline, 0);
      live.RemoveSequence(live.Sequences().back().Id());
      (void)live.FontFilesSnapshot();
    }
  }
  stop.store(true);
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_EQ(live.Media().size(), 121u);
}

TEST(ProjectConcurrencyTest, ReadersOfOneSnapshotAgreeOnOneFontList) {
  Project p;
  for (int i = 0; i < 20; ++i) {
    MediaItem font = MakeMedia("/fonts/" + std::to_string(i) + ".ttf");
    font.fontFamilies = {L"F"};
    p.AddMedia(font, 0);
  }
  const Project snapshot = p;
  std::vector<std::shared_ptr<const Project::FontFileList>> seen(4);
  std::vector<std::thread> readers;
  for (size_t i = 0; i < seen.size(); ++i) {
    readers.emplace_back([&snapshot, &seen, i] { seen[i] = snapshot.FontFilesSnapshot(); });
  }
  for (std::thread& t : readers) t.join();
  for (const auto& list : seen) {
    EXPECT_EQ(list, seen[0]);
    EXPECT_EQ(list->size(), 20u);
  }
  EXPECT_EQ(p.FontFilesSnapshot(), seen[0]);
}

}  // namespace
}  // namespace rmt::project
