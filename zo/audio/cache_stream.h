#pragma once
// Little-endian reading helpers shared by the analysis cache readers (peak,
// band-peak and feature caches). Each answers false on a short read, so a
// truncated file is refused rather than read as zeros.

#include <cstdint>
#include <istream>

namespace zo::audio {

// Four bytes as an unsigned 32-bit little-endian value.
bool ReadU32(std::istream& in, uint32_t& value);
// Two 32-bit halves, low half first.
bool ReadU64(std::istream& in, uint64_t& value);
// A 32-bit little-endian float; also false for an infinity or not-a-number.
bool ReadFloat(std::istream& in, float& value);

}  // namespace zo::audio
