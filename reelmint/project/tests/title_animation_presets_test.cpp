#include "reelmint/project/title_animation_presets.h"

#include <cmath>

#include <gtest/gtest.h>

#include "reelmint/project/title_text.h"

namespace rmt::project {
namespace {

using Spans = std::vector<TitleUnitSpan>;

TEST(TitleAnimationPresetsTest, Families) {
  for (int n : {1, 3, 4, 5, 6}) EXPECT_FALSE(TitleAnimationUsesUnitMotion(static_cast<TitleAnimationPreset>(n)));
  for (int n : {2, 7, 18}) EXPECT_TRUE(TitleAnimationUsesUnitMotion(static_cast<TitleAnimationPreset>(n)));
  EXPECT_TRUE(TitleAnimationUsesLayerMotion(TitleAnimationPreset::Marquee));
  EXPECT_TRUE(TitleAnimationUsesMarquee(TitleAnimationPreset::Marquee));
  EXPECT_TRUE(TitleAnimationUsesUnitReveal(TitleAnimationPreset::TypeOn));
  TitleAnimation a;
  a.enabled = true;
  EXPECT_FALSE(TitleAnimationHasUnitMotion(a));
  a.motion.color = zo::Color{1, 0, 0, 1};
  EXPECT_FALSE(TitleAnimationHasUnitMotion(a));
  a.motion.scaleY = 0.5;
  EXPECT_TRUE(TitleAnimationHasUnitMotion(a));
  a.enabled = false;
  EXPECT_FALSE(TitleAnimationHasUnitMotion(a));
}

TEST(TitleAnimationPresetsTest, UnitSpans) {
  const TitleAnimationUnit W = TitleAnimationUnit::Word;
  EXPECT_EQ(TitleAnimationUnitSpans(L"ab  cd", W), (Spans{{0, 4}, {4, 6}}));
  EXPECT_EQ(TitleAnimationUnitSpans(L"ab\ncd", W), (Spans{{0, 3}, {3, 5}}));
  EXPECT_EQ(TitleAnimationUnitSpans(L" ab", W), (Spans{{0, 1}, {1, 3}}));
  EXPECT_EQ(TitleAnimationUnitSpans(L"\n\nab", W), (Spans{{0, 1}, {1, 2}, {2, 4}}));
  EXPECT_EQ(TitleAnimationUnitSpans(L"ab\n", TitleAnimationUnit::Line), (Spans{{0, 3}}));
  EXPECT_EQ(TitleAnimationUnitSpans(L"a\n\nb", TitleAnimationUnit::Line), (Spans{{0, 2}, {2, 3}, {3, 4}}));
  EXPECT_EQ(TitleAnimationUnitSpans(L"ab", TitleAnimationUnit::Character), (Spans{{0, 1}, {1, 2}}));
  EXPECT_EQ(TitleAnimationUnitSpans(L"a b", static_cast<TitleAnimationUnit>(9)), (Spans{{0, 2}, {2, 3}}));
  EXPECT_TRUE(TitleAnimationUnitSpans(L"", W).empty());
}

TEST(TitleAnimationPresetsTest, TypeOnAndEntrances) {
  TitleAnimation a;
  a.enabled = true;
  a.preset = TitleAnimationPreset::TypeOn;
  a.end = 1000;
  for (auto [t, text] : std::vector<std::pair<long long, std::wstring>>{
           {0, L""}, {1, L"H"}, {500, L"Hel"}, {999, L"Hello"}, {1000, L"Hello"}}) {
    EXPECT_EQ(EvaluateTitleAnimationText(L"Hello", a, t, 5000), text) << t;
  }
  TitleText title;
  title.text = L"Hello";
  title.animation = a;
  EXPECT_EQ(title.VisibleTextAt(500, 5000), L"Hel");
  a.enabled = false;
  EXPECT_EQ(EvaluateTitleAnimationText(L"Hello", a, 1, 5000), L"Hello");

  a.enabled = true;
  a.preset = TitleAnimationPreset::SlideUp;
  const TitleLayerMotion half = EvaluateTitleEntrance(a, 500, 5000);
  EXPECT_DOUBLE_EQ(half.opacity, 0.875);
  EXPECT_DOUBLE_EQ(half.offsetY, 0.0175);
  EXPECT_EQ(EvaluateTitleEntrance(a, 1000, 5000), TitleLayerMotion{});
  a.preset = TitleAnimationPreset::Pop;
  EXPECT_DOUBLE_EQ(EvaluateTitleEntrance(a, -5, 5000).scale, 0.55);
  EXPECT_DOUBLE_EQ(EvaluateTitleEntrance(a, -5, 5000).opacity, 0);
  a.preset = TitleAnimationPreset::Bounce;
  EXPECT_NEAR(EvaluateTitleEntrance(a, 999, 5000).scale, 1, 1e-3);
}

TEST(TitleAnimationPresetsTest, Marquee) {
  constexpr long long S = 254016000000LL;
  TitleAnimation a;
  a.enabled = true;
  a.preset = TitleAnimationPreset::Marquee;
  a.end = 100 * S;
  EXPECT_DOUBLE_EQ(EvaluateTitleMarquee(L"", a, 5 * S / 2, 0, 0, 0, 0).offsetX, -0.5);
  EXPECT_DOUBLE_EQ(EvaluateTitleEntrance(a, 5 * S / 2, 0).offsetX, -0.5);
  a.marquee.pauseSeconds = 1;
  EXPECT_DOUBLE_EQ(EvaluateTitleMarquee(L"", a, 11 * S / 2, 0, 0, 0, 0).offsetX, -1);
  a.marquee.pauseSeconds = 0;
  const double stepped = EvaluateTitleMarquee(L"", a, 12345678901LL, 0, 1000, 500, 0).offsetX;
  EXPECT_NEAR(stepped / 0.001, std::round(stepped / 0.001), 1e-6);
  a.marquee.direction = TitleMarqueeDirection::Down;
  EXPECT_DOUBLE_EQ(EvaluateTitleMarquee(L"", a, 5 * S / 2, 0, 0, 0, 0).offsetY, 0.5);

  TitleAnimation w;
  w.preset = TitleAnimationPreset::Marquee;
  w.begin = 5;
  w.end = 9;
  w.entranceDuration = 3;
  ApplyTitleAnimationPresetTransitionDefaults(TitleAnimationPreset::Pop, w);
  EXPECT_EQ(w.begin + w.end + w.entranceDuration, 0);
  w.preset = TitleAnimationPreset::Pop;
  w.begin = 5;
  ApplyTitleAnimationPresetTransitionDefaults(TitleAnimationPreset::Marquee, w);
  EXPECT_EQ(w.begin, 5);
  EXPECT_STREQ(TitleAnimationPresetName(static_cast<TitleAnimationPreset>(19)), L"Still");
  EXPECT_STREQ(TitleAnimationPresetName(TitleAnimationPreset::NeonPulse), L"Neon Pulse");
  EXPECT_STREQ(TitleAnimationUnitName(static_cast<TitleAnimationUnit>(5)), L"Character");
  EXPECT_STREQ(TitleMarqueeAlignmentSlug(static_cast<TitleMarqueeAlignment>(7)), "center");
  EXPECT_STREQ(TitleMarqueeCadenceSlug(TitleMarqueeCadence::Sentence), "sentence");
  EXPECT_STREQ(TitleMarqueeDirectionSlug(static_cast<TitleMarqueeDirection>(8)), "left");
}

}  // namespace
}  // namespace rmt::project
