#pragma once
// Small adjustments of a frame plan made by its users before or while it is
// rendered (reduced-resolution viewing, export blending and quality, the
// targets of an auditioned Look or title animation), and questions the
// render worker asks about a plan.
//
// Nested plans are copied before they change (copy on write), so plans that
// share a sub-plan are never affected. Pure functions; any thread.

#include <cstdint>
#include <unordered_set>

#include "reelmint/engine/program_frame_plan.h"

namespace rmt::media {
struct VideoFrame;
}
namespace rmt::project {
struct GraphicDefinition;
}

namespace rmt::engine {

/// Render size = output size (else the current render size) / `divisor`,
/// at least 1; a divisor below 2 counts as 1. Nested plans alike. The frame
/// class is left as it is.
void ApplyProgramFrameOutputDivisor(ProgramFramePlan& plan, int divisor);

/// Frame blending on or off, nested plans alike; every plan is reclassified.
void SetProgramFrameBlending(ProgramFramePlan& plan, bool on);

/// Maximum render quality on or off, nested plans alike.
void SetProgramMaximumRenderQuality(ProgramFramePlan& plan, bool on);

/// Keeps an auditioned Look on the clips it was started on while one of
/// them is in the frame; otherwise moves it to the topmost clip (solids and
/// slates skipped). Nothing without a Look.
void ResolvePreviewLookTargets(ProgramFramePlan& plan);

/// Gives the auditioned title animation to the first healthy title layer of
/// its clip; true when a layer took it.
bool ApplyPreviewTitleAnimation(ProgramFramePlan& plan);

/// True when the decoded `frame` may be shown as the picture of `plan`
/// without compositing: an 8-bit, unrotated plan classified Direct with one
/// layer, and a GPU frame of the render size (or, with `allowLarger`, at
/// least as large with exactly the same aspect).
bool CanPresentPlayerSurfaceDirectly(const ProgramFramePlan& plan, const media::VideoFrame& frame,
                                     bool allowLarger);

/// Adds every non-zero clip id of the plan, its nested plans and its Smart
/// Transition sub-plans to `ids`.
void CollectProgramPlanClipIds(const ProgramFramePlan& plan, std::unordered_set<uint64_t>& ids);

/// The plan's graphic definition with `id`, or null.
const project::GraphicDefinition* GraphicDefinitionFor(const ProgramFramePlan& plan, uint64_t id);

}  // namespace rmt::engine
