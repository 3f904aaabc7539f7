#include "reelmint/engine/compositor_speed_probe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>

#include "reelmint/engine/program_frame_queue.h"
#include "reelmint/engine/tests/scripted_plan_renderer.h"
#include "reelmint/gfx/video_compositor.h"
#include "reelmint/media/compositor_speed_ratio.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/ui/graphics_device.h"

namespace rmt::engine {
namespace {

using testing::FakeDevice;
using testing::RenderScript;
using testing::ScriptedPlanRenderer;

ProgramFramePlan OneLayerPlan() {
  ProgramFramePlan plan;
  plan.sequenceId = 7;
  plan.layers.emplace_back();
  return plan;
}

// A queue whose speed probe answers `ratio` and counts its calls.
struct ProbedQueue {
  std::atomic<int>* calls;
  std::unique_ptr<ProgramFrameQueue> queue;
  std::atomic<bool> noCancel{false};

  ProbedQueue(std::atomic<int>& counter, std::optional<double> ratio,
              std::shared_ptr<zo::ui::GraphicsDevice> device,
              ProgramFrameWorkload workload = ProgramFrameWorkload::Batch)
      : calls(&counter) {
    queue = std::make_unique<ProgramFrameQueue>(
        [&counter, ratio](gfx::VideoCompositor&, const std::shared_ptr<zo::ui::GraphicsDevice>&) {
          ++counter;
          return ratio;
        },
        std::make_unique<ScriptedPlanRenderer>(std::make_shared<RenderScript>()));
    queue->Configure(std::move(device), nullptr, workload);
  }
  // Serves one request to the end.
  void Serve() {
    ASSERT_TRUE(queue->WaitForCompleted(queue->Request(OneLayerPlan(), false, false), noCancel));
  }
};

class CompositorSpeedProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    media::ResetCompositorSpeedRatioForTesting();
    ResetCompositorSpeedProbesForTesting();
  }
  void TearDown() override { media::ResetCompositorSpeedRatioForTesting(); }
};

TEST_F(CompositorSpeedProbeTest, MeasuredRatiosAreClampedOrIgnored) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double measured;
    double stored;
  };
  const Case cases[] = {{0.5, 0.5},          {1.0, 1.0},    {40.0, 40.0}, {1e9, 512.0},
                        {std::nan(""), 3.0}, {kInf, 512.0}, {0.05, 3.0},  {-2.0, 3.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.measured);
    media::SetCompositorSpeedRatio(3.0);  // what an earlier measurement left
    std::atomic<int> calls{0};
    ProbedQueue probed(calls, c.measured, FakeDevice());
    probed.Serve();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(media::CompositorSpeedRatio(), c.stored);
  }
}

TEST_F(CompositorSpeedProbeTest, RunsOncePerDeviceAcrossQueuesAndRequests) {
  const auto device = FakeDevice();
  std::atomic<int> calls{0};
  {
    ProbedQueue first(calls, 7.0, device);
    first.Serve();
    first.Serve();
    ProbedQueue second(calls, 9.0, device);
    second.Serve();
  }
  EXPECT_EQ(calls.load(), 1) << "a second queue on the same device must reuse the first measurement";
  EXPECT_EQ(media::CompositorSpeedRatio(), 7.0);

  // A device change re-arms the probe for the new device only.
  ProbedQueue queue(calls, 11.0, device);
  const auto other = FakeDevice();
  queue.Serve();
  queue.queue->Configure(other, nullptr, ProgramFrameWorkload::Batch);
  queue.Serve();
  queue.queue->Configure(device, nullptr, ProgramFrameWorkload::Batch);
  queue.Serve();
  EXPECT_EQ(calls.load(), 2);
  EXPECT_EQ(media::CompositorSpeedRatio(), 11.0);
}

TEST_F(CompositorSpeedProbeTest, OnlyBatchQueuesWithADeviceProbe) {
  std::atomic<int> calls{0};
  ProbedQueue interactive(calls, 5.0, FakeDevice(), ProgramFrameWorkload::Interactive);
  interactive.Serve();
  ProbedQueue noDevice(calls, 5.0, nullptr);
  noDevice.Serve();
  EXPECT_EQ(calls.load(), 0);
  EXPECT_EQ(media::CompositorSpeedRatio(), 1.0);
  // No answer from the probe leaves the ratio alone but still counts as done.
  ProbedQueue silent(calls, std::nullopt, FakeDevice());
  silent.Serve();
  silent.Serve();
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(media::CompositorSpeedRatio(), 1.0);
}

TEST(CompositorSpeedRatioFromPassesTest, DifferenceOverReferenceCost) {
  EXPECT_FALSE(CompositorSpeedRatioFromPasses(2.0, 2.0));
  EXPECT_FALSE(CompositorSpeedRatioFromPasses(2.0, 1.5));
  EXPECT_FALSE(CompositorSpeedRatioFromPasses(std::nan(""), 1.0));
  EXPECT_EQ(*CompositorSpeedRatioFromPasses(1.0, 1.01), 1.0) << "faster than the reference counts as 1";
  EXPECT_NEAR(*CompositorSpeedRatioFromPasses(1.0, 1.0 + 0.0881 * 1.35 * 20), 20.0, 1e-9);
}

TEST(CompositorSpeedMeasurementTest, MeasuresTheSoftwareCompositorQuickly) {
  auto native = zo::platform::SoftGpuDevice::Create();
  zo::platform::ScopedSoftGpuSystemDevice scope{native};
  auto device = zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
  ASSERT_TRUE(device);
  gfx::VideoCompositor compositor;
  compositor.Configure(device);
  const auto start = std::chrono::steady_clock::now();
  const std::optional<double> ratio = MeasureCompositorSpeedRatio(compositor, device);
  const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  RecordProperty("probe_ms", std::to_string(ms));
  if (device->Capabilities().hardwareAdapter && gfx::CompositorRunsOnGpu()) {
    // Under heavy load the effect pass can time no slower than the plain
    // one at this small size; that gives no ratio, but never a failed pass.
    if (ratio) {
      EXPECT_GE(*ratio, 1.0);
    } else {
      EXPECT_EQ(compositor.LastError(), "");
    }
  }
  EXPECT_FALSE(MeasureCompositorSpeedRatio(compositor, nullptr));
}

}  // namespace
}  // namespace rmt::engine
