#pragma once
// Whether edited audio still fits the WAV file the audio editor writes it to.

namespace rmt::project {

// Edited audio is written as 4-byte samples, and at most 4,294,963,199 bytes
// of them (4,096 below the 32-bit limit) are allowed. True when `duration`
// ticks at `sampleRate` and `channels` would need more; false when any
// argument is below 1.
bool AudioEditExceedsWavLimit(long long duration, int sampleRate, int channels);

}  // namespace rmt::project
