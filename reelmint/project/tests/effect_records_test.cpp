#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <utility>

#include "reelmint/project/effect.h"
#include "reelmint/project/effect_param.h"
#include "reelmint/project/generator_instance.h"
#include "reelmint/project/gradient.h"
#include "reelmint/project/tests/record_equality.h"
#include "reelmint/project/transition.h"

namespace rmt::project {
namespace {

using testing::ExpectEachChangeCounts;
using testing::FieldChange;
using zo::color::GradientRepeat;
using zo::color::GradientShape;
using zo::color::GradientSpace;
using zo::color::GradientStopInterpolation;

void ExpectConstant(const zo::Curve& curve, double value) {
  EXPECT_TRUE(curve.keys.empty());
  EXPECT_EQ(curve.constant, value);
}

TitleAnimation SomeAnimation() {
  TitleAnimation a;
  a.enabled = true;
  a.preset = TitleAnimationPreset::WordPop;
  a.unit = TitleAnimationUnit::Word;
  return a;
}

GradientColorStop ColorStop(uint64_t id, double offset) {
  GradientColorStop stop;
  stop.id = id;
  stop.offset.constant = offset;
  return stop;
}

GradientOpacityStop OpacityStop(uint64_t id, double offset) {
  GradientOpacityStop stop;
  stop.id = id;
  stop.offset.constant = offset;
  return stop;
}

Gradient TwoStopGradient() {
  Gradient g;
  g.colorStops = {ColorStop(1, 0), ColorStop(2, 100)};
  g.opacityStops = {OpacityStop(3, 0), OpacityStop(4, 100)};
  return g;
}

// A shared profile stand-in: the record never looks inside one.
std::shared_ptr<const zo::dsp::DenoiseProfile> OpaqueProfile() {
  auto owner = std::make_shared<int>(0);
  return {owner, reinterpret_cast<const zo::dsp::DenoiseProfile*>(owner.get())};
}

TEST(EffectParamTest, FreshParameterDefaults) {
  const EffectParam p;
  EXPECT_TRUE(p.name.empty());
  EXPECT_EQ(p.kind, EffectParamKind::Number);
  ExpectConstant(p.value, 0);
  EXPECT_EQ(p.minimum, 0);
  EXPECT_EQ(p.maximum, 0);
  EXPECT_EQ(p.defaultValue, 0);
  EXPECT_EQ(p.modeMask, 0u);
  EXPECT_FALSE(p.modeSelector);
  EXPECT_EQ(p.step, 0);
  EXPECT_FALSE(p.percent || p.degrees || p.toggle || p.logarithmic || p.dial);
  EXPECT_TRUE(p.unitLabel.empty());
  EXPECT_TRUE(p.choices.empty());
  EXPECT_TRUE(p.gradient == Gradient{});
  EXPECT_EQ(p.reference, 0u);
  EXPECT_EQ(p.referenceScope, 0u);
  EXPECT_TRUE(p.text.empty());
  EXPECT_FALSE(p.animation.HasAnimation());
}

TEST(EffectParamTest, EqualitySeesEveryField) {
  EffectParam base;
  base.name = L"Mode";
  base.kind = EffectParamKind::Choice;
  base.choices = {L"Soft", L"Hard"};
  base.animation.Set(SomeAnimation());
  ExpectEachChangeCounts<EffectParam>(
      base, {
                {"name", [](EffectParam& p) { p.name = L"Mode2"; }},
                {"kind", [](EffectParam& p) { p.kind = EffectParamKind::Number; }},
                {"value", [](EffectParam& p) { p.value.SetKey(0, 1, zo::Interpolation::Linear); }},
                {"minimum", [](EffectParam& p) { p.minimum = -1; }},
                {"maximum", [](EffectParam& p) { p.maximum = 1; }},
                {"defaultValue", [](EffectParam& p) { p.defaultValue = 1; }},
                {"modeMask", [](EffectParam& p) { p.modeMask = 2; }},
                {"modeSelector", [](EffectParam& p) { p.modeSelector = true; }},
                {"step", [](EffectParam& p) { p.step = 0.01; }},
                {"percent", [](EffectParam& p) { p.percent = true; }},
                {"degrees", [](EffectParam& p) { p.degrees = true; }},
                {"toggle", [](EffectParam& p) { p.toggle = true; }},
                {"unitLabel", [](EffectParam& p) { p.unitLabel = L"Hz"; }},
                {"logarithmic", [](EffectParam& p) { p.logarithmic = true; }},
                {"dial", [](EffectParam& p) { p.dial = true; }},
                {"choice label", [](EffectParam& p) { p.choices[1] = L"Harder"; }},
                {"choices.size", [](EffectParam& p) { p.choices.push_back(L"Extra"); }},
                {"gradient", [](EffectParam& p) { p.gradient.dither = false; }},
                {"reference", [](EffectParam& p) { p.reference = 3; }},
                {"referenceScope", [](EffectParam& p) { p.referenceScope = 4; }},
                {"text", [](EffectParam& p) { p.text = L"Track 1"; }},
                {"animation content", [](EffectParam& p) { p.animation.Edit().begin = 10; }},
                {"animation absent", [](EffectParam& p) { p.animation.Reset(); }},
            });
}

TEST(EffectParamTest, CopyIsDeepButSharesTheAnimation) {
  EffectParam source;
  source.name = L"Animation";
  source.kind = EffectParamKind::Animation;
  source.value.constant = 2;
  source.gradient = TwoStopGradient();
  source.animation.Set(SomeAnimation());

  EffectParam copy = source;
  EXPECT_TRUE(copy == source);
  EXPECT_EQ(copy.animation.Get(), source.animation.Get());

  copy.value.SetKey(10, 5, zo::Interpolation::Hold);
  copy.gradient.colorStops[0].red.constant = 1;
  copy.name += L"!";
  ExpectConstant(source.value, 2);
  EXPECT_EQ(source.gradient.colorStops[0].red.constant, 0);
  EXPECT_EQ(source.name, L"Animation");
  EXPECT_EQ(copy.animation.Get(), source.animation.Get());

  EffectParam assigned;
  assigned = source;
  EXPECT_EQ(assigned.animation.Get(), source.animation.Get());
}

TEST(EffectParamTest, EditingTheAnimationUnsharesIt) {
  EffectParam source;
  source.kind = EffectParamKind::Animation;
  source.animation.Set(SomeAnimation());
  const TitleAnimation* shared = source.animation.Get();

  EffectParam copy = source;
  copy.animation.Edit().begin = 500;
  EXPECT_NE(copy.animation.Get(), shared);
  EXPECT_EQ(source.animation.Get(), shared);
  EXPECT_EQ(source.animation.Get()->begin, 0);
  EXPECT_EQ(copy.animation.Get()->begin, 500);
  EXPECT_EQ(copy.animation.Get()->preset, TitleAnimationPreset::WordPop);

  // Once it is the only holder, editing changes the animation in place.
  const TitleAnimation* owned = copy.animation.Get();
  copy.animation.Edit().end = 900;
  EXPECT_EQ(copy.animation.Get(), owned);

  // Set gives the copy a new block and leaves other holders alone.
  EffectParam third = source;
  third.animation.Set(TitleAnimation{});
  EXPECT_EQ(source.animation.Get(), shared);
  EXPECT_TRUE(*source.animation.Get() == SomeAnimation());

  // An empty value edits into a default animation.
  EffectAnimationValue empty;
  empty.Edit().enabled = true;
  ASSERT_TRUE(empty.HasAnimation());
  EXPECT_TRUE(empty.Get()->enabled);
}

TEST(EffectParamTest, AnimationValueEquality) {
  const EffectAnimationValue none;
  const EffectAnimationValue one(SomeAnimation());
  const EffectAnimationValue same = one;
  const EffectAnimationValue equalContent(SomeAnimation());
  const EffectAnimationValue defaultContent(TitleAnimation{});

  EXPECT_TRUE(none == EffectAnimationValue{});
  EXPECT_TRUE(one == same);
  EXPECT_TRUE(one == equalContent);
  EXPECT_FALSE(one == defaultContent);
  // An empty value equals no animation, not even a default one.
  EXPECT_FALSE(none == defaultContent);
  EXPECT_FALSE(defaultContent == none);

  // A shared animation holding a NaN still equals itself through the pointer.
  TitleAnimation nan;
  nan.motion.overlap = std::numeric_limits<double>::quiet_NaN();
  const EffectAnimationValue nanValue(nan);
  const EffectAnimationValue nanCopy = nanValue;
  EXPECT_TRUE(nanValue == nanCopy);
  EXPECT_FALSE(nanValue == EffectAnimationValue(nan));
}

TEST(GradientTest, DefaultsAreThoseOfAFreshParameter) {
  const Gradient g;
  EXPECT_EQ(g.shape, GradientShape::Linear);
  EXPECT_EQ(g.repeat, GradientRepeat::Clamp);
  EXPECT_EQ(g.space, GradientSpace::Oklab);
  EXPECT_FALSE(g.reverse);
  EXPECT_TRUE(g.dither);
  ExpectConstant(g.angle, 0);
  ExpectConstant(g.centerX, 50);
  ExpectConstant(g.centerY, 50);
  ExpectConstant(g.scale, 100);
  ExpectConstant(g.aspect, 100);
  EXPECT_TRUE(g.colorStops.empty());
  EXPECT_TRUE(g.opacityStops.empty());
}

TEST(GradientTest, EqualitySeesEveryFieldOfEveryStop) {
  ExpectEachChangeCounts<Gradient>(
      TwoStopGradient(),
      {
          {"shape", [](Gradient& g) { g.shape = GradientShape::Diamond; }},
          {"repeat", [](Gradient& g) { g.repeat = GradientRepeat::Mirror; }},
          {"space", [](Gradient& g) { g.space = GradientSpace::Srgb; }},
          {"reverse", [](Gradient& g) { g.reverse = true; }},
          {"dither", [](Gradient& g) { g.dither = false; }},
          {"angle", [](Gradient& g) { g.angle.constant = 90; }},
          {"centerX", [](Gradient& g) { g.centerX.SetKey(0, 10, zo::Interpolation::Linear); }},
          {"centerY", [](Gradient& g) { g.centerY.constant = 0; }},
          {"scale", [](Gradient& g) { g.scale.constant = 50; }},
          {"aspect", [](Gradient& g) { g.aspect.constant = 50; }},
          {"color.id", [](Gradient& g) { g.colorStops[1].id = 9; }},
          {"color.offset", [](Gradient& g) { g.colorStops[1].offset.constant = 90; }},
          {"color.red", [](Gradient& g) { g.colorStops[1].red.constant = 1; }},
          {"color.green", [](Gradient& g) { g.colorStops[1].green.constant = 1; }},
          {"color.blue", [](Gradient& g) { g.colorStops[1].blue.constant = 1; }},
          {"color.midpoint", [](Gradient& g) { g.colorStops[1].midpoint.constant = 40; }},
          {"color.interpolation",
           [](Gradient& g) { g.colorStops[1].interpolation = GradientStopInterpolation::Hold; }},
          {"opacity.id", [](Gradient& g) { g.opacityStops[0].id = 9; }},
          {"opacity.offset", [](Gradient& g) { g.opacityStops[0].offset.constant = 10; }},
          {"opacity.alpha", [](Gradient& g) { g.opacityStops[0].alpha.constant = 0; }},
          {"opacity.midpoint", [](Gradient& g) { g.opacityStops[0].midpoint.constant = 60; }},
          {"opacity.interpolation",
           [](Gradient& g) { g.opacityStops[0].interpolation = GradientStopInterpolation::Smooth; }},
          {"colorStops.size", [](Gradient& g) { g.colorStops.pop_back(); }},
          {"opacityStops.size", [](Gradient& g) { g.opacityStops.push_back(OpacityStop(5, 50)); }},
          // The same stops in another order are another gradient.
          {"color order", [](Gradient& g) { std::swap(g.colorStops[0], g.colorStops[1]); }},
          {"opacity order", [](Gradient& g) { std::swap(g.opacityStops[0], g.opacityStops[1]); }},
      });
}

TEST(EffectTest, DefaultsAndEquality) {
  const Effect fresh;
  EXPECT_EQ(fresh.id, 0u);
  EXPECT_TRUE(fresh.enabled);
  EXPECT_TRUE(fresh.params.empty());
  EXPECT_EQ(fresh.denoiseProfile, nullptr);
  EXPECT_EQ(fresh.maskId, 0u);
  EXPECT_FALSE(fresh.maskInverted);

  Effect base;
  base.id = 10;
  base.type = EffectType{71};
  base.params.resize(2);
  base.denoiseProfile = OpaqueProfile();
  ExpectEachChangeCounts<Effect>(base, {
                                           {"id", [](Effect& e) { e.id = 11; }},
                                           {"type", [](Effect& e) { e.type = EffectType{1}; }},
                                           {"enabled", [](Effect& e) { e.enabled = false; }},
                                           {"params", [](Effect& e) { e.params[1].step = 1; }},
                                           {"params.size", [](Effect& e) { e.params.pop_back(); }},
                                           {"denoiseProfile", [](Effect& e) { e.denoiseProfile.reset(); }},
                                           {"maskId", [](Effect& e) { e.maskId = 3; }},
                                           {"maskInverted", [](Effect& e) { e.maskInverted = true; }},
                                           {"unmatchedParams", [](Effect& e) { e.unmatchedParams.resize(1); }},
                                       });
}

TEST(EffectTest, CopySharesOnlyTheImmutableBlocks) {
  Effect source;
  source.id = 1;
  source.denoiseProfile = OpaqueProfile();
  EffectParam animated;
  animated.animation.Set(SomeAnimation());
  source.params = {animated, EffectParam{}};

  Effect copy = source;
  EXPECT_TRUE(copy == source);
  EXPECT_EQ(copy.denoiseProfile.get(), source.denoiseProfile.get());
  EXPECT_EQ(copy.params[0].animation.Get(), source.params[0].animation.Get());

  copy.params[1].value.constant = 3;
  copy.params.push_back(EffectParam{});
  copy.params[0].animation.Edit().enabled = false;
  EXPECT_EQ(source.params.size(), 2u);
  EXPECT_EQ(source.params[1].value.constant, 0);
  EXPECT_TRUE(source.params[0].animation.Get()->enabled);
}

TEST(GeneratorInstanceTest, DefaultsCopiesAndEquality) {
  const BackdropInstance backdrop;
  EXPECT_EQ(backdrop.type, EffectType{46});
  EXPECT_TRUE(backdrop.params.empty());

  ParticleInstance source;
  source.params.resize(1);
  ParticleInstance copy = source;
  copy.params[0].name = L"Rate";
  copy.params.resize(3);
  EXPECT_EQ(source.params.size(), 1u);
  EXPECT_TRUE(source.params[0].name.empty());

  ExpectEachChangeCounts<BackdropInstance>(backdrop,
                                           {
                                               {"type", [](BackdropInstance& b) { b.type = EffectType{47}; }},
                                               {"params", [](BackdropInstance& b) { b.params.resize(1); }},
                                           });
  ExpectEachChangeCounts<ParticleInstance>(
      source, {
                  {"params", [](ParticleInstance& p) { p.params[0].minimum = 1; }},
              });
}

TEST(TransitionTest, DefaultsAndEquality) {
  const Transition fresh;
  EXPECT_EQ(fresh.alignment, TransitionAlignment::Centered);
  EXPECT_EQ(fresh.cutPoint, 0);
  EXPECT_EQ(fresh.duration, 0);
  EXPECT_EQ(fresh.packageVersion, 0);
  EXPECT_FALSE(fresh.freeze);
  EXPECT_EQ(fresh.freezePhase, 0.5);

  Transition base;
  base.id = 4;
  base.params.resize(1);
  ExpectEachChangeCounts<Transition>(
      base, {
                {"id", [](Transition& t) { t.id = 5; }},
                {"type", [](Transition& t) { t.type = TransitionType{57}; }},
                {"cutPoint", [](Transition& t) { t.cutPoint = 1000; }},
                {"duration", [](Transition& t) { t.duration = 10; }},
                {"alignment", [](Transition& t) { t.alignment = TransitionAlignment::EndAtCut; }},
                {"outgoingClipId", [](Transition& t) { t.outgoingClipId = 1; }},
                {"incomingClipId", [](Transition& t) { t.incomingClipId = 2; }},
                {"params", [](Transition& t) { t.params[0].value.constant = 180; }},
                {"package", [](Transition& t) { t.package = "glide"; }},
                {"packageVersion", [](Transition& t) { t.packageVersion = 2; }},
                {"packageSeed", [](Transition& t) { t.packageSeed = 99; }},
                {"soundId", [](Transition& t) { t.soundId = "whoosh"; }},
                {"soundMediaId", [](Transition& t) { t.soundMediaId = 8; }},
                {"freeze", [](Transition& t) { t.freeze = true; }},
                {"freezePhase", [](Transition& t) { t.freezePhase = 0.3; }},
            });
}

}  // namespace
}  // namespace rmt::project
