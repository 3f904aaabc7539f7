#pragma once
// The running clocks and seeds that animated effect entries carry. All
// arithmetic on ticks is integer; seeds wrap at 64 bits.

#include <cstdint>

namespace rmt::engine {

/// Milliseconds of `ticks` truncated toward zero, modulo 4096 keeping the
/// sign: a clock that restarts every 4.096 s.
int64_t WrappedMilliseconds(long long ticks);
/// WrappedMilliseconds / 1000.
float WrappedSeconds(long long ticks);
/// `ticks` in seconds.
float PhaseSeconds(long long ticks);
/// The grain seed of a look and an overlay: a value in [0, 1) mixed from a
/// time and an id.
float TimeSeed(long long ticks, uint64_t id);
/// The seed of a backdrop: mixed from an id and the backdrop index, the same
/// on every frame.
float BackdropSeed(uint64_t id, int32_t backdropIndex);

}  // namespace rmt::engine
