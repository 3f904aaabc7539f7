#pragma once
// Process-wide stores of derived motion paths: follow-camera aim paths (one
// per media item, tracked target, deadzone and smoothness) and stabilization
// correction paths (one per media item, analysis and smoothness). Deriving a
// path walks the whole analysis, so each is computed once per key and shared
// by every render worker.
//
// Invariants: at most 24 entries, most recently used first; `Bytes()` is the
// sum of the entries' charges; eviction drops from the back while the count
// exceeds 24 or, with two or more entries, the bytes exceed the budget, so
// the newest entry always stays. Sample sequences are matched by address and
// kept alive by the entry, so an address cannot be reused while it is keyed.
//
// Thread safety: every member may be called from any thread; one mutex per
// store guards its entries and is never held while a path is computed. A
// returned path is immutable and stays readable after its entry is gone.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "reelmint/media/follow_camera.h"
#include "reelmint/media/stabilization_path.h"

namespace rmt::project {
struct MediaTrackedTarget;
struct MediaStabilization;
}  // namespace rmt::project

namespace rmt::engine {

using FollowAimPath = std::shared_ptr<const std::vector<media::FollowAimSample>>;
using StabilizationPath = std::shared_ptr<const media::StabilizationCorrectionPath>;

class FollowCameraStore {
 public:
  static constexpr std::size_t kMaxEntries = 24;
  static constexpr uint64_t kDefaultByteBudget = 67108864;

  struct Entry {
    uint64_t mediaId = 0;
    uint64_t targetId = 0;
    const void* samplesIdentity = nullptr;
    int64_t deadzoneKey = 0;
    int64_t smoothnessKey = 0;
    std::shared_ptr<const void> samples;
    FollowAimPath path;
    uint64_t bytes = 0;
  };

  FollowCameraStore() = default;
  FollowCameraStore(const FollowCameraStore&) = delete;
  FollowCameraStore& operator=(const FollowCameraStore&) = delete;

  /// The process-wide store.
  static FollowCameraStore& Instance();

  /// The aim path of `target` for the deadzone (frame fractions) and
  /// smoothness (0..1) as given; null when the target has no samples. Values
  /// that round to one key (deadzone x 1000, smoothness x 100) share the path
  /// computed from the first caller's values.
  FollowAimPath Resolve(uint64_t mediaId, const project::MediaTrackedTarget& target, double deadzone,
                        double smoothness);

  void Clear();
  std::size_t EntryCount() const;
  uint64_t Bytes() const;
  uint64_t ByteBudget() const;
  /// Stores the budget and evicts at once.
  void SetByteBudget(uint64_t budget);
  /// The eviction, for callers that hold the lock.
  void EvictLocked();

 private:
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  uint64_t bytes_ = 0;
  uint64_t byteBudget_ = kDefaultByteBudget;
};

class StabilizationPathStore {
 public:
  static constexpr std::size_t kMaxEntries = 24;
  static constexpr uint64_t kDefaultByteBudget = 67108864;

  struct Entry {
    uint64_t mediaId = 0;
    std::shared_ptr<const void> samples;
    int64_t smoothnessKey = 0;
    StabilizationPath path;
    uint64_t bytes = 0;
  };

  StabilizationPathStore() = default;
  StabilizationPathStore(const StabilizationPathStore&) = delete;
  StabilizationPathStore& operator=(const StabilizationPathStore&) = delete;

  /// The process-wide store.
  static StabilizationPathStore& Instance();

  /// The correction path of the analysis for a smoothness clamped to 0..1
  /// and keyed at hundredths; null when the analysis has no samples.
  StabilizationPath Resolve(uint64_t mediaId, const project::MediaStabilization& stabilization, double smoothness);

  void Clear();
  std::size_t EntryCount() const;
  uint64_t Bytes() const;
  uint64_t ByteBudget() const;
  /// Stores the budget and evicts at once.
  void SetByteBudget(uint64_t budget);
  /// The eviction, for callers that hold the lock.
  void EvictLocked();

 private:
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  uint64_t bytes_ = 0;
  uint64_t byteBudget_ = kDefaultByteBudget;
};

/// Empties the follow-camera store, then the stabilization store (a new
/// project, a committed load or recovery, clearing caches).
void DropDerivedMotionPaths();

}  // namespace rmt::engine
