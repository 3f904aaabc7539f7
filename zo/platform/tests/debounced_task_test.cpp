#include "zo/platform/debounced_task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zo::platform {
namespace {

using std::chrono::milliseconds;
using TimePoint = DebouncedTask::TimePoint;

// A safety net only: every wait ends as soon as the awaited event happens; the
// deadline turns a broken task into a failure instead of a hang.
constexpr auto kDeadline = std::chrono::seconds(10);

// A clock that moves only when the test says so. It remembers the due time the
// task's thread is waiting for, so a test can tell that the thread has looked at
// the current time and decided not to run yet.
class ManualClock final : public DebouncedTask::Clock {
 public:
  TimePoint Now() override {
    std::lock_guard lock(mutex_);
    return now_;
  }

  void WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, TimePoint due) override {
    {
      std::lock_guard guard(mutex_);
      if (now_ >= due) return;
      waiter_ = Waiter{&wake, lock.mutex(), due};
    }
    changed_.notify_all();
    wake.wait(lock);
    std::lock_guard guard(mutex_);
    waiter_.reset();
  }

  // Moves the clock to `origin + offset` and wakes a waiting task thread.
  void AdvanceTo(milliseconds offset) {
    std::optional<Waiter> waiter;
    {
      std::lock_guard lock(mutex_);
      now_ = kOrigin + offset;
      waiter = waiter_;
    }
    if (!waiter) return;
    // Taking the task's lock orders this wake after the waiter's check of the time.
    std::lock_guard taskLock(*waiter->mutex);
    waiter->wake->notify_all();
  }

  // Waits until the task's thread waits for `origin + offset`.
  bool WaitForWaiter(milliseconds offset) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kDeadline, [&] { return waiter_ && waiter_->due == kOrigin + offset; });
  }

  static constexpr TimePoint kOrigin = TimePoint{} + std::chrono::hours(1);

 private:
  struct Waiter {
    std::condition_variable* wake;
    std::mutex* mutex;
    TimePoint due;
  };
  std::mutex mutex_;
  std::condition_variable changed_;
  TimePoint now_ = kOrigin;
  std::optional<Waiter> waiter_;
};

// Records the clock time of every run, as milliseconds after the origin.
class Runs {
 public:
  explicit Runs(ManualClock& clock) : clock_(clock) {}
  void Note() {
    {
      std::lock_guard lock(mutex_);
      times_.push_back(std::chrono::duration_cast<milliseconds>(clock_.Now() - ManualClock::kOrigin).count());
    }
    changed_.notify_all();
  }
  bool WaitFor(size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kDeadline, [&] { return times_.size() >= count; });
  }
  std::vector<long long> Times() {
    std::lock_guard lock(mutex_);
    return times_;
  }

 private:
  ManualClock& clock_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<long long> times_;
};

struct Fixture {
  explicit Fixture(milliseconds delay) : task(delay, [this] { runs.Note(); }, clock) {}
  ManualClock clock;
  Runs runs{clock};
  DebouncedTask task;  // last: its thread ends before the rest goes
};

TEST(DebouncedTaskTest, BurstOfRequestsRunsOnceAfterTheLastOne) {
  Fixture f(milliseconds(100));
  f.task.Request();
  f.clock.AdvanceTo(milliseconds(50));
  f.task.Request();
  f.clock.AdvanceTo(milliseconds(120));
  f.task.Request();
  f.clock.AdvanceTo(milliseconds(219));
  ASSERT_TRUE(f.clock.WaitForWaiter(milliseconds(220)));
  EXPECT_TRUE(f.runs.Times().empty());
  f.clock.AdvanceTo(milliseconds(220));
  ASSERT_TRUE(f.runs.WaitFor(1));
  f.task.Flush();  // nothing pending or running: returns at once
  EXPECT_EQ(f.runs.Times(), std::vector<long long>{220});
}

TEST(DebouncedTaskTest, ContinuousRequestsPostponeARunAtMostFourDelays) {
  static_assert(DebouncedTask::kMaxDelayFactor == 4);
  Fixture f(milliseconds(100));
  for (int t = 0; t <= 350; t += 50) {
    f.clock.AdvanceTo(milliseconds(t));
    f.task.Request();
    const int due = std::min(t + 100, 400);
    ASSERT_TRUE(f.clock.WaitForWaiter(milliseconds(due))) << t;
    EXPECT_TRUE(f.runs.Times().empty()) << t;
  }
  f.clock.AdvanceTo(milliseconds(400));
  ASSERT_TRUE(f.runs.WaitFor(1));
  EXPECT_EQ(f.runs.Times(), std::vector<long long>{400});

  // The cap counts from the request that made the next run pending.
  f.clock.AdvanceTo(milliseconds(420));
  f.task.Request();
  EXPECT_TRUE(f.clock.WaitForWaiter(milliseconds(520)));
  f.clock.AdvanceTo(milliseconds(470));
  f.task.Request();
  EXPECT_TRUE(f.clock.WaitForWaiter(milliseconds(570)));
}

TEST(DebouncedTaskTest, FlushRunsAPendingRunNowAndWaitsForIt) {
  Fixture f(milliseconds(10000));
  f.task.Flush();  // idle: returns at once
  EXPECT_TRUE(f.runs.Times().empty());
  f.clock.AdvanceTo(milliseconds(5));
  f.task.Request();
  f.task.Flush();
  EXPECT_EQ(f.runs.Times(), std::vector<long long>{5}) << "ran before Flush returned, without the delay";
}

TEST(DebouncedTaskTest, FlushDuringARunWaitsForThatRun) {
  ManualClock clock;
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false, open = false;
  std::atomic<bool> finished{false};
  DebouncedTask task(milliseconds(0), [&] {
    std::unique_lock lock(mutex);
    entered = true;
    changed.notify_all();
    changed.wait_for(lock, kDeadline, [&] { return open; });
    finished = true;
  }, clock);
  task.Request();
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, kDeadline, [&] { return entered; }));
  }
  std::atomic<bool> flushing{false};
  bool finishedWhenFlushReturned = false;
  std::thread flusher([&] {
    flushing = true;
    task.Flush();
    finishedWhenFlushReturned = finished.load();
  });
  while (!flushing) std::this_thread::yield();
  for (int i = 0; i < 2000; ++i) std::this_thread::yield();  // let Flush start waiting
  {
    std::lock_guard lock(mutex);
    open = true;
  }
  changed.notify_all();
  flusher.join();
  EXPECT_TRUE(finishedWhenFlushReturned);
}

TEST(DebouncedTaskTest, ShutdownRunsWhatIsPendingAndThenIgnoresRequests) {
  Fixture f(milliseconds(2000));
  f.clock.AdvanceTo(milliseconds(30));
  f.task.Request();
  f.task.Shutdown();
  EXPECT_EQ(f.runs.Times(), std::vector<long long>{30}) << "the pending run happened without the delay";
  f.task.Request();
  f.task.Flush();
  f.task.Shutdown();
  EXPECT_EQ(f.runs.Times().size(), 1u);

  // Destruction behaves as Shutdown.
  ManualClock clock;
  Runs runs(clock);
  {
    DebouncedTask task(milliseconds(2000), [&] { runs.Note(); }, clock);
    task.Request();
  }
  EXPECT_EQ(runs.Times(), std::vector<long long>{0});

  // Shutdown with nothing requested runs nothing.
  {
    DebouncedTask task(milliseconds(2000), [&] { runs.Note(); }, clock);
  }
  EXPECT_EQ(runs.Times().size(), 1u);
}

TEST(DebouncedTaskTest, NegativeDelayRunsAsSoonAsTheThreadWakes) {
  Fixture f(milliseconds(-5));
  f.task.Request();
  ASSERT_TRUE(f.runs.WaitFor(1));  // the clock never moves
  EXPECT_EQ(f.runs.Times(), std::vector<long long>{0});
}

TEST(DebouncedTaskTest, RequestFromInsideTheTaskRunsOnceMoreAfterTheDelay) {
  ManualClock clock;
  Runs runs(clock);
  std::atomic<int> calls{0};
  DebouncedTask* self = nullptr;
  DebouncedTask task(milliseconds(100), [&] {
    runs.Note();
    if (++calls == 1) self->Request();
  }, clock);
  self = &task;
  task.Request();
  clock.AdvanceTo(milliseconds(100));
  ASSERT_TRUE(runs.WaitFor(1));
  ASSERT_TRUE(clock.WaitForWaiter(milliseconds(200)));
  clock.AdvanceTo(milliseconds(200));
  ASSERT_TRUE(runs.WaitFor(2));
  task.Flush();
  EXPECT_EQ(runs.Times(), (std::vector<long long>{100, 200}));
}

TEST(DebouncedTaskTest, SteadyClockAndEmptyTask) {
  std::atomic<int> calls{0};
  DebouncedTask task(std::chrono::hours(1), [&] { ++calls; });
  task.Request();
  task.Flush();  // the hour is skipped
  EXPECT_EQ(calls.load(), 1);

  DebouncedTask empty(milliseconds(0), nullptr);
  empty.Request();
  empty.Flush();
  empty.Shutdown();
}

}  // namespace
}  // namespace zo::platform
