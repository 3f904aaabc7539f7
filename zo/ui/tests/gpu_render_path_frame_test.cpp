// The render path's frame loop end to end: a display list recorded between
// BeginFrame and EndFrame is batched, drawn by the interface's programs on the
// software device, presented or read back.

#include <gtest/gtest.h>

#include <vector>

#include "zo/core/color.h"
#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_layer.h"
#include "zo/platform/soft_gpu_resources.h"
#include "zo/ui/display_list.h"
#include "zo/ui/gpu_frame_loop.h"
#include "zo/ui/gpu_image_slots.h"
#include "zo/ui/gpu_render_path.h"
#include "zo/ui/gpu_render_path_impl.h"
#include "zo/ui/packed_color.h"

namespace zo::ui::render {
namespace {

std::vector<uint8_t> PixelOf(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t x, uint32_t y) {
  const size_t at = (size_t{y} * width + x) * 4;
  return {pixels.begin() + at, pixels.begin() + at + 4};
}

TEST(GpuRenderPathFrameTest, AnOffscreenFrameDrawsTheListAndReadsBack) {
  GpuRenderPath path;
  ASSERT_TRUE(path.InitializeOffscreen(16, 8, nullptr));
  DisplayList* list = path.BeginFrame();
  ASSERT_NE(list, nullptr);
  list->AddRect({2, 2, 4, 4}, PackColor(Color{1, 0, 0, 1}));
  path.RequestCapture();
  ASSERT_TRUE(path.EndFrame(list, Color{0, 0, 1, 1}, 1.0f));
  std::vector<uint8_t> pixels;
  uint32_t width = 0, height = 0;
  ASSERT_TRUE(path.TakeCapture(pixels, width, height));
  ASSERT_EQ(width, 16u);
  ASSERT_EQ(height, 8u);
  EXPECT_EQ(PixelOf(pixels, width, 3, 3), (std::vector<uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(PixelOf(pixels, width, 10, 6), (std::vector<uint8_t>{255, 0, 0, 255}));
  ASSERT_NE(path.FrameLoop(), nullptr);
  EXPECT_EQ(path.FrameLoop()->FramesCommitted(), 1u);
  EXPECT_EQ(path.FrameLoop()->LastFramePasses(), 1u);
}

TEST(GpuRenderPathFrameTest, ALayerPathPresentsItsFrame) {
  auto layer = platform::SoftGpuLayer::Create();
  GpuRenderPath path;
  ASSERT_TRUE(path.Initialize(layer->Handle(), 8, 8));
  DisplayList* list = path.BeginFrame();
  ASSERT_NE(list, nullptr);
  list->AddRect({0, 0, 8, 8}, PackColor(Color{0, 1, 0, 1}));
  ASSERT_TRUE(path.EndFrame(list, Color{0, 0, 0, 1}, 1.0f));
  path.FrameLoop()->LastCommandBuffer()->WaitUntilCompleted();
  EXPECT_EQ(layer->PresentedCount(), 1u);
  EXPECT_EQ(path.FrameLoop()->PresentedFrames(), 1u);
}

TEST(GpuRenderPathFrameTest, ImagesDrawFromTheirDeviceSlots) {
  GpuRenderPath path;
  ASSERT_TRUE(path.InitializeOffscreen(4, 4, nullptr));
  DisplayList* list = path.BeginFrame();
  ASSERT_NE(list, nullptr);
  ASSERT_NE(path.Internals().imageSlots, nullptr);
  // Opaque pixels whose fourth byte is not alpha still draw solid.
  const std::vector<uint8_t> bgrx(2 * 2 * 4, 0);
  std::vector<uint8_t> green = bgrx;
  for (size_t i = 0; i < green.size(); i += 4) green[i + 1] = 255;
  const int owner = 0;
  const uint32_t slot =
      path.Internals().imageSlots->AcquireImage(&owner, 1, green.data(), 2, 2, 1, SlotAlpha::Opaque, false);
  ASSERT_NE(slot, kNoImageSlot);
  list->AddImage({0, 0, 4, 4}, slot, 1.0f);
  path.RequestCapture();
  ASSERT_TRUE(path.EndFrame(list, Color{0, 0, 0, 1}, 1.0f));
  std::vector<uint8_t> pixels;
  uint32_t width = 0, height = 0;
  ASSERT_TRUE(path.TakeCapture(pixels, width, height));
  EXPECT_EQ(PixelOf(pixels, width, 1, 1), (std::vector<uint8_t>{0, 255, 0, 255}));
}

TEST(GpuRenderPathFrameTest, NoFramesWithoutATarget) {
  GpuRenderPath path;
  EXPECT_EQ(path.BeginFrame(), nullptr);
  ASSERT_TRUE(path.InitializeOffscreen(4, 4, nullptr));
  path.DebugForceDeviceRemoval();
  EXPECT_EQ(path.BeginFrame(), nullptr);
}

}  // namespace
}  // namespace zo::ui::render
