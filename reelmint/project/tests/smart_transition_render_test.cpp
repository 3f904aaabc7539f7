#include "reelmint/project/smart_transition_render.h"

#include <gtest/gtest.h>

#include <vector>

#include "reelmint/project/transition.h"

namespace rmt::project {
namespace {

TEST(SmartTransitionRenderTest, RenderPackagesResolveBesideTheCatalogue) {
  EXPECT_EQ(FindRenderTransitionPackage("dissolve"), FindSmartTransition("dissolve"));
  const TransitionPackage* spatial = FindRenderTransitionPackage("builtinSpatial");
  ASSERT_NE(spatial, nullptr);
  EXPECT_EQ(spatial->category, L"3D");
  EXPECT_EQ(spatial->params.size(), 8u);
  const TransitionPackage* kinetic = FindRenderTransitionPackage("builtinKinetic");
  ASSERT_NE(kinetic, nullptr);
  EXPECT_EQ(kinetic->params.size(), 6u);
  EXPECT_EQ(kinetic->params[4].name, L"Easing");
  EXPECT_EQ(kinetic->params[4].defaultValue, 1);
  EXPECT_EQ(kinetic->params[4].step, 1);
  EXPECT_TRUE(kinetic->params[3].degrees);
  EXPECT_EQ(FindRenderTransitionPackage("builtinKinetic"), kinetic);  // made once
  EXPECT_EQ(FindRenderTransitionPackage("builtinkinetic"), nullptr);
  EXPECT_EQ(FindRenderTransitionPackage(""), nullptr);
  // Not part of the catalogue.
  EXPECT_EQ(FindSmartTransition("builtinSpatial"), nullptr);
  for (const TransitionPackage& p : SmartTransitionCatalog()) EXPECT_NE(p.id, "builtinKinetic");
}

TEST(SmartTransitionRenderTest, KineticAndSpatialMovesReadTheTransition) {
  const LegacySmartTransition push = SmartTransitionForLegacyType(TransitionType{11}, nullptr, 0);
  ASSERT_NE(push.package, nullptr);
  EXPECT_EQ(push.package->id, "builtinKinetic");
  ASSERT_EQ(push.values.size(), 6u);
  EXPECT_EQ(push.values[0], 100.0F);
  EXPECT_EQ(push.values[1], 2.0F);
  const Transition fresh = MakeTransition(TransitionType{11}, 0);
  EXPECT_EQ(push.values[2], static_cast<float>(fresh.Evaluate(L"Amount", 0)));

  Transition withKeys = MakeTransition(TransitionType{11}, 5);
  if (EffectParam* amount = withKeys.Find(L"Amount")) {
    amount->value = zo::Curve{10, {{0, 20, {}}, {100, 60, {}}}};
    const LegacySmartTransition keyed = SmartTransitionForLegacyType(TransitionType{11}, &withKeys, 50);
    EXPECT_EQ(keyed.values[2], static_cast<float>(amount->value.Evaluate(50)));
  }

  Transition sphere = MakeTransition(TransitionType{7}, 1);
  sphere.params.clear();
  EffectParam refraction;
  refraction.name = L"Refraction";
  refraction.value = zo::Curve{40, {}};
  sphere.params.push_back(refraction);
  EffectParam travel = refraction;
  travel.name = L"Travel";
  travel.value = zo::Curve{70, {}};
  sphere.params.push_back(travel);
  const LegacySmartTransition spatial = SmartTransitionForLegacyType(TransitionType{7}, &sphere, 0);
  ASSERT_NE(spatial.package, nullptr);
  EXPECT_EQ(spatial.package->id, "builtinSpatial");
  EXPECT_EQ(spatial.values, (std::vector<float>{100, 1, 40, 100, 70, 100, 50, 50}));
  EXPECT_EQ(SmartTransitionForLegacyType(TransitionType{8}, nullptr, 0).values[1], 2.0F);
}

TEST(SmartTransitionRenderTest, ClassicTypesMapOntoCataloguePackages) {
  struct Case {
    int32_t type;
    const char* package;
    std::vector<float> values;
  };
  const Case cases[] = {
      {0, "dissolve", {100, 0, 0, 0, 30}},
      {3, "dissolve", {100, 2, 0, 0, 30}},
      {4, "wipe", {100, 0, 180, 2, 0, 0}},
      {5, "wipe", {100, 0, 0, 2, 0, 0}},
      {18, "panelSpread", {100, 18, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const LegacySmartTransition result = SmartTransitionForLegacyType(TransitionType{c.type}, nullptr, 0);
    ASSERT_NE(result.package, nullptr);
    EXPECT_EQ(result.package->id, c.package);
    EXPECT_EQ(result.values, c.values);
  }

  // With a transition, the wipe's edge comes from the transition's own
  // curves (or the classic type's defaults); Shape and Intensity stay fixed.
  Transition wipe = MakeTransition(TransitionType{4}, 3);
  wipe.params.clear();
  EffectParam angle;
  angle.name = L"Angle";
  angle.value = zo::Curve{33, {}};
  wipe.params.push_back(angle);
  EffectParam border = angle;
  border.name = L"Border";
  border.value = zo::Curve{7, {}};
  wipe.params.push_back(border);
  const LegacySmartTransition own = SmartTransitionForLegacyType(TransitionType{4}, &wipe, 0);
  ASSERT_EQ(own.values.size(), 6u);
  EXPECT_EQ(own.values[0], 100.0F);
  EXPECT_EQ(own.values[1], 0.0F);
  EXPECT_EQ(own.values[2], 33.0F);
  EXPECT_EQ(own.values[3], static_cast<float>(wipe.Evaluate(L"Softness", 0)));
  EXPECT_EQ(own.values[4], 7.0F);
  EXPECT_EQ(own.values[5], static_cast<float>(wipe.Evaluate(L"Border Color", 0)));
  // The dissolve takes nothing from its transition.
  Transition dissolve = MakeTransition(TransitionType{0}, 3);
  dissolve.params.push_back(angle);
  EXPECT_EQ(SmartTransitionForLegacyType(TransitionType{0}, &dissolve, 0).values,
            (std::vector<float>{100, 0, 0, 0, 30}));
}

TEST(SmartTransitionRenderTest, UnmappedTypesGiveTheEmptyResult) {
  std::vector<int32_t> types = {1, 2, 15, 16, 17, 55, 56, 57, 58, -1};
  for (int32_t t = 19; t <= 54; ++t) types.push_back(t);
  for (int32_t t : types) {
    const LegacySmartTransition result = SmartTransitionForLegacyType(TransitionType{t}, nullptr, 0);
    EXPECT_EQ(result.package, nullptr) << t;
    EXPECT_TRUE(result.values.empty()) << t;
  }
}

}  // namespace
}  // namespace rmt::project
