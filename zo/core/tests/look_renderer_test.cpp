#include "zo/core/look_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "look_test_util.h"
#include "zo/core/look_document.h"
#include "zo/core/look_frame.h"
#include "zo/core/look_presets.h"
#include "zo/core/look_slots.h"

namespace zo::look {
namespace {

using looktest::Flat;
using looktest::Payload;
using looktest::RenderOne;
using looktest::TestPicture;

LookPayload Preset(const wchar_t* name) {
  const int index = FindLookPreset(name);
  EXPECT_GE(index, 0);
  return ResolveLookPreset(LookPresetCatalog()[static_cast<size_t>(index)]);
}

// A payload with nearly every section doing something at once.
LookPayload EverythingOn() {
  return Payload({{L"Exposure", 0.3},        {L"Temperature", 12},     {L"Tint", -5},
                  {L"Saturation", 120},      {L"Vibrance", 10},        {L"Contrast", 15},
                  {L"Fade", 10},             {L"Shadows", 10},         {L"Highlights", -10},
                  {L"Shoulder", 40},         {L"Shadow Strength", 20}, {L"Midtone Strength", 10},
                  {L"Highlight Luma", 5},    {L"Hue Shift", 8},        {L"Skin Protect", 50},
                  {L"Split Shadow", 20},     {L"Split Highlight", 15}, {L"Gradient Top", 20},
                  {L"Monochrome", 30},       {L"Isolate Range", 20},   {L"Film Curve", 20},
                  {L"Cross Process", 10},    {L"Bleach Bypass", 10},   {L"Aberration Red", 20},
                  {L"Aberration Blue", -15}, {L"Diffusion", 20},       {L"Clarity", 25},
                  {L"Halation Amount", 30},  {L"Vignette Amount", -30}, {L"Grain Amount", 30},
                  {L"Print Grain", 40},      {L"Pixel Size", 2},       {L"Posterize", 10},
                  {L"Dither", 10},           {L"Halftone", 10},        {L"Ink", 20},
                  {L"Scan Lines", 10},       {L"Solarize", 5},         {L"Thermal", 5},
                  {L"Plastic", 10},          {L"Soften", 30},          {L"Squeeze", 10},
                  {L"Distortion", 20},       {L"Dust", 40},            {L"Scratches", 60},
                  {L"Age Seed", 7},          {L"Bloom", 30},           {L"Streak Amount", 40},
                  {L"Streak Arms", 3},       {L"Focus Amount", 60},    {L"Print Contrast", 20},
                  {L"Color Density", 15},    {L"Print Tone", 10},      {L"Soften Falloff", 50}});
}

std::vector<LookPayload> HeavyLooks() {
  std::vector<LookPayload> looks = {Preset(L"Anamorphic Blue"), Preset(L"Second Run"), Preset(L"Arcade Cabinet"),
                                    Preset(L"Graphic Noir"), EverythingOn()};
  for (LookPayload& look : looks) {
    look.slots[kLookSlotFrameSeed] = 4321.0f / 65536.0f;
    look.slots[kLookSlotFramePhase] = 1234.0f;
  }
  return looks;
}

bool SameBits(const LookImage& a, const LookImage& b) {
  return a.pixels.size() == b.pixels.size() &&
         std::memcmp(a.pixels.data(), b.pixels.data(), a.pixels.size() * sizeof(float)) == 0;
}

TEST(LookRendererTest, SlotConstantsMatchTheParameterTable) {
  ASSERT_EQ(detail::kLookSlotKeys.size(), kLookParams.size());
  for (size_t row = 0; row < kLookParams.size(); ++row) {
    EXPECT_EQ(std::wstring(detail::kLookSlotKeys[row].key), std::wstring(kLookParams[row].key));
    EXPECT_EQ(detail::kLookSlotKeys[row].slot, kLookParams[row].slot);
  }
}

TEST(LookRendererTest, DefaultsChangeNothingButNegativesAndNan) {
  LookImage image = TestPicture(37, 23);
  image.pixels[4] = -0.25f;
  image.pixels[10] = std::nanf("");
  image.pixels[11] = 1e30f;
  LookImage expected = image;
  expected.pixels[4] = 0.0f;
  expected.pixels[10] = 0.0f;
  RenderLook(image, LookPayload::Defaults());
  EXPECT_TRUE(SameBits(image, expected));
}

TEST(LookRendererTest, EverySwitchOffChangesNothing) {
  // Whatever the amounts, a look whose sections are all switched off leaves
  // the picture alone.
  const LookImage source = TestPicture(29, 17);
  std::vector<LookPayload> looks = HeavyLooks();
  for (const LookPreset& preset : LookPresetCatalog()) looks.push_back(ResolveLookPreset(preset));
  for (LookPayload look : looks) {
    for (const LookSectionDesc& section : kLookSections) {
      if (section.switchRow >= 0) look.slots[static_cast<size_t>(kLookParams[static_cast<size_t>(section.switchRow)].slot)] = 0;
    }
    LookImage image = source;
    RenderLook(image, look);
    EXPECT_TRUE(SameBits(image, source));
  }
}

TEST(LookRendererTest, UnusableImagesAreLeftAlone) {
  LookImage empty;
  RenderLook(empty, Payload({{L"Exposure", 1}}));
  EXPECT_TRUE(empty.pixels.empty());
  LookImage shortImage = Flat(4, 4, {0.5f, 0.5f, 0.5f});
  shortImage.pixels.resize(47);
  const LookImage before = shortImage;
  RenderLook(shortImage, Payload({{L"Exposure", 1}, {L"Bloom", 50}}));
  EXPECT_TRUE(SameBits(shortImage, before));
}

TEST(LookRendererTest, ExposureAndWhiteBalanceAreGainsInLinearLight) {
  const auto doubled = RenderOne(Payload({{L"Exposure", 1}}), {0.1f, 0.5f, 3.0f});
  EXPECT_EQ(doubled[0], 0.2f);
  EXPECT_EQ(doubled[1], 1.0f);
  EXPECT_EQ(doubled[2], 6.0f);
  const auto halved = RenderOne(Payload({{L"Exposure", -1}}), {0.1f, 0.5f, 3.0f});
  EXPECT_EQ(halved[0], 0.05f);

  // Temperature 50, Tint 20: balance (1 + .15 + .02, 1 - .04, 1 - .15 + .02),
  // normalised by its luma so neutral grey keeps its brightness.
  const double br = 1.17, bg = 0.96, bb = 0.87;
  const double luma = 0.2126 * br + 0.7152 * bg + 0.0722 * bb;
  const auto balanced = RenderOne(Payload({{L"Temperature", 50}, {L"Tint", 20}}), {0.4f, 0.4f, 0.4f});
  EXPECT_NEAR(balanced[0], 0.4 * br / luma, 1e-6);
  EXPECT_NEAR(balanced[1], 0.4 * bg / luma, 1e-6);
  EXPECT_NEAR(balanced[2], 0.4 * bb / luma, 1e-6);
}

TEST(LookRendererTest, IntensityMixesTheWholeChain) {
  const auto forty = RenderOne(Payload({{L"Exposure", 1}, {L"Intensity", 40}}), {0.25f, 0.5f, 1.0f});
  EXPECT_FLOAT_EQ(forty[0], 0.35f);
  EXPECT_FLOAT_EQ(forty[2], 1.4f);
  // Intensity 0 gives the input, floored at 0, whatever else is set.
  for (LookPayload look : HeavyLooks()) {
    look.slots[detail::slot::kIntensity] = 0;
    LookImage image = TestPicture(23, 11);
    image.pixels[0] = -1.0f;
    LookImage expected = image;
    expected.pixels[0] = 0.0f;
    RenderLook(image, look);
    EXPECT_TRUE(SameBits(image, expected));
  }
  // Vignette and grain are mixed too: at 40 the corner is 60 % of the way back.
  LookImage corner = Flat(16, 9, {0.5f, 0.5f, 0.5f});
  RenderLook(corner, Payload({{L"Vignette Amount", -100}, {L"Intensity", 40}}));
  EXPECT_FLOAT_EQ(corner.pixels[0], 0.3f);
}

TEST(LookRendererTest, PyramidStagesNeedAPyramid) {
  LookImage spot = Flat(32, 32, {0.0f, 0.0f, 0.0f});
  for (size_t n = (16 * 32 + 16) * 3; n < (16 * 32 + 16) * 3 + 3; ++n) spot.pixels[n] = 8.0f;
  const LookPayload bloom = Payload({{L"Bloom", 80}, {L"Bloom Threshold", 0}});
  LookImage withoutPyramid = spot;
  RenderLook(withoutPyramid, bloom, LookPyramid{});
  EXPECT_TRUE(SameBits(withoutPyramid, spot));
  LookImage withPyramid = spot;
  RenderLook(withPyramid, bloom);
  EXPECT_GT(withPyramid.pixels[(16 * 32 + 20) * 3], 0.0f);  // the veil reaches a dark neighbour
}

TEST(LookRendererTest, StreakArmsAndDirection) {
  struct Case {
    float arms;
    int expected;
  } cases[] = {{1.4f, 1}, {2.6f, 3}, {9.0f, 4}, {1.0f, 1}, {std::nanf(""), 1}};
  for (const Case& c : cases) {
    detail::LookFrame frame;
    frame.p = Payload({{L"Streak Amount", 50}, {L"Streak Arms", c.arms}}).slots;
    frame.pyramid = true;
    frame.safeWidth = frame.safeHeight = 100;
    detail::PrepareOpticsStages(frame);
    EXPECT_EQ(frame.streakArms, c.expected) << c.arms;
  }
  // The two-sided tap weights have unit strength.
  detail::LookFrame frame;
  frame.p = Payload({{L"Streak Amount", 50}}).slots;
  frame.pyramid = true;
  detail::PrepareOpticsStages(frame);
  float total = 0;
  for (const auto& tap : frame.streakTaps[0]) total += 2 * tap.weight;
  EXPECT_NEAR(total, 1.0f, 1e-5);

  // Streak Angle 90 with one arm streaks vertically.
  LookImage spot = Flat(96, 96, {0.0f, 0.0f, 0.0f});
  for (uint32_t y = 46; y < 50; ++y) {
    for (uint32_t x = 46; x < 50; ++x) {
      for (int k = 0; k < 3; ++k) spot.pixels[(y * 96 + x) * 3 + k] = 40.0f;
    }
  }
  RenderLook(spot, Payload({{L"Streak Amount", 100}, {L"Streak Angle", 90}, {L"Streak Threshold", 0}}));
  const float below = spot.pixels[(78 * 96 + 48) * 3];
  const float aside = spot.pixels[(48 * 96 + 78) * 3];
  EXPECT_GT(below, 0.0f);
  EXPECT_GT(below, aside * 4);
}

TEST(LookRendererTest, FocusLeavesTheBandSharp) {
  const LookImage source = TestPicture(64, 36);
  LookImage image = source;
  RenderLook(image, Payload({{L"Focus Amount", 100}}));
  // Band centred at position 50 across the middle rows: untouched.
  for (size_t n = 17 * 64 * 3; n < 19 * 64 * 3; ++n) EXPECT_EQ(image.pixels[n], source.pixels[n]);
  bool topChanged = false;
  for (size_t n = 0; n < 64 * 3; ++n) topChanged |= image.pixels[n] != source.pixels[n];
  EXPECT_TRUE(topChanged);
}

TEST(LookRendererTest, PixelGridAndAberration) {
  const LookImage source = TestPicture(64, 48);
  // Lens off: the aberration is ignored and every 8 x 8 cell is one texel.
  LookImage grid = source;
  RenderLook(grid, Payload({{L"Aberration Red", 50}, {L"Lens", 0}, {L"Pixel Size", 8}}));
  for (uint32_t y = 0; y < 48; ++y) {
    for (uint32_t x = 0; x < 64; ++x) {
      const uint32_t cx = x / 8 * 8 + 4;
      const uint32_t cy = y / 8 * 8 + 4;
      for (int k = 0; k < 3; ++k) {
        // Equal up to the rounding of the intensity mix, input + (colour - input).
        ASSERT_NEAR(grid.pixels[(y * 64 + x) * 3 + k], source.pixels[(cy * 64 + cx) * 3 + k], 1e-6) << x << "," << y;
      }
    }
  }
  // Lens on: the red fringe grows toward the corners, green stays put.
  LookImage fringe = source;
  RenderLook(fringe, Payload({{L"Aberration Red", 50}, {L"Pixel Size", 8}}));
  int redMoved = 0;
  for (size_t n = 0; n < fringe.pixels.size(); n += 3) {
    redMoved += fringe.pixels[n] != grid.pixels[n];
    ASSERT_EQ(fringe.pixels[n + 1], grid.pixels[n + 1]);
  }
  EXPECT_GT(redMoved, 64 * 48 / 4);
}

TEST(LookRendererTest, DistortionMovesReadsOutward) {
  // A horizontal ramp whose value is the column index: a read at u returns
  // u * W - 0.5 inside the picture.
  LookImage ramp = Flat(64, 36, {0, 0, 0});
  for (uint32_t y = 0; y < 36; ++y) {
    for (uint32_t x = 0; x < 64; ++x) {
      for (int k = 0; k < 3; ++k) ramp.pixels[(y * 64 + x) * 3 + k] = static_cast<float>(x);
    }
  }
  LookImage image = ramp;
  RenderLook(image, Payload({{L"Distortion", 100}}));
  const double aspect = 64.0 / 36.0;
  const double u = 48.5 / 64, v = 18.5 / 36;
  const double ox = u - 0.5, oy = v - 0.5;
  const double r2 = ((ox * aspect) * (ox * aspect) + oy * oy) / (aspect * aspect * 0.25 + 0.25);
  const double readU = 0.5 + ox * (1 + 0.12 * r2);
  EXPECT_NEAR(image.pixels[(18 * 64 + 48) * 3], readU * 64 - 0.5, 1e-3);
  // The corner reads past the frame and clamps to the edge texel.
  EXPECT_EQ(image.pixels[(35 * 64 + 63) * 3], 63.0f);
  EXPECT_EQ(image.pixels[0], 0.0f);
}

TEST(LookRendererTest, RendersAreDeterministic) {
  for (const LookPayload& look : HeavyLooks()) {
    LookImage a = TestPicture(29, 19);
    LookImage b = a;
    RenderLook(a, look);
    RenderLook(b, look);
    EXPECT_TRUE(SameBits(a, b));
  }
}

TEST(LookRendererTest, RowRangesOnThreadsMatchTheSerialRender) {
  for (const LookPayload& look : HeavyLooks()) {
    const LookImage source = TestPicture(45, 31);
    LookImage serial = source;
    RenderLook(serial, look);

    LookImage split = source;
    const LookPyramid pyramid = LookNeedsPyramid(look) ? BuildLookPyramid(split) : LookPyramid{};
    const LookRenderJob job(split, look, pyramid);
    const uint32_t bounds[] = {0, 1, 9, 10, 22, 31};
    std::vector<std::thread> threads;
    for (size_t n = 0; n + 1 < std::size(bounds); ++n) {
      threads.emplace_back([&, n] { job.RenderRows(split, bounds[n], bounds[n + 1]); });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_TRUE(SameBits(serial, split));
  }
}

TEST(LookRendererTest, JobIgnoresAnImageOfAnotherSize) {
  const LookImage source = TestPicture(8, 8);
  const LookRenderJob job(source, Payload({{L"Exposure", 1}}), LookPyramid{});
  LookImage other = TestPicture(8, 9);
  const LookImage before = other;
  job.RenderRows(other, 0, 9);
  EXPECT_TRUE(SameBits(other, before));
  LookImage same = source;
  job.RenderRows(same, 6, 100);  // the end is limited to the height
  EXPECT_EQ(same.pixels[0], source.pixels[0]);
  EXPECT_EQ(same.pixels[(7 * 8) * 3], source.pixels[(7 * 8) * 3] * 2);
}

TEST(LookRendererTest, NanPayloadValuesNeverReachIntegerConversions) {
  // Documents can carry NaN through resolution; the render must stay defined
  // (the sanitizer build checks) and write no NaN.
  const float nan = std::nanf("");
  LookPayload look = EverythingOn();
  for (int slot : {detail::slot::kStreakArms, detail::slot::kAgeSeed, detail::slot::kPixelSize,
                   detail::slot::kDistortion, detail::slot::kSqueeze}) {
    look.slots[static_cast<size_t>(slot)] = nan;
  }
  look.slots[kLookSlotFrameSeed] = nan;
  look.slots[kLookSlotFramePhase] = 1e30f;
  LookImage image = TestPicture(19, 13);
  RenderLook(image, look);
  for (float v : image.pixels) EXPECT_FALSE(std::isnan(v));
}

}  // namespace
}  // namespace zo::look
