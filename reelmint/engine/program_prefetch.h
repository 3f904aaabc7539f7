#pragma once
// Two small planners beside the frame plan builder: the sources playback will
// need just after the next cuts (for the prefetch thread to open and warm
// decoders early), and how much work a plan needs (shown directly, one placed
// layer, or the full compositor).

#include <cstdint>
#include <vector>

#include "reelmint/engine/program_frame_plan.h"

namespace rmt::project {
class Project;
class Sequence;
}  // namespace rmt::project

namespace rmt::engine {

/// A stretch of the look-ahead window; `wrapped` marks the part that
/// continues at the loop point.
struct LookAheadRange {
  long long start = 0;
  long long end = 0;
  bool wrapped = false;

  bool operator==(const LookAheadRange&) const = default;
};

/// The look-ahead ranges of a window of `window` ticks from `time` in the
/// direction of `rate`, split at the loop when one is active.
std::vector<LookAheadRange> PrefetchLookAheadRanges(long long time, long long window, double rate, bool looping,
                                                    long long loopIn, long long loopOut);

/// The times just after the cuts and transitions in the window (in reverse
/// playback the last frame before them), in playback order, each once.
std::vector<long long> PrefetchTargetTimes(const project::Sequence& sequence, long long time, long long window,
                                           double rate, bool looping, long long loopIn, long long loopOut);

/// The media sources the frames after the next cuts will need, one per clip.
std::vector<ProgramPrefetchTarget> BuildProgramPrefetchTargets(const project::Project& project,
                                                               const project::Sequence& sequence, long long time,
                                                               long long window, double rate, bool looping,
                                                               long long loopIn, long long loopOut,
                                                               bool useOriginalMedia, bool softwareDecodeOptimized);

/// Appends every media clip id the plan (and its nested and transition
/// sub-plans) uses, each once.
void CollectPlanSourceClips(const ProgramFramePlan& plan, std::vector<uint64_t>& ids);
/// Appends the plan's media sources to `targets`, skipping clips that already
/// have a target.
void AppendPrefetchTargets(const ProgramFramePlan& plan, long long planTime, const std::vector<uint64_t>& planClipIds,
                           std::vector<ProgramPrefetchTarget>& targets);

/// Direct, SingleLayer or Composite. Allocates nothing.
ProgramFrameClass ClassifyProgramFrame(const ProgramFramePlan& plan);

}  // namespace rmt::engine
