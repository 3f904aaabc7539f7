// The frame source of a video export: one program frame queue of the run's
// own, fed with the sequence's frame plans finished for the export.

#include <algorithm>

#include "reelmint/engine/frame_plan_builder.h"
#include "reelmint/engine/program_frame_queue.h"
#include "reelmint/engine/program_plan_renderer.h"
#include "reelmint/exporting/export_frame_finishing.h"
#include "reelmint/exporting/export_run.h"
#include "reelmint/project/sequence.h"

namespace rmt::exporting {

namespace {

class ProgramFrameSource final : public ExportFrameSource {
 public:
  explicit ProgramFrameSource(const ExportFrameSourceSetup& setup) : setup_(setup) {
    queue_.Configure(setup.device, setup.cache, rmt::engine::ProgramFrameWorkload::Batch);
    queue_.SetFeatureStore(setup.featureStore);
    queue_.SetReferenceGraphics(setup.request->forceSoftwareEncoder);
  }

  uint64_t Request(int64_t frameIndex, int surfaceBitDepth) override {
    const ExportRequest& request = *setup_.request;
    const rmt::project::Sequence& sequence = *setup_.sequence;
    const int64_t t = setup_.rangeStart + frameIndex * setup_.frameDuration;
    const bool captionsInPlan =
        !request.stripOverlays &&
        (request.caption.burnInCaptions ||
         (request.caption.exportMode == CaptionExportMode::BurnIn && request.caption.useProjectTranscript));
    rmt::engine::ProgramFramePlan plan = rmt::engine::BuildProgramFramePlan(
        request.project, sequence, t, true, false, 0, captionsInPlan, setup_.featureStore, false);
    if (request.stripOverlays) {
      std::erase_if(plan.layers, [](const rmt::engine::ProgramVideoLayerPlan& layer) {
        return layer.role == rmt::engine::ProgramLayerRole::Overlay;
      });
    }
    // The plan keeps the sequence frame as its canvas and renders at the
    // encoded size.
    plan.renderWidth = setup_.encodedWidth;
    plan.renderHeight = setup_.encodedHeight;
    plan.outputRotationDegrees = setup_.rotation;
    plan.outputTransfer = request.color.transfer;
    plan.blendSpace = sequence.Fields().blendSpace;
    plan.surfaceBitDepth = static_cast<uint32_t>(surfaceBitDepth);
    plan.frameBlending = request.timeInterpolation == TimeInterpolation::FrameBlending;
    plan.maximumRenderQuality = request.useMaximumRenderQuality;
    // A frame without any video still renders (as black).
    if (plan.layers.empty()) plan.layers.emplace_back();
    ApplyToneMapping(plan, request.toneMapping);
    ApplyOutputLook(plan, request.outputLook, request.outputLookLut);
    ApplySdrConform(plan, request.sdrConform);
    ApplyImageOverlay(plan, request.imageOverlay, request.imageOverlayMedia);
    ApplyNameOverlay(plan, request.nameOverlay, request.sourcePath, request.outputPath);
    ApplyTimecodeOverlay(plan, request.timecodeOverlay, t, setup_.rangeStart, sequence.Fields().frameRate,
                         setup_.frameRate);
    // Cues of a caption track are burnt in unless the plan already carries
    // the project's captions (or overlays are stripped).
    if (!request.stripOverlays && !captionsInPlan) ApplyCaptionBurnIn(plan, request.caption, request.captionTrack, t);
    return queue_.Request(std::move(plan), true, false);
  }

  std::optional<rmt::engine::ProgramFrameQueue::Completed> Wait(uint64_t id,
                                                                const std::atomic<bool>& cancel) override {
    return queue_.WaitForCompleted(id, cancel);
  }

  std::optional<rmt::engine::ProgramFrameQueue::Diagnostics> Diagnostics() const override {
    return queue_.GetDiagnostics();
  }

 private:
  ExportFrameSourceSetup setup_;
  rmt::engine::ProgramFrameQueue queue_;
};

}  // namespace

std::unique_ptr<ExportFrameSource> MakeProgramFrameSource(const ExportFrameSourceSetup& setup) {
  return std::make_unique<ProgramFrameSource>(setup);
}

}  // namespace rmt::exporting
