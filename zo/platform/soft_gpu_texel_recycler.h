#pragma once
// Texel storage kept for reuse after its texture is freed. A large block
// handed back to the system is unmapped, and the next texture of its size
// pays for fresh pages again (a fault and a kernel zeroing per page); a
// program that makes a picture-sized texture per frame reuses a few blocks
// instead. Only large blocks are kept, a few at a time, the oldest given up
// first; what a block holds when taken is undefined.
//
// Thread affinity: any thread; the recycler locks itself.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zo::platform {

class SoftGpuTexelRecycler {
 public:
  static constexpr size_t kMinimumBytes = size_t{1} << 20;
  static constexpr size_t kMaximumBlocks = 4;
  static constexpr size_t kMaximumBytes = size_t{128} << 20;

  /// A kept block of exactly `bytes`, or null.
  std::unique_ptr<uint8_t[]> Take(size_t bytes);
  /// Keeps `block` (of `bytes`) when it is large enough and fits; frees it
  /// otherwise.
  void Give(std::unique_ptr<uint8_t[]> block, size_t bytes);
  /// Bytes of the blocks kept.
  size_t HeldBytes() const;

 private:
  struct Block {
    size_t bytes = 0;
    std::unique_ptr<uint8_t[]> storage;
  };
  mutable std::mutex mutex_;
  std::vector<Block> blocks_;  // oldest first; guarded by mutex_
  size_t held_ = 0;            // guarded by mutex_
};

}  // namespace zo::platform
