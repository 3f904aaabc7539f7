#include "zo/core/look_noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zo::look {
namespace {

TEST(LookNoiseTest, StableHashMatchesReferenceBits) {
  // Computed independently with arbitrary-precision integers modulo 2^32.
  EXPECT_EQ(detail::LookStableHash(0, 0, 0, 0), 0u);
  EXPECT_EQ(detail::LookStableHash(1, 2, 3, 4), 0xAD52991Cu);
  EXPECT_EQ(detail::LookStableHash(0xFFFFFFFFu, 5, 11, 31), 0x4F9253B4u);
  EXPECT_EQ(detail::LookStableHash(123456, 7, 0x7FFFFFFFu, 0xFFFFFFFFu), 0x00AD25DBu);
  EXPECT_EQ(detail::LookStableNoise(1, 2, 3, 4), 0x52991C * 0x1p-24f);
}

TEST(LookNoiseTest, StableSmoothNoiseIsTheHashAtLatticePoints) {
  for (int x = -3; x <= 3; ++x) {
    for (int y = -2; y <= 2; ++y) {
      const float expected = detail::LookStableNoise(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 7, 9);
      EXPECT_EQ(LookStableSmoothNoise(static_cast<float>(x), static_cast<float>(y), 7, 9), expected);
    }
  }
  const float mid = LookStableSmoothNoise(0.5f, 0.0f, 7, 9);
  const float a = detail::LookStableNoise(0, 0, 7, 9);
  const float b = detail::LookStableNoise(1, 0, 7, 9);
  EXPECT_FLOAT_EQ(mid, (a + b) / 2);
  // Huge and NaN coordinates saturate instead of overflowing a conversion
  // (the sanitizer build would stop here otherwise).
  const float huge = LookStableSmoothNoise(-3e30f, 3e30f, 1, 1);
  EXPECT_GE(huge, 0.0f);
  EXPECT_LT(huge, 1.0f);
  EXPECT_TRUE(std::isnan(LookStableSmoothNoise(std::nanf(""), 1.0f, 1, 1)));
}

TEST(LookNoiseTest, StableSmoothNoiseMatchesTheLibraryFloorForm) {
  // The same value noise written with std::floor, as a reference for the
  // fast floor inside the hot path.
  auto reference = [](float x, float y, uint32_t seed, uint32_t stream) {
    const float bx = std::floor(x), by = std::floor(y);
    const float fx = x - bx, fy = y - by;
    const float wx = fx * fx * (3.0f - 2.0f * fx), wy = fy * fy * (3.0f - 2.0f * fy);
    const auto cx = static_cast<uint32_t>(detail::FloatToInt32(bx));
    const auto cy = static_cast<uint32_t>(detail::FloatToInt32(by));
    const float a = detail::LookStableNoise(cx, cy, seed, stream), b = detail::LookStableNoise(cx + 1, cy, seed, stream);
    const float c = detail::LookStableNoise(cx, cy + 1, seed, stream), d = detail::LookStableNoise(cx + 1, cy + 1, seed, stream);
    const float top = a + (b - a) * wx, bottom = c + (d - c) * wx;
    return top + (bottom - top) * wy;
  };
  for (int i = -300; i < 300; ++i) {
    const float x = static_cast<float>(i) * 0.731f - 1e-7f * static_cast<float>(i % 3);
    const float y = static_cast<float>(i) * -1.913f + 0.5f;
    EXPECT_EQ(detail::LookStableSmooth(x, y, 99, 5), reference(x, y, 99, 5)) << x << "," << y;
  }
  for (float big : {-3e9f, 2147483520.0f, -2147483648.0f, 1e20f, 16777217.0f, -16777215.0f}) {
    EXPECT_EQ(detail::LookStableSmooth(big, -big, 3, 4), reference(big, -big, 3, 4)) << big;
  }
}

TEST(LookNoiseTest, FloatNoiseStaysInUnitRange) {
  for (int i = 0; i < 200; ++i) {
    const float x = static_cast<float>(i) * 1.37f - 50.0f;
    const float h = LookHashNoise(x, x * 0.5f, 11.0f);
    const float s = LookSmoothNoise(x * 0.1f, 3.3f, 5.0f);
    EXPECT_GE(h, 0.0f);
    EXPECT_LT(h, 1.0f);
    EXPECT_GE(s, 0.0f);
    EXPECT_LT(s, 1.0f);
  }
  EXPECT_EQ(LookSmoothNoise(2.0f, 3.0f, 5.0f), LookHashNoise(2.0f, 3.0f, 5.0f));
}

TEST(LookNoiseTest, GrainIsCentredAndMonoWithoutChroma) {
  double sum = 0;
  int n = 0;
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 160; ++x) {
      const auto g = LookGrainValue((x + 0.5f) / 160, (y + 0.5f) / 120, 160, 120, 50, 1234.0f / 65536, 0);
      EXPECT_EQ(g[0], g[1]);
      EXPECT_EQ(g[1], g[2]);
      sum += g[0];
      ++n;
    }
  }
  EXPECT_NEAR(sum / n, 0.0, 0.02);
  const auto chroma = LookGrainValue(0.3f, 0.6f, 160, 120, 50, 1234.0f / 65536, 100);
  EXPECT_EQ(chroma[1], LookGrainValue(0.3f, 0.6f, 160, 120, 50, 1234.0f / 65536, 0)[0]);
  EXPECT_NE(chroma[0], chroma[1]);
}

TEST(LookNoiseTest, GrainResponseLeavesBlackAndWhiteClean) {
  EXPECT_EQ(LookGrainResponse(0.0f, 100, 100, 100), 0.0f);
  EXPECT_EQ(LookGrainResponse(1.0f, 100, 100, 100), 0.0f);
  EXPECT_FLOAT_EQ(LookGrainResponse(0.45f, 0, 100, 0), 1.0f);  // pure midtone
  EXPECT_FLOAT_EQ(LookGrainResponse(0.45f, 0, 40, 0), 0.4f);
}

TEST(LookNoiseTest, FloatToIntSaturatesAndMapsNanToZero) {
  EXPECT_EQ(detail::FloatToInt32(std::nanf("")), 0);
  EXPECT_EQ(detail::FloatToInt32(3e9f), INT32_MAX);
  EXPECT_EQ(detail::FloatToInt32(-std::numeric_limits<float>::infinity()), INT32_MIN);
  EXPECT_EQ(detail::FloatToInt32(-2.7f), -2);
  EXPECT_EQ(detail::FloatToInt32(65535.0f), 65535);
}

}  // namespace
}  // namespace zo::look
