#include "zo/core/color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "zo/core/text.h"
#include "zo/core/ui_text.h"
#include "zo/core/ui_translations.h"

namespace zo {
namespace {

void ExpectColor(const Color& c, float r, float g, float b, float a, float tolerance = 1e-5f) {
  EXPECT_NEAR(c.r, r, tolerance);
  EXPECT_NEAR(c.g, g, tolerance);
  EXPECT_NEAR(c.b, b, tolerance);
  EXPECT_NEAR(c.a, a, tolerance);
}

TEST(ColorTest, ReadableInks) {
  const Color white{1, 1, 1, 1}, black{0, 0, 0, 1}, grey{0.5f, 0.5f, 0.5f, 1};
  EXPECT_EQ(&ReadableOn(white, black, white), &black);
  EXPECT_EQ(&ReadableOn(white, white, black), &black);
  const Color same = black;
  EXPECT_EQ(&ReadableOn(grey, black, same), &black);  // a tie keeps the first

  const Color light{0.6f, 0.6f, 0.6f, 0.3f}, dark{0.4f, 0.4f, 0.4f, 1};
  ExpectColor(ReadableInkOn(grey, light, dark), 0, 0, 0, 1);
  ExpectColor(ReadableInkOn(dark, light, dark), 1, 1, 1, 1);
  // An ink that reaches 4.5 is returned as it is, with its own alpha.
  const Color translucentBlack{0, 0, 0, 0.25f};
  ExpectColor(ReadableInkOn(white, translucentBlack, grey), 0, 0, 0, 0.25f);
}

TEST(ColorTest, HsvToRgb) {
  ExpectColor(HsvToRgb({0, 1, 1, 1}), 1, 0, 0, 1);
  ExpectColor(HsvToRgb({120, 1, 1, 0.5f}), 0, 1, 0, 0.5f);
  ExpectColor(HsvToRgb({30, 1, 1, 1}), 1, 0.5f, 0, 1);
  ExpectColor(HsvToRgb({300, 0.5f, 0.8f, 2}), 0.8f, 0.4f, 0.8f, 2);  // alpha passes unclamped
  const Color neg = HsvToRgb({-120, 0.7f, 0.9f, 1});
  const Color pos = HsvToRgb({240, 0.7f, 0.9f, 1});
  ExpectColor(neg, pos.r, pos.g, pos.b, pos.a);
  const Color full = HsvToRgb({360, 0.7f, 0.9f, 1});
  const Color zero = HsvToRgb({0, 0.7f, 0.9f, 1});
  ExpectColor(full, zero.r, zero.g, zero.b, zero.a);
  const Color over = HsvToRgb({200, 2, 1.5f, 1});
  const Color clamped = HsvToRgb({200, 1, 1, 1});
  ExpectColor(over, clamped.r, clamped.g, clamped.b, clamped.a);
}

TEST(ColorTest, LerpIsUnclamped) {
  const Color a{0, 0.5f, 1, 1}, b{1, 0.5f, 0, 0};
  ExpectColor(a.Lerp(b, 0.25f), 0.25f, 0.5f, 0.75f, 0.75f);
  ExpectColor(a.Lerp(b, 2), 2, 0.5f, -1, -1);
}

TEST(ColorTest, Swatches) {
  ExpectColor(SwatchColor(Swatch::Red), 229 / 255.f, 72 / 255.f, 77 / 255.f, 1);
  ExpectColor(SwatchColor(9), 141 / 255.f, 141 / 255.f, 141 / 255.f, 1);
  EXPECT_EQ(ColorToHex(SwatchColor(Swatch::Teal)), L"#00A2C7");
  EXPECT_EQ(ColorToHex(SwatchColor(8)), L"#D6409F");
  ExpectColor(SwatchColor(Swatch::None), 0, 0, 0, 0);
  ExpectColor(SwatchColor(10), 0, 0, 0, 0);
  ExpectColor(SwatchColor(-1), 0, 0, 0, 0);

  EXPECT_EQ(SwatchName(Swatch::Magenta), L"Magenta");
  EXPECT_EQ(SwatchName(12), SwatchName(0));
  // Names go through translation.
  SetUiTranslationLookup([](std::wstring_view text) { return L"<" + std::wstring(text) + L">"; });
  SetUiLanguage(L"de");
  EXPECT_EQ(SwatchName(0), L"<None>");
  EXPECT_EQ(SwatchName(-3), L"<None>");
  EXPECT_EQ(SwatchName(Swatch::Blue), L"<Blue>");
  SetUiLanguage(L"auto");
  SetUiTranslationLookup(nullptr);
}

TEST(ColorTest, ToHex) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    Color color;
    std::wstring_view hex;
  } cases[] = {
      {{1, 0, 0, 1}, L"#FF0000"},
      {{1, 0, 0, 0.5f}, L"#FF000080"},
      {{1.2f, -0.3f, 0, 3}, L"#FF0000"},
      {{0.5f, 0.25f, 0, 0}, L"#80400000"},             // 127.5 rounds up, 63.75 down
      {{nan, inf, -inf, nan}, L"#00FF0000"},           // NaN reads as 0
  };
  for (const auto& c : cases) EXPECT_EQ(ColorToHex(c.color), c.hex);
}

TEST(ColorTest, FromHex) {
  const struct {
    std::wstring_view text;
    float r, g, b, a;
  } good[] = {
      {L"  #f80 ", 1, 0x88 / 255.f, 0, 1},
      {L"F80C", 1, 0x88 / 255.f, 0, 0.8f},
      {L"#FF8800", 1, 0x88 / 255.f, 0, 1},
      {L"ff8800cc", 1, 0x88 / 255.f, 0, 0.8f},
      {L"#ff88", 1, 1, 0x88 / 255.f, 0x88 / 255.f},
      {L"\t#000000\n", 0, 0, 0, 1},
  };
  for (const auto& c : good) {
    Color out{9, 9, 9, 9};
    ASSERT_TRUE(ColorFromHex(c.text, out)) << ToUtf8(c.text);
    ExpectColor(out, c.r, c.g, c.b, c.a);
  }
  for (std::wstring_view text : {L"#ff880", L"#ff88001", L"#gg0000", L"##ff0000", L"", L"   ", L"#", L"# fff",
                                 L"\u00A0#fff", L"#\uFF10\uFF10\uFF10"}) {
    Color out{9, 9, 9, 9};
    EXPECT_FALSE(ColorFromHex(text, out)) << ToUtf8(text);
    ExpectColor(out, 9, 9, 9, 9);
  }
}

}  // namespace
}  // namespace zo
