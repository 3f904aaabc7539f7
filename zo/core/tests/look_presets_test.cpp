#include "zo/core/look_presets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "zo/core/look_document.h"
#include "zo/core/look_params.h"

namespace zo::look {
namespace {

float Slot(const LookPayload& payload, const wchar_t* key) {
  return payload.slots[static_cast<size_t>(FindLookParam(key)->slot)];
}

TEST(LookPresetsTest, CatalogueOrderAndNames) {
  const std::vector<LookPreset>& catalog = LookPresetCatalog();
  ASSERT_EQ(catalog.size(), 171u);
  EXPECT_STREQ(catalog[0].name, L"Teal and Orange");
  EXPECT_STREQ(catalog[170].name, L"Home Computer Color");
  EXPECT_STREQ(catalog[140].category, L"Surreal");
  std::set<std::wstring> names;
  for (size_t i = 0; i < catalog.size(); ++i) {
    EXPECT_TRUE(names.insert(catalog[i].name).second) << i;
    EXPECT_EQ(FindLookPreset(catalog[i].name), static_cast<int>(i));
  }
  EXPECT_EQ(&LookPresetCatalog(), &catalog);
}

TEST(LookPresetsTest, FindMatchesWholeNamesOnly) {
  const struct {
    const wchar_t* name;
    int index;
  } cases[] = {
      {L"After Hours", 43}, {L"After Hours 1984", 165}, {L"Mono", 103},   {L"Golden", 98},
      {L"Golden Hour", 34}, {L"mono", -1},              {L"Mono ", -1},   {L"", -1},
      {L"After", -1},       {L"Teal and Orange", 0},    {L"Cine Base", 12},
  };
  for (const auto& c : cases) EXPECT_EQ(FindLookPreset(c.name), c.index) << testing::PrintToString(std::wstring(c.name));
}

TEST(LookPresetsTest, CategoriesInOrderOfFirstAppearance) {
  const std::vector<std::wstring_view> expected = {
      L"Cinematic", L"Film",    L"Mood",   L"Clean",  L"Black and White", L"Portrait",  L"Glass",   L"Glamour",
      L"Vintage",   L"Classic", L"Cartoon", L"Inferno", L"Arcade",        L"Demoscene", L"Handmade", L"Surreal"};
  EXPECT_EQ(LookCategories(), expected);
}

// Every authored value obeys the catalogue's rules.
TEST(LookPresetsTest, AuthoredValuesKeepTheCatalogueRules) {
  const std::set<std::wstring> neverNamed = {L"Intensity",      L"Film Curve",   L"Focus Angle",
                                             L"Grain Midtones", L"Midtone Luma", L"Vignette Highlights"};
  size_t authored = 0;
  size_t totalValues = 0;
  for (const LookPreset& preset : LookPresetCatalog()) {
    if (preset.values.empty()) continue;
    SCOPED_TRACE(testing::PrintToString(std::wstring(preset.name)));
    ++authored;
    totalValues += preset.values.size();
    EXPECT_GE(preset.values.size(), 2u);
    EXPECT_LE(preset.values.size(), 30u);
    EXPECT_NE(std::wstring(preset.description), L"");
    bool setsGrain = false;
    bool setsPrintGrain = false;
    for (const LookPresetValue& v : preset.values) {
      const LookParamDesc* p = FindLookParam(v.key);
      ASSERT_NE(p, nullptr) << testing::PrintToString(std::wstring(v.key));
      EXPECT_FALSE(p->isSwitch);
      EXPECT_EQ(neverNamed.count(v.key), 0u);
      EXPECT_GE(v.value, p->minimum);
      EXPECT_LE(v.value, p->maximum);
      EXPECT_NE(v.value, p->defaultValue);
      if (std::wstring(v.key) == L"Grain Amount") setsGrain = true;
      if (std::wstring(v.key) == L"Print Grain") {
        setsPrintGrain = true;
        EXPECT_EQ(v.value, 100.0);
      }
    }
    EXPECT_EQ(setsGrain, setsPrintGrain);
  }
  EXPECT_EQ(authored, 9u);
  EXPECT_EQ(totalValues, 142u);
  const std::vector<LookPreset>& catalog = LookPresetCatalog();
  EXPECT_EQ(catalog[68].values.size(), 30u);  // Anamorphic Blue, the largest
  EXPECT_EQ(catalog[103].values.size(), 2u);  // Mono, the smallest
}

TEST(LookPresetsTest, FirstUseFromManyThreadsBuildsOneCatalogue) {
  std::vector<const std::vector<LookPreset>*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] { seen[i] = &LookPresetCatalog(); });
  }
  for (std::thread& t : threads) t.join();
  for (const auto* p : seen) EXPECT_EQ(p, &LookPresetCatalog());
  EXPECT_EQ(LookPresetCatalog().size(), 171u);
}

TEST(LookResolveTest, PresetsResolveOverTheDefaults) {
  const std::vector<LookPreset>& catalog = LookPresetCatalog();
  LookPayload expected = LookPayload::Defaults();
  expected.slots[40] = 100.0f;
  expected.slots[124] = 8.0f;
  EXPECT_EQ(ResolveLookPreset(catalog[static_cast<size_t>(FindLookPreset(L"Mono"))]), expected);

  const LookPayload night = ResolveLookPreset(catalog[static_cast<size_t>(FindLookPreset(L"Day for Night"))]);
  EXPECT_EQ(night.slots[1], -1.35f);
  EXPECT_EQ(Slot(night, L"Intensity"), 100.0f);
}

TEST(LookResolveTest, DocumentsClampSkipUnknownAndLetLaterSettingsWin) {
  LookDocument document;
  document.settings = {{L"Saturation", 500.0}, {L"Exposure", -9.0}, {L"No Such Key", 3.0},
                       {L"Contrast", 10.0},    {L"Contrast", 20.0}, {L"Pivot", 50.25}};
  const LookPayload payload = ResolveLookDocument(document);
  LookPayload expected = LookPayload::Defaults();
  expected.slots[4] = 300.0f;
  expected.slots[1] = -5.0f;
  expected.slots[7] = 20.0f;
  expected.slots[8] = 50.25f;
  EXPECT_EQ(payload, expected);

  // Slots outside the table are never written, even by settings that look
  // like their names.
  LookDocument reserved;
  reserved.settings = {{L"Frame Seed", 0.5}, {L"Pyramid Built", 1.0}, {L"Consumer Slot 94", 100.0}};
  EXPECT_EQ(ResolveLookDocument(reserved), LookPayload::Defaults());
}

TEST(LookResolveTest, DisabledDocumentIsTheDefaultsAndIdentity) {
  LookDocument document;
  document.enabled = false;
  document.settings = {{L"Exposure", 2.0}, {L"Monochrome", 100.0}};
  EXPECT_EQ(ResolveLookDocument(document), LookPayload::Defaults());
  EXPECT_TRUE(LookDocumentIsIdentity(document));
}

TEST(LookResolveTest, IdentityComparesUnclampedValuesWithDefaults) {
  const struct {
    std::vector<LookSetting> settings;
    bool identity;
  } cases[] = {
      {{}, true},
      {{{L"Saturation", 100.0}}, true},
      {{{L"Unknown", 5.0}}, true},
      {{{L"Intensity", 150.0}}, false},  // resolves to the defaults, but names a change
      {{{L"Exposure", std::numeric_limits<double>::quiet_NaN()}}, false},
      {{{L"Saturation", 100.0}, {L"Contrast", 0.5}}, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    LookDocument document;
    document.settings = cases[i].settings;
    EXPECT_EQ(LookDocumentIsIdentity(document), cases[i].identity) << "case " << i;
  }
  LookDocument over;
  over.settings = {{L"Intensity", 150.0}};
  EXPECT_EQ(ResolveLookDocument(over), LookPayload::Defaults());
}

TEST(LookResolveTest, DocumentFromPresetResolvesLikeThePreset) {
  const LookPreset& preset = LookPresetCatalog()[12];
  const LookDocument document = LookDocumentFromPreset(preset);
  EXPECT_EQ(document.name, L"Cine Base");
  EXPECT_TRUE(document.enabled);
  ASSERT_EQ(document.settings.size(), 10u);
  for (size_t i = 0; i < preset.values.size(); ++i) {
    EXPECT_EQ(document.settings[i].key, preset.values[i].key);
    EXPECT_EQ(document.settings[i].value, preset.values[i].value);
  }
  EXPECT_EQ(ResolveLookDocument(document), ResolveLookPreset(preset));
  EXPECT_FALSE(LookDocumentIsIdentity(document));
}

}  // namespace
}  // namespace zo::look
