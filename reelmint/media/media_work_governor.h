#pragma once
// The media work governor: heavy media work (exports, playback, timeline
// preview rendering, optimized-media transcoding, transcription) is sorted
// into six tiers, every producer announces whether its tier wants to run, and
// only the highest tier that wants to run may run. Tiers below playback also
// wait a resume delay after a higher tier withdrew, so that background work
// does not start in the gaps between two bursts of playback or export.
//
// Threads: SetWants may be called from any thread and is serialised by the
// governor's mutex; every query is lock-free so that workers can poll it.
// The clock must be callable from any thread. SetResumeDelayMs is meant for
// set-up time.
//
// A producer calls SetWants(tier, true) when its work begins, waits with
// WaitForMediaWorkTurn (or polls MayRun every 10 ms) before each heavy step,
// and calls SetWants(tier, false) when the work ends or is cancelled.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace rmt::media {

/// The tiers of heavy media work, highest first; the value is the bit index
/// in the governor's wants word.
enum class MediaWorkTier : int32_t {
  ForegroundExport = 0,
  Playback = 1,
  SequencePreviewRender = 2,
  BackgroundExport = 3,
  OptimizeMedia = 4,
  Transcription = 5,
};

/// "foreground_export", "playback", ... ; "unknown" for any value above 5.
const char* MediaWorkTierName(MediaWorkTier tier);

class MediaWorkGovernor {
 public:
  /// Milliseconds on a monotonic clock.
  using Clock = std::function<uint64_t()>;

  /// An empty clock is replaced by the steady clock in whole milliseconds.
  explicit MediaWorkGovernor(Clock clock = {});
  MediaWorkGovernor(const MediaWorkGovernor&) = delete;
  MediaWorkGovernor& operator=(const MediaWorkGovernor&) = delete;

  uint64_t Now() const;

  /// Sets or clears the tier's want. Setting the value the bit already has
  /// changes nothing.
  void SetWants(MediaWorkTier tier, bool wants);
  bool Wants(MediaWorkTier tier) const;
  /// The highest tier that wants to run.
  std::optional<MediaWorkTier> ActiveTier() const;
  /// True only while the tier wants to run, is the active tier and (below
  /// playback) its resume delay has passed.
  bool MayRun(MediaWorkTier tier) const;
  /// The active tier when it is another tier; ignores the resume delay.
  std::optional<MediaWorkTier> BlockedBy(MediaWorkTier tier) const;
  bool ForegroundExportActive() const;

  void SetResumeDelayMs(uint64_t delayMs);
  uint64_t ResumeDelayMs() const;
  /// How often the active tier changed.
  uint64_t TransitionCount() const;

 private:
  Clock clock_;
  std::mutex mutex_;
  std::atomic<uint32_t> wants_{0};
  std::atomic<uint64_t> resumeAtMs_{0};
  uint64_t resumeDelayMs_ = 500;
  std::atomic<uint64_t> transitions_{0};
};

/// Blocks until `tier` may run (true) or `cancel` is set (false), polling
/// every 10 ms. A null governor lets the tier run at once; a null cancel
/// flag waits for the turn only.
bool WaitForMediaWorkTurn(const MediaWorkGovernor* governor, MediaWorkTier tier,
                          const std::atomic<bool>* cancel);

/// The cache sizes asked for and the machine's memory figures.
struct MediaResidencyRequest {
  uint64_t ramCacheBytes = 0;       // 0 turns the intermediate RAM cache off
  uint64_t gpuFrameCacheBytes = 0;  // 0: automatic
  uint64_t decoderPoolBytes = 0;
  uint64_t gpuWorkingSetBytes = 0;    // 0 when the device does not tell
  uint64_t installedMemoryBytes = 0;  // 0 when the system does not tell
  bool unifiedMemory = false;
};

/// Whether the machine can run at all and whether the request was cut down.
struct MediaResidencyVerdict {
  bool usable = false;
  bool reduced = false;
  uint64_t installedMemoryBytes = 0;
  uint64_t allowedBytes = 0;
  uint64_t askedBytes = 0;
};

/// The byte budgets of the intermediate RAM cache, the GPU frames and the
/// decoder pool.
struct MediaResidency {
  uint64_t ramCacheBytes = 0;
  uint64_t gpuFrameCacheBytes = 0;
  uint64_t decoderPoolBytes = 0;
  bool unifiedMemory = false;
};

/// Fits the requested caches into half the installed memory. On unified
/// memory the RAM budget is one pool from which the GPU frames take their
/// share; the decoder pool never exceeds the GPU frame budget.
MediaResidency ResolveMediaResidency(const MediaResidencyRequest& request, MediaResidencyVerdict* verdict);
MediaResidency ResolveMediaResidency(const MediaResidencyRequest& request);

/// How many frames playback may run ahead with `budgetBytes` of GPU frames
/// at the given frame size: 4 to 48.
int PlaybackRunDepthForBudget(uint64_t budgetBytes, int width, int height);

/// Bytes of one decoded frame: 4 per pixel, or 8-bit 4:2:0 without the flag.
uint64_t EstimateVideoFrameBytes(int width, int height, bool fourBytesPerPixel);

}  // namespace rmt::media
