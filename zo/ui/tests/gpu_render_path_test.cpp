// GPU render path set-up on the software device: the shared state, binding to
// layers and offscreen targets, and the UI program drawn through a command
// buffer matching the same frame drawn by the kernels directly.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_layer.h"
#include "zo/platform/soft_gpu_resources.h"
#include "zo/ui/batched_frame_drawer.h"
#include "zo/ui/gpu_render_path.h"
#include "zo/ui/gpu_render_path_impl.h"
#include "zo/ui/gpu_runtime.h"
#include "zo/ui/packed_color.h"

namespace zo::ui::render {
namespace {

using platform::SoftGpuLayer;

TEST(GpuRenderPathTest, PathsShareOneDeviceStateUntilTheLastGoes) {
  std::weak_ptr<SharedSoftGpu> first;
  {
    GpuRenderPath a, b;
    ASSERT_TRUE(a.InitializeOffscreen(16, 16, nullptr));
    ASSERT_TRUE(b.InitializeOffscreen(8, 8, nullptr));
    EXPECT_NE(a.MetalCommandQueue(), nullptr);
    EXPECT_EQ(a.MetalCommandQueue(), b.MetalCommandQueue());
    first = a.Internals().shared;
    const SharedSoftGpu& shared = *a.Internals().shared;
    EXPECT_TRUE(shared.uiPipeline && shared.uiPipelineHalf && shared.layerPipeline);
    EXPECT_EQ(shared.emptyTexture->Width(), 1u);
    EXPECT_EQ(shared.identityColorMatrix->Length(), 80u);
    EXPECT_EQ(a.Internals().atlasTexture->Width(), GpuRenderPath::kAtlasSize);
    EXPECT_EQ(a.Internals().uploadedAtlasGeneration, -1);
  }
  EXPECT_TRUE(first.expired());
  GpuRenderPath c;
  ASSERT_TRUE(c.InitializeOffscreen(4, 4, nullptr));
  EXPECT_NE(c.Internals().shared, nullptr);
}

TEST(GpuRenderPathTest, BindingAndValidity) {
  GpuRenderPath path;
  EXPECT_FALSE(path.Initialize(nullptr, 10, 10));
  const std::shared_ptr<SoftGpuLayer> layer = SoftGpuLayer::Create();
  EXPECT_FALSE(path.Initialize(layer->Handle(), 0, 10));
  // Any other object, here a texture of the device, is not a layer.
  GpuRenderPath other;
  ASSERT_TRUE(other.InitializeOffscreen(4, 4, nullptr));
  EXPECT_FALSE(path.Initialize(other.Internals().atlasTexture->Handle(), 10, 10));
  EXPECT_FALSE(path.IsValid());

  ASSERT_TRUE(path.Initialize(layer->Handle(), 30, 20));
  EXPECT_TRUE(path.IsValid());
  EXPECT_EQ(layer->DrawableSize().width, 30u);
  EXPECT_FALSE(layer->FramebufferOnly());
  EXPECT_EQ(layer->MaximumDrawableCount(), 3u);
  EXPECT_TRUE(path.Resize(40, 25));
  EXPECT_EQ(layer->DrawableSize().height, 25u);
  EXPECT_FALSE(path.Resize(0, 25));
  path.DebugForceDeviceRemoval();
  EXPECT_FALSE(path.IsValid());

  GpuRenderPath offscreen;
  EXPECT_FALSE(offscreen.InitializeOffscreen(0, 5, nullptr));
  ASSERT_TRUE(offscreen.InitializeOffscreen(12, 9, nullptr));
  const platform::SoftGpuTexture* target = offscreen.Internals().offscreenTarget.get();
  EXPECT_TRUE(offscreen.Resize(12, 9));
  EXPECT_EQ(offscreen.Internals().offscreenTarget.get(), target);  // same size: kept
  EXPECT_TRUE(offscreen.Resize(13, 9));
  EXPECT_EQ(offscreen.Internals().offscreenTarget->Width(), 13u);
  EXPECT_EQ(offscreen.MemorySnapshot().allocatedBytes, 0u);
}

TEST(GpuRenderPathTest, NoDeviceNoPath) {
  platform::ScopedSoftGpuSystemDevice none(nullptr);
  GpuRenderPath path;
  EXPECT_FALSE(path.InitializeOffscreen(4, 4, nullptr));
  EXPECT_FALSE(path.IsValid());
  EXPECT_EQ(path.MetalCommandQueue(), nullptr);
}

TEST(GpuRenderPathTest, PresentIntervals) {
  EXPECT_EQ(detail::MinimumPresentIntervalNanoseconds(60), 12500000u);
  EXPECT_EQ(detail::MinimumPresentIntervalNanoseconds(120), 6250000u);
  EXPECT_EQ(detail::MinimumPresentIntervalNanoseconds(0), 12500000u);
  EXPECT_EQ(detail::MinimumPresentIntervalNanoseconds(144), 5208000u);
}

TEST(GpuRenderPathTest, UiProgramDrawsThroughTheDevice) {
  GpuRenderPath path;
  ASSERT_TRUE(path.InitializeOffscreen(48, 32, nullptr));
  GpuRenderPath::Impl& impl = path.Internals();
  const SharedSoftGpu& shared = *impl.shared;

  DisplayList list;
  list.AddRect(Rect{0, 0, 48, 32}, PackColor(Color{0.1f, 0.2f, 0.3f, 1}));
  list.AddRoundedRect(Rect{4, 4, 30, 20}, 6, PackColor(Color{0.9f, 0.5f, 0.1f, 0.8f}));
  list.AddIconMarkup(Rect{30, 8, 16, 16}, PackColor(Color{1, 1, 1, 1}), "<svg><circle cx=\"12\" cy=\"12\" r=\"8\"/></svg>");
  list.Seal();
  ASSERT_TRUE(impl.batcher.Build(list, &impl.atlas, 1, false, false));
  ASSERT_TRUE(impl.atlasTexture->ReplaceRegion(platform::SoftGpuRegion{0, 0, 2048, 2048}, impl.atlas.Pixels(), 2048));

  // Through the device: one draw per batch, bound as the UI program expects.
  const auto& batcher = impl.batcher;
  auto primitives = shared.device->NewBuffer(batcher.Primitives().data(), batcher.Primitives().size() * 80);
  auto transforms = shared.device->NewBuffer(batcher.Transforms().data(), batcher.Transforms().size() * 32);
  auto commands = shared.queue->NewCommandBuffer();
  ASSERT_TRUE(commands);
  platform::SoftGpuCommandBuffer::RenderPass pass;
  pass.colorTarget = impl.offscreenTarget;
  auto encoder = commands->MakeRenderCommandEncoder(pass);
  ASSERT_TRUE(encoder);
  encoder->SetRenderPipelineState(shared.uiPipeline);
  encoder->SetVertexBuffer(primitives, 0, 1);
  encoder->SetVertexBuffer(transforms, 0, 2);
  encoder->SetFragmentTexture(impl.atlasTexture, 0);
  encoder->SetFragmentTexture(shared.emptyTexture, 1);
  encoder->SetFragmentSamplerState(shared.sampler, 0);
  encoder->SetFragmentBuffer(shared.identityColorMatrix, 0, 0);
  const std::uint32_t range[4] = {0, 0, 0, 0};
  encoder->SetFragmentBytes(range, sizeof range, 1);
  for (const Batch& batch : batcher.Batches()) {
    const float frame[8] = {2.0f / 48, 2.0f / 32, -1, -1, 0, 1, 0, 0};
    std::uint32_t bytes[8];
    std::memcpy(bytes, frame, sizeof frame);
    bytes[4] = batch.first;
    encoder->SetVertexBytes(bytes, sizeof bytes, 0);
    encoder->DrawPrimitives(platform::SoftGpuPrimitiveType::kTriangleStrip, 0, 4, batch.count);
  }
  encoder->EndEncoding();
  commands->Commit();
  commands->WaitUntilCompleted();
  ASSERT_EQ(commands->Status(), platform::SoftGpuCommandBufferStatus::kCompleted) << commands->Error();
  std::vector<std::uint8_t> device(48 * 32 * 4);
  ASSERT_TRUE(impl.offscreenTarget->GetBytes(device.data(), 48 * 4, platform::SoftGpuRegion{0, 0, 48, 32}));

  // The same frame drawn by the kernels directly.
  std::vector<std::uint8_t> direct(48 * 32 * 4);
  BatchedFrameDrawer drawer;
  drawer.Draw(batcher, list, &impl.atlas, nullptr, 1,
              shaders::ui::TextureView{direct.data(), 48, 32, 48 * 4, shaders::ui::PixelFormat::BGRA8Unorm}, nullptr);
  EXPECT_EQ(device, direct);
  EXPECT_EQ(device[3], 255);
  EXPECT_NE(std::memcmp(&device[(16 * 48 + 38) * 4], &device[(16 * 48 + 2) * 4], 4), 0);  // the icon shows
}

}  // namespace
}  // namespace zo::ui::render
