#include "reelmint/gfx/title_texture_pool.h"

#include "zo/platform/soft_gpu_resources.h"

namespace rmt::gfx {
namespace {

std::uint64_t BytesOf(int width, int height) {
  return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4;
}

}  // namespace

std::shared_ptr<zo::platform::SoftGpuTexture> TitleTexturePool::Take(int width, int height) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = free_.rbegin(); it != free_.rend(); ++it) {
    if (it->width != width || it->height != height) continue;
    std::shared_ptr<zo::platform::SoftGpuTexture> texture = std::move(it->texture);
    free_.erase(std::next(it).base());
    counters_.pooledBytes -= BytesOf(width, height);
    counters_.pooledTextures = free_.size();
    ++counters_.reuses;
    return texture;
  }
  return nullptr;
}

void TitleTexturePool::CountAllocation() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++counters_.allocations;
}

void TitleTexturePool::Give(std::shared_ptr<zo::platform::SoftGpuTexture> texture, int width, int height) {
  if (texture == nullptr) return;
  std::lock_guard<std::mutex> lock(mutex_);
  const std::uint64_t bytes = BytesOf(width, height);
  if (bytes > kByteCap) {
    ++counters_.drops;
    return;
  }
  free_.push_back({std::move(texture), width, height});
  counters_.pooledBytes += bytes;
  while (counters_.pooledBytes > kByteCap && !free_.empty()) {
    counters_.pooledBytes -= BytesOf(free_.front().width, free_.front().height);
    free_.erase(free_.begin());
    ++counters_.drops;
  }
  counters_.pooledTextures = free_.size();
}

void TitleTexturePool::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  counters_.drops += free_.size();
  free_.clear();
  counters_.pooledBytes = 0;
  counters_.pooledTextures = 0;
}

TitlePoolCounters TitleTexturePool::Counters() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return counters_;
}

std::shared_ptr<void> TitleTexturePool::Lifetime(std::shared_ptr<zo::platform::SoftGpuTexture> texture, int width,
                                                 int height) {
  auto* slot = new std::shared_ptr<zo::platform::SoftGpuTexture>(std::move(texture));
  std::weak_ptr<TitleTexturePool> pool = weak_from_this();
  return std::shared_ptr<void>(slot, [pool, width, height](void* raw) {
    auto* held = static_cast<std::shared_ptr<zo::platform::SoftGpuTexture>*>(raw);
    if (std::shared_ptr<TitleTexturePool> owner = pool.lock()) owner->Give(std::move(*held), width, height);
    delete held;
  });
}

}  // namespace rmt::gfx
