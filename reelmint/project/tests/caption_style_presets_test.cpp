#include "reelmint/project/caption_style_presets.h"

#include <gtest/gtest.h>

#include "reelmint/project/title_animation_presets.h"

namespace rmt::project {
namespace {

CaptionStyle Make(int n) { return MakeCaptionStyle(static_cast<CaptionStylePreset>(n)); }

TEST(CaptionStylePresetsTest, BroadcastBase) {
  const CaptionStyle b = Make(0);
  EXPECT_EQ(b.name, L"Broadcast");
  EXPECT_TRUE(b.madeFromPreset);
  EXPECT_EQ(b.id, 0u);
  EXPECT_DOUBLE_EQ(b.look.fontSize, 45.36);
  EXPECT_DOUBLE_EQ(b.look.boxX, 192);
  EXPECT_DOUBLE_EQ(b.look.boxWidth, 1536);
  EXPECT_DOUBLE_EQ(b.look.boxHeight, 129.6);
  EXPECT_EQ(b.look.paddingLeft, 24);
  EXPECT_FLOAT_EQ(b.look.fill.r, 1.0f);
  EXPECT_DOUBLE_EQ(b.look.boxY, 842.4);
  EXPECT_EQ(b.look.verticalAlign, TextVerticalAlign::Bottom);
  EXPECT_TRUE(b.look.hugText);
  EXPECT_TRUE(b.look.backgroundEnabled);
  EXPECT_FLOAT_EQ(b.look.backgroundColor.a, 192.0f / 255.0f);
  EXPECT_EQ(b.look.backgroundRadius, 4);
  EXPECT_TRUE(b.look.text.empty());
  EXPECT_EQ(b.fontSizeFraction, 0.042);
  EXPECT_EQ(Make(21), b);
  EXPECT_EQ(Make(-1), b);
  EXPECT_EQ(&BroadcastCaptionStyle(), &BroadcastCaptionStyle());
  EXPECT_EQ(BroadcastCaptionStyle(), b);
  EXPECT_STREQ(CaptionStylePresetSummary(static_cast<CaptionStylePreset>(21)), L"");
  EXPECT_STREQ(CaptionStylePresetSummary(CaptionStylePreset::Broadcast),
               L"White on a plate, bottom center inside title safe.");
  EXPECT_STREQ(CaptionStylePresetName(static_cast<CaptionStylePreset>(99)), L"Broadcast");
}

TEST(CaptionStylePresetsTest, DerivedPresets) {
  for (int n = 0; n < kCaptionStylePresetCount; ++n) {
    const CaptionStyle s = Make(n);
    EXPECT_EQ(s.name, CaptionStylePresetName(static_cast<CaptionStylePreset>(n)));
    EXPECT_TRUE(s.madeFromPreset);
    EXPECT_EQ(s.id, 0u);
  }
  const CaptionStyle step = Make(18);
  const CaptionStyle pop = Make(6);
  EXPECT_EQ(step.name, L"Word Step");
  EXPECT_EQ(step.window, CaptionWindow::Word);
  EXPECT_EQ(step.look.animation, pop.look.animation);
  EXPECT_EQ(step.look.animation.preset, TitleAnimationPreset::WordPop);
  EXPECT_EQ(step.look.animation.motion.unitDuration, 30481920000LL);
  EXPECT_EQ(step.placement.marginFraction, 0.36);
  EXPECT_EQ(step.placement.heightFraction, 0.18);
  EXPECT_FALSE(step.look.backgroundEnabled);
  EXPECT_TRUE(step.look.bold);  // from Bold Social
  const CaptionStyle running = Make(19);
  EXPECT_EQ(running.window, CaptionWindow::Run);
  EXPECT_EQ(running.textCase, CaptionTextCase::Uppercase);
  EXPECT_EQ(running.runWords, 3);
  EXPECT_EQ(running.look.animation.preset, TitleAnimationPreset::RevealByUnit);
  EXPECT_TRUE(running.look.strokeEnabled);  // from Open Caption
  EXPECT_EQ(Make(16).placement.anchor, CaptionAnchor::LowerThird);
  EXPECT_EQ(Make(16).look.align, TextAlign::Left);
  EXPECT_EQ(Make(11).look.fontFamily, L"Georgia");

  const bool burnIn[kCaptionStylePresetCount] = {false, false, false, false, false, true, true,
                                                 true,  true,  false, true,  false, false, true,
                                                 true,  true,  false, true,  true,  true,  true};
  for (int n = 0; n < kCaptionStylePresetCount; ++n) EXPECT_EQ(CaptionStyleNeedsBurnIn(Make(n)), burnIn[n]) << n;
}

TEST(CaptionStylePresetsTest, TokensNamesAndCleanUp) {
  CaptionWindow window = CaptionWindow::Run;
  EXPECT_TRUE(ReadCaptionWindowToken("", &window));
  EXPECT_EQ(window, CaptionWindow::Line);
  EXPECT_FALSE(ReadCaptionWindowToken("Word", &window));
  EXPECT_TRUE(ReadCaptionWindowToken("run", nullptr));
  CaptionTextCase textCase = CaptionTextCase::Lowercase;
  EXPECT_TRUE(ReadCaptionTextCaseToken("asWritten", &textCase));
  EXPECT_EQ(textCase, CaptionTextCase::AsWritten);
  EXPECT_TRUE(ReadCaptionTextCaseToken("titleCase", &textCase));
  EXPECT_EQ(textCase, CaptionTextCase::TitleCase);
  EXPECT_STREQ(CaptionTextCaseToken(static_cast<CaptionTextCase>(9)), "asWritten");
  EXPECT_STREQ(CaptionAnchorDisplayName(CaptionAnchor::LowerThird), L"Lower Third");
  EXPECT_STREQ(CaptionAnchorDisplayName(static_cast<CaptionAnchor>(7)), L"Bottom");
  EXPECT_STREQ(CaptionWindowDisplayName(CaptionWindow::Run), L"Run");
  EXPECT_STREQ(CaptionTextCaseDisplayName(CaptionTextCase::TitleCase), L"Title Case");
  for (auto [in, out] : std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}, {9, 8}, {5, 5}}) {
    EXPECT_EQ(NormalizeCaptionRunWords(in), out);
  }
  CaptionStyle s = Make(0);
  s.runWords = 40;
  s.look.animation.enabled = true;
  s.look.animation.preset = TitleAnimationPreset::Marquee;
  SanitizeCaptionStyle(&s);
  EXPECT_EQ(s.runWords, 8);
  EXPECT_FALSE(s.look.animation.enabled);
  EXPECT_EQ(s.look.animation.preset, TitleAnimationPreset::None);
  s.look.animation.enabled = true;
  s.look.animation.preset = TitleAnimationPreset::Pop;
  SanitizeCaptionStyle(&s);
  EXPECT_TRUE(s.look.animation.enabled);
  SanitizeCaptionStyle(nullptr);
}

TEST(CaptionStylePresetsTest, CueOverride) {
  CaptionStyle style = Make(3);
  style.id = 77;
  TranscriptCueStyleOverride o;
  o.preset = 5;
  o.align = 1;
  CaptionStyle expected = Make(4);
  expected.look.align = TextAlign::Left;
  EXPECT_EQ(CaptionStyleForCue(style, &o), expected);
  EXPECT_EQ(CaptionStyleForCue(style, nullptr), style);
  TranscriptCueStyleOverride empty;
  empty.bold = 0;  // without its flag
  EXPECT_EQ(CaptionStyleForCue(style, &empty), style);
  TranscriptCueStyleOverride italic;
  italic.italicSet = 1;
  italic.italic = 1;
  italic.boldSet = 1;
  italic.bold = 0;
  const CaptionStyle cue = CaptionStyleForCue(style, &italic);
  EXPECT_TRUE(cue.look.italic);
  EXPECT_FALSE(cue.look.bold);
  EXPECT_EQ(cue.id, 77u);
}

}  // namespace
}  // namespace rmt::project
