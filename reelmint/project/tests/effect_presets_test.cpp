#include "reelmint/project/effect_presets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "reelmint/project/effect_catalog.h"
#include "reelmint/project/effect_factory.h"
#include "reelmint/project/gradient_makers.h"

namespace rmt::project {
namespace {

TEST(EffectPresets, CatalogueAndLookup) {
  const auto& catalog = EffectPresetCatalog();
  ASSERT_EQ(catalog.size(), 50u);
  EXPECT_EQ(&catalog, &EffectPresetCatalog());
  std::set<std::string> keys;
  for (const EffectPreset& preset : catalog) {
    SCOPED_TRACE(preset.key);
    keys.insert(preset.key);
    EXPECT_TRUE(preset.revision == 1 || preset.revision == 2);
    EXPECT_TRUE(IsEffectType(preset.type));
    EXPECT_FALSE(IsBackdropEffect(preset.type));
    EXPECT_NE(std::wstring(preset.name), L"");
    EXPECT_NE(std::wstring(preset.description), L"");
    EXPECT_FALSE(preset.recipe.empty());
    EXPECT_NE(preset.strength, nullptr);
  }
  EXPECT_EQ(keys.size(), 50u);

  const struct {
    const char* key;
    int32_t index;
  } lookups[] = {{"dv_field_memory", 0}, {"leaf_shadow", 49},     {"DV_FIELD_MEMORY", -1}, {"", -1},
                 {"dv_field_memor", -1}, {"dv_field_memory ", -1}};
  for (const auto& row : lookups) EXPECT_EQ(FindEffectPreset(row.key), row.index) << row.key;

  const EffectPreset& twoTone = catalog[46];
  EXPECT_STREQ(twoTone.key, "two_tone");
  EXPECT_EQ(twoTone.name, std::wstring(L"Two-Tone"));
  EXPECT_EQ(twoTone.type, EffectType{37});
  EXPECT_EQ(twoTone.gradient, &TwoToneGradient);
  EXPECT_EQ(catalog[24].recipe.back().value, -65);  // "Direction" of "wide_open"
  EXPECT_EQ(catalog[37].recipe.front().value, 2.39);
}

// Wherever the preset's type has its table, every recipe entry names one of
// its parameters and lands clamped, without keys; the rest stay at defaults.
TEST(EffectPresets, RecipesLandOnTheirParameters) {
  for (const EffectPreset& preset : EffectPresetCatalog()) {
    SCOPED_TRACE(preset.key);
    const Effect effect = MakeEffectPresetEffect(preset, 9);
    EXPECT_EQ(effect.id, 9u);
    EXPECT_EQ(effect.type, preset.type);
    EXPECT_TRUE(effect.enabled);
    EXPECT_EQ(effect.maskId, 0u);
    EXPECT_EQ(effect, MakeEffectPresetEffect(preset, 9));
    const Effect fresh = MakeEffect(preset.type, 9);
    if (fresh.params.empty()) continue;
    for (size_t i = 0; i < effect.params.size(); ++i) {
      const EffectParam& p = effect.params[i];
      EXPECT_TRUE(p.value.keys.empty()) << p.name;
      const auto entry = std::find_if(preset.recipe.rbegin(), preset.recipe.rend(),
                                      [&](const EffectPresetValue& v) { return p.name == v.name; });
      if (entry == preset.recipe.rend()) {
        if (p.kind != EffectParamKind::Gradient) {
          EXPECT_EQ(p, fresh.params[i]) << p.name;
        }
        continue;
      }
      EXPECT_EQ(p.value.constant, std::clamp(entry->value, p.minimum, p.maximum)) << p.name;
    }
    for (const EffectPresetValue& v : preset.recipe) EXPECT_NE(effect.Find(v.name), nullptr) << v.name;
  }
  const Effect newsprint =
      MakeEffectPresetEffect(EffectPresetCatalog()[FindEffectPreset("silver_newsprint")], 1);
  EXPECT_EQ(newsprint.type, EffectType{108});
  EXPECT_EQ(newsprint.Evaluate(L"Amount", 0), 82);
}

TEST(EffectPresets, ClampsSkipsAndInstallsTheGradient) {
  EffectPreset loud{"loud",  1,      L"Loud", L"", EffectType{42}, {{L"Gain", 100}, {L"Nothing", 5}},
                    L"Gain", nullptr};
  EXPECT_EQ(MakeEffectPresetEffect(loud, 1).Evaluate(L"Gain", 0), 12);
  loud.recipe = {{L"Gain", -100}};
  EXPECT_EQ(MakeEffectPresetEffect(loud, 1).Evaluate(L"Gain", 0), -60);

  // A recipe value aimed at a gradient parameter is skipped.
  const EffectPreset bars{
      "bars",          1, L"Bars", L"", EffectType{123}, {{L"Bar Color", 1}, {L"Amount", 40}}, L"Amount",
      &TwoToneGradient};
  const Effect aperture = MakeEffectPresetEffect(bars, 1);
  EXPECT_EQ(aperture.Find(L"Bar Color")->value.constant, 0);
  EXPECT_EQ(aperture.Find(L"Bar Color")->gradient, MakeFlatGradient(0, 0, 0));  // it has no "Gradient"
  EXPECT_EQ(aperture.Evaluate(L"Amount", 0), 40);

  const Gradient twoTone = TwoToneGradient();
  ASSERT_EQ(twoTone.colorStops.size(), 2u);
  EXPECT_EQ(twoTone.colorStops[0].red.constant, 0.06);
  EXPECT_EQ(twoTone.colorStops[0].green.constant, 0.1);
  EXPECT_EQ(twoTone.colorStops[0].blue.constant, 0.32);
  EXPECT_EQ(twoTone.colorStops[1].red.constant, 1.0);
  EXPECT_EQ(twoTone.colorStops[1].green.constant, 0.92);
  EXPECT_EQ(twoTone.colorStops[1].blue.constant, 0.72);
  EXPECT_EQ(twoTone.space, zo::color::GradientSpace::Srgb);
  EXPECT_EQ(WarmLeakGradient(), MakeFadeGradient(1.0, 0.55, 0.2));
  EXPECT_EQ(InkGradient(), MakeFlatGradient(0.08, 0.08, 0.1));
}

}  // namespace
}  // namespace rmt::project
