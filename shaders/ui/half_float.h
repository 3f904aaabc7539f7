#pragma once
// IEEE half-precision conversions. HalfToFloat and FloatToHalf are the
// reference; the inline forms here give the same bits and
// take a short path for normal numbers, and the span forms convert runs of
// values with the processor's half-float instructions where it has them.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace shaders::ui {

float HalfToFloat(std::uint16_t h);
std::uint16_t FloatToHalf(float f);

/// HalfToFloat, inline for normal halves.
[[gnu::always_inline]] inline float HalfToFloatInline(std::uint16_t h) {
  const std::uint32_t exponent = h & 0x7C00u;
  if (exponent == 0 || exponent == 0x7C00u) return HalfToFloat(h);
  const std::uint32_t bits = (std::uint32_t{h & 0x8000u} << 16) | ((std::uint32_t{h & 0x7FFFu} + 0x1C000u) << 13);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

/// FloatToHalf, inline for floats in the range of normal halves.
[[gnu::always_inline]] inline std::uint16_t FloatToHalfInline(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
  if (magnitude < 0x38800000u || magnitude >= 0x47800000u) return FloatToHalf(f);
  // Rebias, then round to nearest even on the 13 dropped bits; a carry moves
  // into the exponent (up to infinity), as it should.
  const std::uint32_t h = magnitude - (112u << 23);
  const std::uint32_t rounded = (h + 0x0FFFu + ((h >> 13) & 1u)) >> 13;
  return static_cast<std::uint16_t>(((bits >> 16) & 0x8000u) | rounded);
}

/// out[i] = HalfToFloat(in[i]) for i < count.
void HalvesToFloats(const std::uint16_t* in, float* out, std::size_t count);
/// out[i] = FloatToHalf(in[i]) for i < count.
void FloatsToHalves(const float* in, std::uint16_t* out, std::size_t count);

/// True when the span forms use the processor's half-float instructions.
bool HalfSpansUseHardware();

}  // namespace shaders::ui
