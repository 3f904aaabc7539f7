// The render worker of a program frame queue: takes the newest request,
// plans it, renders it through the queue's render step and publishes the
// result, dropping any request found superseded on the way.

#include <algorithm>
#include <chrono>
#include <limits>

#include "reelmint/engine/compositor_speed_probe.h"
#include "reelmint/engine/decoder_sweep.h"
#include "reelmint/engine/frame_plan_builder.h"
#include "reelmint/engine/plan_adjustments.h"
#include "reelmint/engine/playback_preparation.h"
#include "reelmint/engine/playback_run.h"
#include "reelmint/engine/program_frame_queue.h"
#include "reelmint/engine/program_frame_trace.h"
#include "reelmint/engine/program_plan_renderer.h"
#include "reelmint/engine/program_prefetch.h"
#include "reelmint/engine/render_worker.h"
#include "zo/platform/thread_priority.h"

namespace rmt::engine {

namespace {

constexpr const char* kSequenceMissing = "The requested sequence no longer exists.";
constexpr const char* kNoDevice = "No shared GPU is configured for Program playback.";
constexpr const char* kReadbackFailed = "The composed frame could not be copied from the GPU.";

using Clock = std::chrono::steady_clock;

uint64_t MicrosecondsBetween(Clock::time_point from, Clock::time_point to) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
  return ns > 0 ? static_cast<uint64_t>(ns) / 1000 : 0;
}

}  // namespace

class ProgramFrameQueueWorker {
 public:
  // Built on the worker thread as it starts: the trace directory is read
  // once here.
  explicit ProgramFrameQueueWorker(ProgramFrameQueue& queue)
      : queue_(queue), trace_(ProgramFrameTraceDirectoryFromEnvironment()) {}

  void Run() {
    // Handed over before the thread started; from now on only this thread
    // touches the renderer, and it is destroyed here too.
    renderer_ = std::move(queue_.renderer_);
    for (;;) {
      std::optional<ProgramFrameQueue::RequestValue> request = TakeWork();
      if (!request) break;
      Serve(std::move(*request));
    }
    renderer_.reset();
  }

 private:
  // The configuration copied under the queue mutex with each request.
  struct Config {
    std::shared_ptr<zo::ui::GraphicsDevice> device;
    media::IntermediateCache* intermediateCache = nullptr;
    ProgramFrameWorkload workload = ProgramFrameWorkload::Interactive;
    bool allowLargerPlayerSurface = false;
    uint64_t runDepth = 1;
    media::DecoderPool* decoderPool = nullptr;
    media::FrameCache* frameCache = nullptr;
    FeatureStore* featureStore = nullptr;
    media::CutoutQueue* cutoutQueue = nullptr;
    std::vector<uint64_t> cutoutViewClips;
    uint64_t bypassClipId = 0;
    uint64_t bypassEffectId = 0;
  };

  // Main loop step 1; empty when the queue stops.
  std::optional<ProgramFrameQueue::RequestValue> TakeWork() {
    ProgramFrameQueue& q = queue_;
    std::optional<ProgramFrameQueue::RequestValue> request;
    std::unique_lock lock(q.mutex_);
    for (;;) {
      if (q.stopping_) return std::nullopt;
      if (q.pending_) {
        request = std::move(q.pending_);
        q.pending_.reset();
        q.retry_.reset();
        q.cancelRequested_ = false;
        run_.active = false;  // a playing request starts a new run
        break;
      }
      if (q.retry_) {
        request = std::move(q.retry_);
        q.retry_.reset();
        q.cancelRequested_ = false;
        run_.active = false;
        break;
      }
      if (q.cancelRequested_) {
        run_.active = false;
        q.cancelRequested_ = false;
        continue;
      }
      // The run renders ahead while fewer than its depth of frames wait to
      // be collected; taking frames wakes the worker.
      if (run_.active && q.completed_.size() < q.runDepth_) {
        request = NextRunRequest(run_);
        break;
      }
      q.requestReady_.wait(lock);
    }
    config_.device = q.device_;
    config_.intermediateCache = q.intermediateCache_;
    config_.workload = q.workload_;
    config_.allowLargerPlayerSurface = q.allowLargerPlayerSurface_;
    config_.runDepth = q.runDepth_;
    config_.decoderPool = q.decoderPool_;
    config_.frameCache = q.frameCache_;
    config_.featureStore = q.featureStore_;
    config_.cutoutQueue = q.cutoutQueue_;
    config_.cutoutViewClips = q.cutoutViewClips_;
    config_.bypassClipId = q.bypassClipId_;
    config_.bypassEffectId = q.bypassEffectId_;
    return request;
  }

  void DropSuperseded() {
    queue_.activeRequestId_.store(0, std::memory_order_release);
    queue_.counters_.supersededRequests.fetch_add(1, std::memory_order_relaxed);
  }

  // Main loop steps 2 to 16 for one request.
  void Serve(ProgramFrameQueue::RequestValue request) {
    ProgramFrameQueue& q = queue_;
    const uint64_t id = request.id;

    // Begin.
    const Clock::time_point start = Clock::now();
    ProgramFrameQueue::StageTimings timings;
    RenderTraceTimes traceTimes;
    q.activeRequestId_.store(id, std::memory_order_release);
    if (config_.workload == ProgramFrameWorkload::Interactive) {
      zo::platform::SetCurrentThreadInteractivePriority();
    } else {
      zo::platform::SetCurrentThreadNormalPriority();
    }
    std::string errorText;

    // Plan.
    const project::Sequence* sequence = nullptr;
    if (request.project) {
      sequence = request.project->FindSequence(request.sequenceId);
      if (!sequence) {
        errorText = kSequenceMissing;
        request.plan = ProgramFramePlan{};
        request.plan.sequenceId = request.sequenceId;
        request.plan.time = request.ticks;
        request.plan.requestTag = request.revision;
      } else {
        request.plan =
            BuildProgramFramePlan(*request.project, *sequence, request.ticks, request.useOriginalMedia,
                                  request.softwareDecodeOptimized, request.excludedClipId, true,
                                  config_.featureStore, request.cpuReadback);
        if (request.colorTransfer) request.plan.outputTransfer = *request.colorTransfer;
        ApplyProgramFrameOutputDivisor(request.plan, request.outputDivisor);
        request.plan.requestTag = request.revision;
        MarkPreviewFlags(request.plan);
      }
    }

    // Playback bookkeeping: a playing project request keeps the
    // preparation up to date and advances the run; any other request ends
    // the run.
    if (request.hint.playing && request.project && sequence) {
      std::lock_guard lock(q.mutex_);
      if (q.preparation_.requestId == id && q.preparationStepTicks_ == 0) {
        const long long step = PreparationStepTicks(sequence->Fields().frameRate);
        q.preparationStepTicks_ = step;
        q.preparation_.targetTicks = PlaybackPreparationTarget(q.preparation_.startTicks, step, request.hint,
                                                               config_.runDepth, sequence->Duration());
      }
    }
    AdvancePlaybackRun(run_, request, sequence, config_.runDepth);

    // Supersession check 1.
    const Clock::time_point planned = Clock::now();
    if (q.IsSuperseded(id)) {
      DropSuperseded();
      return;
    }

    // Preview overrides.
    if (ApplyRequestPreviewToPlan(request.previewEffect, request.previewClipIds, request.titleAnimation,
                                  request.titleAnimationClipId, request.plan)) {
      if (request.plan.previewLook) ResolvePreviewLookTargets(request.plan);
      ApplyPreviewTitleAnimation(request.plan);
    }

    // Hold span, reported with the picture.
    const std::optional<PlayerHoldSpan> hold = PlayerHoldSpanOf(request.plan, 0);

    // Device.
    if (config_.device != configuredDevice_) {
      q.CancelPrefetch(false);  // decoders of the old device are not parked
      renderer_->ConfigureDevice(config_.device);
      configuredDevice_ = config_.device;
      probeDone_ = false;
    }
    const bool referenceGraphics = q.referenceGraphics_.load(std::memory_order_relaxed);

    // Speed probe.
    if (config_.workload == ProgramFrameWorkload::Batch && configuredDevice_ && !probeDone_) {
      RunSpeedProbe();
      probeDone_ = true;
    }
    ++serial_;

    // Prefetch hand-over.
    if (request.hint.playing) {
      HandOverPrefetch(request);
    } else {
      q.CancelPrefetch(true);
    }

    // Render.
    const Clock::time_point prepared = Clock::now();
    ProgramFrameQueue::Completed completed;
    completed.id = id;
    completed.sequenceId = request.plan.sequenceId;
    completed.ticks = request.plan.time;
    completed.revision = request.plan.requestTag;
    completed.timelinePreviewUsed = request.timelinePreviewUsed;
    const long long frameDuration = ProgramFrameDurationTicks(request.plan.frameRate);

    if (!errorText.empty()) {
      completed.error = std::move(errorText);
    } else if (!configuredDevice_) {
      completed.error = kNoDevice;
    } else if (!request.plan.layers.empty() || request.alwaysComposite) {
      WorkerRenderEnvironment env;
      env.request = &request;
      env.queue = &q;
      env.device = configuredDevice_;
      env.intermediateCache = config_.intermediateCache;
      env.decoderPool = config_.decoderPool;
      env.frameCache = config_.frameCache;
      env.cutoutQueue = config_.cutoutQueue;
      env.workload = config_.workload;
      env.allowLargerPlayerSurface = config_.allowLargerPlayerSurface;
      env.referenceGraphics = referenceGraphics;
      env.allowProvisionalComposite = true;
      env.serial = serial_;
      env.timings = &timings;
      env.isSuperseded = [&q, id] { return q.IsSuperseded(id); };
      if (trace_.Enabled()) env.traceTimes = &traceTimes;

      RenderedPlan result = renderer_->RenderPlan(request.plan, request.alwaysComposite, false, env);
      if (result.frame && result.provisional && !result.superseded && !q.IsSuperseded(id)) {
        ProgramFrameQueue::Completed early;
        early.id = id;
        early.sequenceId = request.plan.sequenceId;
        early.ticks = request.plan.time;
        early.revision = request.plan.requestTag;
        early.frame = *result.frame;
        early.frame->duration = frameDuration;
        early.hardwareDecoded = result.hardwareDecoded;
        early.presentable = result.presentable;
        early.issues = result.issues;
        q.PublishProvisional(std::move(early));
        env.allowProvisionalComposite = false;
        result = renderer_->RenderPlan(request.plan, request.alwaysComposite, false, env);
      }
      if (result.superseded || q.IsSuperseded(id)) {
        DropSuperseded();
        return;
      }
      if (result.frame && request.cpuReadback) {
        std::vector<uint8_t> pixels;
        if (renderer_->ReadBgra8(configuredDevice_, *result.frame, pixels)) {
          result.frame->pixels = std::make_shared<std::vector<uint8_t>>(std::move(pixels));
          result.frame->rowBytes = static_cast<int64_t>(result.frame->width) * 4;
        } else {
          result.frame.reset();
          if (result.error.empty()) result.error = kReadbackFailed;
        }
      }
      if (q.IsSuperseded(id)) {
        DropSuperseded();
        return;
      }
      if (result.provisionalAnswer) {
        ProgramFrameQueue::RequestValue copy = request;
        copy.followUpPass = true;
        std::lock_guard lock(q.mutex_);
        if (!q.pending_) q.retry_ = std::move(copy);  // a newer request wins
      }
      completed.frame = std::move(result.frame);
      // The composed picture lasts one frame of the sequence.
      if (completed.frame) completed.frame->duration = frameDuration;
      completed.followUp = result.provisionalAnswer;
      if (hold) {
        completed.holdStart = hold->start;
        completed.holdEnd = hold->end;
      }
      completed.hardwareDecoded = result.hardwareDecoded;
      completed.presentable = result.presentable;
      completed.issues = std::move(result.issues);
      completed.error = std::move(result.error);
    }

    // Retire.
    const Clock::time_point rendered = Clock::now();
    RetirePrimaryDecoders(config_.decoderPool);
    renderer_->RetireUnused(serial_, q.counters_);
    const Clock::time_point retired = Clock::now();
    const Clock::time_point end = retired;

    completed.openUs = timings.openUs;
    completed.decodeUs = timings.decodeUs;
    completed.convertUs = timings.convertUs;
    completed.compositeUs = timings.compositeUs;
    completed.planUs = MicrosecondsBetween(start, planned);
    completed.prepareUs = MicrosecondsBetween(planned, prepared);
    completed.renderUs = MicrosecondsBetween(prepared, rendered);
    completed.retireUs = MicrosecondsBetween(rendered, retired);
    completed.totalUs = MicrosecondsBetween(start, end);

    // Trace.
    if (trace_.Enabled() && request.hint.playing) WriteTraceRow(request.plan, completed, timings, traceTimes);

    // Publish.
    q.PublishStageTimings(timings, completed.totalUs);
    {
      std::lock_guard lock(q.mutex_);
      q.activeRequestId_.store(0, std::memory_order_release);
      if (q.IsSuperseded(id)) {
        q.counters_.supersededRequests.fetch_add(1, std::memory_order_relaxed);
        return;
      }
      q.UpdatePreparationOnPublishLocked(completed);
      q.completed_.push_back(std::move(completed));
    }
    q.completedReady_.notify_all();
  }

  void WriteTraceRow(const ProgramFramePlan& plan, const ProgramFrameQueue::Completed& completed,
                     const ProgramFrameQueue::StageTimings& timings, const RenderTraceTimes& traceTimes) {
    ProgramFrameTraceRow row;
    row.sequence = completed.sequenceId;
    row.ticks = completed.ticks;
    row.width = plan.renderWidth;
    row.height = plan.renderHeight;
    row.layers = plan.layers.size();
    row.player = completed.presentable;
    row.hardware = completed.hardwareDecoded;
    row.preview = completed.timelinePreviewUsed;
    row.openUs = timings.openUs;
    row.decodeUs = timings.decodeUs;
    row.convertUs = timings.convertUs;
    row.compositeUs = timings.compositeUs;
    row.planUs = completed.planUs;
    row.prepareUs = completed.prepareUs;
    row.renderUs = completed.renderUs;
    row.retireUs = completed.retireUs;
    row.totalUs = completed.totalUs;
    row.graphicRasters = queue_.counters_.graphicRasterizes.load(std::memory_order_relaxed);
    row.titleRasters = queue_.counters_.titleRasterizes.load(std::memory_order_relaxed);
    row.shapeCounters = renderer_->GraphicShapeCounters();
    row.graphicUs = traceTimes.graphicUs;
    row.titleUs = traceTimes.titleUs;
    row.maskUs = traceTimes.maskUs;
    row.seeks = timings.seeks;
    row.decodedFrames = timings.decodedFrames;
    trace_.Write(row);
  }

  // Primary decoders this request did not use leave the map: one whose file
  // another clip's decoder also reads goes to deferred retirement, an open
  // one is parked in the decoder pool, the rest are closed here.
  void RetirePrimaryDecoders(media::DecoderPool* pool) {
    LayerDecoderMap* primary = renderer_->PrimaryDecoders();
    if (primary == nullptr) return;
    ProgramFrameQueue::DecoderList retiring;
    SweepUnusedPrimaryDecoders(*primary, serial_, pool, configuredDevice_.get(), retiring);
    if (!retiring.empty()) queue_.DeferDecoderRetirement(retiring);
  }

  // Adopts the decoders the prefetch thread primed for this plan's clips
  // and tells it where playback goes next.
  void HandOverPrefetch(const ProgramFrameQueue::RequestValue& request) {
    ProgramFrameQueue& q = queue_;
    LayerDecoderMap* primary = renderer_->PrimaryDecoders();
    std::vector<uint64_t> clipIds;
    CollectPlanSourceClips(request.plan, clipIds);
    ProgramFrameQueue::DecoderList leftovers = q.TakePrefetchedDecoders(clipIds);
    for (std::unique_ptr<LayerDecoderState>& decoder : leftovers) {
      if (primary == nullptr || primary->count(decoder->key) != 0) continue;
      decoder->lastUsed = serial_;
      const uint64_t key = decoder->key;
      (*primary)[key] = std::move(decoder);
      q.counters_.prefetchAdoptions.fetch_add(1, std::memory_order_relaxed);
    }
    std::erase(leftovers, nullptr);
    q.DeferDecoderRetirement(leftovers);  // what it cannot take is destroyed here
    if (!request.project || primary == nullptr) return;

    ProgramFrameQueue::PrefetchWork work;
    work.project = request.project;
    work.sequenceId = request.sequenceId;
    work.time = request.ticks;
    work.useOriginalMedia = request.useOriginalMedia;
    work.exportReview = request.softwareDecodeOptimized;
    work.hint = request.hint;
    work.outputDivisor = request.outputDivisor;
    for (const auto& [key, decoder] : *primary) {
      if (decoder == nullptr || !decoder->decoder.IsOpen()) continue;
      work.positions.push_back({key, decoder->path, decoder->position, decoder->retainUntil, request.ticks});
    }
    // The map's order is arbitrary; by key the first covering decoder is
    // always the same one.
    std::sort(work.positions.begin(), work.positions.end(),
              [](const auto& a, const auto& b) { return a.key < b.key; });
    q.PostPrefetchWork(std::move(work));
  }

  // Measures the frame compositor on the configured device, unless this
  // device was measured before in this process (by any queue).
  void RunSpeedProbe() {
    gfx::VideoCompositor* compositor = renderer_->FrameCompositor();
    if (compositor == nullptr) return;
    const std::shared_ptr<zo::ui::GraphicsDevice> device = configuredDevice_;
    ProbeCompositorSpeedOnce(device, [&]() -> std::optional<double> {
      if (queue_.speedProbe_) return queue_.speedProbe_(*compositor, device);
      return MeasureCompositorSpeedRatio(*compositor, device);
    });
  }

  // Cutout view output and the preview-bypass effect, per layer.
  void MarkPreviewFlags(ProgramFramePlan& plan) const {
    if (config_.cutoutViewClips.empty() && config_.bypassEffectId == 0) return;
    for (ProgramVideoLayerPlan& layer : plan.layers) {
      const uint64_t clipId = layer.clip.id;
      if (std::find(config_.cutoutViewClips.begin(), config_.cutoutViewClips.end(), clipId) !=
          config_.cutoutViewClips.end()) {
        layer.effectPreviewFlags.honorPreviewView = true;
      }
      if (config_.bypassEffectId != 0 && clipId == config_.bypassClipId) {
        layer.effectPreviewFlags.hiddenEffectId = config_.bypassEffectId;
      }
    }
  }

  ProgramFrameQueue& queue_;
  std::unique_ptr<ProgramPlanRenderer> renderer_;
  Config config_;
  std::shared_ptr<zo::ui::GraphicsDevice> configuredDevice_;
  uint64_t serial_ = 0;
  bool probeDone_ = false;  // the speed probe ran for configuredDevice_
  PlaybackRunState run_;
  ProgramFrameTrace trace_;
};

void ProgramFrameQueue::WorkerMain() {
  ProgramFrameQueueWorker worker(*this);
  worker.Run();
}

}  // namespace rmt::engine
