#include "reelmint/project/title_layout.h"

#include <gtest/gtest.h>

namespace rmt::project {
namespace {

TEST(TitleLayoutTest, MakeTitleLowerThird) {
  const TitleText t = MakeTitle(TitlePreset::LowerThird, 1920, 1080, L"Name");
  EXPECT_EQ(t.text, L"Name");
  EXPECT_DOUBLE_EQ(t.boxX, 192);
  EXPECT_DOUBLE_EQ(t.boxY, 820.8);
  EXPECT_DOUBLE_EQ(t.boxWidth, 1536);
  EXPECT_DOUBLE_EQ(t.boxHeight, 151.2);
  EXPECT_EQ(t.align, TextAlign::Left);
  EXPECT_EQ(t.verticalAlign, TextVerticalAlign::Middle);
  EXPECT_DOUBLE_EQ(t.fontSize, 59.4);
  EXPECT_EQ(t.lineHeight, 1.2);
  EXPECT_TRUE(t.shadowEnabled);
  EXPECT_TRUE(t.hugText);
}

TEST(TitleLayoutTest, PlateRadiusAndLeftovers) {
  TitleText t;
  ApplyTitleLayoutPreset(t, TitlePreset::Subtitle, 1920, 1080);
  EXPECT_TRUE(t.backgroundEnabled);
  EXPECT_EQ(t.backgroundRadius, 4);
  TitleText plate;
  plate.backgroundEnabled = true;
  plate.backgroundRadius = 10;
  ApplyTitleLayoutPreset(plate, TitlePreset::Subtitle, 1920, 1080);
  EXPECT_EQ(plate.backgroundRadius, 10);
  TitleText card = MakeTitle(TitlePreset::LowerThird, 1920, 1080, L"x");
  ApplyTitleLayoutPreset(card, TitlePreset::CenteredCard, 1920, 1080);
  EXPECT_TRUE(card.shadowEnabled);
  TitleText credits = MakeTitle(TitlePreset::Credits, 1920, 1080, L"x");
  EXPECT_EQ(credits.lineHeight, 1.35);
  EXPECT_FALSE(credits.hugText);
  ApplyTitleLayoutPreset(credits, static_cast<TitlePreset>(7), 1920, 1080);
  EXPECT_EQ(credits.lineHeight, 1.2);
  EXPECT_DOUBLE_EQ(credits.fontSize, 0.06 * 1080);
}

TEST(TitleLayoutTest, Matching) {
  for (int n = 0; n <= 4; ++n) {
    const auto preset = static_cast<TitlePreset>(n);
    EXPECT_EQ(MatchTitleLayoutPreset(MakeTitle(preset, 1920, 1080, L"x"), 1920, 1080), preset) << n;
  }
  TitleText moved = MakeTitle(TitlePreset::CenteredCard, 1920, 1080, L"x");
  moved.boxX += 0.2;
  EXPECT_FALSE(MatchTitleLayoutPreset(moved, 1920, 1080).has_value());
  TitleText edited = MakeTitle(TitlePreset::CenteredCard, 1920, 1080, L"x");
  edited.fontSize = 0.06 * 1080;
  EXPECT_EQ(MatchTitleLayoutPreset(edited, 1920, 1080), TitlePreset::Plain);

  TitleText t;
  t.backgroundEnabled = true;
  t.align = TextAlign::Left;
  EXPECT_EQ(PresetOf(t), TitlePreset::Subtitle);
  t.backgroundEnabled = false;
  EXPECT_EQ(PresetOf(t), TitlePreset::LowerThird);
  t.align = TextAlign::Center;
  t.lineHeight = 1.3;
  EXPECT_EQ(PresetOf(t), TitlePreset::Credits);
  t.lineHeight = 1.2;
  EXPECT_EQ(PresetOf(t), TitlePreset::CenteredCard);
}

TEST(TitleLayoutTest, SizeToTextAndNames) {
  TitleText centred;
  centred.boxX = 760;
  centred.boxWidth = 400;
  EnableTitleSizeToText(centred, 1920, 1080);
  EXPECT_DOUBLE_EQ(centred.boxX, 192);
  EXPECT_DOUBLE_EQ(centred.boxX + centred.boxWidth, 1728);
  TitleText right;
  right.align = TextAlign::Right;
  right.boxX = 1000;
  right.boxWidth = 500;
  EnableTitleSizeToText(right, 1920, 1080);
  EXPECT_DOUBLE_EQ(right.boxX, 192);
  EXPECT_DOUBLE_EQ(right.boxWidth, 1308);
  const TitleText again = right;
  right.hugText = true;
  EnableTitleSizeToText(right, 1920, 1080);
  EXPECT_EQ(right, again);
  TitleText left;
  left.align = TextAlign::Left;
  left.boxX = 100;
  left.boxWidth = 1800;
  EnableTitleSizeToText(left, 1920, 1080);
  EXPECT_EQ(left.boxWidth, 1800);

  double w = 0;
  TitleText plain;
  plain.ResolveBox(1280, 720, nullptr, nullptr, &w, nullptr);
  EXPECT_DOUBLE_EQ(w, 1024);
  EXPECT_STREQ(TitlePresetName(static_cast<TitlePreset>(7)), L"Plain");
  EXPECT_STREQ(TextAlignDisplayName(static_cast<TextAlign>(9)), L"Center");
  EXPECT_STREQ(TextVerticalAlignDisplayName(static_cast<TextVerticalAlign>(5)), L"Middle");
  EXPECT_STREQ(TitlePresetDescription(TitlePreset::Credits), L"Centered lines with loose spacing, for names and roles.");
}

}  // namespace
}  // namespace rmt::project
