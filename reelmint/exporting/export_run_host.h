#pragma once
// What an export run needs from the queue that runs it: the cancel flag, the
// configured device and cache, the work turn, and the places where it
// publishes progress, status, preview pictures and telemetry. The export
// queue implements it for its worker; tests script it.
//
// Every call comes from the run's thread. Implementations keep each call
// short (a store or a copy under a lock).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "reelmint/media/video_frame.h"

namespace zo::ui {
class GraphicsDevice;
}
namespace rmt::media {
class IntermediateCache;
}
namespace rmt::project {
class Sequence;
}
namespace rmt::engine {
class FeatureStore;
}

namespace rmt::exporting {

class GpuRenderTelemetry;
struct ExportRequest;

/// The status fields a run publishes; the run keeps the whole record and
/// hands it over after every change.
struct ExportRunStatus {
  std::wstring activity;  // the encoder's name or "Analyzing Loudness"
  int32_t pass = 0;       // 1-based
  int32_t passCount = 0;
  bool hardwareDecoded = false;
  bool hardwareComposited = false;
  bool hardwareEncoded = false;
  uint64_t cacheBudgetBytes = 0;
  uint64_t cacheBytes = 0;
  uint64_t warmedFiles = 0;
  double warmupSeconds = 0;
  double framesPerSecond = 0;
  bool cpuTimeValid = false;
  double cpuSeconds = 0;
  double cpuLoad = 0;
  bool gpuMemoryValid = false;
  uint64_t gpuRecommendedWorkingSet = 0;
  uint64_t gpuAllocatedAtStart = 0;
  uint64_t gpuPeakAllocated = 0;
  uint64_t gpuAllocatedGrowth = 0;
};

class ExportRunHost {
 public:
  virtual ~ExportRunHost() = default;

  /// Set when the export is to stop; read with acquire order.
  virtual const std::atomic<bool>& CancelFlag() const = 0;
  bool CancelRequested() const { return CancelFlag().load(std::memory_order_acquire); }

  virtual std::shared_ptr<zo::ui::GraphicsDevice> Device() const = 0;
  virtual rmt::media::IntermediateCache* Cache() const = 0;
  /// False while a work governor holds the export back.
  virtual bool MayRun() const { return true; }

  virtual void SetProgress(double progress) = 0;
  virtual void SetElapsedSeconds(double seconds) = 0;
  virtual void SetEstimatedRemainingSeconds(double seconds) = 0;
  virtual void PublishStatus(const ExportRunStatus& status) = 0;

  virtual bool PreviewEnabled() const { return false; }
  /// Replaces the preview slot when previews are still enabled.
  virtual void PublishPreviewFrame(const rmt::media::VideoFrame& frame, int64_t frameIndex,
                                   int64_t frameCount, int64_t sequenceTicks) {
    (void)frame, (void)frameIndex, (void)frameCount, (void)sequenceTicks;
  }

  /// The run's frame telemetry; null when the host keeps none.
  virtual GpuRenderTelemetry* Telemetry() { return nullptr; }

  /// Analyses the audio that music visualizations of the sequence draw into
  /// `store`. False with a sentence in `message` when it failed or was
  /// cancelled.
  virtual bool PrepareVisualizationFeatures(const ExportRequest& request,
                                            const rmt::project::Sequence& sequence,
                                            rmt::engine::FeatureStore& store, std::wstring* message) = 0;
};

}  // namespace rmt::exporting
