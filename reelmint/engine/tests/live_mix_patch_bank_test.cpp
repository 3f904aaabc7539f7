#include "reelmint/engine/live_mix_patch_bank.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include "reelmint/engine/clip_block_mix.h"

// Counts allocations made by the thread that sets `tCounting`, so that the
// reader's lookups can be shown never to allocate.
namespace {
thread_local bool tCounting = false;
thread_local long tAllocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  if (tCounting) ++tAllocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (tCounting) ++tAllocations;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
// Every plain form frees what the forms above allocate (the library's
// temporary buffers come from the nothrow form).
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace rmt::engine {
namespace {

zo::Curve Keyed(double value, int keys) {
  zo::Curve c;
  c.constant = value;
  for (int i = 0; i < keys; ++i) c.SetKey(i * 1000, value, zo::Interpolation::Linear);
  return c;
}

TEST(LiveMixPatchBank, PublishFindReplaceAndClear) {
  LiveMixPatchBank bank;
  OverlayScratch scratch;
  EXPECT_FALSE(bank.Publish(0, Keyed(1, 0), Keyed(0, 0), 0, 0));
  EXPECT_EQ(bank.OccupiedClipIds(nullptr), 0);
  EXPECT_EQ(bank.Find(3, &scratch), nullptr);
  EXPECT_EQ(bank.Find(0, &scratch), nullptr);

  ASSERT_TRUE(bank.Publish(3, Keyed(-6, 2), Keyed(40, 0), 100, 0));
  ASSERT_TRUE(bank.Publish(4, Keyed(1, 0), Keyed(0, 0), 0, 0));
  ASSERT_TRUE(bank.Publish(3, Keyed(-9, 3), Keyed(-20, 1), 0, 0));  // same slot, replaces
  uint64_t ids[8] = {};
  ASSERT_EQ(bank.OccupiedClipIds(ids), 2);
  EXPECT_EQ(ids[0], 3u);
  EXPECT_EQ(ids[1], 4u);
  OverlayScratch* found = bank.Find(3, &scratch);
  ASSERT_EQ(found, &scratch);
  EXPECT_EQ(found->clipId, 3u);
  EXPECT_FALSE(found->hasFades);
  ASSERT_NE(found->gain, nullptr);
  EXPECT_EQ(found->gain->keys.size(), 3u);
  EXPECT_EQ(found->gain->Evaluate(0), -9.0);
  EXPECT_EQ(found->pan->keys.size(), 1u);
  EXPECT_EQ(found->pan->constant, -20.0);
  EXPECT_TRUE(bank.HasSlot(3));
  EXPECT_FALSE(bank.HasSlot(5));
  ASSERT_NE(bank.Find(4, &scratch), nullptr);
  EXPECT_TRUE(scratch.gain->keys.empty());

  bank.ClearAll();
  EXPECT_EQ(bank.OccupiedClipIds(ids), 0);
  EXPECT_EQ(bank.Find(3, &scratch), nullptr);
  EXPECT_FALSE(bank.HasSlot(3));
}

TEST(LiveMixPatchBank, FullBankAndKeyLimit) {
  LiveMixPatchBank bank;
  for (uint64_t id = 1; id <= 8; ++id) ASSERT_TRUE(bank.Publish(id, Keyed(0, 1), Keyed(0, 0), 0, 0));
  EXPECT_FALSE(bank.Publish(9, Keyed(0, 1), Keyed(0, 0), 0, 0));
  EXPECT_TRUE(bank.Publish(8, Keyed(2, 1), Keyed(0, 0), 0, 0));  // an occupant still updates
  bank.ClearAll();
  ASSERT_TRUE(bank.Publish(9, Keyed(0, 1), Keyed(0, 0), 5, 0));
  uint64_t ids[8] = {};
  ASSERT_EQ(bank.OccupiedClipIds(ids), 1);
  EXPECT_EQ(ids[0], 9u);  // slot 0

  // A curve longer than the reader can copy is refused whole; the old patch
  // stays and is still found.
  EXPECT_FALSE(bank.Publish(9, Keyed(1, 4001), Keyed(0, 0), 0, 0));
  EXPECT_FALSE(bank.Publish(10, Keyed(0, 0), Keyed(1, 4001), 0, 0));
  OverlayScratch scratch;
  ASSERT_NE(bank.Find(9, &scratch), nullptr);
  EXPECT_EQ(scratch.fadeIn, 5);
  EXPECT_TRUE(scratch.hasFades);
  EXPECT_TRUE(bank.Publish(9, Keyed(1, 4000), Keyed(0, 0), 0, 0));
  ASSERT_NE(bank.Find(9, &scratch), nullptr);
  EXPECT_EQ(scratch.gain->keys.size(), 4000u);
}

// One writer alternates two patches for one clip while the reader copies it:
// every copy that succeeds is wholly one patch or the other, and the reader
// never allocates.
TEST(LiveMixPatchBank, ConcurrentReadsSeeWholePatches) {
  LiveMixPatchBank bank;
  const zo::Curve gainA = Keyed(1, 3), panA = Keyed(10, 2);
  const zo::Curve gainB = Keyed(2, 7), panB = Keyed(20, 5);
  ASSERT_TRUE(bank.Publish(42, gainA, panA, 1, 0));
  std::atomic<bool> stop{false};
  std::atomic<long> torn{0}, hits{0}, allocations{0};
  OverlayScratch scratch;  // made before the reader starts counting
  std::thread reader([&] {
    tCounting = true;
    while (!stop.load(std::memory_order_relaxed)) {
      OverlayScratch* s = bank.Find(42, &scratch);
      if (s == nullptr) continue;
      hits.fetch_add(1, std::memory_order_relaxed);
      const double g = s->gain->constant;
      const size_t gk = g == 1 ? 3 : 7, pk = g == 1 ? 2 : 5;
      const double p = g == 1 ? 10 : 20;
      const long long fade = g == 1 ? 1 : 2;
      bool whole = (g == 1 || g == 2) && s->gain->keys.size() == gk && s->pan->keys.size() == pk &&
                   s->pan->constant == p && s->fadeIn == fade;
      for (const auto& k : s->gain->keys) whole = whole && k.value == g;
      for (const auto& k : s->pan->keys) whole = whole && k.value == p;
      if (!whole) torn.fetch_add(1, std::memory_order_relaxed);
    }
    allocations.store(tAllocations);
    tCounting = false;
  });
  for (int i = 0; i < 20000; ++i) {
    const bool a = (i & 1) != 0;
    bank.Publish(42, a ? gainA : gainB, a ? panA : panB, a ? 1 : 2, 0);
  }
  // Let the reader finish at least some lookups against a quiet bank too.
  while (hits.load() < 100) std::this_thread::yield();
  stop = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
}  // namespace rmt::engine
