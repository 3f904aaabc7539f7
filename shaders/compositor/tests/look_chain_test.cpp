#include "shaders/compositor/look_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "zo/core/look_document.h"
#include "zo/core/look_image.h"
#include "zo/core/look_noise.h"
#include "zo/core/look_params.h"
#include "zo/core/look_payload.h"
#include "zo/core/look_presets.h"
#include "zo/core/look_renderer.h"
#include "zo/core/text.h"

namespace shaders::compositor {
namespace {

using zo::look::LookImage;
using zo::look::LookPayload;

void Set(LookPayload& payload, const wchar_t* key, float value) {
  const zo::look::LookParamDesc* row = zo::look::FindLookParam(key);
  ASSERT_NE(row, nullptr);
  payload.slots[static_cast<size_t>(row->slot)] = value;
}

LookChainPayload View(const LookPayload& payload) { return {payload.slots.data()}; }

// A small picture with hues, greys, skin tones and values above 1.
LookImage TestPicture(uint32_t width, uint32_t height) {
  LookImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<size_t>(width) * height * 3);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
      float* px = &image.pixels[(static_cast<size_t>(y) * width + x) * 3];
      px[0] = 1.6f * u * u + 0.02f;
      px[1] = 0.9f * v * (1.0f - 0.5f * u) + 0.01f;
      px[2] = 0.5f + 0.45f * std::sin(9.0f * u + 5.0f * v);
      if ((x / 5 + y / 3) % 4 == 0) {  // skin-like patches
        px[0] = 0.62f;
        px[1] = 0.38f;
        px[2] = 0.27f;
      }
    }
  }
  return image;
}

// Bilinear read, edge-clamped, as a linear-filtered texture read.
LookRgb Sample(const LookImage& image, float u, float v) {
  if (!image.IsUsable()) return {};
  const float x = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(image.width) - 0.5f;
  const float y = std::clamp(v, 0.0f, 1.0f) * static_cast<float>(image.height) - 0.5f;
  const float fx0 = std::floor(x);
  const float fy0 = std::floor(y);
  const float fx = x - fx0;
  const float fy = y - fy0;
  const int w = static_cast<int>(image.width);
  const int h = static_cast<int>(image.height);
  const int c0 = std::max(static_cast<int>(fx0), 0);
  const int c1 = std::min(static_cast<int>(fx0) + 1, w - 1);
  const int r0 = std::max(static_cast<int>(fy0), 0);
  const int r1 = std::min(static_cast<int>(fy0) + 1, h - 1);
  auto at = [&](int c, int r, int k) { return image.pixels[(static_cast<size_t>(r) * image.width + c) * 3 + k]; };
  auto blend = [&](int k) {
    const float top = at(c0, r0, k) + (at(c1, r0, k) - at(c0, r0, k)) * fx;
    const float bottom = at(c0, r1, k) + (at(c1, r1, k) - at(c0, r1, k)) * fx;
    return top + (bottom - top) * fy;
  };
  return {blend(0), blend(1), blend(2)};
}

LookRgb Weighted(const zo::look::LookPyramid& pyramid, const LookLevelWeights& w, float u, float v) {
  LookRgb sum;
  for (int i = 0; i < kLookPyramidLevelCount; ++i) {
    if (w.w[i] == 0.0f) continue;
    const LookRgb s = Sample(pyramid.levels[static_cast<size_t>(i)], u, v);
    sum = {sum.r + s.r * w.w[i], sum.g + s.g * w.w[i], sum.b + s.b * w.w[i]};
  }
  return sum;
}

// The Look effect's consumer: read side, blur inputs, then the chain, for
// every pixel; the result floored at 0 as the reference writes it.
LookImage RenderWithChain(const LookImage& source, LookPayload payload) {
  const bool pyramidNeeded = zo::look::LookNeedsPyramid(payload);
  const zo::look::LookPyramid pyramid = pyramidNeeded ? zo::look::BuildLookPyramid(source) : zo::look::LookPyramid{};
  payload.slots[90] = pyramidNeeded ? 1.0f : 0.0f;
  const LookChainPayload p = View(payload);
  const float width = static_cast<float>(source.width);
  const float height = static_cast<float>(source.height);
  const float* s = payload.slots.data();
  const bool neighbourBlur = s[76] > 0.5f && (s[81] > 0.0f || s[87] > 0.0f);
  LookImage out = source;
  for (uint32_t y = 0; y < source.height; ++y) {
    for (uint32_t x = 0; x < source.width; ++x) {
      const LookUv uv{(static_cast<float>(x) + 0.5f) / width, (static_cast<float>(y) + 0.5f) / height};
      const LookUv glass = LookGlassUv(p, uv, width, height);
      const LookUv drift = LookWeaveDrift(p);
      const LookUv read = LookCreativeUv(p, {glass.u + drift.u / width, glass.v + drift.v / height}, width, height);
      const float* own = &source.pixels[(static_cast<size_t>(y) * source.width + x) * 3];
      const LookRgb original{own[0], own[1], own[2]};
      const LookUv redUv = LookAberrationUv(read, LookAberrationRedAmount(p));
      const LookUv blueUv = LookAberrationUv(read, LookAberrationBlueAmount(p));
      const LookRgb colour{Sample(source, redUv.u, redUv.v).r, Sample(source, read.u, read.v).g,
                           Sample(source, blueUv.u, blueUv.v).b};
      LookBlurInputs blur;
      if (neighbourBlur) {
        const LookRgb a = Sample(source, read.u + 1.0f / width, read.v);
        const LookRgb b = Sample(source, read.u - 1.0f / width, read.v);
        const LookRgb c = Sample(source, read.u, read.v + 1.0f / height);
        const LookRgb d = Sample(source, read.u, read.v - 1.0f / height);
        blur.creative = {(a.r + b.r + c.r + d.r) * 0.25f, (a.g + b.g + c.g + d.g) * 0.25f, (a.b + b.b + c.b + d.b) * 0.25f};
      } else {
        blur.creative = colour;
      }
      if (pyramidNeeded) {
        blur.diffusion = Weighted(pyramid, LookPyramidBlendWeights(s[52]), read.u, read.v);
        blur.halation = Weighted(pyramid, LookPyramidBlendWeights(s[57]), read.u, read.v);
        blur.soften = Weighted(pyramid, LookPyramidBlendWeights(s[97]), read.u, read.v);
        blur.bloom = Weighted(pyramid, LookPyramidBloomWeights(s[106]), read.u, read.v);
        blur.focus = Weighted(pyramid, LookPyramidBlendWideWeights(LookFocusBlurSize(p, uv, width, height)), read.u, read.v);
        blur.clarity = Sample(pyramid.levels[0], read.u, read.v);
        if (LookStreakActive(p)) {
          const int arms = LookStreakArmCount(p);
          const float norm = std::max(0.0001f, 2.0f * LookStreakWeightTotal());
          LookRgb sum;
          for (int arm = 0; arm < arms; ++arm) {
            const LookUv axis = LookStreakAxis(p, arm);
            for (int t = 1; t <= kLookStreakTapCount; ++t) {
              const float d = LookStreakTapOffset(p, width, t);
              const auto& level = pyramid.levels[static_cast<size_t>(LookStreakTapLevel(p, width, t))];
              const LookRgb ahead = LookStreakSource(p, Sample(level, read.u + axis.u * d / width, read.v + axis.v * d / height));
              const LookRgb behind = LookStreakSource(p, Sample(level, read.u - axis.u * d / width, read.v - axis.v * d / height));
              const float w = LookStreakTapWeight(t);
              sum = {sum.r + (ahead.r + behind.r) * w, sum.g + (ahead.g + behind.g) * w, sum.b + (ahead.b + behind.b) * w};
            }
          }
          const float k = 1.0f / (static_cast<float>(arms) * norm);
          blur.streak = {sum.r * k, sum.g * k, sum.b * k};
        }
      }
      const LookRgb graded = LookChainCore(p, colour, original, uv, width, height, blur);
      float* dst = &out.pixels[(static_cast<size_t>(y) * out.width + x) * 3];
      dst[0] = graded.r > 0.0f ? graded.r : 0.0f;
      dst[1] = graded.g > 0.0f ? graded.g : 0.0f;
      dst[2] = graded.b > 0.0f ? graded.b : 0.0f;
    }
  }
  return out;
}

float MaxDifference(const LookImage& a, const LookImage& b) {
  float worst = 0.0f;
  for (size_t i = 0; i < a.pixels.size(); ++i) worst = std::max(worst, std::fabs(a.pixels[i] - b.pixels[i]));
  return worst;
}

TEST(LookChain, EveryBuiltInLookMatchesTheReferenceRenderer) {
  const LookImage source = TestPicture(32, 20);
  const auto& catalog = zo::look::LookPresetCatalog();
  ASSERT_FALSE(catalog.empty());
  for (const zo::look::LookPreset& preset : catalog) {
    LookPayload payload = zo::look::ResolveLookPreset(preset);
    payload.slots[88] = 0.3711f;  // frame seed
    payload.slots[89] = 1234.0f;  // phase
    // The reference renders a still: no flicker or weave.
    payload.slots[73] = 0.0f;
    payload.slots[74] = 0.0f;
    LookImage reference = source;
    zo::look::RenderLook(reference, payload);
    const LookImage ours = RenderWithChain(source, payload);
    EXPECT_LE(MaxDifference(reference, ours), 2.0f / 255.0f) << zo::ToUtf8(preset.name);
  }
}

TEST(LookChain, SectionsMatchTheReferenceOneByOne) {
  struct Case {
    const wchar_t* key;
    float value;
  };
  const Case cases[] = {
      {L"Exposure", 0.7f},   {L"Temperature", -40},  {L"Saturation", 160},   {L"Vibrance", 50},
      {L"Contrast", 45},     {L"Fade", 30},          {L"Shoulder", 80},      {L"Shadow Strength", 60},
      {L"Midtone Luma", -30}, {L"Hue Shift", 90},    {L"Split Highlight", 70}, {L"Film Curve", 60},
      {L"Cross Process", 80}, {L"Bleach Bypass", 70}, {L"Monochrome", 100},  {L"Print Contrast", 60},
      {L"Color Density", -50}, {L"Print Tone", 80},  {L"Gradient Top", 60},  {L"Vignette Amount", -70},
      {L"Grain Amount", 80}, {L"Print Grain", 60},   {L"Solarize", 60},      {L"Thermal", 80},
      {L"Posterize", 50},    {L"Halftone", 60},      {L"Dither", 70},        {L"Scan Lines", 80},
      {L"Ink", 90},          {L"Plastic", 70},       {L"Pixel Size", 7},     {L"Distortion", 60},
      {L"Squeeze", 40},      {L"Aberration Red", 80}, {L"Dust", 100},       {L"Scratches", 100},
      {L"Diffusion", 70},    {L"Halation Amount", 90}, {L"Bloom", 80},      {L"Clarity", 60},
      {L"Soften", 80},       {L"Focus Amount", 100}, {L"Streak Amount", 90}, {L"Intensity", 40},
  };
  const LookImage source = TestPicture(32, 20);
  for (const Case& c : cases) {
    LookPayload payload = LookPayload::Defaults();
    Set(payload, c.key, c.value);
    if (std::wstring(c.key) == L"Isolate Range") Set(payload, L"Monochrome", 100);
    if (std::wstring(c.key) == L"Intensity") Set(payload, L"Contrast", 60);
    payload.slots[88] = 0.52f;
    LookImage reference = source;
    zo::look::RenderLook(reference, payload);
    const LookImage ours = RenderWithChain(source, payload);
    EXPECT_LE(MaxDifference(reference, ours), 2.0f / 255.0f) << zo::ToUtf8(c.key);
  }
}

TEST(LookChain, DefaultsChangeNothingAndMakeEveryPredicateFalse) {
  const LookPayload payload = LookPayload::Defaults();
  const LookChainPayload p = View(payload);
  EXPECT_FALSE(LookBasicLinearActive(p) || LookSaturationActive(p) || LookToneActive(p) || LookWheelsActive(p) ||
               LookColorActive(p) || LookFilmActive(p) || LookMonoActive(p) || LookSoftenActive(p) ||
               LookGlassWarpActive(p) || LookBloomActive(p) || LookStreakActive(p) || LookFocusActive(p) ||
               LookGateActive(p) || LookNeedsLogSpace(p));
  const LookImage source = TestPicture(16, 8);
  const LookImage ours = RenderWithChain(source, payload);
  EXPECT_EQ(MaxDifference(source, ours), 0.0f);

  // Intensity 0 returns the untouched input, grain and gate included.
  LookPayload faded = payload;
  Set(faded, L"Grain Amount", 100);
  Set(faded, L"Dust", 100);
  Set(faded, L"Contrast", 80);
  Set(faded, L"Intensity", 0);
  EXPECT_EQ(MaxDifference(source, RenderWithChain(source, faded)), 0.0f);
  // A look that only vignettes and grains never enters LogC.
  LookPayload finish = payload;
  Set(finish, L"Vignette Amount", -50);
  Set(finish, L"Grain Amount", 50);
  EXPECT_FALSE(LookNeedsLogSpace(View(finish)));
}

TEST(LookChain, BlurInputsAndStreakGeometry) {
  LookPayload payload = LookPayload::Defaults();
  struct Arms {
    float value;
    int expected;
  };
  for (const Arms& a : {Arms{2.4f, 2}, Arms{2.5f, 3}, Arms{9.0f, 4}, Arms{-3.0f, 1},
                        Arms{std::numeric_limits<float>::quiet_NaN(), 1}}) {
    Set(payload, L"Streak Arms", a.value);
    EXPECT_EQ(LookStreakArmCount(View(payload)), a.expected) << a.value;
  }
  // Blend sizes: 0 reads the half level, 50 the quarter, 100 the eighth.
  EXPECT_FLOAT_EQ(LookPyramidBlendWeights(0).w[0], 1.0f);
  EXPECT_FLOAT_EQ(LookPyramidBlendWeights(50).w[1], 1.0f);
  EXPECT_FLOAT_EQ(LookPyramidBlendWeights(100).w[2], 1.0f);
  // Bloom 100 keeps the core level in the sum.
  EXPECT_GT(LookPyramidBloomWeights(100).w[0], 0.0f);
  // Full focus asks for level 3 and no deeper level.
  Set(payload, L"Focus Amount", 100);
  Set(payload, L"Focus Width", 0);
  const float size = LookFocusBlurSize(View(payload), {0.5f, 0.0f}, 100, 100);
  const LookLevelWeights wide = LookPyramidBlendWideWeights(size);
  EXPECT_FLOAT_EQ(wide.w[3], 1.0f);
  for (int i = 4; i < kLookPyramidLevelCount; ++i) EXPECT_EQ(wide.w[i], 0.0f);
  // Without a pyramid, blur inputs change nothing even when handed colour.
  LookPayload lens = LookPayload::Defaults();
  Set(lens, L"Diffusion", 100);
  Set(lens, L"Bloom", 100);
  Set(lens, L"Clarity", 100);
  LookBlurInputs blur;
  blur.diffusion = blur.bloom = blur.clarity = {5.0f, 5.0f, 5.0f};
  const LookRgb in{0.3f, 0.4f, 0.5f};
  const LookRgb out = LookChainCore(View(lens), in, in, {0.5f, 0.5f}, 10, 10, blur);
  EXPECT_EQ(out.r, in.r);
  EXPECT_EQ(out.b, in.b);
}

TEST(LookChain, PixelGridPlacesCellsOnWholePixels) {
  for (float cellSize : {7.0f, 13.0f, 14.0f, 15.0f}) {
    LookPayload payload = LookPayload::Defaults();
    Set(payload, L"Pixel Size", cellSize);
    // A power-of-two width keeps the pixel centres exact, so every cell
    // boundary pixel tests the quotient's correction step.
    const float width = 1024.0f;
    for (int x = 0; x < 1024; ++x) {
      const LookUv uv{(static_cast<float>(x) + 0.5f) / width, 0.5f};
      const float read = LookCreativeUv(View(payload), uv, width, 10.0f).u * width - 0.5f;
      const int cell = x / static_cast<int>(cellSize);
      const float expected = std::min(static_cast<float>(cell) * cellSize + std::floor(cellSize * 0.5f), width - 0.5f);
      ASSERT_NEAR(read, expected, 1e-3f) << cellSize << " at " << x;
    }
  }
}

TEST(LookChain, NoiseMatchesTheFramework) {
  for (float x = -40.0f; x < 40.0f; x += 1.37f) {
    for (float y = -9.0f; y < 9.0f; y += 2.11f) {
      ASSERT_EQ(LookChainHashNoise(x, y, 11.0f), zo::look::LookHashNoise(x, y, 11.0f));
      ASSERT_EQ(LookChainSmoothNoise(x, y, 5.0f), zo::look::LookSmoothNoise(x, y, 5.0f));
      ASSERT_EQ(LookStableSmoothNoise(x, y, 77u, 151u), zo::look::LookStableSmoothNoise(x, y, 77, 151));
      const auto ref = zo::look::LookGrainValue(x * 0.01f, y * 0.02f, 320.0f, 200.0f, 40.0f, 0.25f, 30.0f);
      const LookRgb ours = LookChainGrainValue(x * 0.01f, y * 0.02f, 320.0f, 200.0f, 40.0f, 0.25f, 30.0f);
      ASSERT_NEAR(ours.r, ref[0], 1e-5f);
      ASSERT_NEAR(ours.g, ref[1], 1e-5f);
      ASSERT_NEAR(ours.b, ref[2], 1e-5f);
    }
  }
  // Hostile coordinates saturate instead of overflowing a conversion.
  EXPECT_EQ(LookSaturatingInt(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(LookSaturatingInt(1e30f), 2147483647);
  EXPECT_EQ(LookSaturatingInt(-1e30f), -2147483647 - 1);
  const float far = LookStableSmoothNoise(1e30f, -1e30f, 1u, 2u);
  EXPECT_TRUE(far >= 0.0f && far < 1.0f);
  EXPECT_EQ(LookChainGrainResponse(0.0f, 100, 100, 100), 0.0f);
  EXPECT_EQ(LookChainGrainResponse(1.0f, 100, 100, 100), 0.0f);
}

TEST(LookChain, GateDrawsStandingDustAndSeededScratches) {
  const LookImage source = TestPicture(80, 40);
  auto changed = [&](float seed, float dust, float scratches) {
    LookPayload payload = LookPayload::Defaults();
    Set(payload, L"Dust", dust);
    Set(payload, L"Scratches", scratches);
    Set(payload, L"Age Seed", seed);
    return RenderWithChain(source, payload);
  };
  const LookImage a = changed(1, 100, 0);
  const LookImage b = changed(2, 100, 0);
  EXPECT_GT(MaxDifference(source, a), 0.05f);  // a still (phase 0) has dust
  EXPECT_GT(MaxDifference(a, b), 0.05f);       // another seed, other dust
  // Scratches 30 draws exactly two hairs whatever the seed; a hair stays in
  // its own one of 23 lanes.
  const LookImage wide = TestPicture(230, 16);
  for (float seed : {0.0f, 3.0f, 17.0f, 250.0f}) {
    LookPayload payload = LookPayload::Defaults();
    Set(payload, L"Scratches", 30);
    Set(payload, L"Age Seed", seed);
    const LookImage scratched = RenderWithChain(wide, payload);
    int lanes = 0;
    for (uint32_t lane = 0; lane < 23; ++lane) {
      bool touched = false;
      for (uint32_t y = 0; y < wide.height && !touched; ++y) {
        for (uint32_t x = lane * 10; x < lane * 10 + 10; ++x) {
          const size_t i = (static_cast<size_t>(y) * wide.width + x) * 3;
          if (std::fabs(scratched.pixels[i] - wide.pixels[i]) > 1e-3f) touched = true;
        }
      }
      lanes += touched ? 1 : 0;
    }
    EXPECT_EQ(lanes, 2) << seed;
  }
}

}  // namespace
}  // namespace shaders::compositor
