#include "zo/audio/cache_stream.h"

#include <cmath>

#include "zo/audio/byte_order.h"

namespace zo::audio {

bool ReadU32(std::istream& in, uint32_t& value) {
  uint8_t bytes[4];
  if (!in.read(reinterpret_cast<char*>(bytes), 4)) return false;
  value = detail::LoadLE32(bytes);
  return true;
}

bool ReadU64(std::istream& in, uint64_t& value) {
  uint32_t low = 0;
  uint32_t high = 0;
  if (!ReadU32(in, low) || !ReadU32(in, high)) return false;
  value = (static_cast<uint64_t>(high) << 32) | low;
  return true;
}

bool ReadFloat(std::istream& in, float& value) {
  uint32_t bits = 0;
  if (!ReadU32(in, bits)) return false;
  value = detail::FloatFromBits(bits);
  return std::isfinite(value);
}

}  // namespace zo::audio
