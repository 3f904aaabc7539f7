#include "reelmint/engine/layer_effect_stack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "reelmint/engine/program_frame_plan.h"
#include "reelmint/engine/tests/effect_stack_fixtures.h"
#include "reelmint/project/clip.h"
#include "reelmint/project/media_item.h"
#include "zo/core/look_image.h"
#include "zo/core/look_params.h"
#include "zo/core/look_payload.h"
#include "zo/core/tick_time.h"

namespace rmt::engine {
namespace {

using testing::Fx;
using testing::GradientParam;
using testing::Param;

constexpr long long kSecond = zo::kTicksPerSecond;
constexpr long long kEffectTicks = 2 * kSecond;
constexpr long long kProgramTicks = 5 * kSecond;

project::Clip ClipWith(std::vector<project::Effect> effects, uint64_t id = 7) {
  project::Clip clip;
  clip.id = id;
  clip.effects = std::move(effects);
  return clip;
}

std::vector<gfx::CompositeEffect> Walk(const project::Clip& clip, const project::Effect* override = nullptr,
                                       EffectPreviewFlags flags = {},
                                       long long programTicks = kProgramTicks) {
  return BuildLayerEffects(clip, nullptr, 0, 1920, 1080, kEffectTicks, programTicks, override, flags);
}

std::vector<uint32_t> Kinds(const std::vector<gfx::CompositeEffect>& entries) {
  std::vector<uint32_t> kinds;
  for (const gfx::CompositeEffect& entry : entries) kinds.push_back(entry.kind);
  return kinds;
}

struct FamilyRow {
  const char* name;
  project::Effect effect;
  uint32_t kind;
  std::vector<std::pair<int, float>> slots;  // slots not listed must be 0 (mix 100)
};

TEST(LayerEffectStack, EachFamilyLandsItsParametersInItsSlots) {
  project::Effect aperture = Fx(
      123,
      {{L"Shape", 2.7}, {L"Bars", 0.5}, {L"Aspect", 1.5}, {L"Amount", 40}, {L"Softness", 3}, {L"Center", 9}});
  aperture.params.push_back(GradientParam(L"Bar Color", {0, 100}));

  const std::vector<FamilyRow> rows = {
      {"transform",
       Fx(0, {{L"Position X", 1}, {L"Position Y", 2}, {L"Scale", 3}, {L"Rotation", 4}, {L"Opacity", 5}}),
       0,
       {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
      {"blur", Fx(1, {{L"Radius", 12}, {L"Extend Edges", 1}}), 1, {{0, 12}, {1, 1}}},
      {"brightness", Fx(2, {{L"Brightness", -3}, {L"Contrast", 4}}), 2, {{0, -3}, {1, 4}}},
      {"colour balance",
       Fx(3, {{L"Exposure", 1}, {L"Contrast", 2}, {L"Saturation", 3}, {L"Temperature", 4}, {L"Tint", 5}}),
       3,
       {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
      {"luma key",
       Fx(4, {{L"Threshold", 30}, {L"Softness", 4}, {L"Choke", 6}, {L"View", 2}}),
       4,
       {{0, 30}, {1, 4}, {4, 6}}},
      {"chroma key",
       Fx(5,
          {{L"Hue", 120}, {L"Tolerance", 2}, {L"Softness", 3}, {L"Despill", 4}, {L"Choke", 5}, {L"View", 1}}),
       5,
       {{0, 120}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
      {"drop shadow",
       Fx(6, {{L"Distance", 8}, {L"Direction", 135}, {L"Softness", 3}, {L"Opacity", 60}}),
       6,
       {{0, 8}, {1, 135}, {2, 3}, {3, 60}}},
      {"sharpen", Fx(7, {{L"Amount", 33}}), 7, {{0, 33}}},
      {"creative paintDrip",
       Fx(21, {{L"Intensity", 1}, {L"Scale", 2}, {L"Speed", 3}, {L"Chaos", 4}, {L"Hue", 5}, {L"Mix", 60}}),
       9,
       {{0, 2}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 0.904f}, {94, 60}}},
      {"tape oldFilm",
       Fx(14, {{L"Amount", 9}, {L"Grain", 1}, {L"Flicker", 2}, {L"Specks", 3}, {L"Speed", 50}, {L"Mix", 80}}),
       11,
       {{0, 1}, {1, 9}, {2, 1}, {3, 2}, {4, 3}, {5, 50}, {6, 0.452f}, {94, 80}}},
      {"post posterize (still)",
       Fx(94, {{L"Amount", 70}, {L"Levels", 6}, {L"Dither", 1}, {L"Mix", 100}}),
       18,
       {{0, 70}, {1, 6}, {2, 1}}},
      {"post heatDistortion (animated)",
       Fx(114, {{L"Amount", 50}, {L"Size", 1}, {L"Speed", 2}, {L"Direction", 3}, {L"Strength", 4}}),
       38,
       {{0, 50}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {6, 5.0f}, {94, 0}}},
      {"lens mist",
       Fx(81, {{L"Amount", 20}, {L"Size", 1}, {L"Threshold", 2}, {L"Lift", 3}, {L"Warmth", 4}, {L"Mix", 50}}),
       16,
       {{0, 2}, {1, 20}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {94, 50}}},
      {"aperture",
       aperture,
       47,
       {{0, 6}, {1, 1.5f}, {2, 40}, {3, 3}, {4, 9}, {5, 0.5f}, {6, 0.5f}, {7, 0.5f}}},
      {"analog tv",
       Fx(124, {{L"System", 1}, {L"Vignette", 14}, {L"Mix", 70}}),
       48,
       {{0, 1}, {14, 14}, {15, 5.0f}, {94, 70}}},
      {"receiver",
       Fx(173, {{L"Signal", 1}, {L"Dropout Fix", 16}, {L"Mix", 70}}),
       50,
       {{0, 1}, {16, 16}, {17, 5.0f}, {94, 70}}},
      {"chromatic zoom",
       Fx(174, {{L"Amount", 1}, {L"Vibrance", 7}, {L"Mix", 70}}),
       51,
       {{0, 1}, {7, 7}, {8, 5.0f}, {94, 70}}},
      {"picture tube",
       Fx(175, {{L"Curve", 1}, {L"Vignette", 7}, {L"Mix", 70}}),
       52,
       {{0, 1}, {7, 7}, {8, 5.0f}, {94, 70}}},
      {"swirl bokeh", Fx(176, {{L"Size", 1}, {L"Fringe", 9}, {L"Mix", 70}}), 53, {{0, 1}, {9, 9}, {94, 70}}},
      {"music visualization", Fx(40), 13, {}},
  };

  for (const FamilyRow& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<gfx::CompositeEffect> entries = Walk(ClipWith({row.effect}));
    ASSERT_EQ(entries.size(), 1u);
    const gfx::CompositeEffect& entry = entries[0];
    EXPECT_EQ(entry.kind, row.kind);
    std::vector<float> expected(gfx::CompositeEffect::kParameterCount, 0.0f);
    expected[gfx::CompositeEffect::kMixSlot] = 100.0f;
    for (const auto& [slot, value] : row.slots) expected[static_cast<std::size_t>(slot)] = value;
    for (int slot = 0; slot < gfx::CompositeEffect::kParameterCount; ++slot) {
      EXPECT_NEAR(entry.parameters[static_cast<std::size_t>(slot)], expected[static_cast<std::size_t>(slot)],
                  1e-5)
          << "slot " << slot;
    }
    EXPECT_EQ(entry.particleCount, 0);
    EXPECT_EQ(entry.gradient.colorStopCount, 0);
  }
}

TEST(LayerEffectStack, ParametersAreReadAtTheEffectTimeClocksRunOnProgramTime) {
  // Every family reads its curves at the effect time (2 s), never at the
  // program time (5 s) that drives its clock.
  const auto keyed = [](int32_t type, const wchar_t* name) {
    project::Effect effect = Fx(type, {{name, 0}, {L"Mix", 0}});
    for (project::EffectParam& param : effect.params) {
      param.value.SetKey(0, 0.0, zo::Interpolation::Linear);
      param.value.SetKey(4 * kSecond, 100.0, zo::Interpolation::Linear);
    }
    return effect;
  };
  const struct {
    int32_t type;
    const wchar_t* name;
    int slot;
  } rows[] = {{0, L"Scale", 2},   {21, L"Intensity", 1}, {14, L"Amount", 1},  {100, L"Amount", 0},
              {81, L"Amount", 1}, {124, L"Signal", 1},   {31, L"Opacity", 2}, {172, L"Warmth", 5}};
  for (const auto& row : rows) {
    const std::vector<gfx::CompositeEffect> entries = Walk(ClipWith({keyed(row.type, row.name)}));
    ASSERT_EQ(entries.size(), 1u) << row.type;
    EXPECT_FLOAT_EQ(entries[0].parameters[static_cast<std::size_t>(row.slot)], 50.0f) << row.type;
    EXPECT_FLOAT_EQ(entries[0].parameters[94], 50.0f) << row.type;
  }
}

TEST(LayerEffectStack, SkipsEffectsOtherStagesHandleAndKeepsListOrder) {
  project::Effect disabled = Fx(1);
  disabled.enabled = false;
  const project::Clip clip = ClipWith({
      Fx(7),     // sharpen
      disabled,  // disabled blur
      Fx(42),    // audio gain
      Fx(41),    // border (placement)
      Fx(2),     // brightness
      Fx(78),    // follow (placement)
      Fx(123),   // aperture: a placement unit but drawn
      Fx(9),     // slow shutter, stepRate, frame hold: time effects
      Fx(10),
      Fx(11),
      Fx(39),   // particle system: a generated layer
      Fx(46),   // a backdrop
      Fx(70),   // cutout
      Fx(177),  // no such type
      Fx(3),
  });
  EXPECT_EQ(Kinds(Walk(clip)), (std::vector<uint32_t>{7, 2, 47, 3}));
}

TEST(LayerEffectStack, HiddenEffectIdLeavesOutOnlyThatEffect) {
  const project::Clip clip = ClipWith({Fx(1, {}, 0), Fx(2, {}, 5), Fx(3, {}, 6)});
  EXPECT_EQ(Kinds(Walk(clip, nullptr, {false, 5})), (std::vector<uint32_t>{1, 3}));
  // An id of 0 hides nothing, not even an effect whose id is 0.
  EXPECT_EQ(Kinds(Walk(clip, nullptr, {false, 0})), (std::vector<uint32_t>{1, 2, 3}));
}

TEST(LayerEffectStack, OverrideLookTakesThePlaceOfTheClipsLookOthersAreAppended) {
  const project::Clip clip = ClipWith({Fx(18, {}, 1), Fx(1), Fx(18, {}, 2)});
  const project::Effect look = Fx(18, {{L"Mix", 25}}, 9);
  std::vector<gfx::CompositeEffect> entries = Walk(clip, &look);
  ASSERT_EQ(Kinds(entries), (std::vector<uint32_t>{8, 1, 8}));
  EXPECT_EQ(entries[0].parameters[94], 25.0f);
  EXPECT_EQ(entries[2].parameters[94], 100.0f);

  const project::Effect sharpen = Fx(7);
  EXPECT_EQ(Kinds(Walk(clip, &sharpen)), (std::vector<uint32_t>{8, 1, 8, 7}));
  EXPECT_EQ(Kinds(Walk(ClipWith({Fx(1)}), &look)), (std::vector<uint32_t>{1, 8}));

  const project::Effect gain = Fx(42);
  const project::Effect border = Fx(41);
  EXPECT_EQ(Kinds(Walk(clip, &gain)), (std::vector<uint32_t>{8, 1, 8}));
  EXPECT_EQ(Kinds(Walk(clip, &border)), (std::vector<uint32_t>{8, 1, 8}));
  // The clip itself is untouched.
  EXPECT_EQ(clip.effects.size(), 3u);
}

TEST(LayerEffectStack, MixIsClampedAndOnlyReplacedWhenTheEffectHasOne) {
  const struct {
    project::Effect effect;
    float mix;
  } rows[] = {
      {Fx(7, {{L"Mix", 150}}), 100.0f},  {Fx(7, {{L"Mix", -5}}), 0.0f},
      {Fx(7, {{L"Mix", 42.5}}), 42.5f},  {Fx(123, {{L"Shape", 1}}), 100.0f},  // the aperture writes no mix
      {Fx(21, {{L"Mix", 250}}), 100.0f},  // replaces the family's own value
  };
  for (const auto& row : rows) {
    const std::vector<gfx::CompositeEffect> entries = Walk(ClipWith({row.effect}));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].parameters[94], row.mix);
  }
}

TEST(LayerEffectStack, OnlyTheFirstEnabledTimecodeIsDrawnInItsBox) {
  project::Effect off = Fx(12, {{L"Position", 0}, {L"Size", 5}});
  off.enabled = false;
  const project::Effect first = Fx(12, {{L"Position", 4.4}, {L"Size", 5}, {L"Opacity", 80}});
  const project::Effect second = Fx(12, {{L"Position", 0}, {L"Size", 5}, {L"Opacity", 10}});
  const project::Clip clip = ClipWith({off, first, Fx(1), second});

  const std::vector<gfx::CompositeEffect> entries = Walk(clip);
  ASSERT_EQ(Kinds(entries), (std::vector<uint32_t>{12, 1}));
  // Bottom centre of 1920 x 1080 at 5 %: text 54 px, box 437.4 x 102.6, margin 27.
  EXPECT_NEAR(entries[0].parameters[0], 741.3f, 1e-3);
  EXPECT_NEAR(entries[0].parameters[1], 950.4f, 1e-3);
  EXPECT_NEAR(entries[0].parameters[2], 437.4f, 1e-3);
  EXPECT_NEAR(entries[0].parameters[3], 102.6f, 1e-3);
  EXPECT_EQ(entries[0].parameters[4], 80.0f);

  EXPECT_EQ(Kinds(Walk(clip, &second)), (std::vector<uint32_t>{12, 1}));

  // Corner 2 (top right) on a frame narrower than the box: the left edge
  // stops at 0. A size above 20 % counts as 20 %.
  const std::vector<gfx::CompositeEffect> narrow = BuildLayerEffects(
      ClipWith({Fx(12, {{L"Position", 2}, {L"Size", 90}})}), nullptr, 0, 10, 1000, 0, 0, nullptr, {});
  ASSERT_EQ(narrow.size(), 1u);
  EXPECT_EQ(narrow[0].parameters[0], 0.0f);
  EXPECT_NEAR(narrow[0].parameters[1], 0.25f, 1e-6);
  EXPECT_NEAR(narrow[0].parameters[3], 380.0f, 1e-3);
}

TEST(LayerEffectStack, GeneratedPlatesTakeTheFirstFourSlots) {
  project::Effect disabled = Fx(40);
  disabled.enabled = false;
  const project::Clip clip = ClipWith({Fx(125), disabled, Fx(40), Fx(1), Fx(40), Fx(125), Fx(40)});
  const std::vector<gfx::CompositeEffect> entries = Walk(clip);
  ASSERT_EQ(Kinds(entries), (std::vector<uint32_t>{13, 13, 1, 13, 13}));
  EXPECT_EQ(entries[0].parameters[0], 0.0f);
  EXPECT_EQ(entries[1].parameters[0], 1.0f);
  EXPECT_EQ(entries[3].parameters[0], 2.0f);
  EXPECT_EQ(entries[4].parameters[0], 3.0f);
}

TEST(LayerEffectStack, TheStackIsNotCapped) {
  // The compositor refuses stacks above 512 entries; the builder hands on
  // every entry so that the refusal is seen rather than a silently cut stack.
  const project::Clip clip = ClipWith(std::vector<project::Effect>(600, Fx(7)));
  EXPECT_EQ(Walk(clip).size(), 600u);
}

TEST(LayerEffectStack, KeyersShowTheirViewOnlyWhenThePreviewAsks) {
  const project::Clip clip =
      ClipWith({Fx(4, {{L"Choke", 3}, {L"View", 2}}), Fx(5, {{L"Choke", -4}, {L"View", 1}})});
  const std::vector<gfx::CompositeEffect> plain = Walk(clip);
  const std::vector<gfx::CompositeEffect> preview = Walk(clip, nullptr, {true, 0});
  ASSERT_EQ(plain.size(), 2u);
  ASSERT_EQ(preview.size(), 2u);
  EXPECT_EQ(plain[0].parameters[4], 3.0f);
  EXPECT_EQ(plain[0].parameters[5], 0.0f);
  EXPECT_EQ(plain[1].parameters[5], 0.0f);
  EXPECT_EQ(preview[0].parameters[5], 2.0f);
  EXPECT_EQ(preview[1].parameters[4], -4.0f);
  EXPECT_EQ(preview[1].parameters[5], 1.0f);

  gfx::CompositeEffect untouched = DefaultCompositeEffect();
  WriteKeyerPreviewSlots(clip.effects[0], 0, {true, 0}, nullptr);
  WriteKeyerPreviewSlots(clip.effects[0], 0, {true, 0}, &untouched);
  EXPECT_EQ(untouched.parameters[5], 2.0f);
}

TEST(LayerEffectStack, RunningClocksWrapEvery4096MillisecondsKeepingTheSign) {
  const project::Effect creative = Fx(19);
  EXPECT_NEAR(BuildCreativeEffect(creative, 0, 5 * kSecond).parameters[6], 0.904f, 1e-6);
  EXPECT_NEAR(BuildCreativeEffect(creative, 0, -5 * kSecond).parameters[6], -0.904f, 1e-6);
  EXPECT_EQ(BuildCreativeEffect(creative, 0, 4096 * kSecond / 1000).parameters[6], 0.0f);

  EXPECT_EQ(BuildTapeEffect(Fx(13, {{L"Speed", -50}}), 0, 5 * kSecond).parameters[6], 0.0f);
  EXPECT_NEAR(BuildTapeEffect(Fx(13, {{L"Speed", 200}}), 0, 5 * kSecond).parameters[6], 1.808f, 1e-5);

  // Looks carry the wrapped clock in milliseconds.
  EXPECT_EQ(BuildLookEffect(Fx(18), 0, 1, 5 * kSecond).parameters[89], 904.0f);
  EXPECT_EQ(BuildLookEffect(Fx(18), 0, 1, -5 * kSecond).parameters[89], -904.0f);
}

TEST(LayerEffectStack, TapeAndLensKnobsFollowTheFamilyIndex) {
  const gfx::CompositeEffect toy =
      BuildTapeEffect(Fx(17, {{L"Fringe", 1}, {L"Vignette", 2}, {L"Punch", 3}, {L"Tracking", 9}}), 0, 0);
  EXPECT_EQ(toy.parameters[0], 4.0f);
  EXPECT_EQ(toy.parameters[2], 1.0f);
  EXPECT_EQ(toy.parameters[3], 2.0f);
  EXPECT_EQ(toy.parameters[4], 3.0f);

  const gfx::CompositeEffect tilt = BuildLensEffect(
      Fx(83, {{L"Position", 1}, {L"Focus Width", 2}, {L"Angle", 3}, {L"Falloff", 4}, {L"Length", 9}}), 0);
  EXPECT_EQ(tilt.parameters[0], 4.0f);
  EXPECT_EQ(tilt.parameters[2], 1.0f);
  EXPECT_EQ(tilt.parameters[5], 4.0f);
}

TEST(LayerEffectStack, FilmEmulationDefaultsClampsAndRounds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const gfx::CompositeEffect entry =
      BuildFilmEmulationEffect(Fx(172, {{L"Gamma", 0},
                                        {L"Response", nan},
                                        {L"Process", 1.5},
                                        {L"Exposure", 9},
                                        {L"Texture Seed", 70000.4},
                                        {L"Lift", 0.1},
                                        {L"Tone", 2.49},
                                        {L"Grain", std::numeric_limits<double>::infinity()}}),
                               0, 0);
  EXPECT_EQ(entry.kind, 49u);
  EXPECT_EQ(entry.parameters[10], 0.25f);  // Gamma raised to its minimum
  EXPECT_EQ(entry.parameters[1], 3.0f);    // NaN Response takes its default
  EXPECT_EQ(entry.parameters[0], 2.0f);    // Process rounded half up
  EXPECT_EQ(entry.parameters[4], 6.0f);    // Exposure clamped
  EXPECT_EQ(entry.parameters[22], 65535.0f);
  EXPECT_EQ(entry.parameters[9], 0.1f);
  EXPECT_EQ(entry.parameters[2], 2.0f);
  EXPECT_EQ(entry.parameters[13], 1.0f);  // infinite Grain takes its default
  // Missing parameters read 0 and are clamped, not defaulted.
  EXPECT_EQ(entry.parameters[7], 0.0f);   // Contrast
  EXPECT_EQ(entry.parameters[94], 0.0f);  // Mix

  const long long frame = 10'584'000'000LL;
  EXPECT_EQ(BuildFilmEmulationEffect(Fx(172), 0, 3 * frame + 5).parameters[23], 3.0f);
  EXPECT_EQ(BuildFilmEmulationEffect(Fx(172), 0, 65537 * frame).parameters[23], 1.0f);
}

TEST(LayerEffectStack, LookFillsItsPayloadSeedAndPyramidFlag) {
  const zo::look::LookParamDesc& row = zo::look::kLookParams[3];
  const project::Effect look = Fx(18, {{row.key, 1234.5}});
  const gfx::CompositeEffect entry = BuildLookEffect(look, 0, 42, kProgramTicks);
  EXPECT_EQ(entry.kind, 8u);
  EXPECT_EQ(entry.parameters[static_cast<std::size_t>(row.slot)], 1234.5f);
  EXPECT_EQ(entry.parameters[94], 100.0f);

  // The seed is a fraction fixed by clip and time.
  const float seed = entry.parameters[88];
  EXPECT_GE(seed, 0.0f);
  EXPECT_LT(seed, 1.0f);
  EXPECT_EQ(BuildLookEffect(look, 0, 42, kProgramTicks).parameters[88], seed);
  EXPECT_NE(BuildLookEffect(look, 0, 43, kProgramTicks).parameters[88], seed);
  EXPECT_NE(BuildLookEffect(look, 0, 42, kProgramTicks + 1).parameters[88], seed);

  // The pyramid flag follows the payload the entry carries, defaults and all.
  project::Effect defaults = Fx(18);
  for (const zo::look::LookParamDesc& desc : zo::look::kLookParams) {
    defaults.params.push_back(Param(desc.key, desc.defaultValue));
  }
  for (const project::Effect* effect : std::vector<const project::Effect*>{&look, &defaults}) {
    const gfx::CompositeEffect built = BuildLookEffect(*effect, 0, 1, 0);
    zo::look::LookPayload payload;
    std::copy(built.parameters.begin(), built.parameters.end(), payload.slots.begin());
    EXPECT_EQ(built.parameters[90], zo::look::LookNeedsPyramid(payload) ? 1.0f : 0.0f);
  }
}

TEST(LayerEffectStack, StabilizeWithoutUsableAnalysisIsAPlainZoom) {
  const project::Effect stabilize = Fx(8, {{L"Zoom", 110}, {L"Strength", 100}, {L"Smoothness", 50}});
  project::MediaItem stale;
  stale.identityHigh = 1;
  stale.identityLow = 2;
  stale.stabilization.emplace();
  stale.stabilization->identityHigh = 3;
  stale.stabilization->identityLow = 4;
  stale.stabilization->samples = std::make_shared<const std::vector<project::StabilizationSample>>(
      10, project::StabilizationSample{5, 5, 0, 0, 1});
  project::MediaItem empty;
  empty.stabilization.emplace();

  for (const project::MediaItem* item : std::vector<const project::MediaItem*>{nullptr, &empty, &stale}) {
    const std::vector<gfx::CompositeEffect> entries =
        BuildLayerEffects(ClipWith({stabilize}), item, kSecond, 1920, 1080, 0, 0, nullptr, {});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, 0u);
    EXPECT_EQ(entries[0].parameters[0], 0.0f);
    EXPECT_EQ(entries[0].parameters[1], 0.0f);
    EXPECT_EQ(entries[0].parameters[2], 110.0f);
    EXPECT_EQ(entries[0].parameters[3], 0.0f);
    EXPECT_EQ(entries[0].parameters[4], 100.0f);
  }
}

}  // namespace
}  // namespace rmt::engine

namespace rmt::engine {
namespace {

struct CorrectionCall {
  uint64_t mediaId = 0;
  double smoothness = 0;
  long long sourceTicks = 0;
  double strength = 0;
  int count = 0;
};
CorrectionCall gLastCorrection;

std::pair<float, float> RecordingCorrection(const project::MediaItem& item, double smoothness,
                                            long long sourceTicks, double strength) {
  gLastCorrection = {item.id, smoothness, sourceTicks, strength, gLastCorrection.count + 1};
  return {0.25f, -0.5f};
}

TEST(LayerEffectStack, StabilizeOffsetsTheLayerByTheCorrectionInPixels) {
  project::MediaItem item;
  item.id = 4242;
  item.stabilization.emplace();
  item.stabilization->samples =
      std::make_shared<const std::vector<project::StabilizationSample>>(4, project::StabilizationSample{});
  const project::Effect stabilize = Fx(8, {{L"Zoom", 105}, {L"Strength", 50}, {L"Smoothness", 40}});

  gLastCorrection = {};
  SetStabilizationCorrectionSource(&RecordingCorrection);
  const std::vector<gfx::CompositeEffect> entries =
      BuildLayerEffects(ClipWith({stabilize}), &item, 777, 1920, 1080, 0, 0, nullptr, {});
  project::MediaItem stale = item;
  stale.identityHigh = 1;
  stale.stabilization->identityHigh = 2;
  BuildLayerEffects(ClipWith({stabilize}), &stale, 777, 1920, 1080, 0, 0, nullptr, {});
  SetStabilizationCorrectionSource(nullptr);

  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].parameters[0], 480.0f);
  EXPECT_EQ(entries[0].parameters[1], -540.0f);
  EXPECT_EQ(entries[0].parameters[2], 105.0f);
  EXPECT_EQ(entries[0].parameters[4], 100.0f);
  EXPECT_EQ(gLastCorrection.count, 1);  // never asked for the stale analysis
  EXPECT_EQ(gLastCorrection.mediaId, 4242u);
  EXPECT_DOUBLE_EQ(gLastCorrection.smoothness, 0.4);
  EXPECT_EQ(gLastCorrection.sourceTicks, 777);
  EXPECT_DOUBLE_EQ(gLastCorrection.strength, 0.5);
}

}  // namespace
}  // namespace rmt::engine
