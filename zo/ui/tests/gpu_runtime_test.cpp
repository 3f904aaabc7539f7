#include "zo/ui/gpu_runtime.h"

#include <gtest/gtest.h>

#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"
#include "zo/ui/gpu_platform.h"
#include "zo/ui/gpu_runtime_metal.h"

namespace zo::gpu {
namespace {

using zo::platform::ScopedSoftGpuSystemDevice;
using zo::platform::SoftGpuDevice;
using zo::platform::SoftGpuDeviceOptions;

// A private system device per test so that memory figures are the test's own.
struct GpuRuntimeTest : ::testing::Test {
  std::shared_ptr<SoftGpuDevice> device = SoftGpuDevice::Create(Options());
  ScopedSoftGpuSystemDevice scope{device};

  static SoftGpuDeviceOptions Options() {
    SoftGpuDeviceOptions options;
    options.workingSetBytes = 64ull << 20;
    return options;
  }
  std::shared_ptr<GpuRuntime> Create(RuntimeCreateInfo info = {}, RuntimeCreateError* error = nullptr) {
    return GpuPlatform::CreateRuntime(info, error);
  }
  // Holds `bytes` of device memory.
  std::shared_ptr<zo::platform::SoftGpuBuffer> Hold(size_t bytes) { return device->NewBuffer(bytes); }
};

TEST_F(GpuRuntimeTest, CreationRefusesSoftwareMissingAdaptersAndWeakDevices) {
  RuntimeCreateError error;
  RuntimeCreateInfo info;
  info.preferredKind = AdapterKind::Software;
  EXPECT_FALSE(Create(info, &error));
  EXPECT_EQ(error.result, GpuResult::Unsupported);
  EXPECT_EQ(error.message,
            "This platform has no separate software GPU device. Use the default adapter, which already "
            "runs on the CPU.");
  EXPECT_EQ(error.adapter.index, -1);

  info.preferredKind = AdapterKind::Discrete;
  info.adapterIndex = 1;
  EXPECT_FALSE(Create(info, &error));
  EXPECT_EQ(error.result, GpuResult::AdapterNotFound);
  EXPECT_EQ(error.message, "The requested adapter no longer exists.");
  for (int index : {-1, 0}) {
    info.adapterIndex = index;
    error = {};
    error.message = "kept";
    EXPECT_TRUE(Create(info, &error));
    EXPECT_EQ(error.result, GpuResult::Ok);
    EXPECT_EQ(error.message, "kept");
  }
  EXPECT_TRUE(Create(info, nullptr));

  SoftGpuDeviceOptions weak = Options();
  weak.families = {1001, 2001};
  ScopedSoftGpuSystemDevice old(SoftGpuDevice::Create(weak));
  EXPECT_FALSE(Create({}, &error));
  EXPECT_EQ(error.result, GpuResult::Unsupported);
  EXPECT_EQ(error.message, "This graphics device does not meet the minimum requirements.");
  EXPECT_EQ(error.unmetRequirements.size(), 4u);
  EXPECT_EQ(error.adapter.name, "CPU (software)");

  ScopedSoftGpuSystemDevice none(nullptr);
  EXPECT_FALSE(Create({}, &error));
  EXPECT_EQ(error.message, "No Metal device is available on this system.");
}

TEST_F(GpuRuntimeTest, RuntimeIdsGrowAcrossCreations) {
  auto first = Create();
  auto second = Create();
  EXPECT_EQ(second->Device().runtimeId, first->Device().runtimeId + 1);
  EXPECT_EQ(first->Device().epoch, 1u);
  EXPECT_EQ(first->Device().adapterIndex, 0);
}

TEST_F(GpuRuntimeTest, PressureAndAdmissionFollowTheBudget) {
  auto runtime = Create();
  runtime->DebugSetBudgetOverride(1000);
  auto held = Hold(900);
  EXPECT_EQ(runtime->CurrentPressure(), MemoryPressure::critical);
  EXPECT_TRUE(runtime->WouldAdmit(MemoryCategory::Essential, 0));
  for (int c = 1; c <= 4; ++c) EXPECT_FALSE(runtime->WouldAdmit(static_cast<MemoryCategory>(c), 0)) << c;
  EXPECT_FALSE(runtime->WouldAdmit(static_cast<MemoryCategory>(5), 0));
  held = Hold(700);  // the 900 are released as the pointer is replaced
  EXPECT_EQ(runtime->CurrentPressure(), MemoryPressure::soft);
  held = Hold(800);
  EXPECT_EQ(runtime->CurrentPressure(), MemoryPressure::trimming);
  held = Hold(699);
  EXPECT_EQ(runtime->CurrentPressure(), MemoryPressure::none);
  EXPECT_TRUE(runtime->WouldAdmit(MemoryCategory::Frame, 150));    // 0.849
  EXPECT_FALSE(runtime->WouldAdmit(MemoryCategory::Frame, 151));   // 0.85
  EXPECT_TRUE(runtime->WouldAdmit(MemoryCategory::Cache, 100));    // 0.799
  EXPECT_FALSE(runtime->WouldAdmit(MemoryCategory::Speculative, 1));
  EXPECT_TRUE(runtime->WouldAdmit(MemoryCategory::Essential, 1ull << 40));
  const GpuMemorySnapshot snapshot = runtime->MemorySnapshot();
  EXPECT_EQ(snapshot.budgetBytes, 1000u);
  EXPECT_EQ(snapshot.allocatedBytes, 699u);
  runtime->DebugSetBudgetOverride(0);
  EXPECT_EQ(runtime->MemorySnapshot().budgetBytes, 64ull << 20);
  EXPECT_STREQ(ToString(static_cast<MemoryPressure>(7)), "unknown");
}

TEST_F(GpuRuntimeTest, EpochCallbackIdsAreNeverReused) {
  auto runtime = std::static_pointer_cast<RuntimeMetal>(Create());
  int calls = 0;
  EXPECT_EQ(runtime->RegisterEpochCallback([&](uint32_t) { ++calls; }), 1u);
  EXPECT_EQ(runtime->RegisterEpochCallback([&](uint32_t) { ++calls; }), 2u);
  runtime->UnregisterEpochCallback(1);
  runtime->UnregisterEpochCallback(42);
  EXPECT_EQ(runtime->EpochCallbackIds(), (std::vector<uint32_t>{2}));
  EXPECT_EQ(runtime->RegisterEpochCallback([&](uint32_t) { ++calls; }), 3u);
  runtime->DebugForceDeviceRemoval();
  EXPECT_FALSE(runtime->IsAvailable());
  EXPECT_EQ(runtime->Epoch(), 1u);
  EXPECT_EQ(calls, 0);
}

TEST_F(GpuRuntimeTest, ResourceAndSubmissionCallsRefuse) {
  auto runtime = Create();
  EXPECT_TRUE(runtime->SupportsQueue(QueueKind::Copy));
  EXPECT_FALSE(runtime->SupportsQueue(static_cast<QueueKind>(3)));
  const Texture texture = runtime->CreateTexture({16, 16, PixelFormat::Bgra8, TextureUsageSampled});
  EXPECT_EQ(texture.id, 0u);
  EXPECT_EQ(texture.epoch, 0u);
  EXPECT_EQ(texture.index, 0xffffffffu);
  EXPECT_EQ(texture.generation, 0xffffffffu);
  EXPECT_TRUE(runtime->CreateBuffer({64}).IsNull());
  EXPECT_TRUE(runtime->SignalQueue(QueueKind::Direct).IsNull());
  EXPECT_EQ(static_cast<int>(runtime->Status(SyncPoint{})), 3);
  EXPECT_EQ(static_cast<int>(runtime->WaitOnWorker(SyncPoint{}, 100)), 3);
  EXPECT_FALSE(runtime->QueueWaitsFor(QueueKind::Direct, SyncPoint{}));
  const float color[4] = {1, 0, 0, 1};
  EXPECT_TRUE(runtime->SubmitClear(texture, color).IsNull());
  std::vector<uint8_t> out = {1, 2, 3};
  EXPECT_FALSE(runtime->ReadbackTexture(texture, out, 0));
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
  bool called = false;
  EXPECT_TRUE(runtime->ExecuteGraph(CompiledGraph{2}, FrameGraphBuilder{}, {},
                                    [&](uint32_t) {
                                      called = true;
                                      return PassWork{};
                                    })
                  .IsNull());
  EXPECT_FALSE(called);
  EXPECT_TRUE(runtime->SupportsTextureFormat(PixelFormat::R8, TextureUsageSampled, false));
  EXPECT_FALSE(runtime->SupportsTextureFormat(PixelFormat::Unknown, TextureUsageSampled, false));
  EXPECT_TRUE(runtime->CreateRenderPipeline({}, nullptr).IsNull());
  std::string why;
  runtime->CreateRenderPipeline({}, &why);
  EXPECT_EQ(why, "This GPU backend does not implement render pipeline creation yet.");
  RetirementSet set;
  EXPECT_TRUE(runtime->IsRetired(set));
  set.count = 1;
  EXPECT_FALSE(runtime->IsRetired(set));
}

TEST_F(GpuRuntimeTest, ReportShowsAvailabilityMemoryAndTheRefusal) {
  RuntimeCreateInfo info;
  info.debugLabels = true;
  auto runtime = Create(info);
  auto held = Hold(3u << 20);
  const std::string report = runtime->DiagnosticReport();
  EXPECT_EQ(report,
            "CPU (software) (Integrated), driver unknown, FL 12_0, SM 6.6, binding tier 3, UMA"
            "\n  epoch: 1\n  available: yes\n  memory: 3 of 64 MB working set (none)"
            "\n  video: FFmpeg, outside the SoftGpu queue set"
            "\n  submission: not implemented yet. Timelines, resources, and graph execution are not built on "
            "this platform, and every one of those calls refuses");
  runtime->DebugForceDeviceRemoval();
  EXPECT_NE(runtime->DiagnosticReport().find("\n  available: no"), std::string::npos);

}

}  // namespace
}  // namespace zo::gpu
