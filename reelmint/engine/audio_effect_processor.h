#pragma once
// AudioEffectProcessor: runs a clip's audio effects (gain, high-pass,
// low-pass, compressor, de-noise) over its decoded blocks, in place. One
// processor serves one clip of one render path, because it keeps each
// effect's running filter, envelope and de-noiser state between blocks.
//
// Used by one thread only; it has no lock.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "reelmint/engine/audio_denoiser.h"

namespace rmt::project {
struct Clip;
}  // namespace rmt::project

namespace rmt::engine {

// Where a block sits in its clip.
struct AudioBlockTime {
  int64_t position = 0;  // clip-local sample index of the block's first output frame
  int64_t step = 1;      // samples between consecutive frames
  int32_t sampleRate = 0;
};

// The clip's total effect delay in frames: kDenoiseDelayFrames per enabled,
// active de-noise effect; 0 for a rate outside 8000..192000 Hz or a channel
// count outside 1..64.
int64_t AudioEffectLatencyFrames(const rmt::project::Clip& clip, int sampleRate, int channels);

class AudioEffectProcessor {
 public:
  struct EffectState;

  // De-noise effects run the framework's speech de-noiser; with an empty
  // factory every de-noise effect is a plain delay line.
  AudioEffectProcessor();
  explicit AudioEffectProcessor(AudioDenoiserFactory denoisers);
  ~AudioEffectProcessor();
  AudioEffectProcessor(const AudioEffectProcessor&) = delete;
  AudioEffectProcessor& operator=(const AudioEffectProcessor&) = delete;

  // Processes `frames` interleaved frames of `channels` channels in place.
  void Process(const rmt::project::Clip& clip, const AudioBlockTime& time, float* samples,
               int64_t frames, int32_t channels);
  // Forgets every effect state; callers reset after every seek.
  void Reset();

  // The number of effect states held (for tests and diagnostics).
  size_t StateCount() const { return states_.size(); }

 private:
  AudioDenoiserFactory denoisers_;
  std::unordered_map<uint64_t, std::unique_ptr<EffectState>> states_;
};

}  // namespace rmt::engine
