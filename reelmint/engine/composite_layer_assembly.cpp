#include "reelmint/engine/composite_layer_assembly.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "reelmint/engine/layer_placement.h"
#include "reelmint/engine/path_stores.h"
#include "reelmint/engine/program_frame_plan.h"
#include "reelmint/media/follow_camera.h"
#include "reelmint/media/video_frame.h"
#include "reelmint/project/clip.h"
#include "reelmint/project/gradient.h"
#include "reelmint/project/mask.h"
#include "reelmint/project/media_item.h"
#include "reelmint/project/title_animation_presets.h"
#include "reelmint/project/uv_transform.h"
#include "zo/core/gradient_ramp.h"

namespace rmt::engine {
namespace {

constexpr int32_t kTimecodeEffectType = 12;
constexpr int32_t kBorderEffectType = 41;
constexpr int32_t kCutoutEffectType = 70;
constexpr int32_t kFollowEffectType = 78;
constexpr float kDegreesToRadians = std::numbers::pi_v<float> / 180.0f;

bool IsType(const project::Effect& effect, int32_t type) { return static_cast<int32_t>(effect.type) == type; }

bool HasEnabledCutout(const project::Clip& clip) {
  return std::any_of(clip.effects.begin(), clip.effects.end(), [](const project::Effect& e) {
    return e.enabled && IsType(e, kCutoutEffectType);
  });
}

bool IsGeneratedLayer(const ProgramVideoLayerPlan& layer) {
  return layer.title || layer.graphic || layer.blank || layer.backdrop || layer.particle;
}

// Clockwise on screen (y down), as placements turn.
void Rotate(float degrees, float x, float y, float& outX, float& outY) {
  const float theta = degrees * kDegreesToRadians;
  const float s = std::sin(theta);
  const float c = std::cos(theta);
  outX = c * x - s * y;
  outY = s * x + c * y;
}

void StoreStartValues(gfx::CompositeLayer& out) {
  out.borderOpacity = 1.0f;
  out.borderColor = {1.0f, 1.0f, 1.0f};
  out.borderShadowAngle = 135.0f;
  out.revealProgress = 1.0f;
}

void ApplyFollowEffects(const ProgramVideoLayerPlan& layer, long long c, int32_t pictureWidth,
                        int32_t pictureHeight, gfx::CompositeLayer& out) {
  const project::MediaItem& media = layer.media;
  for (const project::Effect& effect : layer.clip.effects) {
    if (!effect.enabled || !IsType(effect, kFollowEffectType)) continue;
    if (media.trackedTargets.empty()) continue;
    const long long id = std::llround(effect.Evaluate(L"Target", c));
    const project::MediaTrackedTarget* target = nullptr;
    for (const project::MediaTrackedTarget& candidate : media.trackedTargets) {
      if (id >= 0 && candidate.id == static_cast<uint64_t>(id)) {
        target = &candidate;
        break;
      }
    }
    if (target == nullptr && id == 0) target = &media.trackedTargets.front();
    if (target == nullptr) continue;
    if (!target->samples || target->samples->empty()) continue;
    const bool targetIdentity = target->identityHigh != 0 || target->identityLow != 0;
    const bool mediaIdentity = media.identityHigh != 0 || media.identityLow != 0;
    if (targetIdentity && mediaIdentity &&
        (target->identityHigh != media.identityHigh || target->identityLow != media.identityLow)) {
      continue;
    }
    if (target->frameCount < 1 || target->frameRate.num == 0 || target->frameRate.den == 0) continue;
    const long long offset = layer.sourceTime - target->rangeStart;
    if (offset < 0) continue;
    const long long frameIndex = zo::TicksToFrame(offset, target->frameRate);
    if (frameIndex < 0 || frameIndex >= target->frameCount) continue;

    const double zoomAtStart = effect.Evaluate(L"Zoom", 0) / 100.0;
    const double deadzone =
        std::clamp(effect.Evaluate(L"Deadzone", c) / 100.0, 0.0, 0.5) * 0.5 / std::max(zoomAtStart, 1.0);
    const double smoothness = std::clamp(effect.Evaluate(L"Smoothness", c) / 100.0, 0.0, 1.0);
    const FollowAimPath path = FollowCameraStore::Instance().Resolve(media.id, *target, deadzone, smoothness);
    if (!path || static_cast<long long>(path->size()) <= frameIndex) continue;
    const double zoom = std::max(effect.Evaluate(L"Zoom", c) / 100.0, 1.0);
    const media::FollowCameraSample centre =
        media::FinishFollowCamera((*path)[static_cast<std::size_t>(frameIndex)], zoom,
                                  effect.Evaluate(L"Offset X", c) / 100.0, effect.Evaluate(L"Offset Y", c) / 100.0);
    out.anchor = {static_cast<float>(centre.x * pictureWidth), static_cast<float>(centre.y * pictureHeight)};
    out.scale[0] = static_cast<float>(out.scale[0] * zoom);
    out.scale[1] = static_cast<float>(out.scale[1] * zoom);
  }
}

void ApplyBorderEffects(const project::Clip& clip, long long c, int32_t canvasWidth, int32_t outputWidth,
                        gfx::CompositeLayer& out) {
  const double f = canvasWidth > 0 ? static_cast<double>(outputWidth) / canvasWidth : 1.0;
  for (const project::Effect& effect : clip.effects) {
    if (!effect.enabled || !IsType(effect, kBorderEffectType)) continue;
    auto value = [&](const wchar_t* name) { return effect.Evaluate(name, c); };
    out.borderEnabled = true;
    out.borderInset = value(L"Mode") >= 0.5;
    const double thickness = f * std::max(value(L"Thickness"), 0.0);
    out.borderThickness = static_cast<float>(thickness);
    out.borderRadius = static_cast<float>(f * std::max(value(L"Corner Radius"), 0.0));
    out.borderFeather = static_cast<float>(f * std::max(value(L"Feather"), 0.0));
    out.borderOffset = static_cast<float>(thickness * std::clamp(value(L"Offset") / 100.0, -1.0, 1.0) * 0.5);
    out.borderOpacity = static_cast<float>(std::clamp(value(L"Opacity"), 0.0, 100.0) / 100.0);
    if (const project::EffectParam* color = effect.Find(L"Color")) {
      const zo::color::GradientSample sample =
          zo::color::SampleGradientRamp(project::EvaluateGradient(color->gradient, c), 0.5);
      out.borderColor = {static_cast<float>(sample.red), static_cast<float>(sample.green),
                         static_cast<float>(sample.blue)};
    }
    out.borderShadowInside = value(L"Shadow Inside") >= 0.5;
    out.borderShadowOpacity = value(L"Shadow") >= 0.5
                                  ? static_cast<float>(std::clamp(value(L"Shadow Opacity"), 0.0, 100.0) / 100.0)
                                  : 0.0f;
    out.borderShadowDistance = static_cast<float>(f * std::max(value(L"Shadow Distance"), 0.0));
    out.borderShadowAngle = static_cast<float>(value(L"Shadow Angle"));
    out.borderShadowBlur = static_cast<float>(f * std::max(value(L"Shadow Blur"), 0.0));
    out.borderShadowSpread = static_cast<float>(f * value(L"Shadow Spread"));
  }
}

std::size_t LineCount(const std::wstring& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), L'\n')) + 1;
}

void ApplyTitleAnimation(const ProgramVideoLayerPlan& layer, long long c, int32_t canvasHeight, int32_t outputWidth,
                         int32_t outputHeight, gfx::CompositeLayer& out) {
  const project::TitleText& title = layer.clip.title;
  const project::TitleAnimation& animation = title.animation;
  const long long time = layer.titleTime.value_or(c);
  const long long clipDuration = layer.clip.timelineDuration;
  const bool marquee = animation.enabled && project::TitleAnimationUsesMarquee(animation.preset);
  const project::TitleMarqueeDirection direction = animation.marquee.direction;
  const bool vertical =
      direction == project::TitleMarqueeDirection::Up || direction == project::TitleMarqueeDirection::Down;
  project::TitleLayerMotion state;
  if (marquee) {
    const double u = vertical ? title.fontSize * title.lineHeight : title.fontSize * 0.56 + title.tracking;
    const double unit = std::max(u, 1.0);
    const double ratio = canvasHeight < 1 ? 1.0 : static_cast<double>(outputHeight) / canvasHeight;
    state = project::EvaluateTitleMarquee(title.text, animation, time, clipDuration, outputWidth, outputHeight,
                                          ratio * unit);
  } else {
    state = project::EvaluateTitleEntrance(animation, time, clipDuration);
  }

  double boxX = 0, boxY = 0, boxW = 0, boxH = 0;
  title.ResolveBox(outputWidth, outputHeight, &boxX, &boxY, &boxW, &boxH);

  const double sx = state.scale * state.scaleX;
  const double sy = state.scale * state.scaleY;
  if (sx != 1.0 || sy != 1.0 || state.rotation != 0.0) {
    // Re-anchor at the box centre without moving the picture.
    const double pivotX = boxX + boxW / 2.0;
    const double pivotY = boxY + (boxH > 0.0 ? boxH : outputHeight) / 2.0;
    float dx = 0, dy = 0;
    Rotate(out.rotation, static_cast<float>((pivotX - out.anchor[0]) * out.scale[0]),
           static_cast<float>((pivotY - out.anchor[1]) * out.scale[1]), dx, dy);
    out.position[0] += dx;
    out.position[1] += dy;
    out.anchor = {static_cast<float>(pivotX), static_cast<float>(pivotY)};
  }
  out.position[0] += static_cast<float>(state.offsetX * outputWidth);
  out.position[1] += static_cast<float>(state.offsetY * outputHeight);

  if (marquee) {
    const double height = boxH > 0.0 ? boxH
                                     : title.fontSize * title.lineHeight * static_cast<double>(LineCount(title.text)) +
                                           title.paddingTop + title.paddingBottom;
    const double width = boxW > 0.0 ? boxW : outputWidth;
    const project::TitleMarqueeAlignment alignment = animation.marquee.alignment;
    if (!vertical) {
      if (alignment == project::TitleMarqueeAlignment::Start) {
        out.position[1] -= static_cast<float>(boxY);
      } else if (alignment == project::TitleMarqueeAlignment::Center) {
        out.position[1] += static_cast<float>(outputHeight / 2.0 - (boxY + height / 2.0));
      } else {
        out.position[1] += static_cast<float>(outputHeight - height - boxY);
      }
    } else {
      if (alignment == project::TitleMarqueeAlignment::Start) {
        out.position[0] -= static_cast<float>(boxX);
      } else if (alignment == project::TitleMarqueeAlignment::Center) {
        out.position[0] += static_cast<float>(outputWidth / 2.0 - (boxX + width / 2.0));
      } else {
        out.position[0] += static_cast<float>(outputWidth - width - boxX);
      }
    }
  }
  out.scale[0] = static_cast<float>(out.scale[0] * sx);
  out.scale[1] = static_cast<float>(out.scale[1] * sy);
  out.rotation = static_cast<float>(out.rotation + state.rotation);
  out.opacity = static_cast<float>(out.opacity * state.opacity);
}

}  // namespace

bool LayerNeedsEffectBuilder(const ProgramVideoLayerPlan& layer, const project::Effect* overrideEffect) {
  if (overrideEffect != nullptr || layer.backdrop || layer.particle) return true;
  // Follow and Border are applied here; every other enabled effect is an
  // entry of the stack.
  return std::any_of(layer.clip.effects.begin(), layer.clip.effects.end(), [](const project::Effect& e) {
    return e.enabled && !IsType(e, kFollowEffectType) && !IsType(e, kBorderEffectType);
  });
}

gfx::CompositeTransfer CompositeTransferFor(project::ColorTransfer transfer) {
  switch (transfer) {
    case project::ColorTransfer::Bt1886:
      return gfx::CompositeTransfer::kGamma24;
    case project::ColorTransfer::Gamma22:
      return gfx::CompositeTransfer::kGamma22;
    case project::ColorTransfer::Linear:
      return gfx::CompositeTransfer::kLinear;
    case project::ColorTransfer::Pq:
      return gfx::CompositeTransfer::kPq;
    case project::ColorTransfer::Hlg:
      return gfx::CompositeTransfer::kHlg;
    default:
      return gfx::CompositeTransfer::kSrgb;
  }
}

gfx::CompositePrimaries CompositePrimariesFor(project::ColorPrimaries primaries) {
  switch (primaries) {
    case project::ColorPrimaries::Bt601:
      return gfx::CompositePrimaries::kSmpteC;
    case project::ColorPrimaries::Bt2020:
      return gfx::CompositePrimaries::kBt2020;
    case project::ColorPrimaries::DciP3:
      return gfx::CompositePrimaries::kDisplayP3;
    default:
      return gfx::CompositePrimaries::kBt709;
  }
}

float CompositeFramePhase(long long time) {
  const uint64_t x = static_cast<uint64_t>(time) * 0x9E3779B97F4A7C15ull;
  const uint64_t h = (x ^ (x >> 29)) * 0xBF58476D1CE4E5B9ull;
  return static_cast<float>(((h >> 32) ^ h) & 0xFFFFull) / 65536.0f;
}

gfx::CompositeRequest StartCompositeRequest(const ProgramFramePlan& plan) {
  gfx::CompositeRequest request;
  request.width = plan.renderWidth;
  request.height = plan.renderHeight;
  request.transparentBackground = plan.transparentBackground;
  request.ditherSeed = CompositeFramePhase(plan.time);
  request.outputTransfer = CompositeTransferFor(plan.outputTransfer);
  request.outputPrimaries = CompositePrimariesFor(plan.outputPrimaries);
  request.blendSpace =
      plan.blendSpace == project::BlendSpace::Gamma ? gfx::CompositeBlendSpace::kGamma : gfx::CompositeBlendSpace::kLinear;
  request.highQualityScaling = plan.maximumRenderQuality;
  request.outputBitDepth = static_cast<int32_t>(plan.surfaceBitDepth);
  return request;
}

bool PlanWantsOutputTreatments(const ProgramFramePlan& plan) {
  return plan.toneMapping || plan.outputLook.has_value() || plan.outputLut != nullptr || plan.sdrConform;
}

void CopyOutputTreatments(const ProgramFramePlan& plan, const std::optional<gfx::CompositeEffect>& outputLook,
                          gfx::CompositeRequest& request) {
  request.toneMapMethod = plan.toneMapMethod;
  request.toneMapExposure = plan.toneMapExposure;
  request.toneMapHighlightSaturation = plan.toneMapHighlightSaturation;
  request.toneMapKnee = plan.toneMapKnee;
  request.toneMapEnabled = plan.toneMapping;
  request.outputLookEnabled = outputLook.has_value();
  request.outputLook = outputLook.value_or(gfx::CompositeEffect{});
  request.outputLut = plan.outputLut;
  request.sdrConformBrightness = plan.sdrBrightness;
  request.sdrConformContrast = plan.sdrContrast;
  request.sdrConformSoftKnee = plan.sdrSoftKnee;
  request.sdrConformEnabled = plan.sdrConform;
  request.outputEffectBoundary = request.layers.size();
}

gfx::CompositeLayer BuildCompositeLayer(const ProgramVideoLayerPlan& layer, const media::VideoFrame& frame,
                                        int32_t canvasWidth, int32_t canvasHeight, int32_t outputWidth,
                                        int32_t outputHeight, long long programTime,
                                        const project::Effect* overrideEffect, LayerEffectBuilder* effects) {
  const project::Clip& clip = layer.clip;
  const project::MediaItem& media = layer.media;
  gfx::CompositeLayer out;
  StoreStartValues(out);
  const long long c = std::clamp(programTime - clip.timelineStart, 0LL, std::max(clip.timelineDuration, 0LL));

  // Picture.
  out.source = frame.nativeSurface;
  out.sourceOwner = frame.keepAlive;
  out.sourceWidth = frame.width;
  out.sourceHeight = frame.height;
  const bool displaySize = frame.displayWidth > 0 && frame.displayHeight > 0;
  const int32_t sourceWidth = displaySize ? frame.displayWidth : frame.width;
  const int32_t sourceHeight = displaySize ? frame.displayHeight : frame.height;

  out.sourceTransfer = CompositeTransferFor(frame.color.transfer);
  out.sourcePrimaries = CompositePrimariesFor(frame.color.primaries);

  // Motion extras.
  if (clip.motion.scaleFilter == 1 || clip.motion.scaleFilter == 2) out.resampling = clip.motion.scaleFilter;
  if (!layer.title && !layer.graphic) {
    out.background = {clip.motion.background.r, clip.motion.background.g, clip.motion.background.b};
    out.backgroundOpacity = clip.motion.background.a;
  }

  // Placement.
  const bool generated = IsGeneratedLayer(layer);
  const bool useMediaGeometry = !generated && !layer.issue.has_value() && !layer.nestedPlan;
  const bool lifted = layer.outerClipId != 0 && layer.outerCanvasWidth > 0 && layer.outerCanvasHeight > 0;
  const int32_t placeCanvasW = lifted ? layer.outerCanvasWidth : canvasWidth;
  const int32_t placeCanvasH = lifted ? layer.outerCanvasHeight : canvasHeight;
  const int32_t placeOutW = lifted ? layer.outerCanvasWidth : outputWidth;
  const int32_t placeOutH = lifted ? layer.outerCanvasHeight : outputHeight;
  LayerPlacement placement = PlaceVideoLayer(clip.motion, media, sourceWidth, sourceHeight, placeCanvasW,
                                             placeCanvasH, placeOutW, placeOutH, c, generated, useMediaGeometry);
  if (lifted) {
    const LayerPlacement& h = layer.outerPlacement;
    const float kx = static_cast<float>(outputWidth) / static_cast<float>(std::max(canvasWidth, 1));
    const float ky = static_cast<float>(outputHeight) / static_cast<float>(std::max(canvasHeight, 1));
    const float dx = (placement.x - h.anchorX) * kx * h.scaleX;
    const float dy = (placement.y - h.anchorY) * ky * h.scaleY;
    float rx = 0, ry = 0;
    Rotate(h.rotation, dx, dy, rx, ry);
    LayerPlacement carried;
    carried.x = kx * h.x + rx;
    carried.y = ky * h.y + ry;
    carried.anchorX = placement.anchorX;
    carried.anchorY = placement.anchorY;
    carried.scaleX = placement.scaleX * kx * h.scaleX;
    carried.scaleY = placement.scaleY * ky * h.scaleY;
    carried.rotation = h.rotation + placement.rotation;
    placement = carried;
  }
  if (sourceWidth > 0 && sourceHeight > 0 && frame.width > 0 && frame.height > 0 &&
      (sourceWidth != frame.width || sourceHeight != frame.height)) {
    placement = RestatePlacementForSurface(placement, sourceWidth, sourceHeight, frame.width, frame.height);
  }
  out.position = {placement.x, placement.y};
  out.anchor = {placement.anchorX, placement.anchorY};
  out.scale = {placement.scaleX, placement.scaleY};
  out.rotation = placement.rotation;

  ApplyFollowEffects(layer, c, frame.width, frame.height, out);

  // UV transform.
  if (clip.motion.uv.enabled) {
    const project::UvSample uv = project::EvaluateUvTransform(clip.motion.uv, c);
    out.uvEnabled = true;
    out.uvOffset = {static_cast<float>(uv.uOffset), static_cast<float>(uv.vOffset)};
    out.uvTile = {static_cast<float>(uv.tileU), static_cast<float>(uv.tileV)};
    out.uvRotation = static_cast<float>(uv.rotation);
    const int32_t wrap = static_cast<int32_t>(uv.wrap);
    out.uvWrap = wrap >= 1 && wrap <= 3 ? wrap : 0;
  }

  out.crop = {static_cast<float>(clip.crop.left.Evaluate(c) / 100.0), static_cast<float>(clip.crop.top.Evaluate(c) / 100.0),
              static_cast<float>(clip.crop.right.Evaluate(c) / 100.0),
              static_cast<float>(clip.crop.bottom.Evaluate(c) / 100.0)};

  ApplyBorderEffects(clip, c, canvasWidth, outputWidth, out);

  out.opacity = static_cast<float>(clip.opacity.Evaluate(c) / 100.0) * layer.transitionOpacity * layer.outerOpacity;

  if (layer.title) ApplyTitleAnimation(layer, c, canvasHeight, outputWidth, outputHeight, out);

  out.blendMode = static_cast<int32_t>(clip.blendMode);
  out.revealMode = layer.revealMode;
  out.revealProgress = layer.revealProgress;
  out.revealVariant = layer.revealVariant;
  out.revealAmount = layer.kineticAmount;
  out.revealDirection = layer.kineticDirection;
  out.revealMotionBlur = layer.kineticMotionBlur;

  // Alpha.
  const project::MediaAlphaMode alpha = media.interpretation.alpha != project::MediaAlphaMode::Source
                                            ? media.interpretation.alpha
                                            : media.alphaMode;
  if (generated || layer.issue.has_value() || layer.nestedPlan) {
    out.sourcePremultiplied = true;
  } else {
    out.sourcePremultiplied = alpha == project::MediaAlphaMode::Premultiplied;
  }
  out.ignoreSourceAlpha = alpha == project::MediaAlphaMode::Ignore && !HasEnabledCutout(clip);

  const project::MediaFieldOrder fieldOrder = media.interpretation.fieldOrder != project::MediaFieldOrder::Source
                                                  ? media.interpretation.fieldOrder
                                                  : media.fieldOrder;
  out.sourceFieldOrder = fieldOrder == project::MediaFieldOrder::UpperFirst   ? 1u
                         : fieldOrder == project::MediaFieldOrder::LowerFirst ? 2u
                                                                              : 0u;

  if (effects != nullptr) {
    LayerEffectInputs inputs;
    inputs.clip = &clip;
    inputs.media = &media;
    inputs.sourceTime = layer.sourceTime;
    inputs.pictureWidth = frame.width;
    inputs.pictureHeight = frame.height;
    inputs.clipTime = c;
    inputs.programTime = programTime;
    inputs.overrideEffect = overrideEffect;
    inputs.previewFlags = &layer.effectPreviewFlags;
    out.effects = effects->BuildLayerEffects(inputs);
    if (layer.backdrop || layer.particle) {
      const long long g = clip.sourceOut > clip.sourceIn ? clip.SourceTicksAt(programTime) : c;
      const gfx::CompositeEffect generator = layer.backdrop
                                                 ? effects->BuildBackdropEffect(clip.backdrop, c, g, clip.id)
                                                 : effects->BuildParticleEffect(clip.particle, c, g);
      out.effects.insert(out.effects.begin(), generator);
    }
  }
  return out;
}

void ChooseMaskRasterSize(const project::Mask& mask, int32_t width, int32_t height, int32_t& outWidth,
                          int32_t& outHeight) {
  outWidth = width;
  outHeight = height;
  int32_t largest = 0;
  for (const project::MaskContour& contour : mask.contours) {
    if (!contour.enabled) continue;
    if (contour.shape != project::MaskShape::Object || contour.scores.empty() || contour.scoreWidth < 1 ||
        contour.scoreHeight < 1 || contour.blur.Evaluate(0) > 0.0) {
      return;
    }
    largest = std::max({largest, contour.scoreWidth, contour.scoreHeight});
  }
  if (largest < 1) return;
  if (largest < 6) {
    outWidth = 16;
    outHeight = 16;
    return;
  }
  const int64_t tripled = 3 * static_cast<int64_t>(largest);
  outWidth = static_cast<int32_t>(std::min<int64_t>(width, tripled));
  outHeight = static_cast<int32_t>(std::min<int64_t>(height, tripled));
}

}  // namespace rmt::engine
