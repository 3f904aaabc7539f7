#include "reelmint/project/caption_effect.h"

#include <cmath>

#include <gtest/gtest.h>

#include "reelmint/project/caption_effect_table.h"
#include "reelmint/project/caption_style_presets.h"
#include "reelmint/project/clip.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"
#include "reelmint/project/transcript_reading.h"

namespace rmt::project {
namespace {

Effect CaptionsEffect(const CaptionStyle& style, const TranscriptRules& rules) {
  Effect effect;
  effect.id = 5;
  effect.type = kCaptionsEffectType;
  effect.params = CaptionEffectParams(style, rules);
  return effect;
}

EffectParam* Param(Effect& effect, const wchar_t* name) {
  for (EffectParam& p : effect.params) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

TEST(CaptionEffectTest, TableInvariants) {
  const auto params = CaptionEffectParams(MakeCaptionStyle(CaptionStylePreset::Broadcast), DefaultTranscriptRules());
  ASSERT_EQ(params.size(), kCaptionEffectParamCount);
  int switches = 0;
  for (size_t i = 0; i < params.size(); ++i) {
    const EffectParam& p = params[i];
    for (size_t j = 0; j < i; ++j) EXPECT_NE(params[j].name, p.name);
    if (p.toggle) ++switches;
    if (p.kind == EffectParamKind::Number) {
      EXPECT_NEAR(p.step, (p.maximum - p.minimum) / 500.0, 1e-9) << i;
      EXPECT_GE(p.value.constant, p.minimum - 1e-9) << i;
      EXPECT_LE(p.value.constant, p.maximum + 1e-9) << i;
    }
    if (p.kind == EffectParamKind::Choice) {
      EXPECT_EQ(p.maximum, static_cast<double>(p.choices.size() - 1));
      EXPECT_EQ(p.step, 0);
    }
    EXPECT_EQ(p.defaultValue, p.value.constant) << i;  // Broadcast is the default
  }
  EXPECT_EQ(switches, 7);
  EXPECT_EQ(params[16].name, L"Fill/Red");
  EXPECT_EQ(params[42].choices[2], L"Lower Left");
  EXPECT_EQ(params[61].choices[2], L"Rolling Words");
  EXPECT_EQ(params[70].name, L"Reading Speed");
  EXPECT_NEAR(params[60].value.constant, 1000.0 / 12.0, 1e-9);
  EXPECT_NEAR(params[3].value.constant, 4.2, 1e-12);
  // Another style keeps the Broadcast defaults.
  const auto minimal = CaptionEffectParams(MakeCaptionStyle(CaptionStylePreset::Minimal), DefaultTranscriptRules());
  EXPECT_NEAR(minimal[3].value.constant, 3.4, 1e-12);
  EXPECT_NEAR(minimal[3].defaultValue, 4.2, 1e-12);
}

TEST(CaptionEffectTest, RoundTripAndClamping) {
  CaptionStyle style = MakeCaptionStyle(CaptionStylePreset::SpokenPop);
  TranscriptRules rules = DefaultTranscriptRules();
  rules.charsPerLine = 30;
  rules.minDuration = 2 * kTranscriptTicksPerSecond;
  Effect effect = CaptionsEffect(style, rules);
  CaptionEffectValues v = EvaluateCaptionEffect(effect, 0);
  CaptionStyle expected = style;
  expected.name.clear();
  expected.madeFromPreset = false;
  // The text, size and box of the look are not carried: they stay neutral.
  const TitleText neutral;
  expected.look.text = neutral.text;
  expected.look.fontSize = neutral.fontSize;
  expected.look.multiline = neutral.multiline;
  expected.look.boxX = neutral.boxX;
  expected.look.boxY = neutral.boxY;
  expected.look.boxWidth = neutral.boxWidth;
  expected.look.boxHeight = neutral.boxHeight;
  expected.look.hugText = neutral.hugText;
  EXPECT_EQ(v.style.look, expected.look);
  EXPECT_EQ(v.style.placement, expected.placement);
  EXPECT_EQ(v.style.window, CaptionWindow::Word);
  EXPECT_EQ(v.style.highlight, expected.highlight);
  EXPECT_EQ(v.style.highlight.attack, 21168000000LL);
  EXPECT_EQ(v.rules, rules);

  Param(effect, L"Opacity")->value.constant = 250;
  Param(effect, L"Display")->value.constant = 1.5;
  Param(effect, L"Rolling Words")->value.constant = 9;
  Param(effect, L"Maximum Cue Duration")->value.constant = 0.5;
  Param(effect, L"Tracking")->value.constant = std::nan("");
  effect.params.erase(effect.params.begin() + 3);  // "Size"
  std::swap(effect.params[10], effect.params[40]);
  v = EvaluateCaptionEffect(effect, 0);
  EXPECT_EQ(v.style.opacity, 100);
  EXPECT_EQ(v.style.window, CaptionWindow::Run);
  EXPECT_EQ(v.style.runWords, 8);
  EXPECT_EQ(v.rules.maxDuration, v.rules.minDuration);
  EXPECT_EQ(v.style.fontSizeFraction, 0.042);
  EXPECT_EQ(v.style.look.tracking, 0);
  EXPECT_EQ(v.style.look.fill, expected.look.fill);
  EXPECT_EQ(v.style.look.backgroundRadius, expected.look.backgroundRadius);
}

TEST(CaptionEffectTest, SetAppearanceKeepsUnchangedParameters) {
  const CaptionStyle style = MakeCaptionStyle(CaptionStylePreset::Broadcast);
  const TranscriptRules rules = DefaultTranscriptRules();
  Effect effect = CaptionsEffect(style, rules);
  Param(effect, L"Source Track")->reference = 9;
  Param(effect, L"Opacity")->value.SetKey(0, 100, zo::Interpolation::Linear);
  Param(effect, L"Opacity")->value.SetKey(1000, 50, zo::Interpolation::Linear);
  const Effect before = effect;
  SetCaptionEffectAppearance(effect, EvaluateCaptionEffect(effect, 0).style, rules);
  EXPECT_EQ(effect, before);

  CaptionStyle red = EvaluateCaptionEffect(effect, 0).style;
  red.look.fill.g = 0;
  SetCaptionEffectAppearance(effect, red, rules);
  for (size_t i = 0; i < effect.params.size(); ++i) {
    if (effect.params[i].name == L"Fill/Green") {
      EXPECT_EQ(effect.params[i].value.constant, 0);
    } else {
      EXPECT_EQ(effect.params[i], before.params[i]) << i;
    }
  }
  Effect other = before;
  other.type = EffectType{3};
  SetCaptionEffectAppearance(other, red, rules);
  EXPECT_EQ(other.params, before.params);
  EXPECT_EQ(CaptionEffectSourceTrack(effect), 9u);
  EXPECT_EQ(CaptionEffectSourceTrack(other), 0u);
}

TEST(CaptionEffectTest, ResolvingTheSource) {
  constexpr long long S = kTranscriptTicksPerSecond;
  Sequence sequence;
  sequence.EnsureUnique().id = 40;
  sequence.AddVideoTrack(1, L"V1");
  sequence.AddTranscriptTrack(2, L"T1");
  sequence.AddTranscriptTrack(3, L"T2");
  sequence.FindTrack(3)->EnsureUnique().enabled = false;
  Clip clip;
  clip.id = 20;
  clip.kind = ClipKind::Transcript;
  clip.timelineStart = 0;
  clip.timelineDuration = S;
  clip.sourceOut = S;
  clip.transcript.words = {TranscriptWord{0, 10, L"hi", 1, false}};
  ASSERT_TRUE(sequence.FindTrack(2)->Insert(clip));

  Effect effect = CaptionsEffect(MakeCaptionStyle(CaptionStylePreset::Broadcast), DefaultTranscriptRules());
  auto status = [&](uint64_t track, uint64_t scope, long long time) {
    Param(effect, L"Source Track")->reference = track;
    Param(effect, L"Source Track")->referenceScope = scope;
    return ResolveCaptionEffectSource(sequence, effect, time).status;
  };
  using St = CaptionEffectSourceStatus;
  EXPECT_EQ(status(0, 0, 0), St::NoSource);
  EXPECT_STREQ(CaptionEffectSourceMessage(St::NoSource), L"Choose a Transcript track.");
  EXPECT_STREQ(CaptionEffectSourceMessage(static_cast<St>(12)), L"Choose a Transcript track.");
  EXPECT_EQ(status(2, 41, 0), St::OtherSequence);
  EXPECT_EQ(status(1, 0, 0), St::MissingTrack);
  EXPECT_EQ(status(3, 0, 0), St::TrackDisabled);
  EXPECT_EQ(status(2, 40, 0), St::Resolved);
  EXPECT_EQ(status(2, 0, 2 * S), St::NoCaptionAtTime);
  sequence.FindTrack(3)->EnsureUnique().enabled = true;
  EXPECT_EQ(status(3, 0, 0), St::NoWords);

  Clip host;
  host.id = 30;
  host.kind = ClipKind::Video;
  host.timelineStart = 100;
  host.timelineDuration = S;
  host.sourceOut = S;
  Param(effect, L"Source Track")->reference = 2;
  Param(effect, L"Source Track")->referenceScope = 0;
  Param(effect, L"Lines")->value = zo::Curve{1, {}};
  Param(effect, L"Lines")->value.SetKey(0, 1, zo::Interpolation::Hold);
  Param(effect, L"Lines")->value.SetKey(50, 3, zo::Interpolation::Hold);
  host.effects.push_back(effect);
  ASSERT_TRUE(sequence.FindTrack(1)->Insert(host));
  EXPECT_EQ(CaptionTrackReadingRules(sequence, 30, 5, 2, 120)->maxLines, 1);
  EXPECT_EQ(CaptionTrackReadingRules(sequence, 30, 5, 2, 150)->maxLines, 3);
  EXPECT_EQ(CaptionEffectReadingRules(sequence, 30, 5, 20, 150)->maxLines, 3);
  EXPECT_FALSE(CaptionTrackReadingRules(sequence, 30, 5, 3, 150).has_value());
  EXPECT_FALSE(CaptionTrackReadingRules(sequence, 30, 6, 2, 150).has_value());
  EXPECT_FALSE(CaptionEffectReadingRules(sequence, 30, 5, 99, 150).has_value());

  for (auto [kind, accepts] : std::vector<std::pair<ClipKind, bool>>{
           {ClipKind::Video, true}, {ClipKind::Audio, false}, {ClipKind::Title, true}, {ClipKind::Adjustment, false},
           {ClipKind::Transcript, false}, {ClipKind::Caption, false}, {ClipKind::Graphic, true}}) {
    Clip c;
    c.kind = kind;
    EXPECT_EQ(ClipAcceptsCaptions(c), accepts);
  }
}

}  // namespace
}  // namespace rmt::project
