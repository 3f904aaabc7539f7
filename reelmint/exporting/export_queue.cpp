#include "reelmint/exporting/export_queue.h"

#include <utility>

#include "reelmint/exporting/export_request.h"
#include "zo/platform/thread_priority.h"

namespace rmt::exporting {
namespace {

ExportQueue::Completed RunUnavailable(ExportRequest request, ExportQueue&) {
  ExportQueue::Completed record;
  record.outputPath = std::move(request.outputPath);
  record.error = ExportQueue::kRunUnavailable;
  return record;
}

}  // namespace

ExportQueue::ExportQueue(RunFunction run) : run_(run ? std::move(run) : RunFunction(RunUnavailable)) {
  worker_ = std::thread([this] { WorkerMain(); });
}

ExportQueue::~ExportQueue() {
  cancel_.store(true);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    pending_.reset();
  }
  workSignal_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void ExportQueue::Configure(std::shared_ptr<zo::ui::GraphicsDevice> device,
                            rmt::media::IntermediateCache* cache) {
  std::lock_guard<std::mutex> lock(mutex_);
  device_ = std::move(device);
  cache_ = cache;
}

void ExportQueue::SetWorkGovernor(rmt::media::MediaWorkGovernor* governor, rmt::media::MediaWorkTier tier) {
  std::lock_guard<std::mutex> lock(mutex_);
  rmt::media::MediaWorkGovernor* oldGovernor = governor_.load();
  const rmt::media::MediaWorkTier oldTier = tier_.load();
  if (oldGovernor == governor && oldTier == tier) return;
  // The worker registers and withdraws its want under this lock too, so a
  // run sees either the old pair or the new one, never half of each.
  if (running_.load()) {
    if (oldGovernor != nullptr) oldGovernor->SetWants(oldTier, false);
    tier_.store(tier);
    governor_.store(governor);
    if (governor != nullptr) governor->SetWants(tier, true);
  } else {
    tier_.store(tier);
    governor_.store(governor);
  }
}

bool ExportQueue::Start(ExportRequest request) {
  if (request.sequenceId == 0 || request.outputPath.empty()) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stop_ || running_.load() || pending_) return false;
    cancel_.store(false);
    progress_.store(0);
    elapsedSeconds_.store(0);
    remainingSeconds_.store(0);
    preview_.reset();
    previewCounter_.store(0);
    status_ = ExportQueueStatus{};
    status_.pass = 1;
    // The run corrects the count once it knows about loudness and audio.
    status_.passCount =
        request.videoRateControl == rmt::media::VideoRateControl::TwoPassVariable && !request.exportAsSequence
            ? 2
            : 1;
    pending_ = std::make_unique<ExportRequest>(std::move(request));
  }
  workSignal_.notify_all();
  return true;
}

void ExportQueue::Cancel() { cancel_.store(true); }

void ExportQueue::WaitUntilIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  idleSignal_.wait(lock, [this] { return !pending_ && !running_.load(); });
}

bool ExportQueue::Running() const { return running_.load(std::memory_order_acquire); }
double ExportQueue::Progress() const { return progress_.load(std::memory_order_acquire); }
double ExportQueue::ElapsedSeconds() const { return elapsedSeconds_.load(std::memory_order_acquire); }
double ExportQueue::EstimatedRemainingSeconds() const {
  return remainingSeconds_.load(std::memory_order_acquire);
}

ExportQueueStatus ExportQueue::Status() const {
  std::lock_guard<std::mutex> lock(mutex_);
  ExportQueueStatus copy = status_;
  copy.telemetry = telemetry_.Get();
  return copy;
}

void ExportQueue::SetPreviewEnabled(bool enabled) {
  previewEnabled_.store(enabled);
  if (enabled) return;
  std::lock_guard<std::mutex> lock(mutex_);
  preview_.reset();
}

std::optional<ExportQueue::PreviewFrame> ExportQueue::TakePreviewFrame() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::optional<PreviewFrame> out = std::move(preview_);
  preview_.reset();
  return out;
}

std::vector<ExportQueue::Completed> ExportQueue::TakeCompleted() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Completed> out = std::move(completed_);
  completed_.clear();
  return out;
}

bool ExportQueue::CancelRequested() const { return cancel_.load(std::memory_order_acquire); }
bool ExportQueue::PreviewEnabled() const { return previewEnabled_.load(std::memory_order_acquire); }
uint64_t ExportQueue::PreviewCounter() const { return previewCounter_.load(std::memory_order_acquire); }
void ExportQueue::SetProgress(double progress) { progress_.store(progress); }
void ExportQueue::SetElapsedSeconds(double seconds) { elapsedSeconds_.store(seconds); }
void ExportQueue::SetEstimatedRemainingSeconds(double seconds) { remainingSeconds_.store(seconds); }

std::shared_ptr<zo::ui::GraphicsDevice> ExportQueue::Device() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return device_;
}

rmt::media::IntermediateCache* ExportQueue::Cache() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cache_;
}

bool ExportQueue::MayRunWork() const {
  const rmt::media::MediaWorkGovernor* governor = governor_.load(std::memory_order_acquire);
  return governor == nullptr || governor->MayRun(tier_.load(std::memory_order_acquire));
}

void ExportQueue::UpdateStatus(const std::function<void(ExportQueueStatus&)>& change) {
  std::lock_guard<std::mutex> lock(mutex_);
  change(status_);
}

void ExportQueue::PublishPreviewFrame(PreviewFrame frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!previewEnabled_.load()) return;
  preview_ = std::move(frame);
  previewCounter_.fetch_add(1);
}

ExportQueue::MissingFrame ExportQueue::MissingFrameOutcome(uint64_t requestId, bool cancelRequested) {
  if (requestId == 0) return {false, "The export frame could not be requested."};
  if (cancelRequested) return {true, "Export canceled."};
  return {false, "The export compositor returned no frame."};
}

void ExportQueue::WorkerMain() {
  zo::platform::SetCurrentThreadNormalPriority();
  for (;;) {
    std::unique_ptr<ExportRequest> request;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      workSignal_.wait(lock, [this] { return stop_ || pending_ != nullptr; });
      if (stop_) return;
      request = std::move(pending_);
      running_.store(true);
      if (rmt::media::MediaWorkGovernor* governor = governor_.load()) governor->SetWants(tier_.load(), true);
    }

    telemetry_.BeginRun(static_cast<int32_t>(tier_.load()));
    Completed record = run_(std::move(*request), *this);
    request.reset();
    telemetry_.EndRun();

    progress_.store(record.ok ? 1.0 : 0.0);
    elapsedSeconds_.store(record.elapsedSeconds);
    remainingSeconds_.store(0);
    {
      // Clearing `running` together with the append means a caller that
      // sees the queue idle always finds the record.
      std::lock_guard<std::mutex> lock(mutex_);
      if (rmt::media::MediaWorkGovernor* governor = governor_.load()) governor->SetWants(tier_.load(), false);
      running_.store(false);
      completed_.push_back(std::move(record));
    }
    idleSignal_.notify_all();
  }
}

}  // namespace rmt::exporting
