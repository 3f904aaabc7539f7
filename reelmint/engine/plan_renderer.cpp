#include "reelmint/engine/plan_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "reelmint/engine/caption_picture.h"
#include "reelmint/engine/clip_plates.h"
#include "reelmint/engine/layer_placement.h"
#include "reelmint/engine/program_prefetch.h"
#include "reelmint/engine/slow_shutter_layer.h"
#include "reelmint/gfx/title_fonts.h"
#include "reelmint/project/graphic_definition.h"
#include "reelmint/project/project.h"
#include "reelmint/project/smart_transition_render.h"
#include "reelmint/project/title_animation_presets.h"
#include "zo/core/text.h"

namespace rmt::engine {
namespace {

constexpr long long kThirtiethOfASecond = 8467200000LL;
constexpr int32_t kTimecodeEffectType = 12;

constexpr const char* kEffectsMissing = "The effect stack builder is not available in this build.";
constexpr const char* kTitlesMissing = "The title rasteriser is not available in this build.";
constexpr const char* kPlatesMissing = "The plate rasteriser is not available in this build.";
constexpr const char* kGraphicsMissing = "The graphic rasteriser is not available in this build.";
constexpr const char* kDecodingMissing = "Media layer decoding is not available in this build.";
constexpr const char* kCompositorMissing = "The compositor is not available in this build.";
constexpr const char* kTransitionsMissing = "The Smart Transition renderer is not available in this build.";
constexpr const char* kPlatesOfLayerMissing = "Generated plates are not available in this build.";

// h ^= v + golden + (h << 6) + (h >> 2): the content keys' combining step.
void Combine(uint64_t& h, uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }

uint64_t FloatBits(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

long long ClipLocalTime(const project::Clip& clip, long long planTime) {
  return std::clamp(planTime - clip.timelineStart, 0LL, std::max(clip.timelineDuration, 0LL));
}

bool HasEnabledTimecode(const project::Clip& clip) {
  return std::any_of(clip.effects.begin(), clip.effects.end(), [](const project::Effect& e) {
    return e.enabled && static_cast<int32_t>(e.type) == kTimecodeEffectType;
  });
}

// The request's picture: a GPU frame of a surface.
media::VideoFrame SurfaceFrame(const gfx::CompositeSurface& surface, int32_t displayWidth, int32_t displayHeight) {
  media::VideoFrame frame;
  frame.storage = 1;
  frame.nativeSurface = surface.texture;
  frame.keepAlive = surface.owner;
  frame.width = surface.width;
  frame.height = surface.height;
  frame.displayWidth = displayWidth;
  frame.displayHeight = displayHeight;
  return frame;
}

bool IsGpuFrame(const std::optional<media::VideoFrame>& frame) {
  return frame.has_value() && frame->storage == 1 && frame->nativeSurface != nullptr;
}

// A plan that is one media frame shown as decoded.
bool CanPresentDirectly(const ProgramFramePlan& plan, const media::VideoFrame& frame, bool allowLarger) {
  if (plan.surfaceBitDepth != 8 || plan.outputRotationDegrees % 360 != 0) return false;
  if (ClassifyProgramFrame(plan) != ProgramFrameClass::Direct) return false;
  if (plan.layers.size() != 1 || frame.storage != 1 || frame.nativeSurface == nullptr) return false;
  if (frame.width <= 0 || frame.height <= 0 || plan.renderWidth <= 0 || plan.renderHeight <= 0) return false;
  if (frame.width == plan.renderWidth && frame.height == plan.renderHeight) return true;
  return allowLarger && frame.width >= plan.renderWidth && frame.height >= plan.renderHeight &&
         static_cast<int64_t>(frame.width) * plan.renderHeight == static_cast<int64_t>(frame.height) * plan.renderWidth;
}

// One call of the render step on one plan.
class PlanRenderStep {
 public:
  PlanRenderStep(PlanRenderEnvironment& env, const ProgramFramePlan& plan, bool alwaysComposite,
                 bool alternateDecoders)
      : env_(env), plan_(plan), alwaysComposite_(alwaysComposite), alternateDecoders_(alternateDecoders) {}

  RenderedPlan Run() {
    if (Superseded()) return Abandon();
    if (plan_.layers.empty() && !alwaysComposite_) return std::move(result_);
    if (env_.services.frameCompositor == nullptr) {
      // Nothing could be composed; walking the layers would only spend decodes.
      SetError(kCompositorMissing);
      return std::move(result_);
    }
    request_ = StartCompositeRequest(plan_);
    canvasWidth_ = plan_.outputWidth >= 1 ? plan_.outputWidth : plan_.renderWidth;
    canvasHeight_ = plan_.outputHeight >= 1 ? plan_.outputHeight : plan_.renderHeight;
    for (const ProgramVideoLayerPlan& layer : plan_.layers) {
      if (layer.clip.kind == project::ClipKind::Video) ++mediaLayerCounts_[layer.clip.sourceId];
    }
    treatmentsWanted_ = PlanWantsOutputTreatments(plan_);

    for (std::size_t i = 0; i < plan_.layers.size(); ++i) {
      if (Superseded()) return Abandon();
      if (treatmentsWanted_ && i == plan_.outputTreatmentLayerCount && !CopyTreatments()) return std::move(result_);
      if (!RenderLayer(plan_.layers[i])) return std::move(result_);
      if (presented_) return std::move(result_);
    }
    return Compose();
  }

 private:
  // --- Result helpers.
  bool Superseded() const { return env_.isSuperseded && env_.isSuperseded(); }
  RenderedPlan Abandon() {
    result_.superseded = true;
    return std::move(result_);
  }
  void SetError(const std::string& text) {
    if (result_.error.empty()) result_.error = text;
  }
  bool FinalQuality() const { return env_.request.cpuReadback; }

  bool CopyTreatments() {
    std::optional<gfx::CompositeEffect> look;
    if (plan_.outputLook) {
      if (env_.services.effects == nullptr) {
        // Composing without the output look would show a picture of another grade.
        SetError(kEffectsMissing);
        return false;
      }
      look = env_.services.effects->BuildLookEffect(*plan_.outputLook, plan_.time);
    }
    CopyOutputTreatments(plan_, look, request_);
    treatmentsCopied_ = true;
    return true;
  }

  const project::Effect* PreviewLookFor(const ProgramVideoLayerPlan& layer) const {
    if (!plan_.previewLook) return nullptr;
    const auto& targets = plan_.previewLookTargets;
    return std::find(targets.begin(), targets.end(), layer.clip.id) != targets.end() ? &*plan_.previewLook : nullptr;
  }

  // BuildCompositeLayer with the plan's sizes and the preview look, then the
  // attachments. False (with the error set) when a service the layer needs
  // is missing.
  std::optional<gfx::CompositeLayer> BuildPlanLayer(const ProgramVideoLayerPlan& layer,
                                                    const media::VideoFrame& frame) {
    const project::Effect* look = PreviewLookFor(layer);
    if (env_.services.effects == nullptr && LayerNeedsEffectBuilder(layer, look)) {
      SetError(kEffectsMissing);
      return std::nullopt;
    }
    gfx::CompositeLayer built =
        BuildCompositeLayer(layer, frame, canvasWidth_, canvasHeight_, plan_.renderWidth, plan_.renderHeight,
                            plan_.time, look, env_.services.effects);
    AttachMask(layer, frame, built);
    NoteMissingAttachments(layer);
    return built;
  }

  void AttachMask(const ProgramVideoLayerPlan& layer, const media::VideoFrame& frame, gfx::CompositeLayer& built) {
    if (caches_() == nullptr) return;
    const int32_t frameW = layer.media.width >= 1 ? layer.media.width : std::max(frame.width, 1);
    const int32_t frameH = layer.media.height >= 1 ? layer.media.height : std::max(frame.height, 1);
    AttachAlphaMask(built, layer.clip, ClipLocalTime(layer.clip, plan_.time), layer.sourceTime, frameW, frameH,
                    env_.services.device, caches_()->alphaMasks, env_.services.rasterizeMask);
  }

  // Timecode stamps and generated plates (captions, visualizations) are drawn
  // by services this build lacks: the render carries the sentence.
  void NoteMissingAttachments(const ProgramVideoLayerPlan& layer) {
    if (!layer.captionEffectFrames.empty() || layer.visualization) SetError(kPlatesOfLayerMissing);
    if (HasEnabledTimecode(layer.clip)) SetError("Timecode stamps are not available in this build.");
  }

  // --- Dispatch. False: the request is abandoned.
  bool RenderLayer(const ProgramVideoLayerPlan& layer) {
    ReportTitleFonts(layer);
    if (layer.issue) return RenderIssueLayer(layer, *layer.issue);
    if (layer.solid) return RenderSolid(layer);
    if (layer.backdrop || layer.particle) return RenderGeneratorLayer(layer);
    if (layer.blank) return RenderBlank(layer);
    if (layer.adjustment) return RenderAdjustment(layer);
    if (layer.graphic) return RenderGraphic(layer);
    if (layer.title) return RenderTitle(layer);
    if (layer.smartTransition) return RenderSmartTransition(layer, *layer.smartTransition);
    if (layer.nestedPlan) return RenderNested(layer);
    return RenderVideo(layer);
  }

  // The families of titles drawn in another family, each reported once per
  // worker.
  void ReportTitleFonts(const ProgramVideoLayerPlan& layer) {
    if (env_.reportedFontFamilies == nullptr || !env_.publishFontSubstitution) return;
    if (layer.title) ReportTitleFont(layer.clip.title);
    for (const CaptionEffectFrame& frame : layer.captionEffectFrames) {
      if (frame.title) ReportTitleFont(*frame.title);
    }
  }

  void ReportTitleFont(const project::TitleText& title) {
    const gfx::TitleFontResolution resolution = gfx::ResolveTitleFont(title.fontFamily, title.fontMediaId);
    if (!resolution.substituted || !env_.reportedFontFamilies->insert(resolution.missingFamily).second) return;
    env_.publishFontSubstitution(resolution);
  }

  // --- Step S.
  bool RenderIssueLayer(const ProgramVideoLayerPlan& layer, const ProgramFrameIssue& issue) {
    if (env_.request.timelinePreviewUsed) {
      result_.error = issue.detail.empty() ? "The cached playback preview is invalid." : issue.detail;
      return false;
    }
    if (!DrawIssueSlate(layer, issue) && result_.error.empty()) {
      const std::string last = TitleLastError();
      result_.error = last.empty() ? "The media diagnostic slate could not be rendered." : last;
    }
    return true;
  }

  std::string TitleLastError() const {
    return env_.services.titles != nullptr ? env_.services.titles->LastError() : std::string(kTitlesMissing);
  }

  bool DrawIssueSlate(const ProgramVideoLayerPlan& layer, const ProgramFrameIssue& issue) {
    const int32_t w = layer.media.width >= 1 ? layer.media.width : std::max(canvasWidth_, 1);
    const int32_t h = layer.media.height >= 1 ? layer.media.height : std::max(canvasHeight_, 1);
    const double renderW = std::max(plan_.renderWidth, 1);
    const double renderH = std::max(plan_.renderHeight, 1);
    const double k = std::min({renderH / h, renderW / w, 1.0});
    const int32_t slateW = std::max(1, static_cast<int32_t>(std::floor(w * k + 0.5)));
    const int32_t slateH = std::max(1, static_cast<int32_t>(std::floor(h * k + 0.5)));

    project::TitleText text;
    text.text = issue.headline;
    if (!issue.name.empty()) text.text += L"\n\n" + issue.name;
    if (!issue.hint.empty()) text.text += L"\n\n" + issue.hint;
    text.fontFamily = L"Urbanist";
    text.fontSize = std::clamp(std::min(slateW, slateH) * 0.055, 18.0, 110.0);
    text.lineHeight = 1.25;
    text.boxX = 0;
    text.boxY = 0;
    text.boxWidth = slateW;
    text.boxHeight = slateH;
    text.paddingLeft = text.paddingRight = 0.08 * slateW;
    text.paddingTop = text.paddingBottom = 0.08 * slateH;

    if (caches_() == nullptr) return false;
    TitleState& entry = caches_()->titles[layer.clip.id];
    entry.lastUsed = env_.frameSerial;
    TitlePictureSource* titles = env_.services.titles;
    if (titles == nullptr) return false;
    const uint64_t hash = titles->HashTitle(text, slateW, slateH, 0, 1, nullptr);
    if (entry.surface.texture == nullptr || entry.hash != hash) {
      if (env_.counters != nullptr) env_.counters->titleRasterizes.fetch_add(1, std::memory_order_relaxed);
      std::optional<gfx::CompositeSurface> surface = titles->RasterizeTitle(text, slateW, slateH, 0, 1, nullptr);
      if (!surface || surface->texture == nullptr) return false;
      entry.hash = hash;
      entry.surface = *surface;
      entry.bytes = static_cast<uint64_t>(surface->width) * static_cast<uint64_t>(surface->height) * 4;
    }
    const media::VideoFrame picture = SurfaceFrame(entry.surface, 0, 0);

    ProgramVideoLayerPlan slate = layer;
    slate.clip.effects.clear();
    const long long local = ClipLocalTime(layer.clip, plan_.time);
    project::Motion& motion = slate.clip.motion;
    double x = w / 2.0;
    double y = h / 2.0;
    if (!motion.IsDefaultFor(canvasWidth_, canvasHeight_)) {
      x = motion.positionX.Evaluate(local);
      y = motion.positionY.Evaluate(local);
    }
    motion.positionX = zo::Curve{x * slateW / w, {}};
    motion.positionY = zo::Curve{y * slateH / h, {}};
    motion.positionSpatial.clear();
    if (k < 1.0) {
      // Covers the same area as a full-size slate would.
      motion.scale = zo::Curve{motion.scale.Evaluate(local) / k, {}};
      motion.scaleWidth = zo::Curve{motion.scaleWidth.Evaluate(local) / k, {}};
    }
    request_.layers.push_back(BuildCompositeLayer(slate, picture, canvasWidth_, canvasHeight_, plan_.renderWidth,
                                                  plan_.renderHeight, plan_.time, nullptr, nullptr));
    result_.hardwareDecoded = false;
    result_.issues.push_back(issue);
    return true;
  }

  PlanRenderCaches* caches_() const { return env_.caches; }

  // --- Step C1.
  bool RenderSolid(const ProgramVideoLayerPlan& layer) {
    gfx::CompositeLayer solid;
    solid.solid = true;
    solid.solidColor = {layer.solidColor.r, layer.solidColor.g, layer.solidColor.b, layer.solidColor.a};
    solid.opacity = layer.transitionOpacity;
    solid.revealMode = layer.revealMode;
    solid.revealProgress = layer.revealProgress;
    solid.revealVariant = layer.revealVariant;
    solid.revealAmount = layer.kineticAmount;
    solid.revealDirection = layer.kineticDirection;
    solid.revealMotionBlur = layer.kineticMotionBlur;
    request_.layers.push_back(std::move(solid));
    return true;
  }

  std::optional<gfx::CompositeSurface> DrawSolidPlate(const zo::Color& color, int32_t w, int32_t h) {
    PlatePictureSource* plates = env_.services.plates;
    if (plates == nullptr) {
      SetError(kPlatesMissing);
      return std::nullopt;
    }
    std::optional<gfx::CompositeSurface> plate = plates->Solid(color, w, h);
    if (!plate || plate->texture == nullptr) {
      SetError(plates->LastError());
      return std::nullopt;
    }
    return plate;
  }

  bool AppendPlanLayer(const ProgramVideoLayerPlan& layer, const media::VideoFrame& picture) {
    std::optional<gfx::CompositeLayer> built = BuildPlanLayer(layer, picture);
    if (built) request_.layers.push_back(std::move(*built));
    return built.has_value();
  }

  // --- Step C2.
  bool RenderGeneratorLayer(const ProgramVideoLayerPlan& layer) {
    if (caches_() == nullptr) return true;
    if (!caches_()->transparentPlate) {
      std::optional<gfx::CompositeSurface> plate = DrawSolidPlate(zo::Color{0, 0, 0, 0}, 1, 1);
      if (!plate) return true;
      caches_()->transparentPlate = *plate;
    }
    const GeneratedRaster raster =
        GeneratedRasterFor(layer, canvasWidth_, canvasHeight_, plan_.renderWidth, plan_.renderHeight);
    media::VideoFrame picture = SurfaceFrame(*caches_()->transparentPlate, raster.layout.width, raster.layout.height);
    picture.width = raster.raster.width;
    picture.height = raster.raster.height;
    AppendPlanLayer(layer, picture);
    return true;
  }

  // --- Step C3.
  bool RenderBlank(const ProgramVideoLayerPlan& layer) {
    if (layer.clip.id == 0 || caches_() == nullptr) return true;
    PlateState& entry = caches_()->plates[layer.clip.id];
    entry.lastUsed = env_.frameSerial;
    const GeneratedRaster raster =
        GeneratedRasterFor(layer, canvasWidth_, canvasHeight_, plan_.renderWidth, plan_.renderHeight);
    const zo::Color& color = layer.clip.blankColor;
    uint64_t hash = 0;
    for (float channel : {color.r, color.g, color.b, color.a}) Combine(hash, FloatBits(channel));
    Combine(hash, static_cast<uint64_t>(static_cast<int64_t>(raster.raster.width)));
    Combine(hash, static_cast<uint64_t>(static_cast<int64_t>(raster.raster.height)));
    if (entry.surface.texture == nullptr || entry.hash != hash) {
      std::optional<gfx::CompositeSurface> plate = DrawSolidPlate(color, raster.raster.width, raster.raster.height);
      if (!plate) return true;
      entry.hash = hash;
      entry.surface = *plate;
      entry.bytes = static_cast<uint64_t>(plate->width) * static_cast<uint64_t>(plate->height) * 4;
    }
    AppendPlanLayer(layer, SurfaceFrame(entry.surface, raster.layout.width, raster.layout.height));
    return true;
  }

  // --- Step C4.
  bool RenderAdjustment(const ProgramVideoLayerPlan& layer) {
    if (request_.layers.empty()) return true;  // nothing below to adjust
    const project::Effect* look = PreviewLookFor(layer);
    if (env_.services.effects == nullptr && LayerNeedsEffectBuilder(layer, look)) {
      SetError(kEffectsMissing);
      return true;
    }
    const project::Clip& clip = layer.clip;
    const long long local = ClipLocalTime(clip, plan_.time);
    gfx::CompositeLayer adjustment;
    adjustment.adjustment = true;
    adjustment.sourceWidth = std::max(plan_.renderWidth, 1);
    adjustment.sourceHeight = std::max(plan_.renderHeight, 1);
    adjustment.crop = {static_cast<float>(clip.crop.left.Evaluate(local) / 100.0),
                       static_cast<float>(clip.crop.top.Evaluate(local) / 100.0),
                       static_cast<float>(clip.crop.right.Evaluate(local) / 100.0),
                       static_cast<float>(clip.crop.bottom.Evaluate(local) / 100.0)};
    adjustment.opacity = layer.transitionOpacity * static_cast<float>(clip.opacity.Evaluate(local) / 100.0) *
                         layer.outerOpacity;
    adjustment.blendMode = static_cast<int32_t>(clip.blendMode);
    adjustment.revealMode = layer.revealMode;
    adjustment.revealProgress = layer.revealProgress;
    adjustment.revealVariant = layer.revealVariant;
    adjustment.revealAmount = layer.kineticAmount;
    adjustment.revealDirection = layer.kineticDirection;
    adjustment.revealMotionBlur = layer.kineticMotionBlur;
    if (env_.services.effects != nullptr) {
      LayerEffectInputs inputs;
      inputs.clip = &clip;
      inputs.media = &layer.media;
      inputs.sourceTime = layer.sourceTime;
      inputs.pictureWidth = adjustment.sourceWidth;
      inputs.pictureHeight = adjustment.sourceHeight;
      inputs.clipTime = local;
      inputs.programTime = plan_.time;
      inputs.overrideEffect = look;
      inputs.previewFlags = &layer.effectPreviewFlags;
      adjustment.effects = env_.services.effects->BuildLayerEffects(inputs);
    }
    NoteMissingAttachments(layer);
    request_.layers.push_back(std::move(adjustment));
    return true;
  }

  // --- Step G.
  bool RenderGraphic(const ProgramVideoLayerPlan& layer) {
    if (layer.clip.id == 0 || caches_() == nullptr) return true;
    const project::GraphicDefinition* definition = nullptr;
    for (const project::GraphicDefinition& candidate : *plan_.graphicDefinitions) {
      if (candidate.id == layer.clip.graphic.definitionId) {
        definition = &candidate;
        break;
      }
    }
    if (definition == nullptr) {
      SetError("The Graphic definition snapshot is missing from the render plan.");
      return true;
    }
    GraphicState& entry = caches_()->graphics[layer.clip.id];
    entry.lastUsed = env_.frameSerial;
    const GeneratedRaster raster =
        GeneratedRasterFor(layer, canvasWidth_, canvasHeight_, plan_.renderWidth, plan_.renderHeight);
    GraphicPictureInputs inputs;
    inputs.definition = definition;
    inputs.instance = &layer.clip.graphic;
    inputs.width = raster.raster.width;
    inputs.height = raster.raster.height;
    inputs.sceneTime = layer.sourceTime;
    inputs.requestTag = plan_.requestTag;
    inputs.slots = &layer.graphicSlots;
    inputs.finalQuality = FinalQuality();
    // Imported animations always draw in draft until final quality; others
    // only while playing.
    inputs.draft = !FinalQuality() && (definition->presetId.rfind("lottie.", 0) == 0 || env_.request.playing);
    inputs.gpuShapes = !env_.referenceGraphics;
    GraphicPictureSource* graphics = env_.services.graphics;
    const uint64_t hash = graphics != nullptr ? graphics->HashGraphic(inputs) : 0;
    if (graphics == nullptr || !entry.surface || entry.hash != hash) {
      if (env_.counters != nullptr) env_.counters->graphicRasterizes.fetch_add(1, std::memory_order_relaxed);
      std::optional<media::VideoFrame> picture =
          graphics != nullptr ? graphics->RasterizeGraphic(inputs) : std::nullopt;
      if (!picture || picture->nativeSurface == nullptr) {
        const std::string last = graphics != nullptr ? graphics->LastError() : std::string(kGraphicsMissing);
        SetError(last);
        ProgramFrameIssue issue;
        issue.kind = ProgramFrameIssueKind::GraphicUnavailable;
        issue.sequenceId = plan_.sequenceId;
        issue.clipId = layer.clip.id;
        issue.time = plan_.time;
        issue.clipStart = layer.clip.timelineStart;
        issue.clipEnd = layer.clip.timelineStart + layer.clip.timelineDuration;
        issue.name = definition->name;
        issue.headline = definition->name.empty() ? std::wstring(L"This package could not be drawn")
                                                  : definition->name + L" could not be drawn";
        issue.hint = L"Check the Graphic's source assets and reduce its render size or complexity, then retry.";
        issue.detail = last;
        result_.issues.push_back(std::move(issue));
        return true;
      }
      entry.hash = hash;
      entry.surface = std::move(picture);
      entry.bytes = entry.surface->width >= 1 && entry.surface->height >= 1
                        ? static_cast<uint64_t>(entry.surface->width) * static_cast<uint64_t>(entry.surface->height) * 4
                        : 0;
    }
    media::VideoFrame picture = *entry.surface;
    picture.displayWidth = raster.layout.width;
    picture.displayHeight = raster.layout.height;
    AppendPlanLayer(layer, picture);
    return true;
  }

  // --- Step TT.
  bool RenderTitle(const ProgramVideoLayerPlan& layer) {
    if (layer.clip.id == 0 || caches_() == nullptr) return true;
    TitleState& entry = caches_()->titles[TitleSurfaceCacheKey(layer, plan_)];
    entry.lastUsed = env_.frameSerial;
    const long long titleTime = layer.titleTime.value_or(std::max(plan_.time - layer.clip.timelineStart, 0LL));
    const long long length = layer.clip.timelineDuration;
    const GeneratedRaster raster =
        GeneratedRasterFor(layer, canvasWidth_, canvasHeight_, plan_.renderWidth, plan_.renderHeight);
    const project::TitleText title = ScaleTitleForOutput(layer.clip.title, raster.layout.width, raster.layout.height,
                                                         raster.raster.width, raster.raster.height);
    TitlePictureSource* titles = env_.services.titles;
    if (titles == nullptr) {
      SetError(kTitlesMissing);
      return true;
    }
    const project::CaptionSpokenState* spoken = layer.spokenState.get();
    const uint64_t hash =
        titles->HashTitle(title, raster.raster.width, raster.raster.height, titleTime, length, spoken);
    if (entry.surface.texture == nullptr || entry.hash != hash) {
      if (env_.counters != nullptr) env_.counters->titleRasterizes.fetch_add(1, std::memory_order_relaxed);
      std::optional<gfx::CompositeSurface> surface =
          titles->RasterizeTitle(title, raster.raster.width, raster.raster.height, titleTime, length, spoken);
      if (!surface || surface->texture == nullptr) {
        SetError(titles->LastError());
        return true;
      }
      entry.hash = hash;
      entry.surface = *surface;
      entry.bytes = static_cast<uint64_t>(surface->width) * static_cast<uint64_t>(surface->height) * 4;
    }
    if (!AppendPlanLayer(layer, SurfaceFrame(entry.surface, raster.layout.width, raster.layout.height))) return true;

    const project::TitleAnimation& animation = layer.clip.title.animation;
    if (animation.enabled && project::TitleAnimationUsesMarquee(animation.preset)) {
      // The scroll wraps: a second copy one picture length behind.
      float shiftW = static_cast<float>(plan_.renderWidth);
      float shiftH = static_cast<float>(plan_.renderHeight);
      if (raster.nestedCanvas.width > 0 && raster.nestedCanvas.height > 0) {
        shiftW = std::abs(layer.outerPlacement.scaleX) * static_cast<float>(layer.outerCanvasWidth) *
                 static_cast<float>(plan_.renderWidth) / static_cast<float>(std::max(canvasWidth_, 1));
        shiftH = std::abs(layer.outerPlacement.scaleY) * static_cast<float>(layer.outerCanvasHeight) *
                 static_cast<float>(plan_.renderHeight) / static_cast<float>(std::max(canvasHeight_, 1));
      }
      gfx::CompositeLayer copy = request_.layers.back();
      switch (static_cast<int32_t>(animation.marquee.direction)) {
        case 1:
          copy.position[0] -= shiftW;
          break;
        case 2:
          copy.position[1] += shiftH;
          break;
        case 3:
          copy.position[1] -= shiftH;
          break;
        default:
          copy.position[0] += shiftW;
          break;
      }
      request_.layers.push_back(std::move(copy));
    }
    return true;
  }

  // --- Sub-plans.
  bool RenderSubPlan(const std::shared_ptr<const ProgramFramePlan>& subPlan, std::optional<media::VideoFrame>& frame,
                     bool extra) {
    if (!subPlan) return true;
    RenderedPlan sub = RenderPlan(env_, *subPlan, false, alternateDecoders_ || extra);
    if (sub.superseded) return false;
    MergeSubResult(sub);
    frame = std::move(sub.frame);
    return true;
  }

  void MergeSubResult(RenderedPlan& sub) {
    result_.hardwareDecoded = result_.hardwareDecoded && sub.hardwareDecoded;
    if (result_.error.empty() && !sub.error.empty()) result_.error = sub.error;
    for (ProgramFrameIssue& issue : sub.issues) result_.issues.push_back(std::move(issue));
    result_.provisional = result_.provisional || sub.provisional;
    result_.provisionalAnswer = result_.provisionalAnswer || sub.provisionalAnswer;
  }

  // --- Step N.
  bool RenderNested(const ProgramVideoLayerPlan& layer) {
    ProgramFramePlan nested = *layer.nestedPlan;
    nested.outputTransfer = project::ColorTransfer::Linear;
    nested.outputPrimaries = project::ColorPrimaries::Bt709;
    // A nested picture is an intermediate in linear light: at 8 bits its
    // darks would band before the outer plan grades and blends them.
    nested.surfaceBitDepth = 16;
    nested.transparentBackground = true;
    RenderedPlan sub = RenderPlan(env_, nested, false, alternateDecoders_);
    if (sub.superseded) {
      result_.superseded = true;
      return false;
    }
    MergeSubResult(sub);
    if (sub.frame) AppendPlanLayer(layer, *sub.frame);
    return true;
  }

  // --- Step T.
  gfx::CompositeLayer TransitionLayer(const media::VideoFrame& frame) const {
    gfx::CompositeLayer layer;
    layer.source = frame.nativeSurface;
    layer.sourceOwner = frame.keepAlive;
    layer.sourceWidth = frame.width;
    layer.sourceHeight = frame.height;
    const float fw = static_cast<float>(std::max(frame.width, 1));
    const float fh = static_cast<float>(std::max(frame.height, 1));
    layer.position = {plan_.renderWidth / 2.0f, plan_.renderHeight / 2.0f};
    layer.anchor = {frame.width / 2.0f, frame.height / 2.0f};
    layer.scale = {plan_.renderWidth / fw, plan_.renderHeight / fh};
    layer.opacity = 1.0f;
    layer.revealProgress = 1.0f;
    layer.sourceTransfer = CompositeTransferFor(frame.color.transfer);
    layer.sourcePrimaries = CompositePrimariesFor(frame.color.primaries);
    return layer;
  }

  void AddFallbackSide(const ProgramSmartTransitionPlan::LegacyFallbackSide& side,
                       const std::optional<media::VideoFrame>& frame) {
    if (!side.draw || !IsGpuFrame(frame)) return;
    gfx::CompositeLayer layer = TransitionLayer(*frame);
    layer.opacity = side.opacity;
    layer.revealMode = side.revealMode;
    layer.revealProgress = side.revealProgress;
    request_.layers.push_back(std::move(layer));
  }

  void AddFallback(const ProgramSmartTransitionPlan& transition, const std::optional<media::VideoFrame>& outgoing,
                   const std::optional<media::VideoFrame>& incoming) {
    if (transition.outgoingFallback.draw || transition.incomingFallback.draw) {
      AddFallbackSide(transition.outgoingFallback, outgoing);
      AddFallbackSide(transition.incomingFallback, incoming);
      return;
    }
    const std::optional<media::VideoFrame>& nearer = transition.progress < 0.5f ? outgoing : incoming;
    if (IsGpuFrame(nearer)) request_.layers.push_back(TransitionLayer(*nearer));
  }

  bool RenderSmartTransition(const ProgramVideoLayerPlan& layer, const ProgramSmartTransitionPlan& transition) {
    const bool known = project::FindRenderTransitionPackage(transition.packageId) != nullptr;
    std::optional<media::VideoFrame> outgoing;
    std::optional<media::VideoFrame> incoming;
    if (!RenderSubPlan(transition.outgoing, outgoing, false) || !RenderSubPlan(transition.incoming, incoming, false)) {
      result_.superseded = true;
      return false;
    }
    if (!known) {
      // An unknown package still shows its sides, and says why.
      ProgramFrameIssue issue;
      issue.kind = ProgramFrameIssueKind::SequenceUnavailable;
      issue.sequenceId = plan_.sequenceId;
      issue.clipId = layer.clip.id;
      issue.time = plan_.time;
      issue.clipStart = layer.clip.timelineStart;
      issue.clipEnd = layer.clip.timelineStart + layer.clip.timelineDuration;
      issue.name = zo::ToWide(transition.packageId);
      issue.headline = L"SMART TRANSITION UNAVAILABLE";
      issue.hint = L"Replace this Smart Transition from the Transitions panel.";
      issue.detail = "The Smart Transition package \"" + transition.packageId + "\" is not available.";
      result_.issues.push_back(std::move(issue));
      AddFallback(transition, outgoing, incoming);
      return true;
    }
    std::optional<media::VideoFrame> outgoingHeld;
    std::optional<media::VideoFrame> incomingHeld;
    if (transition.outgoingHeld == transition.outgoing) {
      outgoingHeld = outgoing;
    } else if (!RenderSubPlan(transition.outgoingHeld, outgoingHeld, true)) {
      result_.superseded = true;
      return false;
    }
    if (transition.incomingHeld == transition.incoming) {
      incomingHeld = incoming;
    } else if (!RenderSubPlan(transition.incomingHeld, incomingHeld, true)) {
      result_.superseded = true;
      return false;
    }
    std::vector<SmartTransitionInput> inputs;
    using Side = gfx::TransitionInputSide;
    if (IsGpuFrame(outgoing)) {
      inputs.push_back({gfx::TransitionInputRequest{Side::kOutgoing, gfx::TransitionInputMoment::kNow, 0.0},
                        &*outgoing});
    }
    if (IsGpuFrame(incoming)) {
      inputs.push_back({gfx::TransitionInputRequest{Side::kIncoming, gfx::TransitionInputMoment::kNow, 0.0},
                        &*incoming});
    }
    if (transition.outgoingHeld && IsGpuFrame(outgoingHeld)) {
      inputs.push_back({transition.outgoingRequest, &*outgoingHeld});
    }
    if (transition.incomingHeld && IsGpuFrame(incomingHeld)) {
      inputs.push_back({transition.incomingRequest, &*incomingHeld});
    }
    SmartTransitionRenderer* renderer = env_.services.transitions;
    std::optional<media::VideoFrame> rendered =
        renderer != nullptr ? renderer->Render(transition, plan_.renderWidth, plan_.renderHeight, inputs)
                            : std::nullopt;
    if (IsGpuFrame(rendered)) {
      request_.layers.push_back(TransitionLayer(*rendered));
      return true;
    }
    const std::string why = renderer != nullptr ? renderer->LastError() : std::string(kTransitionsMissing);
    SetError("Smart Transition " + transition.packageId + ": " + why);
    AddFallback(transition, outgoing, incoming);
    return true;
  }

  // --- Steps V and F.
  bool RenderVideo(const ProgramVideoLayerPlan& layer) {
    if (layer.clip.id == 0) return true;
    VideoLayerPicture picture;
    if (env_.services.videoLayers != nullptr) {
      const auto count = mediaLayerCounts_.find(layer.clip.sourceId);
      picture = env_.services.videoLayers->DecodeLayer(plan_, layer, env_.request, alternateDecoders_,
                                                       count != mediaLayerCounts_.end() ? count->second : 0);
    } else {
      picture.error = kDecodingMissing;
    }
    if (picture.superseded || (!picture.frame && Superseded())) {
      result_.superseded = true;
      return false;
    }
    if (picture.provisionalAnswer) {
      result_.provisionalAnswer = true;
    } else {
      result_.provisional = result_.provisional || picture.provisional;
    }
    if (!picture.frame) return RenderDecodeFailure(layer, picture.error);
    result_.hardwareDecoded = result_.hardwareDecoded && picture.hardwareDecoded;
    if (!env_.request.hasColorTransfer &&
        CanPresentDirectly(plan_, *picture.frame, env_.allowLargerPresent && !FinalQuality())) {
      result_.frame = *picture.frame;
      result_.frame->timestamp = plan_.time;
      result_.presentable = true;
      presented_ = true;
      return true;
    }
    std::optional<gfx::CompositeLayer> built = BuildPlanLayer(layer, *picture.frame);
    if (!built) return true;
    if (plan_.frameBlending && !AddFrameBlend(layer, *picture.frame, *built)) return false;
    if (!AddSlowShutter(layer, *picture.frame, *built)) return false;
    if (!picture.provisional && !picture.provisionalAnswer) ApplyClipPlate(layer, *built);
    request_.layers.push_back(std::move(*built));
    return true;
  }

  // Frame blending: the next source frame mixed in by how far the source
  // time lies into this one. False: the request is abandoned.
  bool AddFrameBlend(const ProgramVideoLayerPlan& layer, const media::VideoFrame& frame, gfx::CompositeLayer& built) {
    if (env_.services.videoLayers == nullptr) return true;
    const VideoLayerBlend blend = env_.services.videoLayers->DecodeBlendFrame(plan_, layer, frame, env_.request);
    if (blend.superseded) {
      result_.superseded = true;
      return false;
    }
    if (!blend.next || blend.next->nativeSurface == nullptr) return true;
    result_.hardwareDecoded = result_.hardwareDecoded && blend.hardwareDecoded;
    built.adjacent = blend.next->nativeSurface;
    built.adjacentOwner = blend.next->keepAlive;
    built.frameBlendWeight = std::min(blend.weight, 1.0f);
    return true;
  }

  // Step V9: the exposures of a Slow Shutter. False: the request is abandoned.
  bool AddSlowShutter(const ProgramVideoLayerPlan& layer, const media::VideoFrame& frame, gfx::CompositeLayer& built) {
    const project::Effect* shutter = SlowShutterOf(layer);
    if (shutter == nullptr) return true;
    const SlowShutterExposure exposure = PlanSlowShutter(plan_, layer, *shutter);
    built.shutterBlend = exposure.mix;
    built.shutterGlow = exposure.glow;
    if (exposure.sampleTimes.empty() || env_.services.videoLayers == nullptr) return true;
    const VideoLayerExposures decoded =
        env_.services.videoLayers->DecodeExposures(layer, exposure.sampleTimes, frame, built, env_.request);
    if (decoded.superseded) {
      result_.superseded = true;
      return false;
    }
    result_.hardwareDecoded = result_.hardwareDecoded && decoded.hardwareDecoded;
    return true;
  }

  // Step V6: a baked plate stands in for the layer's picture and effects;
  // a missing plate is baked now. A failed bake leaves the layer as it is.
  void ApplyClipPlate(const ProgramVideoLayerPlan& layer, gfx::CompositeLayer& built) {
    ClipPlateMap* plates = env_.clipPlates;
    if (plates == nullptr || built.source == nullptr || built.sourceWidth <= 0 || built.sourceHeight <= 0) return;
    if (!ClipPlateEligible(layer, plan_, FinalQuality(), env_.request.playing || env_.batchWorkload)) return;
    const int32_t w = built.sourceWidth;
    const int32_t h = built.sourceHeight;
    const uint64_t key =
        ClipPlateCacheKey(MakeClipPlateKey(layer, plan_, w, h, env_.services.titles), layer.sourceTime, w, h);
    const auto found = plates->find(key);
    if (found != plates->end() && found->second.surface.width == w && found->second.surface.height == h) {
      found->second.lastUsed = env_.frameSerial;
      ApplyPlatedSurface(built, found->second.surface, gfx::CompositeTransfer::kLinear,
                         gfx::CompositePrimaries::kBt709);
      if (env_.counters != nullptr) env_.counters->clipPlateHits.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    if (env_.counters != nullptr) env_.counters->clipPlateMisses.fetch_add(1, std::memory_order_relaxed);
    const gfx::CompositeRequest bake = ClipPlateBakeRequest(built, request_);
    const bool wait = env_.services.uiSubmissionRecentlyActive && env_.services.uiSubmissionRecentlyActive();
    const int64_t start = env_.monotonicMicros ? env_.monotonicMicros() : 0;
    std::optional<gfx::CompositeSurface> surface = env_.services.frameCompositor->Composite(bake, wait);
    if (env_.monotonicMicros && env_.compositeUs != nullptr) {
      *env_.compositeUs += static_cast<uint64_t>(std::max<int64_t>(env_.monotonicMicros() - start, 0));
    }
    if (!surface || surface->texture == nullptr || surface->width != w || surface->height != h) return;
    ClipPlateState& entry = (*plates)[key];
    entry.surface = *surface;
    entry.lastUsed = env_.frameSerial;
    entry.bytes = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 8;
    ApplyPlatedSurface(built, entry.surface, gfx::CompositeTransfer::kLinear, gfx::CompositePrimaries::kBt709);
  }

  bool RenderDecodeFailure(const ProgramVideoLayerPlan& layer, const std::string& error) {
    ProgramFrameIssue issue;
    issue.kind = ProgramFrameIssueKind::DecodeFailed;
    issue.sequenceId = plan_.sequenceId;
    issue.clipId = layer.clip.id;
    issue.mediaId = layer.media.id;
    issue.time = plan_.time;
    issue.clipStart = layer.clip.timelineStart;
    issue.clipEnd = layer.clip.timelineStart + layer.clip.timelineDuration;
    if (!layer.media.name.empty()) {
      issue.name = layer.media.name;
    } else if (!layer.media.path.empty()) {
      issue.name = zo::ToWide(layer.media.path.filename().string());
    } else if (!layer.clip.name.empty()) {
      issue.name = layer.clip.name;
    } else if (layer.clip.sourceId != 0) {
      issue.name = L"Media " + std::to_wstring(layer.clip.sourceId);
    } else {
      issue.name = L"Unnamed media";
    }
    issue.path = layer.media.path.string();
    issue.headline = L"MEDIA DECODE ERROR";
    const bool optimized = layer.media.optimizedState == project::OptimizedMediaState::Ready &&
                           !layer.media.optimizedPath.empty();
    issue.hint = optimized ? L"Regenerate optimized media or use the original in the Project panel."
                           : L"Use Link Media... in the Project panel, or replace the damaged range.";
    issue.detail = error.empty() ? "The media frame could not be decoded." : error;
    if (env_.request.timelinePreviewUsed) {
      result_.error = issue.detail.empty() ? "The cached playback preview could not be decoded." : issue.detail;
      return false;
    }
    if (!DrawIssueSlate(layer, issue)) SetError(issue.detail);
    return true;
  }

  // --- Step Z.
  RenderedPlan Compose() {
    if (treatmentsWanted_ && !treatmentsCopied_ && plan_.outputTreatmentLayerCount == plan_.layers.size() &&
        !CopyTreatments()) {
      return std::move(result_);
    }
    if (!alwaysComposite_ && request_.layers.empty()) return std::move(result_);
    if (plan_.outputRotationDegrees != 0) ApplyProgramOutputRotation(request_, plan_.outputRotationDegrees);
    if (Superseded()) return Abandon();
    const bool wait = FinalQuality() ||
                      (env_.services.uiSubmissionRecentlyActive && env_.services.uiSubmissionRecentlyActive());
    const int64_t start = env_.monotonicMicros ? env_.monotonicMicros() : 0;
    std::optional<gfx::CompositeSurface> surface = env_.services.frameCompositor->Composite(request_, wait);
    if (env_.monotonicMicros && env_.compositeUs != nullptr) {
      *env_.compositeUs += static_cast<uint64_t>(std::max<int64_t>(env_.monotonicMicros() - start, 0));
    }
    if (!surface || surface->texture == nullptr) {
      result_.error = env_.services.frameCompositor->LastError();
      return std::move(result_);
    }
    if (Superseded()) return Abandon();
    media::VideoFrame frame = SurfaceFrame(*surface, 0, 0);
    frame.timestamp = plan_.time;
    frame.duration = kThirtiethOfASecond;
    frame.color.matrix = project::ColorMatrix::Rgb;
    frame.color.range = project::ColorRange::Full;
    frame.color.transfer = plan_.outputTransfer;
    frame.color.primaries = plan_.outputPrimaries;
    frame.color.bitDepth = static_cast<uint8_t>(plan_.surfaceBitDepth);
    result_.frame = std::move(frame);
    result_.presentable = ClassifyProgramFrame(plan_) == ProgramFrameClass::Direct;
    return std::move(result_);
  }

  PlanRenderEnvironment& env_;
  const ProgramFramePlan& plan_;
  const bool alwaysComposite_;
  const bool alternateDecoders_;
  RenderedPlan result_;
  gfx::CompositeRequest request_;
  int32_t canvasWidth_ = 0;
  int32_t canvasHeight_ = 0;
  std::map<uint64_t, int32_t> mediaLayerCounts_;
  bool treatmentsWanted_ = false;
  bool treatmentsCopied_ = false;
  bool presented_ = false;
};

}  // namespace

RenderedPlan RenderPlan(PlanRenderEnvironment& environment, const ProgramFramePlan& plan, bool alwaysComposite,
                        bool alternateDecoders) {
  return PlanRenderStep(environment, plan, alwaysComposite, alternateDecoders).Run();
}

}  // namespace rmt::engine
