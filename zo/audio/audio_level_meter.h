#pragma once
// Per-channel peak levels carried from audio callbacks to the interface without
// locks. Audio threads raise the slots to the peaks of each block they handle;
// the interface takes the slots, which resets them, so a peak published between
// two takes is reported exactly once.
//
// Slots are raised only by compare-and-swap (release) and reset only by exchange
// (acq_rel); the channel count is loaded with acquire ordering. Publishing neither
// locks nor allocates and may run on a real-time thread.

#include <array>
#include <atomic>
#include <cstdint>

namespace zo::audio {

inline constexpr int kAudioLevelMaxChannels = 32;

/// The peaks taken from a level meter: linear amplitudes of the first `channels`
/// entries; the others are 0.
struct AudioLevels {
  int32_t channels = 0;
  std::array<float, kAudioLevelMaxChannels> peaks{};
};

class AudioLevelMeter {
 public:
  /// Owner, before the audio starts: stores the channel count (clamped to
  /// 0...32; 0 or less makes publishing do nothing) and zeroes every slot.
  void Reset(int channels);

  /// Audio thread: raises each channel's slot to the block's largest |sample|.
  /// Not-a-number samples never count as a peak.
  void PublishInterleaved(const float* samples, uint64_t frames);
  /// Audio thread: the same with one array per channel; a null array counts as
  /// silence for its channel.
  void PublishPlanar(const float* const* planes, uint64_t frames);

  /// Interface thread: the peaks since the last take, then zeroed.
  AudioLevels Take();

 private:
  void Raise(int channel, float peak);

  std::atomic<int32_t> channels_{0};
  std::array<std::atomic<float>, kAudioLevelMaxChannels> peaks_{};
};

static_assert(std::atomic<float>::is_always_lock_free);
static_assert(std::atomic<int32_t>::is_always_lock_free);

}  // namespace zo::audio
