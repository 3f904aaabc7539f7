#pragma once
// Background work queue: an owner hands jobs to one or more worker threads of the
// queue and later takes the finished results on its own thread. There is no
// callback into the owner; results wait in the queue until TakeCompleted.
//
// Invariants:
//  - Every job carries a generation chosen by the owner. CancelBefore(g) discards
//    all work below g at once: waiting jobs, untaken results, and the results of
//    jobs running at that moment. The threshold never falls, and neither the
//    waiting list nor the finished list ever holds work below it.
//  - Bounded mode refuses a job while `capacity` jobs are waiting (a job that a
//    worker has taken no longer counts). Latest-only mode replaces every waiting
//    job with the new one, and only the newest accepted job may deliver a result.
//  - Jobs are taken in acceptance order. Jobs and results are moved, never copied;
//    move-only types are fine.
//  - Jobs and results that the queue drops are destroyed outside its lock.
//
// Thread affinity: every operation may be called from any thread. Shutdown and the
// destructor block until running jobs finish and must not be called from one of
// the queue's own workers (including from inside the job function).

#include <algorithm>
#include <cassert>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "zo/platform/fork_safety.h"
#include "zo/platform/thread_priority.h"

namespace zo::platform {

/// How a WorkQueue runs. Every owner sets all four fields.
struct WorkQueueOptions {
  uint64_t workerCount = 1;      ///< worker threads; 0 counts as 1
  uint64_t capacity = 1;         ///< bounded mode: most waiting jobs; 0 counts as 1
  bool latestOnly = false;       ///< a new job replaces the waiting ones
  bool drainOnShutdown = false;  ///< Shutdown lets the workers run the waiting jobs
};

/// Runs a job function over jobs on worker threads of its own, started by the
/// constructor and joined by Shutdown. Neither copyable nor movable: the workers
/// keep the queue's address.
template <typename Job, typename Result>
class WorkQueue {
 public:
  /// Receives the job and its generation; returns the result, or no value when
  /// there is nothing to deliver. Runs on the workers, with no lock of the queue
  /// held, and on several workers at once when there are several.
  using JobFunction = std::function<std::optional<Result>(Job, uint64_t)>;

  /// Starts the workers; the queue accepts jobs as soon as it exists. `process`
  /// must not be empty.
  WorkQueue(WorkQueueOptions options, JobFunction process);
  /// Calls Shutdown.
  ~WorkQueue();

  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  /// True when the job was accepted. False, dropping the job, when the queue is
  /// stopping, `generation` is below the cancel threshold, or a bounded queue
  /// already holds `capacity` waiting jobs.
  bool Enqueue(Job job, uint64_t generation);

  /// Cancels all work whose generation is below `generation`. A running job is not
  /// interrupted; its result is dropped when it completes.
  void CancelBefore(uint64_t generation);

  /// Every finished result not yet taken, oldest first.
  std::vector<Result> TakeCompleted();

  /// Stops the queue: refuses new jobs, drops untaken results and (unless
  /// drainOnShutdown) the waiting jobs, and returns once every worker has ended.
  /// Results of jobs that still run are dropped. A second call returns at once.
  void Shutdown();

 private:
  struct Pending {
    uint64_t generation;
    uint64_t sequence;
    Job job;
  };
  struct Completed {
    uint64_t generation;
    Result result;
  };

  static WorkQueueOptions Normalized(WorkQueueOptions options);
  // Moves every record below `threshold` from `list` to `removed`, keeping the
  // order of both.
  template <typename List, typename Removed>
  static void ExtractBelow(List& list, uint64_t threshold, Removed& removed);

  void WorkerMain();

  const WorkQueueOptions options_;
  const JobFunction process_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Pending> pending_;        // guarded by mutex_
  std::vector<Completed> completed_;   // guarded by mutex_
  std::vector<std::thread> workers_;   // constructor and Shutdown only
  uint64_t cancelThreshold_ = 0;       // guarded by mutex_
  uint64_t acceptedCount_ = 0;         // guarded by mutex_
  uint64_t latestSequence_ = 0;        // guarded by mutex_
  bool stopping_ = false;              // guarded by mutex_
};

template <typename Job, typename Result>
WorkQueueOptions WorkQueue<Job, Result>::Normalized(WorkQueueOptions options) {
  options.workerCount = std::max<uint64_t>(options.workerCount, 1);
  options.capacity = std::max<uint64_t>(options.capacity, 1);
  return options;
}

template <typename Job, typename Result>
WorkQueue<Job, Result>::WorkQueue(WorkQueueOptions options, JobFunction process)
    : options_(Normalized(options)), process_(std::move(process)) {
  assert(process_ && "a work queue needs a job function");
  EndForkedCopiesWithoutTeardown();
  workers_.reserve(options_.workerCount);
  try {
    for (uint64_t i = 0; i < options_.workerCount; ++i) workers_.emplace_back([this] { WorkerMain(); });
  } catch (...) {
    // A thread could not be started: the ones already running must end before
    // the error leaves the constructor, since they point at this object.
    Shutdown();
    throw;
  }
}

template <typename Job, typename Result>
WorkQueue<Job, Result>::~WorkQueue() {
  Shutdown();
}

template <typename Job, typename Result>
bool WorkQueue<Job, Result>::Enqueue(Job job, uint64_t generation) {
  std::deque<Pending> replaced;  // destroyed after the lock is released
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || generation < cancelThreshold_) return false;
    if (options_.latestOnly) {
      replaced.swap(pending_);
    } else if (pending_.size() >= options_.capacity) {
      return false;
    }
    latestSequence_ = ++acceptedCount_;
    pending_.push_back(Pending{generation, latestSequence_, std::move(job)});
  }
  wake_.notify_one();
  return true;
}

template <typename Job, typename Result>
template <typename List, typename Removed>
void WorkQueue<Job, Result>::ExtractBelow(List& list, uint64_t threshold, Removed& removed) {
  const auto below = [threshold](const auto& record) { return record.generation < threshold; };
  if (std::none_of(list.begin(), list.end(), below)) return;
  List kept;
  for (auto& record : list) (below(record) ? removed : kept).push_back(std::move(record));
  list = std::move(kept);
}

template <typename Job, typename Result>
void WorkQueue<Job, Result>::CancelBefore(uint64_t generation) {
  std::deque<Pending> cancelledJobs;           // destroyed after the lock is released
  std::vector<Completed> cancelledResults;     // likewise
  std::lock_guard lock(mutex_);
  cancelThreshold_ = std::max(cancelThreshold_, generation);
  ExtractBelow(pending_, cancelThreshold_, cancelledJobs);
  ExtractBelow(completed_, cancelThreshold_, cancelledResults);
}

template <typename Job, typename Result>
std::vector<Result> WorkQueue<Job, Result>::TakeCompleted() {
  std::vector<Result> taken;
  std::lock_guard lock(mutex_);
  taken.reserve(completed_.size());
  for (Completed& record : completed_) taken.push_back(std::move(record.result));
  completed_.clear();
  return taken;
}

template <typename Job, typename Result>
void WorkQueue<Job, Result>::Shutdown() {
  {
    std::deque<Pending> dropped;
    std::vector<Completed> untaken;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
      if (!options_.drainOnShutdown) dropped.swap(pending_);
      untaken.swap(completed_);
    }
    wake_.notify_all();
  }
  for (std::thread& worker : workers_) {
    assert(worker.get_id() != std::this_thread::get_id() && "Shutdown called from a worker of the queue");
    if (worker.joinable()) worker.join();
  }
  workers_.clear();
}

template <typename Job, typename Result>
void WorkQueue<Job, Result>::WorkerMain() {
  SetCurrentThreadUtilityPriority();
  for (;;) {
    // Whatever this iteration drops (a cancelled job, a stale result) is destroyed
    // at the end of the iteration, outside the lock.
    std::optional<Pending> next;
    bool cancelled = false;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
      if (pending_.empty()) return;  // stopping, and nothing left to run
      next.emplace(std::move(pending_.front()));
      pending_.pop_front();
      cancelled = next->generation < cancelThreshold_;
    }
    if (cancelled) continue;

    std::optional<Result> result = process_(std::move(next->job), next->generation);
    if (!result) continue;

    std::lock_guard lock(mutex_);
    const bool stale = stopping_ || next->generation < cancelThreshold_ ||
                       (options_.latestOnly && next->sequence != latestSequence_);
    if (!stale) completed_.push_back(Completed{next->generation, std::move(*result)});
  }
}

}  // namespace zo::platform
