#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reelmint/project/effect_factory.h"
#include "reelmint/project/gradient_makers.h"

namespace rmt::project {
namespace {

std::vector<std::wstring> Names(const Effect& effect) {
  std::vector<std::wstring> names;
  for (const EffectParam& p : effect.params) names.push_back(p.name);
  return names;
}

// Every fresh parameter starts at its default, without keys, inside its range.
void ExpectFresh(const Effect& effect) {
  for (const EffectParam& p : effect.params) {
    SCOPED_TRACE(p.name);
    EXPECT_TRUE(p.value.keys.empty());
    if (p.kind == EffectParamKind::Gradient) continue;
    EXPECT_EQ(p.value.constant, p.defaultValue);
    EXPECT_LE(p.minimum, p.defaultValue);
    EXPECT_LE(p.defaultValue, p.maximum);
    if (p.kind == EffectParamKind::Choice) {
      EXPECT_EQ(p.minimum, 0);
      EXPECT_EQ(p.maximum, static_cast<double>(p.choices.size() - 1));
      EXPECT_EQ(p.step, 1);
    }
  }
}

struct Row {
  const wchar_t* name;
  double defaultValue, minimum, maximum, step;
  const wchar_t* unit;
  bool percent;
  uint64_t mask;
};

void ExpectRows(const Effect& effect, const std::vector<Row>& rows) {
  ASSERT_EQ(effect.params.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const EffectParam& p = effect.params[i];
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(p.name, rows[i].name);
    EXPECT_EQ(p.defaultValue, rows[i].defaultValue);
    EXPECT_EQ(p.minimum, rows[i].minimum);
    EXPECT_EQ(p.maximum, rows[i].maximum);
    EXPECT_EQ(p.step, rows[i].step);
    EXPECT_EQ(p.unitLabel, rows[i].unit);
    EXPECT_EQ(p.percent, rows[i].percent);
    EXPECT_EQ(p.modeMask, rows[i].mask);
  }
}

TEST(AudioEffectTables, GainFiltersAndCompressor) {
  const Effect gain = MakeEffect(EffectType{42}, 1);
  ExpectRows(gain, {{L"Gain", 0, -60, 12, 0.15, L"dB", false, 0}});
  ExpectRows(MakeEffect(EffectType{45}, 1), {{L"Threshold", -18, -60, 0, 0.2, L"dB", false, 0},
                                             {L"Ratio", 4, 1, 20, 0.05, L":1", false, 0},
                                             {L"Attack", 10, 0.1, 500, 0.5, L"ms", false, 0},
                                             {L"Release", 100, 5, 2000, 2, L"ms", false, 0},
                                             {L"Makeup", 0, 0, 24, 0.1, L"dB", false, 0}});

  // High and low pass differ only in the cutoff default.
  Effect high = MakeEffect(EffectType{43}, 1);
  Effect low = MakeEffect(EffectType{44}, 1);
  ExpectRows(high, {{L"Cutoff", 80, 20, 20000, 0.004, L"Hz", false, 0},
                    {L"Resonance", 0.7, 0.1, 10, 0.01, L"", false, 0}});
  EXPECT_TRUE(high.params[0].logarithmic);
  EXPECT_EQ(low.params[0].defaultValue, 12000);
  low.params[0].defaultValue = 80;
  low.params[0].value = high.params[0].value;
  EXPECT_EQ(low.params, high.params);
  for (int type : {42, 43, 44, 45, 71}) ExpectFresh(MakeEffect(EffectType{type}, 1));
}

TEST(AudioEffectTables, DenoiseModesAndMasks) {
  const Effect denoise = MakeEffect(EffectType{71}, 7);
  EXPECT_EQ(denoise.denoiseProfile, nullptr);
  ExpectRows(denoise, {{L"Model", 0, 0, 1, 1, L"", false, 1},
                       {L"Strength", 100, 0, 200, 0.4, L"", true, 0},
                       {L"Material", 0, 0, 1, 1, L"", false, 1},
                       {L"Mode", 0, 0, 2, 1, L"", false, 0},
                       {L"Reduction Limit", 0, 0, 48, 0.15, L"dB", false, 0},
                       {L"Sensitivity", 0, -12, 12, 0.1, L"dB", false, 0},
                       {L"Smoothing", 0, 0, 100, 0.4, L"", true, 0},
                       {L"Rumble Cut", 0, 0, 400, 1, L"Hz", false, 0},
                       {L"Output Mix", 100, 0, 100, 0.4, L"", true, 0},
                       {L"Music Rejection", 60, 0, 100, 0.4, L"", true, 2},
                       {L"Pause Ducking", 50, 0, 100, 0.4, L"", true, 2},
                       {L"Center Focus", 50, 0, 100, 0.4, L"", true, 2},
                       {L"Clarity", 3, 0, 12, 0.05, L"dB", false, 4},
                       {L"Warmth", 1.5, -12, 12, 0.05, L"dB", false, 4},
                       {L"Air", 2, -12, 12, 0.05, L"dB", false, 4},
                       {L"De-Ess", 40, 0, 100, 0.4, L"", true, 4},
                       {L"Leveling", 50, 0, 100, 0.4, L"", true, 4}});
  // "Mode" alone selects; "Rumble Cut" is a plain number with a unit.
  for (const EffectParam& p : denoise.params) EXPECT_EQ(p.modeSelector, p.name == L"Mode") << p.name;
  EXPECT_FALSE(denoise.Find(L"Rumble Cut")->logarithmic);
  EXPECT_EQ(denoise.Find(L"Mode")->choices,
            (std::vector<std::wstring>{L"Reduce Noise", L"Isolate Voice", L"Enhance Voice"}));
  EXPECT_EQ(denoise.Find(L"Model")->choices, (std::vector<std::wstring>{L"Full Band", L"Light"}));
  EXPECT_EQ(denoise.Find(L"Material")->choices, (std::vector<std::wstring>{L"Voice", L"Music"}));
}

TEST(ApertureEffectTable, LetterboxAtDefaults) {
  const Effect aperture = MakeEffect(EffectType{123}, 3);
  ExpectFresh(aperture);
  EXPECT_EQ(Names(aperture), (std::vector<std::wstring>{L"Shape", L"Aspect", L"Amount", L"Softness",
                                                        L"Center", L"Bars", L"Bar Color"}));
  const EffectParam& shape = *aperture.Find(L"Shape");
  EXPECT_TRUE(shape.modeSelector);
  EXPECT_EQ(shape.maximum, 3);
  EXPECT_EQ(shape.choices,
            (std::vector<std::wstring>{L"Letterbox", L"Pillarbox", L"Slit Wide", L"Slit Tall"}));
  EXPECT_EQ(aperture.Find(L"Aspect")->modeMask, 3u);
  EXPECT_EQ(aperture.Find(L"Aspect")->value.constant, 2.39);
  EXPECT_EQ(aperture.Find(L"Aspect")->step, 0.004);
  EXPECT_FALSE(aperture.Find(L"Aspect")->percent);
  EXPECT_EQ(aperture.Find(L"Center")->modeMask, 12u);
  EXPECT_EQ(aperture.Find(L"Center")->step, 0.3);
  EXPECT_EQ(aperture.Find(L"Amount")->value.constant, 100);
  EXPECT_EQ(aperture.Find(L"Amount")->step, 0.4);
  EXPECT_EQ(aperture.Find(L"Bars")->choices, (std::vector<std::wstring>{L"Matte", L"Cut"}));
  EXPECT_FALSE(aperture.Find(L"Bars")->modeSelector);
  const EffectParam& color = *aperture.Find(L"Bar Color");
  EXPECT_EQ(color.kind, EffectParamKind::Gradient);
  EXPECT_EQ(color.modeMask, 0u);
  EXPECT_EQ(color.gradient, MakeFlatGradient(0, 0, 0));
}

TEST(GradientMakers, StopsAndSpaces) {
  const Gradient flat = MakeFlatGradient(0.2, 0.4, 0.6);
  ASSERT_EQ(flat.colorStops.size(), 2u);
  ASSERT_EQ(flat.opacityStops.size(), 2u);
  EXPECT_EQ(flat.space, zo::color::GradientSpace::Oklab);
  EXPECT_EQ(NextGradientStopId(flat), 5u);
  for (const GradientColorStop& stop : flat.colorStops) {
    EXPECT_EQ(stop.red.constant, 0.2);
    EXPECT_EQ(stop.green.constant, 0.4);
    EXPECT_EQ(stop.blue.constant, 0.6);
  }
  EXPECT_EQ(flat.colorStops[1].offset.constant, 100);
  EXPECT_EQ(flat.opacityStops[1].alpha.constant, 100);

  const Gradient fade = MakeFadeGradient(1, 1, 1);
  EXPECT_EQ(fade.opacityStops[0].alpha.constant, 100);
  EXPECT_EQ(fade.opacityStops[1].alpha.constant, 0);
  EXPECT_EQ(fade.opacityStops[1].id, 4u);
  EXPECT_EQ(MakeDefaultGradient(), MakeFadeGradient(0, 0, 0));

  const Gradient value = MakeValueGradient();
  EXPECT_EQ(value.space, zo::color::GradientSpace::Srgb);
  EXPECT_EQ(value.colorStops[0].red.constant, 0);
  EXPECT_EQ(value.colorStops[1].red.constant, 1);
  EXPECT_EQ(value.opacityStops[1].alpha.constant, 100);

  const EffectParam param = GradientOf(L"Gradient", fade);
  EXPECT_EQ(param.kind, EffectParamKind::Gradient);
  EXPECT_EQ(param.maximum, 1);
  EXPECT_EQ(param.step, 0.01);
  EXPECT_EQ(param.gradient, fade);
}

}  // namespace
}  // namespace rmt::project
