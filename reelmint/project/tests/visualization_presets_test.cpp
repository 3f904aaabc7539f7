#include "reelmint/project/visualization_presets.h"

#include <gtest/gtest.h>

#include <string>

#include "reelmint/project/effect.h"
#include "reelmint/project/effect_factory.h"
#include "reelmint/project/visualization_params.h"

namespace rmt::project {
namespace {

Effect Visualizer(int32_t style) {
  Effect effect = MakeEffect(EffectType{40}, 1);
  effect.Find(L"Style")->value = zo::Curve{static_cast<double>(style), {}};
  return effect;
}

double Value(const Effect& effect, const wchar_t* name) { return effect.Find(name)->value.Evaluate(0); }

const Gradient& Colors(const Effect& effect) { return effect.Find(L"Color")->gradient; }

void ExpectStop(const GradientColorStop& stop, uint64_t id, double offset, double r, double g, double b) {
  EXPECT_EQ(stop.id, id);
  EXPECT_EQ(stop.offset, (zo::Curve{offset, {}}));
  EXPECT_EQ(stop.red.constant, r);
  EXPECT_EQ(stop.green.constant, g);
  EXPECT_EQ(stop.blue.constant, b);
}

TEST(VisualizationPresetsTest, PresetList) {
  const std::vector<VisualizationPreset>& presets = VisualizationPresets();
  ASSERT_EQ(presets.size(), 9u);
  EXPECT_STREQ(presets[0].key, "prism");
  EXPECT_STREQ(presets[4].name, L"Electric Orchid");
  EXPECT_STREQ(presets[8].key, "ultraviolet");
  EXPECT_EQ(&VisualizationPresets(), &presets);
}

TEST(VisualizationPresetsTest, UnknownKeysAndOtherEffectsChangeNothing) {
  Effect effect = Visualizer(3);
  effect.Find(L"Speed")->value = zo::Curve{7, {}};
  const Effect before = effect;
  for (const char* key : {"Blue_Hour", "blue hour", "", "blue_hour "}) {
    EXPECT_FALSE(ApplyVisualizationPreset(effect, key)) << key;
    EXPECT_EQ(effect.params, before.params);
  }
  Effect other = MakeEffect(EffectType{39}, 2);
  const Effect otherBefore = other;
  for (const VisualizationPreset& preset : VisualizationPresets()) {
    EXPECT_FALSE(ApplyVisualizationPreset(other, preset.key));
  }
  EXPECT_FALSE(ApplyVisualizationStyleTuning(other, VisualizationStyle{32}));
  EXPECT_EQ(other.params, otherBefore.params);
}

TEST(VisualizationPresetsTest, PresetResetsKeysButKeepsTheStyle) {
  Effect effect = Visualizer(0);
  EffectParam& style = *effect.Find(L"Style");
  style.value = zo::Curve{0, {{0, 0, {}}, {1000, 5, {}}}};
  const zo::Curve styleCurve = style.value;
  effect.Find(L"Attack")->value = zo::Curve{1, {{0, 100, {}}, {10, 200, {}}}};
  effect.Find(L"Smoothing")->value = zo::Curve{1, {{0, 90, {}}}};
  effect.Find(L"Fill")->minimum = 50;  // a changed range comes back too
  effect.params.erase(effect.params.begin() + 20);  // "Round Caps" is missing
  EffectParam extra;
  extra.name = L"Unknown";
  effect.params.push_back(extra);

  ASSERT_TRUE(ApplyVisualizationPreset(effect, "ember"));
  EXPECT_EQ(effect.Find(L"Style")->value, styleCurve);
  EXPECT_EQ(effect.Find(L"Attack")->value, (zo::Curve{8, {}}));
  EXPECT_EQ(effect.Find(L"Smoothing")->value, (zo::Curve{25, {}}));
  EXPECT_EQ(effect.Find(L"Fill")->minimum, 10);
  EXPECT_EQ(Value(effect, L"Onset Amount"), 35);
  EXPECT_EQ(Value(effect, L"Speed"), 120);
  EXPECT_NE(effect.Find(L"Unknown"), nullptr);
  EXPECT_EQ(effect.params.back().name, L"Round Caps");  // appended at the end
  EXPECT_EQ(effect.params.size(), 48u);
  ExpectStop(Colors(effect).colorStops[2], 3, 80, 1.0, 0.48, 0.12);
}

TEST(VisualizationPresetsTest, BackdropStylesTakeTheBackdropLook) {
  Effect effect = Visualizer(53);
  ASSERT_TRUE(ApplyVisualizationPreset(effect, "prism"));
  const Gradient& prism = Colors(effect);
  ASSERT_EQ(prism.colorStops.size(), 4u);
  ExpectStop(prism.colorStops[0], 1, 0, 0.4, 0.32, 0.55);
  ExpectStop(prism.colorStops[1], 6, 35, 0.81, 0.66, 0.79);
  ExpectStop(prism.colorStops[2], 5, 55, 0.81, 0.66, 0.79);
  ExpectStop(prism.colorStops[3], 2, 100, 1, 0.93, 0.8);
  ASSERT_EQ(prism.opacityStops.size(), 2u);
  EXPECT_EQ(prism.opacityStops[0].id, 3u);
  EXPECT_EQ(prism.opacityStops[1].id, 4u);
  EXPECT_EQ(Value(effect, L"Speed"), 65);
  EXPECT_EQ(Value(effect, L"Glow"), 0);

  ASSERT_TRUE(ApplyVisualizationPreset(effect, "tidal"));
  const Gradient& tidal = Colors(effect);
  ASSERT_EQ(tidal.colorStops.size(), 4u);
  ExpectStop(tidal.colorStops[0], 1, 0, 0.025, 0.16, 0.23);
  ExpectStop(tidal.colorStops[1], 6, 35, 0.025, 0.43, 0.46);
  ExpectStop(tidal.colorStops[2], 5, 55, 0.18, 0.78, 0.65);
  ExpectStop(tidal.colorStops[3], 2, 100, 0.80, 1.0, 0.86);
  EXPECT_EQ(Value(effect, L"Speed"), 65);
  EXPECT_EQ(Value(effect, L"Glow"), 20);

  // Tuning again starts from the backdrop gradient each time.
  Effect hearts = Visualizer(60);
  ASSERT_TRUE(ApplyVisualizationStyleTuning(hearts, VisualizationStyle{60}));
  ASSERT_TRUE(ApplyVisualizationStyleTuning(hearts, VisualizationStyle{60}));
  ASSERT_EQ(Colors(hearts).colorStops.size(), 4u);
  ExpectStop(Colors(hearts).colorStops[0], 1, 0, 0.99, 0.98, 0.96);
  ExpectStop(Colors(hearts).colorStops[3], 2, 100, 0.64, 0.14, 0.28);
  Effect lunar = Visualizer(70);
  ASSERT_TRUE(ApplyVisualizationStyleTuning(lunar, VisualizationStyle{70}));
  ExpectStop(Colors(lunar).colorStops[2], 5, 55, 0.27, 0.26, 0.7);
}

TEST(VisualizationPresetsTest, EdgeTuningAndPresets) {
  Effect plain = Visualizer(5);
  const Effect before = plain;
  EXPECT_FALSE(ApplyVisualizationStyleTuning(plain, VisualizationStyle{5}));
  EXPECT_FALSE(ApplyVisualizationStyleTuning(plain, VisualizationStyle{71}));
  EXPECT_EQ(plain.params, before.params);

  Effect edge = Visualizer(32);
  edge.params.erase(edge.params.begin() + 41);  // no "Color"
  ASSERT_EQ(edge.Find(L"Color"), nullptr);
  EXPECT_TRUE(ApplyVisualizationStyleTuning(edge, kEdgeVisualizationStyle));
  EXPECT_EQ(Value(edge, L"High Frequency"), 10000);
  EXPECT_EQ(Value(edge, L"Beat Response"), 0);
  EXPECT_EQ(Value(edge, L"Color Along"), 1);
  EXPECT_EQ(Value(edge, L"Time Smoothing"), 120);

  // A preset on an Edge effect keeps the Edge values it does not name and the
  // Edge gradient's fading end, recoloured.
  Effect tuned = Visualizer(32);
  ASSERT_TRUE(ApplyVisualizationPreset(tuned, "copper_current"));
  EXPECT_EQ(Value(tuned, L"Bands"), 40);
  EXPECT_EQ(Value(tuned, L"Attack"), 24);
  EXPECT_EQ(Value(tuned, L"Smoothing"), 55);
  EXPECT_EQ(Value(tuned, L"Glow"), 30);
  EXPECT_EQ(Colors(tuned).opacityStops[1].alpha.constant, 35);
  ExpectStop(Colors(tuned).colorStops[3], 4, 100, 1.0, 0.85, 0.56);

  // "prism" on an Edge effect: the Edge gradient recoloured with the
  // default palette, the Edge response untouched.
  Effect prism = Visualizer(32);
  ASSERT_TRUE(ApplyVisualizationPreset(prism, "prism"));
  EXPECT_EQ(Value(prism, L"Glow"), 35);
  ExpectStop(Colors(prism).colorStops[0], 1, 0, 0.18, 0.32, 0.86);
  EXPECT_EQ(Colors(prism).opacityStops[1].alpha.constant, 35);
}

TEST(VisualizationPresetsTest, StyleOutsideTheTableReadsAsBars) {
  Effect effect = Visualizer(0);
  effect.Find(L"Style")->value = zo::Curve{-1.6, {}};
  ASSERT_TRUE(ApplyVisualizationPreset(effect, "silverline"));
  EXPECT_EQ(Value(effect, L"Glow"), 20);
  EXPECT_EQ(Colors(effect).colorStops.size(), 4u);
  effect.Find(L"Style")->value = zo::Curve{70.4, {}};
  ASSERT_TRUE(ApplyVisualizationPreset(effect, "prism"));
  EXPECT_EQ(Value(effect, L"Speed"), 65);  // style 70's tuning
}

}  // namespace
}  // namespace rmt::project
