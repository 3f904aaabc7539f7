#pragma once
// Where an export's time goes, frame by frame: the wait for the work turn,
// for the rendered frame, the encoder's video write, the audio and the rest.
// The export worker writes; any thread may read a consistent Snapshot or the
// last 256 frame records. One mutex guards everything except the in-stage
// flag, the current stage and the stage start, which a snapshot reads first
// and without the lock (it may pair a stage with the start of that same
// stage change only). No allocation while a run is measured.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

namespace rmt::exporting {

/// The program frame queue's diagnostic figures as copied after each frame.
/// Only the decode, convert and composite microseconds are shown; the rest
/// are carried as the frame queue gives them.
struct RenderStageCounters {
  uint64_t figure0 = 0;
  uint64_t figure1 = 0;
  uint64_t figure2 = 0;
  uint64_t figure3 = 0;
  uint64_t decodeMicros = 0;
  uint64_t convertMicros = 0;
  uint64_t compositeMicros = 0;
  uint64_t figure4 = 0;
  uint32_t figure5 = 0;
};

class GpuRenderTelemetry {
 public:
  using Clock = std::chrono::steady_clock;
  /// Reads the time; tests drive their own.
  using NowFunction = std::function<Clock::time_point()>;

  enum class Stage : int32_t { Yield = 0, AwaitFrame = 1, Encode = 2, Audio = 3, Other = 4 };
  static constexpr int kStageCount = 5;
  static constexpr size_t kHistorySize = 256;

  /// "yield", "await_frame", "encode", "audio", "other"; "unknown" otherwise.
  static std::string_view StageName(Stage stage);

  struct StageStats {
    uint64_t totalMicros = 0;
    uint64_t count = 0;
    uint32_t lastMicros = 0;
    uint32_t largestMicros = 0;
  };

  struct FrameRecord {
    int64_t frameIndex = 0;
    uint32_t frameMicros = 0;
    uint32_t framesInFlight = 0;
    std::array<uint32_t, 4> stageMicros{};  // stages 0 to 3 within the frame
    uint32_t otherMicros = 0;
  };

  struct Snapshot {
    bool active = false;
    bool running = false;
    int32_t tier = 3;
    uint64_t runMicros = 0;
    uint64_t framesSubmitted = 0;
    uint64_t framesCompleted = 0;
    uint64_t framesEncoded = 0;
    uint64_t encodeOverlaps = 0;
    uint64_t framesEnded = 0;
    std::array<StageStats, kStageCount> stages{};
    bool inStage = false;
    int32_t currentStage = 4;
    uint64_t currentStageMicros = 0;
    uint32_t lastInFlight = 0;
    uint32_t largestInFlight = 0;
    uint32_t frameMicrosMedian = 0;
    uint32_t frameMicrosP95 = 0;
    uint32_t frameMicrosLargest = 0;
    uint32_t awaitFrameMicrosMedian = 0;
    uint32_t awaitFrameMicrosP95 = 0;
    uint32_t awaitFrameMicrosLargest = 0;
    bool renderStagesObserved = false;
    RenderStageCounters renderStageCounters;
    uint64_t historyCount = 0;
    uint64_t convertToYuvMicros = 0;
    uint64_t sendAndDrainMicros = 0;
    uint64_t readbackMicros = 0;
    uint64_t colorConvertMicros = 0;
    uint64_t hardwareUploadMicros = 0;
    uint64_t gpuNv12Conversions = 0;
    uint64_t gpuP010Conversions = 0;

    /// The sum of the five stages' totals.
    uint64_t MeasuredMicros() const;
    /// A stage's share of MeasuredMicros; 0 when nothing was measured.
    double StageFraction(Stage stage) const;
  };

  /// Times one stage from construction to Stop() or destruction, once.
  class ScopedStage {
   public:
    ScopedStage(GpuRenderTelemetry& telemetry, Stage stage);
    ~ScopedStage();
    ScopedStage(const ScopedStage&) = delete;
    ScopedStage& operator=(const ScopedStage&) = delete;
    void Stop();

   private:
    GpuRenderTelemetry& telemetry_;
    Stage stage_;
    Clock::time_point start_;
    bool stopped_ = false;
  };

  /// `now` may be empty for the steady clock.
  explicit GpuRenderTelemetry(NowFunction now = {});
  GpuRenderTelemetry(const GpuRenderTelemetry&) = delete;
  GpuRenderTelemetry& operator=(const GpuRenderTelemetry&) = delete;

  /// Starts measuring a run of the given media work tier; clears all figures.
  void BeginRun(int32_t tier);
  void EndRun();
  void BeginFrame();
  void EndFrame(int64_t frameIndex, uint32_t framesInFlight);

  void EnterStage(Stage stage, Clock::time_point start);
  void LeaveStage();
  /// Adds a sample to a stage without touching the in-stage flag.
  void RecordStage(Stage stage, uint64_t micros);

  void CountFrameSubmitted();
  void CountFrameCompleted();
  void CountFrameEncoded();
  /// Counts an overlap when exactly one frame waits for the encoder while
  /// the next one is being rendered.
  bool CountEncodeOverlapIfActive();
  void RecordEncodeSplit(uint64_t convertToYuvMicros, uint64_t sendAndDrainMicros, uint64_t readbackMicros,
                         uint64_t colorConvertMicros, uint64_t hardwareUploadMicros, bool usedGpuNv12,
                         bool usedGpuP010);
  void ObserveRenderStages(const RenderStageCounters& counters);

  Snapshot Get() const;
  /// The frame records held, oldest first.
  std::vector<FrameRecord> History() const;

 private:
  Clock::time_point Now() const;
  void AddSampleLocked(int stage, uint64_t micros);
  void CloseStage(Stage stage, Clock::time_point start);

  NowFunction now_;

  mutable std::mutex mutex_;
  bool active_ = false;
  bool running_ = false;
  int32_t tier_ = 3;
  Clock::time_point runStart_{};
  Clock::time_point runEnd_{};
  Clock::time_point frameStart_{};
  bool frameOpen_ = false;
  uint64_t framesSubmitted_ = 0;
  uint64_t framesCompleted_ = 0;
  uint64_t framesEncoded_ = 0;
  uint64_t encodeOverlaps_ = 0;
  uint64_t framesEnded_ = 0;
  std::array<StageStats, kStageCount> stages_{};
  std::array<uint32_t, 4> frameStageMicros_{};
  std::array<FrameRecord, kHistorySize> history_{};
  size_t historyNext_ = 0;
  uint64_t historyCount_ = 0;
  uint32_t lastInFlight_ = 0;
  uint32_t largestInFlight_ = 0;
  bool renderStagesObserved_ = false;
  RenderStageCounters renderStageCounters_;
  uint64_t convertToYuvMicros_ = 0;
  uint64_t sendAndDrainMicros_ = 0;
  uint64_t readbackMicros_ = 0;
  uint64_t colorConvertMicros_ = 0;
  uint64_t hardwareUploadMicros_ = 0;
  uint64_t gpuNv12Conversions_ = 0;
  uint64_t gpuP010Conversions_ = 0;

  // Written by the worker when a stage opens; read by Get before it locks.
  std::atomic<bool> inStage_{false};
  std::atomic<int32_t> currentStage_{4};
  std::atomic<int64_t> stageStartTicks_{0};  // Clock ticks since its epoch
};

}  // namespace rmt::exporting
