#include "reelmint/engine/overlay_effect_builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "reelmint/engine/layer_effect_stack.h"
#include "reelmint/engine/program_frame_plan.h"
#include "reelmint/engine/tests/effect_stack_fixtures.h"
#include "reelmint/project/clip.h"
#include "reelmint/project/generator_instance.h"
#include "zo/core/gradient_ramp.h"
#include "zo/core/tick_time.h"

namespace rmt::engine {
namespace {

using testing::Fx;
using testing::GradientParam;
using testing::Param;
using testing::Params;

constexpr long long kSecond = zo::kTicksPerSecond;

bool SameGradient(const gfx::CompositeGradient& a, const gfx::CompositeGradient& b) {
  bool same = a.shape == b.shape && a.repeat == b.repeat && a.interpolationSpace == b.interpolationSpace &&
              a.reverse == b.reverse && a.dither == b.dither && a.angle == b.angle &&
              a.centerX == b.centerX && a.centerY == b.centerY && a.scale == b.scale &&
              a.aspect == b.aspect && a.colorStopCount == b.colorStopCount &&
              a.opacityStopCount == b.opacityStopCount;
  for (int k = 0; k < gfx::CompositeGradient::kMaxStops; ++k) {
    const auto& p = a.colorStops[k];
    const auto& q = b.colorStops[k];
    same = same && p.offset == q.offset && p.c0 == q.c0 && p.c1 == q.c1 && p.c2 == q.c2 &&
           p.midpoint == q.midpoint && p.interpolation == q.interpolation;
    const auto& r = a.opacityStops[k];
    const auto& t = b.opacityStops[k];
    same = same && r.offset == t.offset && r.alpha == t.alpha && r.midpoint == t.midpoint &&
           r.interpolation == t.interpolation;
  }
  return same;
}

TEST(OverlayEffect, FillsSharedSlotsAndTheFamilySlotsInOrder) {
  const project::Effect grain = Fx(31, {{L"Blend Mode", 3},
                                        {L"Opacity", 70},
                                        {L"Ramp Source", 1},
                                        {L"Amount", 10},
                                        {L"Size", 11},
                                        {L"Chroma", 12},
                                        {L"Shadows", 13},
                                        {L"Midtones", 14},
                                        {L"Highlights", 15},
                                        {L"Animate", 16},
                                        {L"Seed", 17},
                                        {L"Mix", 40}});
  const gfx::CompositeEffect entry = BuildOverlayEffect(grain, 0, 0, 99);
  EXPECT_EQ(entry.kind, 10u);
  EXPECT_EQ(entry.parameters[0], 0.0f);
  EXPECT_EQ(entry.parameters[1], 3.0f);
  EXPECT_EQ(entry.parameters[2], 70.0f);
  EXPECT_EQ(entry.parameters[3], 1.0f);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(entry.parameters[static_cast<std::size_t>(6 + k)], 10.0f + k);
  EXPECT_EQ(entry.parameters[14], 0.0f);
  EXPECT_EQ(entry.parameters[94], 100.0f);  // the builder never writes the mix
  EXPECT_TRUE(SameGradient(entry.gradient, gfx::CompositeGradient{}));

  // Paper texture (84) and shadow pattern (85) follow the eight older overlays.
  EXPECT_EQ(BuildOverlayEffect(Fx(84, {{L"Seed", 5}}), 0, 0, 1).parameters[0], 8.0f);
  EXPECT_EQ(BuildOverlayEffect(Fx(84, {{L"Seed", 5}}), 0, 0, 1).parameters[12], 5.0f);
  EXPECT_EQ(BuildOverlayEffect(Fx(85, {{L"Sway", 0.5}}), 0, 0, 1).parameters[14], 0.5f);

  // The walk reaches it with the clip id as seed and then applies the mix.
  project::Clip clip;
  clip.id = 99;
  clip.effects = {grain};
  const std::vector<gfx::CompositeEffect> walked =
      BuildLayerEffects(clip, nullptr, 0, 64, 64, 0, 0, nullptr, EffectPreviewFlags{});
  ASSERT_EQ(walked.size(), 1u);
  EXPECT_EQ(walked[0].parameters[4], entry.parameters[4]);
  EXPECT_EQ(walked[0].parameters[94], 40.0f);
}

TEST(OverlayEffect, ClockIsWrappedProgramTimeOrEffectTimeByFamily) {
  const long long wrap = 4096 * kSecond / 1000;
  const long long effectTicks = 3 * kSecond / 2;
  const struct {
    const char* name;
    project::Effect effect;
    bool followsEffectTime;
  } rows[] = {
      {"film grain", Fx(31), false},
      {"bokeh", Fx(34), true},
      {"dust and scratches", Fx(35), true},
      {"light leak, straight", Fx(36, {{L"Shape", 0.9}}), false},
      {"light leak, shaped", Fx(36, {{L"Shape", 2}}), true},
      {"shadow pattern, still", Fx(85, {{L"Sway", 0}}), false},
      {"shadow pattern, swaying", Fx(85, {{L"Sway", 10}}), true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const float atZero = BuildOverlayEffect(row.effect, effectTicks, 0, 1).parameters[5];
    const float atWrap = BuildOverlayEffect(row.effect, effectTicks, wrap, 1).parameters[5];
    const float later = BuildOverlayEffect(row.effect, effectTicks, wrap + kSecond, 1).parameters[5];
    if (row.followsEffectTime) {
      EXPECT_EQ(atZero, 1.5f);
      EXPECT_EQ(later, 1.5f);
    } else {
      EXPECT_EQ(atZero, 0.0f);
      EXPECT_EQ(atWrap, 0.0f);
      EXPECT_EQ(later, 1.0f);
    }
  }
}

TEST(OverlayEffect, SeedDependsOnTimeAndId) {
  const project::Effect grain = Fx(31);
  const float seed = BuildOverlayEffect(grain, 0, kSecond, 5).parameters[4];
  EXPECT_GE(seed, 0.0f);
  EXPECT_LT(seed, 1.0f);
  EXPECT_EQ(BuildOverlayEffect(grain, 7, kSecond, 5).parameters[4], seed);
  EXPECT_NE(BuildOverlayEffect(grain, 0, kSecond + 1, 5).parameters[4], seed);
  EXPECT_NE(BuildOverlayEffect(grain, 0, kSecond, 6).parameters[4], seed);
}

TEST(OverlayEffect, LightLeakMotionSwaysAngleOriginAndOpacity) {
  const auto leak = [](double amount, double period, double breathing) {
    return Fx(36, {{L"Opacity", 80},
                   {L"Angle", 10},
                   {L"Position", 20},
                   {L"Origin X", 30},
                   {L"Origin Y", 40},
                   {L"Motion Amount", amount},
                   {L"Motion Period", period},
                   {L"Motion Phase", 90},
                   {L"Light Breathing", breathing}});
  };
  const gfx::CompositeEffect still = BuildOverlayEffect(leak(0, 2, 0), kSecond / 3, 0, 1);
  EXPECT_EQ(still.parameters[6], 10.0f);
  EXPECT_EQ(still.parameters[7], 20.0f);
  EXPECT_EQ(still.parameters[13], 30.0f);
  EXPECT_EQ(still.parameters[14], 40.0f);
  EXPECT_EQ(still.parameters[2], 80.0f);

  // At time 0 with phase 90 degrees: theta = pi / 2.
  const gfx::CompositeEffect moving = BuildOverlayEffect(leak(100, 2, 100), 0, 0, 1);
  const double theta = std::numbers::pi / 2;
  EXPECT_NEAR(moving.parameters[6], 10 + 12 * std::sin(theta), 1e-5);
  EXPECT_NEAR(moving.parameters[7], 20 + 8 * std::sin(0.7 * theta), 1e-5);
  EXPECT_NEAR(moving.parameters[13], 30 + 6 * std::sin(0.7 * theta), 1e-5);
  EXPECT_NEAR(moving.parameters[14], 40 + 4 * std::sin(0.9 * theta), 1e-5);
  EXPECT_NEAR(moving.parameters[2], 80 * 0.85, 1e-4);

  // A period below 2 s runs as 2 s.
  const long long t = kSecond / 3;
  EXPECT_EQ(BuildOverlayEffect(leak(100, 0, 50), t, 0, 1).parameters,
            BuildOverlayEffect(leak(100, 2, 50), t, 0, 1).parameters);
  EXPECT_NE(BuildOverlayEffect(leak(100, 4, 50), t, 0, 1).parameters,
            BuildOverlayEffect(leak(100, 2, 50), t, 0, 1).parameters);
}

TEST(OverlayEffect, GradientKeepsTheSixteenLowestStopsInStableOrder) {
  project::Effect wash = Fx(37);
  // Twenty stops from 95 down to 0 in steps of 5, plus a second stop at 10.
  project::EffectParam gradient = GradientParam(
      L"Gradient", {95, 90, 85, 80, 75, 70, 65, 60, 55, 50, 45, 40, 35, 30, 25, 20, 15, 10, 5, 0});
  project::GradientColorStop twin = gradient.gradient.colorStops[17];  // offset 10
  twin.id = 100;
  twin.red.constant = 0.75;
  gradient.gradient.colorStops.insert(gradient.gradient.colorStops.begin(), twin);
  gradient.gradient.angle.constant = 30;
  gradient.gradient.repeat = zo::color::GradientRepeat::Mirror;
  gradient.gradient.reverse = true;
  gradient.gradient.dither = false;
  wash.params.push_back(gradient);

  const gfx::CompositeGradient out = BuildOverlayEffect(wash, 0, 0, 1).gradient;
  EXPECT_EQ(out.repeat, 2);
  EXPECT_EQ(out.interpolationSpace, 0);
  EXPECT_TRUE(out.reverse);
  EXPECT_FALSE(out.dither);
  EXPECT_EQ(out.angle, 30.0f);
  ASSERT_EQ(out.colorStopCount, 16);
  ASSERT_EQ(out.opacityStopCount, 16);
  // 0, 5, then the two stops at 10 in list order (the inserted twin first).
  EXPECT_EQ(out.colorStops[0].offset, 0.0f);
  EXPECT_EQ(out.colorStops[1].offset, 0.05f);
  EXPECT_EQ(out.colorStops[2].offset, 0.1f);
  EXPECT_EQ(out.colorStops[2].c0, 0.75f);
  EXPECT_EQ(out.colorStops[3].offset, 0.1f);
  EXPECT_EQ(out.colorStops[3].c0, 0.1f);
  EXPECT_EQ(out.colorStops[15].offset, 0.7f);
  EXPECT_EQ(out.opacityStops[15].offset, 0.75f);
  EXPECT_FLOAT_EQ(out.opacityStops[15].alpha, 0.25f);
  EXPECT_EQ(out.opacityStops[0].alpha, 1.0f);
  for (int k = 1; k < 16; ++k) EXPECT_LE(out.colorStops[k - 1].offset, out.colorStops[k].offset);
}

TEST(OverlayEffect, GradientColoursAreEncodedInTheRampsSpace) {
  project::Effect wash = Fx(37);
  wash.params.push_back(GradientParam(L"Gradient", {50}, zo::color::GradientSpace::Oklab));
  const gfx::CompositeGradient out = BuildOverlayEffect(wash, 0, 0, 1).gradient;
  const zo::color::GradientCoords expected =
      zo::color::EncodeGradientColor(zo::color::GradientSpace::Oklab, 0.5, 0.5, 0.5);
  ASSERT_EQ(out.colorStopCount, 1);
  EXPECT_EQ(out.interpolationSpace, 2);
  EXPECT_FLOAT_EQ(out.colorStops[0].c0, static_cast<float>(expected.c0));
  EXPECT_FLOAT_EQ(out.colorStops[0].c1, static_cast<float>(expected.c1));
  EXPECT_NE(out.colorStops[0].c0, 0.5f);
}

TEST(GeneratedParamView, EvaluatesTheFirstParameterOfThatExactName) {
  const std::vector<project::EffectParam> params = Params({{L"Speed", 3}, {L"Speed", 4}, {L"Detail", 1}});
  const GeneratedParamView view{project::EffectType{46}, &params};
  EXPECT_EQ(view.Evaluate(L"Speed", 0), 3.0);
  EXPECT_EQ(view.Evaluate(L"speed", 0), 0.0);
  EXPECT_EQ(view.Evaluate(L"Missing", 0), 0.0);
  EXPECT_EQ((GeneratedParamView{}).Evaluate(L"Speed", 0), 0.0);
}

project::BackdropInstance Backdrop(int32_t type, std::initializer_list<testing::NamedValue> values) {
  project::BackdropInstance backdrop;
  backdrop.type = project::EffectType{type};
  backdrop.params = Params(values);
  return backdrop;
}

TEST(BackdropEffect, ClockSpeedFreezeAndRampSource) {
  const long long clock = 4 * kSecond;
  const gfx::CompositeEffect frozen = BuildBackdropEffect(Backdrop(46, {{L"Speed", 0}}), 0, clock, 1);
  EXPECT_EQ(frozen.kind, 14u);
  EXPECT_EQ(frozen.parameters[0], 0.0f);
  EXPECT_EQ(frozen.parameters[5], 0.0f);
  EXPECT_EQ(frozen.parameters[95], 1.0f);
  EXPECT_EQ(frozen.parameters[3], 2.0f);  // "Ramp Source" below 0.5
  EXPECT_EQ(frozen.parameters[94], 100.0f);

  const gfx::CompositeEffect half =
      BuildBackdropEffect(Backdrop(126, {{L"Speed", 50}, {L"Ramp Source", 1}}), 0, clock, 1);
  EXPECT_EQ(half.parameters[0], 37.0f);
  EXPECT_EQ(half.parameters[5], 2.0f);
  EXPECT_EQ(half.parameters[95], 0.0f);
  EXPECT_EQ(half.parameters[3], 0.0f);
}

TEST(BackdropEffect, SeedIsFixedPerClipAndBackdrop) {
  const project::BackdropInstance drift = Backdrop(46, {{L"Speed", 100}});
  const float seed = BuildBackdropEffect(drift, 0, 0, 11).parameters[4];
  EXPECT_EQ(BuildBackdropEffect(drift, 5 * kSecond, 9 * kSecond, 11).parameters[4], seed);
  EXPECT_NE(BuildBackdropEffect(drift, 0, 0, 12).parameters[4], seed);
  EXPECT_NE(BuildBackdropEffect(Backdrop(47, {{L"Speed", 100}}), 0, 0, 11).parameters[4], seed);
}

TEST(BackdropEffect, GeneratorSlotsCarryTheCommonAndTheBackdropsOwnControls) {
  const std::initializer_list<testing::NamedValue> common = {
      {L"Scale", 1},       {L"Rotation", 2},    {L"Offset X", 3},      {L"Offset Y", 4},
      {L"Seed", 5},        {L"Detail", 6},      {L"Layout", 7},        {L"Inset", 8},
      {L"Line Weight", 9}, {L"Readout", 10},    {L"Audio Meters", 11}, {L"Meter Activity", 12},
      {L"Quiet Area", 13}, {L"Quiet Size", 14}, {L"Beam Width", 15},   {L"Spread", 16},
      {L"Dust", 17}};
  const struct {
    int32_t type;
    std::vector<float> slots12to17;
  } rows[] = {
      {46, {0, 0, 0, 0, 0, 0}},       // no own controls
      {72, {7, 8, 9, 10, 11, 12}},    // field recorder: six
      {86, {13, 14, 15, 16, 17, 0}},  // lightwell: five
      {171, {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    const gfx::CompositeEffect entry = BuildBackdropEffect(Backdrop(row.type, common), 0, 0, 1);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(entry.parameters[static_cast<std::size_t>(6 + k)], 1.0f + k);
    for (int k = 0; k < 6; ++k)
      EXPECT_EQ(entry.parameters[static_cast<std::size_t>(12 + k)], row.slots12to17[k]);
    EXPECT_EQ(entry.parameters[18], 0.0f);
  }
  PackBackdropGeneratorParameters(Fx(72), 0, nullptr);
}

TEST(BackdropEffect, EffectAndInstanceSourcesGiveTheSameEntry) {
  project::BackdropInstance backdrop = Backdrop(
      89, {{L"Speed", 30}, {L"Opacity", 60}, {L"Blend Mode", 2}, {L"Layers", 4}, {L"Parallax", 0.5}});
  backdrop.params.push_back(GradientParam(L"Gradient", {0, 40, 100}));
  project::Effect effect;
  effect.type = backdrop.type;
  effect.params = backdrop.params;
  const gfx::CompositeEffect a = BuildBackdropEffect(backdrop, kSecond, 3 * kSecond, 8);
  const gfx::CompositeEffect b = BuildBackdropEffect(effect, kSecond, 3 * kSecond, 8);
  EXPECT_EQ(a.parameters, b.parameters);
  EXPECT_TRUE(SameGradient(a.gradient, b.gradient));
  EXPECT_EQ(a.gradient.colorStopCount, 3);
  EXPECT_EQ(a.parameters[1], 2.0f);
  EXPECT_EQ(a.parameters[2], 60.0f);
  EXPECT_EQ(a.parameters[14], 4.0f);
  EXPECT_EQ(a.parameters[16], 0.5f);
}

TEST(ParticleEffect, FillsTheParticleBlockAndSamplesTheColourRamp) {
  std::vector<project::EffectParam> params = Params({{L"Particles", 250.9},
                                                     {L"Emit", 1},
                                                     {L"Emitter", 2},
                                                     {L"Shape", 4},
                                                     {L"Blend Mode", 6},
                                                     {L"Life", 1.5},
                                                     {L"Rotation", 33},
                                                     {L"Spin", 34},
                                                     {L"Spin Variation", 35},
                                                     {L"Align to Motion", 1},
                                                     {L"Stretch", 36},
                                                     {L"Color Variation", 40},
                                                     {L"Opacity", 80}});
  params.push_back(GradientParam(L"Color", {0, 100}));
  const gfx::CompositeEffect entry = BuildParticleEffect(params, 0, 3 * kSecond);
  EXPECT_EQ(entry.kind, 15u);
  EXPECT_EQ(entry.particleCount, 250);
  EXPECT_EQ(entry.particleEmission, 1);
  EXPECT_EQ(entry.particleEmitterShape, 2);
  EXPECT_EQ(entry.particleSpriteShape, 4);
  EXPECT_EQ(entry.particleBlend, 6);
  EXPECT_EQ(entry.particleValues[0], 3.0f);    // time
  EXPECT_EQ(entry.particleValues[1], 1.5f);    // Life
  EXPECT_EQ(entry.particleValues[28], 33.0f);  // Rotation, the last of the 28 settings
  EXPECT_EQ(entry.particleValues[29], 34.0f);
  EXPECT_EQ(entry.particleValues[30], 35.0f);
  EXPECT_EQ(entry.particleValues[31], 1.0f);  // aligned to motion
  EXPECT_EQ(entry.particleValues[32], 36.0f);
  EXPECT_EQ(entry.particleValues[33], 80.0f);
  EXPECT_EQ(entry.particleValues[36], 40.0f);
  for (int slot = 0; slot < gfx::CompositeEffect::kParameterCount; ++slot) {
    EXPECT_EQ(entry.parameters[static_cast<std::size_t>(slot)], slot == 94 ? 100.0f : 0.0f);
  }
  EXPECT_TRUE(SameGradient(entry.gradient, gfx::CompositeGradient{}));

  // A black-to-white ramp whose opacity falls from 1 to 0, sampled at k / 15.
  for (int k = 0; k < 16; ++k) {
    const auto& rgba = entry.particleRamp[static_cast<std::size_t>(k)];
    EXPECT_NEAR(rgba[0], k / 15.0, 1e-5) << k;
    EXPECT_NEAR(rgba[2], k / 15.0, 1e-5) << k;
    EXPECT_NEAR(rgba[3], 1.0 - k / 15.0, 1e-5) << k;
  }

  // The short forms use the evaluation time as the clock.
  EXPECT_EQ(BuildParticleEffect(params, 2 * kSecond).particleValues[0], 2.0f);
  project::Effect effect = Fx(39);
  effect.params = params;
  EXPECT_EQ(BuildParticleEffect(effect, kSecond).particleValues[0], 1.0f);
  EXPECT_EQ(BuildParticleEffect(Params({{L"Align to Motion", 0.2}}), 0).particleValues[31], 0.0f);
}

}  // namespace
}  // namespace rmt::engine
