#include "zo/platform/thread_priority.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <thread>

#include "zo/platform/work_queue.h"

namespace zo::platform {
namespace {

int CurrentThreadNice() {
  errno = 0;
  return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
}

// Runs `body` on a fresh thread, which starts at the creating thread's nice value.
template <typename Body>
void OnFreshThread(Body body) {
  std::thread thread(body);
  thread.join();
}

TEST(ThreadPriorityTest, LowerClassesRaiseOnlyTheCallingThreadsNiceValue) {
  const int before = CurrentThreadNice();
  if (before != 0) GTEST_SKIP() << "expects the test process at nice 0";
  int utility = -100, background = -100, interactive = -100;
  OnFreshThread([&] {
    SetCurrentThreadUtilityPriority();
    utility = CurrentThreadNice();
  });
  OnFreshThread([&] {
    SetCurrentThreadBackgroundPriority();
    background = CurrentThreadNice();
  });
  OnFreshThread([&] {
    SetCurrentThreadInteractivePriority();
    SetCurrentThreadNormalPriority();
    interactive = CurrentThreadNice();
  });
  EXPECT_EQ(utility, 10);
  EXPECT_EQ(background, 19);
  EXPECT_EQ(interactive, 0);
  EXPECT_EQ(CurrentThreadNice(), before) << "other threads are untouched";
}

TEST(ThreadPriorityTest, WorkQueueWorkersRunAtUtilityPriority) {
  if (CurrentThreadNice() > 10) GTEST_SKIP() << "the test process already runs below utility priority";
  WorkQueue<int, int> queue({.workerCount = 2, .capacity = 2, .latestOnly = false, .drainOnShutdown = false},
                            [](int, uint64_t) -> std::optional<int> { return CurrentThreadNice(); });
  ASSERT_TRUE(queue.Enqueue(0, 0));
  std::vector<int> nice;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (nice.empty() && std::chrono::steady_clock::now() < deadline) {
    nice = queue.TakeCompleted();
    std::this_thread::yield();
  }
  EXPECT_EQ(nice, std::vector<int>{10});
}

}  // namespace
}  // namespace zo::platform
