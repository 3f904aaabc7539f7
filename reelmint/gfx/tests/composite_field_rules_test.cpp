#include "reelmint/gfx/composite_field_rules.h"

#include <gtest/gtest.h>

#include <limits>
#include <type_traits>

namespace rmt::gfx {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

static_assert(std::is_trivially_copyable_v<CompositeEffect>);

CompositeEffect Effect(std::uint32_t kind, int slot, float value) {
  CompositeEffect effect;
  effect.kind = kind;
  effect.parameters[static_cast<std::size_t>(slot)] = value;
  return effect;
}

TEST(CompositeFieldRulesTest, SaturatingConversions) {
  struct Case {
    float value;
    std::int32_t expected;
  };
  const Case cases[] = {{4.4f, 4}, {4.5f, 5}, {-0.5f, 0}, {23.6f, 23}, {kNaN, 0}, {kInf, 23}, {-kInf, 0}, {3e9f, 23}};
  for (const Case& c : cases) EXPECT_EQ(RoundClamped(c.value, 0, 23), c.expected) << c.value;
  EXPECT_EQ(RoundClamped(3e9f, -5, 2147483647), 2147483647);
  EXPECT_EQ(Clamped(kNaN, 0, 1), 0.0f);
  EXPECT_EQ(Clamped(kInf, 0, 1), 1.0f);
}

TEST(CompositeFieldRulesTest, CodesOutOfRangeReadAsDefaults) {
  EXPECT_EQ(TransferCode(CompositeTransfer::kHlg), 5u);
  EXPECT_EQ(TransferCode(static_cast<CompositeTransfer>(6)), 0u);
  EXPECT_EQ(TransferCode(static_cast<CompositeTransfer>(-1)), 0u);
  EXPECT_EQ(PrimariesCode(CompositePrimaries::kDisplayP3), 3u);
  EXPECT_EQ(PrimariesCode(static_cast<CompositePrimaries>(4)), 0u);
  EXPECT_TRUE(BlendsInGamma(CompositeBlendSpace::kGamma));
  EXPECT_FALSE(BlendsInGamma(static_cast<CompositeBlendSpace>(2)));
  const std::pair<std::int32_t, std::int32_t> depths[] = {{-3, 8}, {8, 8}, {9, 8}, {10, 10}, {15, 10}, {16, 16}, {32, 16}};
  for (auto [bits, expected] : depths) EXPECT_EQ(OutputDepth(bits), expected) << bits;
  CompositeLayer layer;
  for (auto [stored, expected] : {std::pair{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}}) {
    layer.resampling = stored;
    EXPECT_EQ(LayerResampling(layer), expected) << stored;
  }
}

TEST(CompositeFieldRulesTest, LayerClamps) {
  CompositeLayer layer;
  layer.revealProgress = 1.4f;
  layer.revealMode = CompositeRevealMode::kWipeFromLeft;
  EXPECT_EQ(RevealProgress(layer), 1.0f);
  layer.revealMode = CompositeRevealMode::kKineticIncoming;  // eased curves overshoot
  EXPECT_EQ(RevealProgress(layer), 1.4f);
  layer.revealProgress = kNaN;
  EXPECT_EQ(RevealProgress(layer), 0.0f);

  EXPECT_EQ(ScaleMagnitude(-2.0f), ScaleMagnitude(2.0f));
  EXPECT_EQ(ScaleMagnitude(0.0f), 0.0001f);
  EXPECT_EQ(ScaleMagnitude(kNaN), 0.0001f);
  EXPECT_EQ(CropFraction(-0.2f), 0.0f);
  EXPECT_EQ(CropFraction(1.5f), 1.0f);
  layer.opacity = kNaN;
  EXPECT_EQ(LayerOpacity(layer), 0.0f);  // skipped, never drawn with NaN

  layer.solid = true;
  layer.sourceWidth = 0;
  layer.sourceHeight = 10;
  EXPECT_TRUE(SolidCoversOutput(layer));
  layer.sourceWidth = 10;
  EXPECT_FALSE(SolidCoversOutput(layer));
}

TEST(CompositeFieldRulesTest, CountsAreClampedBeforeIndexing) {
  CompositeLayer layer;
  layer.sourceWidth = 64;
  layer.sourceHeight = 32;
  int marker = 0;
  for (auto& sample : layer.temporalSamples) sample.texture = &marker;
  layer.temporalSampleCount = 20;
  EXPECT_EQ(TemporalSampleCount(layer), 16);
  EXPECT_TRUE(TemporalSampleUsable(layer, 15, 64, 32));
  EXPECT_FALSE(TemporalSampleUsable(layer, 16, 64, 32));
  EXPECT_FALSE(TemporalSampleUsable(layer, 3, 64, 33));  // another size is skipped
  layer.temporalSamples[2].texture = nullptr;
  EXPECT_FALSE(TemporalSampleUsable(layer, 2, 64, 32));
  layer.temporalSampleCount = -4;
  EXPECT_EQ(TemporalSampleCount(layer), 0);
  EXPECT_FALSE(TemporalSampleUsable(layer, 0, 64, 32));

  layer.generatedPlateCount = 9;
  EXPECT_EQ(GeneratedPlateCount(layer), 4);
  layer.generatedPlateCount = -1;
  EXPECT_EQ(GeneratedPlateCount(layer), 0);

  CompositeEffect particles;
  particles.particleCount = 100000;
  EXPECT_EQ(ParticleCount(particles), 4000);
  particles.particleCount = -3;
  EXPECT_EQ(ParticleCount(particles), 0);
  EXPECT_EQ(NonNegative(-7), 0);
  EXPECT_TRUE(ParticleBlendIsAdditive(12));
  EXPECT_FALSE(ParticleBlendIsAdditive(1));
}

TEST(CompositeFieldRulesTest, EffectSlotsTheCompositorReads) {
  EXPECT_TRUE(EffectNeedsFilmTexture(Effect(effect_kind::kOverlay, 0, 4.4f)));
  EXPECT_FALSE(EffectNeedsFilmTexture(Effect(effect_kind::kOverlay, 0, 4.6f)));
  EXPECT_TRUE(EffectNeedsFilmTexture(Effect(effect_kind::kOverlay, 0, -3.0f)));  // clamps to 0
  EXPECT_TRUE(EffectNeedsFilmTexture(Effect(effect_kind::kOverlay, 0, kNaN)));
  EXPECT_TRUE(EffectNeedsFilmTexture(Effect(effect_kind::kOverlay, 0, kInf)));
  EXPECT_FALSE(EffectNeedsFilmTexture(Effect(effect_kind::kLook, 0, 0.0f)));
  EXPECT_TRUE(EffectNeedsFilmTexture(Effect(effect_kind::kTape, 0, 7.0f)));
  EXPECT_EQ(OverlayVariant(Effect(effect_kind::kOverlay, 0, 99.0f)), 23);

  EXPECT_EQ(BackdropPlateResolution(Effect(effect_kind::kBackdrop, 11, 3.2f)), 3);
  EXPECT_EQ(BackdropPlateResolution(Effect(effect_kind::kBackdrop, 11, kNaN)), 0);
  EXPECT_EQ(BackdropStyle(Effect(effect_kind::kBackdrop, 0, 1e30f)), 82);
  EXPECT_FALSE(BackdropStartsSegment(Effect(effect_kind::kBackdrop, 0, 36.9f)));
  EXPECT_TRUE(BackdropStartsSegment(Effect(effect_kind::kBackdrop, 0, 37.0f)));
  EXPECT_TRUE(BackdropStartsSegment(Effect(effect_kind::kBackdrop, 0, 82.0f)));
  EXPECT_FALSE(BackdropStartsSegment(Effect(effect_kind::kBackdrop, 0, 82.1f)));
  EXPECT_TRUE(BackdropIsLineArtOverlay(Effect(effect_kind::kBackdrop, 0, 29.9f)));
  EXPECT_FALSE(BackdropIsLineArtOverlay(Effect(effect_kind::kBackdrop, 0, 23.9f)));
  EXPECT_FALSE(BackdropIsLineArtOverlay(Effect(effect_kind::kBackdrop, 0, kNaN)));
  EXPECT_TRUE(BackdropIsHeld(Effect(effect_kind::kBackdrop, 95, 0.5f)));
  EXPECT_FALSE(BackdropIsHeld(Effect(effect_kind::kBackdrop, 95, 0.49f)));
}

}  // namespace
}  // namespace rmt::gfx
