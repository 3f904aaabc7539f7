// The export queue as the host of its runs.

#include <utility>

#include "reelmint/exporting/export_run.h"

namespace rmt::exporting {

namespace {

class QueueRunHost final : public ExportRunHost {
 public:
  QueueRunHost(ExportQueue& queue, const AudioFeatureAnalysis& analysis)
      : queue_(queue), analysis_(analysis) {}

  const std::atomic<bool>& CancelFlag() const override { return queue_.CancelFlag(); }
  std::shared_ptr<zo::ui::GraphicsDevice> Device() const override { return queue_.Device(); }
  rmt::media::IntermediateCache* Cache() const override { return queue_.Cache(); }
  bool MayRun() const override { return queue_.MayRunWork(); }
  void SetProgress(double progress) override { queue_.SetProgress(progress); }
  void SetElapsedSeconds(double seconds) override { queue_.SetElapsedSeconds(seconds); }
  void SetEstimatedRemainingSeconds(double seconds) override { queue_.SetEstimatedRemainingSeconds(seconds); }

  void PublishStatus(const ExportRunStatus& run) override {
    queue_.UpdateStatus([&run](ExportQueueStatus& status) {
      status.activity = run.activity;
      status.pass = run.pass;
      status.passCount = run.passCount;
      status.hardwareDecoded = run.hardwareDecoded;
      status.hardwareComposited = run.hardwareComposited;
      status.hardwareEncoded = run.hardwareEncoded;
      status.cacheBudgetBytes = run.cacheBudgetBytes;
      status.cacheBytes = run.cacheBytes;
      status.warmedFiles = run.warmedFiles;
      status.warmupSeconds = run.warmupSeconds;
      status.framesPerSecond = run.framesPerSecond;
      status.cpuTimeValid = run.cpuTimeValid;
      status.cpuSeconds = run.cpuSeconds;
      status.cpuLoad = run.cpuLoad;
      status.gpuMemoryValid = run.gpuMemoryValid;
      status.gpuRecommendedWorkingSet = run.gpuRecommendedWorkingSet;
      status.gpuAllocatedAtStart = run.gpuAllocatedAtStart;
      status.gpuPeakAllocated = run.gpuPeakAllocated;
      status.gpuAllocatedGrowth = run.gpuAllocatedGrowth;
    });
  }

  bool PreviewEnabled() const override { return queue_.PreviewEnabled(); }
  void PublishPreviewFrame(const rmt::media::VideoFrame& frame, int64_t frameIndex, int64_t frameCount,
                           int64_t sequenceTicks) override {
    queue_.PublishPreviewFrame(ExportQueue::PreviewFrame{frame, frameIndex, frameCount, sequenceTicks});
  }
  GpuRenderTelemetry* Telemetry() override { return &queue_.Telemetry(); }

  bool PrepareVisualizationFeatures(const ExportRequest& request, const rmt::project::Sequence& sequence,
                                    rmt::engine::FeatureStore& store, std::wstring* message) override {
    return rmt::exporting::PrepareVisualizationFeatures(queue_, request, sequence, store, message, analysis_);
  }

 private:
  ExportQueue& queue_;
  const AudioFeatureAnalysis& analysis_;
};

}  // namespace

ExportQueue::RunFunction MakeExportQueueRun(AudioFeatureAnalysis analysis, ExportRunOptions options) {
  return [analysis = std::move(analysis), options = std::move(options)](ExportRequest request,
                                                                        ExportQueue& queue) {
    QueueRunHost host(queue, analysis);
    return RunExport(std::move(request), host, options);
  };
}

}  // namespace rmt::exporting
