#include "reelmint/engine/playback_run.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "reelmint/engine/program_prefetch.h"
#include "reelmint/project/sequence.h"

namespace rmt::engine {

namespace {

constexpr long long kMax = std::numeric_limits<long long>::max();
constexpr long long kMin = std::numeric_limits<long long>::min();
constexpr int kMaximumHoldSteps = 1024;

bool IsOverlay(const ProgramVideoLayerPlan& layer) {
  return layer.role == ProgramLayerRole::Overlay || layer.title || layer.graphic || layer.backdrop ||
         layer.particle;
}

// A double tick count truncated toward zero and kept inside the 64-bit range.
long long TruncatedTicks(double value) {
  if (!(value < 9.2e18)) return kMax;
  if (!(value > -9.2e18)) return kMin;
  return static_cast<long long>(value);
}

long long SaturatingAdd(long long a, long long b) {
  long long sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? kMax : kMin;
  return sum;
}

}  // namespace

long long PlaybackFrameStep(const zo::Rational& frameRate) {
  if (frameRate.num == 0 || frameRate.den == 0) return kDefaultPlaybackStep;
  return zo::FrameToTicks(1, frameRate);
}

std::optional<long long> PlaybackStepFrom(long long t, long long step, double rate, long long duration,
                                          bool loop, long long loopStart, long long loopEnd) {
  const bool looping = loop && loopStart < loopEnd;
  if (rate >= 0 || std::isnan(rate)) {
    long long n = 0;
    if (__builtin_add_overflow(t, step, &n)) return std::nullopt;
    if (looping && n >= loopEnd) return loopStart;
    if (duration > 0 && n >= duration) return std::nullopt;
    return n;
  }
  long long n = 0;
  const bool underflow = __builtin_sub_overflow(t, step, &n);
  if (looping && (underflow || n < loopStart)) return std::max(loopStart, SaturatingAdd(loopEnd, -step));
  if (underflow || n < 0) return std::nullopt;
  return n;
}

std::optional<PlayerHoldSpan> PlayerHoldSpanOf(const ProgramFramePlan& plan, long long minimumSpan) {
  if (plan.previewLook || plan.previewTitleAnimation || plan.layers.empty()) return std::nullopt;
  if (ClassifyProgramFrame(plan) != ProgramFrameClass::Direct) return std::nullopt;
  if (std::any_of(plan.layers.begin(), plan.layers.end(), IsOverlay)) return std::nullopt;

  const ProgramVideoLayerPlan& layer = plan.layers.front();
  const zo::Rational& interpreted = layer.media.interpretation.frameRate;
  const zo::Rational& stream = layer.media.frameRate;
  zo::Rational rate;
  if (interpreted.num != 0 && interpreted.den != 0) {
    rate = interpreted;
  } else if (stream.num != 0 && stream.den != 0) {
    rate = stream;
  } else {
    return std::nullopt;
  }
  const long long frameTicks = zo::FrameToTicks(1, rate);
  if (frameTicks < 1) return std::nullopt;

  const zo::Rational& clipRate = layer.clip.rate;
  const double speed = clipRate.num != 0 && clipRate.den != 0
                           ? std::fabs(static_cast<double>(clipRate.num) / static_cast<double>(clipRate.den))
                           : 1.0;
  if (speed == 0 || !std::isfinite(speed)) return std::nullopt;

  const long long phase = layer.sourceTime % frameTicks;
  long long start = SaturatingAdd(plan.time, -TruncatedTicks(static_cast<double>(phase) / speed));
  long long end = SaturatingAdd(plan.time, TruncatedTicks(static_cast<double>(frameTicks - phase) / speed));
  const project::Clip& clip = layer.clip;
  if (clip.timelineDuration >= 1) {
    start = std::max(start, clip.timelineStart);
    end = std::min(end, SaturatingAdd(clip.timelineStart, clip.timelineDuration));
  }
  if (end <= start) return std::nullopt;
  // A span whose length leaves the 64-bit range is certainly long enough.
  long long length = 0;
  const bool huge = __builtin_sub_overflow(end, start, &length);
  if (minimumSpan >= 1 && !huge && length < minimumSpan) return std::nullopt;
  return PlayerHoldSpan{start, end};
}

std::optional<long long> NextPlaybackSampleAfterHold(long long ticks, const PlayerHoldSpan& span,
                                                     const zo::Rational& frameRate, double rate,
                                                     long long duration, bool loop, long long loopStart,
                                                     long long loopEnd) {
  const long long step = PlaybackFrameStep(frameRate);
  if (step < 1) return std::nullopt;
  auto stepFrom = [&](long long t) {
    return PlaybackStepFrom(t, step, rate, duration, loop, loopStart, loopEnd);
  };
  std::optional<long long> first = stepFrom(ticks);
  if (!first) return std::nullopt;
  long long s = *first;
  if (span.start >= span.end) return s;
  // A step that wraps at the loop lands behind the span in playback order:
  // the rest of the span lies beyond the loop and is never played.
  const bool backward = rate < 0;
  if (backward ? s >= ticks : s <= ticks) return s;
  if (backward) {
    for (int i = 0; i < kMaximumHoldSteps && s >= span.start; ++i) {
      const std::optional<long long> n = stepFrom(s);
      if (!n) break;
      if (*n >= s) return *n;
      s = *n;
    }
    return s < span.start ? std::optional<long long>(s) : std::nullopt;
  }
  for (int i = 0; i < kMaximumHoldSteps && s < span.end; ++i) {
    const std::optional<long long> n = stepFrom(s);
    if (!n) break;
    if (*n <= s) return *n;
    s = *n;
  }
  return s >= span.end ? std::optional<long long>(s) : std::nullopt;
}

ProgramFrameQueue::RequestValue NextRunRequest(const PlaybackRunState& run) {
  ProgramFrameQueue::RequestValue request;
  request.id = run.requestId;
  request.project = run.project;
  request.sequenceId = run.sequenceId;
  request.ticks = run.nextTicks;
  request.revision = run.revision;
  request.useOriginalMedia = run.useOriginalMedia;
  request.previewEffect = run.preview.previewEffect;
  request.previewClipIds = run.preview.previewClipIds;
  request.titleAnimation = run.preview.titleAnimation;
  request.titleAnimationClipId = run.preview.titleAnimationClipId;
  request.outputDivisor = run.outputDivisor;
  request.hint = run.hint;
  request.timelinePreviews = run.timelinePreviews;
  request.softwareDecodeOptimized = run.softwareDecodeOptimized;
  request.excludedClipId = run.excludedClipId;
  return request;
}

void AdvancePlaybackRun(PlaybackRunState& run, const ProgramFrameQueue::RequestValue& request,
                        const project::Sequence* sequence, uint64_t runDepth) {
  run.active = false;
  if (!request.hint.playing || !request.project || sequence == nullptr || runDepth < 2) return;
  const zo::Rational& frameRate = sequence->Fields().frameRate;
  const long long step = PlaybackFrameStep(frameRate);
  if (step < 1) return;
  const ProgramPlaybackHint& hint = request.hint;
  const long long duration = sequence->Duration();
  std::optional<long long> next =
      PlaybackStepFrom(request.ticks, step, hint.rate, duration, hint.loop, hint.loopStart, hint.loopEnd);
  if (!next) return;
  const long long minimum = frameRate.num != 0 && frameRate.den != 0 ? step : 0;
  if (std::optional<PlayerHoldSpan> span = PlayerHoldSpanOf(request.plan, minimum)) {
    next = NextPlaybackSampleAfterHold(request.ticks, *span, frameRate, hint.rate, duration, hint.loop,
                                       hint.loopStart, hint.loopEnd);
    if (!next) return;
  }
  run.active = true;
  run.requestId = request.id;
  run.project = *request.project;
  run.sequenceId = request.sequenceId;
  run.revision = request.revision;
  run.useOriginalMedia = request.useOriginalMedia;
  run.softwareDecodeOptimized = request.softwareDecodeOptimized;
  run.excludedClipId = request.excludedClipId;
  run.outputDivisor = request.outputDivisor;
  run.hint = request.hint;
  run.timelinePreviews = request.timelinePreviews;
  run.preview.previewEffect = request.previewEffect;
  run.preview.previewClipIds = request.previewClipIds;
  run.preview.titleAnimation = request.titleAnimation;
  run.preview.titleAnimationClipId = request.titleAnimationClipId;
  run.nextTicks = *next;
}

}  // namespace rmt::engine
