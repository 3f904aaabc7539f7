#include "zo/platform/soft_gpu_compute_pool.h"

#include <algorithm>
#include <system_error>

#include "zo/platform/thread_priority.h"

namespace zo::platform {

thread_local bool SoftGpuComputePool::insideTile_ = false;

// One running Run. Lives on the caller's stack between publishing and
// retracting; a worker touches it only while counted in `active`.
struct SoftGpuComputePool::Dispatch {
  const TileFunction* function = nullptr;
  uint64_t tiles = 0;
  size_t lane = 0;
  // Every participant overshoots the end once; 64 bits never wrap back.
  std::atomic<uint64_t> next{0};
  std::atomic<uint32_t> active{0};  // workers inside RunTiles for this dispatch

  bool Exhausted() const { return next.load(std::memory_order_relaxed) >= tiles; }
};

namespace {

// Restores the flag it found, so that nested inline runs keep it set.
class InsideTileScope {
 public:
  explicit InsideTileScope(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
  ~InsideTileScope() { flag_ = previous_; }
  InsideTileScope(const InsideTileScope&) = delete;
  InsideTileScope& operator=(const InsideTileScope&) = delete;

 private:
  bool& flag_;
  bool previous_;
};

}  // namespace

SoftGpuComputePool::SoftGpuComputePool(size_t workers) {
  threads_.reserve(workers);
  for (size_t i = 0; i < workers; ++i) {
    try {
      threads_.emplace_back([this] { WorkerMain(); });
    } catch (const std::system_error&) {
      break;  // dispatches simply have fewer participants
    }
  }
}

SoftGpuComputePool::~SoftGpuComputePool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

size_t SoftGpuComputePool::LaneOf(SoftGpuPriority priority) {
  return std::min<size_t>(static_cast<size_t>(priority), kSoftGpuPriorityLanes - 1);
}

void SoftGpuComputePool::Run(SoftGpuPriority priority, uint64_t tiles, const TileFunction& function) {
  if (tiles == 0) return;
  if (threads_.empty() || insideTile_ || tiles == 1) {
    InsideTileScope inside(insideTile_);
    for (uint64_t index = 0; index < tiles; ++index) function(index);
    return;
  }
  Dispatch dispatch;
  dispatch.function = &function;
  dispatch.tiles = tiles;
  dispatch.lane = LaneOf(priority);
  {
    std::lock_guard lock(mutex_);
    lanes_[dispatch.lane].push_back(&dispatch);
    UpdateMaskLocked();
  }
  wake_.notify_all();

  RunTiles(dispatch, /*yieldToHigher=*/false);

  {
    std::lock_guard lock(mutex_);
    auto& lane = lanes_[dispatch.lane];
    lane.erase(std::find(lane.begin(), lane.end(), &dispatch));
    UpdateMaskLocked();
  }
  // Workers register in `active` under the mutex while the dispatch is listed,
  // so now the count can only fall; they are at most one tile from done.
  while (dispatch.active.load(std::memory_order_acquire) != 0) std::this_thread::yield();
}

void SoftGpuComputePool::RunTiles(Dispatch& dispatch, bool yieldToHigher) {
  InsideTileScope inside(insideTile_);
  for (;;) {
    if (yieldToHigher && HigherLanePending(dispatch.lane)) return;
    const uint64_t index = dispatch.next.fetch_add(1, std::memory_order_relaxed);
    if (index >= dispatch.tiles) return;
    (*dispatch.function)(index);
  }
}

bool SoftGpuComputePool::HigherLanePending(size_t lane) const {
  const uint32_t higher = ~((2u << lane) - 1u);
  return (pendingLanes_.load(std::memory_order_relaxed) & higher) != 0;
}

void SoftGpuComputePool::UpdateMaskLocked() {
  // Only lanes with unclaimed tiles count: a dispatch whose caller still runs
  // its last tile must not keep the workers away from the lanes below.
  uint32_t mask = 0;
  for (size_t lane = 0; lane < kSoftGpuPriorityLanes; ++lane) {
    for (const Dispatch* dispatch : lanes_[lane]) {
      if (!dispatch->Exhausted()) {
        mask |= 1u << lane;
        break;
      }
    }
  }
  pendingLanes_.store(mask, std::memory_order_relaxed);
}

SoftGpuComputePool::Dispatch* SoftGpuComputePool::PickLocked() const {
  for (size_t lane = kSoftGpuPriorityLanes; lane-- > 0;) {
    for (Dispatch* dispatch : lanes_[lane]) {
      if (!dispatch->Exhausted()) return dispatch;
    }
  }
  return nullptr;
}

void SoftGpuComputePool::WorkerMain() {
  SetCurrentThreadInteractivePriority();
  std::unique_lock lock(mutex_);
  for (;;) {
    Dispatch* dispatch = nullptr;
    wake_.wait(lock, [&] {
      if (stopping_) return true;
      dispatch = PickLocked();
      return dispatch != nullptr;
    });
    if (stopping_) return;
    dispatch->active.fetch_add(1, std::memory_order_relaxed);
    lock.unlock();
    RunTiles(*dispatch, /*yieldToHigher=*/true);
    dispatch->active.fetch_sub(1, std::memory_order_release);  // last touch of the dispatch
    lock.lock();
    UpdateMaskLocked();
  }
}

}  // namespace zo::platform
