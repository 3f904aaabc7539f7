#include "shaders/compositor/transfer_tables.h"

#include <cmath>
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


}  // namespace

float SrgbToLinearTable(float v) {
  if (v < 0.04045f) return v / 12.92f;
  const float t = v * static_cast<float>(kSteps);
  const int i = static_cast<int>(t);  // v <= 1, so i <= kSteps
  const float f = t - static_cast<float>(i);
  const float a = kSrgb.value[i];
  return a + (kSrgb.value[i + 1] - a) * f;
}

SrgbEncodeSteps::SrgbEncodeSteps() {
  for (std::uint32_t i = 0; i <= kSrgbEncodeCount; ++i) {
    const std::uint32_t bits = (kSrgbEncodeFirst + i) << kSrgbEncodeShift;
    float v;
    std::memcpy(&v, &bits, sizeof v);
    value[i] = static_cast<float>(1.055 * std::pow(static_cast<double>(v), 1.0 / 2.4) - 0.055);
  }
}

const SrgbEncodeSteps kSrgbEncodeSteps;

}  // namespace shaders::compositor::detail
