#pragma once
// A task that runs on its own thread once requests for it have been quiet for a
// fixed delay: a burst of requests causes one run, after the last of them.
//
// Invariants:
//  - The task runs only on the task's thread, never concurrently with itself and
//    without the task's lock held; it may call Request (which schedules one more
//    run after the quiet period) but not Flush.
//  - A steady stream of requests postpones a run by at most kMaxDelayFactor delays
//    counted from the request that made the run pending, so a save cannot be put
//    off forever by a busy caller.
//  - Shutdown performs a run that is pending before the thread ends, so nothing
//    requested is lost at exit. After the stop, Request and Flush return at once.
//  - The quiet period is measured on a steady clock (the injected Clock), never the
//    wall clock.
//
// Thread affinity: Request, Flush and Shutdown may be called from any thread.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace zo::platform {

class DebouncedTask {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  /// Where the task reads the time and waits for it to pass.
  class Clock {
   public:
    virtual ~Clock() = default;
    virtual TimePoint Now() = 0;
    /// Blocks like a condition-variable wait on `wake` (releasing `lock`) until
    /// notified or until Now() reaches `due`; may return early.
    virtual void WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, TimePoint due) = 0;
  };

  /// The steady clock of the machine; lives for the whole process.
  static Clock& SteadyClock();

  /// A pending run is due at the latest this many delays after the request that
  /// made it pending, however many requests follow.
  static constexpr int kMaxDelayFactor = 4;

  /// Stores the delay (a negative one counts as 0) and the task (an empty task
  /// makes every run do nothing) and starts the task's thread.
  DebouncedTask(std::chrono::milliseconds delay, std::function<void()> task);
  /// As above, measuring time with `clock`, which must outlive the task.
  DebouncedTask(std::chrono::milliseconds delay, std::function<void()> task, Clock& clock);
  /// Calls Shutdown.
  ~DebouncedTask();

  DebouncedTask(const DebouncedTask&) = delete;
  DebouncedTask& operator=(const DebouncedTask&) = delete;

  /// Asks for a run once requests have been quiet for the delay. Ignored after
  /// Shutdown has begun.
  void Request();

  /// Makes a pending run happen now and returns once neither a run is pending nor
  /// one is running; returns at once when there is neither, or after Shutdown has
  /// begun. Must not be called from inside the task.
  void Flush();

  /// Stops taking requests, performs a pending run without waiting for the delay,
  /// and returns when the task's thread has ended. A second call does nothing.
  /// Must not be called from inside the task.
  void Shutdown();

 private:
  void WorkerMain();
  // When the pending run is due: the quiet period after the last request, but no
  // later than the cap counted from the request that made it pending.
  TimePoint DueTime() const;
  // Runs the task once with the lock released; `lock` holds mutex_.
  void RunLocked(std::unique_lock<std::mutex>& lock);

  const TimePoint::duration delay_;
  const std::function<void()> task_;
  Clock& clock_;
  std::mutex mutex_;
  std::condition_variable wake_;  // wakes the thread and the callers of Flush
  TimePoint lastRequest_{};       // guarded by mutex_
  TimePoint pendingSince_{};      // guarded by mutex_
  uint64_t requestCount_ = 0;     // guarded by mutex_; bumped by Request and Flush
  bool pending_ = false;          // guarded by mutex_
  bool running_ = false;          // guarded by mutex_
  bool stopped_ = false;          // guarded by mutex_
  std::thread worker_;            // started last, joined by Shutdown
};

}  // namespace zo::platform
