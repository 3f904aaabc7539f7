#pragma once
// How far ahead a playing request must be rendered before the owner starts
// its clock: a quarter second of frames at the playback speed, limited by the
// run depth, the sequence end and the loop.

#include <cstdint>

#include "zo/core/tick_time.h"

namespace rmt::engine {

struct ProgramPlaybackHint;

/// The sequence's frame duration in ticks, at least 1; 1 when either part of
/// the rate is 0.
long long PreparationStepTicks(const zo::Rational& frameRate);

/// The time through which frames must be ready, starting at `startTicks`
/// with frame duration `step` (at least 1), for a sequence of `duration`.
long long PlaybackPreparationTarget(long long startTicks, long long step, const ProgramPlaybackHint& hint,
                                    uint64_t runDepth, long long duration);

}  // namespace rmt::engine
