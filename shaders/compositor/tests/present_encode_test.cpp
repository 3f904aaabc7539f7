// The present step's table encode against the sRGB formula, and the present
// of whole pixels against the formula-based encode over hostile inputs.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "shaders/compositor/color_math.h"
#include "shaders/compositor/transfer_tables.h"

namespace shaders::compositor {
namespace {

double SrgbEncodeExact(double v) { return v < 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055; }

// Every 61st float from 0 to just past 1 (all step boundaries are met through
// the sweep of step starts below). Measured largest error: 4.1e-7.
TEST(PresentEncode, SrgbTableStaysWithinItsBound) {
  double worst = 0.0;
  auto check = [&](float v) {
    const double error = std::fabs(detail::SrgbFromLinearTable(v) - SrgbEncodeExact(v));
    if (error > worst) worst = error;
  };
  const std::uint32_t one = 0x3F800000u;
  for (std::uint32_t bits = 0; bits <= one + 4096; bits += 61) {
    float v;
    std::memcpy(&v, &bits, sizeof v);
    check(v);
  }
  for (std::uint32_t bits = 0x3B000000u; bits <= one; bits += 1u << 15) {
    for (std::uint32_t d : {0u, 1u, (1u << 15) - 1u}) {
      float v;
      const std::uint32_t b = bits + d;
      std::memcpy(&v, &b, sizeof v);
      check(v);
    }
  }
  EXPECT_LT(worst, 6e-7) << "largest error " << worst;
  // The two ends of the table's range and the segment edge.
  EXPECT_EQ(detail::SrgbFromLinearTable(0.0f), 0.0f);
  EXPECT_EQ(detail::SrgbFromLinearTable(0.003f), 12.92f * 0.003f);
  EXPECT_EQ(detail::SrgbFromLinearTable(1.0f), 1.055f * std::pow(1.0f, 1.0f / 2.4f) - 0.055f);
  EXPECT_EQ(detail::SrgbFromLinearTable(std::numeric_limits<float>::infinity()),
            std::numeric_limits<float>::infinity());
}

TEST(PresentEncode, FloorOfMatchesTheLibraryFloor) {
  const float kInf = std::numeric_limits<float>::infinity();
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> wide(-50000.0f, 50000.0f);
  std::vector<float> values = {-0.0f, 0.0f, -0.5f, 0.5f, -1.0f, 1.0f, -1.5f, 8388607.5f, -8388607.5f, 8388608.0f,
                               -8388609.0f, 1e30f, -1e30f, kInf, -kInf, std::nextafter(-1.0f, 0.0f),
                               std::nextafter(1.0f, 2.0f), -43758.5453f};
  for (int i = 0; i < 20000; ++i) values.push_back(wide(rng));
  for (float v : values) EXPECT_EQ(detail::FloorOf(v), std::floor(v)) << v;
  EXPECT_TRUE(std::isnan(detail::FloorOf(std::numeric_limits<float>::quiet_NaN())));
}

float HashByFormula(float x, float y) {
  const float h = std::sin(x * 12.9898f + y * 78.233f) * 43758.5453f;
  return h - std::floor(h);
}

// The present as it was before the table: every curve by its formula.
void PresentByFormula(const float* working, float x, float y, const PresentConstants& k, float* out) {
  const float a = working[3];
  float rgb[3] = {working[0], working[1], working[2]};
  if (a > 0.00001f) {
    for (float& c : rgb) c /= a;
  }
  PrimariesFromWorking(rgb, k.outputPrimaries);
  float noise = 0.0f;
  if (k.ditherScale != 0.0f) {
    noise = (HashByFormula(x + k.ditherSeed * 173.0f, y + k.ditherSeed * 173.0f) -
             HashByFormula(y + k.ditherSeed * 311.0f, x + k.ditherSeed * 311.0f)) *
            k.ditherScale;
    if (!std::isfinite(noise)) noise = 0.0f;
  }
  const float alpha = ClampUnit(a);
  for (int c = 0; c < 3; ++c) {
    out[c] = ClampUnit(ClampUnit(TransferToDisplay<MathMode::kFast>(rgb[c], k.outputTransfer)) + noise) * alpha;
  }
  out[3] = alpha;
}

TEST(PresentEncode, FastPresentMatchesTheFormulaOverHostileInputs) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  const float specials[] = {kNaN, kInf, -kInf, -1.0f, -0.0f, 0.0f, 1e-30f, 0.0031308f, 1.0f, 4.0f, 1e30f};
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> wide(-0.5f, 2.0f);
  std::uniform_int_distribution<int> pick(0, 13);
  auto value = [&] {
    const int p = pick(rng);
    return p < 11 ? specials[p] : wide(rng);
  };
  for (std::uint32_t transfer : {0u, 1u, 4u, 9u}) {
    for (std::uint32_t primaries : {0u, 2u}) {
      PresentConstants k{};
      k.outputTransfer = transfer;
      k.outputPrimaries = primaries;
      k.ditherScale = transfer == 1 ? 0.0f : 1.0f / 255.0f;
      k.ditherSeed = 0.37f;
      for (int n = 0; n < 4000; ++n) {
        const float working[4] = {value(), value(), value(), n % 3 == 0 ? value() : wide(rng)};
        const float x = static_cast<float>(n % 1920), y = static_cast<float>(n / 7);
        float got[4], want[4];
        PresentPixel<MathMode::kFast>(working, x, y, k, got);
        PresentByFormula(working, x, y, k, want);
        for (int c = 0; c < 4; ++c) {
          ASSERT_TRUE(std::isfinite(got[c]));
          // Only the sRGB curve comes from a table; the rest is the formula exactly.
          if (transfer == 0 || transfer > 5) {
            ASSERT_NEAR(got[c], want[c], 1e-6f) << "transfer " << transfer << " channel " << c;
          } else {
            ASSERT_EQ(got[c], want[c]) << "transfer " << transfer << " channel " << c;
          }
        }
      }
    }
  }
}

// A presented row (four pixels at a time) is, bit for bit, its pixels
// presented one by one, also in place: over NaN, infinities, signed zeros,
// subnormals, alphas at the 1e-5 cut, every transfer and primaries code,
// with and without dither.
TEST(PresentEncode, RowMatchesPixels) {
  std::mt19937 rng(23);
  std::uniform_real_distribution<float> wide(-0.5f, 2.0f);
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 0.0f, -0.0f,
                            std::numeric_limits<float>::denorm_min(), 1e-38f, 0.00001f, 1.0f, 65504.0f};
  std::uniform_int_distribution<int> choose(0, 29);
  constexpr std::uint32_t kCount = 61;
  float working[4 * kCount];
  for (int step = 0; step < 48; ++step) {
    const int round = step / 2;
    const MathMode mode = step % 2 == 0 ? MathMode::kFast : MathMode::kPrecise;
    for (float& v : working) {
      const int c = choose(rng);
      v = c < 10 ? specials[c] : wide(rng);
    }
    PresentConstants k{};
    k.outputTransfer = static_cast<std::uint32_t>(round % 7);
    k.outputPrimaries = static_cast<std::uint32_t>(round % 5);
    k.ditherScale = round % 3 == 0 ? 0.0f : 1.0f / 1023.0f;
    k.ditherSeed = round % 4 == 3 ? std::numeric_limits<float>::infinity() : 2.5f;
    float row[4 * kCount];
    std::memcpy(row, working, sizeof row);
    if (mode == MathMode::kFast) {
      PresentRow<MathMode::kFast>(row, 1900, 1079, kCount, k, row);
    } else {
      PresentRow<MathMode::kPrecise>(row, 1900, 1079, kCount, k, row);
    }
    for (std::uint32_t i = 0; i < kCount; ++i) {
      float want[4];
      if (mode == MathMode::kFast) {
        PresentPixel<MathMode::kFast>(working + 4 * i, static_cast<float>(1900 + i), 1079.0f, k, want);
      } else {
        PresentPixel<MathMode::kPrecise>(working + 4 * i, static_cast<float>(1900 + i), 1079.0f, k, want);
      }
      ASSERT_EQ(std::memcmp(row + 4 * i, want, sizeof want), 0) << "round " << round << " pixel " << i;
    }
  }
}

}  // namespace
}  // namespace shaders::compositor

namespace shaders::compositor {
namespace {

std::uint32_t Bits(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// The half-float lookup must give the encode's own bits for every half it
// holds, in both modes and every transfer code (unknown codes as sRGB), and
// leave every other value (negatives, zeros, subnormals, NaN, infinity,
// floats between halves) to the formula.
template <MathMode M>
void CheckHalfTable() {
  for (std::uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 9u}) {
    const float* table = detail::PresentEncodeHalfTable(M, code);
    ASSERT_EQ(table == nullptr, code == 3) << code;
    for (std::uint32_t h = 0; h < 0x10000u; ++h) {
      // Every half, positive and negative, and a float one step above it.
      const std::uint32_t sign = (h & 0x8000u) << 16, exponent = (h >> 10) & 0x1fu, mantissa = h & 0x3ffu;
      std::uint32_t bits = sign;
      if (exponent == 31) {
        bits |= 0x7f800000u | (mantissa << 13);
      } else if (exponent != 0) {
        bits |= (exponent + 112u) << 23 | mantissa << 13;
      } else {
        float v = static_cast<float>(mantissa) * std::ldexp(1.0f, -24);
        bits |= Bits(v);
      }
      for (std::uint32_t b : {bits, bits + 1u}) {
        float v;
        std::memcpy(&v, &b, sizeof v);
        const float expected = ClampUnit(detail::PresentEncode<M>(v, code));
        const float got = detail::PresentEncodeClamped<M>(v, code, table);
        ASSERT_EQ(Bits(got), Bits(expected)) << "code " << code << " bits " << std::hex << b;
      }
    }
  }
}

TEST(PresentEncode, HalfTableGivesTheEncodesOwnBits) {
  CheckHalfTable<MathMode::kFast>();
  CheckHalfTable<MathMode::kPrecise>();
}

}  // namespace
}  // namespace shaders::compositor
