#include "zo/platform/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>

#include "zo/platform/thread_priority.h"

namespace zo::platform {
namespace {

// Beyond this many published loops a new loop runs inline instead of queueing.
constexpr size_t kMaxPendingBatches = 16;
// Chunks per participating thread: enough to even out uneven bodies without
// paying the claim for every index.
constexpr uint64_t kChunksPerThread = 4;

}  // namespace

thread_local bool WorkerPool::insidePool_ = false;
thread_local bool WorkerPool::serialExecution_ = false;

// One running ForRange. Lives on the calling thread's stack between publishing
// and Retract; a worker touches it only while counted in `active`.
struct WorkerPool::Batch {
  const RangeFunction* function = nullptr;
  uint32_t count = 0;
  uint32_t chunk = 0;
  // Start of the next unclaimed chunk. Every participant overshoots the end once,
  // so the counter is wider than the range: a claim past the end can never wrap
  // around to the start and run a chunk twice.
  std::atomic<uint64_t> next{0};
  std::atomic<uint32_t> active{0};  // workers currently running chunks
  std::atomic<bool> failed{false};  // a chunk threw; no more chunks are claimed
  std::exception_ptr error;         // written only by the thread that set failed
};

unsigned RecommendedInteractiveThreadCount(uint32_t cores) {
  if (cores < 3) return 1;
  if (cores < 6) return 2;
  return std::min<unsigned>(cores / 2, 6);
}

WorkerPool::WorkerPool(size_t size) {
  batches_.reserve(kMaxPendingBatches);  // publishing never allocates
  const size_t workers = size > 1 ? size - 1 : 0;
  threads_.reserve(workers);
  for (size_t i = 0; i < workers; ++i) {
    try {
      threads_.emplace_back([this] { WorkerMain(); });
    } catch (const std::system_error&) {
      break;  // loops simply have fewer participants
    }
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

WorkerPool& WorkerPool::Interactive() {
  static WorkerPool pool(RecommendedInteractiveThreadCount(std::thread::hardware_concurrency()));
  return pool;
}

void WorkerPool::ForRange(uint32_t count, uint32_t minChunk, const RangeFunction& function) {
  if (count == 0) return;
  minChunk = std::max<uint32_t>(minChunk, 1);
  if (count <= minChunk || threads_.empty() || insidePool_ || serialExecution_) {
    function(0, count);
    return;
  }

  const uint64_t chunks = kChunksPerThread * (threads_.size() + 1);
  Batch batch;
  batch.function = &function;
  batch.count = count;
  batch.chunk = static_cast<uint32_t>(std::max<uint64_t>(minChunk, (count + chunks - 1) / chunks));

  {
    std::unique_lock lock(mutex_);
    if (batches_.size() >= kMaxPendingBatches) {
      lock.unlock();
      RunSerially(count, function);
      return;
    }
    batches_.push_back(&batch);
  }
  wake_.notify_all();

  insidePool_ = true;
  RunChunk(batch);
  Retract(batch);
  insidePool_ = false;

  // Every participant has stopped, so the error is settled and the frame of
  // this call is no longer shared with any other thread.
  if (batch.error) std::rethrow_exception(batch.error);
}

void WorkerPool::RunChunk(Batch& batch) {
  try {
    while (!batch.failed.load(std::memory_order_relaxed)) {
      const uint64_t start = batch.next.fetch_add(batch.chunk, std::memory_order_relaxed);
      if (start >= batch.count) return;
      const uint64_t end = std::min<uint64_t>(start + batch.chunk, batch.count);
      (*batch.function)(static_cast<unsigned>(start), static_cast<unsigned>(end));
    }
  } catch (...) {
    if (!batch.failed.exchange(true, std::memory_order_acq_rel)) batch.error = std::current_exception();
  }
}

void WorkerPool::RunSerially(uint32_t count, const RangeFunction& function) {
  ScopedSerialExecution serial(true);
  function(0, count);
}

void WorkerPool::Retract(Batch& batch) {
  {
    std::lock_guard lock(mutex_);
    const auto it = std::find(batches_.begin(), batches_.end(), &batch);
    if (it != batches_.end()) batches_.erase(it);
  }
  // Workers register in `active` under the mutex while the batch is listed, so
  // once it is unlisted the count can only fall. They finish their current chunk
  // quickly, hence a yielding wait rather than a sleep.
  while (batch.active.load(std::memory_order_acquire) != 0) std::this_thread::yield();
}

void WorkerPool::WorkerMain() {
  SetCurrentThreadUtilityPriority();
  insidePool_ = true;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !batches_.empty(); });
    if (stopping_) return;
    // Newest first: the most recently started loop is the one whose caller is
    // most likely still waiting for help.
    Batch* batch = batches_.back();
    if (batch->failed.load(std::memory_order_relaxed) ||
        batch->next.load(std::memory_order_relaxed) >= batch->count) {
      batches_.pop_back();
      continue;
    }
    batch->active.fetch_add(1, std::memory_order_relaxed);
    lock.unlock();
    RunChunk(*batch);
    batch->active.fetch_sub(1, std::memory_order_release);  // last touch of the batch
    lock.lock();
  }
}

ScopedSerialExecution::ScopedSerialExecution(bool enable) {
  if (!enable) return;
  previous_ = WorkerPool::serialExecution_;
  WorkerPool::serialExecution_ = true;
  active_ = true;
}

ScopedSerialExecution::~ScopedSerialExecution() {
  if (active_) WorkerPool::serialExecution_ = previous_;
}

}  // namespace zo::platform
