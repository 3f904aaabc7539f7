#include "zo/platform/thread_priority.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>

#include "zo/platform/debounced_task.h"
#include "zo/platform/work_queue.h"
#include "zo/platform/worker_pool.h"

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

TEST(ThreadPriorityTest, PoolWorkersAndDebouncedTasksRunAtUtilityPriority) {
  if (CurrentThreadNice() != 0) GTEST_SKIP() << "expects the test process at nice 0";
  WorkerPool pool(2);
  const auto caller = std::this_thread::get_id();
  std::atomic<int> workerNice{-100};
  std::atomic<int> callerNice{-100};
  std::atomic<int> entered{0};
  // Whichever participant takes a chunk first holds it until the other one has
  // taken the second chunk, so the caller and a worker each run one.
  pool.ForRange(2, 1, [&](unsigned, unsigned) {
    (std::this_thread::get_id() == caller ? callerNice : workerNice) = CurrentThreadNice();
    ++entered;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (entered.load() < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  });
  EXPECT_EQ(workerNice.load(), 10);
  EXPECT_EQ(callerNice.load(), 0) << "the calling thread keeps its own priority";

  int taskNice = -100;
  DebouncedTask task(std::chrono::milliseconds(0), [&] { taskNice = CurrentThreadNice(); });
  task.Request();
  task.Flush();
  EXPECT_EQ(taskNice, 10);
}

}  // namespace
}  // namespace zo::platform
