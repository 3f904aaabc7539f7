#include "shaders/compositor/blur_passes.h"

#include <gtest/gtest.h>

#include "shaders/compositor/tests/pass_reference_sampler.h"

namespace shaders::compositor {
namespace {

using testing::Picture;

KernelArguments BlurArguments(Picture& input, Picture& output, Picture& dry, const BlurConstants& constants) {
  KernelArguments arguments;
  arguments.textures[0] = input.View();
  arguments.textures[1] = output.View();
  arguments.textures[2] = dry.View();
  arguments.buffers[0] = testing::Bytes(constants);
  return arguments;
}

BlurConstants Constants(const Picture& input, float offset, bool transparent, float mix) {
  BlurConstants c{};
  c.inputSize[0] = input.width;
  c.inputSize[1] = input.height;
  c.offset = offset;
  c.transparentOutside = transparent ? 1 : 0;
  c.mixAmount = mix;
  return c;
}

// A plain transcription of both blur kernels.
Picture ReferenceBlur(bool small, const Picture& input, const Picture& dry, std::uint32_t w, std::uint32_t h,
                      const BlurConstants& k) {
  Picture out(w, h);
  auto tap = [&](float u, float v, float* o) {
    if (k.transparentOutside && (u < 0 || u > 1 || v < 0 || v > 1)) {
      o[0] = o[1] = o[2] = o[3] = 0;
      return;
    }
    testing::reference::Linear(input, u, v, o);
  };
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
      float sum[4] = {0, 0, 0, 0}, t[4];
      if (small) {
        const float sx = k.offset / k.inputSize[0], sy = k.offset / k.inputSize[1];
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const float weight = dx == 0 && dy == 0 ? 0.20f : (dx == 0 || dy == 0) ? 0.12f : 0.08f;
            tap(u + dx * sx, v + dy * sy, t);
            for (int c = 0; c < 4; ++c) sum[c] += t[c] * weight;
          }
      } else {
        const float step = std::isnan(k.offset) ? 0.5f : std::max(0.5f, k.offset);
        const float sx = step / k.inputSize[0], sy = step / k.inputSize[1];
        for (int dy : {-1, 1})
          for (int dx : {-1, 1}) {
            tap(u + dx * sx, v + dy * sy, t);
            for (int c = 0; c < 4; ++c) sum[c] += t[c];
          }
        for (float& s : sum) s *= 0.25f;
      }
      if (!(k.mixAmount >= 1)) {
        float d[4];
        testing::reference::Linear(dry, u, v, d);
        const float m = testing::reference::Clamp01(k.mixAmount);
        for (int c = 0; c < 4; ++c) sum[c] = m == 0 ? d[c] : d[c] + (sum[c] - d[c]) * m;
      }
      for (int c = 0; c < 4; ++c) out.At(x, y)[c] = sum[c];
    }
  return out;
}

TEST(BlurPassesTest, MatchAPlainTranscriptionOverHostileConstants) {
  testing::Hostile random(11);
  for (int trial = 0; trial < 40; ++trial) {
    const bool small = trial % 2 == 0;
    Picture input(5 + random.Index(20), 3 + random.Index(20));
    Picture dry(input.width, input.height);
    random.FillPicture(input, -1.0f, 4.0f, trial % 4 < 2);
    random.FillPicture(dry, 0.0f, 1.0f, false);
    // Reductions and expansions write sizes other than the input's.
    Picture output(1 + random.Index(30), 1 + random.Index(30));
    BlurConstants k = Constants(input, random.Any(-2.0f, 6.0f), random.Index(2) == 0, random.Any(-0.5f, 1.5f));
    if (trial % 5 == 0) k.inputSize[0] = 0;  // a zero size must not crash
    std::string error;
    ASSERT_TRUE(testing::Run(small ? "smallGaussianBlur" : "kawaseBlurPass", BlurArguments(input, output, dry, k),
                             output.width, output.height, &error))
        << error;
    EXPECT_TRUE(testing::PicturesNear(output, ReferenceBlur(small, input, dry, output.width, output.height, k)))
        << "trial " << trial << " offset " << k.offset << " mix " << k.mixAmount;
  }
}

TEST(BlurPassesTest, AConstantPictureStaysConstantWithExtendedEdges) {
  for (const char* kernel : {"smallGaussianBlur", "kawaseBlurPass"}) {
    Picture input(24, 17), output(24, 17);
    input.Fill(0.25f, 0.5f, 0.75f, 1.0f);
    const BlurConstants k = Constants(input, 0.7f, false, 1.0f);
    ASSERT_TRUE(testing::Run(kernel, BlurArguments(input, output, input, k), 24, 17));
    for (std::uint32_t y = 0; y < 17; ++y)
      for (std::uint32_t x = 0; x < 24; ++x) {
        ASSERT_NEAR(output.At(x, y)[0], 0.25f, 1e-6f) << kernel << " " << x << "," << y;
        ASSERT_NEAR(output.At(x, y)[3], 1.0f, 1e-6f);
      }
  }
}

TEST(BlurPassesTest, KeepsTheEnergyOfAnImpulse) {
  Picture input(16, 16), output(16, 16);
  input.At(8, 7)[0] = 1.0f;
  input.At(8, 7)[3] = 1.0f;
  for (float offset : {0.3f, 0.75f}) {
    const BlurConstants k = Constants(input, offset, true, 1.0f);
    ASSERT_TRUE(testing::Run("smallGaussianBlur", BlurArguments(input, output, input, k), 16, 16));
    double sum = 0;
    for (std::uint32_t y = 0; y < 16; ++y)
      for (std::uint32_t x = 0; x < 16; ++x) sum += output.At(x, y)[0];
    EXPECT_NEAR(sum, 1.0, 1e-5) << offset;
    EXPECT_LT(output.At(8, 7)[0], 1.0f);  // it did spread
  }
}

TEST(BlurPassesTest, EdgesFadeWhenTransparentOutsideAndSpreadWhenExtended) {
  Picture input(8, 8), output(8, 8);
  input.Fill(1.0f, 1.0f, 1.0f, 1.0f);
  BlurConstants k = Constants(input, 2.0f, true, 1.0f);
  ASSERT_TRUE(testing::Run("kawaseBlurPass", BlurArguments(input, output, input, k), 8, 8));
  EXPECT_LT(output.At(0, 0)[3], 0.5f);       // the corner fades toward transparent
  EXPECT_FLOAT_EQ(output.At(4, 4)[3], 1.0f);  // the middle does not
  k.transparentOutside = 0;
  ASSERT_TRUE(testing::Run("kawaseBlurPass", BlurArguments(input, output, input, k), 8, 8));
  EXPECT_FLOAT_EQ(output.At(0, 0)[3], 1.0f);
}

TEST(BlurPassesTest, MixZeroWritesTheDryPictureExactly) {
  testing::Hostile random(3);
  Picture input(9, 9), dry(9, 9), output(9, 9);
  random.FillPicture(input, 0.0f, 1.0f, true);  // NaN and infinities in the wet side
  random.FillPicture(dry, -1.0f, 3.0f, false);
  for (const char* kernel : {"smallGaussianBlur", "kawaseBlurPass"}) {
    const BlurConstants k = Constants(input, 0.6f, true, 0.0f);
    ASSERT_TRUE(testing::Run(kernel, BlurArguments(input, output, dry, k), 9, 9));
    EXPECT_EQ(output.bytes, dry.bytes) << kernel;
  }
}

TEST(BlurPassesTest, RefusesMissingBindings) {
  Picture input(4, 4), output(4, 4);
  KernelArguments arguments;
  arguments.textures[0] = input.View();
  arguments.textures[1] = output.View();
  std::string error;
  EXPECT_FALSE(testing::Run("smallGaussianBlur", arguments, 4, 4, &error));
  EXPECT_EQ(error, "smallGaussianBlur needs an input, an output and a dry texture.");
  arguments.textures[2] = input.View();
  const float shortBlock[4] = {};
  arguments.buffers[0] = {shortBlock, sizeof shortBlock};
  EXPECT_FALSE(testing::Run("kawaseBlurPass", arguments, 4, 4, &error));
  EXPECT_EQ(error, "kawaseBlurPass needs its blur constants.");
}

}  // namespace
}  // namespace shaders::compositor
