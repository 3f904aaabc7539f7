#include "zo/audio/native_audio_limit.h"

#include <algorithm>

namespace zo::audio {

uint64_t NativeAudioFrameLimit(NativeAudioContainer container, uint64_t data_start, uint32_t frame_bytes) {
  constexpr uint64_t kField = 0xFFFFFFFFu;
  if (frame_bytes == 0 || data_start < 8 || data_start - 8 > kField) return 0;
  const uint64_t budget = kField - (data_start - 8);  // sample bytes plus pad byte
  const uint64_t size_field = container == NativeAudioContainer::Wav ? kField : kField - 8;
  uint64_t frames = std::min(budget, size_field) / frame_bytes;
  const uint64_t bytes = frames * frame_bytes;
  if ((bytes & 1) != 0 && bytes + 1 > budget) --frames;
  return std::min(frames, kField);
}

}  // namespace zo::audio
