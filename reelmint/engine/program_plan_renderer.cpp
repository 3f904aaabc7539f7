#include "reelmint/engine/program_plan_renderer.h"

#include <cstring>
#include <limits>

#include "reelmint/engine/clip_plates.h"
#include "reelmint/engine/decoded_layer.h"
#include "reelmint/engine/decoder_sweep.h"
#include "reelmint/engine/layer_decoding.h"
#include "reelmint/engine/layer_effect_builder.h"
#include "reelmint/engine/plan_renderer_compositor.h"
#include "reelmint/engine/program_prefetch.h"
#include "reelmint/engine/slow_shutter_layer.h"
#include "reelmint/engine/smart_transition_service.h"
#include "reelmint/engine/title_requests_pictures.h"
#include "reelmint/gfx/title_fonts.h"
#include "reelmint/gfx/video_compositor.h"
#include "reelmint/media/graphics_surface_device.h"
#include "reelmint/media/video_frame.h"
#include "zo/ui/graphics_device.h"

namespace rmt::engine {

namespace {

// Media layers decoded with the worker's own decoder maps.
class DecodingLayerSource final : public VideoLayerSource {
 public:
  void Reset(std::shared_ptr<zo::ui::GraphicsDevice> device) {
    device_ = std::move(device);
    surfaces_ = device_ ? media::MakeGraphicsSurfaceDevice(device_) : nullptr;
    decoders_.clear();
    alternateDecoders_.clear();
    exposureDecoders_.clear();
    blendDecoders_.clear();
  }

  // What the next DecodeLayer calls belong to.
  void Begin(const ProgramFramePlan& topPlan, WorkerRenderEnvironment& environment) {
    topPlan_ = &topPlan;
    environment_ = &environment;
    if (environment.request != nullptr && environment.request->revision != lastRevision_) {
      // The document changed: regenerated optimized media may decode now.
      ClearOriginalFallback({&decoders_, &alternateDecoders_, &exposureDecoders_, &blendDecoders_});
      lastRevision_ = environment.request->revision;
    }
    planClipIds_.clear();
    CollectPlanSourceClips(topPlan, planClipIds_);
  }

  VideoLayerPicture DecodeLayer(const ProgramFramePlan& plan, const ProgramVideoLayerPlan& layer,
                                const PlanRenderRequest& request, bool alternateDecoders, int32_t) override {
    VideoLayerPicture picture;
    if (topPlan_ == nullptr || environment_ == nullptr) {
      picture.error = "The layer decoder was used outside a render.";
      return picture;
    }
    const DecodedLayerRequest decodeRequest = MakeDecodeRequest(request, alternateDecoders);
    const DecodedLayerServices services = MakeServices();
    LayerConversionContext context;  // frames keep their decoded size
    context.time = plan.time;
    LayerDecodeTimings timings;
    DecodedLayerCounters counters;
    DecodedLayerOutcome outcome =
        DecodeVideoLayerStep(*topPlan_, plan, layer, alternateDecoders ? alternateDecoders_ : decoders_,
                             decodeRequest, services, context, timings, counters);
    AddTimings(timings);
    if (environment_->queue != nullptr) {
      constexpr auto relaxed = std::memory_order_relaxed;
      ProgramFrameQueue::Counters& queueCounters = environment_->queue->counters();
      queueCounters.coarseWanted.fetch_add(counters.coarseWanted, relaxed);
      queueCounters.coarseEligible.fetch_add(counters.coarseEligible, relaxed);
      queueCounters.coarseAnswers.fetch_add(counters.coarseAnswers, relaxed);
      queueCounters.prefetchMisses.fetch_add(counters.prefetchMisses, relaxed);
    }
    picture.frame = std::move(outcome.frame);
    picture.hardwareDecoded = outcome.hardwareDecoded;
    picture.provisional = outcome.provisional;
    picture.provisionalAnswer = outcome.provisionalAnswer;
    picture.superseded = outcome.superseded;
    picture.error = outcome.issue ? outcome.issue->detail : outcome.error;
    if (picture.error.empty() && !picture.frame && !picture.superseded && !outcome.skipped) {
      picture.error = "The layer's media could not be decoded.";
    }
    return picture;
  }

  VideoLayerExposures DecodeExposures(const ProgramVideoLayerPlan& layer, const std::vector<long long>& sampleTimes,
                                      const media::VideoFrame& frame, gfx::CompositeLayer& composite,
                                      const PlanRenderRequest& request) override {
    VideoLayerExposures exposures;
    if (topPlan_ == nullptr || environment_ == nullptr) return exposures;
    LayerConversionContext context;  // frames keep their decoded size
    LayerDecodeTimings timings;
    const ExposureOutcome outcome =
        CollectSlowShutterExposures(layer, sampleTimes, frame, composite, exposureDecoders_,
                                    MakeDecodeRequest(request, false), MakeServices(), context, timings);
    AddTimings(timings);
    exposures.superseded = outcome.superseded;
    exposures.hardwareDecoded = outcome.hardwareDecoded;
    return exposures;
  }

  VideoLayerBlend DecodeBlendFrame(const ProgramFramePlan& plan, const ProgramVideoLayerPlan& layer,
                                   const media::VideoFrame& frame, const PlanRenderRequest& request) override {
    VideoLayerBlend blend;
    if (topPlan_ == nullptr || environment_ == nullptr) return blend;
    LayerConversionContext context;  // frames keep their decoded size
    context.time = plan.time;
    LayerDecodeTimings timings;
    BlendOutcome outcome = engine::DecodeBlendFrame(layer, frame, blendDecoders_, MakeDecodeRequest(request, false),
                                                    MakeServices(), context, timings);
    AddTimings(timings);
    blend.superseded = outcome.superseded;
    if (outcome.blend) {
      blend.next = std::move(outcome.blend->next);
      blend.weight = outcome.blend->weight;
      blend.hardwareDecoded = outcome.blend->hardwareDecoded;
    }
    return blend;
  }

  // Decoders this request did not use, other than the primary ones (the
  // worker sweeps those through PrimaryDecoders): closed.
  void RetireUnused(uint64_t serial) {
    RetiringDecoders retiring;
    RetireUnusedDecoders(alternateDecoders_, serial, retiring);
    DestroyUnusedDecoders(blendDecoders_, serial);
    DestroyUnusedDecoders(exposureDecoders_, serial);
  }

  LayerDecoderMap* PrimaryDecoders() { return &decoders_; }

 private:
  DecodedLayerRequest MakeDecodeRequest(const PlanRenderRequest& request, bool alternateDecoders) const {
    DecodedLayerRequest decodeRequest;
    decodeRequest.playing = request.playing;
    decodeRequest.rate = request.rate;
    decodeRequest.finalQuality = request.cpuReadback;
    decodeRequest.interactiveWorkload = environment_->workload == ProgramFrameWorkload::Interactive;
    decodeRequest.followUpPass = request.followUpPass;
    decodeRequest.jumpTicks = request.jumpTicks;
    decodeRequest.allowCompositedProvisional = environment_->allowProvisionalComposite;
    decodeRequest.alternateDecoders = alternateDecoders;
    decodeRequest.timelinePreviewUsed = request.timelinePreviewUsed;
    decodeRequest.frameSerial = environment_->serial;
    decodeRequest.planClipIds = planClipIds_;
    return decodeRequest;
  }

  DecodedLayerServices MakeServices() const {
    DecodedLayerServices services;
    services.device = device_;
    services.surfaces = surfaces_;
    services.pool = environment_->decoderPool;
    services.intermediateCache = environment_->intermediateCache;
    services.frameCache = environment_->frameCache;
    services.superseded = environment_->isSuperseded;
    if (environment_->queue != nullptr) services.framesDecoded = &environment_->queue->counters().framesDecoded;
    return services;
  }

  void AddTimings(const LayerDecodeTimings& timings) {
    if (environment_->timings == nullptr) return;
    environment_->timings->seeks += timings.seeks;
    environment_->timings->decodedFrames += timings.decodedFrames;
    environment_->timings->openUs += timings.openUs;
    environment_->timings->decodeUs += timings.decodeUs;
    environment_->timings->convertUs += timings.convertUs;
    environment_->timings->decoderOpens += timings.decoderOpens;
    environment_->timings->decoderReuses += timings.decoderReuses;
  }

  std::shared_ptr<zo::ui::GraphicsDevice> device_;
  std::shared_ptr<media::VideoSurfaceDevice> surfaces_;
  LayerDecoderMap decoders_;
  LayerDecoderMap alternateDecoders_;
  LayerDecoderMap exposureDecoders_;
  LayerDecoderMap blendDecoders_;
  uint64_t lastRevision_ = std::numeric_limits<uint64_t>::max();
  const ProgramFramePlan* topPlan_ = nullptr;
  WorkerRenderEnvironment* environment_ = nullptr;
  std::vector<uint64_t> planClipIds_;
};

// The worker's renderer: media layers decoded, effect stacks built and the
// frame composited on the shared graphics device; Smart Transitions drawn by
// the worker's transition renderer and titles by its own title rasteriser.
// Generated plates and graphics have no renderer in this build yet; layers
// that need one are reported by the plan renderer, never drawn as stand-ins.
class CompositingPlanRenderer final : public ProgramPlanRenderer {
 public:
  void ConfigureDevice(const std::shared_ptr<zo::ui::GraphicsDevice>& device) override {
    device_ = device;
    compositor_.Configure(device);
    transitions_.Configure(device);
    titles_.Configure(device);
    video_.Reset(device);
    caches_ = PlanRenderCaches{};
  }

  RenderedPlan RenderPlan(const ProgramFramePlan& plan, bool alwaysComposite, bool alternateDecoders,
                          WorkerRenderEnvironment& worker) override {
    if (device_ == nullptr) {
      RenderedPlan result;
      result.error = "The shared Metal device is unavailable.";
      return result;
    }
    PlanRenderEnvironment environment;
    if (worker.request != nullptr) {
      const ProgramFrameQueue::RequestValue& request = *worker.request;
      environment.request.id = request.id;
      environment.request.cpuReadback = request.cpuReadback;
      environment.request.hasColorTransfer = request.colorTransfer.has_value();
      environment.request.playing = request.hint.playing;
      environment.request.rate = request.hint.rate;
      environment.request.timelinePreviewUsed = request.timelinePreviewUsed;
      environment.request.followUpPass = request.followUpPass;
      environment.request.jumpTicks = request.jumpTicks;
    }
    environment.services.frameCompositor = &compositorSeam_;
    environment.services.effects = &ProgramLayerEffectBuilder();
    environment.services.videoLayers = &video_;
    environment.services.transitions = &transitions_;
    environment.services.titles = &titles_;
    titles_.SetReferenceGraphics(worker.referenceGraphics);
    environment.services.device = device_;
    environment.caches = &caches_;
    environment.counters = &counters_;
    environment.isSuperseded = worker.isSuperseded;
    environment.frameSerial = worker.serial;
    environment.referenceGraphics = worker.referenceGraphics;
    environment.allowLargerPresent = worker.allowLargerPlayerSurface;
    uint64_t compositeUs = 0;
    environment.compositeUs = &compositeUs;
    environment.clipPlates = &clipPlates_;
    environment.batchWorkload = worker.workload == ProgramFrameWorkload::Batch;
    if (worker.queue != nullptr) {
      environment.reportedFontFamilies = &reportedFontFamilies_;
      ProgramFrameQueue* queue = worker.queue;
      environment.publishFontSubstitution = [queue](const gfx::TitleFontResolution& resolution) {
        queue->PublishTitleFontSubstitution(resolution);
      };
    }
    video_.Begin(plan, worker);
    RenderedPlan result = engine::RenderPlan(environment, plan, alwaysComposite, alternateDecoders);
    if (worker.timings != nullptr) worker.timings->compositeUs += compositeUs;
    return result;
  }

  bool ReadBgra8(const std::shared_ptr<zo::ui::GraphicsDevice>& device, const media::VideoFrame& frame,
                 std::vector<uint8_t>& pixels) override {
    if (frame.width <= 0 || frame.height <= 0) return false;
    if (frame.storage == 1) {
      return device != nullptr && frame.nativeSurface != nullptr &&
             device->ReadBgra8(frame.nativeSurface, frame.width, frame.height, &pixels);
    }
    const size_t row = static_cast<size_t>(frame.width) * 4;
    if (!frame.pixels || frame.rowBytes < static_cast<int64_t>(row) ||
        frame.pixels->size() < static_cast<size_t>(frame.rowBytes) * static_cast<size_t>(frame.height)) {
      return false;
    }
    pixels.resize(row * static_cast<size_t>(frame.height));
    for (int32_t y = 0; y < frame.height; ++y) {
      std::memcpy(pixels.data() + row * static_cast<size_t>(y),
                  frame.pixels->data() + static_cast<size_t>(frame.rowBytes) * static_cast<size_t>(y), row);
    }
    return true;
  }

  void RetireUnused(uint64_t serial, ProgramFrameQueue::Counters& counters) override {
    auto retire = [serial](auto& cache) {
      for (auto it = cache.begin(); it != cache.end();) it = it->second.lastUsed == serial ? std::next(it) : cache.erase(it);
    };
    retire(caches_.titles);
    retire(caches_.graphics);
    retire(caches_.plates);
    video_.RetireUnused(serial);
    transitions_.StepResidency();
    counters.titleRasterizes += counters_.titleRasterizes.exchange(0);
    counters.graphicRasterizes += counters_.graphicRasterizes.exchange(0);
    counters.clipPlateHits += counters_.clipPlateHits.exchange(0);
    counters.clipPlateMisses += counters_.clipPlateMisses.exchange(0);
    const ClipPlateSweep plates = EvictClipPlates(clipPlates_, serial);
    counters.clipPlateEvictions += plates.evictions;
    counters.clipPlateEntries = plates.entries;
    counters.clipPlateBytes = plates.bytes;
  }

  gfx::VideoCompositor* FrameCompositor() override { return &compositor_; }

  LayerDecoderMap* PrimaryDecoders() override { return video_.PrimaryDecoders(); }

 private:
  std::shared_ptr<zo::ui::GraphicsDevice> device_;
  gfx::VideoCompositor compositor_;
  VideoCompositorSeam compositorSeam_{compositor_};
  SmartTransitionService transitions_;
  DecodingLayerSource video_;
  TitleRequestPictures titles_;
  PlanRenderCaches caches_;
  ClipPlateMap clipPlates_;  // survives device changes
  std::unordered_set<std::wstring> reportedFontFamilies_;  // for the worker's whole life
  PlanRenderCounters counters_;
};

}  // namespace

std::unique_ptr<ProgramPlanRenderer> MakeDefaultProgramPlanRenderer() {
  return std::make_unique<CompositingPlanRenderer>();
}

}  // namespace rmt::engine
