#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "reelmint/project/effect.h"
#include "reelmint/project/effect_choice.h"
#include "reelmint/project/effect_factory.h"

namespace rmt::project {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

EffectParam Named(const wchar_t* name, double value, EffectParamKind kind = EffectParamKind::Number) {
  EffectParam p;
  p.name = name;
  p.kind = kind;
  p.value.constant = value;
  return p;
}

TEST(EffectModel, FindMapsOlderNamesAndPrefersAnExactEarlierMatch) {
  Effect blur = MakeEffect(EffectType{1}, 7);
  ASSERT_NE(blur.Find(L"Blurriness"), nullptr);
  EXPECT_EQ(blur.Find(L"Blurriness")->name, L"Radius");
  EXPECT_EQ(blur.Find(L"Repeat Edge Pixels")->name, L"Extend Edges");
  EXPECT_EQ(MakeEffect(EffectType{5}, 1).Find(L"Spill Suppression")->name, L"Despill");
  EXPECT_EQ(MakeEffect(EffectType{4}, 1).Find(L"Edge Feather")->name, L"Softness");
  EXPECT_EQ(blur.Find(L"radius"), nullptr);

  Effect literal;
  literal.params = {Named(L"Blurriness", 3), Named(L"Radius", 4)};
  EXPECT_EQ(literal.Evaluate(L"Blurriness", 0), 3.0);
  literal.params = {Named(L"Radius", 4), Named(L"Blurriness", 3)};
  EXPECT_EQ(literal.Evaluate(L"Blurriness", 0), 4.0);
  literal.params.push_back(Named(L"", 9));
  EXPECT_EQ(literal.Evaluate(L"", 0), 9.0);
  EXPECT_EQ(literal.Evaluate(L"Missing", 0), 0.0);
}

TEST(EffectModel, TransformDefaultsAndUnknownTypes) {
  const Effect transform = MakeEffect(EffectType{0}, 7);
  EXPECT_EQ(transform.id, 7u);
  ASSERT_EQ(transform.params.size(), 5u);
  EXPECT_EQ(transform.Evaluate(L"Scale", 123), 100.0);
  const Effect unknown = MakeEffect(EffectType{177}, 2);
  EXPECT_TRUE(unknown.enabled);
  EXPECT_TRUE(unknown.params.empty());
  EXPECT_TRUE(MakeEffect(EffectType{-3}, 2).params.empty());
}

TEST(EffectModel, ResolvePathsReachOnlyNumberAndChoiceCurves) {
  Effect effect;
  effect.params = {Named(L"Amount", 1), Named(L"View", 1, EffectParamKind::Choice),
                   Named(L"Fill", 0, EffectParamKind::Gradient), Named(L"Label", 0, EffectParamKind::Text),
                   Named(L"A/B", 5)};
  EXPECT_EQ(ResolveEffectCurve(effect, L"Amount"), &effect.params[0].value);
  EXPECT_NE(ResolveEffectCurve(effect, L"View"), nullptr);
  EXPECT_EQ(ResolveEffectCurve(effect, L"Fill"), nullptr);
  EXPECT_EQ(ResolveEffectCurve(effect, L"Label"), nullptr);
  EXPECT_EQ(ResolveEffectCurve(effect, L"Amount/Angle"), nullptr);
  EXPECT_EQ(ResolveEffectCurve(effect, L"Nothing/Angle"), nullptr);
  // A name that holds a slash is found whole first.
  EXPECT_EQ(EvaluateEffectPath(effect, L"A/B", 0), 5.0);
  EXPECT_EQ(EvaluateEffectPath(effect, L"Missing", 0), 0.0);
  const Effect& constant = effect;
  EXPECT_EQ(ResolveEffectCurve(constant, L"Amount"), &effect.params[0].value);
}

TEST(EffectModel, StoredParametersOverwriteByNameAndUnmatchedOnesAreKept) {
  Effect blur = MakeEffect(EffectType{1}, 1);
  EffectParam stored = Named(L"Blurriness", 12);
  stored.value.SetKey(100, 20, zo::Interpolation::Linear);
  EXPECT_TRUE(ApplyStoredEffectParam(blur, stored));
  EXPECT_EQ(blur.Find(L"Radius")->value, stored.value);
  EXPECT_EQ(blur.Find(L"Radius")->maximum, 500.0);  // the table's range stays

  EffectParam future = Named(L"Grain Shape", 2);
  future.text = L"kept";
  EXPECT_FALSE(ApplyStoredEffectParam(blur, future));
  EXPECT_EQ(blur.params.size(), 3u);
  ASSERT_EQ(blur.unmatchedParams.size(), 1u);
  EXPECT_EQ(blur.unmatchedParams[0], future);
  EXPECT_EQ(blur.Find(L"Grain Shape"), nullptr);  // nothing reads a kept parameter
  const Effect copy = blur;
  EXPECT_EQ(copy, blur);
}

TEST(EffectModel, ChoiceIndexAndModeRefuseValuesThatAreNoIndex) {
  const EffectParam view = MakeEffect(EffectType{4}, 1).params[1];
  struct Case {
    double value;
    std::optional<size_t> index;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{0.6, 1}, Case{-0.4, 0}, Case{1.6, std::nullopt},
                        Case{-1, std::nullopt}, Case{kNaN, std::nullopt}, Case{kInf, std::nullopt},
                        Case{-kInf, std::nullopt}, Case{1e300, std::nullopt}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ChoiceIndex(view, c.value), c.index);
  }
  EXPECT_EQ(ChoiceIndex(Named(L"Plain", 0), 0), std::nullopt);

  const Effect toneMap = MakeEffect(EffectType{104}, 1);
  const EffectParam* selector = ModeSelectorOf(toneMap.params);
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(selector->name, L"Curve");
  const EffectParam& whitePoint = *toneMap.Find(L"White Point");
  EXPECT_TRUE(IsShownInMode(whitePoint, 0));
  EXPECT_FALSE(IsShownInMode(whitePoint, 1));
  EXPECT_TRUE(IsShownInMode(whitePoint, 2.2));
  for (const double bad : {kNaN, kInf, -1.0, 64.0, 1e30}) EXPECT_FALSE(IsShownInMode(whitePoint, bad)) << bad;
  EXPECT_TRUE(IsShownInMode(*toneMap.Find(L"Exposure"), kNaN));

  EffectParam marked = Named(L"Mode", 0);
  marked.modeSelector = true;
  std::vector<EffectParam> params = {Named(L"First", 0, EffectParamKind::Choice), marked};
  EXPECT_EQ(ModeSelectorOf(params)->name, L"Mode");
  EXPECT_EQ(ModeSelectorOf(std::vector<EffectParam>{Named(L"A", 0)}), nullptr);
}

}  // namespace
}  // namespace rmt::project
