#pragma once
// The prefetch thread of a program frame queue works ahead of the playhead:
// for the cuts within a short horizon it opens a decoder, decodes the frame
// after the cut and keeps the decoder with that frame held until the worker
// adopts it. Targets a decoder already reaches by decoding onward are
// skipped. Each pass first warms the files under the playhead into the
// intermediate cache. It also destroys the decoders the worker retires, so
// that closing them never costs the worker time.
//
// The helpers below are pure; the thread body is ProgramFrameQueue's.

#include <cstdint>
#include <vector>

#include "reelmint/engine/program_frame_plan.h"
#include "reelmint/engine/program_frame_queue.h"

namespace rmt::engine {

/// At most this many primed decoders, holding at most this much estimated
/// memory; at most this many decoders wait for destruction.
inline constexpr size_t kMaxPrefetchedDecoders = 8;
inline constexpr uint64_t kPrefetchMemoryBudget = 402'653'184;
inline constexpr size_t kMaxRetiringDecoders = 8;

/// Index of the position whose decoder reaches `target` by itself, or −1:
/// the clip already has a decoder, or a decoder of the same file whose clip
/// ends before the cut and is free then will stand within `tolerance` before
/// the target's source time once it has played its clip to the end.
int PrefetchCoverFor(const ProgramPrefetchTarget& target,
                     const std::vector<ProgramFrameQueue::PrefetchDecoderPosition>& positions, long long now,
                     long long tolerance);

/// Where a decoder at `position` stands after playing `target`'s clip to
/// its end.
ProgramFrameQueue::PrefetchDecoderPosition AdvancePrefetchPosition(
    const ProgramFrameQueue::PrefetchDecoderPosition& position, const ProgramPrefetchTarget& target);

/// How far ahead to prepare, in ticks: three times the average decoder open
/// cost (the worker's, or the prefetch thread's when larger), at least
/// 1.5 s, scaled by the playback rate and kept within 0.5 s to 8 s.
long long PrefetchHorizonTicks(uint64_t workerOpenUsTotal, uint64_t workerOpens, uint64_t prefetchUsTotal,
                               uint64_t prefetchOpens, double rate);

/// True when priming must stop: `count` decoders already hold `used` bytes,
/// and one more would need `need`. The first decoder is always allowed.
bool PrefetchBudgetExhausted(size_t count, uint64_t used, uint64_t need);

}  // namespace rmt::engine
