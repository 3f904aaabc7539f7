#pragma once
// DecoderPool: open decoders that their users have parked, kept under a byte
// budget (oldest parked out first) and handed back to the user best placed
// for a wanted time. Thread-safe; decoders are destroyed outside the lock.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

#include "reelmint/media/video_decoder.h"
#include "reelmint/media/video_frame.h"

namespace zo::ui {
class GraphicsDevice;
}

namespace rmt::media {

/// A decoder at rest in the pool.
struct ParkedDecoder {
  std::filesystem::path path;
  DecoderSourceIdentity identity;
  int64_t position = std::numeric_limits<int64_t>::min();  // next picture; min = none
  std::optional<VideoFrame> lastFrame;
  VideoDecoder decoder;
  const zo::ui::GraphicsDevice* device = nullptr;  // address only
  uint64_t estimatedBytes = 0;
  uint64_t parkSerial = 0;
};

/// 547,430,400 without a size; else 22 × 1.5 × width × height, doubled for
/// more than 8 bits (or an unknown depth).
uint64_t EstimateDecoderBytes(int32_t width, int32_t height, int32_t bitDepth);

class DecoderPool {
 public:
  struct Stats {
    uint64_t hits = 0;
    uint64_t misses = 0;
    uint64_t parks = 0;
    uint64_t evictions = 0;
    uint64_t residentBytes = 0;
    uint64_t parked = 0;
  };

  DecoderPool() = default;
  ~DecoderPool();
  DecoderPool(const DecoderPool&) = delete;
  DecoderPool& operator=(const DecoderPool&) = delete;

  void SetBudgetBytes(uint64_t bytes);
  uint64_t BudgetBytes() const;

  /// Takes the parked decoder of `path` best placed for `time` (see
  /// ChooseDecoderToReuse), open for `device` and of the same identity; an
  /// all-zero identity matches any file identity. Null when none.
  std::unique_ptr<ParkedDecoder> Acquire(const std::filesystem::path& path, int64_t time, int64_t maxForward,
                                         const zo::ui::GraphicsDevice* device, const DecoderSourceIdentity& identity);
  /// Keeps an open decoder with a device for reuse; anything else, or any
  /// decoder while the budget is 0, is destroyed.
  void Park(std::unique_ptr<ParkedDecoder> decoder);
  void Clear();
  Stats GetStats() const;

 private:
  // Removes the oldest decoders over budget into `out` (destroyed by the caller
  // after unlocking).
  void TrimLocked(std::list<std::unique_ptr<ParkedDecoder>>& out);

  mutable std::mutex mutex_;
  std::list<std::unique_ptr<ParkedDecoder>> parked_;
  uint64_t budget_ = 0;
  uint64_t nextSerial_ = 1;
  Stats stats_;
};

}  // namespace rmt::media
