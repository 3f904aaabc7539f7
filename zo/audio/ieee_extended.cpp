#include "zo/audio/ieee_extended.h"

#include <cmath>

#include "zo/audio/byte_order.h"
#include "zo/audio/native_audio_format.h"

namespace zo::audio {

void EncodeExtendedSampleRate(uint32_t rate, uint8_t out[10]) {
  for (int i = 0; i < 10; ++i) out[i] = 0;
  if (rate == 0) return;
  int exponent = 0;
  const double m = std::frexp(static_cast<double>(rate), &exponent);  // 0.5 <= m < 1
  detail::StoreBE16(out, static_cast<uint16_t>(exponent + 16382));
  // m has at most 32 significant bits here, so m * 2^64 is an exact integer below 2^64.
  detail::StoreBE64(out + 2, static_cast<uint64_t>(std::ldexp(m, 64)));
}

std::optional<uint32_t> DecodeExtendedSampleRate(const uint8_t bytes[10]) {
  const bool negative = (bytes[0] & 0x80) != 0;
  const int exponent = ((bytes[0] & 0x7F) << 8) | bytes[1];
  const uint64_t mantissa = detail::LoadBE64(bytes + 2);
  if (exponent == 0x7FFF || mantissa == 0 || negative) return std::nullopt;
  // value = mantissa * 2^(exponent - 16446)
  const int shift = 16446 - exponent;
  if (shift <= 0) {
    const int up = -shift;
    if (up >= 32 || mantissa > (static_cast<uint64_t>(kMaxNativeAudioSampleRate) >> up)) return std::nullopt;
    return static_cast<uint32_t>(mantissa << up);
  }
  if (shift >= 64) return std::nullopt;  // below 1
  const uint64_t whole = mantissa >> shift;
  const uint64_t fraction = mantissa & ((uint64_t{1} << shift) - 1);
  if (whole < 1 || whole > kMaxNativeAudioSampleRate) return std::nullopt;
  if (whole == kMaxNativeAudioSampleRate && fraction != 0) return std::nullopt;
  const uint64_t half = uint64_t{1} << (shift - 1);
  return static_cast<uint32_t>(whole + (fraction >= half ? 1 : 0));
}

}  // namespace zo::audio
