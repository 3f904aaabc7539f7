#include "shaders/compositor/transfer_tables.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace shaders::compositor::detail {
namespace {

constexpr int kSteps = 4096;

struct SrgbTable {
  float value[kSteps + 2];
  SrgbTable() {
    for (int i = 0; i <= kSteps + 1; ++i) {
      const double v = static_cast<double>(i) / kSteps;
      value[i] = static_cast<float>(std::pow((v + 0.055) / 1.055, 2.4));
    }
  }
};

const SrgbTable kSrgb;

// The encode table's steps: the power segment starts at 0.0031308, inside the
// octave [2^-9, 2^-8); nine octaves reach 1. A float's bits above the low 15
// name its octave and one of 256 equal steps in it, and the low 15 bits are
// the linear position inside that step.
constexpr int kEncodeShift = 15;
constexpr std::uint32_t kEncodeFirst = 0x3B000000u >> kEncodeShift;  // 2^-9
constexpr std::uint32_t kEncodeEnd = 0x3F800000u >> kEncodeShift;    // 1.0
constexpr std::uint32_t kEncodeSteps = kEncodeEnd - kEncodeFirst;

struct SrgbEncodeTable {
  float value[kEncodeSteps + 1];
  SrgbEncodeTable() {
    for (std::uint32_t i = 0; i <= kEncodeSteps; ++i) {
      const std::uint32_t bits = (kEncodeFirst + i) << kEncodeShift;
      float v;
      std::memcpy(&v, &bits, sizeof v);
      value[i] = static_cast<float>(1.055 * std::pow(static_cast<double>(v), 1.0 / 2.4) - 0.055);
    }
  }
};

const SrgbEncodeTable kSrgbEncode;

}  // namespace

float SrgbToLinearTable(float v) {
  if (v < 0.04045f) return v / 12.92f;
  const float t = v * static_cast<float>(kSteps);
  const int i = static_cast<int>(t);  // v <= 1, so i <= kSteps
  const float f = t - static_cast<float>(i);
  const float a = kSrgb.value[i];
  return a + (kSrgb.value[i + 1] - a) * f;
}

float SrgbFromLinearTable(float v) {
  if (v < 0.0031308f) return 12.92f * v;
  if (!(v < 1.0f)) return 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const std::uint32_t i = (bits >> kEncodeShift) - kEncodeFirst;
  const float f = static_cast<float>(bits & ((1u << kEncodeShift) - 1u)) * (1.0f / (1u << kEncodeShift));
  const float a = kSrgbEncode.value[i];
  return a + (kSrgbEncode.value[i + 1] - a) * f;
}

}  // namespace shaders::compositor::detail
