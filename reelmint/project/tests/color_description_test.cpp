#include "reelmint/project/color_description.h"

#include <gtest/gtest.h>

namespace rmt::project {
namespace {

template <typename Enum>
void ExpectTokensRoundTrip(int count, const char* (*token)(Enum), bool (*parse)(const char*, Enum&)) {
  for (int i = 0; i < count; ++i) {
    Enum value{};
    ASSERT_TRUE(parse(token(static_cast<Enum>(i)), value)) << token(static_cast<Enum>(i));
    EXPECT_EQ(static_cast<int>(value), i);
  }
  // Past the table the token is that of value 0.
  EXPECT_STREQ(token(static_cast<Enum>(count)), token(static_cast<Enum>(0)));
  EXPECT_STREQ(token(static_cast<Enum>(255)), token(static_cast<Enum>(0)));
}

TEST(ColorDescriptionTest, TokensRoundTrip) {
  ExpectTokensRoundTrip(2, BlendSpaceToken, ParseBlendSpace);
  ExpectTokensRoundTrip(5, ColorMatrixToken, ParseColorMatrix);
  ExpectTokensRoundTrip(3, ColorRangeToken, ParseColorRange);
  ExpectTokensRoundTrip(7, ColorTransferToken, ParseColorTransfer);
  ExpectTokensRoundTrip(5, ColorPrimariesToken, ParseColorPrimaries);
  EXPECT_STREQ(BlendSpaceToken(static_cast<BlendSpace>(2)), "linear");
  EXPECT_STREQ(ColorTransferToken(ColorTransfer::Hlg), "hlg");
}

TEST(ColorDescriptionTest, SameTokenMeansDifferentThings) {
  ColorMatrix matrix{};
  ColorTransfer transfer{};
  ColorPrimaries primaries{};
  ASSERT_TRUE(ParseColorMatrix("bt709", matrix));
  ASSERT_TRUE(ParseColorTransfer("bt709", transfer));
  ASSERT_TRUE(ParseColorPrimaries("bt709", primaries));
  EXPECT_EQ(matrix, ColorMatrix::Bt709);
  EXPECT_EQ(transfer, ColorTransfer::Bt1886);
  EXPECT_EQ(primaries, ColorPrimaries::Bt709);

  ASSERT_TRUE(ParseColorTransfer("srgb", transfer));
  EXPECT_EQ(transfer, ColorTransfer::Srgb);
  ASSERT_TRUE(ParseColorPrimaries("srgb", primaries));
  EXPECT_EQ(primaries, ColorPrimaries::Bt709);
  EXPECT_FALSE(ParseColorMatrix("srgb", matrix));

  const struct {
    const char* text;
    int value;
  } aliases[] = {{"smpte170m", 2}, {"2020", 4}, {"bt2020nc", 4}};
  for (const auto& a : aliases) {
    ASSERT_TRUE(ParseColorMatrix(a.text, matrix)) << a.text;
    EXPECT_EQ(static_cast<int>(matrix), a.value);
  }
  ColorRange range{};
  ASSERT_TRUE(ParseColorRange("jpeg", range));
  EXPECT_EQ(range, ColorRange::Full);
  ASSERT_TRUE(ParseColorRange("tv", range));
  EXPECT_EQ(range, ColorRange::Limited);
  ASSERT_TRUE(ParseColorTransfer("arib-std-b67", transfer));
  EXPECT_EQ(transfer, ColorTransfer::Hlg);
  ASSERT_TRUE(ParseColorPrimaries("display-p3", primaries));
  EXPECT_EQ(primaries, ColorPrimaries::DciP3);
}

TEST(ColorDescriptionTest, RejectsOtherSpellingsAndKeepsOut) {
  for (const char* bad : {"BT709", " bt709", "bt709 ", "", "Bt709", "auto\n", "sRGB", "P3", "LINEAR",
                          static_cast<const char*>(nullptr)}) {
    ColorMatrix matrix = ColorMatrix::Rgb;
    ColorTransfer transfer = ColorTransfer::Pq;
    ColorPrimaries primaries = ColorPrimaries::DciP3;
    ColorRange range = ColorRange::Full;
    BlendSpace space = BlendSpace::Gamma;
    EXPECT_FALSE(ParseColorMatrix(bad, matrix)) << (bad ? bad : "null");
    EXPECT_FALSE(ParseColorTransfer(bad, transfer));
    EXPECT_FALSE(ParseColorPrimaries(bad, primaries));
    EXPECT_FALSE(ParseColorRange(bad, range));
    EXPECT_FALSE(ParseBlendSpace(bad, space));
    EXPECT_EQ(matrix, ColorMatrix::Rgb);
    EXPECT_EQ(transfer, ColorTransfer::Pq);
    EXPECT_EQ(primaries, ColorPrimaries::DciP3);
    EXPECT_EQ(range, ColorRange::Full);
    EXPECT_EQ(space, BlendSpace::Gamma);
  }
}

TEST(ColorDescriptionTest, LabelsAndInfo) {
  EXPECT_STREQ(ColorTransferLabel(static_cast<ColorTransfer>(7)), L"Auto");
  EXPECT_STREQ(ColorTransferLabel(ColorTransfer::Gamma22), L"Gamma 2.2");
  EXPECT_STREQ(BlendSpaceLabel(BlendSpace::Gamma), L"Gamma-compatible");
  EXPECT_STREQ(BlendSpaceLabel(static_cast<BlendSpace>(200)), L"Linear light");
  EXPECT_STREQ(ColorMatrixLabel(ColorMatrix::Bt601), L"Rec. 601");
  EXPECT_STREQ(ColorRangeLabel(static_cast<ColorRange>(3)), L"Auto");
  EXPECT_STREQ(ColorPrimariesLabel(ColorPrimaries::DciP3), L"DCI-P3");

  static_assert(sizeof(ColorInfo) == 5);
  ColorInfo a;
  EXPECT_EQ(a.bitDepth, 8);
  EXPECT_EQ(a.matrix, ColorMatrix::Auto);
  ColorInfo b = a;
  EXPECT_EQ(a, b);
  b.bitDepth = 10;
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace rmt::project
