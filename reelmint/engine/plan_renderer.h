#pragma once
// The plan renderer: the render worker's step that turns one frame plan into
// one picture. It walks the plan's layers bottom to top, gets a picture for
// each (slates, solids, plates, titles and graphics it draws itself; media
// layers come from the video layer source; nested sequences and Smart
// Transition sides render as sub-plans through the same step), turns each
// into a compositor layer and composites the whole stack once.
//
// Every service the step calls sits behind a small seam owned by the worker
// and lent for the call (`PlanRenderServices`); a null seam is a service this
// build does not have, and the step reports it as missing with a sentence
// (an error, a slate or an issue) instead of drawing a stand-in.
//
// Thread affinity: the worker thread only, recursion included. Nothing is
// kept between calls; caches are the worker's (`PlanRenderCaches`) and every
// entry touched is stamped with the frame serial.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "reelmint/engine/composite_layer_assembly.h"
#include "reelmint/engine/composite_layer_assembly_masks.h"
#include "reelmint/engine/program_frame_plan.h"
#include "reelmint/gfx/composite_request.h"
#include "reelmint/media/video_frame.h"

namespace zo::ui {
class GraphicsDevice;
}

namespace rmt::gfx {
struct TitleFontResolution;
}

namespace rmt::project {
struct CaptionSpokenState;
struct GraphicDefinition;
struct GraphicInstance;
}  // namespace rmt::project

namespace rmt::engine {

/// The render step's result.
struct RenderedPlan {
  std::optional<media::VideoFrame> frame;
  bool hardwareDecoded = true;
  bool presentable = false;
  bool provisional = false;
  bool provisionalAnswer = false;
  bool superseded = false;
  std::vector<ProgramFrameIssue> issues;
  std::string error;
};

/// What the step reads of the request being served.
struct PlanRenderRequest {
  uint64_t id = 0;
  bool cpuReadback = false;  // final quality
  bool hasColorTransfer = false;
  bool playing = false;
  double rate = 0.0;
  bool timelinePreviewUsed = false;
  bool followUpPass = false;
  long long jumpTicks = 0;
};

/// The frame compositor.
class PlanCompositor {
 public:
  virtual ~PlanCompositor() = default;
  virtual std::optional<gfx::CompositeSurface> Composite(const gfx::CompositeRequest& request, bool wait) = 0;
  virtual std::string LastError() const = 0;
};

/// Title pictures: the content key and the raster of a title at a size,
/// time and length (slates are titles too).
class TitlePictureSource {
 public:
  virtual ~TitlePictureSource() = default;
  virtual uint64_t HashTitle(const project::TitleText& title, int32_t width, int32_t height, long long time,
                             long long length, const project::CaptionSpokenState* spoken) = 0;
  virtual std::optional<gfx::CompositeSurface> RasterizeTitle(const project::TitleText& title, int32_t width,
                                                              int32_t height, long long time, long long length,
                                                              const project::CaptionSpokenState* spoken) = 0;
  virtual std::string LastError() const = 0;
};

/// Solid plates.
class PlatePictureSource {
 public:
  virtual ~PlatePictureSource() = default;
  virtual std::optional<gfx::CompositeSurface> Solid(const zo::Color& color, int32_t width, int32_t height) = 0;
  virtual std::string LastError() const = 0;
};

/// What a graphic raster is made of.
struct GraphicPictureInputs {
  const project::GraphicDefinition* definition = nullptr;
  const project::GraphicInstance* instance = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  long long sceneTime = 0;
  uint64_t requestTag = 0;
  const std::vector<GraphicSlot>* slots = nullptr;
  bool finalQuality = false;
  bool draft = false;
  bool gpuShapes = true;
};

/// Motion-graphic pictures.
class GraphicPictureSource {
 public:
  virtual ~GraphicPictureSource() = default;
  virtual uint64_t HashGraphic(const GraphicPictureInputs& inputs) = 0;
  virtual std::optional<media::VideoFrame> RasterizeGraphic(const GraphicPictureInputs& inputs) = 0;
  virtual std::string LastError() const = 0;
};

/// The decoded picture of a media layer.
struct VideoLayerPicture {
  std::optional<media::VideoFrame> frame;
  bool hardwareDecoded = false;
  bool provisional = false;
  bool provisionalAnswer = false;
  bool superseded = false;
  std::string error;  // why there is no frame
};

/// What decoding the Slow Shutter exposures of a layer left.
struct VideoLayerExposures {
  bool superseded = false;
  bool hardwareDecoded = true;
};

/// The frame after a layer's picture, mixed in by frame blending.
struct VideoLayerBlend {
  bool superseded = false;
  std::optional<media::VideoFrame> next;  // none: the layer is shown unblended
  float weight = 0.0f;                    // share of `next`, at most 1
  bool hardwareDecoded = true;
};

/// Layer decoding for the step: decoder maps, reuse, the frame cache and
/// provisional answers live behind it.
class VideoLayerSource {
 public:
  virtual ~VideoLayerSource() = default;
  /// `mediaLayerCount`: video layers of the plan showing the same media.
  virtual VideoLayerPicture DecodeLayer(const ProgramFramePlan& plan, const ProgramVideoLayerPlan& layer,
                                        const PlanRenderRequest& request, bool alternateDecoders,
                                        int32_t mediaLayerCount) = 0;
  /// Slow Shutter: adds the layer's exposures at `sampleTimes` to
  /// `composite` as temporal samples; `frame` is the layer's own picture. A
  /// source that keeps no exposure decoders adds none.
  virtual VideoLayerExposures DecodeExposures(const ProgramVideoLayerPlan& /*layer*/,
                                              const std::vector<long long>& /*sampleTimes*/,
                                              const media::VideoFrame& /*frame*/, gfx::CompositeLayer& /*composite*/,
                                              const PlanRenderRequest& /*request*/) {
    return {};
  }
  /// Frame blending: the frame after `frame` (the layer's picture in `plan`)
  /// when the layer's source time lies inside `frame`, of the same size. A
  /// source that keeps no blend decoders answers none.
  virtual VideoLayerBlend DecodeBlendFrame(const ProgramFramePlan& /*plan*/, const ProgramVideoLayerPlan& /*layer*/,
                                           const media::VideoFrame& /*frame*/,
                                           const PlanRenderRequest& /*request*/) {
    return {};
  }
};

/// One input of a Smart Transition render.
struct SmartTransitionInput {
  gfx::TransitionInputRequest request;
  const media::VideoFrame* frame = nullptr;
};

/// The Smart Transition renderer.
class SmartTransitionRenderer {
 public:
  virtual ~SmartTransitionRenderer() = default;
  virtual std::optional<media::VideoFrame> Render(const ProgramSmartTransitionPlan& transition, int32_t width,
                                                  int32_t height, const std::vector<SmartTransitionInput>& inputs) = 0;
  virtual std::string LastError() const = 0;
};

/// The seams; null for a service this build does not have.
struct PlanRenderServices {
  PlanCompositor* frameCompositor = nullptr;
  TitlePictureSource* titles = nullptr;
  PlatePictureSource* plates = nullptr;
  GraphicPictureSource* graphics = nullptr;
  LayerEffectBuilder* effects = nullptr;
  VideoLayerSource* videoLayers = nullptr;
  SmartTransitionRenderer* transitions = nullptr;
  /// Clip mask rasterising; empty when not available.
  MaskRasterizeFunction rasterizeMask;
  /// The shared graphics device masks are uploaded to.
  std::shared_ptr<zo::ui::GraphicsDevice> device;
  /// True when the interface submitted GPU work a short while ago.
  std::function<bool()> uiSubmissionRecentlyActive;
};

struct TitleState {
  uint64_t hash = 0;
  uint64_t lastUsed = 0;
  gfx::CompositeSurface surface;
  uint64_t bytes = 0;
};

struct GraphicState {
  uint64_t hash = 0;
  uint64_t lastUsed = 0;
  std::optional<media::VideoFrame> surface;
  uint64_t bytes = 0;
};

struct PlateState {
  uint64_t hash = 0;
  uint64_t lastUsed = 0;
  gfx::CompositeSurface surface;
  uint64_t bytes = 0;
};

/// The worker's caches lent to the step; all keyed by clip id.
struct PlanRenderCaches {
  std::unordered_map<uint64_t, TitleState> titles;
  std::unordered_map<uint64_t, GraphicState> graphics;
  std::unordered_map<uint64_t, PlateState> plates;
  std::optional<gfx::CompositeSurface> transparentPlate;
  AlphaMaskCache alphaMasks;
};

/// The queue's counters the step adds to.
struct PlanRenderCounters {
  std::atomic<uint64_t> titleRasterizes{0};
  std::atomic<uint64_t> graphicRasterizes{0};
  std::atomic<uint64_t> clipPlateHits{0};
  std::atomic<uint64_t> clipPlateMisses{0};
};

struct ClipPlateState;

/// Everything the worker lends the step for one request.
struct PlanRenderEnvironment {
  PlanRenderRequest request;
  PlanRenderServices services;
  PlanRenderCaches* caches = nullptr;
  PlanRenderCounters* counters = nullptr;
  /// True once the request is superseded (a newer request, a cancel).
  std::function<bool()> isSuperseded;
  uint64_t frameSerial = 0;
  /// The queue's reference-graphics setting.
  bool referenceGraphics = false;
  /// The queue's allowLargerPlayerSurface: a larger decoded frame of the
  /// same aspect may be presented directly.
  bool allowLargerPresent = false;
  /// Microseconds spent compositing, added to; and the clock it is read
  /// from (monotonic microseconds; none: not measured).
  uint64_t* compositeUs = nullptr;
  std::function<int64_t()> monotonicMicros;
  /// The worker's baked clip plates; null: layers are never plated.
  std::unordered_map<uint64_t, ClipPlateState>* clipPlates = nullptr;
  /// The queue's workload is Batch: plates are used as while playing.
  bool batchWorkload = false;
  /// Title font substitutions: the missing families this worker already
  /// reported, and where a newly met one goes; not reported when either is
  /// missing.
  std::unordered_set<std::wstring>* reportedFontFamilies = nullptr;
  std::function<void(const gfx::TitleFontResolution&)> publishFontSubstitution;
};

/// Renders `plan`. `alwaysComposite`: compose (an empty request of the
/// render size if need be) even without layers; sub-plans pass false.
/// `alternateDecoders`: decode with the alternate decoder map.
RenderedPlan RenderPlan(PlanRenderEnvironment& environment, const ProgramFramePlan& plan, bool alwaysComposite,
                        bool alternateDecoders);

}  // namespace rmt::engine
