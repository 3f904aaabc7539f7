#include "reelmint/gfx/surface_pass_encoders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "shaders/compositor/compositor_constants.h"
#include "shaders/compositor/output_pass.h"
#include "shaders/compositor/particle_pass.h"
#include "shaders/compositor/shutter_mix.h"
#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"

namespace rmt::gfx {
namespace {

using zo::platform::SoftGpuPixelFormat;

class SurfacePassEncodersTest : public ::testing::Test {
 protected:
  SurfacePassEncodersTest() : device_(zo::platform::SoftGpuDevice::Create()), queue_(device_->NewCommandQueue()) {}

  PassTexture Texture(std::uint32_t w, std::uint32_t h) {
    zo::platform::SoftGpuTextureDescriptor d;
    d.pixelFormat = SoftGpuPixelFormat::kRgba32Float;
    d.width = w;
    d.height = h;
    d.usage = zo::platform::kSoftGpuUsageShaderRead | zo::platform::kSoftGpuUsageShaderWrite;
    return device_->NewTexture(d);
  }
  PassTexture Filled(std::uint32_t w, std::uint32_t h, float r, float g, float b, float a) {
    PassTexture t = Texture(w, h);
    std::vector<float> texels(std::size_t{w} * h * 4);
    for (std::size_t i = 0; i < texels.size(); i += 4) texels[i] = r, texels[i + 1] = g, texels[i + 2] = b, texels[i + 3] = a;
    t->ReplaceRegion({0, 0, w, h}, texels.data(), std::size_t{w} * 16);
    return t;
  }
  std::vector<float> Read(const PassTexture& t) {
    std::vector<float> texels(std::size_t{t->Width()} * t->Height() * 4);
    t->GetBytes(texels.data(), std::size_t{t->Width()} * 16, {0, 0, t->Width(), t->Height()});
    return texels;
  }
  BlurLevels Levels(std::uint32_t w, std::uint32_t h) {
    BlurLevels levels;
    for (auto& level : levels) {
      w = std::max(1u, w / 2);
      h = std::max(1u, h / 2);
      level = Texture(w, h);
    }
    return levels;
  }
  PassPipeline Pipeline(std::string_view name) {
    PassPipeline pipeline;
    std::string error;
    EXPECT_TRUE(EnsurePassPipeline(device_.get(), {}, name, &pipeline, &error)) << error;
    return pipeline;
  }
  std::vector<std::string> Finish(const PassCommandBuffer& buffer) {
    buffer->Commit();
    buffer->WaitUntilCompleted();
    EXPECT_EQ(buffer->Status(), zo::platform::SoftGpuCommandBufferStatus::kCompleted) << buffer->Error();
    return buffer->PassLog();
  }

  std::shared_ptr<zo::platform::SoftGpuDevice> device_;
  std::shared_ptr<zo::platform::SoftGpuCommandQueue> queue_;
};

TEST_F(SurfacePassEncodersTest, BlurPlansFollowTheRadius) {
  struct Case {
    float radius;
    bool small;
    int levels;
    float offset;
  };
  for (const Case& c : {Case{15, true, 0, 0.75f}, Case{16, false, 1, 0.5f}, Case{100, false, 2, 5.0f / 9},
                        Case{300, false, 3, 15.0f / 21}, Case{-5, true, 0, 0.0f}, Case{1e30f, false, 3, 1e30f * 0.05f / 21}}) {
    const GaussianBlurPlan plan = PlanGaussianBlur(c.radius, 2.0f);
    EXPECT_EQ(plan.small, c.small) << c.radius;
    EXPECT_EQ(plan.levels, c.levels) << c.radius;
    EXPECT_FLOAT_EQ(plan.offset, c.offset) << c.radius;
    EXPECT_EQ(plan.mix, 1.0f);
  }
  EXPECT_EQ(PlanGaussianBlur(std::numeric_limits<float>::quiet_NaN(), -1.0f).offset, 0.0f);
  EXPECT_TRUE(GaussianBlurExtendsEdges(0.5f));
  EXPECT_TRUE(GaussianBlurExtendsEdges(1.0f));
  EXPECT_FALSE(GaussianBlurExtendsEdges(0.49f));
  EXPECT_FALSE(GaussianBlurExtendsEdges(std::numeric_limits<float>::quiet_NaN()));
}

TEST_F(SurfacePassEncodersTest, GaussianBlurRoutesThroughTheLevels) {
  const PassTexture input = Filled(64, 32, 0.5f, 0.5f, 0.5f, 1.0f), output = Texture(64, 32);
  const BlurLevels levels = Levels(64, 32);
  const PassPipeline small = Pipeline("smallGaussianBlur"), kawase = Pipeline("kawaseBlurPass");
  struct Case {
    float radius;
    std::vector<std::string> log;
  };
  for (const Case& c : {Case{10, {"smallGaussianBlur"}},
                        Case{300, std::vector<std::string>(6, "kawaseBlurPass")},
                        Case{100, std::vector<std::string>(4, "kawaseBlurPass")}}) {
    const PassCommandBuffer buffer = queue_->NewCommandBuffer();
    std::string error;
    ASSERT_TRUE(EncodeGaussianBlur(buffer, &levels, input, output, c.radius, true, 1.0f, small, kawase, &error)) << error;
    EXPECT_EQ(Finish(buffer), c.log) << c.radius;
    // A constant picture with extended edges stays constant through the chain.
    const std::vector<float> texels = Read(output);
    EXPECT_NEAR(texels[0], 0.5f, 1e-6f) << c.radius;
    EXPECT_NEAR(texels[(31 * 64 + 63) * 4 + 3], 1.0f, 1e-6f) << c.radius;
  }
}

TEST_F(SurfacePassEncodersTest, GaussianBlurFailures) {
  const PassTexture input = Texture(8, 8), output = Texture(8, 8);
  const BlurLevels levels = Levels(8, 8);
  BlurLevels holed = levels;
  holed[1] = nullptr;
  const PassPipeline small = Pipeline("smallGaussianBlur"), kawase = Pipeline("kawaseBlurPass");
  struct Case {
    const BlurLevels* levels;
    PassTexture input;
    float radius;
    PassPipeline small, kawase;
    const char* message;
  };
  for (const Case& c : {Case{&levels, nullptr, 10, small, kawase, "Metal could not encode Gaussian Blur."},
                        Case{nullptr, input, 10, small, kawase, "Metal could not encode Gaussian Blur."},
                        Case{&levels, input, 10, nullptr, kawase, "Metal could not encode the small Gaussian Blur pass."},
                        Case{&holed, input, 100, small, kawase, "Metal could not encode the Gaussian Blur reduction."},
                        Case{&levels, input, 100, small, nullptr, "Metal could not encode the Gaussian Blur reduction."}}) {
    const PassCommandBuffer buffer = queue_->NewCommandBuffer();
    std::string error;
    EXPECT_FALSE(EncodeGaussianBlur(buffer, c.levels, c.input, output, c.radius, false, 1.0f, c.small, c.kawase, &error));
    EXPECT_EQ(error, c.message);
    buffer->Commit();
    buffer->WaitUntilCompleted();
  }
  // An open encoder elsewhere leaves no room for the blur's own.
  const PassCommandBuffer busy = queue_->NewCommandBuffer();
  auto blocker = busy->MakeComputeCommandEncoder();
  std::string error;
  EXPECT_FALSE(EncodeGaussianBlur(busy, &levels, input, output, 10, false, 1.0f, small, kawase, &error));
  EXPECT_EQ(error, "Metal could not encode the small Gaussian Blur pass.");
  blocker->EndEncoding();
}

TEST_F(SurfacePassEncodersTest, LookPyramidWritesSevenHalvingLevels) {
  const PassTexture source = Filled(240, 135, 0.25f, 0.25f, 0.25f, 1.0f);
  const BlurLevels levels = Levels(240, 135);  // 120 x 67 down to 1 x 1
  const PassCommandBuffer buffer = queue_->NewCommandBuffer();
  shaders::compositor::LayerConstants layer{};
  layer.sourceTransfer = 3;
  layer.inverseScale[0] = layer.inverseScale[1] = 4.0f;  // replaced by (1, 1)
  std::string error;
  ASSERT_TRUE(EncodeLookPyramid(buffer, &levels, source, nullptr, layer, true, -1.0f, Pipeline("lookPyramidPass"), &error))
      << error;
  EXPECT_EQ(Finish(buffer), std::vector<std::string>(7, "lookPyramidPass"));
  // Every level is written over its whole size.
  for (const PassTexture& level : levels) {
    const std::vector<float> texels = Read(level);
    for (std::size_t i = 0; i < texels.size(); i += 4) ASSERT_NEAR(texels[i], 0.25f, 1e-6f) << level->Width();
  }
  // A missing level fails with the pyramid's sentence.
  BlurLevels holed = levels;
  holed[4] = nullptr;
  const PassCommandBuffer second = queue_->NewCommandBuffer();
  EXPECT_FALSE(EncodeLookPyramid(second, &holed, source, nullptr, layer, true, -1.0f, Pipeline("lookPyramidPass"), &error));
  EXPECT_EQ(error, "Metal could not encode the Look blur pyramid.");
  second->Commit();
}

TEST_F(SurfacePassEncodersTest, OutputPassesShutterAndParticles) {
  const PassTexture working = Filled(16, 8, 0.5f, 0.5f, 0.5f, 1.0f), other = Texture(16, 8);
  const PassCommandBuffer buffer = queue_->NewCommandBuffer();
  std::string error;
  shaders::compositor::MetalEffect record{};
  record.header[0] = shaders::compositor::kSdrConformType;
  record.parameters[0][0] = 50.0f;  // brightness: doubles the colour
  ASSERT_TRUE(EncodeOutputEffect(buffer, working, other, nullptr, record, Pipeline("outputEffectPass"), &error)) << error;
  // An identity table over a 0..2 domain: 1.0 reads the middle entry.
  const PassTexture table = Texture(3, 9);
  std::vector<float> entries;
  for (int b = 0; b < 3; ++b)
    for (int g = 0; g < 3; ++g)
      for (int r = 0; r < 3; ++r) entries.insert(entries.end(), {r / 2.0f, g / 2.0f, b / 2.0f, 1.0f});
  table->ReplaceRegion({0, 0, 3, 9}, entries.data(), 3 * 16);
  const float lo[3] = {0, 0, 0}, hi[3] = {2, 2, 2};
  ASSERT_TRUE(EncodeOutputLut(buffer, other, working, table, LutConstants(lo, hi, 3), Pipeline("outputLutPass"), &error))
      << error;
  shaders::compositor::ShutterMixConstants mix{};
  mix.size[0] = 16;
  mix.size[1] = 8;
  mix.extraLinear = 1;
  mix.weight = 0.0f;
  mix.glowGain = 2.0f;
  ASSERT_TRUE(EncodeShutterMix(buffer, working, working, other, mix, Pipeline("shutterMix"), &error)) << error;
  shaders::compositor::ParticleConstants particles{};
  const PassTexture plate = Filled(16, 8, 1, 1, 1, 1);
  ASSERT_TRUE(EncodeParticlePlate(buffer, plate, particles, false, Pipeline("particlePass"), &error)) << error;
  EXPECT_EQ(Finish(buffer),
            (std::vector<std::string>{"outputEffectPass", "outputLutPass", "shutterMix", "particlePass"}));
  EXPECT_NEAR(Read(working)[0], 0.5f, 1e-6f);  // (0.5 x 2) through the table: 1.0 -> 0.5
  EXPECT_NEAR(Read(other)[0], 1.0f, 1e-6f);    // glow gain 2
  EXPECT_EQ(Read(plate)[3], 0.0f);             // an empty system clears its plate
  EXPECT_TRUE(ParticleBlendIsAdditive(12));
  EXPECT_FALSE(ParticleBlendIsAdditive(1));
  const PassCommandBuffer failing = queue_->NewCommandBuffer();
  EXPECT_FALSE(EncodeShutterMix(failing, working, nullptr, other, mix, Pipeline("shutterMix"), &error));
  EXPECT_EQ(error, "Metal could not encode a Slow Shutter mix.");
  EXPECT_FALSE(EncodeOutputLut(failing, working, other, table, LutConstants(lo, hi, 3), nullptr, &error));
  EXPECT_EQ(error, "Metal could not encode the output color effect stack.");
  failing->Commit();
}

TEST_F(SurfacePassEncodersTest, PipelinesAreMadeOnceAndUnknownFunctionsNamed) {
  PassPipeline pipeline;
  std::string error;
  ASSERT_TRUE(EnsurePassPipeline(device_.get(), {}, "shutterMix", &pipeline, &error));
  const auto first = pipeline;
  ASSERT_TRUE(EnsurePassPipeline(device_.get(), {}, "shutterMix", &pipeline, &error));
  EXPECT_EQ(pipeline, first);
  PassPipeline missing;
  EXPECT_FALSE(EnsurePassPipeline(device_.get(), {}, "noSuchPass", &missing, &error));
  EXPECT_EQ(error, "Metal could not find the video compositor function: noSuchPass");
  EXPECT_FALSE(EnsurePassPipeline(nullptr, {}, "shutterMix", &missing, &error));
  EXPECT_EQ(error, "No shared Metal device is configured.");
}

}  // namespace
}  // namespace rmt::gfx
