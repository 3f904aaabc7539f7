// The library's entry points run unchanged through the software device's
// compute encoder.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "shaders/compositor/kernel_library.h"
#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_compute.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"

namespace shaders::compositor {
namespace {

using namespace zo::platform;

TEST(KernelDeviceDispatchTest, EntryPointsRunThroughTheComputeEncoder) {
  SoftGpuDeviceOptions options;
  options.workingSetBytes = 16 << 20;
  options.computeWorkers = 2;
  auto device = SoftGpuDevice::Create(options);
  auto queue = device->NewCommandQueue();
  auto pipeline = device->NewComputePipelineState(*FindKernel("clearWorking", {}));
  ASSERT_TRUE(pipeline);
  SoftGpuTextureDescriptor d;
  d.pixelFormat = SoftGpuPixelFormat::kRgba16Float;
  d.width = 130;
  d.height = 17;
  d.storageMode = SoftGpuStorageMode::kPrivate;
  d.usage = kSoftGpuUsageShaderRead | kSoftGpuUsageShaderWrite;
  auto working = device->NewTexture(d);
  auto readback = device->NewBuffer(size_t{130} * 17 * 8);

  auto buffer = queue->NewCommandBuffer();
  auto compute = buffer->MakeComputeCommandEncoder();
  compute->SetComputePipelineState(pipeline);
  compute->SetTexture(working, 0);
  const float alpha = 0.5f;
  compute->SetBytes(&alpha, sizeof alpha, 0);
  compute->DispatchThreads(130, 17);
  compute->EndEncoding();
  auto blit = buffer->MakeBlitCommandEncoder();
  blit->CopyTextureToBuffer(working, {0, 0, 130, 17}, readback, 0, 130 * 8);
  blit->EndEncoding();
  buffer->Commit();
  buffer->WaitUntilCompleted();
  ASSERT_EQ(buffer->Status(), SoftGpuCommandBufferStatus::kCompleted) << buffer->Error();
  EXPECT_EQ(buffer->PassLog(), (std::vector<std::string>{"clearWorking", "copyTextureToBuffer"}));
  // Real half floats: 0 is 0x0000 and 0.5 is 0x3800.
  const auto* halves = reinterpret_cast<const std::uint16_t*>(readback->Contents());
  for (size_t texel = 0; texel < size_t{130} * 17; ++texel) {
    ASSERT_EQ(halves[texel * 4 + 0], 0u) << texel;
    ASSERT_EQ(halves[texel * 4 + 3], 0x3800u) << texel;
  }

  // A refusal of the entry's validate fails the buffer with its sentence.
  auto refused = queue->NewCommandBuffer();
  auto encoder = refused->MakeComputeCommandEncoder();
  encoder->SetComputePipelineState(pipeline);
  encoder->SetTexture(working, 0);
  encoder->DispatchThreads(130, 17);
  encoder->EndEncoding();
  refused->Commit();
  refused->WaitUntilCompleted();
  EXPECT_EQ(refused->Status(), SoftGpuCommandBufferStatus::kError);
  EXPECT_EQ(refused->Error(), "clearWorking needs its clear alpha.");
}

}  // namespace
}  // namespace shaders::compositor
