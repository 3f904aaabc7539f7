#pragma once
// The gains that shape playback at its seams, as pure functions of frame
// counts: a sin² fade-in where a session starts inside its range, a sin²
// fade-out before a loop wraps, and the raised-cosine window of a scrub
// grain; and the rate a session plays a requested rate at.

#include <cstdint>

namespace rmt::engine {

// Fade length at the seams: 5 ms of frames, at least 1.
int64_t PlaybackSeamFadeFrames(int32_t sampleRate);

// Loop fade-out with `framesToEnd` output frames left before the loop end and
// a fade of `fadeFrames`: 1 outside the fade.
float LoopFadeOutGain(int64_t framesToEnd, int64_t fadeFrames);

// Start fade-in with `remaining` frames of the fade still to come.
float StartFadeInGain(int64_t remaining, int64_t fadeFrames);

// Grain window for output frame `index` of a grain of `length` frames.
float GrainWindowGain(int64_t index, int64_t length);

// The rate a session plays: 1 for a magnitude that is not finite or below
// 0.25; magnitudes up to below 1 as they are; from 1 on rounded to a whole
// number (halves away from zero) and capped at 32. The sign is kept.
double NormalizePlaybackRate(double rate);

}  // namespace rmt::engine
