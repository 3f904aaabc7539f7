#pragma once
// Builds the frame plan of one sequence at one time from a project snapshot:
// walks the video tracks bottom first, resolves the clip or transition
// visible on each, and appends its layers; missing sources still get their
// layer, with an issue the renderer draws as a slate. Reads the project only;
// may run on several threads at once.

#include <cstdint>
#include <string_view>

#include "reelmint/engine/program_frame_plan.h"

namespace rmt::project {
class Project;
class Sequence;
}  // namespace rmt::project

namespace rmt::engine {

class FeatureStore;

/// `useOriginalMedia` ignores optimized media; `softwareDecodeOptimized`
/// marks ready optimized media for software decoding; `excludedClipId` is
/// left out (0: none); `featureStore` may be null; `keepNestedPlans` never
/// lifts nested layers into the parent.
ProgramFramePlan BuildProgramFramePlan(const project::Project& project, const project::Sequence& sequence,
                                       long long time, bool useOriginalMedia, bool softwareDecodeOptimized,
                                       uint64_t excludedClipId, bool includeCaptions, FeatureStore* featureStore,
                                       bool keepNestedPlans);

/// Whether a layer of a nested plan stays inside a canvas of `width` x
/// `height`, so the nested sequence can be lifted into its parent.
bool NestedLayerStaysInsideCanvas(const ProgramVideoLayerPlan& layer, int32_t width, int32_t height);

/// An issue of `kind` for a layer of `clip` (media may be null).
ProgramFrameIssue MakePlanIssue(ProgramFrameIssueKind kind, const project::Sequence& sequence,
                                const project::Clip& clip, long long time, const project::MediaItem* media,
                                std::wstring_view headline, std::wstring_view hint);

}  // namespace rmt::engine
