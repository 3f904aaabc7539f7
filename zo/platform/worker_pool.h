#pragma once
// Data-parallel loops over an index range. A loop body is cut into chunks that the
// pool's worker threads and the calling thread claim from a shared counter; the
// call returns once every chunk has run, so a caller writes an ordinary loop body.
//
// Invariants:
//  - A pool of size N starts N - 1 worker threads; the thread calling ForRange is
//    the last participant. A pool without workers runs every loop inline.
//  - ForRange calls its function on disjoint chunks [begin, end) that together
//    cover [0, count) exactly once, unless the function throws (see ForRange).
//  - A loop started from inside a loop body (on any thread), or while a
//    ScopedSerialExecution asks for it, runs inline on its own thread, so nested
//    waits can never deadlock.
//  - When ForRange returns or throws, no thread runs or will run a chunk of it.
//
// Thread affinity: ForRange may be called from any thread, by several threads at
// once. The destructor must not run while a ForRange on the same pool is running.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zo::platform {

/// The size of the interactive pool for a machine with `cores` hardware threads:
/// 1 below 3 cores, 2 below 6, otherwise half the cores but at most 6.
unsigned RecommendedInteractiveThreadCount(uint32_t cores);

class WorkerPool {
 public:
  /// Called with a half-open chunk [begin, end); must be safe to call from several
  /// threads at once on disjoint chunks.
  using RangeFunction = std::function<void(unsigned, unsigned)>;

  /// Starts size - 1 worker threads (none for 0 or 1). Should the system refuse a
  /// thread, the pool works with the threads it could start.
  explicit WorkerPool(size_t size);
  /// Stops and joins every worker.
  ~WorkerPool();

  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  /// The process-wide pool for interactive work, sized by
  /// RecommendedInteractiveThreadCount of the hardware thread count. Created on
  /// first use (thread-safe) and destroyed at process exit.
  static WorkerPool& Interactive();

  /// Calls `function` on chunks covering [0, count) and returns when all have run.
  /// Chunks are at least `minChunk` long (0 counts as 1); a range no longer than
  /// `minChunk` runs as one call on the calling thread.
  ///
  /// Should `function` throw on any thread, chunks not yet started are skipped,
  /// the chunks already running are waited for, and the first exception is then
  /// rethrown on the calling thread.
  void ForRange(uint32_t count, uint32_t minChunk, const RangeFunction& function);

 private:
  friend class ScopedSerialExecution;
  struct Batch;

  // Claims and runs chunks of `batch` until none is left or one has failed.
  static void RunChunk(Batch& batch);
  // Runs the whole range on this thread with serial execution set, so that loops
  // nested in it stay inline as well.
  static void RunSerially(uint32_t count, const RangeFunction& function);
  void WorkerMain();
  // Removes `batch` from the pending list and waits until no worker runs it.
  void Retract(Batch& batch);

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Batch*> batches_;  // guarded by mutex_; newest last
  bool stopping_ = false;        // guarded by mutex_

  // Set for the whole life of a worker thread, and on a calling thread while it
  // takes part in its own loop.
  static thread_local bool insidePool_;
  // Set while a ScopedSerialExecution asks for it, and during an overflow run.
  static thread_local bool serialExecution_;
};

/// While an instance created with `enable` true lives, every ForRange on this
/// thread (of any pool) runs inline. One created with false changes nothing.
/// Scopes nest; each restores the state it found.
class ScopedSerialExecution {
 public:
  explicit ScopedSerialExecution(bool enable);
  ~ScopedSerialExecution();

  ScopedSerialExecution(const ScopedSerialExecution&) = delete;
  ScopedSerialExecution& operator=(const ScopedSerialExecution&) = delete;

 private:
  bool active_ = false;
  bool previous_ = false;
};

}  // namespace zo::platform
