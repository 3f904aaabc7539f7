#include "zo/audio/playback_channel_layout.h"

#include <algorithm>
#include <initializer_list>

namespace zo::audio::detail {
namespace {

PlaybackChannelLayout Named(std::initializer_list<SpeakerPosition> order) {
  PlaybackChannelLayout layout;
  layout.channels = static_cast<int>(order.size());
  std::copy(order.begin(), order.end(), layout.positions.begin());
  return layout;
}

}  // namespace

PlaybackChannelLayout PlaybackChannelLayoutFor(int channels) {
  using P = SpeakerPosition;
  switch (channels) {
    case 1: return Named({P::Mono});
    case 2: return Named({P::FrontLeft, P::FrontRight});
    case 3: return Named({P::FrontLeft, P::FrontRight, P::LowFrequency});
    case 4: return Named({P::FrontLeft, P::FrontRight, P::RearLeft, P::RearRight});
    case 5: return Named({P::FrontLeft, P::FrontRight, P::FrontCenter, P::RearLeft, P::RearRight});
    case 6:
      return Named({P::FrontLeft, P::FrontRight, P::FrontCenter, P::LowFrequency, P::RearLeft, P::RearRight});
    case 7:
      return Named({P::FrontLeft, P::FrontRight, P::FrontCenter, P::LowFrequency, P::RearCenter, P::SideLeft,
                    P::SideRight});
    case 8:
      return Named({P::FrontLeft, P::FrontRight, P::FrontCenter, P::LowFrequency, P::RearLeft, P::RearRight,
                    P::SideLeft, P::SideRight});
    default: break;
  }
  PlaybackChannelLayout layout;
  layout.discrete = true;
  layout.channels = std::clamp(channels, 0, 32);
  std::fill_n(layout.positions.begin(), layout.channels, P::Discrete);
  return layout;
}

}  // namespace zo::audio::detail
