#include "reelmint/gfx/video_compositor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "shaders/ui/pixel_io.h"
#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"
#include "zo/ui/graphics_device.h"

namespace rmt::gfx {
namespace {

using zo::platform::SoftGpuDevice;

class VideoCompositorTest : public testing::Test {
 protected:
  void SetUp() override { compositor_.Configure(graphics_); }

  // A shared RGBA16 float picture of one premultiplied linear colour.
  std::shared_ptr<zo::platform::SoftGpuTexture> Picture(std::uint32_t w, std::uint32_t h, std::array<float, 4> rgba) {
    zo::platform::SoftGpuTextureDescriptor d;
    d.pixelFormat = zo::platform::SoftGpuPixelFormat::kRgba16Float;
    d.width = w;
    d.height = h;
    auto texture = native_->NewTexture(d);
    std::vector<std::uint16_t> texels(std::size_t{w} * h * 4);
    for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = shaders::ui::FloatToHalf(rgba[i % 4]);
    EXPECT_TRUE(texture->ReplaceRegion({0, 0, w, h}, texels.data(), std::size_t{w} * 8));
    return texture;
  }

  static CompositeLayer PictureLayer(const std::shared_ptr<zo::platform::SoftGpuTexture>& texture) {
    CompositeLayer layer;
    layer.source = texture->Handle();
    layer.sourceOwner = texture;
    layer.sourceWidth = static_cast<std::int32_t>(texture->Width());
    layer.sourceHeight = static_cast<std::int32_t>(texture->Height());
    layer.sourceTransfer = CompositeTransfer::kLinear;
    layer.sourcePremultiplied = true;
    return layer;
  }

  static CompositeRequest Request(int w, int h) {
    CompositeRequest request;
    request.width = w;
    request.height = h;
    request.outputTransfer = CompositeTransfer::kLinear;
    return request;
  }

  std::vector<std::uint8_t> Pixels(const CompositeSurface& surface) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(graphics_->ReadBgra8(surface.texture, surface.width, surface.height, &bytes));
    return bytes;
  }
  // (r, g, b, a) of a BGRA8 pixel in 0..1.
  static std::array<float, 4> At(const std::vector<std::uint8_t>& bytes, int width, int x, int y) {
    const std::uint8_t* p = &bytes[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f};
  }

  std::vector<std::string> PassLog(const VideoCompositor& compositor) {
    auto buffer = zo::platform::SoftGpuRetain<zo::platform::SoftGpuCommandBuffer>(compositor.LastCommandBufferForTest());
    if (buffer == nullptr) return {};
    buffer->WaitUntilCompleted();
    return buffer->PassLog();
  }

  std::shared_ptr<SoftGpuDevice> native_ = SoftGpuDevice::Create();
  zo::platform::ScopedSoftGpuSystemDevice scope_{native_};
  std::shared_ptr<zo::ui::GraphicsDevice> graphics_ = zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
  VideoCompositor compositor_;
};

TEST_F(VideoCompositorTest, EmptyRequestClearsAndPresents) {
  for (bool transparent : {false, true}) {
    CompositeRequest request = Request(4, 2);
    request.transparentBackground = transparent;
    auto surface = compositor_.Composite(request, true);
    ASSERT_TRUE(surface) << compositor_.LastError();
    EXPECT_EQ(PassLog(compositor_), (std::vector<std::string>{"clearWorking", "presentComposite"}));
    const auto pixels = Pixels(*surface);
    EXPECT_EQ(At(pixels, 4, 3, 1), (std::array<float, 4>{0, 0, 0, transparent ? 0.0f : 1.0f}));
  }
}

TEST_F(VideoCompositorTest, ThreeLayersPlaceScaleAndMultiplyLikeTheScalarRule) {
  CompositeRequest request = Request(16, 8);
  CompositeLayer background;
  background.solid = true;  // no source size: covers the frame
  background.sourceTransfer = CompositeTransfer::kLinear;
  background.solidColor = {0.5f, 0.5f, 0.5f, 1.0f};
  request.layers.push_back(background);

  // Picture in picture: 4 x 4 at half size, centred on (4, 4).
  CompositeLayer inset = PictureLayer(Picture(4, 4, {0.8f, 0.2f, 0.4f, 1.0f}));
  inset.scale = {0.5f, 0.5f};
  inset.anchor = {2.0f, 2.0f};
  inset.position = {4.0f, 4.0f};
  request.layers.push_back(inset);

  // Multiply at half opacity over the right half.
  CompositeLayer multiply = PictureLayer(Picture(8, 8, {0.5f, 1.0f, 0.25f, 1.0f}));
  multiply.anchor = {4.0f, 4.0f};
  multiply.position = {12.0f, 4.0f};
  multiply.blendMode = 1;
  multiply.opacity = 0.5f;
  request.layers.push_back(multiply);

  auto surface = compositor_.Composite(request, true);
  ASSERT_TRUE(surface) << compositor_.LastError();
  // The first layer reads no cleared surface, the plain inset composites in
  // place, and the last layer presents the frame itself.
  EXPECT_EQ(PassLog(compositor_),
            (std::vector<std::string>{"compositeLayerBackdropOnly", "effectSegmentPass", "compositeSimplePlate",
                                      "effectSegmentPass", "compositeLayerBackdropOnlyPresenting"}));
  const auto pixels = Pixels(*surface);
  const float tolerance = 2.5f / 255.0f;  // quantisation and dither
  auto expect = [&](int x, int y, std::array<float, 3> rgb) {
    const auto p = At(pixels, 16, x, y);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[static_cast<std::size_t>(i)], rgb[static_cast<std::size_t>(i)], tolerance) << x << "," << y << " channel " << i;
    EXPECT_NEAR(p[3], 1.0f, tolerance);
  };
  expect(0, 0, {0.5f, 0.5f, 0.5f});
  expect(3, 3, {0.8f, 0.2f, 0.4f});
  expect(4, 4, {0.8f, 0.2f, 0.4f});
  expect(5, 5, {0.5f, 0.5f, 0.5f});
  // Multiply at opacity a over D: (1 - a) D + a S D.
  expect(10, 2, {0.5f * 0.5f + 0.5f * 0.25f, 0.5f * 0.5f + 0.5f * 0.5f, 0.5f * 0.5f + 0.5f * 0.125f});
}

TEST_F(VideoCompositorTest, OrderedSegmentsRunInTheLayersOwnPixelsBeforePlacement) {
  CompositeRequest request = Request(8, 8);
  request.transparentBackground = true;
  CompositeLayer layer = PictureLayer(Picture(4, 4, {0.5f, 0.5f, 0.5f, 1.0f}));
  layer.anchor = {2, 2};
  layer.position = {4, 4};
  CompositeEffect adjust;
  adjust.kind = 3;
  adjust.parameters[2] = 100.0f;  // saturation 100 %
  adjust.parameters[94] = 100.0f;
  CompositeEffect blur;
  blur.kind = 1;
  blur.parameters[0] = 2.0f;
  blur.parameters[94] = 100.0f;
  layer.effects = {adjust, blur};
  request.layers.push_back(layer);
  request.layers.push_back(layer);
  request.layers.back().opacity = 0.0f;  // skipped, so the present pass runs
  auto surface = compositor_.Composite(request, true);
  ASSERT_TRUE(surface) << compositor_.LastError();
  EXPECT_EQ(PassLog(compositor_),
            (std::vector<std::string>{"effectSegmentPass", "effectSegmentPass", "smallGaussianBlur", "clearWorking",
                                      "compositeSimplePlate", "presentComposite"}));
  const auto pixels = Pixels(*surface);
  EXPECT_NEAR(At(pixels, 8, 4, 4)[0], 0.5f, 2.5f / 255.0f);
  EXPECT_EQ(At(pixels, 8, 0, 0)[3], 0.0f);
}

TEST_F(VideoCompositorTest, OutputEffectsAtTheirBoundaryThenTheLastLayerPresents) {
  CompositeRequest request = Request(8, 8);
  CompositeLayer solid;
  solid.solid = true;
  solid.sourceTransfer = CompositeTransfer::kLinear;
  solid.solidColor = {0.25f, 0.25f, 0.25f, 1.0f};
  request.layers = {solid, solid};
  request.toneMapEnabled = true;
  for (std::size_t boundary : {0u, 1u, 2u}) {
    SCOPED_TRACE(boundary);
    request.outputEffectBoundary = boundary;
    ASSERT_TRUE(compositor_.Composite(request, true)) << compositor_.LastError();
    std::vector<std::string> expected;
    if (boundary == 0) expected = {"clearWorking", "outputEffectPass"};
    expected.push_back("compositeLayerBackdropOnly");
    if (boundary == 1) expected.push_back("outputEffectPass");
    if (boundary == 2) {
      // Output effects after the last layer: it cannot present itself.
      expected.insert(expected.end(), {"compositeLayerBackdropOnly", "outputEffectPass", "presentComposite"});
    } else {
      expected.push_back("compositeLayerBackdropOnlyPresenting");
    }
    EXPECT_EQ(PassLog(compositor_), expected);
  }
}

TEST_F(VideoCompositorTest, RefusalsSetOneSentenceAndLeaveTheSlotFree) {
  struct Case {
    const char* name;
    std::function<void(CompositeRequest&)> edit;
    std::string message;
  };
  auto picture = Picture(4, 4, {1, 1, 1, 1});
  const std::vector<Case> cases = {
      {"layer error", [](CompositeRequest& r) { r.width = 0; r.layers.emplace_back().error = "Bad clip."; }, "Bad clip."},
      {"size", [](CompositeRequest& r) { r.height = -1; }, "The composite output size is invalid."},
      {"missing picture", [](CompositeRequest& r) { r.layers.emplace_back().sourceWidth = 4; },
       "A compositor layer is not a completed Metal RGB surface."},
      {"boundary", [](CompositeRequest& r) { r.toneMapEnabled = true; r.outputEffectBoundary = 1; },
       "The output effect boundary is outside the compositor layer stack."},
      {"513 records",
       [&](CompositeRequest& r) {
         CompositeLayer layer = PictureLayer(picture);
         layer.effects.resize(513);
         for (auto& e : layer.effects) e.kind = 3;
         r.layers.push_back(layer);
       },
       "The compositor effect stack exceeds the bounded 512-effect request limit."},
      {"output look after 512",
       [&](CompositeRequest& r) {
         CompositeLayer layer = PictureLayer(picture);
         layer.effects.resize(512);
         for (auto& e : layer.effects) e.kind = 3;
         r.layers.push_back(layer);
         r.outputLookEnabled = true;
       },
       "The output effect stack exceeds the bounded compositor request limit."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompositeRequest request = Request(8, 8);
    c.edit(request);
    EXPECT_FALSE(compositor_.Composite(request, true));
    EXPECT_EQ(compositor_.LastError(), c.message);
  }
  // Every refusal gave its slot back: one slot serves the next frame.
  ASSERT_TRUE(compositor_.Composite(Request(8, 8), true));
  EXPECT_EQ(compositor_.OutputSlotCountForTest(), 1u);

  VideoCompositor unconfigured;
  EXPECT_FALSE(unconfigured.Composite(Request(8, 8), true));
  EXPECT_EQ(unconfigured.LastError(), "No shared Metal device is configured.");
  EXPECT_EQ(unconfigured.LastBackdropGpuNanoseconds(), -1.0);
}

TEST_F(VideoCompositorTest, GpuFailureIsReportedOnTheFrameThatWaitedOrOnTheNextLease) {
  // Waiting: this frame fails, and the slot's next lease starts clean.
  native_->Faults().failExecutions = 1;
  EXPECT_FALSE(compositor_.Composite(Request(4, 4), true));
  EXPECT_EQ(compositor_.LastError().rfind("The Metal compositor command failed: ", 0), 0u) << compositor_.LastError();
  EXPECT_TRUE(compositor_.Composite(Request(4, 4), true)) << compositor_.LastError();

  // Not waiting: the call succeeds; the next composite on the slot reports it.
  native_->Faults().failExecutions = 1;
  {
    auto surface = compositor_.Composite(Request(4, 4), false);
    ASSERT_TRUE(surface);
  }
  EXPECT_FALSE(compositor_.Composite(Request(4, 4), true));
  EXPECT_EQ(compositor_.LastError().rfind("The previous Metal compositor command failed: ", 0), 0u);
  EXPECT_TRUE(compositor_.Composite(Request(4, 4), true)) << compositor_.LastError();
}

TEST_F(VideoCompositorTest, ConfigureKeepsCachesForTheSameDeviceOnly) {
  ASSERT_TRUE(compositor_.Composite(Request(8, 8), true));
  compositor_.Configure(graphics_);
  EXPECT_EQ(compositor_.OutputSlotCountForTest(), 1u);
  auto other = zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
  compositor_.Configure(other);
  EXPECT_EQ(compositor_.OutputSlotCountForTest(), 0u);
  EXPECT_TRUE(compositor_.Composite(Request(8, 8), true)) << compositor_.LastError();
}

TEST_F(VideoCompositorTest, ConsumerOnAnotherThreadSeesFinalPixelsAndHoldsTheLease) {
  // The producer's frame is slow; it does not wait for it.
  native_->Faults().DelayKernel("compositeLayerBackdropOnlyPresenting", std::chrono::milliseconds(150));
  CompositeRequest produced = Request(4, 4);
  CompositeLayer grey;
  grey.solid = true;
  grey.sourceTransfer = CompositeTransfer::kLinear;
  grey.solidColor = {0.5f, 0.5f, 0.5f, 1.0f};
  produced.layers.push_back(grey);
  auto output = compositor_.Composite(produced, false);
  ASSERT_TRUE(output) << compositor_.LastError();
  std::weak_ptr<void> lease = output->owner;

  std::promise<void> encoded, released;
  std::vector<std::uint8_t> seen;
  std::string consumerError;
  std::thread consumer([&] {
    VideoCompositor reader;
    reader.Configure(graphics_);
    CompositeRequest request = Request(4, 4);
    request.transparentBackground = true;
    CompositeLayer layer;
    layer.source = output->texture;  // registered without an owner of its own
    layer.sourceWidth = layer.sourceHeight = 4;
    layer.sourceTransfer = CompositeTransfer::kLinear;
    layer.sourcePremultiplied = true;
    layer.anchor = {2, 2};
    layer.position = {2, 2};
    request.layers.push_back(layer);
    auto result = reader.Composite(request, false);
    encoded.set_value();
    released.get_future().wait();
    if (!result) {
      consumerError = reader.LastError();
      return;
    }
    auto buffer = zo::platform::SoftGpuRetain<zo::platform::SoftGpuCommandBuffer>(reader.LastCommandBufferForTest());
    buffer->WaitUntilCompleted();
    EXPECT_TRUE(graphics_->ReadBgra8(result->texture, 4, 4, &seen));
  });
  encoded.get_future().wait();
  output.reset();  // the producer lets go; the consumer's frame still reads it
  EXPECT_FALSE(lease.expired());
  released.set_value();
  consumer.join();
  ASSERT_TRUE(consumerError.empty()) << consumerError;
  ASSERT_EQ(seen.size(), 4u * 4 * 4);
  EXPECT_NEAR(At(seen, 4, 1, 1)[0], 0.5f, 2.5f / 255.0f);
  EXPECT_NEAR(At(seen, 4, 1, 1)[3], 1.0f, 1.0f / 255.0f);
  EXPECT_TRUE(lease.expired());
}

}  // namespace
}  // namespace rmt::gfx
