#pragma once
// Reading a clip's audio at another speed. SampleAudioClipAtRate resamples
// directly (varispeed: pitch follows speed) for every step and direction;
// NeedsPitchPreservingTempo says when contiguous playback goes through
// AudioTempoReader instead (see audio_tempo_reader.h).
//
// Runs on the render thread that owns the clip's decoder; no lock.

#include <cstdint>
#include <string>
#include <vector>

namespace rmt::media {
class AudioDecoder;
}  // namespace rmt::media

namespace rmt::project {
struct Clip;
enum class MediaAudioChannels : int32_t;
}  // namespace rmt::project

namespace rmt::engine {

// The output frames of one call that lie inside the clip.
struct AudioRateWindow {
  int32_t first = -1;
  int32_t last = -1;
  int64_t startPosition = 0;  // smaller sequence position of first and last
  int64_t endPosition = 0;    // larger one
};

// True when the clip preserves pitch and its rate has non-zero terms that differ.
bool NeedsPitchPreservingTempo(const rmt::project::Clip& clip);

// Fills `frames` interleaved frames: frame i stands for sequence sample
// position + step x i and carries the clip's audio at position + step x
// (readAhead + i). Frames outside the clip stay silent. False with the
// decoder's error text on a failed seek or read.
bool SampleAudioClipAtRate(rmt::media::AudioDecoder& decoder, rmt::project::MediaAudioChannels channelUse,
                           const rmt::project::Clip& clip, int32_t sampleRate, int32_t channels,
                           int64_t position, int64_t step, int64_t frames, float* out,
                           std::vector<float>& sourceScratch, std::vector<double>& positionScratch,
                           AudioRateWindow& window, std::string& error, int64_t readAhead);

}  // namespace rmt::engine
