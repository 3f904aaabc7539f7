#include "shaders/compositor/layer_read.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "shaders/compositor/tests/effect_test_support.h"

namespace shaders::compositor {
namespace {

using namespace testing;

TEST(LayerRead, InterlacedFieldsReadOnlyTheirOwnRows) {
  TestTexture rows(4, 8);
  for (std::uint32_t y = 0; y < 8; ++y)
    for (std::uint32_t x = 0; x < 4; ++x)
      rows.Set(x, y, y % 2 == 0 ? Float4{0.2f, 0.2f, 0.2f, 1.0f} : Float4{0.9f, 0.9f, 0.9f, 1.0f});
  LayerConstants c = LinearLayer(4, 8, 0);
  for (std::uint32_t order : {1u, 2u, 7u}) {
    c.sourceFieldOrder = order;
    const float expected = order == 1 ? 0.2f : 0.9f;
    for (float v = -0.05f; v <= 1.05f; v += 0.01f) {
      EXPECT_NEAR(ReadEncodedLayer(rows.View(), {0.4f, v}, c).r, expected, 1e-6f) << order << " " << v;
    }
  }
}

TEST(LayerRead, EveryFilterKeepsAFlatPictureAndHitsTexelCentres) {
  TestTexture flat(8, 6), noise(8, 6);
  flat.Fill({0.3f, 0.6f, 0.1f, 1.0f});
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (std::uint32_t y = 0; y < 6; ++y)
    for (std::uint32_t x = 0; x < 8; ++x) noise.Set(x, y, {unit(rng), unit(rng), unit(rng), 1.0f});
  LayerConstants c = LinearLayer(8, 6, 0);
  for (std::uint32_t kernel : {0u, 1u, 2u, 3u}) {
    c.sampleKernel = kernel;
    for (Float2 uv :
         {Float2{0.5f, 0.5f}, Float2{0.01f, 0.99f}, Float2{-3.0f, 7.0f}, Float2{std::nanf(""), 0.2f}}) {
      EXPECT_NEAR(ReadEncodedLayer(flat.View(), uv, c).g, 0.6f, 1e-5f) << kernel;
    }
    // At a texel centre every filter returns that texel.
    const Float2 centre{(3 + 0.5f) / 8.0f, (2 + 0.5f) / 6.0f};
    EXPECT_NEAR(ReadEncodedLayer(noise.View(), centre, c).r, noise.texels[(2 * 8 + 3) * 4], 1e-5f) << kernel;
  }
  // Nearest never blends: just left of a texel boundary reads the left texel.
  c.sampleKernel = 3;
  EXPECT_EQ(ReadEncodedLayer(noise.View(), {3.999f / 8.0f, 2.5f / 6.0f}, c).r, noise.texels[(2 * 8 + 3) * 4]);
}

TEST(LayerRead, DecodeTurnsEncodedSamplesIntoPremultipliedLinearLight) {
  LayerConstants c = LinearLayer(1, 1, 0);
  c.sourceTransfer = 0;
  c.sourcePremultiplied = 1;
  Float4 p = DecodeLayerSample({0.25f, 0.0f, 0.5f, 0.5f}, c, MathMode::kPrecise);
  EXPECT_NEAR(p.r, SrgbDecodeReference(0.5f) * 0.5f, 1e-6f);
  EXPECT_NEAR(p.b, 0.5f, 1e-6f);
  EXPECT_EQ(p.a, 0.5f);
  c.ignoreSourceAlpha = 1;
  c.sourcePremultiplied = 0;
  p = DecodeLayerSample({0.5f, 0.5f, 0.5f, 0.0f}, c, MathMode::kFast);
  EXPECT_EQ(p.a, 1.0f);
  EXPECT_NEAR(p.g, SrgbDecodeReference(0.5f), 1e-6f);
  // Linear sources (Slow Shutter accumulations) keep values above 1.
  c = LinearLayer(1, 1, 0);
  p = DecodeLayerSample({3.0f, 1.5f, 0.0f, 1.0f}, c, MathMode::kFast);
  EXPECT_EQ(p.r, 3.0f);
  // Primaries code 2 converts BT.2020 into the working set.
  c.sourceTransfer = 1;
  c.sourcePremultiplied = 0;
  c.sourcePrimaries = 2;
  p = DecodeLayerSample({1.0f, 0.0f, 0.0f, 1.0f}, c, MathMode::kFast);
  EXPECT_NEAR(p.r, 1.660491f, 1e-5f);
  EXPECT_EQ(p.g, 0.0f);  // -0.124550 floored
}

TEST(LayerRead, TransparentOutsideStaysTransparentForOpaqueSources) {
  TestTexture t(4, 4);
  t.Fill({0.5f, 0.5f, 0.5f, 1.0f});
  LayerConstants c = LinearLayer(4, 4, 0);
  c.ignoreSourceAlpha = 1;
  const LayerSource layer{t.View(), {}, &c, MathMode::kFast};
  for (Float2 uv :
       {Float2{-0.01f, 0.5f}, Float2{0.5f, 1.2f}, Float2{std::nanf(""), 0.5f}, Float2{INFINITY, 0.0f}}) {
    EXPECT_TRUE(Same4(ReadLayerLinear(layer, uv, true), Float4{}));
    EXPECT_EQ(ReadLayerLinear(layer, uv, false).a, 1.0f);  // clamped at the edge instead
  }
  EXPECT_EQ(StraightLayerSample(layer, {-1.0f, -1.0f}).r, 0.5f);
}

TEST(LayerRead, FrameBlendAndSolidLayers) {
  TestTexture a(2, 2), b(2, 2);
  a.Fill({0.2f, 0.2f, 0.2f, 1.0f});
  b.Fill({0.6f, 0.6f, 0.6f, 1.0f});
  LayerConstants c = LinearLayer(2, 2, 0);
  c.frameBlend = 1;
  c.frameBlendWeight = 0.25f;
  LayerSource layer{a.View(), b.View(), &c, MathMode::kFast};
  EXPECT_NEAR(ReadLayerLinear(layer, {0.5f, 0.5f}, true).r, 0.3f, 1e-6f);
  c.frameBlendWeight = 7.0f;  // clamped to 1
  EXPECT_NEAR(ReadLayerLinear(layer, {0.5f, 0.5f}, true).r, 0.6f, 1e-6f);
  // A solid layer answers its colour everywhere, with no texture bound.
  c = LinearLayer(2, 2, 0);
  c.solidLayer = 2;
  c.sourceTransfer = 0;
  c.solidColor[0] = 1.0f;
  c.solidColor[1] = 0.5f;
  c.solidColor[2] = -3.0f;
  c.solidColor[3] = 0.5f;
  layer = {{}, {}, &c, MathMode::kPrecise};
  for (Float2 uv : {Float2{0.5f, 0.5f}, Float2{-4.0f, 9.0f}}) {
    const Float4 p = ReadLayerLinear(layer, uv, true);
    EXPECT_NEAR(p.r, 0.5f, 1e-6f);
    EXPECT_NEAR(p.g, SrgbDecodeReference(0.5f) * 0.5f, 1e-6f);
    EXPECT_EQ(p.b, 0.0f);
    EXPECT_EQ(p.a, 0.5f);
  }
}

TEST(LayerRead, AlphaMaskCoverageIsTheRedChannel) {
  // A grey mask as uploaded: alpha 1 everywhere, coverage in the colour.
  TestTexture mask(2, 1);
  mask.Set(0, 0, {0.0f, 0.0f, 0.0f, 1.0f});
  mask.Set(1, 0, {0.75f, 0.75f, 0.75f, 1.0f});
  EXPECT_EQ(AlphaMaskCoverage(mask.View(), {0.25f, 0.5f}), 0.0f);
  EXPECT_EQ(AlphaMaskCoverage(mask.View(), {0.75f, 0.5f}), 0.75f);
  EXPECT_NEAR(AlphaMaskCoverage(mask.View(), {0.5f, 0.5f}), 0.375f, 1e-6f);
  mask.Set(1, 0, {4.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_EQ(AlphaMaskCoverage(mask.View(), {0.9f, 0.5f}), 1.0f);
  EXPECT_EQ(AlphaMaskCoverage(KernelTexture{}, {0.5f, 0.5f}), 1.0f);
}

}  // namespace
}  // namespace shaders::compositor
