#include "reelmint/exporting/gpu_render_telemetry.h"

#include <algorithm>
#include <limits>

namespace rmt::exporting {
namespace {

constexpr uint32_t kMaxMicros32 = std::numeric_limits<uint32_t>::max();

uint64_t MicrosBetween(GpuRenderTelemetry::Clock::time_point from, GpuRenderTelemetry::Clock::time_point to) {
  if (to <= from) return 0;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(to - from).count());
}

uint32_t Cap32(uint64_t micros) { return static_cast<uint32_t>(std::min<uint64_t>(micros, kMaxMicros32)); }

// Median (lower middle plus half the gap, rounded down, for an even count),
// 95th percentile (1-based rank ceil(95n/100)) and largest of `values`.
void Percentiles(std::vector<uint32_t>& values, uint32_t& median, uint32_t& p95, uint32_t& largest) {
  median = p95 = largest = 0;
  const size_t n = values.size();
  if (n == 0) return;
  std::sort(values.begin(), values.end());
  if (n % 2 == 1) {
    median = values[n / 2];
  } else {
    const uint32_t low = values[n / 2 - 1];
    const uint32_t high = values[n / 2];
    median = low + (high - low) / 2;
  }
  const size_t rank = std::min(n, (95 * n + 99) / 100);
  p95 = values[rank - 1];
  largest = values.back();
}

}  // namespace

std::string_view GpuRenderTelemetry::StageName(Stage stage) {
  switch (stage) {
    case Stage::Yield:
      return "yield";
    case Stage::AwaitFrame:
      return "await_frame";
    case Stage::Encode:
      return "encode";
    case Stage::Audio:
      return "audio";
    case Stage::Other:
      return "other";
  }
  return "unknown";
}

uint64_t GpuRenderTelemetry::Snapshot::MeasuredMicros() const {
  uint64_t sum = 0;
  for (const StageStats& s : stages) sum += s.totalMicros;
  return sum;
}

double GpuRenderTelemetry::Snapshot::StageFraction(Stage stage) const {
  const int index = static_cast<int>(stage);
  if (index < 0 || index >= kStageCount) return 0;
  const uint64_t sum = MeasuredMicros();
  if (sum == 0) return 0;
  return static_cast<double>(stages[static_cast<size_t>(index)].totalMicros) / static_cast<double>(sum);
}

GpuRenderTelemetry::ScopedStage::ScopedStage(GpuRenderTelemetry& telemetry, Stage stage)
    : telemetry_(telemetry), stage_(stage), start_(telemetry.Now()) {
  telemetry_.EnterStage(stage_, start_);
}

GpuRenderTelemetry::ScopedStage::~ScopedStage() { Stop(); }

void GpuRenderTelemetry::ScopedStage::Stop() {
  if (stopped_) return;
  stopped_ = true;
  telemetry_.LeaveStage();
  telemetry_.CloseStage(stage_, start_);
}

GpuRenderTelemetry::GpuRenderTelemetry(NowFunction now) : now_(std::move(now)) {}

GpuRenderTelemetry::Clock::time_point GpuRenderTelemetry::Now() const { return now_ ? now_() : Clock::now(); }

void GpuRenderTelemetry::BeginRun(int32_t tier) {
  inStage_.store(false);
  const Clock::time_point now = Now();
  std::lock_guard<std::mutex> lock(mutex_);
  active_ = true;
  running_ = true;
  tier_ = tier;
  runStart_ = runEnd_ = frameStart_ = now;
  frameOpen_ = false;
  framesSubmitted_ = framesCompleted_ = framesEncoded_ = encodeOverlaps_ = framesEnded_ = 0;
  stages_ = {};
  frameStageMicros_ = {};
  historyNext_ = 0;
  historyCount_ = 0;
  lastInFlight_ = largestInFlight_ = 0;
  renderStagesObserved_ = false;
  renderStageCounters_ = {};
  convertToYuvMicros_ = sendAndDrainMicros_ = readbackMicros_ = colorConvertMicros_ = hardwareUploadMicros_ =
      0;
  gpuNv12Conversions_ = gpuP010Conversions_ = 0;
}

void GpuRenderTelemetry::EndRun() {
  inStage_.store(false);
  const Clock::time_point now = Now();
  std::lock_guard<std::mutex> lock(mutex_);
  if (!running_) return;
  running_ = false;
  frameOpen_ = false;
  runEnd_ = now;
}

void GpuRenderTelemetry::BeginFrame() {
  const Clock::time_point now = Now();
  std::lock_guard<std::mutex> lock(mutex_);
  frameStart_ = now;
  frameOpen_ = true;
  frameStageMicros_ = {};
}

void GpuRenderTelemetry::AddSampleLocked(int stage, uint64_t micros) {
  StageStats& s = stages_[static_cast<size_t>(stage)];
  s.totalMicros += micros;
  s.count += 1;
  s.lastMicros = Cap32(micros);
  s.largestMicros = std::max(s.largestMicros, s.lastMicros);
}

void GpuRenderTelemetry::EndFrame(int64_t frameIndex, uint32_t framesInFlight) {
  const Clock::time_point now = Now();
  std::lock_guard<std::mutex> lock(mutex_);
  if (!frameOpen_) return;
  frameOpen_ = false;
  const uint64_t frameMicros = MicrosBetween(frameStart_, now);
  uint64_t staged = 0;
  for (uint32_t m : frameStageMicros_) staged += m;
  const uint64_t other = frameMicros > staged ? frameMicros - staged : 0;
  AddSampleLocked(static_cast<int>(Stage::Other), other);
  lastInFlight_ = framesInFlight;
  largestInFlight_ = std::max(largestInFlight_, framesInFlight);
  FrameRecord& record = history_[historyNext_];
  record.frameIndex = frameIndex;
  record.frameMicros = Cap32(frameMicros);
  record.framesInFlight = framesInFlight;
  record.stageMicros = frameStageMicros_;
  record.otherMicros = Cap32(other);
  historyNext_ = (historyNext_ + 1) % kHistorySize;
  historyCount_ = std::min<uint64_t>(historyCount_ + 1, kHistorySize);
  framesEnded_ += 1;
  frameStageMicros_ = {};
}

void GpuRenderTelemetry::EnterStage(Stage stage, Clock::time_point start) {
  currentStage_.store(static_cast<int32_t>(stage));
  stageStartTicks_.store(static_cast<int64_t>(start.time_since_epoch().count()));
  inStage_.store(true);
}

void GpuRenderTelemetry::LeaveStage() { inStage_.store(false); }

void GpuRenderTelemetry::RecordStage(Stage stage, uint64_t micros) {
  const int index = static_cast<int>(stage);
  if (index < 0 || index >= kStageCount) return;
  std::lock_guard<std::mutex> lock(mutex_);
  AddSampleLocked(index, micros);
}

void GpuRenderTelemetry::CloseStage(Stage stage, Clock::time_point start) {
  const int index = static_cast<int>(stage);
  if (index < 0 || index > 3) return;  // "other" is what EndFrame leaves over
  const uint64_t micros = MicrosBetween(start, Now());
  std::lock_guard<std::mutex> lock(mutex_);
  AddSampleLocked(index, micros);
  uint32_t& inFrame = frameStageMicros_[static_cast<size_t>(index)];
  inFrame = Cap32(static_cast<uint64_t>(inFrame) + stages_[static_cast<size_t>(index)].lastMicros);
}

void GpuRenderTelemetry::CountFrameSubmitted() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++framesSubmitted_;
}

void GpuRenderTelemetry::CountFrameCompleted() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++framesCompleted_;
}

void GpuRenderTelemetry::CountFrameEncoded() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++framesEncoded_;
}

bool GpuRenderTelemetry::CountEncodeOverlapIfActive() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (framesCompleted_ != framesEncoded_ + 1 || framesSubmitted_ != framesCompleted_ + 1) return false;
  ++encodeOverlaps_;
  return true;
}

void GpuRenderTelemetry::RecordEncodeSplit(uint64_t convertToYuvMicros, uint64_t sendAndDrainMicros,
                                           uint64_t readbackMicros, uint64_t colorConvertMicros,
                                           uint64_t hardwareUploadMicros, bool usedGpuNv12,
                                           bool usedGpuP010) {
  std::lock_guard<std::mutex> lock(mutex_);
  convertToYuvMicros_ += convertToYuvMicros;
  sendAndDrainMicros_ += sendAndDrainMicros;
  readbackMicros_ += readbackMicros;
  colorConvertMicros_ += colorConvertMicros;
  hardwareUploadMicros_ += hardwareUploadMicros;
  if (usedGpuNv12) ++gpuNv12Conversions_;
  if (usedGpuP010) ++gpuP010Conversions_;
}

void GpuRenderTelemetry::ObserveRenderStages(const RenderStageCounters& counters) {
  std::lock_guard<std::mutex> lock(mutex_);
  renderStagesObserved_ = true;
  renderStageCounters_ = counters;
}

GpuRenderTelemetry::Snapshot GpuRenderTelemetry::Get() const {
  const bool inStage = inStage_.load(std::memory_order_acquire);
  const int32_t stage = currentStage_.load(std::memory_order_acquire);
  const Clock::time_point stageStart{Clock::duration(stageStartTicks_.load(std::memory_order_acquire))};
  const Clock::time_point now = Now();

  Snapshot s;
  std::vector<uint32_t> frameMicros;
  std::vector<uint32_t> awaitMicros;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    s.active = active_;
    s.running = running_;
    s.tier = tier_;
    if (active_) s.runMicros = MicrosBetween(runStart_, running_ ? now : runEnd_);
    s.framesSubmitted = framesSubmitted_;
    s.framesCompleted = framesCompleted_;
    s.framesEncoded = framesEncoded_;
    s.encodeOverlaps = encodeOverlaps_;
    s.framesEnded = framesEnded_;
    s.stages = stages_;
    s.lastInFlight = lastInFlight_;
    s.largestInFlight = largestInFlight_;
    s.renderStagesObserved = renderStagesObserved_;
    s.renderStageCounters = renderStageCounters_;
    s.historyCount = historyCount_;
    s.convertToYuvMicros = convertToYuvMicros_;
    s.sendAndDrainMicros = sendAndDrainMicros_;
    s.readbackMicros = readbackMicros_;
    s.colorConvertMicros = colorConvertMicros_;
    s.hardwareUploadMicros = hardwareUploadMicros_;
    s.gpuNv12Conversions = gpuNv12Conversions_;
    s.gpuP010Conversions = gpuP010Conversions_;
    frameMicros.reserve(historyCount_);
    awaitMicros.reserve(historyCount_);
    for (uint64_t i = 0; i < historyCount_; ++i) {
      const FrameRecord& r = history_[(historyNext_ + kHistorySize + i - historyCount_) % kHistorySize];
      frameMicros.push_back(r.frameMicros);
      awaitMicros.push_back(r.stageMicros[static_cast<size_t>(Stage::AwaitFrame)]);
    }
  }
  s.inStage = inStage;
  if (stage >= 0 && stage < kStageCount) s.currentStage = stage;
  s.currentStageMicros = inStage ? MicrosBetween(stageStart, now) : 0;
  Percentiles(frameMicros, s.frameMicrosMedian, s.frameMicrosP95, s.frameMicrosLargest);
  Percentiles(awaitMicros, s.awaitFrameMicrosMedian, s.awaitFrameMicrosP95, s.awaitFrameMicrosLargest);
  return s;
}

std::vector<GpuRenderTelemetry::FrameRecord> GpuRenderTelemetry::History() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<FrameRecord> out;
  out.reserve(historyCount_);
  for (uint64_t i = 0; i < historyCount_; ++i)
    out.push_back(history_[(historyNext_ + kHistorySize + i - historyCount_) % kHistorySize]);
  return out;
}

}  // namespace rmt::exporting
