#include "zo/platform/work_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <type_traits>

namespace zo::platform {
namespace {

// A safety net only: every wait below ends as soon as the awaited event happens;
// the deadline just turns a broken queue into a failure instead of a hang.
constexpr auto kDeadline = std::chrono::seconds(10);

// What the test and the workers share: which jobs entered the job function, which
// were destroyed without running, which results the queue destroyed without
// handing them out, and which blocked jobs the test has let go on.
class Log {
 public:
  void Entered(int id) { Note(entered_, id); }
  void DestroyedUnrun(int id) { Note(unrun_, id); }
  void Dropped(int id) { Note(dropped_, id); }

  // Called by a job function: waits until the test opens the job.
  void WaitOpen(int id) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kDeadline, [&] { return allOpen_ || open_.count(id) != 0; });
  }
  void Open(int id) {
    Note(open_, id);
  }
  void OpenAll() {
    {
      std::lock_guard lock(mutex_);
      allOpen_ = true;
    }
    changed_.notify_all();
  }

  bool WaitEntered(int id) { return WaitIn(entered_, id); }
  bool WaitDropped(int id) { return WaitIn(dropped_, id); }
  bool WaitDestroyedUnrun(int id) { return WaitIn(unrun_, id); }

  bool HasEntered(int id) { return Has(entered_, id); }
  bool WasDestroyedUnrun(int id) { return Has(unrun_, id); }
  bool WasDropped(int id) { return Has(dropped_, id); }

 private:
  void Note(std::set<int>& set, int id) {
    {
      std::lock_guard lock(mutex_);
      set.insert(id);
    }
    changed_.notify_all();
  }
  bool Has(const std::set<int>& set, int id) {
    std::lock_guard lock(mutex_);
    return set.count(id) != 0;
  }
  bool WaitIn(const std::set<int>& set, int id) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kDeadline, [&] { return set.count(id) != 0; });
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<int> entered_, unrun_, dropped_, open_;
  bool allOpen_ = false;
};

// The job: move-only, and it reports being destroyed without having run.
struct Task {
  Task(int id, bool blocks, Log* log) : id(id), blocks(blocks), log(log) {}
  ~Task() {
    if (!ran) log->DestroyedUnrun(id);
  }
  int id;
  bool blocks;
  Log* log;
  bool ran = false;
};
using Job = std::unique_ptr<Task>;

// The result: move-only, and it reports being destroyed before the test took it.
class Outcome {
 public:
  Outcome(int id, Log* log) : id_(id), log_(log) {}
  Outcome(Outcome&& other) noexcept : id_(other.id_), log_(std::exchange(other.log_, nullptr)) {}
  Outcome& operator=(Outcome&&) = delete;
  ~Outcome() {
    if (log_ != nullptr) log_->Dropped(id_);
  }
  int Take() {
    log_ = nullptr;
    return id_;
  }

 private:
  int id_;
  Log* log_;
};

// Every queue in these tests runs move-only jobs and results, so a copy anywhere
// in the queue would not compile.
static_assert(!std::is_copy_constructible_v<Job> && !std::is_copy_constructible_v<Outcome>);
using Queue = WorkQueue<Job, Outcome>;

// Owns the log and the queue; opens every blocked job before the queue goes, so a
// failing test cannot leave a worker waiting.
class Harness {
 public:
  explicit Harness(WorkQueueOptions options) {
    queue_.emplace(options, [log = &log_](Job task, uint64_t) -> std::optional<Outcome> {
      task->ran = true;
      log->Entered(task->id);
      if (task->blocks) log->WaitOpen(task->id);
      return Outcome(task->id, log);
    });
  }
  ~Harness() {
    log_.OpenAll();
    queue_.reset();
  }

  Queue& queue() { return *queue_; }
  Log& log() { return log_; }
  void DestroyQueue() { queue_.reset(); }

  bool Add(int id, uint64_t generation, bool blocks = false) {
    return queue_->Enqueue(std::make_unique<Task>(id, blocks, &log_), generation);
  }
  // Starts a blocking job and waits until a worker runs it.
  bool Hold(int id, uint64_t generation) { return Add(id, generation, true) && log_.WaitEntered(id); }

  std::vector<int> Take() {
    std::vector<int> ids;
    for (Outcome& outcome : queue_->TakeCompleted()) ids.push_back(outcome.Take());
    return ids;
  }
  // Takes results until `count` have arrived (or the deadline passes).
  std::vector<int> TakeAtLeast(size_t count) {
    std::vector<int> ids;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (ids.size() < count && std::chrono::steady_clock::now() < deadline) {
      for (int id : Take()) ids.push_back(id);
      std::this_thread::yield();
    }
    return ids;
  }

 private:
  Log log_;
  std::optional<Queue> queue_;
};

WorkQueueOptions Bounded(uint64_t capacity, uint64_t workers = 1) {
  return {.workerCount = workers, .capacity = capacity, .latestOnly = false, .drainOnShutdown = false};
}
WorkQueueOptions LatestOnly() {
  return {.workerCount = 1, .capacity = 1, .latestOnly = true, .drainOnShutdown = false};
}

TEST(WorkQueueTest, BoundedRefusesAtCapacityAndATakenJobNoLongerCounts) {
  struct Case {
    WorkQueueOptions options;
    int room;  // waiting jobs accepted while the worker is busy
  } cases[] = {
      {Bounded(0, 0), 1},  // zero is raised to one worker and room for one
      {Bounded(1), 1},
      {Bounded(3), 3},
  };
  for (const Case& c : cases) {
    Harness h(c.options);
    ASSERT_TRUE(h.Hold(1, 0));
    std::vector<int> expected = {1};
    for (int i = 0; i < c.room; ++i) {
      EXPECT_TRUE(h.Add(10 + i, 0));
      expected.push_back(10 + i);
    }
    EXPECT_FALSE(h.Add(99, 0));
    EXPECT_TRUE(h.log().WasDestroyedUnrun(99)) << "a refused job is dropped at once";
    h.log().Open(1);
    // With one worker the results arrive in acceptance order.
    EXPECT_EQ(h.TakeAtLeast(expected.size()), expected);
    EXPECT_TRUE(h.Take().empty()) << "results are handed out once";
  }
}

TEST(WorkQueueTest, RunningJobDoesNotCountAgainstCapacity) {
  Harness h(Bounded(1));
  ASSERT_TRUE(h.Hold(1, 0));
  ASSERT_TRUE(h.Add(2, 0, /*blocks=*/true));
  EXPECT_FALSE(h.Add(3, 0));
  h.log().Open(1);
  ASSERT_TRUE(h.log().WaitEntered(2));  // job 2 left the waiting list
  EXPECT_TRUE(h.Add(4, 0));
  EXPECT_FALSE(h.Add(5, 0));
  h.log().Open(2);
  EXPECT_EQ(h.TakeAtLeast(3), (std::vector<int>{1, 2, 4}));
}

TEST(WorkQueueTest, LatestOnlyDeliversOnlyTheNewestAcceptedJob) {
  Harness h(LatestOnly());
  ASSERT_TRUE(h.Hold(1, 0));
  EXPECT_TRUE(h.Add(2, 0));
  EXPECT_TRUE(h.Add(3, 0));
  EXPECT_TRUE(h.Add(4, 0));
  EXPECT_TRUE(h.log().WasDestroyedUnrun(2));
  EXPECT_TRUE(h.log().WasDestroyedUnrun(3));
  EXPECT_FALSE(h.log().WasDestroyedUnrun(4));

  h.log().Open(1);
  // Job 1 finishes before job 4 starts, so a wrongly kept result would come first.
  EXPECT_EQ(h.TakeAtLeast(1), std::vector<int>{4});
  EXPECT_TRUE(h.log().WasDropped(1));
  EXPECT_TRUE(h.Take().empty());
}

TEST(WorkQueueTest, LatestOnlyDeliversNothingWhenTheNewerJobWasCancelled) {
  Harness h(LatestOnly());
  ASSERT_TRUE(h.Hold(1, 1));
  ASSERT_TRUE(h.Add(2, 1));
  h.queue().CancelBefore(2);
  EXPECT_TRUE(h.log().WasDestroyedUnrun(2));
  h.log().Open(1);
  ASSERT_TRUE(h.log().WaitDropped(1));
  EXPECT_TRUE(h.Take().empty());
}

TEST(WorkQueueTest, LatestOnlyRefusalKeepsTheWaitingJobAndTakesNoSequence) {
  {
    // The running job keeps its right to deliver.
    Harness h(LatestOnly());
    ASSERT_TRUE(h.Hold(1, 5));
    h.queue().CancelBefore(5);
    EXPECT_FALSE(h.Add(2, 4));
    h.log().Open(1);
    EXPECT_EQ(h.TakeAtLeast(1), std::vector<int>{1});
  }
  {
    // The waiting job stays in place and delivers.
    Harness h(LatestOnly());
    ASSERT_TRUE(h.Hold(1, 5));
    ASSERT_TRUE(h.Add(2, 5));
    h.queue().CancelBefore(5);
    EXPECT_FALSE(h.Add(3, 4));
    EXPECT_FALSE(h.log().WasDestroyedUnrun(2));
    h.log().Open(1);
    EXPECT_EQ(h.TakeAtLeast(1), std::vector<int>{2});
    EXPECT_TRUE(h.log().WasDropped(1));
  }
}

TEST(WorkQueueTest, CancelBeforeDiscardsWaitingJobsAndTheRunningJobsResult) {
  Harness h(Bounded(8));
  ASSERT_TRUE(h.Hold(1, 1));
  ASSERT_TRUE(h.Add(2, 1));
  ASSERT_TRUE(h.Add(3, 2));
  ASSERT_TRUE(h.Add(4, 1));
  ASSERT_TRUE(h.Add(5, 3));

  h.queue().CancelBefore(2);
  EXPECT_TRUE(h.log().WasDestroyedUnrun(2));
  EXPECT_TRUE(h.log().WasDestroyedUnrun(4));
  EXPECT_FALSE(h.log().WasDestroyedUnrun(3)) << "generation equal to the threshold stays";
  EXPECT_FALSE(h.Add(6, 1)) << "below the threshold";
  EXPECT_TRUE(h.log().WasDestroyedUnrun(6));

  h.log().Open(1);
  EXPECT_EQ(h.TakeAtLeast(2), (std::vector<int>{3, 5}));
  EXPECT_TRUE(h.log().WasDropped(1)) << "cancelled while it ran";
}

TEST(WorkQueueTest, CancelBeforeDiscardsUntakenResultsAndNeverLowersTheThreshold) {
  Harness h(Bounded(8));
  ASSERT_TRUE(h.Add(1, 1));
  ASSERT_TRUE(h.Add(2, 2));
  ASSERT_TRUE(h.Add(3, 3));
  ASSERT_TRUE(h.Hold(4, 3));  // once it runs, 1 to 3 are stored, untaken

  h.queue().CancelBefore(3);
  EXPECT_TRUE(h.log().WasDropped(1));
  EXPECT_TRUE(h.log().WasDropped(2));
  EXPECT_FALSE(h.log().WasDropped(3));

  h.queue().CancelBefore(1);  // lower than the threshold: changes nothing
  EXPECT_FALSE(h.Add(5, 2));
  EXPECT_TRUE(h.Add(6, 3));

  h.log().Open(4);
  EXPECT_EQ(h.TakeAtLeast(3), (std::vector<int>{3, 4, 6}));
}

TEST(WorkQueueTest, ShutdownDropsWaitingJobsAndWaitsForTheRunningOne) {
  Harness h(Bounded(4));
  ASSERT_TRUE(h.Add(1, 0));
  ASSERT_TRUE(h.Hold(2, 0));  // result 1 is stored, untaken
  ASSERT_TRUE(h.Add(3, 0));
  ASSERT_TRUE(h.Add(4, 0));

  std::atomic<bool> returned = false;
  std::thread stopper([&] {
    h.queue().Shutdown();
    returned = true;
  });
  // Shutdown drops the waiting jobs and the untaken result before it joins.
  ASSERT_TRUE(h.log().WaitDropped(1));
  EXPECT_TRUE(h.log().WaitDestroyedUnrun(3));
  EXPECT_TRUE(h.log().WaitDestroyedUnrun(4));
  EXPECT_FALSE(h.Add(5, 0)) << "stopping";
  EXPECT_FALSE(returned) << "job 2 still runs";

  h.log().Open(2);
  stopper.join();
  EXPECT_TRUE(h.log().WasDropped(2));
  EXPECT_FALSE(h.log().HasEntered(3));
  EXPECT_TRUE(h.Take().empty());
  EXPECT_FALSE(h.Add(6, 0));
  h.queue().Shutdown();  // a second call returns at once
  h.queue().CancelBefore(9);
}

TEST(WorkQueueTest, DrainOnShutdownRunsEveryWaitingJobAndKeepsNoResult) {
  Harness h({.workerCount = 1, .capacity = 4, .latestOnly = false, .drainOnShutdown = true});
  ASSERT_TRUE(h.Add(1, 0));
  ASSERT_TRUE(h.Hold(2, 0));  // result 1 is stored, untaken
  ASSERT_TRUE(h.Add(3, 0));
  ASSERT_TRUE(h.Add(4, 0));

  std::thread stopper([&] { h.queue().Shutdown(); });
  ASSERT_TRUE(h.log().WaitDropped(1)) << "Shutdown has begun";
  EXPECT_FALSE(h.log().WasDestroyedUnrun(3));
  EXPECT_FALSE(h.Add(5, 0)) << "stopping";
  h.log().Open(2);
  stopper.join();

  for (int id : {2, 3, 4}) {
    EXPECT_TRUE(h.log().HasEntered(id)) << id;
    EXPECT_TRUE(h.log().WasDropped(id)) << id;
  }
  EXPECT_TRUE(h.Take().empty());
}

TEST(WorkQueueTest, DestructorWithoutShutdownStopsTheQueue) {
  Harness h(Bounded(4));
  ASSERT_TRUE(h.Add(1, 0));
  ASSERT_TRUE(h.Hold(2, 0));
  ASSERT_TRUE(h.Add(3, 0));

  std::thread destroyer([&] { h.DestroyQueue(); });
  ASSERT_TRUE(h.log().WaitDropped(1));
  EXPECT_TRUE(h.log().WaitDestroyedUnrun(3));
  h.log().Open(2);
  destroyer.join();
  EXPECT_TRUE(h.log().WasDropped(2));
}

TEST(WorkQueueTest, TwoWorkersRunJobsAtOnceAndDeliverInFinishingOrder) {
  Harness h(Bounded(4, /*workers=*/2));
  ASSERT_TRUE(h.Hold(1, 0));
  ASSERT_TRUE(h.Hold(2, 0)) << "the second worker takes job 2 while job 1 runs";
  h.log().Open(2);
  EXPECT_EQ(h.TakeAtLeast(1), std::vector<int>{2});
  h.log().Open(1);
  EXPECT_EQ(h.TakeAtLeast(1), std::vector<int>{1});
}

TEST(WorkQueueTest, PlainTypesAndJobsWithNothingToDeliver) {
  WorkQueue<std::string, size_t> queue(Bounded(8), [](std::string text, uint64_t generation) -> std::optional<size_t> {
    if (text.empty()) return std::nullopt;
    return text.size() * 10 + generation;
  });
  EXPECT_TRUE(queue.TakeCompleted().empty());
  EXPECT_TRUE(queue.Enqueue("abc", 1));
  EXPECT_TRUE(queue.Enqueue("", 2));
  EXPECT_TRUE(queue.Enqueue("de", 3));
  std::vector<size_t> results;
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (results.size() < 2 && std::chrono::steady_clock::now() < deadline) {
    for (size_t r : queue.TakeCompleted()) results.push_back(r);
    std::this_thread::yield();
  }
  EXPECT_EQ(results, (std::vector<size_t>{31, 23}));
  queue.Shutdown();
  EXPECT_TRUE(queue.TakeCompleted().empty());
}

}  // namespace
}  // namespace zo::platform
