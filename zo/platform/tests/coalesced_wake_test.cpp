// The worker wake: requests coalesce until taken, a request before Connect is
// delivered by it, a refused wake leaves nothing pending, and a closed wake
// neither wakes nor runs its guarded callback.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "zo/platform/coalesced_wake.h"

namespace zo::platform {
namespace {

TEST(CoalescedWakeTest, RequestsCoalesceUntilTheUiThreadTakesThem) {
  CoalescedWake wake;
  std::atomic<int> wakes{0};
  wake.Connect([&] {
    ++wakes;
    return true;
  });
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) workers.emplace_back([&] { wake.Request(); });
  for (std::thread& t : workers) t.join();
  EXPECT_EQ(wakes.load(), 1);
  EXPECT_TRUE(wake.TakePending());
  EXPECT_FALSE(wake.TakePending());
  wake.Request();
  EXPECT_EQ(wakes.load(), 2);
}

TEST(CoalescedWakeTest, ARequestBeforeConnectIsDeliveredByConnect) {
  CoalescedWake wake;
  wake.Request();
  int wakes = 0;
  wake.Connect([&] {
    ++wakes;
    return true;
  });
  EXPECT_EQ(wakes, 1);
  EXPECT_TRUE(wake.TakePending());
}

TEST(CoalescedWakeTest, ARefusedWakeLeavesNothingPending) {
  CoalescedWake wake;
  int calls = 0;
  wake.Connect([&] {
    ++calls;
    return false;
  });
  wake.Request();
  wake.Request();
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(wake.TakePending());
}

TEST(CoalescedWakeTest, AClosedWakeDoesNothing) {
  std::function<void()> guarded;
  int runs = 0;
  int wakes = 0;
  {
    CoalescedWake wake;
    guarded = wake.GuardUiCallback([&] { ++runs; });
    wake.Connect([&] {
      ++wakes;
      return true;
    });
    guarded();
    EXPECT_EQ(runs, 1);
    wake.Close();
    wake.Request();
    EXPECT_EQ(wakes, 0);
    EXPECT_FALSE(wake.TakePending());
    guarded();
    EXPECT_EQ(runs, 1);
  }
  guarded();  // the wake is gone altogether
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace zo::platform
