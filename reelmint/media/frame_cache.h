#pragma once
// FrameCache: decoded or converted pictures by source and time under a byte
// budget, least recently used out first. GPU pictures are stored as the
// cache's own texture copies, so a cached picture never pins a converter
// slot or a decoder surface. Thread-safe; copies are made outside the lock.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>

#include "reelmint/media/video_frame.h"

namespace zo::ui {
class GraphicsDevice;
}

namespace rmt::media {

class VideoSurfaceDevice;

class FrameCache {
 public:
  using SourceKey = uint64_t;  // 0: no key

  struct Stats {
    uint64_t hits = 0;
    uint64_t misses = 0;
    uint64_t inserts = 0;
    uint64_t evictions = 0;
    uint64_t uncopyable = 0;
    uint64_t budgetRefusals = 0;
    uint64_t duplicateOffers = 0;
    uint64_t cpuInserts = 0;
    uint64_t gpuInserts = 0;
    uint64_t residentBytes = 0;
    uint64_t entries = 0;
    uint64_t budgetBytes = 0;
  };

  FrameCache() = default;
  FrameCache(const FrameCache&) = delete;
  FrameCache& operator=(const FrameCache&) = delete;

  /// 0 when either side is not positive.
  static SourceKey MakeSourceKey(const std::filesystem::path& path, const DecoderSourceIdentity& identity,
                                 int width, int height, VideoSurfaceFormat format, uint64_t generation);

  /// The adapter that copies GPU pictures; without one only CPU pictures
  /// are stored.
  void SetSurfaceDevice(std::shared_ptr<VideoSurfaceDevice> surfaces);

  /// A copy of the picture of `key` whose [start, end) holds `time`.
  std::optional<VideoFrame> Get(SourceKey key, int64_t time);
  /// Stores the picture; false for key 0, budget 0, a picture over budget or
  /// one that cannot be copied (GPU pictures need `device`).
  bool Put(SourceKey key, const VideoFrame& frame, const zo::ui::GraphicsDevice* device);

  void SetBudgetBytes(uint64_t bytes);
  uint64_t BudgetBytes() const;
  void Clear();
  Stats GetStats() const;

 private:
  struct Entry {
    int64_t end = 0;
    VideoFrame frame;
    uint64_t bytes = 0;
    uint64_t stamp = 0;
  };
  using UseRecord = std::tuple<uint64_t, SourceKey, int64_t>;  // stamp, key, start

  void TouchLocked(SourceKey key, int64_t start, Entry& entry);
  void EvictLocked();

  mutable std::mutex mutex_;
  std::shared_ptr<VideoSurfaceDevice> surfaces_;
  std::unordered_map<SourceKey, std::map<int64_t, Entry>> sources_;
  std::set<UseRecord> uses_;
  uint64_t nextStamp_ = 1;
  uint64_t budget_ = 0;
  Stats stats_;
};

}  // namespace rmt::media
