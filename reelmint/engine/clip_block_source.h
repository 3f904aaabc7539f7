#pragma once
// What every renderer of a plan clip does the same way: where the clip sounds
// in timeline frames, the seek that puts its decoder at a timeline frame, and
// the priming of its effects over the frames before a block (so that effect
// latency is absorbed once per seek). Shared by the playback engine and the
// offline mixer; used on the render thread that owns the decoder.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "reelmint/engine/audio_effect_processor.h"

namespace rmt::media {
class AudioDecoder;
}  // namespace rmt::media

namespace rmt::project {
struct Clip;
}  // namespace rmt::project

namespace rmt::engine {

// Timeline frames [start, end) in which a clip is heard.
struct ClipFrameSpan {
  int64_t start = 0;
  int64_t end = 0;
};

// Frames at `sampleRate` converted to ticks (rounded); 0 for a rate below 1.
int64_t TimelineFramesToTicks(int64_t frames, int32_t sampleRate);

// The frames from the clip's timeline start to its end.
ClipFrameSpan ClipTimelineFrames(const rmt::project::Clip& clip, int32_t sampleRate);

// Seeks the decoder to the source time that `decodeClip` plays at timeline
// frame `frame`. False with the decoder's error on failure.
bool SeekClipDecoderToFrame(rmt::media::AudioDecoder& decoder, const rmt::project::Clip& decodeClip, int64_t frame,
                            int32_t sampleRate);

// Runs the clip's effects over the `latency` frames before a block whose time
// is `blockTime`: `read(frames, count)` fills the frames (false: they are
// zeroed), and the processed frames are thrown away. `scratch` grows to the
// largest latency only. Returns what `read` returned (true for no latency).
template <typename Reader>
bool PrimeAudioEffects(AudioEffectProcessor& effects, const rmt::project::Clip& clip, AudioBlockTime blockTime,
                       int64_t latency, int32_t channels, std::vector<float>& scratch, Reader&& read) {
  if (latency < 1 || channels < 1) return true;
  const size_t samples = static_cast<size_t>(latency) * static_cast<size_t>(channels);
  if (scratch.size() < samples) scratch.resize(samples);
  std::fill_n(scratch.begin(), samples, 0.0f);
  const bool ok = read(scratch.data(), latency);
  if (!ok) std::fill_n(scratch.begin(), samples, 0.0f);
  blockTime.position -= latency * blockTime.step;
  effects.Process(clip, blockTime, scratch.data(), latency, channels);
  return ok;
}

}  // namespace rmt::engine
