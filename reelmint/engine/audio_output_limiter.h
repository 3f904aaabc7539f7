#pragma once
// The last stage before the output ring: keeps every sample finite and inside
// -1..1 and marks the channels that clipped. A channel counts as clipped on a
// non-finite sample or on its third consecutive sample at full scale.
//
// The run counters belong to the render thread; the clipped-channel mask may
// be read from any thread. Bits are only ever set here.

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace rmt::engine {

class AudioOutputLimiter {
 public:
  // Channels 0-7 are tracked; higher channels are limited but not marked.
  static constexpr int kTrackedChannels = 8;

  // Limits one sample of channel `channel`.
  float Limit(float x, int32_t channel) {
    const bool tracked = channel >= 0 && channel < kTrackedChannels;
    if (!std::isfinite(x)) {
      if (tracked) Mark(channel);
      return 0.0f;
    }
    x = std::fmin(std::fmax(x, -1.0f), 1.0f);
    if (tracked) {
      int32_t& run = fullScaleRun_[static_cast<size_t>(channel)];
      if (std::fabs(x) >= 1.0f) {
        if (run >= 2) {
          Mark(channel);
        } else {
          ++run;
        }
      } else {
        run = 0;
      }
    }
    return x;
  }

  // Limits `frames` interleaved frames in place; nothing for no samples or
  // fewer than one channel.
  void ProcessBlock(float* samples, int64_t frames, int32_t channels);

  // Zeroes the run counters (the mask keeps its bits).
  void ResetRuns() { fullScaleRun_.fill(0); }

  // Bit c is set once channel c clipped.
  uint32_t ClippedChannels() const { return clippedChannels_.load(); }

 private:
  void Mark(int32_t channel) {
    fullScaleRun_[static_cast<size_t>(channel)] = 3;
    clippedChannels_.fetch_or(1u << channel);
  }

  std::array<int32_t, kTrackedChannels> fullScaleRun_{};
  std::atomic<uint32_t> clippedChannels_{0};
};

}  // namespace rmt::engine
