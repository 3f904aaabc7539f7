#include "reelmint/engine/plan_adjustments.h"

#include <algorithm>

#include "reelmint/engine/program_prefetch.h"
#include "reelmint/media/video_frame.h"
#include "reelmint/project/graphic_definition.h"

namespace rmt::engine {

namespace {

// Replaces every nested plan of `plan` by a changed copy (copy on write).
template <typename Change>
void ChangeNestedPlans(ProgramFramePlan& plan, const Change& change) {
  for (ProgramVideoLayerPlan& layer : plan.layers) {
    if (!layer.nestedPlan) continue;
    auto copy = std::make_shared<ProgramFramePlan>(*layer.nestedPlan);
    change(*copy);
    layer.nestedPlan = std::move(copy);
  }
}

bool IsLookCandidate(const ProgramVideoLayerPlan& layer) {
  return !layer.solid && !layer.issue && layer.clip.id != 0;
}

}  // namespace

void ApplyProgramFrameOutputDivisor(ProgramFramePlan& plan, int divisor) {
  const int d = divisor < 2 ? 1 : divisor;
  const int32_t width = plan.outputWidth > 0 ? plan.outputWidth : plan.renderWidth;
  const int32_t height = plan.outputHeight > 0 ? plan.outputHeight : plan.renderHeight;
  plan.renderWidth = std::max(width / d, 1);
  plan.renderHeight = std::max(height / d, 1);
  ChangeNestedPlans(plan, [d](ProgramFramePlan& nested) { ApplyProgramFrameOutputDivisor(nested, d); });
}

void SetProgramFrameBlending(ProgramFramePlan& plan, bool on) {
  plan.frameBlending = on;
  ChangeNestedPlans(plan, [on](ProgramFramePlan& nested) { SetProgramFrameBlending(nested, on); });
  plan.frameClass = ClassifyProgramFrame(plan);
}

void SetProgramMaximumRenderQuality(ProgramFramePlan& plan, bool on) {
  plan.maximumRenderQuality = on;
  ChangeNestedPlans(plan, [on](ProgramFramePlan& nested) { SetProgramMaximumRenderQuality(nested, on); });
}

void ResolvePreviewLookTargets(ProgramFramePlan& plan) {
  if (!plan.previewLook) return;
  if (plan.layers.empty()) {
    plan.previewLookTargets.clear();
    return;
  }
  std::vector<uint64_t>& targets = plan.previewLookTargets;
  const bool stays =
      std::any_of(plan.layers.begin(), plan.layers.end(), [&](const ProgramVideoLayerPlan& layer) {
        return IsLookCandidate(layer) &&
               std::find(targets.begin(), targets.end(), layer.clip.id) != targets.end();
      });
  if (stays) return;
  targets.clear();
  for (auto it = plan.layers.rbegin(); it != plan.layers.rend(); ++it) {
    if (IsLookCandidate(*it)) {
      targets.push_back(it->clip.id);
      return;
    }
  }
}

bool ApplyPreviewTitleAnimation(ProgramFramePlan& plan) {
  if (!plan.previewTitleAnimation || plan.previewTitleClipId == 0) return false;
  for (ProgramVideoLayerPlan& layer : plan.layers) {
    if (layer.title && !layer.issue && layer.clip.id == plan.previewTitleClipId) {
      layer.clip.title.animation = *plan.previewTitleAnimation;
      return true;
    }
  }
  return false;
}

bool CanPresentPlayerSurfaceDirectly(const ProgramFramePlan& plan, const media::VideoFrame& frame,
                                     bool allowLarger) {
  if (plan.surfaceBitDepth != 8 || plan.outputRotationDegrees % 360 != 0) return false;
  if (ClassifyProgramFrame(plan) != ProgramFrameClass::Direct) return false;
  if (plan.layers.size() != 1 || frame.storage != 1 || frame.nativeSurface == nullptr) return false;
  if (frame.width <= 0 || frame.height <= 0 || plan.renderWidth <= 0 || plan.renderHeight <= 0) return false;
  if (frame.width == plan.renderWidth && frame.height == plan.renderHeight) return true;
  return allowLarger && frame.width >= plan.renderWidth && frame.height >= plan.renderHeight &&
         static_cast<int64_t>(frame.width) * plan.renderHeight ==
             static_cast<int64_t>(frame.height) * plan.renderWidth;
}

void CollectProgramPlanClipIds(const ProgramFramePlan& plan, std::unordered_set<uint64_t>& ids) {
  for (const ProgramVideoLayerPlan& layer : plan.layers) {
    if (layer.clip.id != 0) ids.insert(layer.clip.id);
    if (layer.nestedPlan) CollectProgramPlanClipIds(*layer.nestedPlan, ids);
    if (const auto& transition = layer.smartTransition) {
      for (const auto* side : {&transition->outgoing, &transition->incoming, &transition->outgoingHeld,
                               &transition->incomingHeld}) {
        if (*side) CollectProgramPlanClipIds(**side, ids);
      }
    }
  }
}

const project::GraphicDefinition* GraphicDefinitionFor(const ProgramFramePlan& plan, uint64_t id) {
  for (const project::GraphicDefinition& definition : *plan.graphicDefinitions) {
    if (definition.id == id) return &definition;
  }
  return nullptr;
}

}  // namespace rmt::engine
