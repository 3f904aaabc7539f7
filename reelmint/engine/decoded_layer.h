#pragma once
// The plan renderer's step for a decoded video layer: how the decode may
// behave (provisional answers during long jumps, frame-cache use, forward
// playback), which decoder serves the clip, and what a failed decode leaves
// behind (a "MEDIA DECODE ERROR" issue for the slate). Runs on the render
// worker thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reelmint/engine/layer_decoding.h"
#include "reelmint/engine/program_frame_plan.h"

namespace rmt::engine {

/// The plan is one directly presentable media layer: no preview look or
/// title animation, classified Direct, no overlay role, title, graphic,
/// backdrop or particle layer.
bool ProvisionalSeekEligible(const ProgramFramePlan& plan);
/// A composited plan with exactly one decoded video layer and no nested
/// plan; never true together with ProvisionalSeekEligible.
bool CompositedProvisionalSeekEligible(const ProgramFramePlan& plan);

/// What the decoded-layer step reads of the request and its queue.
struct DecodedLayerRequest {
  bool playing = false;
  double rate = 1.0;
  bool finalQuality = false;
  bool interactiveWorkload = true;  // the queue's workload is Interactive
  bool followUpPass = false;
  long long jumpTicks = 0;
  bool allowCompositedProvisional = false;
  bool alternateDecoders = false;
  bool timelinePreviewUsed = false;
  uint64_t frameSerial = 0;
  std::vector<uint64_t> planClipIds;  // the clip ids of the request's plan
};

/// The queue's counters the step adds to ("program_coarse_wanted",
/// "program_coarse_eligible", "program_coarse_answers",
/// "program_prefetch_misses").
struct DecodedLayerCounters {
  uint64_t coarseWanted = 0;
  uint64_t coarseEligible = 0;
  uint64_t coarseAnswers = 0;
  uint64_t prefetchMisses = 0;
};

struct SeekWalkChoice {
  SeekWalkPolicy policy = SeekWalkPolicy::Exact;
  bool eligible = false;
  bool withCallback = false;  // provisional frames are published
};
SeekWalkChoice ChooseSeekWalkPolicy(const ProgramFramePlan& topPlan, const DecodedLayerRequest& request);

struct FrameCacheChoice {
  FrameCacheUse use;
  bool forwardPlayback = false;
};
FrameCacheChoice ChooseFrameCacheUse(const ProgramFramePlan& plan, const ProgramVideoLayerPlan& layer,
                                     const DecodedLayerRequest& request);

/// A decode-failure issue for the layer; `errorText` becomes the detail.
ProgramFrameIssue MakeDecodeIssue(const ProgramFramePlan& plan, const ProgramVideoLayerPlan& layer,
                                  const std::string& errorText);

/// The services the step hands to decoding.
struct DecodedLayerServices {
  std::shared_ptr<zo::ui::GraphicsDevice> device;
  std::shared_ptr<media::VideoSurfaceDevice> surfaces;
  media::DecoderPool* pool = nullptr;
  media::IntermediateCache* intermediateCache = nullptr;
  media::FrameCache* frameCache = nullptr;
  std::function<bool()> superseded;
  std::function<void(const media::VideoFrame&)> publishProvisional;  // the queue's publisher
  std::atomic<uint64_t>* framesDecoded = nullptr;
  std::function<int64_t()> monotonicNs;
};

/// What the step leaves for the renderer.
/// What every decode of the step shares: the services, the quality, the
/// conversion and the counters.
LayerDecodeRequest BaseDecodeRequest(const DecodedLayerRequest& request, const DecodedLayerServices& services,
                                     const LayerConversionContext& context, LayerDecodeTimings& timings);

struct DecodedLayerOutcome {
  bool skipped = false;     // clip id 0
  bool superseded = false;  // abandon the request
  std::optional<media::VideoFrame> frame;
  bool provisionalAnswer = false;  // a coarse answer (policy Answer)
  bool provisional = false;        // an earlier frame shown in place of the exact one
  bool hardwareDecoded = true;
  std::optional<ProgramFrameIssue> issue;  // a decode failure to show as a slate
  bool abandon = false;                    // a cached preview failed: abandon with `error`
  std::string error;
};

/// Decodes `layer` of `plan` (whose top-level plan is `topPlan`) with the
/// clip's decoder from `map`, obtaining one when missing.
DecodedLayerOutcome DecodeVideoLayerStep(const ProgramFramePlan& topPlan, const ProgramFramePlan& plan,
                                         const ProgramVideoLayerPlan& layer, LayerDecoderMap& map,
                                         const DecodedLayerRequest& request, const DecodedLayerServices& services,
                                         const LayerConversionContext& context, LayerDecodeTimings& timings,
                                         DecodedLayerCounters& counters);

/// The next frame that frame blending mixes into a decoded frame.
struct BlendFrame {
  media::VideoFrame next;
  float weight = 0.0f;  // share of the next frame, at most 1
  bool hardwareDecoded = false;
};
struct BlendOutcome {
  bool superseded = false;  // abandon the request
  std::optional<BlendFrame> blend;
};

/// For a plan with frame blending: decodes, with the clip's decoder from
/// `blendMap`, the frame after `frame` when the layer's source time lies
/// inside `frame` and a next frame exists; nothing when it is missing or of
/// another size.
BlendOutcome DecodeBlendFrame(const ProgramVideoLayerPlan& layer, const media::VideoFrame& frame,
                              LayerDecoderMap& blendMap, const DecodedLayerRequest& request,
                              const DecodedLayerServices& services, const LayerConversionContext& context,
                              LayerDecodeTimings& timings);

}  // namespace rmt::engine
