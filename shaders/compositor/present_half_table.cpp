#include "shaders/compositor/color_math.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace shaders::compositor::detail {
namespace {

// Transfer codes past 5 encode as code 0 does, so they share its table.
constexpr std::uint32_t kCodes = 6;

float HalfValue(std::uint32_t index) {
  const std::uint32_t bits = ((index >> 10) + kHalfTableFirstExponent) << 23 | (index & 0x3ffu) << 13;
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

template <MathMode M>
std::unique_ptr<float[]> Build(std::uint32_t code) {
  auto table = std::make_unique<float[]>(kHalfTableSize);
  for (std::uint32_t i = 0; i < kHalfTableSize; ++i) table[i] = ClampUnit(PresentEncode<M>(HalfValue(i), code));
  return table;
}

struct Tables {
  std::once_flag once[2][kCodes];
  std::unique_ptr<float[]> table[2][kCodes];
};

}  // namespace

const float* PresentEncodeHalfTable(MathMode mode, std::uint32_t code) {
  if (code == 3) return nullptr;
  if (code >= kCodes) code = 0;
  static Tables tables;
  const int m = mode == MathMode::kPrecise ? 1 : 0;
  std::call_once(tables.once[m][code], [&] {
    tables.table[m][code] = m == 1 ? Build<MathMode::kPrecise>(code) : Build<MathMode::kFast>(code);
  });
  return tables.table[m][code].get();
}

}  // namespace shaders::compositor::detail
