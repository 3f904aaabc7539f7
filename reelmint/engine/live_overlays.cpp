#include "reelmint/engine/live_overlays.h"

#include <algorithm>

#include "reelmint/engine/program_prefetch.h"

namespace rmt::engine {

bool IsLiveOverlayLayer(const ProgramVideoLayerPlan& layer) {
  return layer.role == ProgramLayerRole::Overlay || layer.title || layer.graphic || layer.backdrop ||
         layer.particle;
}

void StripProgramOverlayLayers(ProgramFramePlan& plan) {
  std::erase_if(plan.layers, IsLiveOverlayLayer);
  for (ProgramVideoLayerPlan& layer : plan.layers) {
    if (!layer.nestedPlan) continue;
    auto copy = std::make_shared<ProgramFramePlan>(*layer.nestedPlan);
    StripProgramOverlayLayers(*copy);
    layer.nestedPlan = std::move(copy);
  }
  plan.frameClass = ClassifyProgramFrame(plan);
}

bool RemainderIgnoresTimelinePreview(const ProgramFramePlan& plan) {
  if (plan.layers.empty()) return false;
  const bool hasRemainder =
      std::any_of(plan.layers.begin(), plan.layers.end(),
                  [](const ProgramVideoLayerPlan& l) { return !IsLiveOverlayLayer(l) && !l.particle; });
  if (hasRemainder) return ClassifyProgramFrame(plan) != ProgramFrameClass::Composite;
  return true;
}

bool OverlaysSitAboveRemainder(const ProgramFramePlan& plan) {
  bool overlaySeen = false;
  for (const ProgramVideoLayerPlan& layer : plan.layers) {
    if (IsLiveOverlayLayer(layer)) {
      overlaySeen = true;
    } else if (overlaySeen) {
      return false;
    }
  }
  return true;
}

void MergeLiveOverlaysOntoRemainder(ProgramFramePlan& remainder, const ProgramFramePlan& live) {
  if (remainder.layers.empty()) {
    remainder = live;
    return;
  }
  ProgramVideoLayerPlan preview = remainder.layers.front();
  preview.role = ProgramLayerRole::Base;
  const int32_t w = live.outputWidth > 0 ? live.outputWidth : live.renderWidth;
  const int32_t h = live.outputHeight > 0 ? live.outputHeight : live.renderHeight;
  if (w >= 1 && h >= 1) preview.clip.motion.CenterIn(w, h);
  preview.clip.motion.scaleMode = project::ScaleMode::Stretch;

  ProgramFramePlan merged = live;
  std::vector<ProgramVideoLayerPlan> layers;
  layers.reserve(merged.layers.size() + 1);
  layers.push_back(std::move(preview));
  for (ProgramVideoLayerPlan& layer : merged.layers) {
    if (IsLiveOverlayLayer(layer)) layers.push_back(std::move(layer));
  }
  merged.layers = std::move(layers);
  merged.frameClass = ClassifyProgramFrame(merged);
  remainder = std::move(merged);
}

}  // namespace rmt::engine
