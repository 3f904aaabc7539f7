// Snapshots of a sequence read on worker threads while the main thread edits
// its own handle. Meant to run under ThreadSanitizer as well.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "reelmint/project/sequence.h"

namespace rmt::project {
namespace {

constexpr long long T = zo::kTicksPerSecond;

Clip ClipOf(uint64_t id, ClipKind kind, long long start) {
  Clip c;
  c.id = id;
  c.kind = kind;
  c.sourceId = 100;
  c.timelineStart = start;
  c.timelineDuration = T;
  c.sourceOut = T;
  return c;
}

// Everything a reader reaches through its handle, folded into one number.
uint64_t Digest(const Sequence& s) {
  uint64_t h = 1469598103934665603ULL;
  const auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ULL; };
  mix(s.Fields().activeTracks.video);
  mix(static_cast<uint64_t>(s.Fields().playhead));
  for (const Marker& m : *s.Fields().markers) mix(static_cast<uint64_t>(m.time));
  for (const Track* track : s.AllTracks()) {
    mix(track->Id());
    for (size_t i = 0; i < track->ClipCount(); ++i) {
      const Clip& c = track->ClipAtPosition(i);
      mix(c.id);
      mix(static_cast<uint64_t>(c.timelineStart));
      mix(c.linkGroupId);
    }
  }
  mix(static_cast<uint64_t>(s.Duration()));
  mix(static_cast<uint64_t>(s.Snap(2 * T + 3, 10, 0)));
  mix(s.CheckInvariants());
  return h;
}

TEST(SequenceConcurrencyTest, SnapshotsStayFixedWhileTheMainThreadEdits) {
  Sequence live;
  for (uint64_t i = 0; i < 8; ++i) {
    live.AddVideoTrack(100 + i, L"V").Insert(ClipOf(200 + i, ClipKind::Video, static_cast<long long>(i) * T));
  }
  live.AddAudioTrack(300, L"A1").Insert(ClipOf(301, ClipKind::Audio, 0));
  live.NormalizeActiveTracks();

  std::vector<Sequence> snapshots;
  std::vector<uint64_t> expected;
  std::atomic<bool> stop{false};
  std::atomic<int> mismatches{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    const Sequence snapshot = live;
    const uint64_t digest = Digest(snapshot);
    readers.emplace_back([snapshot, digest, &stop, &mismatches] {
      while (!stop.load(std::memory_order_relaxed)) {
        if (Digest(snapshot) != digest) mismatches.fetch_add(1);
      }
    });
    for (int step = 0; step < 50; ++step) {
      const uint64_t id = static_cast<uint64_t>(1000 + r * 100 + step);
      live.FindClip(200 + static_cast<uint64_t>(step % 8))->linkGroupId = id;
      live.EnsureUniqueMarkers().push_back(Marker{id, step * T, 0, L"", L"", 0, 0});
      live.EnsureUnique().playhead = step;
      DropBondsWithOneMember(live);
    }
  }
  stop.store(true);
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_TRUE(live.CheckInvariants());
}

}  // namespace
}  // namespace rmt::project
