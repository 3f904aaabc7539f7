#include "reelmint/engine/audio_transitions.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "reelmint/project/saturating_ticks.h"

namespace rmt::engine {

namespace {

using project::SaturatingAdd;

constexpr int32_t kConstantPower = 55;
constexpr int32_t kConstantGain = 56;

bool IsCrossfade(const rmt::project::Transition& t) {
  const auto type = static_cast<int32_t>(t.type);
  return type == kConstantPower || type == kConstantGain;
}

bool Names(const rmt::project::Transition& t, uint64_t clipId) {
  return t.outgoingClipId == clipId || t.incomingClipId == clipId;
}

}  // namespace

ActiveAudioTransitions FindActiveAudioTransitions(std::span<const rmt::project::Transition> transitions,
                                                  uint64_t clipId, long long start, long long end) {
  ActiveAudioTransitions active;
  for (const auto& t : transitions) {
    if (!Names(t, clipId)) continue;
    const long long s = t.Start();
    const long long e = SaturatingAdd(s, t.duration);
    if (s < end && e > start) {
      active.items[active.count++] = &t;
      if (active.count == 2) break;
    }
  }
  return active;
}

float EvaluateAudioTransitionGain(const ActiveAudioTransitions& active, uint64_t clipId, long long tick) {
  float gain = 1.0f;
  for (int32_t i = 0; i < active.count && i < 2; ++i) {
    const auto* t = active.items[i];
    if (t == nullptr) continue;
    const auto type = static_cast<int32_t>(t->type);
    const bool outgoing = t->outgoingClipId == clipId;
    // A transition without length has no ramp to follow: the cut is a plain
    // cut, so neither side is silenced by it.
    if (t->duration < 1) continue;
    const float p = static_cast<float>(t->Progress(tick));
    if (type == kConstantGain) {
      gain *= outgoing ? 1.0f - p : p;
    } else if (type == kConstantPower) {
      const float a = p * 1.5707964f;
      gain *= outgoing ? std::cos(a) : std::sin(a);
    }
  }
  return gain;
}

rmt::project::Clip BuildAudioTransitionDecodeClip(const rmt::project::Clip& clip, long long mediaDuration,
                                                  std::span<const rmt::project::Transition> transitions) {
  const long long clipEnd = SaturatingAdd(clip.timelineStart, clip.timelineDuration);
  long long neededStart = clip.timelineStart;
  long long neededEnd = clipEnd;
  for (const auto& t : transitions) {
    if (t.duration <= 0 || !IsCrossfade(t) || !Names(t, clip.id)) continue;
    const long long s = t.Start();
    neededStart = std::min(neededStart, s);
    neededEnd = std::max(neededEnd, SaturatingAdd(s, t.duration));
  }
  const long long headNeed = std::max(0LL, clip.timelineStart - std::max(neededStart, 0LL));
  const long long tailNeed = std::max(0LL, neededEnd - clipEnd);
  const long long headHandle = clip.HeadHandle(mediaDuration);
  const long long tailHandle = clip.TailHandle(mediaDuration);
  // Only the end of the source that lies at the unknown media end has no
  // handle (LLONG_MIN): extend it by the whole need and let the decoder stop
  // where the file does. The other end stays bounded by source tick 0, so the
  // widened clip never starts its source later than its timeline and the
  // clip keeps in sync.
  const long long headExt = headHandle == LLONG_MIN ? headNeed : std::clamp(headHandle, 0LL, headNeed);
  const long long tailExt = tailHandle == LLONG_MIN ? tailNeed : std::clamp(tailHandle, 0LL, tailNeed);

  rmt::project::Clip out;
  out.id = clip.id;
  out.kind = clip.kind;
  out.sourceId = clip.sourceId;
  out.streamIndex = clip.streamIndex;
  out.rate = clip.rate;
  out.reverse = clip.reverse;
  out.preservePitch = clip.preservePitch;
  out.timelineStart = clip.timelineStart - headExt;
  out.timelineDuration = SaturatingAdd(SaturatingAdd(clip.timelineDuration, headExt), tailExt);
  const long long headSrc = std::max(0LL, clip.SourceOffsetFor(headExt));
  const long long tailSrc = std::max(0LL, clip.SourceOffsetFor(tailExt));
  out.sourceIn = std::max(0LL, clip.sourceIn - (clip.reverse ? tailSrc : headSrc));
  out.sourceOut = SaturatingAdd(clip.sourceOut, clip.reverse ? headSrc : tailSrc);
  if (mediaDuration > 0) out.sourceOut = std::min(out.sourceOut, mediaDuration);
  return out;
}

}  // namespace rmt::engine
