#include "shaders/compositor/effect_helpers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "shaders/compositor/film_texture.h"
#include "shaders/compositor/layer_read.h"
#include "shaders/compositor/video_post.h"

namespace shaders::compositor {
namespace {

TEST(EffectHelpers, CellHashIsTheIntegerHashOfTheQuantisedPoint) {
  // Values worked out independently with 32-bit wrapping arithmetic.
  EXPECT_EQ(CreativeCellHash21(0.0f, 0.0f), 14122210.0f / 16777216.0f);
  EXPECT_EQ(CreativeCellHash21(1.5f, -2.25f), 5297004.0f / 16777216.0f);
  // Points in the same 1/256 cell hash alike; NaN and huge values stay in range.
  EXPECT_EQ(CreativeCellHash21(1.5f + 0.0009f, -2.25f), CreativeCellHash21(1.5f, -2.25f));
  for (float v : {std::nanf(""), INFINITY, -INFINITY, 3e38f}) {
    const float h = CreativeCellHash21(v, v);
    EXPECT_GE(h, 0.0f);
    EXPECT_LT(h, 1.0f);
  }
}

TEST(EffectHelpers, PostHashIsTheIntegerHashOfThePixel) {
  EXPECT_EQ(PFHash({0.0f, 0.0f}), 0.0f);
  EXPECT_FLOAT_EQ(PFHash({3.7f, 7.2f}), 0.5648432135500114f);  // uint(3.7) = 3, uint(7.2) = 7
  EXPECT_EQ(PFHash({-5.0f, std::nanf("")}), 0.0f);             // saturating conversions
}

TEST(EffectHelpers, FloatHashStaysInUnitRange) {
  for (float x = -40.0f; x < 40.0f; x += 3.3f) {
    const float h = CreativeHash21(x, x * 0.7f + 1.0f);
    EXPECT_GE(h, 0.0f);
    EXPECT_LT(h, 1.0f);
  }
}

TEST(EffectHelpers, HueAndHsvAgreeOnThePrimaries) {
  struct Case {
    EffectRgb rgb;
    float hue;
  } cases[] = {
      {{1, 0, 0}, 0.0f}, {{0, 1, 0}, 1.0f / 3.0f}, {{0, 0, 1}, 2.0f / 3.0f}, {{1, 1, 0}, 1.0f / 6.0f}};
  for (const Case& c : cases) {
    const EffectRgb hsv = EffectRgbToHsv(c.rgb);
    EXPECT_NEAR(hsv.r, c.hue, 1e-6f);
    EXPECT_NEAR(hsv.g, 1.0f, 1e-6f);
    EXPECT_NEAR(hsv.b, 1.0f, 1e-6f);
    const EffectRgb back = CreativeHue(c.hue);
    EXPECT_NEAR(back.r, c.rgb.r, 1e-5f);
    EXPECT_NEAR(back.g, c.rgb.g, 1e-5f);
    EXPECT_NEAR(back.b, c.rgb.b, 1e-5f);
  }
  EXPECT_EQ(EffectRgbToHsv({0.5f, 0.5f, 0.5f}).g, 0.0f);  // grey has no saturation
}

TEST(EffectHelpers, ContrastPivotsAtMiddleGreyAndClampsItsAmount) {
  EXPECT_NEAR(EffectContrast({0.28f, 0.18f, 0.08f}, 50.0f).r, 0.48f, 1e-6f);  // factor 3
  EXPECT_EQ(EffectContrast({0.18f, 0.18f, 0.18f}, 80.0f).g, 0.18f);
  EXPECT_EQ(EffectContrast({0.5f, 0.5f, 0.5f}, 500.0f).r, EffectContrast({0.5f, 0.5f, 0.5f}, 99.0f).r);
  EXPECT_EQ(EffectContrast({0.5f, 0.5f, 0.5f}, std::nanf("")).r,
            EffectContrast({0.5f, 0.5f, 0.5f}, -99.0f).r);
}

TEST(EffectHelpers, WhiteBalanceKeepsBrightness) {
  const EffectRgb neutral = EffectWhiteBalance(0.0f, 0.0f);
  EXPECT_FLOAT_EQ(neutral.r, 1.0f);
  EXPECT_FLOAT_EQ(neutral.b, 1.0f);
  for (float t : {-1.0f, -0.4f, 0.7f, 1.0f}) {
    for (float n : {-1.0f, 0.3f, 1.0f}) {
      const EffectRgb g = EffectWhiteBalance(t, n);
      EXPECT_NEAR(0.2126f * g.r + 0.7152f * g.g + 0.0722f * g.b, 1.0f, 1e-5f);
    }
  }
  EXPECT_GT(EffectWhiteBalance(1.0f, 0.0f).r, EffectWhiteBalance(1.0f, 0.0f).b);  // warm
}

TEST(FilmTexture, IsDeterministicAndCarriesItsFourFields) {
  const std::uint8_t* t = FilmTextureBgra();
  ASSERT_EQ(t, FilmTextureBgra());
  constexpr std::size_t kTexels = std::size_t{kFilmTextureSize} * kFilmTextureSize;
  double red = 0.0, green = 0.0, redGreen = 0.0, redSq = 0.0, greenSq = 0.0;
  std::size_t dust = 0, scratch = 0;
  for (std::size_t i = 0; i < kTexels; ++i) {
    const double r = t[i * 4 + 2] / 255.0 - 0.5, g = t[i * 4 + 1] / 255.0 - 0.5;
    red += r;
    green += g;
    redGreen += r * g;
    redSq += r * r;
    greenSq += g * g;
    dust += t[i * 4 + 0] > 0 ? 1 : 0;
    scratch += t[i * 4 + 3] > 0 ? 1 : 0;
  }
  EXPECT_NEAR(red / kTexels, 0.0, 0.01);  // grain centred on 0.5
  EXPECT_NEAR(green / kTexels, 0.0, 0.01);
  EXPECT_GT(redSq / kTexels, 0.0005);                                 // and not flat
  EXPECT_LT(std::fabs(redGreen) / std::sqrt(redSq * greenSq), 0.05);  // independent fields
  EXPECT_GT(dust, kTexels / 500);                                     // sparse specks
  EXPECT_LT(dust, kTexels / 5);
  EXPECT_GT(scratch, 0u);
  EXPECT_LT(scratch, kTexels / 10);
}

TEST(FilmTexture, AtlasReadTilesAcrossTheSeam) {
  KernelTexture film;
  film.texels = const_cast<std::uint8_t*>(FilmTextureBgra());
  film.width = film.height = kFilmTextureSize;
  film.rowBytes = std::size_t{kFilmTextureSize} * 4;
  film.format = zo::platform::SoftGpuPixelFormat::kBgra8Unorm;
  for (float u : {0.0f, 0.001f, 0.5f, 0.999f}) {
    const Float4 a = FilmAtlas(film, u, 0.25f);
    const Float4 b = FilmAtlas(film, u + 3.0f, 0.25f - 2.0f);
    EXPECT_NEAR(a.r, b.r, 1e-4f);
    EXPECT_NEAR(a.a, b.a, 1e-4f);
  }
  // At the seam the read blends the last and the first column.
  const float w = static_cast<float>(kFilmTextureSize);
  const Float4 seam = FilmAtlas(film, 0.0f, 0.5f / w);
  const float first = FilmTextureBgra()[2] / 255.0f;
  const float last = FilmTextureBgra()[(kFilmTextureSize - 1) * 4 + 2] / 255.0f;
  EXPECT_NEAR(seam.r, 0.5f * (first + last), 1e-4f);
  const Float4 nan = FilmAtlas(film, std::nanf(""), INFINITY);
  EXPECT_TRUE(std::isfinite(nan.r + nan.g + nan.b + nan.a));  // hostile coordinates index safely
}

}  // namespace
}  // namespace shaders::compositor
