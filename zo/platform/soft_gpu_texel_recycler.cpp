#include "zo/platform/soft_gpu_texel_recycler.h"

#include <utility>

namespace zo::platform {

std::unique_ptr<uint8_t[]> SoftGpuTexelRecycler::Take(size_t bytes) {
  if (bytes < kMinimumBytes) return nullptr;
  std::lock_guard lock(mutex_);
  // The newest block of the size: the most likely to be in the caches.
  for (size_t i = blocks_.size(); i-- > 0;) {
    if (blocks_[i].bytes != bytes) continue;
    std::unique_ptr<uint8_t[]> storage = std::move(blocks_[i].storage);
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(i));
    held_ -= bytes;
    return storage;
  }
  return nullptr;
}

void SoftGpuTexelRecycler::Give(std::unique_ptr<uint8_t[]> block, size_t bytes) {
  if (block == nullptr || bytes < kMinimumBytes || bytes > kMaximumBytes) return;
  std::vector<Block> released;  // freed after the lock
  {
    std::lock_guard lock(mutex_);
    while (!blocks_.empty() && (blocks_.size() >= kMaximumBlocks || held_ + bytes > kMaximumBytes)) {
      held_ -= blocks_.front().bytes;
      released.push_back(std::move(blocks_.front()));
      blocks_.erase(blocks_.begin());
    }
    blocks_.push_back({bytes, std::move(block)});
    held_ += bytes;
  }
}

size_t SoftGpuTexelRecycler::HeldBytes() const {
  std::lock_guard lock(mutex_);
  return held_;
}

}  // namespace zo::platform
