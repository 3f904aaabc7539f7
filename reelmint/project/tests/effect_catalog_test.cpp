#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "reelmint/project/backdrop_catalog.h"
#include "reelmint/project/effect_catalog.h"
#include "reelmint/project/effect_factory.h"
#include "reelmint/project/post_effect.h"
#include "reelmint/project/tests/effect_catalog_golden.h"
#include "reelmint/project/transition_catalog.h"
#include "reelmint/project/transition_params.h"
#include "zo/core/text.h"

namespace rmt::project {
namespace {

std::string Num(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string U(std::wstring_view text) { return zo::ToUtf8(text); }

void DumpParams(const std::vector<EffectParam>& params, std::vector<std::string>& out) {
  for (const EffectParam& p : params) {
    std::string options;
    for (size_t i = 0; i < p.choices.size(); ++i) options += (i > 0 ? "," : "") + U(p.choices[i]);
    const auto b = [](bool v) { return v ? "1" : "0"; };
    out.push_back("  " + U(p.name) + "|" + std::to_string(static_cast<int>(p.kind)) + "|" +
                  Num(p.defaultValue) + "|" + Num(p.minimum) + "|" + Num(p.maximum) + "|" + Num(p.step) +
                  "|" + std::to_string(p.modeMask) + "|" + b(p.modeSelector) + "|" + b(p.percent) +
                  b(p.degrees) + b(p.toggle) + b(p.logarithmic) + b(p.dial) + "|" + U(p.unitLabel) + "|" +
                  options);
  }
}

std::vector<std::string> Dump() {
  std::vector<std::string> out;
  for (int32_t t = -1; t <= kEffectTypeCount; ++t) {
    const EffectType type{t};
    const Effect effect = MakeEffect(type, 1);
    out.push_back("E " + std::to_string(t) + "|" + EffectTypeKey(type) + "|" + U(EffectName(type)) + "|" +
                  U(EffectCategory(type)) + "|" + U(EffectUsageHint(type)) + "|" +
                  std::to_string(effect.params.size()));
    DumpParams(effect.params, out);
  }
  for (int32_t t = -1; t <= kTransitionTypeCount; ++t) {
    const TransitionType type{t};
    const std::vector<EffectParam> params = TransitionParams(type);
    out.push_back("T " + std::to_string(t) + "|" + TransitionTypeKey(type) + "|" + U(TransitionName(type)) +
                  "|" + U(TransitionCategory(type)) + "|" + std::to_string(params.size()));
    DumpParams(params, out);
  }
  for (const EffectType type : AllBackdrops()) {
    out.push_back("B " + std::to_string(BackdropEffectIndex(type)) + "|" +
                  std::to_string(static_cast<int32_t>(type)) + "|" + U(EffectName(type)) + "|" +
                  U(BackdropFamily(type)) + "|" + std::to_string(BackdropTier(type)) + "|" +
                  Num(BackdropLoopSeconds(type)) + "|" + (BackdropIsPlaceable(type) ? "1" : "0") + "|" +
                  EffectTypeKey(type) + "|" + U(BackdropDescription(type)));
  }
  std::string catalog = "C";
  for (const EffectType type : EffectCatalog()) catalog += " " + std::to_string(static_cast<int32_t>(type));
  out.push_back(catalog);
  return out;
}

TEST(EffectCatalogGolden, EveryTypeMatchesTheTables) {
  std::vector<std::string> expected;
  std::istringstream in(testing::kEffectCatalogGolden);
  for (std::string line; std::getline(in, line);) expected.push_back(line);
  const std::vector<std::string> actual = Dump();
  int reported = 0;
  for (size_t i = 0; i < std::max(expected.size(), actual.size()) && reported < 10; ++i) {
    const std::string e = i < expected.size() ? expected[i] : "<none>";
    const std::string a = i < actual.size() ? actual[i] : "<none>";
    if (e != a) {
      ADD_FAILURE() << "line " << i << "\n expected: " << e << "\n actual:   " << a;
      ++reported;
    }
  }
  EXPECT_EQ(expected.size(), actual.size());
}

void ExpectSoundTable(const std::vector<EffectParam>& params, const std::string& what) {
  std::set<std::wstring> names;
  for (const EffectParam& p : params) {
    SCOPED_TRACE(what + " " + U(p.name));
    EXPECT_TRUE(names.insert(p.name).second) << "duplicate name";
    EXPECT_TRUE(p.value.keys.empty());
    EXPECT_EQ(p.value.constant, p.defaultValue);
    if (p.kind != EffectParamKind::Number && p.kind != EffectParamKind::Choice) continue;
    EXPECT_LE(p.minimum, p.defaultValue);
    EXPECT_LE(p.defaultValue, p.maximum);
    EXPECT_GT(p.step, 0.0);
    if (p.kind == EffectParamKind::Choice) {
      EXPECT_EQ(p.minimum, 0.0);
      EXPECT_EQ(p.maximum, static_cast<double>(p.choices.size()) - 1);
      EXPECT_EQ(p.step, 1.0);
      EXPECT_EQ(p.defaultValue, std::round(p.defaultValue));
    } else {
      EXPECT_TRUE(p.choices.empty());
    }
  }
}

TEST(EffectCatalogGolden, TablesKeepTheirInvariants) {
  for (int32_t t = 0; t < kEffectTypeCount; ++t) {
    const Effect effect = MakeEffect(EffectType{t}, 1);
    EXPECT_TRUE(effect.enabled);
    EXPECT_EQ(effect.maskId, 0u);
    EXPECT_FALSE(effect.maskInverted);
    EXPECT_EQ(effect.denoiseProfile, nullptr);
    ExpectSoundTable(effect.params, "effect " + std::to_string(t));
  }
  for (int32_t t = 0; t < kTransitionTypeCount; ++t) {
    ExpectSoundTable(TransitionParams(TransitionType{t}), "transition " + std::to_string(t));
  }
}

TEST(EffectCatalog, KeysAndNamesAreUniqueAndTheCatalogueIsWellFormed) {
  std::set<std::string> keys;
  std::set<std::wstring> names;
  for (int32_t t = 0; t < kEffectTypeCount; ++t) {
    EXPECT_TRUE(keys.insert(EffectTypeKey(EffectType{t})).second) << t;
  }
  std::set<std::string> transitionKeys;
  for (int32_t t = 0; t < kTransitionTypeCount; ++t) {
    const char* key = TransitionTypeKey(TransitionType{t});
    EXPECT_TRUE(transitionKeys.insert(key).second) << t;
    TransitionType found{-1};
    EXPECT_TRUE(TransitionTypeFromKey(key, &found));
    EXPECT_EQ(static_cast<int32_t>(found), t);
  }
  TransitionType untouched{3};
  EXPECT_FALSE(TransitionTypeFromKey("CrossDissolve", &untouched));
  EXPECT_FALSE(TransitionTypeFromKey("", &untouched));
  EXPECT_FALSE(TransitionTypeFromKey("crossDissolve", nullptr));
  EXPECT_EQ(static_cast<int32_t>(untouched), 3);

  const std::vector<EffectType>& catalog = EffectCatalog();
  ASSERT_EQ(catalog.size(), 93u);
  EXPECT_EQ(&catalog, &EffectCatalog());
  EXPECT_EQ(std::set<EffectType>(catalog.begin(), catalog.end()).size(), 93u);
  for (const EffectType type : catalog) {
    EXPECT_FALSE(IsBackdropEffect(type));
    EXPECT_NE(static_cast<int32_t>(type), 39);
  }
  EXPECT_EQ(TransitionCatalog().size(), 57u);
  EXPECT_EQ(static_cast<int32_t>(TransitionCatalog().back()), 56);
  EXPECT_EQ(&TransitionCatalog(), &TransitionCatalog());
}

TEST(EffectCatalog, FamilyTestsAndIndexes) {
  EXPECT_EQ(OverlayEffectIndex(EffectType{84}), 8);
  EXPECT_EQ(OverlayEffectIndex(EffectType{85}), 9);
  EXPECT_EQ(OverlayEffectIndex(EffectType{39}), -1);
  EXPECT_EQ(CreativeEffectIndex(EffectType{18}), -1);
  EXPECT_EQ(CreativeEffectIndex(EffectType{30}), 11);
  EXPECT_EQ(TapeEffectIndex(EffectType{17}), 4);
  EXPECT_EQ(LensEffectIndex(EffectType{83}), 4);
  EXPECT_EQ(LensEffectIndex(EffectType{176}), -1);
  EXPECT_TRUE(IsCategoryCollapsedByDefault(L"Backdrop"));
  EXPECT_TRUE(IsCategoryCollapsedByDefault(L"Stylize"));
  EXPECT_FALSE(IsCategoryCollapsedByDefault(L"backdrop"));
  EXPECT_FALSE(IsCategoryCollapsedByDefault(L"Post FX"));
  EXPECT_STREQ(EffectName(EffectType{-5}), L"Effect");
  EXPECT_STREQ(EffectTypeKey(EffectType{-5}), "transform");
  EXPECT_FALSE(IsEffectType(EffectType{177}));
  EXPECT_FALSE(IsEffectType(EffectType{-1}));
  EXPECT_EQ(CreativeTransitionIndex(TransitionType{14}), -1);
  EXPECT_EQ(CreativeTransitionIndex(TransitionType{15}), 0);
  EXPECT_EQ(CreativeTransitionIndex(TransitionType{54}), 39);
  EXPECT_EQ(CreativeTransitionIndex(TransitionType{55}), -1);
  EXPECT_EQ(KineticTransitionIndex(TransitionType{9}), 0);
  EXPECT_EQ(KineticTransitionIndex(TransitionType{14}), 5);
  EXPECT_EQ(KineticTransitionIndex(TransitionType{15}), -1);
}

TEST(BackdropCatalog, IndexesHoldsAndLists) {
  const std::vector<EffectType>& all = AllBackdrops();
  ASSERT_EQ(all.size(), 83u);
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(BackdropEffectIndex(all[i]), static_cast<int32_t>(i));
  const std::vector<EffectType>& placeable = BackdropCatalog();
  ASSERT_EQ(placeable.size(), 72u);
  EXPECT_TRUE(std::is_sorted(placeable.begin(), placeable.end()));
  for (const EffectType type : placeable) EXPECT_STREQ(BackdropHoldReason(type), L"");
  EXPECT_EQ(
      std::count_if(placeable.begin(), placeable.end(), [](EffectType t) { return IsBackdropOverlay(t); }),
      3);

  const EffectType escape{63};
  EXPECT_EQ(BackdropEffectIndex(escape), 17);
  EXPECT_FALSE(BackdropIsPlaceable(escape));
  EXPECT_EQ(std::find(placeable.begin(), placeable.end(), escape), placeable.end());
  EXPECT_NE(std::wstring(BackdropHoldReason(escape)).find(L"Withdrawn"), std::wstring::npos);
  EXPECT_NE(std::wstring(BackdropHoldReason(EffectType{90})).find(L"authored"), std::wstring::npos);

  // Types that are no backdrop answer neutrally, with the withdrawn reason.
  for (const int32_t t : {-1, 0, 45, 70, 71, 78, 85, 93, 125, 172, 176, 177, 1000}) {
    SCOPED_TRACE(t);
    const EffectType type{t};
    EXPECT_EQ(BackdropEffectIndex(type), -1);
    EXPECT_EQ(BackdropTier(type), -1);
    EXPECT_STREQ(BackdropFamily(type), L"Backdrops");
    EXPECT_EQ(BackdropLoopSeconds(type), 0.0);
    EXPECT_STREQ(BackdropDescription(type), L"");
    EXPECT_FALSE(BackdropIsPlaceable(type));
    EXPECT_STREQ(BackdropHoldReason(type), BackdropHoldReason(escape));
    EXPECT_FALSE(IsBackdropOverlay(type));
  }
}

TEST(PostEffects, DerivedFieldsAndModes) {
  const std::vector<EffectParam> toneMap = MakeEffect(EffectType{104}, 1).params;
  ASSERT_EQ(toneMap.size(), 5u);
  EXPECT_EQ(toneMap[1].choices, (std::vector<std::wstring>{L"Reinhard", L"Filmic", L"Soft Clip"}));
  EXPECT_FALSE(toneMap[1].modeSelector);
  EXPECT_EQ(toneMap[3].name, L"White Point");
  EXPECT_EQ(toneMap[3].modeMask, 5u);
  int animated = 0;
  for (int32_t t = 93; t <= 122; ++t) {
    const PostFxDescription* row = PostFxDescriptionOf(EffectType{t});
    ASSERT_NE(row, nullptr);
    if (!row->animated) continue;
    ++animated;
    const Effect effect = MakeEffect(EffectType{t}, 1);
    EXPECT_NE(effect.Find(L"Speed"), nullptr) << t;
  }
  EXPECT_EQ(animated, 3);
  EXPECT_EQ(PostFxDescriptionOf(EffectType{92}), nullptr);
  EXPECT_EQ(PostFxDescriptionOf(EffectType{123}), nullptr);
  EXPECT_EQ(MakeEffect(EffectType{111}, 1).params.size(), 2u);
}

}  // namespace
}  // namespace rmt::project
