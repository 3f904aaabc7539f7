#include "zo/core/look_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "look_test_util.h"
#include "zo/core/look_sample.h"

namespace zo::look {
namespace {

using looktest::Flat;
using looktest::Payload;

float SrgbDecode(int code) {
  const double x = code / 255.0;
  return static_cast<float>(x < 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4));
}

std::vector<uint8_t> Bgra(int height, size_t stride, uint8_t fill) {
  return std::vector<uint8_t>(stride * static_cast<size_t>(height), fill);
}

TEST(LookImageTest, UsableNeedsSizeAndEnoughPixels) {
  EXPECT_FALSE(LookImage{}.IsUsable());
  LookImage image = Flat(3, 2, {0, 0, 0});
  EXPECT_TRUE(image.IsUsable());
  image.pixels.pop_back();
  EXPECT_FALSE(image.IsUsable());
  // A size whose float count overflows is never usable.
  LookImage huge;
  huge.width = 0xFFFFFFFFu;
  huge.height = 0xFFFFFFFFu;
  EXPECT_FALSE(huge.IsUsable());
}

TEST(LookImageTest, BgraReductionSizes) {
  struct Case {
    int width, height, maxWidth;
    uint32_t outW, outH;
  } cases[] = {
      {1920, 1080, 256, 240, 135},  // factor 8
      {200, 100, 256, 200, 100},    // full size
      {37, 5, 0, 1, 1},             // a maximum of 0 or 1 reduces by the whole width
      {37, 5, 1, 1, 1},
      {10, 2, 1, 1, 1},             // fewer rows than the factor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " max " << c.maxWidth);
    const std::vector<uint8_t> bytes = Bgra(c.height, static_cast<size_t>(c.width) * 4, 255);
    const LookImage image = LookImageFromBgra8(bytes.data(), c.width, c.height, 0, c.maxWidth);
    EXPECT_EQ(image.width, c.outW);
    EXPECT_EQ(image.height, c.outH);
    ASSERT_TRUE(image.IsUsable());
    // White in gives white out, whatever the reduction.
    for (float v : image.pixels) EXPECT_FLOAT_EQ(v, 1.0f);
  }
}

TEST(LookImageTest, BgraDecodesChannelOrderAndAverages) {
  // 2 x 2 pixels reduced by 2: blue, green, red order, alpha ignored, the
  // mean of the decoded values (not the decoded mean).
  const uint8_t bytes[] = {
      10, 20, 30, 0,   40, 50, 60, 255,  //
      70, 80, 90, 7,   100, 110, 120, 9,
  };
  const LookImage image = LookImageFromBgra8(bytes, 2, 2, 0, 1);
  ASSERT_EQ(image.width, 1u);
  ASSERT_EQ(image.height, 1u);
  EXPECT_NEAR(image.pixels[0], (SrgbDecode(30) + SrgbDecode(60) + SrgbDecode(90) + SrgbDecode(120)) / 4, 1e-6);
  EXPECT_NEAR(image.pixels[1], (SrgbDecode(20) + SrgbDecode(50) + SrgbDecode(80) + SrgbDecode(110)) / 4, 1e-6);
  EXPECT_NEAR(image.pixels[2], (SrgbDecode(10) + SrgbDecode(40) + SrgbDecode(70) + SrgbDecode(100)) / 4, 1e-6);
}

TEST(LookImageTest, BgraStrideSkipsPaddingAndShortRowsStayInBounds) {
  // Two rows of one pixel with 12 bytes of padding that must not be read.
  const uint8_t padded[] = {0, 0, 255, 0, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9,  //
                            255, 0, 0, 0};
  const LookImage image = LookImageFromBgra8(padded, 1, 2, 16, 256);
  ASSERT_EQ(image.height, 2u);
  EXPECT_FLOAT_EQ(image.pixels[0], 1.0f);  // row 0 red
  EXPECT_FLOAT_EQ(image.pixels[2], 0.0f);
  EXPECT_FLOAT_EQ(image.pixels[3], 0.0f);  // row 1 blue
  EXPECT_FLOAT_EQ(image.pixels[5], 1.0f);

  // Factor 4 over a source of 2 rows: exactly 4 x 2 bytes exist (ASan would
  // catch a read past them); the mean is over the pixels that exist.
  std::vector<uint8_t> shortRows(4 * 2 * 4, 0);
  for (size_t n = 0; n < 4; ++n) shortRows[n * 4 + 2] = 255;  // row 0 red, row 1 black
  const LookImage reduced = LookImageFromBgra8(shortRows.data(), 4, 2, 0, 1);
  ASSERT_EQ(reduced.width, 1u);
  EXPECT_FLOAT_EQ(reduced.pixels[0], 0.5f);
}

TEST(LookImageTest, BgraRejectsNullEmptyAndImpossibleSizes) {
  const uint8_t bytes[4] = {};
  EXPECT_FALSE(LookImageFromBgra8(nullptr, 1, 1, 0, 8).IsUsable());
  EXPECT_FALSE(LookImageFromBgra8(bytes, 0, 1, 0, 8).IsUsable());
  EXPECT_FALSE(LookImageFromBgra8(bytes, 1, -3, 0, 8).IsUsable());
  // A stride whose span overflows cannot describe a real buffer.
  EXPECT_FALSE(LookImageFromBgra8(bytes, 1, 3, UINT64_MAX / 2, 8).IsUsable());
}

TEST(LookImageTest, HalvingSizesAndExactMean) {
  EXPECT_EQ(detail::HalveImage(Flat(5, 3, {1, 1, 1})).width, 2u);
  EXPECT_EQ(detail::HalveImage(Flat(5, 3, {1, 1, 1})).height, 1u);

  LookImage quad;
  quad.width = 2;
  quad.height = 2;
  quad.pixels = {0.1f, 0.2f, 0.3f, 0.5f, 0.7f, 0.9f, 1.0f, 0.0f, 0.25f, 0.4f, 0.6f, 0.05f};
  const LookImage half = detail::HalveImage(quad);
  ASSERT_EQ(half.width, 1u);
  ASSERT_EQ(half.height, 1u);
  EXPECT_FLOAT_EQ(half.pixels[0], (0.1f + 0.5f + 1.0f + 0.4f) / 4);
  EXPECT_FLOAT_EQ(half.pixels[1], (0.2f + 0.7f + 0.0f + 0.6f) / 4);
  EXPECT_FLOAT_EQ(half.pixels[2], (0.3f + 0.9f + 0.25f + 0.05f) / 4);

  LookImage broken = Flat(4, 4, {1, 1, 1});
  broken.pixels.resize(5);
  const LookImage zeros = detail::HalveImage(broken);
  EXPECT_EQ(zeros.width, 2u);
  for (float v : zeros.pixels) EXPECT_EQ(v, 0.0f);
}

TEST(LookImageTest, PyramidHasSevenLevels) {
  const LookPyramid one = BuildLookPyramid(Flat(1, 1, {0.3f, 0.6f, 0.9f}));
  ASSERT_TRUE(one.IsPresent());
  for (const LookImage& level : one.levels) {
    ASSERT_EQ(level.width, 1u);
    ASSERT_EQ(level.height, 1u);
    EXPECT_FLOAT_EQ(level.pixels[0], 0.3f);
    EXPECT_FLOAT_EQ(level.pixels[2], 0.9f);
  }
  const LookPyramid big = BuildLookPyramid(Flat(256, 128, {1, 1, 1}));
  EXPECT_EQ(big.levels[0].width, 128u);
  EXPECT_EQ(big.levels[6].width, 2u);
  EXPECT_EQ(big.levels[6].height, 1u);
  const LookPyramid empty = BuildLookPyramid(LookImage{});
  EXPECT_FALSE(empty.IsPresent());
  for (const LookImage& level : empty.levels) EXPECT_TRUE(level.pixels.empty());
}

TEST(LookImageTest, BilinearReadClampsAndBlends) {
  LookImage row;
  row.width = 2;
  row.height = 1;
  row.pixels = {0.0f, 1.0f, 2.0f, 1.0f, 3.0f, 6.0f};
  const detail::Vec3 left = detail::Sample(row, -1.0f, 0.5f);
  const detail::Vec3 right = detail::Sample(row, 2.0f, 0.5f);
  const detail::Vec3 mid = detail::Sample(row, 0.5f, 0.5f);
  EXPECT_EQ(left.r, 0.0f);
  EXPECT_EQ(right.b, 6.0f);
  EXPECT_FLOAT_EQ(mid.g, 2.0f);
  EXPECT_FLOAT_EQ(detail::Sample(row, 0.375f, 0.0f).r, 0.25f);
  // NaN coordinates read at 0 rather than reaching an integer conversion.
  EXPECT_EQ(detail::Sample(row, std::nanf(""), 0.5f).r, 0.0f);
  const detail::Vec3 none = detail::Sample(LookImage{}, 0.5f, 0.5f);
  EXPECT_EQ(none.r + none.g + none.b, 0.0f);
}

TEST(LookImageTest, NeedsPyramidRule) {
  EXPECT_FALSE(LookNeedsPyramid(LookPayload::Defaults()));
  EXPECT_TRUE(LookNeedsPyramid(Payload({{L"Clarity", -20}})));
  EXPECT_FALSE(LookNeedsPyramid(Payload({{L"Clarity", -20}, {L"Lens", 0}})));
  EXPECT_TRUE(LookNeedsPyramid(Payload({{L"Bloom", 10}})));
  EXPECT_TRUE(LookNeedsPyramid(Payload({{L"Streak Amount", 10}})));
  EXPECT_TRUE(LookNeedsPyramid(Payload({{L"Focus Amount", 10}})));
  EXPECT_TRUE(LookNeedsPyramid(Payload({{L"Soften", 10}})));
  EXPECT_FALSE(LookNeedsPyramid(Payload({{L"Halation Amount", 10}, {L"Halation", 0.5}})));
  // Plastic and ink read neighbours, not the pyramid.
  EXPECT_FALSE(LookNeedsPyramid(Payload({{L"Plastic", 50}, {L"Ink", 50}})));
  EXPECT_TRUE(LookNeedsPyramid(1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0));
}

}  // namespace
}  // namespace zo::look
