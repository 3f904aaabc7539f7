#include "zo/audio/native_audio_format.h"

#include <string_view>

namespace zo::audio {

uint32_t StandardWaveChannelMask(uint32_t channels) {
  switch (channels) {
    case 1: return 0x4;    // front centre
    case 2: return 0x3;    // front left, front right
    case 3: return 0xB;    // front left, front right, low frequency
    case 4: return 0x33;   // front pair, back pair
    case 5: return 0x37;   // front pair, centre, back pair
    case 6: return 0x3F;   // 5.1
    case 7: return 0x70F;  // front pair, centre, low frequency, back centre, side pair
    case 8: return 0x63F;  // 5.1 plus the side pair
    default: return 0;
  }
}

bool StructuralChunk(NativeAudioContainer container, const std::array<char, 4>& id) {
  const std::string_view name(id.data(), id.size());
  if (container == NativeAudioContainer::Wav) return name == "fmt " || name == "data" || name == "ds64";
  return name == "COMM" || name == "SSND" || name == "FVER";
}

}  // namespace zo::audio
