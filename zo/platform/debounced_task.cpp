#include "zo/platform/debounced_task.h"

#include <algorithm>
#include <utility>

#include "zo/platform/thread_priority.h"

namespace zo::platform {
namespace {

using Duration = DebouncedTask::TimePoint::duration;

// Longest delay kept as given; longer ones are shortened so that the due times,
// up to kMaxDelayFactor delays ahead, cannot overflow the clock's range (this is
// still decades).
constexpr Duration kLongestDelay = Duration::max() / (2 * DebouncedTask::kMaxDelayFactor);

Duration StoredDelay(std::chrono::milliseconds delay) {
  if (delay <= std::chrono::milliseconds::zero()) return Duration::zero();
  if (delay >= std::chrono::duration_cast<std::chrono::milliseconds>(kLongestDelay)) return kLongestDelay;
  return std::chrono::duration_cast<Duration>(delay);
}

class SteadyDebounceClock final : public DebouncedTask::Clock {
 public:
  DebouncedTask::TimePoint Now() override { return std::chrono::steady_clock::now(); }
  void WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                 DebouncedTask::TimePoint due) override {
    wake.wait_until(lock, due);
  }
};

}  // namespace

DebouncedTask::Clock& DebouncedTask::SteadyClock() {
  static SteadyDebounceClock clock;
  return clock;
}

DebouncedTask::DebouncedTask(std::chrono::milliseconds delay, std::function<void()> task)
    : DebouncedTask(delay, std::move(task), SteadyClock()) {}

DebouncedTask::DebouncedTask(std::chrono::milliseconds delay, std::function<void()> task, Clock& clock)
    : delay_(StoredDelay(delay)), task_(std::move(task)), clock_(clock), worker_([this] { WorkerMain(); }) {}

DebouncedTask::~DebouncedTask() { Shutdown(); }

void DebouncedTask::Request() {
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    lastRequest_ = clock_.Now();
    if (!pending_) pendingSince_ = lastRequest_;
    pending_ = true;
    ++requestCount_;
  }
  // The thread and the callers of Flush share the condition, so all must be woken
  // for the thread to be sure to hear it.
  wake_.notify_all();
}

void DebouncedTask::Flush() {
  std::unique_lock lock(mutex_);
  if (stopped_) return;
  if (pending_) {
    lastRequest_ = clock_.Now() - delay_;
    ++requestCount_;
    wake_.notify_all();
  } else if (!running_) {
    return;
  }
  wake_.wait(lock, [this] { return !pending_ && !running_; });
}

void DebouncedTask::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

DebouncedTask::TimePoint DebouncedTask::DueTime() const {
  return std::min(lastRequest_ + delay_, pendingSince_ + delay_ * kMaxDelayFactor);
}

void DebouncedTask::RunLocked(std::unique_lock<std::mutex>& lock) {
  pending_ = false;
  running_ = true;
  lock.unlock();
  if (task_) task_();
  lock.lock();
  running_ = false;
  wake_.notify_all();
}

void DebouncedTask::WorkerMain() {
  SetCurrentThreadUtilityPriority();
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return pending_ || stopped_; });
    if (stopped_) break;

    // Wait for the quiet period; a new request or a flush restarts the wait with
    // the newest request time.
    for (;;) {
      const uint64_t seen = requestCount_;
      const TimePoint due = DueTime();
      while (!stopped_ && requestCount_ == seen && clock_.Now() < due) clock_.WaitUntil(wake_, lock, due);
      if (stopped_ || requestCount_ == seen) break;
    }
    if (stopped_) break;
    RunLocked(lock);
  }
  // Stopped: whatever was requested before the stop still runs, without waiting.
  while (pending_) RunLocked(lock);
}

}  // namespace zo::platform
