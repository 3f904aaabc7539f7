#include "zo/core/look_balance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "look_test_util.h"

namespace zo::look {
namespace {

using looktest::Flat;

const LookBalanceTargets kEditorTargets = {0.45f, 0.8f, -20.0f, 60.0f, 3.0f};

// A 64 x 36 scene: a horizontal tone ramp times a per-channel cast.
LookImage Scene(float red, float green, float blue, float scale = 1.0f) {
  LookImage image = Flat(64, 36, {0, 0, 0});
  for (uint32_t y = 0; y < 36; ++y) {
    for (uint32_t x = 0; x < 64; ++x) {
      const float level = scale * std::pow((x + 0.5f) / 64.0f, 2.2f) * (0.6f + 0.4f * y / 35.0f);
      float* p = &image.pixels[(y * 64 + x) * 3];
      p[0] = level * red;
      p[1] = level * green;
      p[2] = level * blue;
    }
  }
  return image;
}

TEST(LookBalanceTest, FramesWithoutAPicture) {
  LookImage shortFrame = Flat(4, 4, {0.5f, 0.5f, 0.5f});
  shortFrame.pixels.resize(47);
  for (const LookImage& frame : {LookImage{}, Flat(0, 4, {}), Flat(4, 0, {}), shortFrame}) {
    const LookBalanceResult r = SolveLookBalance(frame, kEditorTargets);
    EXPECT_FALSE(r.solved);
    EXPECT_EQ(r.renders, 0);
    ASSERT_NE(r.error, nullptr);
    EXPECT_EQ(std::string(r.error), "The frame has no picture to balance.");
  }
}

TEST(LookBalanceTest, TooDarkAndTooBright) {
  const LookBalanceResult black = SolveLookBalance(Flat(16, 9, {0, 0, 0}), kEditorTargets);
  EXPECT_EQ(black.renders, 1);
  ASSERT_NE(black.error, nullptr);
  EXPECT_EQ(std::string(black.error),
            "The frame at the playhead is too dark to balance. Move the playhead to a lit frame and try again.");
  // Dark even though the 2nd percentile is 0: the 98th is below 0.04.
  const LookBalanceResult dim = SolveLookBalance(Scene(1, 1, 1, 0.002f), kEditorTargets);
  EXPECT_FALSE(dim.solved);
  EXPECT_LT(dim.rangeBefore, 0.04f);
  ASSERT_NE(dim.error, nullptr);

  const LookBalanceResult white = SolveLookBalance(Flat(16, 9, {1, 1, 1}), kEditorTargets);
  EXPECT_EQ(white.renders, 1);
  EXPECT_FLOAT_EQ(white.midtoneBefore, 1.0f);
  ASSERT_NE(white.error, nullptr);
  EXPECT_EQ(std::string(white.error),
            "The frame at the playhead is too bright to balance. Move the playhead to a frame with detail and "
            "try again.");
}

TEST(LookBalanceTest, NeutralFrameKeepsZeroCastAndUsesTheBudget) {
  const LookBalanceResult r = SolveLookBalance(Scene(1, 1, 1, 0.25f), kEditorTargets);
  ASSERT_TRUE(r.solved);
  EXPECT_EQ(r.error, nullptr);
  EXPECT_EQ(r.renders, 12);
  EXPECT_EQ(r.temperature, 0.0f);
  EXPECT_EQ(r.tint, 0.0f);
  EXPECT_EQ(r.warmthAfter, 0.0f);
  // The tones move toward the targets.
  EXPECT_GT(std::fabs(r.midtoneBefore - 0.45f), 0.1f);
  EXPECT_LT(std::fabs(r.midtoneAfter - 0.45f), 0.02f);
  EXPECT_GT(r.exposure, 0.5f);
  EXPECT_GE(r.exposure, -3.0f);
  EXPECT_LE(r.exposure, 3.0f);
  EXPECT_GE(r.contrast, -20.0f);
  EXPECT_LE(r.contrast, 60.0f);
}

TEST(LookBalanceTest, WarmCastIsCooled) {
  const LookBalanceResult r = SolveLookBalance(Scene(1.3f, 1.0f, 0.7f), kEditorTargets);
  ASSERT_TRUE(r.solved);
  EXPECT_GT(r.warmthBefore, 0.05f);
  EXPECT_LT(r.temperature, 0.0f);
  EXPECT_LT(std::fabs(r.warmthAfter), r.warmthBefore / 4);
}

TEST(LookBalanceTest, LimitsHoldTheirControls) {
  const LookBalanceTargets fixed = {0.45f, 0.8f, 0.0f, 0.0f, 0.0f};
  const LookBalanceResult r = SolveLookBalance(Scene(1.1f, 1, 0.9f, 0.3f), fixed);
  ASSERT_TRUE(r.solved);
  EXPECT_EQ(r.exposure, 0.0f);
  EXPECT_EQ(r.contrast, 0.0f);
  EXPECT_EQ(r.renders, 12);
  // NaN and inverted bounds stay defined: the values keep inside the table.
  const LookBalanceTargets odd = {0.45f, 0.8f, 30.0f, -30.0f, std::nanf("")};
  const LookBalanceResult o = SolveLookBalance(Scene(1, 1, 1), odd);
  EXPECT_EQ(o.exposure, 0.0f);
  EXPECT_GE(o.contrast, -100.0f);
  EXPECT_LE(o.contrast, 100.0f);
}

TEST(LookBalanceTest, StronglyColouredFramesUsePlainMeans) {
  // Three quarters pure red, one quarter dark blue: every pixel is too
  // coloured to weigh, so warmth is the plain mean red minus mean blue.
  LookImage frame = Flat(8, 8, {1, 0, 0});
  for (size_t n = 0; n < 16; ++n) {
    frame.pixels[n * 3] = 0;
    frame.pixels[n * 3 + 2] = 0.5f;
  }
  const LookBalanceResult r = SolveLookBalance(frame, kEditorTargets);
  const double blue = 1.055 * std::pow(0.5, 1 / 2.4) - 0.055;
  EXPECT_NEAR(r.warmthBefore, 0.75 - 0.25 * blue, 1e-6);
}

TEST(LookBalanceTest, PayloadCarriesTheFourValuesUnclamped) {
  LookBalanceResult r;
  r.temperature = 12.3f;
  LookPayload expected = LookPayload::Defaults();
  expected.slots[2] = 12.3f;
  EXPECT_EQ(LookBalancePayload(r), expected);
  r.exposure = 9.0f;  // beyond the table's range: kept as is
  r.contrast = -4.5f;
  r.tint = 1.5f;
  const LookPayload all = LookBalancePayload(r);
  EXPECT_EQ(all.slots[1], 9.0f);
  EXPECT_EQ(all.slots[3], 1.5f);
  EXPECT_EQ(all.slots[7], -4.5f);
}

TEST(LookBalanceTest, RoundingIsInSinglePrecisionHalfAwayFromZero) {
  EXPECT_EQ(detail::RoundLookBalanceValue(12.345f, 10.0f), 12.3f);
  EXPECT_EQ(detail::RoundLookBalanceValue(12.25f, 10.0f), 12.3f);
  EXPECT_EQ(detail::RoundLookBalanceValue(0.4449f, 100.0f), 0.44f);
  EXPECT_EQ(detail::RoundLookBalanceValue(-0.125f, 100.0f), -0.13f);
}

}  // namespace
}  // namespace zo::look
