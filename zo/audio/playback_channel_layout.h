#pragma once
// Which speaker each channel of a playback stream feeds, by channel count: the
// usual mono, stereo and WAVE surround orders up to 7.1, and for any other count
// the channels in order with no speaker assigned.

#include <array>
#include <cstdint>

namespace zo::audio {

enum class SpeakerPosition : uint8_t {
  Mono,
  FrontLeft,
  FrontRight,
  FrontCenter,
  LowFrequency,
  RearLeft,
  RearRight,
  RearCenter,
  SideLeft,
  SideRight,
  Discrete,  ///< a channel without a speaker, numbered by its place
};

struct PlaybackChannelLayout {
  bool discrete = false;  ///< true: every channel is Discrete, in order
  int channels = 0;       ///< channels described; 0...32
  std::array<SpeakerPosition, 32> positions{};
};

namespace detail {

/// The layout for a channel count: 1 mono; 2 stereo; 3 left, right, LFE; 4
/// front and rear pairs; 5 adds the centre; 6 is 5.1; 7 is 6.1 with side pairs;
/// 8 is 7.1; any other count (0 included) is discrete in order, clamped to 32.
PlaybackChannelLayout PlaybackChannelLayoutFor(int channels);

}  // namespace detail
}  // namespace zo::audio
