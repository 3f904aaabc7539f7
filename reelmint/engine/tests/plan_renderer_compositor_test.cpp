#include "reelmint/engine/plan_renderer_compositor.h"

#include <gtest/gtest.h>

#include "reelmint/gfx/video_compositor.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/ui/graphics_device.h"

namespace rmt::engine {
namespace {

// The renderer through the real compositor on the software device.
TEST(PlanRendererCompositorTest, SolidsCompositeThroughTheCompositor) {
  auto native = zo::platform::SoftGpuDevice::Create();
  zo::platform::ScopedSoftGpuSystemDevice scope{native};
  auto graphics = zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
  gfx::VideoCompositor compositor;
  compositor.Configure(graphics);
  VideoCompositorSeam seam(compositor);

  PlanRenderEnvironment env;
  PlanRenderCaches caches;
  env.services.frameCompositor = &seam;
  env.caches = &caches;
  env.request.cpuReadback = true;  // final quality: the composite is waited for

  ProgramFramePlan plan;
  plan.time = 1000;
  plan.renderWidth = plan.outputWidth = 8;
  plan.renderHeight = plan.outputHeight = 4;
  plan.outputTransfer = project::ColorTransfer::Linear;
  ProgramVideoLayerPlan red;
  red.clip.id = 1;
  red.solid = true;
  red.solidColor = zo::Color{1, 0, 0, 1};
  ProgramVideoLayerPlan blue = red;
  blue.clip.id = 2;
  blue.solidColor = zo::Color{0, 0, 1, 1};
  blue.transitionOpacity = 0.5f;
  plan.layers = {red, blue};

  const RenderedPlan result = RenderPlan(env, plan, true, false);
  ASSERT_TRUE(result.frame) << result.error;
  EXPECT_EQ(result.frame->width, 8);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(graphics->ReadBgra8(result.frame->nativeSurface, 8, 4, &bytes));
  const uint8_t* p = &bytes[(2 * 8 + 5) * 4];  // BGRA
  EXPECT_NEAR(p[2], 128, 3);
  EXPECT_NEAR(p[1], 0, 3);
  EXPECT_NEAR(p[0], 128, 3);
  EXPECT_EQ(p[3], 255);

  // A refused request reports the compositor's own sentence.
  plan.renderWidth = -5;
  const RenderedPlan refused = RenderPlan(env, plan, true, false);
  EXPECT_FALSE(refused.frame);
  EXPECT_FALSE(refused.error.empty());
  EXPECT_EQ(refused.error, compositor.LastError());
}

}  // namespace
}  // namespace rmt::engine
