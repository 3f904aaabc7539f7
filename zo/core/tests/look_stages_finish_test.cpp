// Gradient, clarity, creative effects, vignette, grain and gate, against
// hand-worked single pixels and counted features.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "look_test_util.h"

namespace zo::look {
namespace {

using looktest::Flat;
using looktest::Payload;
using looktest::RenderOne;

std::array<float, 3> At(const LookImage& image, uint32_t x, uint32_t y) {
  const float* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 3];
  return {p[0], p[1], p[2]};
}

LookImage Rendered(LookImage image, const LookPayload& look) {
  RenderLook(image, look);
  return image;
}

TEST(LookFinishTest, GradientSoftLightsTheTopBand) {
  // Top 100 with hue 210 = (0, 0.5, 1): soft light of grey 0.5 gives
  // (0.25, 0.5, sqrt(0.5)); the bottom row is past the band and untouched.
  const LookImage out = Rendered(Flat(1, 20, {0.5f, 0.5f, 0.5f}), Payload({{L"Gradient Top", 100}}));
  const auto top = At(out, 0, 0);
  EXPECT_NEAR(top[0], 0.25f, 1e-6);
  EXPECT_NEAR(top[1], 0.5f, 1e-6);
  EXPECT_NEAR(top[2], std::sqrt(0.5f), 1e-6);
  EXPECT_EQ(At(out, 0, 19)[0], 0.5f);
}

TEST(LookFinishTest, ClarityNeedsThePyramidAndKeepsFlatAreas) {
  const LookImage source = looktest::TestPicture(32, 32);
  LookImage noPyramid = source;
  RenderLook(noPyramid, Payload({{L"Clarity", 80}}), LookPyramid{});
  EXPECT_EQ(std::memcmp(noPyramid.pixels.data(), source.pixels.data(), source.pixels.size() * 4), 0);
  const LookImage flat = Rendered(Flat(16, 16, {0.4f, 0.4f, 0.4f}), Payload({{L"Clarity", 80}}));
  EXPECT_FLOAT_EQ(At(flat, 7, 7)[0], 0.4f);
  const LookImage sharper = Rendered(source, Payload({{L"Clarity", 80}}));
  EXPECT_NE(std::memcmp(sharper.pixels.data(), source.pixels.data(), source.pixels.size() * 4), 0);
}

TEST(LookFinishTest, CreativeSinglePixels) {
  // Solarize folds around one half.
  EXPECT_NEAR(RenderOne(Payload({{L"Solarize", 100}}), {0.25f, 0.75f, 0.5f})[0], 0.5f, 1e-6);
  EXPECT_NEAR(RenderOne(Payload({{L"Solarize", 100}}), {0.25f, 0.75f, 0.5f})[1], 0.5f, 1e-6);
  EXPECT_NEAR(RenderOne(Payload({{L"Solarize", 100}}), {0.25f, 0.75f, 0.5f})[2], 1.0f, 1e-6);
  // Posterize 100 leaves three levels: 0.1 -> 0, 0.5 -> 0.5, 0.95 -> 1.
  const auto poster = RenderOne(Payload({{L"Posterize", 100}}), {0.1f, 0.5f, 0.95f});
  EXPECT_NEAR(poster[0], 0.0f, 1e-6);
  EXPECT_NEAR(poster[1], 0.5f, 1e-6);
  EXPECT_NEAR(poster[2], 1.0f, 1e-6);
  // Thermal 100 on grey 0.25: hue 0 + 0.75 * 180 = 135 degrees, i.e.
  // (0, 1, 0.25), scaled by 0.18 + 0.97 * 0.5.
  const auto thermal = RenderOne(Payload({{L"Thermal", 100}}), {0.25f, 0.25f, 0.25f});
  EXPECT_NEAR(thermal[0], 0.0f, 1e-6);
  EXPECT_NEAR(thermal[1], 0.665f, 1e-6);
  EXPECT_NEAR(thermal[2], 0.16625f, 1e-6);
  // Plastic 100 on flat grey: the neighbours equal the pixel, only the
  // specular term (0.5 * 0.55)^5 * 0.38 is added.
  const LookImage plastic = Rendered(Flat(5, 5, {0.5f, 0.5f, 0.5f}), Payload({{L"Plastic", 100}}));
  EXPECT_NEAR(At(plastic, 2, 2)[0], 0.5 + std::pow(0.275, 5) * 0.38, 1e-6);
  // Ink darkens only edges.
  const LookImage ink = Rendered(Flat(5, 5, {0.5f, 0.5f, 0.5f}), Payload({{L"Ink", 100}}));
  EXPECT_NEAR(At(ink, 2, 2)[1], 0.5f, 1e-6);
}

TEST(LookFinishTest, ScreenPatterns) {
  // Scan lines 100: even rows at 0.58, odd rows untouched.
  const LookImage lines = Rendered(Flat(4, 4, {0.5f, 0.5f, 0.5f}), Payload({{L"Scan Lines", 100}}));
  EXPECT_NEAR(At(lines, 1, 0)[0], 0.29f, 1e-6);
  EXPECT_NEAR(At(lines, 1, 1)[0], 0.5f, 1e-6);
  // Halftone 100: an 11-pixel cell, full colour at its centre, paper at its corner.
  const LookImage dots = Rendered(Flat(22, 22, {0.2f, 0.2f, 0.2f}), Payload({{L"Halftone", 100}}));
  EXPECT_NEAR(At(dots, 5, 5)[0], 0.2f, 1e-6);
  EXPECT_NEAR(At(dots, 0, 0)[0], 0.92f, 1e-6);
  // Dither 100: a four-pixel ordered pattern over three levels; on grey 0.5
  // pattern 0 stays at the middle level and pattern 3 reaches the top.
  const LookImage dither = Rendered(Flat(8, 8, {0.5f, 0.5f, 0.5f}), Payload({{L"Dither", 100}}));
  EXPECT_NEAR(At(dither, 0, 0)[0], 0.5f, 1e-6);
  EXPECT_NEAR(At(dither, 3, 0)[0], 1.0f, 1e-6);
  for (uint32_t y = 0; y < 7; ++y) {
    for (uint32_t x = 0; x < 4; ++x) {
      EXPECT_EQ(At(dither, x, y), At(dither, x + 4, y));
      EXPECT_EQ(At(dither, x, y), At(dither, x + 1, y + 1));
    }
  }
}

TEST(LookFinishTest, VignetteCornersAndHighlights) {
  const LookImage dark = Rendered(Flat(64, 36, {0.5f, 0.5f, 0.5f}), Payload({{L"Vignette Amount", -100}}));
  EXPECT_EQ(At(dark, 0, 0)[0], 0.0f);
  EXPECT_EQ(At(dark, 63, 35)[2], 0.0f);
  EXPECT_EQ(At(dark, 32, 18)[0], 0.5f);
  const LookImage white = Rendered(Flat(64, 36, {1.0f, 1.0f, 1.0f}),
                                   Payload({{L"Vignette Amount", -100}, {L"Vignette Highlights", 100}}));
  EXPECT_EQ(At(white, 0, 0)[0], 1.0f);
}

TEST(LookFinishTest, GrainFollowsItsSeedAndAmount) {
  const LookImage grey = Flat(48, 32, {0.3f, 0.3f, 0.3f});
  auto look = [](float seed, float print) {
    LookPayload p = Payload({{L"Grain Amount", 60}, {L"Print Grain", print}});
    p.slots[kLookSlotFrameSeed] = seed / 65536.0f;
    return p;
  };
  for (float print : {0.0f, 50.0f, 100.0f}) {
    const LookImage a = Rendered(grey, look(17, print));
    const LookImage b = Rendered(grey, look(17, print));
    const LookImage c = Rendered(grey, look(18, print));
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_NE(a.pixels, c.pixels);
    EXPECT_NE(a.pixels, grey.pixels);
  }
  // No amount, no grain of either kind.
  EXPECT_EQ(Rendered(grey, Payload({{L"Grain Amount", 0}, {L"Print Grain", 50}})).pixels, grey.pixels);
  // Print grain without chroma moves the channels equally in the root
  // encoding, so grey stays grey.
  const LookImage mono = Rendered(grey, Payload({{L"Grain Amount", 60}, {L"Print Grain", 100}, {L"Grain Chroma", 0}}));
  for (size_t n = 0; n < mono.pixels.size(); n += 3) {
    ASSERT_EQ(mono.pixels[n], mono.pixels[n + 1]);
    ASSERT_EQ(mono.pixels[n + 1], mono.pixels[n + 2]);
  }
}

// Distinct dust cells that changed a pixel.
size_t DustCells(const LookImage& out, const LookImage& in, float cell) {
  std::set<std::pair<int, int>> cells;
  for (uint32_t y = 0; y < in.height; ++y) {
    for (uint32_t x = 0; x < in.width; ++x) {
      if (At(out, x, y) != At(in, x, y)) cells.insert({static_cast<int>((x + 0.5f) / cell), static_cast<int>((y + 0.5f) / cell)});
    }
  }
  return cells.size();
}

TEST(LookFinishTest, DustOnAStillIsAStandingField) {
  // A 192 x 108 tile has cells of 192 / 17 pixels; at Dust 100 the density
  // is 0.31, about 53 of 170 cells, each drawing a speck or fibre.
  const LookImage grey = Flat(192, 108, {0.4f, 0.4f, 0.4f});
  const LookImage dusty = Rendered(grey, Payload({{L"Dust", 100}}));  // Frame Phase 0
  const size_t cells = DustCells(dusty, grey, 192.0f / 17.0f);
  EXPECT_GT(cells, 30u);
  EXPECT_LT(cells, 80u);
  EXPECT_EQ(Rendered(grey, Payload({{L"Dust", 100}})).pixels, dusty.pixels);
  // A later frame keeps the standing specks and moves the passing ones.
  LookPayload later = Payload({{L"Dust", 100}});
  later.slots[kLookSlotFramePhase] = 500;
  EXPECT_NE(Rendered(grey, later).pixels, dusty.pixels);
}

// Scratch slots (of 23) where any pixel changed.
size_t ScratchSlots(const LookImage& out, const LookImage& in) {
  std::set<uint32_t> slots;
  for (uint32_t y = 0; y < in.height; ++y) {
    for (uint32_t x = 0; x < in.width; ++x) {
      if (At(out, x, y) != At(in, x, y)) slots.insert(x * 23 / in.width);
    }
  }
  return slots.size();
}

TEST(LookFinishTest, ScratchCountFollowsTheDialForEverySeed) {
  const LookImage grey = Flat(230, 120, {0.4f, 0.4f, 0.4f});
  size_t at30 = 0, at100 = 0;
  constexpr int kSeeds = 6;
  for (int seed = 0; seed < kSeeds; ++seed) {
    const size_t few = ScratchSlots(Rendered(grey, Payload({{L"Scratches", 30}, {L"Age Seed", seed * 37}})), grey);
    const size_t many = ScratchSlots(Rendered(grey, Payload({{L"Scratches", 100}, {L"Age Seed", seed * 37}})), grey);
    EXPECT_LE(few, 3u);
    EXPECT_GE(many, 4u);
    EXPECT_LE(many, 9u);
    at30 += few;
    at100 += many;
  }
  EXPECT_NEAR(static_cast<double>(at30) / kSeeds, 2.0, 1.0);
  EXPECT_NEAR(static_cast<double>(at100) / kSeeds, 7.0, 1.5);
}

}  // namespace
}  // namespace zo::look
