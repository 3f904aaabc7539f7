#pragma once
// Audio crossfades between two clips of one track: which transitions touch a
// clip in a block, the gain they give it, and the widened clip a decoder
// reads so that the overlapping parts exist.

#include <cstdint>
#include <span>

#include "reelmint/project/clip.h"
#include "reelmint/project/transition.h"

namespace rmt::engine {

// Up to two plan transitions touching one clip in one block, in plan order.
// Points into the plan's transition list; lives for one block.
struct ActiveAudioTransitions {
  const rmt::project::Transition* items[2] = {nullptr, nullptr};
  int32_t count = 0;
};

// The first two transitions in `transitions` that name `clipId` as outgoing or
// incoming clip and whose span overlaps [start, end).
ActiveAudioTransitions FindActiveAudioTransitions(std::span<const rmt::project::Transition> transitions,
                                                  uint64_t clipId, long long start, long long end);

// The product of the active transitions' crossfade gains for `clipId` at
// sequence tick `tick`.
float EvaluateAudioTransitionGain(const ActiveAudioTransitions& active, uint64_t clipId, long long tick);

// The clip a decoder must read for `clip` so that its crossfaded parts exist:
// widened by the transitions' spans as far as the media allows.
// `mediaDuration` of 0 or less means the length is unknown.
rmt::project::Clip BuildAudioTransitionDecodeClip(const rmt::project::Clip& clip, long long mediaDuration,
                                                  std::span<const rmt::project::Transition> transitions);

}  // namespace rmt::engine
