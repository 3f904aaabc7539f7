#include "reelmint/engine/frame_plan_builder.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "reelmint/engine/caption_picture.h"
#include "reelmint/engine/frame_plan_features.h"
#include "reelmint/engine/program_prefetch.h"
#include "reelmint/gfx/title_fonts.h"
#include "reelmint/project/caption_schedule.h"
#include "reelmint/project/clip_timing.h"
#include "reelmint/project/display_geometry.h"
#include "reelmint/project/graphic_definition.h"
#include "reelmint/project/graphic_lookups.h"
#include "reelmint/project/graphic_scene_time.h"
#include "reelmint/project/project.h"
#include "reelmint/project/saturating_ticks.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/smart_transition_catalog.h"
#include "reelmint/project/smart_transition_render.h"
#include "reelmint/project/track.h"
#include "reelmint/project/transition.h"
#include "reelmint/project/transition_catalog.h"
#include "reelmint/project/video_effect_cost.h"
#include "reelmint/project/visualization_style.h"
#include "zo/core/easing.h"
#include "zo/core/text.h"
#include "zo/core/tick_time.h"

namespace rmt::engine {
namespace {

using project::SaturatingAdd;

using gfx::CompositeRevealMode;
using project::Clip;
using project::ClipKind;

constexpr long long kFallbackFrameTicks = 8'467'200'000LL;  // 1/30 s
constexpr unsigned kMaxNestingDepth = 8;
constexpr int32_t kCutoutEffectType = 70;

constexpr wchar_t kOfflineHint[] = L"Double-click it in the Project panel to Link Media...";
constexpr wchar_t kMissingHint[] = L"Restore the project media reference or replace this clip.";
constexpr wchar_t kMissingFontHint[] = L"Restore the project font or choose a system font.";
constexpr wchar_t kNoVideoHint[] = L"Replace this clip with media that contains video.";
constexpr wchar_t kSequenceHint[] = L"Restore the nested sequence or replace this clip.";
constexpr wchar_t kGraphicHint[] = L"Replace this Graphic clip from the Graphics Gallery.";

std::string PathUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

long long FrameTicksOf(const zo::Rational& rate) {
  const long long ticks = zo::FrameToTicks(1, rate);
  return ticks > 0 ? ticks : kFallbackFrameTicks;
}

ProgramLayerRole RoleOf(const ProgramVideoLayerPlan& layer) {
  if (layer.adjustment) return ProgramLayerRole::Adjustment;
  if (layer.title || layer.graphic || layer.backdrop || layer.particle) return ProgramLayerRole::Overlay;
  if (layer.nestedPlan) return ProgramLayerRole::Nested;
  return ProgramLayerRole::Base;
}

bool HasEnabledCutout(const Clip& clip) {
  return std::any_of(clip.effects.begin(), clip.effects.end(), [](const project::Effect& effect) {
    return effect.enabled && static_cast<int32_t>(effect.type) == kCutoutEffectType;
  });
}

class PlanBuilder {
 public:
  PlanBuilder(const project::Project& project, bool useOriginalMedia, bool softwareDecodeOptimized,
              uint64_t excludedClipId, FeatureStore* featureStore, bool keepNestedPlans, uint64_t topSequenceId)
      : project_(project),
        useOriginalMedia_(useOriginalMedia),
        softwareDecodeOptimized_(softwareDecodeOptimized),
        excludedClipId_(excludedClipId),
        featureStore_(featureStore),
        keepNestedPlans_(keepNestedPlans),
        visited_{topSequenceId} {}

  ProgramFramePlan Build(const project::Sequence& sequence, long long time, bool includeCaptions, unsigned depth) {
    ProgramFramePlan plan;
    const auto& fields = sequence.Fields();
    plan.sequenceId = sequence.Id();
    plan.time = time;
    plan.outputWidth = plan.renderWidth = fields.width;
    plan.outputHeight = plan.renderHeight = fields.height;
    plan.blendSpace = fields.blendSpace;
    plan.frameRate = fields.frameRate;
    plan.graphicDefinitions = project_.GraphicDefinitionsSnapshot();

    Frame frame{sequence, plan, time};
    for (const project::Track* track : sequence.CompositeOrder()) {
      if (track == nullptr || !track->Fields().enabled) continue;
      const project::Transition* transition = track->TransitionAt(time);
      const int32_t type = transition == nullptr ? -1 : static_cast<int32_t>(transition->type);
      if (transition == nullptr || type == 55 || type == 56) {
        ClipStep(frame, track->ClipAt(time), 1.0f, CompositeRevealMode::kNone, 1.0f, std::nullopt, depth);
      } else {
        TransitionStep(frame, *track, *transition, depth);
      }
    }
    if (includeCaptions) CaptionTrackStep(frame);
    for (ProgramVideoLayerPlan& layer : plan.layers) layer.role = RoleOf(layer);
    plan.frameClass = ClassifyProgramFrame(plan);
    return plan;
  }

 private:
  struct Frame {
    const project::Sequence& sequence;
    ProgramFramePlan& plan;
    long long time;
  };

  // A black solid when nothing was below at the start of the transition.
  void Black(Frame& frame, bool had, float opacity, CompositeRevealMode reveal, float progress) {
    if (had || !(opacity > 0.0f)) return;
    ProgramVideoLayerPlan layer;
    layer.solid = true;
    layer.solidColor = zo::Color{0, 0, 0, 1};
    layer.transitionOpacity = opacity;
    layer.revealMode = reveal;
    layer.revealProgress = progress;
    frame.plan.layers.push_back(std::move(layer));
  }

  // The clip's layers, or black when the clip is missing.
  void Side(Frame& frame, bool had, const Clip* clip, float opacity, CompositeRevealMode reveal, float progress,
            unsigned depth) {
    if (clip == nullptr) {
      Black(frame, had, opacity, reveal, progress);
      return;
    }
    ClipStep(frame, clip, opacity, reveal, progress, std::nullopt, depth);
  }

  std::shared_ptr<const ProgramFramePlan> SideSubPlan(Frame& frame, const Clip* clip, std::optional<long long> at,
                                                      unsigned depth) {
    if (clip == nullptr) return nullptr;
    const size_t before = frame.plan.layers.size();
    ClipStep(frame, clip, 1.0f, CompositeRevealMode::kNone, 1.0f, at, depth);
    if (frame.plan.layers.size() == before) return nullptr;
    auto sub = std::make_shared<ProgramFramePlan>();
    sub->sequenceId = frame.plan.sequenceId;
    sub->outputWidth = frame.plan.outputWidth;
    sub->outputHeight = frame.plan.outputHeight;
    sub->renderWidth = frame.plan.renderWidth;
    sub->renderHeight = frame.plan.renderHeight;
    sub->frameRate = frame.plan.frameRate;
    sub->graphicDefinitions = frame.plan.graphicDefinitions;
    sub->time = at.value_or(frame.plan.time);
    sub->transparentBackground = true;
    sub->outputTransfer = project::ColorTransfer::Linear;
    sub->outputPrimaries = project::ColorPrimaries::Bt709;
    sub->surfaceBitDepth = 16;
    auto first = frame.plan.layers.begin() + static_cast<std::ptrdiff_t>(before);
    sub->layers.assign(std::make_move_iterator(first), std::make_move_iterator(frame.plan.layers.end()));
    frame.plan.layers.erase(first, frame.plan.layers.end());
    for (ProgramVideoLayerPlan& layer : sub->layers) layer.role = ProgramLayerRole::Base;
    sub->frameClass = ClassifyProgramFrame(*sub);
    return sub;
  }

  void TransitionStep(Frame& frame, const project::Track& track, const project::Transition& transition,
                      unsigned depth) {
    const bool had = !frame.plan.layers.empty();
    const long long time = frame.time;
    const float p = static_cast<float>(transition.VisualProgress(time));
    const Clip* out = transition.outgoingClipId != 0 ? track.FindClip(transition.outgoingClipId) : nullptr;
    const Clip* in = transition.incomingClipId != 0 ? track.FindClip(transition.incomingClipId) : nullptr;
    const int32_t type = static_cast<int32_t>(transition.type);
    constexpr auto kNone = CompositeRevealMode::kNone;

    // Smart path: a Smart Transition, or a classic type a package draws.
    const project::TransitionPackage* package = nullptr;
    std::vector<float> legacyValues;
    bool legacy = false;
    if (transition.type == project::kSmartTransitionType) {
      package = project::FindSmartTransition(transition.package);
      if (package == nullptr) {
        Side(frame, had, p < 0.5f ? out : in, 1.0f, kNone, 1.0f, depth);
        return;
      }
    } else {
      project::LegacySmartTransition mapped = project::SmartTransitionForLegacyType(transition.type, &transition, time);
      if (mapped.package != nullptr) {
        package = mapped.package;
        legacyValues = std::move(mapped.values);
        legacy = true;
      }
    }
    if (package != nullptr) {
      auto smart = std::make_shared<ProgramSmartTransitionPlan>();
      smart->packageId = package->id;
      smart->packageVersion = legacy ? package->version : static_cast<uint32_t>(transition.packageVersion);
      smart->packageSeed = transition.packageSeed;
      smart->progress = p;
      smart->time = time;
      if (legacy) {
        smart->parameters = std::move(legacyValues);
      } else {
        smart->parameters.reserve(package->params.size());
        for (const project::EffectParam& param : package->params) {
          smart->parameters.push_back(static_cast<float>(transition.Evaluate(param.name, time)));
        }
      }
      if (type == 3 || type == 4 || type == 5) {
        smart->outgoingFallback = {true, 1.0f, kNone, 1.0f};
        if (type == 3) smart->incomingFallback = {true, p, kNone, 1.0f};
        if (type == 4) smart->incomingFallback = {true, 1.0f, CompositeRevealMode::kWipeFromRight, p};
        if (type == 5) smart->incomingFallback = {true, 1.0f, CompositeRevealMode::kWipeFromLeft, p};
      }
      smart->outgoing = SideSubPlan(frame, out, std::nullopt, depth);
      smart->incoming = SideSubPlan(frame, in, std::nullopt, depth);
      // Held input frames are asked of the package's program; without a
      // registered program the transition renders from the current frames.
      ProgramVideoLayerPlan layer;
      layer.smartTransition = std::move(smart);
      frame.plan.layers.push_back(std::move(layer));
      return;
    }

    const float e = p * p * (3.0f - 2.0f * p);
    if (project::IsKineticTransition(transition.type)) {
      const double easing = std::round(transition.Evaluate(L"Easing", time));
      const auto ease = static_cast<zo::KineticEase>(std::isnan(easing) ? 0 : std::clamp(easing, 0.0, 5.0));
      const float q = static_cast<float>(zo::ApplyKineticEase(p, ease));
      const bool fades = type == 9 || type == 10 || type == 14;
      const int32_t variant = project::KineticTransitionIndex(transition.type);
      const float amount = static_cast<float>(transition.Evaluate(L"Amount", time) * 0.01);
      const float direction = static_cast<float>(transition.Evaluate(L"Direction", time)) * 0.017453292f;
      const float blur = static_cast<float>(transition.Evaluate(L"Motion Blur", time) * 0.01);
      auto kinetic = [&](const Clip* clip, float opacity, CompositeRevealMode reveal) {
        const size_t before = frame.plan.layers.size();
        Side(frame, had, clip, opacity, reveal, q, depth);
        if (frame.plan.layers.size() == before) return;
        ProgramVideoLayerPlan& last = frame.plan.layers.back();
        last.revealVariant = variant;
        last.kineticAmount = amount;
        last.kineticDirection = direction;
        last.kineticMotionBlur = blur;
      };
      kinetic(out, fades ? 1.0f - p : 1.0f, CompositeRevealMode::kKineticOutgoing);
      kinetic(in, fades ? p : 1.0f, CompositeRevealMode::kKineticIncoming);
      return;
    }
    switch (type) {
      case 6:
        Side(frame, had, out, 1.0f, CompositeRevealMode::kBoxTurnOutgoing, p, depth);
        Side(frame, had, in, 1.0f, CompositeRevealMode::kBoxTurnIncoming, p, depth);
        return;
      case 7:
        Side(frame, had, out, 1.0f, kNone, 1.0f, depth);
        Side(frame, had, in, 1.0f, CompositeRevealMode::kSphere, p, depth);
        return;
      case 8:
        Side(frame, had, out, 1.0f, CompositeRevealMode::kCardFlipOutgoing, p, depth);
        Side(frame, had, in, 1.0f, CompositeRevealMode::kCardFlipIncoming, p, depth);
        return;
      case 1:
      case 2:
        if (had) {
          Side(frame, had, out, std::max(1.0f - 2.0f * e, 0.0f), kNone, 1.0f, depth);
          Side(frame, had, in, std::max(2.0f * e - 1.0f, 0.0f), kNone, 1.0f, depth);
        } else {
          if (out != nullptr) ClipStep(frame, out, 1.0f, kNone, 1.0f, std::nullopt, depth);
          const float dip = std::min(2.0f * e, 1.0f);
          if (dip > 0.0f) {
            ProgramVideoLayerPlan solid;
            solid.solid = true;
            solid.solidColor = type == 1 ? zo::Color{0, 0, 0, 1} : zo::Color{1, 1, 1, 1};
            solid.transitionOpacity = dip;
            frame.plan.layers.push_back(std::move(solid));
          }
          if (in != nullptr) {
            ClipStep(frame, in, std::max(2.0f * e - 1.0f, 0.0f), kNone, 1.0f, std::nullopt, depth);
          }
        }
        return;
      case 4:
      case 5:
        Side(frame, had, out, 1.0f, kNone, 1.0f, depth);
        Side(frame, had, in, 1.0f,
             type == 4 ? CompositeRevealMode::kWipeFromRight : CompositeRevealMode::kWipeFromLeft, p, depth);
        return;
      default: break;
    }
    if (type >= 15 && type <= 54) {
      Side(frame, had, out, 1.0f, kNone, 1.0f, depth);
      Side(frame, had, in, 1.0f, static_cast<CompositeRevealMode>(3 + std::clamp(type - 15, 0, 39)), p, depth);
      return;
    }
    // Cross and film dissolves (and any other picture transition).
    Side(frame, had, out, 1.0f, kNone, 1.0f, depth);
    Side(frame, had, in, p, kNone, 1.0f, depth);
  }

  void Append(Frame& frame, ProgramVideoLayerPlan&& layer) { frame.plan.layers.push_back(std::move(layer)); }

  void SetIssue(Frame& frame, ProgramVideoLayerPlan& layer, ProgramFrameIssueKind kind, long long t,
                const project::MediaItem* media, std::wstring_view hint) {
    layer.issue = MakePlanIssue(kind, frame.sequence, layer.clip, t, media, ProgramFrameIssueHeadline(kind), hint);
  }

  // Appends the clip's layer(s); false when it contributes nothing.
  bool ClipStep(Frame& frame, const Clip* clip, float opacity, CompositeRevealMode reveal, float progress,
                std::optional<long long> at, unsigned depth) {
    if (clip == nullptr || (excludedClipId_ != 0 && clip->id == excludedClipId_) || !clip->enabled) return false;
    const int32_t kind = static_cast<int32_t>(clip->kind);
    if (clip->kind == ClipKind::Audio || clip->kind == ClipKind::Transcript || kind > 11 || kind < 0) return false;
    if (!(opacity > 0.0f)) return false;
    const long long t = at.value_or(frame.time);
    const double fade = clip->FadeGain(t - clip->timelineStart);
    if (!(fade > 0.0)) return false;
    const zo::Rational& rate = frame.plan.frameRate;
    const long long picture = project::ClipPictureTime(*clip, t, rate);

    ProgramVideoLayerPlan layer;
    layer.clip = *clip;
    AppendCaptionEffectFrames(project_, frame.sequence, *clip, frame.time, layer);
    if (project::ClipDrawsAudio(*clip)) {
      const project::MediaItem* media = project_.FindMedia(clip->sourceId);
      if (media != nullptr && media->audioStreams >= 1) {
        const project::MediaBeats& beats = media->beats;
        if (beats.present && beats.streamIndex == clip->streamIndex && beats.bpm > 0) {
          layer.beatsPerMinute = beats.bpm;
          layer.beatConfidence = beats.confidence;
          layer.beatSeconds.reserve(beats.ticks.size());
          for (long long tick : beats.ticks) {
            layer.beatSeconds.push_back(static_cast<double>(tick) / static_cast<double>(zo::kTicksPerSecond));
          }
        }
        AttachAudioFeatures(featureStore_, *media, *clip, layer);
      }
    }
    layer.transitionOpacity = static_cast<float>(opacity * fade);
    layer.revealMode = reveal;
    layer.revealProgress = progress;

    switch (clip->kind) {
      case ClipKind::Title: {
        layer.title = true;
        layer.sourceTime = clip->SourceTicksAt(picture);
        layer.titleTime = project::TitleAnimationTimeAt(*clip, t, rate);
        if (clip->title.fontMediaId != 0) {
          const project::MediaItem* font = project_.FindMedia(clip->title.fontMediaId);
          if (font == nullptr) {
            SetIssue(frame, layer, ProgramFrameIssueKind::MediaMissing, t, nullptr, kMissingFontHint);
          } else {
            layer.media = *font;
            if (font->offline) SetIssue(frame, layer, ProgramFrameIssueKind::MediaOffline, t, font, kOfflineHint);
          }
        }
        Append(frame, std::move(layer));
        return true;
      }
      case ClipKind::Nested: return NestedStep(frame, std::move(layer), *clip, t, picture, reveal, progress, depth);
      case ClipKind::Adjustment:
        if (frame.plan.layers.empty()) return false;
        layer.adjustment = true;
        Append(frame, std::move(layer));
        return true;
      case ClipKind::Graphic: {
        const project::GraphicDefinition* definition = project_.FindGraphicDefinition(clip->graphic.definitionId);
        std::string reason;
        if (definition != nullptr && project::ValidateGraphicInstance(*definition, clip->graphic, &reason)) {
          layer.graphic = true;
          layer.sourceTime = project::GraphicSceneTime(*clip, *definition, picture);
          AddGraphicSlots(layer, *definition, *clip);
        } else {
          SetIssue(frame, layer, ProgramFrameIssueKind::GraphicUnavailable, t, nullptr, kGraphicHint);
          layer.issue->detail =
              definition == nullptr || reason.empty() ? "The Graphic definition snapshot is missing." : reason;
        }
        Append(frame, std::move(layer));
        return true;
      }
      case ClipKind::Blank:
        layer.blank = true;
        layer.solidColor = clip->blankColor;
        Append(frame, std::move(layer));
        return true;
      case ClipKind::Visualization:
        layer.blank = true;
        layer.visualization = true;
        layer.solidColor = clip->blankColor;
        if (const project::MediaItem* media = project_.FindMedia(clip->sourceId)) {
          layer.media = *media;
          layer.sourceTime = project::ExtendedSourceTime(*clip, picture, media->duration, true);
        } else {
          layer.sourceTime = clip->SourceTicksAt(picture);
        }
        Append(frame, std::move(layer));
        return true;
      case ClipKind::Backdrop:
      case ClipKind::Particle:
        (clip->kind == ClipKind::Backdrop ? layer.backdrop : layer.particle) = true;
        layer.sourceTime = clip->SourceTicksAt(picture);
        Append(frame, std::move(layer));
        return true;
      case ClipKind::Caption: return CaptionClipStep(frame, std::move(layer), *clip, t);
      default: return MediaStep(frame, std::move(layer), *clip, t, picture);
    }
  }

  // The output size a caption is laid out for, each side falling back to
  // the render size.
  static std::pair<int32_t, int32_t> CaptionCanvas(const ProgramFramePlan& plan) {
    return {plan.outputWidth >= 1 ? plan.outputWidth : plan.renderWidth,
            plan.outputHeight >= 1 ? plan.outputHeight : plan.renderHeight};
  }

  // A caption clip shows the words of a transcript clip of the same sequence
  // that is enabled and lies on an enabled track.
  bool CaptionClipStep(Frame& frame, ProgramVideoLayerPlan&& layer, const Clip& clip, long long t) {
    const project::Track* track = frame.sequence.FindTrackOfClip(clip.transcriptClip);
    const Clip* transcript = track == nullptr ? nullptr : track->FindClip(clip.transcriptClip);
    if (transcript == nullptr || transcript->kind != ClipKind::Transcript || !transcript->enabled ||
        !track->Fields().enabled) {
      return false;
    }
    const project::CaptionStyle* own = clip.style != 0 ? project_.FindCaptionStyle(clip.style) : nullptr;
    const project::CaptionStyle& style = own != nullptr ? *own : project::CaptionStyleFor(project_, frame.sequence);
    const auto [width, height] = CaptionCanvas(frame.plan);
    const CaptionPicture picture =
        BuildCaptionPicture(frame.sequence, *transcript, style, t, width, height, nullptr, nullptr, true);
    if (!picture.valid) return false;
    layer.title = true;
    layer.clip.title = picture.title;
    layer.clip.timelineStart = picture.cueStart;
    layer.clip.timelineDuration = picture.cueDuration;
    if (picture.spokenState)
      layer.spokenState = std::make_shared<const project::CaptionSpokenState>(*picture.spokenState);
    layer.transitionOpacity = static_cast<float>(layer.transitionOpacity * picture.opacityPercent / 100.0);
    Append(frame, std::move(layer));
    return true;
  }

  // The sequence's caption track, on top of every track.
  void CaptionTrackStep(Frame& frame) {
    const auto [width, height] = CaptionCanvas(frame.plan);
    if (width < 1 || height < 1) return;
    const Clip* clip = project::CaptionClipAt(frame.sequence, frame.time);
    if (clip == nullptr) return;
    const CaptionPicture picture =
        BuildCaptionPicture(frame.sequence, *clip, project::CaptionStyleFor(project_, frame.sequence), frame.time,
                            width, height, nullptr, nullptr, true);
    if (picture.valid) Append(frame, CaptionLayerForPicture(picture, width, height));
  }

  void AddGraphicSlots(ProgramVideoLayerPlan& layer, const project::GraphicDefinition& definition, const Clip& clip) {
    for (const project::GraphicMediaSlot& slot : project::GraphicMediaSlots(definition, clip.graphic)) {
      if (slot.media.mediaId == 0 || slot.parameterId.empty()) continue;
      GraphicSlot out;
      out.parameterId = slot.parameterId;
      const project::MediaItem* media = project_.FindMedia(slot.media.mediaId);
      if (media == nullptr || media->offline || media->videoStreams < 1) {
        out.missing = true;
      } else {
        out.media = *media;
        const long long d = media->duration;
        long long in = std::max(slot.media.sourceIn, 0LL);
        long long outPoint = slot.media.sourceOut == project::kGraphicSourceUnset ? d : slot.media.sourceOut;
        if (d > 0) {
          in = std::min(in, d);
          outPoint = std::min(outPoint, d);
        }
        const long long end = std::max(in, outPoint);
        const long long shown = SaturatingAdd(in, layer.sourceTime);
        out.sourceTime = std::max(in >= outPoint || shown < end ? shown : end - 1, 0LL);
      }
      layer.graphicSlots.push_back(std::move(out));
    }
  }

  bool MediaStep(Frame& frame, ProgramVideoLayerPlan&& layer, const Clip& clip, long long t, long long picture) {
    const project::MediaItem* media = project_.FindMedia(clip.sourceId);
    if (media == nullptr) {
      SetIssue(frame, layer, ProgramFrameIssueKind::MediaMissing, t, nullptr, kMissingHint);
      Append(frame, std::move(layer));
      return true;
    }
    layer.media = *media;
    if (HasEnabledCutout(clip)) layer.media.softwareDecodeOnly = true;
    if (media->offline) {
      SetIssue(frame, layer, ProgramFrameIssueKind::MediaOffline, t, media, kOfflineHint);
      Append(frame, std::move(layer));
      return true;
    }
    if (media->videoStreams < 1) {
      SetIssue(frame, layer, ProgramFrameIssueKind::NoVideoStream, t, media, kNoVideoHint);
      Append(frame, std::move(layer));
      return true;
    }
    if (useOriginalMedia_) {
      layer.media.optimizedPath.clear();
      layer.media.optimizedState = project::OptimizedMediaState::NotRequested;
    } else if (softwareDecodeOptimized_ && media->optimizedState == project::OptimizedMediaState::Ready &&
               !media->optimizedPath.empty()) {
      layer.media.softwareDecodeOnly = true;
    }
    if (media->stillImage) {
      layer.sourceTime = 0;
    } else {
      layer.sourceTime = project::ExtendedSourceTime(clip, picture, media->duration, true);
      const long long n = media->videoDuration >= 1 ? media->videoDuration : media->duration;
      const zo::Rational& interpreted = media->interpretation.frameRate;
      const long long d = FrameTicksOf(interpreted.num != 0 && interpreted.den != 0 ? interpreted : media->frameRate);
      if (n >= 1 && layer.sourceTime >= SaturatingAdd(n, d)) return false;
    }
    Append(frame, std::move(layer));
    return true;
  }

  bool NestedStep(Frame& frame, ProgramVideoLayerPlan&& layer, const Clip& clip, long long t, long long picture,
                  CompositeRevealMode reveal, float progress, unsigned depth) {
    const project::Sequence* nested = project_.FindSequence(clip.sourceId);
    if (nested == nullptr || depth >= kMaxNestingDepth ||
        std::find(visited_.begin(), visited_.end(), nested->Id()) != visited_.end()) {
      SetIssue(frame, layer, ProgramFrameIssueKind::SequenceUnavailable, t, nullptr, kSequenceHint);
      Append(frame, std::move(layer));
      return true;
    }
    visited_.push_back(nested->Id());
    const long long nestedDuration = nested->Duration();
    const long long clipEnd = SaturatingAdd(clip.timelineStart, clip.timelineDuration);
    long long nestedTime = 0;
    if (clip.timelineStart <= t && t < clipEnd) {
      nestedTime = clip.SourceTicksAt(picture);
      if (nestedTime < 0 || nestedTime >= nestedDuration) {
        visited_.pop_back();
        return false;
      }
    } else {
      nestedTime = project::ExtendedSourceTime(clip, picture, nestedDuration, true);
    }
    ProgramFramePlan inner = Build(*nested, nestedTime, true, depth + 1);
    visited_.pop_back();

    const long long local = std::clamp(t - clip.timelineStart, 0LL, std::max(clip.timelineDuration, 0LL));
    const bool active = std::any_of(clip.effects.begin(), clip.effects.end(), [&](const project::Effect& effect) {
      return effect.enabled && !project::IsVideoEffectIdentityAt(effect, local);
    });
    const int32_t nestedWidth = nested->Fields().width;
    const int32_t nestedHeight = nested->Fields().height;
    const int32_t parentWidth = frame.plan.outputWidth;
    const int32_t parentHeight = frame.plan.outputHeight;
    project::MediaItem canvas;
    canvas.width = nestedWidth;
    canvas.height = nestedHeight;
    const LayerPlacement placement = PlaceVideoLayer(clip.motion, canvas, nestedWidth, nestedHeight, parentWidth,
                                                     parentHeight, parentWidth, parentHeight, local, false, false);
    const bool identity = parentWidth >= 1 && parentHeight >= 1 && !clip.motion.uv.enabled &&
                          std::fabs(placement.rotation) < 0.001f &&
                          std::fabs(placement.scaleX * nestedWidth - parentWidth) < 0.5f &&
                          std::fabs(placement.scaleY * nestedHeight - parentHeight) < 0.5f &&
                          std::fabs(placement.x - placement.scaleX * placement.anchorX) < 0.5f &&
                          std::fabs(placement.y - placement.scaleY * placement.anchorY) < 0.5f;
    bool adjOrBlend = false;
    bool inside = true;
    for (const ProgramVideoLayerPlan& innerLayer : inner.layers) {
      adjOrBlend = adjOrBlend || innerLayer.adjustment || innerLayer.clip.blendMode != project::BlendMode::Normal;
      inside = inside && NestedLayerStaysInsideCanvas(innerLayer, nestedWidth, nestedHeight);
    }
    const bool stays = keepNestedPlans_ || clip.alphaMaskId != 0 || active ||
                       clip.blendMode != project::BlendMode::Normal || !clip.crop.IsDefault() ||
                       reveal != CompositeRevealMode::kNone || adjOrBlend || layer.transitionOpacity < 1.0f ||
                       (!identity && !inside);
    if (stays) {
      layer.nestedPlan = std::make_shared<const ProgramFramePlan>(std::move(inner));
      Append(frame, std::move(layer));
      return true;
    }
    const bool m = parentWidth >= 1 && parentHeight >= 1 && !clip.motion.uv.enabled &&
                   clip.motion.IsDefaultFor(parentWidth, parentHeight);
    const float opacityFactor = layer.transitionOpacity * static_cast<float>(clip.opacity.Evaluate(local) / 100.0);
    for (ProgramVideoLayerPlan& lifted : inner.layers) {
      const long long innerLocal =
          std::clamp(nestedTime - lifted.clip.timelineStart, 0LL, std::max(lifted.clip.timelineDuration, 0LL));
      lifted.clip.timelineStart = t - innerLocal;
      if (lifted.outerCanvasWidth <= 0) {
        lifted.outerCanvasWidth = nestedWidth;
        lifted.outerCanvasHeight = nestedHeight;
        lifted.outerPlacement = placement;
        lifted.outerMotion = clip.motion;
        lifted.outerLocalTime = local;
        lifted.outerMotionDefault = m;
      } else {
        lifted.outerPlacement = ComposeLayerPlacement(placement, lifted.outerPlacement);
        lifted.outerMotionDefault = lifted.outerMotionDefault && m;
        if (!m) lifted.outerMotion = clip.motion;
      }
      lifted.outerClipId = clip.id;
      lifted.outerOpacity *= opacityFactor;
      lifted.outerCrop = clip.crop;
      lifted.outerRevealMode = reveal;
      lifted.outerRevealProgress = progress;
      Append(frame, std::move(lifted));
    }
    return !inner.layers.empty();
  }

  const project::Project& project_;
  bool useOriginalMedia_;
  bool softwareDecodeOptimized_;
  uint64_t excludedClipId_;
  FeatureStore* featureStore_;
  bool keepNestedPlans_;
  std::vector<uint64_t> visited_;
};

bool MediaLayerSize(const ProgramVideoLayerPlan& layer, int32_t* w, int32_t* h) {
  if (layer.nestedPlan) {
    *w = layer.nestedPlan->outputWidth;
    *h = layer.nestedPlan->outputHeight;
  } else {
    const project::DisplayGeometry geometry =
        project::DisplayGeometryFor(layer.media, layer.media.width, layer.media.height);
    *w = geometry.width;
    *h = geometry.height;
  }
  return *w >= 1 && *h >= 1;
}

// Hands the project's font files to the title fonts when they differ from
// the list this thread handed over last; the same snapshot is not compared.
void SyncProjectFontFiles(const project::Project& project) {
  thread_local std::shared_ptr<const project::Project::FontFileList> last;
  std::shared_ptr<const project::Project::FontFileList> files = project.FontFilesSnapshot();
  if (files == last) return;
  static const project::Project::FontFileList kNone;
  const project::Project::FontFileList& list = files ? *files : kNone;
  if (last == nullptr || *last != list) gfx::SyncTitleFontFiles(list);
  last = files ? std::move(files) : std::make_shared<const project::Project::FontFileList>();
}

}  // namespace

ProgramFramePlan BuildProgramFramePlan(const project::Project& project, const project::Sequence& sequence,
                                       long long time, bool useOriginalMedia, bool softwareDecodeOptimized,
                                       uint64_t excludedClipId, bool includeCaptions, FeatureStore* featureStore,
                                       bool keepNestedPlans) {
  SyncProjectFontFiles(project);
  PlanBuilder builder(project, useOriginalMedia, softwareDecodeOptimized, excludedClipId, featureStore,
                      keepNestedPlans, sequence.Id());
  return builder.Build(sequence, time, includeCaptions, 0);
}

bool NestedLayerStaysInsideCanvas(const ProgramVideoLayerPlan& layer, int32_t width, int32_t height) {
  const Clip& clip = layer.clip;
  const project::Motion& motion = clip.motion;
  if (layer.solid || layer.smartTransition) return false;
  if (layer.outerCanvasWidth > 0 &&
      !(layer.outerMotionDefault && layer.outerCanvasWidth == width && layer.outerCanvasHeight == height)) {
    return false;
  }
  if (motion.uv.enabled || motion.background.a > 0.0f || !motion.IsDefaultFor(width, height)) return false;
  for (const project::Effect& effect : clip.effects) {
    const int32_t type = static_cast<int32_t>(effect.type);
    if (effect.enabled && (type == 0 || type == 8 || type == 41 || type == 78)) return false;
  }
  if (layer.title) return !clip.title.animation.enabled;
  if (layer.graphic || layer.blank || layer.backdrop || layer.particle || layer.visualization || layer.issue) {
    return true;
  }
  int32_t w = 0;
  int32_t h = 0;
  if (!MediaLayerSize(layer, &w, &h)) return false;
  switch (project::EffectiveScaleMode(motion)) {
    case project::ScaleMode::Stretch:
    case project::ScaleMode::AspectFit: return true;
    case project::ScaleMode::None: return w <= width && h <= height;
    case project::ScaleMode::AspectFill:
      return static_cast<long long>(w) * height == static_cast<long long>(h) * width;
    default: return false;
  }
}

ProgramFrameIssue MakePlanIssue(ProgramFrameIssueKind kind, const project::Sequence& sequence,
                                const project::Clip& clip, long long time, const project::MediaItem* media,
                                std::wstring_view headline, std::wstring_view hint) {
  ProgramFrameIssue issue;
  issue.kind = kind;
  issue.sequenceId = sequence.Id();
  issue.clipId = clip.id;
  issue.mediaId = media != nullptr ? media->id : clip.sourceId;
  issue.time = time;
  issue.clipStart = clip.timelineStart;
  issue.clipEnd = SaturatingAdd(clip.timelineStart, clip.timelineDuration);
  issue.headline = headline;
  issue.hint = hint;
  if (media != nullptr) issue.path = PathUtf8(media->path);
  if (media != nullptr && !media->name.empty()) {
    issue.name = media->name;
  } else if (media != nullptr && !media->path.filename().empty()) {
    issue.name = zo::ToWide(PathUtf8(media->path.filename()));
  } else if (!clip.name.empty()) {
    issue.name = clip.name;
  } else if (clip.sourceId != 0) {
    issue.name = L"Media " + std::to_wstring(clip.sourceId);
  } else {
    issue.name = L"Unnamed media";
  }
  return issue;
}

}  // namespace rmt::engine
