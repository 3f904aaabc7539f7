#pragma once
// The export queue: one export worker thread that runs one export request at
// a time. Callers (the main thread in the application) start a request, poll
// progress and status, take the latest preview frame, collect completion
// records, cancel the running export and wait until the queue is idle.
//
// Threads: the caller's thread and the export worker. One mutex guards the
// pending request, the completed list, the configuration, the preview slot
// and the status record; it is held only for short copies, never while a run
// renders. Cancel, running, the work governor and tier, the progress figures
// and the preview flag are atomics, so polling them never blocks. While a run
// goes on the queue's tier wants to run on its governor; the run waits for
// the tier's turn before every frame.
//
// The run itself is a callable the queue is constructed with; it executes on
// the worker thread and talks to the queue only through the members marked
// "for the run".

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "reelmint/exporting/gpu_render_telemetry.h"
#include "reelmint/media/media_work_governor.h"
#include "reelmint/media/video_frame.h"
#include "reelmint/project/color_description.h"
#include "zo/core/tick_time.h"

namespace zo::ui {
class GraphicsDevice;
}
namespace rmt::media {
class IntermediateCache;
}

namespace rmt::exporting {

struct ExportRequest;

/// The status fields a run publishes, with a fresh telemetry snapshot.
struct ExportQueueStatus {
  std::wstring activity;  // the encoder's name, "Analyzing Loudness", "Analyzing Audio" ...
  int32_t pass = 0;       // 1-based
  int32_t passCount = 0;
  bool hardwareDecoded = false;
  bool hardwareComposited = false;
  bool hardwareEncoded = false;
  uint64_t cacheBudgetBytes = 0;
  uint64_t cacheBytes = 0;  // when the encoder was opened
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
  GpuRenderTelemetry::Snapshot telemetry;
};

/// A title font that was not installed and the font drawn in its place.
struct TitleFontSubstitution {
  std::wstring requested;
  std::wstring used;
  uint32_t flags = 0;  // the font resolver's flags
};

class ExportQueue {
 public:
  /// The frame a run could not render.
  struct SourceFailure {
    // "offline_media", "missing_media", "missing_video_stream", "decode_failure",
    // "invalid_nested_sequence", "invalid_graphic_definition" or "source_failure".
    std::string kind;
    int64_t timelineTicks = 0;
    int64_t rangeStartTicks = 0;  // the affected clip's range in the sequence
    int64_t rangeEndTicks = 0;
    zo::Rational rate;  // the sequence's frame rate, to show times as timecode
    std::wstring mediaName;
    std::filesystem::path mediaPath;
    std::wstring headline;
    std::wstring recovery;
    std::string decoderMessage;  // the decoder's own sentence, when it failed
  };

  /// The outcome of one run.
  struct Completed {
    bool ok = false;        // the output was published
    bool canceled = false;  // ended by cancellation ("Export canceled.")
    std::filesystem::path outputPath;
    int64_t framesWritten = 0;
    double elapsedSeconds = 0;
    std::wstring encoderName;
    std::wstring deliveredVideoProfile;  // empty when unknown
    bool hardwareDecoded = false;
    bool hardwareComposited = false;
    bool hardwareEncoded = false;
    uint64_t cacheBudgetBytes = 0;
    uint64_t cacheBytes = 0;
    uint64_t cacheHits = 0;
    uint64_t cacheMisses = 0;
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
    std::wstring graphicsDeviceName;
    rmt::project::ColorInfo encodedColor;
    std::vector<TitleFontSubstitution> titleFontSubstitutions;
    std::optional<SourceFailure> sourceFailure;
    std::string error;     // the failure sentence; empty on success
    std::string warnings;  // sidecar sentences joined by single spaces
  };

  /// The latest rendered picture of a run, for the export window.
  struct PreviewFrame {
    rmt::media::VideoFrame frame;
    int64_t frameIndex = 0;
    int64_t frameCount = 0;
    int64_t sequenceTicks = 0;  // range start + index x frame duration
  };

  /// Runs one export on the worker thread and returns its record.
  using RunFunction = std::function<Completed(ExportRequest request, ExportQueue& queue)>;

  /// The sentence of a run that cannot export in this build.
  static constexpr const char* kRunUnavailable = "Exporting is not available in this build.";

  /// Starts the worker thread at once. Without `run`, every export ends with
  /// kRunUnavailable. Thread creation failure throws std::system_error.
  explicit ExportQueue(RunFunction run = {});
  /// Cancels a running export, drops a pending one and joins the worker.
  ~ExportQueue();
  ExportQueue(const ExportQueue&) = delete;
  ExportQueue& operator=(const ExportQueue&) = delete;

  /// The device and RAM cache (not owned, may be null) of the next run.
  void Configure(std::shared_ptr<zo::ui::GraphicsDevice> device, rmt::media::IntermediateCache* cache);

  /// The governor (not owned, may be null) whose turn runs wait for, and
  /// the tier they announce. During a run the old want is withdrawn and the
  /// new one registered at once.
  void SetWorkGovernor(rmt::media::MediaWorkGovernor* governor, rmt::media::MediaWorkTier tier);

  /// Queues a request; false (changing nothing) for sequence id 0, an empty
  /// output path, or while the queue is stopping, running or holds a request.
  bool Start(ExportRequest request);
  /// The run stops at its next check.
  void Cancel();
  /// Blocks until nothing is pending or running; by then the finished run's
  /// record is in the completed list.
  void WaitUntilIdle();

  bool Running() const;
  double Progress() const;
  double ElapsedSeconds() const;
  double EstimatedRemainingSeconds() const;
  ExportQueueStatus Status() const;

  /// When false, also drops the preview frame held.
  void SetPreviewEnabled(bool enabled);
  std::optional<PreviewFrame> TakePreviewFrame();
  /// Finished runs not yet taken, oldest first.
  std::vector<Completed> TakeCompleted();

  // For the run, on the worker thread.

  bool CancelRequested() const;
  /// The flag itself, for waits that watch it (read with acquire order).
  const std::atomic<bool>& CancelFlag() const { return cancel_; }
  bool PreviewEnabled() const;
  uint64_t PreviewCounter() const;
  void SetProgress(double progress);
  void SetElapsedSeconds(double seconds);
  void SetEstimatedRemainingSeconds(double seconds);
  /// The device and cache given by Configure.
  std::shared_ptr<zo::ui::GraphicsDevice> Device() const;
  rmt::media::IntermediateCache* Cache() const;
  /// False while the work governor holds the queue's tier back.
  bool MayRunWork() const;
  /// Changes the status record under the queue's lock; `change` must be short.
  void UpdateStatus(const std::function<void(ExportQueueStatus&)>& change);
  /// Replaces the preview slot when previews are still enabled.
  void PublishPreviewFrame(PreviewFrame frame);
  GpuRenderTelemetry& Telemetry() { return telemetry_; }

  /// How a run ends when it waited for a rendered frame and got none: a
  /// refused request (id 0) is an error even while cancelling; only a
  /// cancelled wait for a request that was made reads "Export canceled.".
  struct MissingFrame {
    bool canceled = false;
    std::string error;
  };
  static MissingFrame MissingFrameOutcome(uint64_t requestId, bool cancelRequested);

 private:
  void WorkerMain();

  RunFunction run_;
  mutable std::mutex mutex_;
  std::condition_variable workSignal_;
  std::condition_variable idleSignal_;
  std::unique_ptr<ExportRequest> pending_;
  std::vector<Completed> completed_;
  std::shared_ptr<zo::ui::GraphicsDevice> device_;
  rmt::media::IntermediateCache* cache_ = nullptr;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> running_{false};
  std::atomic<rmt::media::MediaWorkGovernor*> governor_{nullptr};
  std::atomic<rmt::media::MediaWorkTier> tier_{rmt::media::MediaWorkTier::BackgroundExport};
  std::atomic<double> progress_{0};
  std::atomic<double> elapsedSeconds_{0};
  std::atomic<double> remainingSeconds_{0};
  std::atomic<bool> previewEnabled_{false};
  std::atomic<uint64_t> previewCounter_{0};
  std::optional<PreviewFrame> preview_;
  ExportQueueStatus status_;
  GpuRenderTelemetry telemetry_;
  bool stop_ = false;
  std::thread worker_;  // last: starts after every member above exists
};

}  // namespace rmt::exporting
