#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "reelmint/project/smart_transition_catalog.h"
#include "reelmint/project/track.h"
#include "reelmint/project/transition.h"
#include "reelmint/project/transition_catalog.h"
#include "reelmint/project/transition_params.h"

namespace rmt::project {
namespace {

constexpr TransitionType kWipeLeft{4};
constexpr TransitionType kGlide{14};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Transition At(long long cut, long long duration, TransitionAlignment alignment) {
  Transition t = MakeTransition(TransitionType{0}, 1);
  t.cutPoint = cut;
  t.duration = duration;
  t.alignment = alignment;
  return t;
}

TEST(TransitionModel, ProgressAndFrozenPhase) {
  EXPECT_EQ(At(1000, 10, TransitionAlignment::Centered).Start(), 995);
  EXPECT_EQ(At(1000, 5, TransitionAlignment::Centered).Start(), 998);
  const Transition t = At(1000, 10, TransitionAlignment::StartAtCut);
  EXPECT_EQ(t.Progress(990), 0.0);
  EXPECT_EQ(t.Progress(1000), 0.0);
  EXPECT_EQ(t.Progress(1005), 0.5);
  EXPECT_EQ(t.Progress(5000), 1.0);
  EXPECT_EQ(At(1000, 0, TransitionAlignment::Centered).Progress(-7), 1.0);

  Transition frozen = t;
  frozen.freeze = true;
  struct Case {
    double phase;
    double shown;
  };
  for (const Case& c : {Case{0.3, 0.3}, Case{1.7, 1.0}, Case{-0.2, 0.0}, Case{kNaN, 0.5},
                        Case{std::numeric_limits<double>::infinity(), 0.5}}) {
    frozen.freezePhase = c.phase;
    EXPECT_EQ(frozen.VisualProgress(1009), c.shown) << c.phase;
  }
  frozen.freezePhase = 0.3;
  for (const int32_t audio : {55, 56}) {
    frozen.type = TransitionType{audio};
    EXPECT_EQ(frozen.VisualProgress(1005), 0.5);
  }
}

TEST(TransitionModel, FindIsExactAndEvaluateFallsBackToTheTypeDefault) {
  Transition wipe = MakeTransition(kWipeLeft, 3);
  ASSERT_EQ(wipe.params.size(), 4u);
  EXPECT_EQ(wipe.Find(L"angle"), nullptr);
  wipe.params.erase(wipe.params.begin());
  EXPECT_EQ(wipe.Evaluate(L"Angle", 0), 180.0);
  EXPECT_EQ(wipe.Evaluate(L"Softness", 0), 2.0);
  EXPECT_EQ(wipe.Evaluate(L"Nothing", 0), 0.0);
  EXPECT_EQ(MakeTransition(TransitionType{5}, 1).Evaluate(L"Angle", 0), 0.0);
  EXPECT_EQ(MakeTransition(kGlide, 1).Evaluate(L"Easing", 0), 1.0);
}

TEST(TransitionModel, CopyAuthoredLookKeepsPlacement) {
  Transition source = MakeTransition(TransitionType{12}, 1);
  source.freeze = true;
  source.freezePhase = 0.2;
  source.soundId = "whoosh";
  source.soundMediaId = 9;
  Transition target = At(500, 20, TransitionAlignment::EndAtCut);
  target.outgoingClipId = 4;
  const Transition before = target;
  target.CopyAuthoredLookFrom(source);
  EXPECT_EQ(target.params, source.params);
  EXPECT_TRUE(target.freeze);
  EXPECT_EQ(target.soundId, "whoosh");
  EXPECT_EQ(target.type, before.type);
  EXPECT_EQ(target.Start(), before.Start());
  EXPECT_EQ(target.outgoingClipId, 4u);
  target.CopyAuthoredLookFrom(target);
  EXPECT_EQ(target.soundMediaId, 9u);
}

TEST(TransitionModel, SmartTransitionsAndDisplayNames) {
  const TransitionPackage& package = SmartTransitionCatalog().front();
  const Transition smart = MakeSmartTransition(package.id, 11, 4000);
  EXPECT_EQ(static_cast<int32_t>(smart.type), 57);
  EXPECT_EQ(smart.cutPoint, 4000);
  EXPECT_EQ(smart.params, package.params);
  EXPECT_EQ(smart.packageSeed, MakeSmartTransitionSeed(package.id, 11, 4000));
  EXPECT_EQ(TransitionDisplayName(smart), package.name);
  EXPECT_EQ(TransitionDisplayCategory(smart), package.category);
  EXPECT_EQ(TransitionParams(TransitionType{57}, package.id), package.params);
  EXPECT_TRUE(TransitionParams(TransitionType{57}).empty());
  EXPECT_TRUE(TransitionParams(kWipeLeft, package.id).size() == 4);

  const Transition fallback = MakeSmartTransition("no-such-package", 11, 4000);
  EXPECT_EQ(static_cast<int32_t>(fallback.type), 0);
  EXPECT_EQ(fallback.cutPoint, 0);
  EXPECT_TRUE(fallback.params.empty());

  Transition orphan = smart;
  orphan.package = "gone";
  EXPECT_EQ(TransitionDisplayName(orphan), L"Smart Transition");
  EXPECT_EQ(TransitionDisplayCategory(orphan), L"Smart");
  EXPECT_FALSE(ConformTransitionParams(&orphan));
  EXPECT_EQ(orphan.params, smart.params);
  EXPECT_FALSE(ConformTransitionParams(nullptr));
}

TEST(TransitionModel, ConformKeepsValuesAndTakesTheTypesShape) {
  Transition wipe = MakeTransition(kWipeLeft, 1);
  wipe.Find(L"Softness")->value.constant = 7;
  wipe.params.erase(wipe.params.begin() + 2);  // no "Border"
  EXPECT_TRUE(ConformTransitionParams(&wipe));
  ASSERT_EQ(wipe.params.size(), 4u);
  EXPECT_EQ(wipe.params[0].name, L"Angle");
  EXPECT_EQ(wipe.Evaluate(L"Softness", 0), 7.0);
  EXPECT_EQ(wipe.params[2].name, L"Border");
  EXPECT_EQ(wipe.params[3].name, L"Border Color");
  EXPECT_FALSE(ConformTransitionParams(&wipe));

  Transition dissolve = MakeTransition(TransitionType{0}, 1);
  dissolve.params = MakeTransition(kWipeLeft, 1).params;
  EXPECT_TRUE(ConformTransitionParams(&dissolve));
  EXPECT_TRUE(dissolve.params.empty());
}

TEST(TransitionModel, ConformClampsValuesAndKeysIntoTheNewRanges) {
  // A Whip Pan's "Amount" (to 300) and "Easing" carried to a Glide (to 100).
  Transition t = MakeTransition(TransitionType{13}, 1);
  EffectParam& amount = *t.Find(L"Amount");
  amount.value.constant = 250;
  t.Find(L"Easing")->value.constant = kNaN;
  EffectParam& blur = *t.Find(L"Motion Blur");
  blur.value.SetKey(0, -40, zo::Interpolation::Linear);
  blur.value.SetKey(100, 60, zo::Interpolation::Linear);
  t.type = kGlide;
  EXPECT_TRUE(ConformTransitionParams(&t));
  EXPECT_EQ(t.Find(L"Amount")->maximum, 100.0);
  EXPECT_EQ(t.Evaluate(L"Amount", 0), 100.0);
  EXPECT_EQ(t.Evaluate(L"Easing", 0), 1.0);  // not finite: the new default
  ASSERT_EQ(t.Find(L"Motion Blur")->value.keys.size(), 2u);
  EXPECT_EQ(t.Find(L"Motion Blur")->value.keys[0].value, 0.0);
  EXPECT_EQ(t.Find(L"Motion Blur")->value.keys[1].value, 60.0);
  EXPECT_FALSE(ConformTransitionParams(&t));

  // A value already inside a matching list changes nothing.
  Transition glide = MakeTransition(kGlide, 1);
  glide.Find(L"Amount")->value.constant = 50;
  EXPECT_FALSE(ConformTransitionParams(&glide));
  EXPECT_EQ(glide.Evaluate(L"Amount", 0), 50.0);
}

TEST(TransitionModel, TrackRefusesANumberThatIsNoTransitionType) {
  constexpr long long T = zo::kTicksPerSecond;
  Track track(1, TrackKind::Video, L"V");
  Clip a;
  a.id = 1;
  a.timelineDuration = T;
  a.sourceOut = T;
  Clip b = a;
  b.id = 2;
  b.timelineStart = T;
  ASSERT_TRUE(track.Insert(a));
  ASSERT_TRUE(track.Insert(b));
  for (const int32_t bad : {-1, 58, 1000}) {
    EXPECT_FALSE(track.CanAddTransition(T, TransitionType{bad}, T / 2, TransitionAlignment::Centered));
    EXPECT_FALSE(track.AddTransition(T, TransitionType{bad}, T / 2, TransitionAlignment::Centered, 5));
  }
  ASSERT_TRUE(track.AddTransition(T, kWipeLeft, T / 2, TransitionAlignment::Centered, 5));
  EXPECT_EQ(track.FindTransition(5)->params, TransitionParams(kWipeLeft));
}

}  // namespace
}  // namespace rmt::project
