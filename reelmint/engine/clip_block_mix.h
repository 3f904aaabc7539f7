#pragma once
// Adds one decoded, effect-processed block of one clip into the mix bus with
// the clip's level, fades, crossfade gain, live-mix patch, channel levels and
// pan. Allocation-free and lock-free: safe on the real-time audio path.

#include <cstdint>
#include <utility>

#include "reelmint/project/media_item.h"
#include "zo/core/curve.h"

namespace rmt::project {
struct Clip;
}

namespace rmt::engine {

struct ActiveAudioTransitions;

// Most keys a live-mix patch curve may have; the scratch holds that many
// without allocating.
inline constexpr size_t kOverlayCurveKeyLimit = 4000;

// The audio thread's private copy of one live-mix patch, reused every block.
struct OverlayScratch {
  OverlayScratch();

  uint64_t clipId = 0;
  bool hasFades = false;
  long long fadeIn = 0;
  long long fadeOut = 0;
  const zo::Curve* gain = nullptr;
  const zo::Curve* pan = nullptr;
  zo::Curve gainStorage;
  zo::Curve panStorage;
};

struct AudioClipMixJob {
  const rmt::project::Clip* clip = nullptr;
  const float* source = nullptr;
  float* bus = nullptr;
  uint64_t frames = 0;
  int32_t channels = 0;
  long long position = 0;  // sequence samples of the first frame
  long long step = 1;      // sequence samples per frame
  int32_t sampleRate = 0;
  long long clipStart = 0;  // samples
  const ActiveAudioTransitions* transitions = nullptr;
  const OverlayScratch* overlay = nullptr;
  uint64_t outerClipId = 0;
  const zo::Curve* outerGain = nullptr;
  long long outerStart = 0;
  long long outerFadeIn = 0;
  long long outerFadeOut = 0;
};

// Adds the block into the bus; a constant-gain block is mixed with gains
// worked out once.
void MixAudioClipBlock(const AudioClipMixJob& job);
// The same mix, always evaluated frame by frame.
void MixAudioClipBlockPerFrame(const AudioClipMixJob& job);

// (left, right) gains of the constant-power pan law for a pan in percent.
std::pair<float, float> AudioPanGainsFor(double pan);

// Rewrites an interleaved buffer in place for the media's channel
// interpretation.
void ApplyAudioChannelInterpretation(rmt::project::MediaAudioChannels interpretation, float* samples,
                                     uint64_t frames, int32_t channels);

}  // namespace rmt::engine
