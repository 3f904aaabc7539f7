#pragma once
// Table forms of the transfer curves the layer reads evaluate per pixel, for
// the fast maths mode only (the precise mode keeps the library calls). Each
// is a fine table of the curve in double precision with linear interpolation;
// the tests measure the largest error against the exact curve.

#include <cmath>
#include <cstdint>
#include <cstring>

namespace shaders::compositor::detail {

/// The sRGB decode of a value already clamped to 0..1 (NaN excluded): the
/// linear segment exactly, the power segment from the table.
float SrgbToLinearTable(float v);

// The sRGB encode table: the power segment starts at 0.0031308, inside the
// octave [2^-9, 2^-8); nine octaves reach 1. A float's bits above the low 15
// name its octave and one of 256 equal steps in it, and the low 15 bits are
// the linear position inside that step.
inline constexpr int kSrgbEncodeShift = 15;
inline constexpr std::uint32_t kSrgbEncodeFirst = 0x3B000000u >> kSrgbEncodeShift;  // 2^-9
inline constexpr std::uint32_t kSrgbEncodeCount = (0x3F800000u >> kSrgbEncodeShift) - kSrgbEncodeFirst;

struct SrgbEncodeSteps {
  SrgbEncodeSteps();
  float value[kSrgbEncodeCount + 1];  // the curve at each step's start, and at 1
};
extern const SrgbEncodeSteps kSrgbEncodeSteps;

/// The sRGB encode of a linear value already floored at 0 (NaN excluded):
/// the linear segment and values from 1 up exactly as the formula, the power
/// segment from a table indexed by the float's exponent and top mantissa bits
/// (256 steps per octave), within 6e-7 of the curve.
inline float SrgbFromLinearTable(float v) {
  if (v < 0.0031308f) return 12.92f * v;
  if (!(v < 1.0f)) return 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const std::uint32_t i = (bits >> kSrgbEncodeShift) - kSrgbEncodeFirst;
  const float f = static_cast<float>(bits & ((1u << kSrgbEncodeShift) - 1u)) * (1.0f / (1u << kSrgbEncodeShift));
  const float a = kSrgbEncodeSteps.value[i];
  return a + (kSrgbEncodeSteps.value[i + 1] - a) * f;
}

}  // namespace shaders::compositor::detail
