#include "reelmint/gfx/transition_pool.h"

#include <gtest/gtest.h>

#include <vector>

namespace rmt::gfx {
namespace {

using Slots = std::vector<std::uint64_t>;
constexpr std::uint64_t kMiB = 1048576;

TEST(TransitionPoolTest, FifthPackageEvictsLowestOfEqualStamps) {
  TransitionPool pool;
  EXPECT_EQ(pool.ResidentSlots(), 0u);
  const char* keys[] = {"a", "b", "c", "d"};
  for (std::uint64_t i = 0; i < 4; ++i) {
    const TransitionPoolGrant grant = pool.Acquire(keys[i], 640, 360, 0, 100);
    EXPECT_EQ(grant.slot, i);
    EXPECT_TRUE(grant.fresh);
    EXPECT_TRUE(grant.evicted.empty());
  }
  EXPECT_EQ(pool.clock(), 1u);  // Acquire never advances the clock
  const TransitionPoolGrant fifth = pool.Acquire("e", 640, 360, 0, 50);
  EXPECT_EQ(fifth.slot, 0u);
  EXPECT_TRUE(fifth.fresh);
  EXPECT_EQ(fifth.evicted, Slots{0});
  EXPECT_EQ(pool.slots()[0].key, "e");
  EXPECT_EQ(pool.ResidentSlots(), 4u);
  EXPECT_EQ(pool.ResidentBytes(), 350u);
}

TEST(TransitionPoolTest, HitsMissesAndLeastRecentlyUsed) {
  TransitionPool pool;
  pool.Acquire("a", 640, 360, 1, 100);  // clock 1
  pool.Step();                          // 2
  pool.Acquire("b", 640, 360, 1, 100);
  pool.Step();                          // 3
  // Same key and size, other capabilities: a miss in a second slot.
  EXPECT_EQ(pool.Acquire("a", 640, 360, 3, 100).slot, 2u);
  // Other size: a miss too.
  EXPECT_EQ(pool.Acquire("a", 320, 360, 1, 100).slot, 3u);
  pool.Step();  // 4
  // A hit refreshes slot 0's stamp and its bytes, and never evicts.
  const TransitionPoolGrant hit = pool.Acquire("a", 640, 360, 1, 200 * kMiB);
  EXPECT_EQ(hit.slot, 0u);
  EXPECT_FALSE(hit.fresh);
  EXPECT_TRUE(hit.evicted.empty());
  EXPECT_EQ(pool.slots()[0].lastUse, 4u);
  EXPECT_EQ(pool.ResidentBytes(), 200 * kMiB + 300);
  // The empty key is a key like any other: a miss here.
  const TransitionPoolGrant miss = pool.Acquire("", 640, 360, 1, 10);
  EXPECT_TRUE(miss.fresh);
  EXPECT_EQ(miss.slot, 1u);  // "b" at stamp 2 was the least recently used
  EXPECT_EQ(miss.evicted, Slots{1});
}

TEST(TransitionPoolTest, BudgetEvictsOldestButNeverTheChosenSlot) {
  TransitionPool pool;
  pool.Acquire("a", 100, 100, 0, 80 * kMiB);
  pool.Acquire("b", 100, 100, 0, 80 * kMiB);
  pool.Acquire("c", 100, 100, 0, 80 * kMiB);
  const TransitionPoolGrant grant = pool.Acquire("d", 100, 100, 0, 100 * kMiB);
  EXPECT_EQ(grant.slot, 3u);
  EXPECT_EQ(grant.evicted, (Slots{0, 1}));
  EXPECT_EQ(pool.ResidentBytes(), 180 * kMiB);
  EXPECT_EQ(pool.ResidentSlots(), 2u);

  // An estimate above the budget on its own is still granted, alone.
  pool.Step();
  pool.Acquire("e", 100, 100, 0, 1);  // slot 0, newer than c and d
  const TransitionPoolGrant huge = pool.Acquire("f", 100, 100, 0, 300 * kMiB);
  EXPECT_EQ(huge.slot, 1u);
  EXPECT_EQ(huge.evicted, (Slots{2, 3, 0}));
  EXPECT_EQ(pool.ResidentSlots(), 1u);
  EXPECT_EQ(pool.ResidentBytes(), 300 * kMiB);
}

TEST(TransitionPoolTest, StepListsIdleSlotsAfterThirtySteps) {
  TransitionPool pool;
  EXPECT_TRUE(pool.Step().empty());  // an unstarted clock counts as 1: now 2
  EXPECT_EQ(pool.clock(), 2u);

  TransitionPool fresh;
  fresh.Acquire("a", 10, 10, 0, 1);  // clock 1
  for (int i = 2; i <= 31; ++i) {
    fresh.Acquire("b", 10, 10, 0, 1);  // kept busy every step
    EXPECT_TRUE(fresh.Step().empty()) << "clock " << fresh.clock();
  }
  EXPECT_EQ(fresh.clock(), 31u);
  EXPECT_EQ(fresh.Step(), Slots{0});  // clock 32
  EXPECT_EQ(fresh.Step(), Slots{0});  // listed again until cleared
  fresh.Clear(0);
  EXPECT_TRUE(fresh.Step().empty());
  EXPECT_EQ(fresh.ResidentSlots(), 1u);
  EXPECT_EQ(fresh.clock(), 34u);  // Clear keeps the clock
}

TEST(TransitionPoolTest, ClearOutOfRangeChangesNothing) {
  TransitionPool pool;
  pool.Acquire("a", 10, 10, 2, 64);
  pool.Clear(7);
  EXPECT_EQ(pool.ResidentSlots(), 1u);
  EXPECT_EQ(pool.ResidentBytes(), 64u);
  pool.Clear(0);
  EXPECT_EQ(pool.ResidentSlots(), 0u);
  EXPECT_EQ(pool.slots()[0].key, "");
  EXPECT_EQ(pool.slots()[0].capabilities, 0u);
  // A cleared slot is free again and a fresh miss.
  const TransitionPoolGrant again = pool.Acquire("a", 10, 10, 2, 64);
  EXPECT_TRUE(again.fresh);
  EXPECT_EQ(again.slot, 0u);
}

}  // namespace
}  // namespace rmt::gfx
