#include "reelmint/gfx/stylised_pass_encoders.h"

#include <gtest/gtest.h>

#include <vector>

#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"

namespace rmt::gfx {
namespace {

using zo::platform::SoftGpuPixelFormat;

class StylisedPassEncodersTest : public ::testing::Test {
 protected:
  StylisedPassEncodersTest()
      : device_(zo::platform::SoftGpuDevice::Create()), queue_(device_->NewCommandQueue()) {}

  PassTexture Surface(std::uint32_t w, std::uint32_t h, float value) {
    zo::platform::SoftGpuTextureDescriptor d;
    d.pixelFormat = SoftGpuPixelFormat::kRgba32Float;
    d.width = w;
    d.height = h;
    d.usage = zo::platform::kSoftGpuUsageShaderRead | zo::platform::kSoftGpuUsageShaderWrite;
    PassTexture t = device_->NewTexture(d);
    std::vector<float> texels(std::size_t{w} * h * 4, value);
    for (std::size_t i = 3; i < texels.size(); i += 4) texels[i] = 1.0f;
    t->ReplaceRegion({0, 0, w, h}, texels.data(), std::size_t{w} * 16);
    return t;
  }
  std::vector<float> Read(const PassTexture& t) {
    std::vector<float> texels(std::size_t{t->Width()} * t->Height() * 4);
    t->GetBytes(texels.data(), std::size_t{t->Width()} * 16, {0, 0, t->Width(), t->Height()});
    return texels;
  }
  std::vector<std::string> Finish(const PassCommandBuffer& buffer) {
    buffer->Commit();
    buffer->WaitUntilCompleted();
    EXPECT_EQ(buffer->Status(), zo::platform::SoftGpuCommandBufferStatus::kCompleted) << buffer->Error();
    return buffer->PassLog();
  }

  std::shared_ptr<zo::platform::SoftGpuDevice> device_;
  std::shared_ptr<zo::platform::SoftGpuCommandQueue> queue_;
  StylisedPassState state_;
};

TEST_F(StylisedPassEncodersTest, AnalogFinishUploadsEachStockOnceAndRuns) {
  const PassTexture input = Surface(8, 4, 0.3f), output = Surface(8, 4, 0.0f);
  float parameters[128] = {};
  parameters[7] = parameters[8] = parameters[10] = parameters[11] = 1.0f;
  parameters[94] = 100.0f;
  std::string error;
  struct Case {
    float response;
    int stock;
  };
  for (const Case& c : {Case{2.5f, 3}, Case{2.49f, 2}, Case{-4.0f, 0}, Case{2.6f, 3}}) {
    parameters[1] = c.response;
    const MetalAnalogTvConstants k = StylisedConstants(8, 4, parameters);
    EXPECT_EQ(k.mix, 1.0f);
    const PassCommandBuffer buffer = queue_->NewCommandBuffer();
    ASSERT_TRUE(EncodeFilmEmulation(device_.get(), &state_, buffer, input, output, k, 8, 4, &error)) << error;
    EXPECT_EQ(Finish(buffer), std::vector<std::string>{"filmEmulationPass"});
    ASSERT_NE(state_.filmResponse[c.stock], nullptr) << c.response;
  }
  EXPECT_EQ(state_.filmResponse[1], nullptr);  // never asked for
  const auto kept = state_.filmResponse[3];
  const auto pipeline = state_.pipelines[0];
  parameters[1] = std::numeric_limits<float>::quiet_NaN();
  const PassCommandBuffer again = queue_->NewCommandBuffer();
  ASSERT_TRUE(EncodeFilmEmulation(device_.get(), &state_, again, input, output,
                                  StylisedConstants(8, 4, parameters), 8, 4, &error));
  Finish(again);
  EXPECT_EQ(state_.filmResponse[3], kept);  // a NaN Response selects stock 3, already cached
  EXPECT_EQ(state_.pipelines[0], pipeline);
  const std::vector<float> texels = Read(output);
  EXPECT_GT(texels[0], 0.0f);
  EXPECT_EQ(texels[3], 1.0f);
}

TEST_F(StylisedPassEncodersTest, MixZeroPassesTheInputThrough) {
  const PassTexture input = Surface(5, 3, 0.7f), output = Surface(5, 3, 0.0f);
  float parameters[128] = {};
  parameters[94] = -20.0f;  // clamped to 0
  const PassCommandBuffer buffer = queue_->NewCommandBuffer();
  std::string error;
  ASSERT_TRUE(EncodeFilmEmulation(device_.get(), &state_, buffer, input, output,
                                  StylisedConstants(5, 3, parameters), 5, 3, &error));
  Finish(buffer);
  EXPECT_EQ(Read(output), Read(input));
}

TEST_F(StylisedPassEncodersTest, PassesWithoutKernelsSayTheyAreNotAvailable) {
  const PassTexture input = Surface(2, 2, 0.5f), output = Surface(2, 2, 0.0f);
  const MetalAnalogTvConstants k{};
  std::string error;
  const PassCommandBuffer buffer = queue_->NewCommandBuffer();
  using Encoder =
      bool (*)(zo::platform::SoftGpuDevice*, StylisedPassState*, const PassCommandBuffer&, const PassTexture&,
               const PassTexture&, const MetalAnalogTvConstants&, std::uint32_t, std::uint32_t, std::string*);
  struct Case {
    Encoder encode;
    const char* message;
  };
  for (const Case& c :
       {Case{&EncodeReceiver,
             "Metal could not compile the Receiver pass: the kernel receiverPass is not available."},
        Case{&EncodeChromaticZoom,
             "Metal could not compile the Chromatic Zoom pass: the kernel chromaticZoomPass is not "
             "available."},
        Case{&EncodePictureTube,
             "Metal could not compile the Picture Tube pass: the kernel pictureTubePass is not available."},
        Case{&EncodeSwirlBokeh,
             "Metal could not compile the Swirl Bokeh pass: the kernel swirlBokehPass is not available."},
        Case{&EncodeAnalogTv,
             "Metal could not compile the Analog TV pass: the kernel analogTvPass is not available."}}) {
    EXPECT_FALSE(c.encode(device_.get(), &state_, buffer, input, output, k, 2, 2, &error));
    EXPECT_EQ(error, c.message);
  }
  EXPECT_FALSE(EnsureFilmEmulationPipeline(nullptr, &state_, &error));
  EXPECT_EQ(error, "No shared Metal device is configured.");
  // An open encoder leaves the pass no room: the pass's encode sentence.
  auto blocker = buffer->MakeComputeCommandEncoder();
  EXPECT_FALSE(EncodeFilmEmulation(device_.get(), &state_, buffer, input, output, k, 2, 2, &error));
  EXPECT_EQ(error, "Metal could not encode the Analog Finish pass.");
  blocker->EndEncoding();
  buffer->Commit();
}

TEST_F(StylisedPassEncodersTest, ResponseUploadFailureKeepsTheLutSentenceAndRetries) {
  const PassTexture input = Surface(2, 2, 0.5f), output = Surface(2, 2, 0.0f);
  float parameters[128] = {};
  parameters[94] = 100.0f;
  std::string error;
  device_->Faults().failTextures = 1;
  const PassCommandBuffer buffer = queue_->NewCommandBuffer();
  EXPECT_FALSE(EncodeFilmEmulation(device_.get(), &state_, buffer, input, output,
                                   StylisedConstants(2, 2, parameters), 2, 2, &error));
  EXPECT_EQ(error, "Metal could not allocate the output LUT texture.");
  EXPECT_EQ(state_.filmResponse[0], nullptr);
  EXPECT_TRUE(EncodeFilmEmulation(device_.get(), &state_, buffer, input, output,
                                  StylisedConstants(2, 2, parameters), 2, 2, &error))
      << error;
  Finish(buffer);
}

TEST_F(StylisedPassEncodersTest, PlacementStageSurfacesAndAperture) {
  std::string error;
  ASSERT_TRUE(EnsureZeroDestination(device_.get(), &state_, &error)) << error;
  const auto zero = state_.zeroDestination;
  ASSERT_TRUE(EnsureZeroDestination(device_.get(), &state_, &error));
  EXPECT_EQ(state_.zeroDestination, zero);
  EXPECT_EQ(zero->Width(), 1u);
  EXPECT_EQ(zero->PixelFormat(), SoftGpuPixelFormat::kRgba16Float);

  ASSERT_TRUE(EnsurePlacementSurface(device_.get(), &state_, 16, 8, &error)) << error;
  const auto placement = state_.placementSurface;
  ASSERT_TRUE(EnsurePlacementSurface(device_.get(), &state_, 16, 8, &error));
  EXPECT_EQ(state_.placementSurface, placement);
  device_->Faults().failTextures = 1;
  EXPECT_FALSE(EnsurePlacementSurface(device_.get(), &state_, 32, 8, &error));
  EXPECT_EQ(error, "The shared GPU could not allocate a placement surface.");
  EXPECT_EQ(state_.placementSurface, nullptr);
  ASSERT_TRUE(EnsurePlacementSurface(device_.get(), &state_, 16, 8, &error));

  StylisedPassState fresh;
  device_->Faults().failTextures = 1;
  EXPECT_FALSE(EnsureZeroDestination(device_.get(), &fresh, &error));
  EXPECT_EQ(error, "The shared GPU could not allocate the placement stage's empty destination.");

  float parameters[128] = {};
  parameters[1] = 4.0f;    // a 4:1 letterbox
  parameters[2] = 100.0f;  // fully closed
  parameters[94] = 100.0f;
  const MetalApertureConstants k = ApertureConstantsFor(16, 8, parameters);
  EXPECT_EQ(k.params0[1], 4.0f);
  const PassTexture layer = Surface(16, 8, 0.5f);
  const PassCommandBuffer buffer = queue_->NewCommandBuffer();
  EXPECT_FALSE(EncodeAperturePlacement(state_, buffer, layer, k));  // no pipeline yet
  ASSERT_TRUE(EnsureAperturePipeline(device_.get(), &state_, &error)) << error;
  ASSERT_TRUE(EncodeAperturePlacement(state_, buffer, layer, k));
  EXPECT_EQ(Finish(buffer), std::vector<std::string>{"apertureLayerPass"});
}

}  // namespace
}  // namespace rmt::gfx
