#include "shaders/compositor/color_math.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace shaders::compositor {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

template <MathMode M>
void ExpectTransferRoundTrips() {
  for (std::uint32_t code = 0; code <= 6; ++code) {
    for (float v : {0.0f, 0.001f, 0.02f, 0.18f, 0.5f, 0.9f, 1.0f}) {
      const float linear = TransferToLinear<M>(v, code);
      EXPECT_NEAR(TransferToDisplay<M>(linear, code), v, 2e-5f) << "code " << code << " value " << v;
    }
  }
}

TEST(ColorMathTest, TransfersRoundTripInBothMathModes) {
  ExpectTransferRoundTrips<MathMode::kFast>();
  ExpectTransferRoundTrips<MathMode::kPrecise>();
}

TEST(ColorMathTest, ReferenceWhiteOfHdrTransfers) {
  // Linear 1.0 is 100 cd/m2 in PQ and reference white (signal 0.75) in HLG.
  EXPECT_NEAR(TransferToDisplay<MathMode::kPrecise>(1.0f, 4), 0.508078f, 1e-5f);
  EXPECT_NEAR(TransferToLinear<MathMode::kPrecise>(1.0f, 4), 100.0f, 1e-2f);
  EXPECT_NEAR(TransferToDisplay<MathMode::kPrecise>(1.0f, 5), 0.75f, 1e-5f);
  EXPECT_NEAR(TransferToLinear<MathMode::kPrecise>(0.75f, 5), 1.0f, 1e-5f);
  // Linear transfer passes values above 1 through; unknown codes are sRGB.
  EXPECT_EQ(TransferToLinear<MathMode::kFast>(3.5f, 3), 3.5f);
  EXPECT_EQ(TransferToLinear<MathMode::kFast>(0.5f, 99), TransferToLinear<MathMode::kFast>(0.5f, 0));
}

TEST(ColorMathTest, HostileValuesStayFinite) {
  for (std::uint32_t code = 0; code <= 5; ++code) {
    EXPECT_EQ(TransferToLinear<MathMode::kFast>(kNaN, code), 0.0f) << code;
    // Floored to 0 first: the result is the code of black (PQ's is just above 0).
    EXPECT_NEAR(TransferToDisplay<MathMode::kFast>(kNaN, code), 0.0f, 1e-6f) << code;
    EXPECT_NEAR(TransferToDisplay<MathMode::kFast>(-4.0f, code), 0.0f, 1e-6f) << code;
  }
  // Infinite light encodes to the top of the bounded curves instead of NaN.
  EXPECT_EQ(TransferToDisplay<MathMode::kFast>(kInf, 4), 1.0f);
  EXPECT_GE(TransferToDisplay<MathMode::kFast>(kInf, 5), 1.0f);
  EXPECT_NEAR(TransferToLinear<MathMode::kFast>(kInf, 4), 100.0f, 1e-3f);  // input clamped to 1
}

TEST(ColorMathTest, PrimariesMatricesAreInverses) {
  for (std::uint32_t code = 1; code <= 3; ++code) {
    for (const auto& in : {std::array<float, 3>{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3f, 0.6f, 0.1f}}) {
      float rgb[3] = {in[0], in[1], in[2]};
      PrimariesToWorking(rgb, code);
      PrimariesFromWorking(rgb, code);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(rgb[c], in[c], 2e-5f) << "code " << code;
    }
  }
  // White stays white in every set; unknown codes convert nothing.
  for (std::uint32_t code = 0; code <= 7; ++code) {
    float rgb[3] = {1, 1, 1};
    PrimariesToWorking(rgb, code);
    for (float c : rgb) EXPECT_NEAR(c, 1.0f, 1e-5f) << code;
  }
  float bt2020Red[3] = {1, 0, 0};
  PrimariesToWorking(bt2020Red, 2);
  EXPECT_NEAR(bt2020Red[0], 1.660491f, 1e-6f);
  EXPECT_NEAR(bt2020Red[1], -0.124550f, 1e-6f);
}

TEST(ColorMathTest, BlendModes) {
  struct Case {
    std::uint32_t mode;
    float s, d, expected;
  };
  const Case cases[] = {
      {0, 0.3f, 0.8f, 0.3f},   {99, 0.3f, 0.8f, 0.3f},  {1, 0.5f, 0.4f, 0.2f},   {2, 0.5f, 0.4f, 0.7f},
      {3, 0.5f, 0.4f, 0.4f},   {3, 0.5f, 0.6f, 0.6f},   {4, 0.5f, 0.4f, 0.4f},   {5, 0.5f, 0.4f, 0.5f},
      {6, 1.0f, 0.4f, 1.0f},   {6, 0.5f, 0.25f, 0.5f},  {7, 0.0f, 0.4f, 0.0f},   {7, 0.5f, 0.75f, 0.5f},
      {8, 0.25f, 0.4f, 0.2f},  {8, 0.75f, 0.4f, 0.7f},  {9, 0.25f, 0.5f, 0.375f},
      {10, 0.2f, 0.7f, 0.5f},  {11, 0.5f, 0.5f, 0.5f},  {12, 0.7f, 0.6f, 1.0f},  {13, 0.7f, 0.6f, 0.0f},
      {13, 0.2f, 0.6f, 0.4f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(BlendColor(c.s, c.d, c.mode), c.expected, 1e-6f) << "mode " << c.mode;
  }
  // Soft Light above 0.5: E is the polynomial below D 0.25, the square root above.
  const float d = 0.0625f;
  const float e = ((16 * d - 12) * d + 4) * d;
  EXPECT_NEAR(BlendColor(0.75f, d, 9), d + 0.5f * (e - d), 1e-6f);
  EXPECT_NEAR(BlendColor(0.75f, 0.64f, 9), 0.64f + 0.5f * (0.8f - 0.64f), 1e-6f);
}

TEST(ColorMathTest, PresentPixel) {
  PresentConstants constants{};
  float out[4];
  const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  PresentPixel<MathMode::kFast>(half, 3, 4, constants, out);
  for (float v : out) EXPECT_NEAR(v, 0.5f, 1e-6f);

  // Alpha 0 writes nothing whatever its colour, dither included.
  constants.ditherScale = 1.0f / 255.0f;
  constants.ditherSeed = 0.7f;
  const float clear[4] = {5.0f, kNaN, -1.0f, 0.0f};
  PresentPixel<MathMode::kFast>(clear, 3, 4, constants, out);
  for (float v : out) EXPECT_EQ(v, 0.0f);

  // The dither stays within one code value either side.
  const float grey[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  const float exact = TransferToDisplay<MathMode::kFast>(0.2f, 0);
  for (int x = 0; x < 64; ++x) {
    PresentPixel<MathMode::kFast>(grey, float(x), float(x * 7), constants, out);
    EXPECT_LE(std::fabs(out[0] - exact), 1.0f / 255.0f + 1e-6f);
  }
  // A non-finite seed leaves the frame undithered rather than black.
  constants.ditherSeed = kInf;
  PresentPixel<MathMode::kFast>(grey, 1, 2, constants, out);
  EXPECT_NEAR(out[0], exact, 1e-6f);
}

}  // namespace
}  // namespace shaders::compositor
