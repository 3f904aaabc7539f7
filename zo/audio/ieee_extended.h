#pragma once
// The 80-bit IEEE extended number in which AIFF stores its sample rate
// (big-endian: sign and 15-bit exponent, then a 64-bit mantissa with an
// explicit integer bit).

#include <cstdint>
#include <optional>

namespace zo::audio {

// Writes `rate` as ten bytes; 48000 gives 40 0E BB 80 00 00 00 00 00 00.
// A rate of 0 is written as ten zero bytes.
void EncodeExtendedSampleRate(uint32_t rate, uint8_t out[10]);

// Reads ten bytes as a sample rate rounded to the nearest integer (halves away
// from zero). Nothing for infinities and not-a-number (exponent 0x7FFF), for
// zero and for values outside 1 to 768000. Exact integer arithmetic: no
// rounding happens before the final one.
std::optional<uint32_t> DecodeExtendedSampleRate(const uint8_t bytes[10]);

}  // namespace zo::audio
