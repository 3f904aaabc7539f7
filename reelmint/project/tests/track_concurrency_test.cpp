// Snapshots of a track read on worker threads while the main thread edits
// its own handle. Meant to run under ThreadSanitizer as well.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "reelmint/project/track.h"

namespace rmt::project {
namespace {

constexpr long long F = zo::kTicksPerSecond / 25;
constexpr zo::Rational k25{25, 1};

Clip ClipOf(uint64_t id, long long start, long long duration) {
  Clip c;
  c.id = id;
  c.sourceId = 100;
  c.timelineStart = start;
  c.timelineDuration = duration;
  c.sourceOut = duration;
  return c;
}

// Everything a reader reaches through its handle, folded into one number.
uint64_t Digest(const Track& track) {
  uint64_t h = 1469598103934665603ULL;
  const auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ULL; };
  mix(track.Id());
  for (const wchar_t c : track.Name()) mix(static_cast<uint64_t>(c));
  mix(track.Fields().locked);
  for (size_t i = 0; i < track.ClipCount(); ++i) {
    const Clip& c = track.ClipAtPosition(i);
    mix(c.id);
    mix(static_cast<uint64_t>(c.timelineStart));
    mix(static_cast<uint64_t>(c.timelineDuration));
    mix(static_cast<uint64_t>(c.sourceIn));
    for (const wchar_t ch : c.name) mix(static_cast<uint64_t>(ch));
  }
  for (const Transition& t : track.Transitions()) {
    mix(t.id);
    mix(static_cast<uint64_t>(t.cutPoint));
    mix(static_cast<uint64_t>(t.duration));
  }
  return h;
}

Track Filled(int clips) {
  Track track(1, TrackKind::Video, L"V1");
  for (int i = 0; i < clips; ++i) EXPECT_TRUE(track.Insert(ClipOf(static_cast<uint64_t>(i + 1), i * 10 * F, 10 * F)));
  for (int i = 1; i < clips; i += 3) {
    EXPECT_TRUE(track.AddTransition(i * 10 * F, TransitionType{1}, 2 * F, {}, static_cast<uint64_t>(1000 + i)));
  }
  return track;
}

// One round of edits of every kind on the main thread's own handle.
void EditRound(Track& track, uint64_t& nextId, int round) {
  const long long t = (round % 20) * 10 * F + 3 * F;
  track.SplitAt(t, nextId++, k25);
  track.InsertGap(t + F, F, nextId++, k25);
  if (Clip* c = track.ClipAt(t)) c->name = L"edited";
  track.TrimTail(track.ClipAtPosition(0).id, track.ClipAtPosition(0).timelineStart + 5 * F, k25);
  track.RemoveAndRipple(track.ClipAtPosition(track.ClipCount() / 2).id);
  const uint64_t overwriting = nextId++;
  track.Overwrite(ClipOf(overwriting, t + 2 * F, 4 * F), nextId++, k25);
  track.SetName(round % 2 == 0 ? L"even" : L"odd");
  track.EnsureUnique().locked = round % 3 == 0;
  track.ReanchorTransitions();
}

TEST(TrackConcurrencyTest, WorkersReadSnapshotsWhileTheMainThreadEdits) {
  Track track = Filled(200);
  uint64_t nextId = 10'000;
  for (int round = 0; round < 12; ++round) {
    const Track snapshot = track;
    const uint64_t expected = Digest(snapshot);
    std::atomic<int> mismatches{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
      workers.emplace_back([&snapshot, expected, &mismatches] {
        for (int i = 0; i < 20; ++i) {
          const Track mine = snapshot;  // each worker copies the shared handle
          if (Digest(mine) != expected) mismatches.fetch_add(1);
          const Clip* found = mine.FindClip(mine.ClipAtPosition(i).id);
          if (found == nullptr || mine.ClipAt(found->timelineStart) != found) mismatches.fetch_add(1);
          if (!mine.CheckInvariants(k25)) mismatches.fetch_add(1);
        }
      });
    }
    for (int edits = 0; edits < 5; ++edits) EditRound(track, nextId, round * 5 + edits);
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(Digest(snapshot), expected);
    EXPECT_TRUE(track.CheckInvariants(k25));
  }
}

TEST(TrackConcurrencyTest, BlocksAreWrittenInPlaceOnlyAfterTheLastReaderLetGo) {
  Track track = Filled(50);
  uint64_t nextId = 10'000;
  for (int round = 0; round < 20; ++round) {
    const uint64_t expected = Digest(track);
    std::atomic<bool> wrong{false};
    // The worker owns the only other handle and drops it when done; the main
    // thread learns of that through the blocks' counts alone.
    std::thread worker([reader = track, expected, &wrong]() mutable {
      if (Digest(reader) != expected) wrong.store(true);
      reader = Track();
    });
    while (!track.IsUnique()) std::this_thread::yield();
    const Track::Data* block = &track.Fields();
    track.SetName(L"in place");  // no copy: nobody else holds the block
    EXPECT_EQ(&track.Fields(), block);
    EditRound(track, nextId, round);
    worker.join();
    EXPECT_FALSE(wrong.load());
  }
}

}  // namespace
}  // namespace rmt::project
