#include <gtest/gtest.h>

#include "shaders/compositor/color_math.h"
#include "shaders/compositor/look_pyramid_pass.h"
#include "shaders/compositor/shutter_mix.h"
#include "shaders/compositor/tests/pass_reference_sampler.h"

namespace shaders::compositor {
namespace {

using testing::Picture;
namespace ref = testing::reference;

// --- Slow Shutter mix ---

Picture RunShutter(Picture& accumulation, Picture& extra, const ShutterMixConstants& k, bool safe = false) {
  Picture output(k.size[0], k.size[1]);
  KernelArguments arguments;
  arguments.textures[0] = accumulation.View();
  arguments.textures[1] = extra.View();
  arguments.textures[2] = output.View();
  arguments.buffers[0] = testing::Bytes(k);
  std::string error;
  EXPECT_TRUE(testing::Run("shutterMix", arguments, k.size[0], k.size[1], &error, safe)) << error;
  return output;
}

float SrgbToLinear(float v) { return v < 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); }

TEST(ShutterMixTest, MatchesAPlainTranscriptionOverHostileConstants) {
  testing::Hostile random(31);
  for (int trial = 0; trial < 40; ++trial) {
    Picture accumulation(3 + random.Index(12), 3 + random.Index(12));
    Picture extra(accumulation.width, accumulation.height);
    random.FillPicture(accumulation, -0.5f, 4.0f, trial % 2 == 0);
    random.FillPicture(extra, -0.2f, 1.2f, trial % 3 == 0);
    ShutterMixConstants k{};
    k.size[0] = accumulation.width;
    k.size[1] = accumulation.height;
    k.extraLinear = random.Index(3) == 0;
    k.extraPremultiplied = random.Index(2);
    k.extraTransfer = trial % 4 == 0 ? 0 : 3;  // sRGB or linear
    k.extraPrimaries = 0;
    k.extraIgnoreAlpha = random.Index(2);
    k.weight = random.Any(-0.5f, 1.5f);
    k.glowGain = random.Any(-1.0f, 3.0f);
    const Picture got = RunShutter(accumulation, extra, k, true);
    Picture want(k.size[0], k.size[1]);
    const float weight = ref::Clamp01(k.weight), gain = ref::Floor0(k.glowGain);
    for (std::uint32_t y = 0; y < k.size[1]; ++y)
      for (std::uint32_t x = 0; x < k.size[0]; ++x) {
        const float* a = accumulation.At(x, y);
        float e[4] = {extra.At(x, y)[0], extra.At(x, y)[1], extra.At(x, y)[2], extra.At(x, y)[3]};
        if (k.extraIgnoreAlpha) e[3] = 1;
        if (!k.extraLinear) {
          const float alpha = e[3];
          for (int c = 0; c < 3; ++c) {
            float s = e[c];
            if (k.extraPremultiplied && alpha > 0.00001f) s /= alpha;
            s = ref::Clamp01(s);
            s = k.extraTransfer == 3 ? s : float(SrgbToLinear(s));
            e[c] = ref::Floor0(s) * ref::Clamp01(alpha);
          }
          e[3] = ref::Clamp01(alpha);
        }
        for (int c = 0; c < 4; ++c) {
          float m = weight == 0 ? a[c] : weight == 1 ? e[c] : a[c] + (e[c] - a[c]) * weight;
          want.At(x, y)[c] = c < 3 ? m * gain : m;
        }
      }
    EXPECT_TRUE(testing::PicturesNear(got, want, 1e-5f)) << "trial " << trial;
  }
}

TEST(ShutterMixTest, SeedsAveragesAndGlows) {
  Picture accumulation(2, 2), extra(2, 2);
  accumulation.Fill(0.2f, 0.2f, 0.2f, 1.0f);
  extra.Fill(0.8f, 0.8f, 0.8f, 1.0f);
  ShutterMixConstants k{};
  k.size[0] = k.size[1] = 2;
  k.extraLinear = 1;
  k.weight = 1.0f;  // seed
  k.glowGain = 1.0f;
  EXPECT_FLOAT_EQ(RunShutter(accumulation, extra, k).At(1, 1)[0], 0.8f);
  k.weight = 0.5f;  // the second temporal sample
  EXPECT_FLOAT_EQ(RunShutter(accumulation, extra, k).At(1, 1)[0], 0.5f);
  k.weight = 0.0f;  // glow only
  k.glowGain = 3.0f;
  const Picture glow = RunShutter(accumulation, extra, k);
  EXPECT_FLOAT_EQ(glow.At(0, 0)[0], 0.6f);  // above 1 is allowed in full precision
  EXPECT_FLOAT_EQ(glow.At(0, 0)[3], 1.0f);
}

// --- Look pyramid ---

Picture RunPyramid(Picture& input, Picture* adjacent, std::uint32_t w, std::uint32_t h, const LayerConstants& layer,
                   const LookPyramidConstants& k) {
  Picture output(w, h);
  KernelArguments arguments;
  arguments.textures[0] = input.View();
  if (adjacent != nullptr) arguments.textures[1] = adjacent->View();
  arguments.textures[2] = output.View();
  arguments.buffers[0] = testing::Bytes(layer);
  arguments.buffers[1] = testing::Bytes(k);
  std::string error;
  EXPECT_TRUE(testing::Run("lookPyramidPass", arguments, w, h, &error)) << error;
  return output;
}

LookPyramidConstants Level(const Picture& input, bool decode, float threshold) {
  LookPyramidConstants k{};
  k.inputSize[0] = input.width;
  k.inputSize[1] = input.height;
  k.decode = decode;
  k.opticalThresholdPlusOne = threshold >= 0 ? threshold + 1 : 0;
  return k;
}

TEST(LookPyramidPassTest, AReductionIsTheExactTwoByTwoBoxOfItsParent) {
  testing::Hostile random(4);
  Picture input(8, 6);
  random.FillPicture(input, -1.0f, 3.0f, false);
  LayerConstants layer{};
  const Picture out = RunPyramid(input, nullptr, 4, 3, layer, Level(input, false, -1));
  for (std::uint32_t y = 0; y < 3; ++y)
    for (std::uint32_t x = 0; x < 4; ++x)
      for (int c = 0; c < 4; ++c) {
        const float box = (input.At(2 * x, 2 * y)[c] + input.At(2 * x + 1, 2 * y)[c] + input.At(2 * x, 2 * y + 1)[c] +
                           input.At(2 * x + 1, 2 * y + 1)[c]) / 4;
        ASSERT_NEAR(out.At(x, y)[c], box, 1e-5f) << x << "," << y;
      }
}

TEST(LookPyramidPassTest, TheFirstLevelDecodesTheLayerOnce) {
  Picture input(4, 4), adjacent(4, 4);
  input.Fill(0.5f, 0.5f, 0.5f, 1.0f);  // sRGB code 0.5
  adjacent.Fill(1.0f, 1.0f, 1.0f, 1.0f);
  LayerConstants layer{};
  layer.sourceTransfer = 0;
  Picture out = RunPyramid(input, &adjacent, 2, 2, layer, Level(input, true, -1));
  EXPECT_NEAR(out.At(0, 0)[0], SrgbToLinear(0.5f), 1e-6f);
  // Frame blending mixes the adjacent frame in by its weight.
  layer.frameBlend = 1;
  layer.frameBlendWeight = 0.25f;
  out = RunPyramid(input, &adjacent, 2, 2, layer, Level(input, true, -1));
  EXPECT_NEAR(out.At(1, 1)[0], SrgbToLinear(0.5f) * 0.75f + 0.25f, 1e-6f);
  // Without decode the values pass as they are.
  out = RunPyramid(input, &adjacent, 2, 2, layer, Level(input, false, -1));
  EXPECT_FLOAT_EQ(out.At(1, 1)[0], 0.5f);
  // An interlaced source reads the rows of its field only.
  Picture fields(2, 4);
  for (std::uint32_t y = 0; y < 4; ++y)
    for (std::uint32_t x = 0; x < 2; ++x) {
      float* p = fields.At(x, y);
      p[0] = p[1] = p[2] = y % 2 == 0 ? 0.2f : 0.9f;
      p[3] = 1;
    }
  LayerConstants interlaced{};
  interlaced.sourceTransfer = 3;
  interlaced.sourceFieldOrder = 1;  // parity 0: the even rows
  out = RunPyramid(fields, nullptr, 1, 2, interlaced, Level(fields, true, -1));
  EXPECT_NEAR(out.At(0, 0)[0], 0.2f, 1e-6f);
  interlaced.sourceFieldOrder = 2;
  out = RunPyramid(fields, nullptr, 1, 2, interlaced, Level(fields, true, -1));
  EXPECT_NEAR(out.At(0, 1)[0], 0.9f, 1e-6f);
}

TEST(LookPyramidPassTest, OpticalExtractionKeepsOnlyLightAboveTheThreshold) {
  Picture input(4, 2);
  for (std::uint32_t x = 0; x < 4; ++x)
    for (std::uint32_t y = 0; y < 2; ++y) {
      const float v = x < 2 ? 0.3f : 2.0f;
      float* p = input.At(x, y);
      p[0] = p[1] = p[2] = v;
      p[3] = 1;
    }
  LayerConstants layer{};
  const Picture out = RunPyramid(input, nullptr, 2, 1, layer, Level(input, false, 0.8f));
  EXPECT_FLOAT_EQ(out.At(0, 0)[0], 0.0f);          // below the knee
  EXPECT_NEAR(out.At(1, 0)[0], 2.0f - 0.8f, 1e-5f);  // light above it
  EXPECT_FLOAT_EQ(out.At(0, 0)[3], 1.0f);
  // The soft knee: a luma just above the threshold gives a small, smooth share.
  const Float4 knee = OpticalExtract({0.85f, 0.85f, 0.85f, 1.0f}, 0.8f);
  EXPECT_NEAR(knee.r, 0.13f * 0.13f / 0.32f, 1e-6f);
}

TEST(LookPyramidPassTest, HostileConstantsNeverCrashOrLeakNaNThroughADecode) {
  testing::Hostile random(77);
  for (int trial = 0; trial < 30; ++trial) {
    Picture input(3 + random.Index(10), 3 + random.Index(10));
    random.FillPicture(input, -1.0f, 2.0f, true);
    LayerConstants layer{};
    layer.sourceTransfer = random.Index(7);
    layer.sourcePrimaries = random.Index(5);
    layer.sourcePremultiplied = random.Index(2);
    layer.sourceFieldOrder = random.Index(3);
    layer.frameBlend = random.Index(2);
    layer.frameBlendWeight = random.Any(0, 1);
    layer.solidLayer = random.Index(4) == 0;
    for (float& c : layer.solidColor) c = random.Any(0, 1);
    LookPyramidConstants k = Level(input, true, random.Index(2) ? random.Any(0, 2) : -1);
    k.inputSize[random.Index(2)] = random.Index(3) == 0 ? 0 : 1u << random.Index(31);
    const Picture out = RunPyramid(input, &input, 1 + random.Index(8), 1 + random.Index(8), layer, k);
    if (layer.sourceTransfer == 3) continue;  // linear sources pass their values through untouched
    for (std::uint32_t y = 0; y < out.height; ++y)
      for (std::uint32_t x = 0; x < out.width; ++x)
        for (int c = 0; c < 4; ++c) ASSERT_FALSE(std::isnan(out.At(x, y)[c])) << trial;
  }
}

}  // namespace
}  // namespace shaders::compositor
