#include "reelmint/engine/audio_output_limiter.h"

namespace rmt::engine {

void AudioOutputLimiter::ProcessBlock(float* samples, int64_t frames, int32_t channels) {
  if (samples == nullptr || frames < 1 || channels < 1) return;
  for (int64_t i = 0; i < frames; ++i) {
    float* frame = samples + i * channels;
    for (int32_t c = 0; c < channels; ++c) frame[c] = Limit(frame[c], c);
  }
}

}  // namespace rmt::engine
