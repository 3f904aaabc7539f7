#pragma once
// The threads that run the software device's kernels, with priority lanes.
//
// A dispatch is a count of tiles that the pool's workers and the calling thread
// (the queue's executor) claim one at a time from a shared counter. Each
// dispatch sits in the lane of its priority; a worker always takes its next
// tile from the highest lane that has unclaimed tiles (the oldest dispatch
// first within a lane), and looks again after every tile. So a long preview
// dispatch cannot hold the workers while the program's work waits: the
// workers move to the higher lane as soon as their current tile is done.
//
// Invariants:
//  - Run calls its function once for every index in [0, tiles), on disjoint
//    indices, and returns when every call has returned; afterwards no thread
//    touches the dispatch.
//  - The caller of Run always takes part, so a dispatch progresses even while
//    every worker serves a higher lane.
//  - Run called from inside a tile function (on any thread) runs inline.
//
// Thread affinity: Run may be called from any thread, by several at once. The
// destructor must not run while a Run is running.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zo::platform {

/// The lane of GPU work; higher lanes are served first.
enum class SoftGpuPriority : uint32_t {
  kLow = 0,     ///< previews, thumbnails
  kNormal = 1,  ///< the default
  kHigh = 2,    ///< the program's frame work
};

inline constexpr size_t kSoftGpuPriorityLanes = 3;

class SoftGpuComputePool {
 public:
  using TileFunction = std::function<void(uint64_t index)>;

  /// Starts `workers` threads (0: every Run executes on its caller alone).
  explicit SoftGpuComputePool(size_t workers);
  ~SoftGpuComputePool();

  SoftGpuComputePool(const SoftGpuComputePool&) = delete;
  SoftGpuComputePool& operator=(const SoftGpuComputePool&) = delete;

  size_t WorkerCount() const { return threads_.size(); }

  /// Calls `function` for every index in [0, tiles) and returns when all ran.
  void Run(SoftGpuPriority priority, uint64_t tiles, const TileFunction& function);

 private:
  struct Dispatch;

  static size_t LaneOf(SoftGpuPriority priority);
  // Claims and runs tiles of `dispatch` until it has none left, or (when
  // `yieldToHigher`) until a higher lane has work.
  void RunTiles(Dispatch& dispatch, bool yieldToHigher);
  // The dispatch a worker should serve next; null when none has tiles left.
  // Called with mutex_ held.
  Dispatch* PickLocked() const;
  bool HigherLanePending(size_t lane) const;
  void UpdateMaskLocked();
  void WorkerMain();

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Dispatch*> lanes_[kSoftGpuPriorityLanes];  // guarded by mutex_; oldest first
  std::atomic<uint32_t> pendingLanes_{0};                 // bit per lane with unclaimed tiles
  bool stopping_ = false;                                 // guarded by mutex_

  // Set while a thread runs a tile of any pool.
  static thread_local bool insideTile_;
};

}  // namespace zo::platform
