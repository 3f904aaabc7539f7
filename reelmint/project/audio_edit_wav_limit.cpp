#include "reelmint/project/audio_edit_wav_limit.h"

#include "zo/core/tick_time.h"

namespace rmt::project {

bool AudioEditExceedsWavLimit(long long duration, int sampleRate, int channels) {
  if (duration < 1 || sampleRate < 1 || channels < 1) return false;
  const double bytes = static_cast<double>(duration) / static_cast<double>(zo::kTicksPerSecond) * sampleRate *
                       channels * 4.0;
  return bytes > 4294963199.0;
}

}  // namespace rmt::project
