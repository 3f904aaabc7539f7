#include "reelmint/gfx/compositor_pipelines.h"

#include <gtest/gtest.h>

namespace rmt::gfx {
namespace {

TEST(CompositorPipelinesTest, LayerAndPlateChoice) {
  shaders::compositor::KernelOptions specialised;
  EXPECT_EQ(LayerPipeline(specialised, true, false), CompositorPipeline::kBackdropOnlyLayer);
  EXPECT_EQ(LayerPipeline(specialised, true, true), CompositorPipeline::kPresentingLayer);
  EXPECT_EQ(LayerPipeline(specialised, false, false), CompositorPipeline::kGeneralLayer);
  EXPECT_EQ(LayerPipeline(specialised, false, true), CompositorPipeline::kNone);
  EXPECT_EQ(PlatePipeline(specialised, true), CompositorPipeline::kHeldOverlayPlate);
  EXPECT_EQ(PlatePipeline(specialised, false), CompositorPipeline::kHeldBackdropPlate);

  shaders::compositor::KernelOptions general;
  general.specializedKernels = false;
  EXPECT_EQ(LayerPipeline(general, true, false), CompositorPipeline::kGeneralLayer);
  EXPECT_EQ(LayerPipeline(general, true, true), CompositorPipeline::kNone);
  EXPECT_EQ(PlatePipeline(general, true), CompositorPipeline::kHeldBackdropPlate);
}

TEST(CompositorPipelinesTest, FunctionNamesMatchTheKernelLibrary) {
  const shaders::compositor::KernelOptions options;
  EXPECT_NE(shaders::compositor::FindKernel(PipelineFunctionName(CompositorPipeline::kClear), options), nullptr);
  EXPECT_NE(shaders::compositor::FindKernel(PipelineFunctionName(CompositorPipeline::kPresent), options), nullptr);
  EXPECT_EQ(PipelineFunctionName(CompositorPipeline::kPresentingLayer), "compositeLayerBackdropOnlyPresenting");
  EXPECT_TRUE(PipelineFunctionName(CompositorPipeline::kNone).empty());
}

TEST(CompositorPipelinesTest, ThreadgroupSizes) {
  struct Case {
    std::uint32_t width, maxThreads, expectedWidth, expectedHeight;
  };
  const Case cases[] = {{32, 1024, 32, 16}, {32, 256, 32, 8}, {64, 32, 64, 1}, {0, 0, 1, 1}, {1, 4096, 1, 16}};
  for (const Case& c : cases) {
    const ThreadgroupSize size = DispatchThreadgroup(c.width, c.maxThreads);
    EXPECT_EQ(size.width, c.expectedWidth) << c.width << "/" << c.maxThreads;
    EXPECT_EQ(size.height, c.expectedHeight) << c.width << "/" << c.maxThreads;
  }
}

}  // namespace
}  // namespace rmt::gfx
