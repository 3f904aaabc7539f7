#include "reelmint/engine/program_prefetch.h"

#include <algorithm>

#include "reelmint/engine/frame_plan_builder.h"
#include "reelmint/project/project.h"
#include "reelmint/project/saturating_ticks.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"
#include "reelmint/project/video_effect_cost.h"
#include "zo/core/tick_time.h"

namespace rmt::engine {
namespace {

using project::SaturatingAdd;

long long LocalTimeOf(const project::Clip& clip, long long planTime) {
  return std::clamp(planTime - clip.timelineStart, 0LL, std::max(clip.timelineDuration, 0LL));
}

bool IsSourceLayer(const ProgramVideoLayerPlan& layer) {
  return !layer.solid && !layer.blank && !layer.adjustment && layer.role != ProgramLayerRole::Overlay &&
         !layer.title && !layer.graphic && !layer.backdrop && !layer.particle && !layer.issue &&
         layer.clip.id != 0;
}

// Calls `visit(plan, layer)` for every source layer, descending into the
// outgoing and incoming sides of transitions and into nested plans.
template <typename Visit>
void ForEachSourceLayer(const ProgramFramePlan& plan, const Visit& visit) {
  for (const ProgramVideoLayerPlan& layer : plan.layers) {
    if (layer.smartTransition) {
      if (layer.smartTransition->outgoing) ForEachSourceLayer(*layer.smartTransition->outgoing, visit);
      if (layer.smartTransition->incoming) ForEachSourceLayer(*layer.smartTransition->incoming, visit);
    } else if (layer.nestedPlan) {
      ForEachSourceLayer(*layer.nestedPlan, visit);
    } else if (IsSourceLayer(layer)) {
      visit(plan, layer);
    }
  }
}

}  // namespace

std::vector<LookAheadRange> PrefetchLookAheadRanges(long long time, long long window, double rate, bool looping,
                                                    long long loopIn, long long loopOut) {
  if (window < 1) return {};
  const bool loop = looping && loopOut > loopIn;
  if (rate >= 0) {
    const long long end = SaturatingAdd(time, window);
    if (loop && time <= loopOut && end > loopOut) {
      return {{time, loopOut, false}, {loopIn, std::min(SaturatingAdd(loopIn, end - loopOut), loopOut), true}};
    }
    return {{time, end, false}};
  }
  const long long start = SaturatingAdd(time, -window);
  if (loop && time >= loopIn && start < loopIn) {
    return {{loopIn, time, false}, {std::max(SaturatingAdd(loopOut, start - loopIn), loopIn), loopOut, true}};
  }
  return {{start, time, false}};
}

std::vector<long long> PrefetchTargetTimes(const project::Sequence& sequence, long long time, long long window,
                                           double rate, bool looping, long long loopIn, long long loopOut) {
  const bool forward = rate >= 0;
  std::vector<long long> targets;
  for (const LookAheadRange& range : PrefetchLookAheadRanges(time, window, rate, looping, loopIn, loopOut)) {
    std::vector<long long> candidates;
    auto consider = [&](long long candidate) {
      if (range.start < candidate && candidate <= range.end) candidates.push_back(candidate);
    };
    for (const project::Track* track : sequence.CompositeOrder()) {
      if (track == nullptr || !track->Fields().enabled) continue;
      const auto [first, last] = track->ClipRange(range.start, SaturatingAdd(range.end, 1));
      for (size_t i = first; i < last; ++i) {
        const project::Clip& clip = track->ClipAtPosition(i);
        consider(forward ? clip.timelineStart : SaturatingAdd(clip.timelineStart, clip.timelineDuration));
      }
      for (const project::Transition& transition : track->Transitions()) {
        consider(forward ? transition.Start() : SaturatingAdd(transition.Start(), transition.duration));
      }
    }
    if (range.wrapped) candidates.push_back(forward ? loopIn : loopOut);
    std::sort(candidates.begin(), candidates.end());
    if (!forward) std::reverse(candidates.begin(), candidates.end());
    for (long long candidate : candidates) {
      const long long target = forward ? candidate : (candidate < 2 ? 0 : candidate - 1);
      if (std::find(targets.begin(), targets.end(), target) == targets.end()) targets.push_back(target);
    }
  }
  return targets;
}

std::vector<ProgramPrefetchTarget> BuildProgramPrefetchTargets(const project::Project& project,
                                                               const project::Sequence& sequence, long long time,
                                                               long long window, double rate, bool looping,
                                                               long long loopIn, long long loopOut,
                                                               bool useOriginalMedia, bool softwareDecodeOptimized) {
  std::vector<ProgramPrefetchTarget> targets;
  for (long long target : PrefetchTargetTimes(sequence, time, window, rate, looping, loopIn, loopOut)) {
    const ProgramFramePlan plan = BuildProgramFramePlan(project, sequence, target, useOriginalMedia,
                                                        softwareDecodeOptimized, 0, true, nullptr, false);
    std::vector<uint64_t> clipIds;
    CollectPlanSourceClips(plan, clipIds);
    AppendPrefetchTargets(plan, target, clipIds, targets);
  }
  return targets;
}

void CollectPlanSourceClips(const ProgramFramePlan& plan, std::vector<uint64_t>& ids) {
  ForEachSourceLayer(plan, [&](const ProgramFramePlan&, const ProgramVideoLayerPlan& layer) {
    if (std::find(ids.begin(), ids.end(), layer.clip.id) == ids.end()) ids.push_back(layer.clip.id);
  });
}

void AppendPrefetchTargets(const ProgramFramePlan& plan, long long planTime, const std::vector<uint64_t>& planClipIds,
                           std::vector<ProgramPrefetchTarget>& targets) {
  ForEachSourceLayer(plan, [&](const ProgramFramePlan& owner, const ProgramVideoLayerPlan& layer) {
    const project::MediaItem& media = layer.media;
    const bool optimized =
        media.optimizedState == project::OptimizedMediaState::Ready && !media.optimizedPath.empty();
    if ((optimized ? media.optimizedPath : media.path).empty()) return;
    const uint64_t clipId = layer.clip.id;
    if (std::any_of(targets.begin(), targets.end(),
                    [&](const ProgramPrefetchTarget& t) { return t.clipId == clipId; })) {
      return;
    }
    ProgramPrefetchTarget target;
    target.media = media;
    target.clipId = clipId;
    target.planTime = planTime;
    target.sourceTime = layer.sourceTime;
    target.clipEnd = SaturatingAdd(layer.clip.timelineStart, layer.clip.timelineDuration);
    target.motion = layer.clip.motion;
    target.localTime = LocalTimeOf(layer.clip, owner.time);
    target.frameWidth = owner.outputWidth > 0 ? owner.outputWidth : owner.renderWidth;
    target.frameHeight = owner.outputHeight > 0 ? owner.outputHeight : owner.renderHeight;
    target.planClipIds = planClipIds;
    targets.push_back(std::move(target));
  });
}

ProgramFrameClass ClassifyProgramFrame(const ProgramFramePlan& plan) {
  if (plan.outputRotationDegrees % 360 != 0 || plan.toneMapping || plan.outputLook || plan.outputLut ||
      plan.sdrConform || plan.previewLook || plan.frameBlending || plan.layers.empty()) {
    return ProgramFrameClass::Composite;
  }
  const ProgramVideoLayerPlan* base = nullptr;
  int count = 0;
  for (const ProgramVideoLayerPlan& layer : plan.layers) {
    if (layer.role == ProgramLayerRole::Overlay || layer.title || layer.graphic || layer.backdrop) continue;
    if (layer.particle) continue;
    if (count++ == 0) base = &layer;
  }
  if (count != 1) return ProgramFrameClass::Composite;
  const ProgramVideoLayerPlan& layer = *base;
  const project::Clip& clip = layer.clip;
  if (layer.nestedPlan || layer.solid || layer.adjustment || layer.issue || clip.alphaMaskId != 0 ||
      layer.transitionOpacity < 1.0f || layer.revealMode != gfx::CompositeRevealMode::kNone) {
    return ProgramFrameClass::Composite;
  }
  const long long local = LocalTimeOf(clip, plan.time);
  for (const project::Effect& effect : clip.effects) {
    if (!effect.enabled) continue;
    if (effect.maskId != 0 || !project::IsVideoEffectIdentityAt(effect, local)) return ProgramFrameClass::Composite;
  }
  const int32_t width = layer.outerCanvasWidth > 0 ? layer.outerCanvasWidth
                        : plan.outputWidth > 0     ? plan.outputWidth
                                                   : plan.renderWidth;
  const int32_t height = layer.outerCanvasHeight > 0 ? layer.outerCanvasHeight
                         : plan.outputHeight > 0     ? plan.outputHeight
                                                     : plan.renderHeight;
  const bool direct = clip.opacity.keys.empty() && clip.opacity.constant == 100.0 &&
                      clip.blendMode == project::BlendMode::Normal && layer.outerOpacity >= 0.999f &&
                      clip.crop.IsDefault() && layer.outerCrop.IsDefault() && width >= 1 && height >= 1 &&
                      !clip.motion.uv.enabled && clip.motion.IsDefaultFor(width, height) && layer.outerMotionDefault;
  return direct ? ProgramFrameClass::Direct : ProgramFrameClass::SingleLayer;
}

}  // namespace rmt::engine
