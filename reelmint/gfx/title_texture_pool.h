#pragma once
// Output textures of drawn titles, recycled by exact size. A surface's
// lifetime gives its texture back when the last consumer lets go; the pool
// keeps at most 64 MiB of idle textures, dropping the oldest first. Every
// access locks the pool, so lifetimes may end on any thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zo::platform {
class SoftGpuTexture;
}

namespace rmt::gfx {

struct TitlePoolCounters {
  std::uint64_t allocations = 0;
  std::uint64_t reuses = 0;
  std::uint64_t pooledTextures = 0;
  std::uint64_t pooledBytes = 0;
  std::uint64_t drops = 0;
};

class TitleTexturePool : public std::enable_shared_from_this<TitleTexturePool> {
 public:
  static constexpr std::uint64_t kByteCap = 67108864;

  /// A pooled texture of exactly this size, newest first (a reuse), or null.
  std::shared_ptr<zo::platform::SoftGpuTexture> Take(int width, int height);
  void CountAllocation();
  /// Returns a texture; one above the cap is dropped.
  void Give(std::shared_ptr<zo::platform::SoftGpuTexture> texture, int width, int height);
  /// Drops every pooled texture.
  void Clear();
  TitlePoolCounters Counters() const;

  /// The lifetime of a surface showing `texture`: its release gives the
  /// texture back to this pool while the pool exists.
  std::shared_ptr<void> Lifetime(std::shared_ptr<zo::platform::SoftGpuTexture> texture, int width, int height);

 private:
  struct Entry {
    std::shared_ptr<zo::platform::SoftGpuTexture> texture;
    int width = 0;
    int height = 0;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> free_;  // in the order they were returned
  TitlePoolCounters counters_;
};

}  // namespace rmt::gfx
