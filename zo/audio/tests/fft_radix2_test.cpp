#include "zo/audio/fft_radix2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace zo::dsp {
namespace {

std::vector<std::complex<double>> NaiveDft(const std::vector<float>& re, const std::vector<float>& im) {
  const size_t n = re.size();
  std::vector<std::complex<double>> out(n);
  for (size_t k = 0; k < n; ++k) {
    for (size_t t = 0; t < n; ++t) {
      const double a = -2.0 * std::numbers::pi * static_cast<double>(k * t % n) / static_cast<double>(n);
      out[k] += std::complex<double>(re[t], im[t]) * std::complex<double>(std::cos(a), std::sin(a));
    }
  }
  return out;
}

// Forward against a plain DFT at several sizes, then back through the
// inverse (scaled by 1/N) to the input.
TEST(FftRadix2Test, MatchesDftAndInverts) {
  for (size_t n : {1u, 2u, 8u, 64u, 512u}) {
    SCOPED_TRACE(n);
    std::vector<float> re(n), im(n);
    uint32_t state = 12345;
    for (size_t i = 0; i < n; ++i) {
      state = state * 1664525u + 1013904223u;
      re[i] = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
      im[i] = static_cast<float>(i % 7) * 0.1f - 0.3f;
    }
    const std::vector<float> re0 = re, im0 = im;
    const auto want = NaiveDft(re, im);
    ASSERT_TRUE(FftRadix2(re, im, false));
    for (size_t k = 0; k < n; ++k) {
      ASSERT_NEAR(re[k], want[k].real(), 2e-4) << k;
      ASSERT_NEAR(im[k], want[k].imag(), 2e-4) << k;
    }
    ASSERT_TRUE(FftRadix2(re, im, true));
    for (size_t i = 0; i < n; ++i) {
      ASSERT_NEAR(re[i], re0[i], 1e-6) << i;
      ASSERT_NEAR(im[i], im0[i], 1e-6) << i;
    }
  }
}

TEST(FftRadix2Test, RefusesSizesThatAreNotOnePowerOfTwo) {
  std::vector<float> re = {1, 2, 3}, im = {0, 0, 0};
  EXPECT_FALSE(FftRadix2(re, im, false));
  EXPECT_EQ(re, (std::vector<float>{1, 2, 3}));
  std::vector<float> re4(4, 1.0f), im2(2, 0.0f), none;
  EXPECT_FALSE(FftRadix2(re4, im2, false));
  EXPECT_FALSE(FftRadix2(none, none, false));
}

}  // namespace
}  // namespace zo::dsp
