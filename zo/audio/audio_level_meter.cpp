#include "zo/audio/audio_level_meter.h"

#include <algorithm>
#include <cmath>

namespace zo::audio {
namespace {

// A comparison with NaN is false, so a NaN sample never replaces the peak.
inline float Louder(float peak, float sample) {
  const float magnitude = std::fabs(sample);
  return magnitude > peak ? magnitude : peak;
}

}  // namespace

void AudioLevelMeter::Reset(int channels) {
  for (auto& slot : peaks_) slot.store(0.0f, std::memory_order_relaxed);
  channels_.store(std::clamp(channels, 0, kAudioLevelMaxChannels), std::memory_order_release);
}

void AudioLevelMeter::Raise(int channel, float peak) {
  std::atomic<float>& slot = peaks_[static_cast<size_t>(channel)];
  float current = slot.load(std::memory_order_relaxed);
  while (current < peak &&
         !slot.compare_exchange_weak(current, peak, std::memory_order_release, std::memory_order_relaxed)) {
  }
}

void AudioLevelMeter::PublishInterleaved(const float* samples, uint64_t frames) {
  const int count = channels_.load(std::memory_order_acquire);
  if (samples == nullptr || frames == 0 || count <= 0) return;
  std::array<float, kAudioLevelMaxChannels> block{};
  const size_t stride = static_cast<size_t>(count);
  for (uint64_t i = 0; i < frames; ++i) {
    const float* frame = samples + i * stride;
    for (size_t c = 0; c < stride; ++c) block[c] = Louder(block[c], frame[c]);
  }
  for (int c = 0; c < count; ++c) Raise(c, block[static_cast<size_t>(c)]);
}

void AudioLevelMeter::PublishPlanar(const float* const* planes, uint64_t frames) {
  const int count = channels_.load(std::memory_order_acquire);
  if (planes == nullptr || frames == 0 || count <= 0) return;
  for (int c = 0; c < count; ++c) {
    const float* plane = planes[c];
    float peak = 0.0f;
    if (plane != nullptr) {
      for (uint64_t i = 0; i < frames; ++i) peak = Louder(peak, plane[i]);
    }
    Raise(c, peak);
  }
}

AudioLevels AudioLevelMeter::Take() {
  AudioLevels levels;
  levels.channels = channels_.load(std::memory_order_acquire);
  for (int c = 0; c < levels.channels; ++c) {
    levels.peaks[static_cast<size_t>(c)] = peaks_[static_cast<size_t>(c)].exchange(0.0f, std::memory_order_acq_rel);
  }
  return levels;
}

}  // namespace zo::audio
