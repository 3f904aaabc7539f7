#pragma once
// Playback runs: from one playing request the render worker makes the
// requests of the following sample times itself. A run skips the sample times
// at which the picture cannot change: while the plan's only layer keeps
// showing one source frame (a 25 fps clip in a 50 fps sequence, a slowed-down
// clip), that program time span is the player hold span, and the run goes on
// at the first sample behind it.
//
// The free functions are pure; the run record belongs to the worker thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "reelmint/engine/program_frame_plan.h"
#include "reelmint/engine/program_frame_queue.h"
#include "reelmint/project/effect.h"
#include "reelmint/project/project.h"
#include "reelmint/project/title_animation.h"
#include "zo/core/tick_time.h"

namespace rmt::engine {

/// The program time span during which the picture cannot change; only ever
/// handed out with `start` < `end`.
struct PlayerHoldSpan {
  long long start = 0;
  long long end = 0;

  bool operator==(const PlayerHoldSpan&) const = default;
};

/// The request's auditioned Look and title animation, carried by a run.
struct PlaybackRunPreviewState {
  std::optional<project::Effect> previewEffect;
  std::vector<uint64_t> previewClipIds;
  std::optional<project::TitleAnimation> titleAnimation;
  uint64_t titleAnimationClipId = 0;
};

/// The worker's playback run: a copy of the playing request it makes the
/// next request from.
struct PlaybackRunState {
  bool active = false;
  uint64_t requestId = 0;
  project::Project project;
  uint64_t sequenceId = 0;
  uint64_t revision = 0;
  long long nextTicks = 0;
  bool useOriginalMedia = false;
  bool softwareDecodeOptimized = false;
  uint64_t excludedClipId = 0;
  int32_t outputDivisor = 1;
  ProgramPlaybackHint hint;
  std::shared_ptr<const media::TimelinePreviewMap> timelinePreviews;
  PlaybackRunPreviewState preview;
};

/// A thirtieth of a second: the step of a frame rate with a zero part.
inline constexpr long long kDefaultPlaybackStep = 8'467'200'000;

/// The frame duration of `frameRate`, or a thirtieth of a second when either
/// part is 0. May be below 1 for a negative rate.
long long PlaybackFrameStep(const zo::Rational& frameRate);

/// One playback step from `t`: forward (rate ≥ 0) wraps to `loopStart` at the
/// loop end and fails at the sequence end (`duration` > 0); backward wraps to
/// max(loopStart, loopEnd − step) below the loop start and fails below 0.
/// The loop is active when `loop` is set and `loopStart` < `loopEnd`. Fails
/// when the time would leave the 64-bit range.
std::optional<long long> PlaybackStepFrom(long long t, long long step, double rate, long long duration,
                                          bool loop, long long loopStart, long long loopEnd);

/// The hold span of `plan`: none unless the plan shows exactly one plain
/// video layer directly, or when the span is shorter than `minimumSpan`
/// (≤ 0: no minimum).
std::optional<PlayerHoldSpan> PlayerHoldSpanOf(const ProgramFramePlan& plan, long long minimumSpan);

/// The first sample time behind `span` when stepping from `ticks`, or none
/// when there is none within 1024 steps (sequence end, below 0). A step that
/// wraps at the loop is the answer: the rest of the span is never played.
std::optional<long long> NextPlaybackSampleAfterHold(long long ticks, const PlayerHoldSpan& span,
                                                     const zo::Rational& frameRate, double rate,
                                                     long long duration, bool loop, long long loopStart,
                                                     long long loopEnd);

/// The request of the run's next sample: the run's id, copies of its
/// fields, no plan and nothing of a follow-up.
ProgramFrameQueue::RequestValue NextRunRequest(const PlaybackRunState& run);

/// Advances `run` after a playing project request was planned (its plan
/// built and its timeline preview substituted): the run continues from the
/// request's time, or ends (`active` false). `sequence` is the request's
/// sequence, null when it no longer exists.
void AdvancePlaybackRun(PlaybackRunState& run, const ProgramFrameQueue::RequestValue& request,
                        const project::Sequence* sequence, uint64_t runDepth);

}  // namespace rmt::engine
