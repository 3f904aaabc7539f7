#pragma once
// The voice-activity track of an audio stream: one smoothed speech
// probability per 512 samples of mono 16 kHz audio (decision i covers samples
// 512·i to 512·i + 511; the last may cover padding). A movable value, shared
// read-only once built.

#include <cstdint>
#include <vector>

namespace zo::audio {

struct VadTrack {
  int32_t sampleRate = 16000;
  uint64_t samples = 0;  // mono 16 kHz samples fed in, padding not counted
  bool complete = false;
  std::vector<uint8_t> probabilities;  // 0 no speech .. 255 speech
};

}  // namespace zo::audio
