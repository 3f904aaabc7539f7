#include "reelmint/engine/decoded_layer.h"

#include <algorithm>
#include <cstdlib>

#include "reelmint/engine/program_prefetch.h"
#include "zo/platform/path_text.h"

namespace rmt::engine {

namespace {

constexpr long long kHalfSecond = 127'008'000'000LL;

bool IsDecodedVideoLayer(const ProgramVideoLayerPlan& layer) {
  return !layer.solid && !layer.title && !layer.graphic && !layer.backdrop && !layer.particle && !layer.blank &&
         !layer.adjustment && !layer.issue;
}

bool LongJump(long long jumpTicks) { return jumpTicks >= kHalfSecond || jumpTicks <= -kHalfSecond; }

}  // namespace

LayerDecodeRequest BaseDecodeRequest(const DecodedLayerRequest& request, const DecodedLayerServices& services,
                                     const LayerConversionContext& context, LayerDecodeTimings& timings) {
  LayerDecodeRequest decode;
  decode.device = services.device;
  decode.intermediateCache = services.intermediateCache;
  decode.frameCache = services.frameCache;
  decode.finalQuality = request.finalQuality;
  decode.cancel = services.superseded;
  decode.timings = &timings;
  decode.context = context;
  decode.framesDecoded = services.framesDecoded;
  decode.monotonicNs = services.monotonicNs;
  return decode;
}

bool ProvisionalSeekEligible(const ProgramFramePlan& plan) {
  if (plan.previewLook || plan.previewTitleAnimation) return false;
  if (ClassifyProgramFrame(plan) != ProgramFrameClass::Direct) return false;
  for (const ProgramVideoLayerPlan& layer : plan.layers) {
    if (layer.role == ProgramLayerRole::Overlay || layer.title || layer.graphic || layer.backdrop || layer.particle) {
      return false;
    }
  }
  return true;
}

bool CompositedProvisionalSeekEligible(const ProgramFramePlan& plan) {
  if (plan.layers.empty() || ProvisionalSeekEligible(plan)) return false;
  int decoded = 0;
  for (const ProgramVideoLayerPlan& layer : plan.layers) {
    if (layer.nestedPlan) return false;
    if (IsDecodedVideoLayer(layer)) ++decoded;
  }
  return decoded == 1;
}

SeekWalkChoice ChooseSeekWalkPolicy(const ProgramFramePlan& topPlan, const DecodedLayerRequest& request) {
  SeekWalkChoice choice;
  if (request.playing || request.finalQuality || !request.interactiveWorkload) return choice;
  const bool strict = ProvisionalSeekEligible(topPlan);
  choice.eligible = strict || (request.allowCompositedProvisional && CompositedProvisionalSeekEligible(topPlan));
  if (!choice.eligible) return choice;
  if (request.followUpPass) {
    choice.policy = SeekWalkPolicy::Publish;
  } else {
    choice.policy = LongJump(request.jumpTicks) ? SeekWalkPolicy::Answer : SeekWalkPolicy::Publish;
  }
  choice.withCallback = strict;
  return choice;
}

FrameCacheChoice ChooseFrameCacheUse(const ProgramFramePlan& plan, const ProgramVideoLayerPlan& layer,
                                     const DecodedLayerRequest& request) {
  FrameCacheChoice choice;
  const bool reverse = request.alternateDecoders || layer.clip.reverse || request.rate < 0;
  if (!request.finalQuality) {
    int showing = 0;
    for (const ProgramVideoLayerPlan& other : plan.layers) {
      if (IsDecodedVideoLayer(other) && !other.nestedPlan && other.media.id == layer.media.id) ++showing;
    }
    choice.use.lookup = showing >= 2 || !request.playing || reverse;
    choice.use.intermediates = !request.playing || reverse;
  }
  choice.use.deepIntermediates = request.playing && reverse;
  choice.forwardPlayback = request.playing && request.rate > 0 && !request.finalQuality && !layer.clip.reverse &&
                           !request.alternateDecoders;
  return choice;
}

ProgramFrameIssue MakeDecodeIssue(const ProgramFramePlan& plan, const ProgramVideoLayerPlan& layer,
                                  const std::string& errorText) {
  const project::MediaItem& media = layer.media;
  const project::Clip& clip = layer.clip;
  ProgramFrameIssue issue;
  issue.kind = ProgramFrameIssueKind::DecodeFailed;
  issue.sequenceId = plan.sequenceId;
  issue.clipId = clip.id;
  issue.mediaId = media.id;
  issue.time = plan.time;
  issue.clipStart = clip.timelineStart;
  long long end = 0;
  issue.clipEnd = __builtin_add_overflow(clip.timelineStart, clip.timelineDuration, &end)
                      ? (clip.timelineDuration > 0 ? INT64_MAX : INT64_MIN)
                      : end;
  if (!media.name.empty()) {
    issue.name = media.name;
  } else if (!media.path.filename().empty()) {
    issue.name = zo::platform::WideFromPathBytes(media.path.filename().native());
  } else if (!clip.name.empty()) {
    issue.name = clip.name;
  } else if (clip.sourceId != 0) {
    issue.name = L"Media " + std::to_wstring(clip.sourceId);
  } else {
    issue.name = L"Unnamed media";
  }
  issue.path = media.path.native();
  issue.headline = L"MEDIA DECODE ERROR";
  const bool optimized = media.optimizedState == project::OptimizedMediaState::Ready && !media.optimizedPath.empty();
  issue.hint = optimized ? L"Regenerate optimized media or use the original in the Project panel."
                         : L"Use Link Media... in the Project panel, or replace the damaged range.";
  issue.detail = errorText.empty() ? "The media frame could not be decoded." : errorText;
  return issue;
}

DecodedLayerOutcome DecodeVideoLayerStep(const ProgramFramePlan& topPlan, const ProgramFramePlan& plan,
                                         const ProgramVideoLayerPlan& layer, LayerDecoderMap& map,
                                         const DecodedLayerRequest& request, const DecodedLayerServices& services,
                                         const LayerConversionContext& context, LayerDecodeTimings& timings,
                                         DecodedLayerCounters& counters) {
  DecodedLayerOutcome out;
  const uint64_t clipId = layer.clip.id;
  if (clipId == 0) {
    out.skipped = true;
    return out;
  }
  std::unique_ptr<LayerDecoderState>& slot = map[clipId];
  if (!slot) {
    std::unique_ptr<LayerDecoderState> state = AcquireLayerDecoder(map, layer, request.planClipIds, services.pool,
                                                                   services.device, services.surfaces, &timings);
    // Acquisition may have taken another entry out of the map, so look the
    // clip's entry up again.
    const bool fresh = !state->decoder.IsOpen();
    if (fresh && request.playing) ++counters.prefetchMisses;
    map[clipId] = std::move(state);
  }
  LayerDecoderState& state = *map[clipId];
  state.key = clipId;
  state.lastUsed = request.frameSerial;
  state.retainUntil = layer.clip.timelineStart + layer.clip.timelineDuration;

  if (LongJump(request.jumpTicks)) ++counters.coarseWanted;
  const SeekWalkChoice walk = ChooseSeekWalkPolicy(topPlan, request);
  if (walk.eligible) ++counters.coarseEligible;
  const FrameCacheChoice cache = ChooseFrameCacheUse(plan, layer, request);

  bool provisionalOut = false;
  LayerDecodeRequest decode = BaseDecodeRequest(request, services, context, timings);
  decode.cacheUse = cache.use;
  decode.policy = walk.policy;
  if (walk.withCallback) decode.provisionalCallback = services.publishProvisional;
  decode.provisionalOut = &provisionalOut;
  decode.forwardPlayback = cache.forwardPlayback;
  out.frame = DecodeLayer(state, layer, decode);

  if (walk.policy == SeekWalkPolicy::Answer && provisionalOut) {
    out.provisionalAnswer = true;
    ++counters.coarseAnswers;
  } else {
    out.provisional = provisionalOut;
  }
  if (out.frame) {
    out.hardwareDecoded = state.decoder.HardwareAccelerated();
    return out;
  }

  if (services.superseded && services.superseded()) {
    out.superseded = true;
    return out;
  }
  const std::string& errorText =
      !state.decoder.LastError().empty() ? state.decoder.LastError() : state.converter.LastError();
  ProgramFrameIssue issue = MakeDecodeIssue(plan, layer, errorText);
  if (request.timelinePreviewUsed) {
    out.error = errorText.empty() ? "The cached playback preview could not be decoded." : issue.detail;
    out.abandon = true;
    return out;
  }
  out.issue = std::move(issue);
  return out;
}

BlendOutcome DecodeBlendFrame(const ProgramVideoLayerPlan& layer, const media::VideoFrame& frame,
                              LayerDecoderMap& blendMap, const DecodedLayerRequest& request,
                              const DecodedLayerServices& services, const LayerConversionContext& context,
                              LayerDecodeTimings& timings) {
  BlendOutcome out;
  const long long duration = std::max<long long>(frame.duration, 1);
  const double weight = static_cast<double>(layer.sourceTime - frame.timestamp) / static_cast<double>(duration);
  const long long nextStart = frame.timestamp + duration;
  if (!(weight > 0.00001) || nextStart >= layer.media.duration) return out;

  std::unique_ptr<LayerDecoderState>& slot = blendMap[layer.clip.id];
  if (!slot) {
    slot = std::make_unique<LayerDecoderState>();
    slot->converter.Configure(services.device, services.surfaces);
  }
  slot->lastUsed = request.frameSerial;
  ProgramVideoLayerPlan nextLayer = layer;
  nextLayer.sourceTime = nextStart;
  const LayerDecodeRequest decode = BaseDecodeRequest(request, services, context, timings);
  std::optional<media::VideoFrame> next = DecodeLayer(*slot, nextLayer, decode);
  if (services.superseded && services.superseded()) {
    out.superseded = true;
    return out;
  }
  if (!next || next->width != frame.width || next->height != frame.height) return out;
  out.blend = BlendFrame{std::move(*next), static_cast<float>(std::min(weight, 1.0)),
                         slot->decoder.HardwareAccelerated()};
  return out;
}

}  // namespace rmt::engine
