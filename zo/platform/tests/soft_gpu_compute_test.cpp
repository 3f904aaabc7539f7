#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_compute.h"
#include "zo/platform/soft_gpu_compute_pool.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_render.h"
#include "zo/platform/soft_gpu_resources.h"

namespace zo::platform {
namespace {

std::shared_ptr<SoftGpuDevice> MakeDevice(int workers = 3) {
  SoftGpuDeviceOptions options;
  options.workingSetBytes = 64 << 20;
  options.computeWorkers = workers;
  return SoftGpuDevice::Create(options);
}

std::shared_ptr<SoftGpuTexture> FloatTexture(SoftGpuDevice& device, uint32_t w, uint32_t h) {
  SoftGpuTextureDescriptor d;
  d.pixelFormat = SoftGpuPixelFormat::kRgba32Float;
  d.width = w;
  d.height = h;
  d.usage = kSoftGpuUsageShaderRead | kSoftGpuUsageShaderWrite;
  return device.NewTexture(d);
}

float* Texel(const SoftGpuKernelTexture& t, uint32_t x, uint32_t y) {
  return reinterpret_cast<float*>(t.texels + size_t{y} * t.rowBytes + size_t{x} * 16);
}

float Channel0(SoftGpuTexture& texture, uint32_t x, uint32_t y) {
  float value[4];
  EXPECT_TRUE(texture.GetBytes(value, sizeof value, {x, y, 1, 1}));
  return value[0];
}

bool NeedsFloatTexture(const SoftGpuKernelArguments& a, std::string* error) {
  if (a.textures[0].Empty() || a.textures[0].format != SoftGpuPixelFormat::kRgba32Float) {
    *error = "The kernel needs a float texture in slot 0.";
    return false;
  }
  return true;
}

// Adds one to channel 0 of every texel its tiles touch: a texel that ends at 2
// was written by two tiles, one left at 0 by none.
void CountWrites(const SoftGpuKernelArguments& a, const SoftGpuKernelTile& tile) {
  for (uint32_t y = tile.y0; y < tile.y1; ++y) {
    for (uint32_t x = tile.x0; x < tile.x1; ++x) {
      if (x < a.textures[0].width && y < a.textures[0].height) *Texel(a.textures[0], x, y) += 1.0f;
    }
  }
}

bool ValidateFill(const SoftGpuKernelArguments& a, std::string* error) {
  if (!NeedsFloatTexture(a, error)) return false;
  if (a.buffers[0].bytes == nullptr || a.buffers[0].length < sizeof(float)) {
    *error = "fillValue needs its value.";
    return false;
  }
  return true;
}

void FillValue(const SoftGpuKernelArguments& a, const SoftGpuKernelTile& tile) {
  float value;
  std::memcpy(&value, a.buffers[0].bytes, sizeof value);
  for (uint32_t y = tile.y0; y < tile.y1; ++y) {
    for (uint32_t x = tile.x0; x < tile.x1; ++x) *Texel(a.textures[0], x, y) = value;
  }
}

void AddOne(const SoftGpuKernelArguments& a, const SoftGpuKernelTile& tile) {
  for (uint32_t y = tile.y0; y < tile.y1; ++y) {
    for (uint32_t x = tile.x0; x < tile.x1; ++x) *Texel(a.textures[0], x, y) += 1.0f;
  }
}

constexpr SoftGpuKernel kCount{"countWrites", &NeedsFloatTexture, &CountWrites};
constexpr SoftGpuKernel kFill{"fillValue", &ValidateFill, &FillValue};
constexpr SoftGpuKernel kAddOne{"addOne", &NeedsFloatTexture, &AddOne};

void Dispatch(SoftGpuCommandBuffer& buffer, const std::shared_ptr<SoftGpuComputePipelineState>& pipeline,
              const std::shared_ptr<SoftGpuTexture>& texture, uint32_t w, uint32_t h) {
  auto encoder = buffer.MakeComputeCommandEncoder();
  ASSERT_TRUE(encoder);
  encoder->SetComputePipelineState(pipeline);
  encoder->SetTexture(texture, 0);
  encoder->DispatchThreads(w, h);
  encoder->EndEncoding();
}

TEST(SoftGpuComputeTest, TilesCoverAnUnevenGridExactlyOnce) {
  auto device = MakeDevice();
  auto queue = device->NewCommandQueue();
  auto pipeline = device->NewComputePipelineState(kCount);
  ASSERT_TRUE(pipeline);
  // Grids that are, are not, and are smaller than multiples of 128 x 16.
  const SoftGpuSize grids[] = {{300, 37}, {256, 32}, {1, 1}, {129, 17}, {5, 200}};
  for (const SoftGpuSize& grid : grids) {
    auto texture = FloatTexture(*device, grid.width, grid.height);
    auto buffer = queue->NewCommandBuffer();
    Dispatch(*buffer, pipeline, texture, grid.width, grid.height);
    buffer->Commit();
    buffer->WaitUntilCompleted();
    ASSERT_EQ(buffer->Status(), SoftGpuCommandBufferStatus::kCompleted) << buffer->Error();
    std::vector<float> texels(size_t{grid.width} * grid.height * 4);
    ASSERT_TRUE(texture->GetBytes(texels.data(), size_t{grid.width} * 16, {0, 0, grid.width, grid.height}));
    for (size_t i = 0; i < texels.size(); i += 4) {
      ASSERT_EQ(texels[i], 1.0f) << grid.width << "x" << grid.height << " texel " << i / 4;
    }
  }
  EXPECT_EQ(SoftGpuKernelTileCount(300, 37), 9u);
  EXPECT_EQ(SoftGpuKernelTileCount(0, 37), 0u);
}

TEST(SoftGpuComputeTest, RunsPassesInOrderAndKeepsResourcesUntilDone) {
  auto device = MakeDevice();
  auto queue = device->NewCommandQueue();
  auto fill = device->NewComputePipelineState(kFill);
  auto addOne = device->NewComputePipelineState(kAddOne);
  auto result = FloatTexture(*device, 200, 20);
  std::vector<std::string> handled;
  std::mutex handledMutex;
  {
    auto scratch = FloatTexture(*device, 200, 20);
    auto first = queue->NewCommandBuffer();
    auto encoder = first->MakeComputeCommandEncoder();
    encoder->SetComputePipelineState(fill);
    encoder->SetTexture(scratch, 0);
    const float seven = 7.0f;
    encoder->SetBytes(&seven, sizeof seven, 0);
    encoder->DispatchThreads(200, 20);
    // Rebinding after a dispatch leaves the recorded dispatch as it was.
    const float zero = 0.0f;
    encoder->SetBytes(&zero, sizeof zero, 0);
    encoder->SetTexture(nullptr, 0);
    encoder->EndEncoding();
    auto blit = first->MakeBlitCommandEncoder();
    blit->CopyTexture(scratch, {0, 0, 200, 20}, result, {0, 0});
    blit->EndEncoding();
    Dispatch(*first, addOne, result, 200, 20);
    first->AddCompletedHandler([&](SoftGpuCommandBuffer&) {
      std::lock_guard lock(handledMutex);
      handled.push_back("first");
    });
    auto second = queue->NewCommandBuffer();
    Dispatch(*second, addOne, result, 200, 20);
    second->AddCompletedHandler([&](SoftGpuCommandBuffer&) {
      std::lock_guard lock(handledMutex);
      handled.push_back("second");
    });
    first->Commit();
    second->Commit();
    // The scratch texture is held by the encoded work alone from here on.
    scratch.reset();
    second->WaitUntilCompleted();
    EXPECT_EQ(first->Status(), SoftGpuCommandBufferStatus::kCompleted) << first->Error();
    EXPECT_EQ(second->Status(), SoftGpuCommandBufferStatus::kCompleted) << second->Error();
    EXPECT_EQ(first->PassLog(), (std::vector<std::string>{"fillValue", "copyTexture", "addOne"}));
    EXPECT_EQ(second->PassLog(), (std::vector<std::string>{"addOne"}));
  }
  EXPECT_EQ(handled, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(Channel0(*result, 0, 0), 9.0f);
  EXPECT_EQ(Channel0(*result, 199, 19), 9.0f);
  // Everything but the result was released once the buffers had run.
  EXPECT_EQ(device->CurrentAllocatedSize(), result->AllocatedSize());
}

TEST(SoftGpuComputeTest, RefusedBindingsFailTheBufferWithTheirSentence) {
  auto device = MakeDevice();
  auto queue = device->NewCommandQueue();
  auto fill = device->NewComputePipelineState(kFill);
  auto addOne = device->NewComputePipelineState(kAddOne);
  auto texture = FloatTexture(*device, 8, 8);
  auto small = device->NewBuffer(4);
  struct Case {
    const char* what;
    std::function<void(SoftGpuComputeCommandEncoder&)> encode;
    std::string error;
  };
  const Case cases[] = {
      {"no value", [&](SoftGpuComputeCommandEncoder& e) { e.SetComputePipelineState(fill); },
       "fillValue needs its value."},
      {"no pipeline", [&](SoftGpuComputeCommandEncoder&) {}, "A dispatch was encoded without a compute pipeline."},
      {"offset past the end",
       [&](SoftGpuComputeCommandEncoder& e) {
         e.SetComputePipelineState(fill);
         e.SetBuffer(small, 5, 0);
       },
       "A compute buffer is bound at an offset past its end."},
      {"offset at the end",
       [&](SoftGpuComputeCommandEncoder& e) {
         e.SetComputePipelineState(fill);
         e.SetBuffer(small, 4, 0);
       },
       "fillValue needs its value."},
  };
  for (const Case& c : cases) {
    auto buffer = queue->NewCommandBuffer();
    auto encoder = buffer->MakeComputeCommandEncoder();
    encoder->SetTexture(texture, 0);
    c.encode(*encoder);
    encoder->DispatchThreads(8, 8);
    // Work after the failing dispatch is skipped.
    encoder->SetComputePipelineState(addOne);
    encoder->DispatchThreads(8, 8);
    encoder->EndEncoding();
    buffer->Commit();
    buffer->WaitUntilCompleted();
    EXPECT_EQ(buffer->Status(), SoftGpuCommandBufferStatus::kError) << c.what;
    EXPECT_EQ(buffer->Error(), c.error) << c.what;
    EXPECT_EQ(buffer->PassLog().size(), 1u) << c.what;
  }
  EXPECT_EQ(Channel0(*texture, 3, 3), 0.0f);
}

TEST(SoftGpuComputeTest, EncoderFollowsTheOneOpenEncoderRule) {
  auto device = MakeDevice();
  auto queue = device->NewCommandQueue();
  auto buffer = queue->NewCommandBuffer();
  auto compute = buffer->MakeComputeCommandEncoder();
  ASSERT_TRUE(compute);
  EXPECT_FALSE(buffer->MakeBlitCommandEncoder());
  EXPECT_FALSE(buffer->MakeComputeCommandEncoder());
  compute->EndEncoding();
  compute->DispatchThreads(4, 4);  // ignored once ended
  EXPECT_EQ(compute->DispatchCount(), 0u);
  buffer->Commit();
  EXPECT_FALSE(buffer->MakeComputeCommandEncoder());
  EXPECT_FALSE(buffer->SetPriority(SoftGpuPriority::kHigh));
  buffer->WaitUntilCompleted();
  EXPECT_EQ(buffer->Status(), SoftGpuCommandBufferStatus::kCompleted);
}

TEST(SoftGpuComputeTest, PipelinesComeFromALibraryByName) {
  struct Source : SoftGpuShaderSource {
    bool Compile(bool, std::string*) const override { return true; }
    bool HasFunction(std::string_view name) const override { return name == "countWrites"; }
    std::shared_ptr<const SoftGpuRenderProgram> LinkRenderProgram(const SoftGpuRenderPipelineDescriptor&, bool,
                                                                  std::string*) const override {
      return nullptr;
    }
    const SoftGpuKernel* FindKernel(std::string_view name, bool) const override {
      return name == "countWrites" ? &kCount : nullptr;
    }
  };
  auto device = MakeDevice();
  std::string error;
  auto library = device->NewLibrary(std::make_shared<Source>(), true, &error);
  ASSERT_TRUE(library) << error;
  auto pipeline = device->NewComputePipelineState(library, "countWrites", &error);
  ASSERT_TRUE(pipeline) << error;
  EXPECT_EQ(pipeline->FunctionName(), "countWrites");
  EXPECT_EQ(SoftGpuRetain<SoftGpuComputePipelineState>(pipeline->Handle()), pipeline);
  EXPECT_FALSE(device->NewComputePipelineState(library, "missing", &error));
  EXPECT_EQ(error, "The kernel function \"missing\" is not in the library.");
  auto other = MakeDevice();
  EXPECT_FALSE(other->NewComputePipelineState(library, "countWrites", &error));
  EXPECT_EQ(error, "The shader library belongs to another device.");
  EXPECT_FALSE(device->NewComputePipelineState(SoftGpuKernel{"empty", nullptr, nullptr}));
}

TEST(SoftGpuComputeTest, FaultKnobsFailChosenWork) {
  auto device = MakeDevice();
  auto queue = device->NewCommandQueue();
  device->Faults().failTextures = 1;
  device->Faults().failBuffers = 2;
  EXPECT_FALSE(FloatTexture(*device, 4, 4));
  EXPECT_TRUE(FloatTexture(*device, 4, 4));
  EXPECT_FALSE(device->NewBuffer(4));
  EXPECT_FALSE(device->NewBuffer(4));
  EXPECT_TRUE(device->NewBuffer(4));

  // The second of the next three commits fails; the others run.
  device->Faults().failNthCommit = 2;
  auto pipeline = device->NewComputePipelineState(kCount);
  auto texture = FloatTexture(*device, 4, 4);
  std::vector<std::shared_ptr<SoftGpuCommandBuffer>> buffers;
  for (int i = 0; i < 3; ++i) {
    buffers.push_back(queue->NewCommandBuffer());
    Dispatch(*buffers.back(), pipeline, texture, 4, 4);
    buffers.back()->Commit();
  }
  for (auto& buffer : buffers) buffer->WaitUntilCompleted();
  EXPECT_EQ(buffers[0]->Status(), SoftGpuCommandBufferStatus::kCompleted);
  EXPECT_EQ(buffers[1]->Status(), SoftGpuCommandBufferStatus::kError);
  EXPECT_EQ(buffers[1]->Error(), "The device refused the command buffer.");
  EXPECT_TRUE(buffers[1]->PassLog().empty());
  EXPECT_EQ(buffers[2]->Status(), SoftGpuCommandBufferStatus::kCompleted);
  EXPECT_EQ(Channel0(*texture, 2, 2), 2.0f);

  device->Faults().DelayKernel("countWrites", std::chrono::milliseconds(5));
  EXPECT_EQ(device->Faults().KernelDelay("countWrites"), std::chrono::milliseconds(5));
  device->Faults().DelayKernel("countWrites", std::chrono::nanoseconds::zero());
  EXPECT_EQ(device->Faults().KernelDelay("countWrites"), std::chrono::nanoseconds::zero());
}

TEST(SoftGpuComputeTest, HighPriorityWorkPostedDuringSlowLowPriorityWorkFinishesFirst) {
  auto device = MakeDevice(/*workers=*/1);
  auto preview = device->NewCommandQueue();
  preview->SetPriority(SoftGpuPriority::kLow);
  auto program = device->NewCommandQueue();
  program->SetPriority(SoftGpuPriority::kHigh);
  constexpr SoftGpuKernel kSlow{"slowPreview", &NeedsFloatTexture, &CountWrites};
  device->Faults().DelayKernel("slowPreview", std::chrono::milliseconds(150));
  auto slow = device->NewComputePipelineState(kSlow);
  auto fast = device->NewComputePipelineState(kCount);
  auto previewTexture = FloatTexture(*device, 512, 512);
  auto programTexture = FloatTexture(*device, 512, 512);

  std::mutex mutex;
  std::vector<std::string> finished;
  auto low = preview->NewCommandBuffer();
  EXPECT_EQ(low->Priority(), SoftGpuPriority::kLow);
  Dispatch(*low, slow, previewTexture, 512, 512);
  low->AddCompletedHandler([&](SoftGpuCommandBuffer&) {
    std::lock_guard lock(mutex);
    finished.push_back("preview");
  });
  auto high = program->NewCommandBuffer();
  EXPECT_EQ(high->Priority(), SoftGpuPriority::kHigh);
  Dispatch(*high, fast, programTexture, 512, 512);
  high->AddCompletedHandler([&](SoftGpuCommandBuffer&) {
    std::lock_guard lock(mutex);
    finished.push_back("program");
  });
  low->Commit();
  high->Commit();
  high->WaitUntilCompleted();
  low->WaitUntilCompleted();
  EXPECT_EQ(finished, (std::vector<std::string>{"program", "preview"}));
  EXPECT_EQ(low->PassLog(), (std::vector<std::string>{"slowPreview"}));
  EXPECT_EQ(Channel0(*previewTexture, 511, 511), 1.0f);
}

// The pool's lanes, step by step: the single worker is held in a blocker
// dispatch while a low and a normal dispatch are posted (their callers each hold
// their first tile); released, the worker must run every free tile of the
// normal dispatch before any of the low one.
TEST(SoftGpuComputePoolTest, WorkerServesTheHighestLaneFirst) {
  SoftGpuComputePool pool(1);
  std::mutex mutex;
  std::condition_variable changed;
  int blocked = 0;
  bool releaseBlocker = false;
  bool releaseCallers = false;
  std::vector<char> workerOrder;
  thread_local bool isCaller = false;

  auto wait = [&](auto predicate) {
    std::unique_lock lock(mutex);
    changed.wait(lock, predicate);
  };
  auto blockUntil = [&](bool& flag) {
    std::unique_lock lock(mutex);
    ++blocked;
    changed.notify_all();
    changed.wait(lock, [&] { return flag; });
  };
  std::thread blocker([&] { pool.Run(SoftGpuPriority::kHigh, 2, [&](uint64_t) { blockUntil(releaseBlocker); }); });
  wait([&] { return blocked == 2; });  // the caller and the worker each hold a tile

  constexpr uint64_t kTiles = 20;
  auto lane = [&](SoftGpuPriority priority, char mark) {
    return std::thread([&, priority, mark] {
      isCaller = true;
      pool.Run(priority, kTiles, [&](uint64_t) {
        if (isCaller) {
          blockUntil(releaseCallers);
          return;
        }
        std::lock_guard lock(mutex);
        workerOrder.push_back(mark);
        changed.notify_all();
      });
    });
  };
  std::thread low = lane(SoftGpuPriority::kLow, 'L');
  wait([&] { return blocked == 3; });
  std::thread normal = lane(SoftGpuPriority::kNormal, 'N');
  wait([&] { return blocked == 4; });
  {
    std::lock_guard lock(mutex);
    releaseBlocker = true;
  }
  changed.notify_all();
  wait([&] { return workerOrder.size() == 2 * (kTiles - 1); });
  {
    std::lock_guard lock(mutex);
    releaseCallers = true;
  }
  changed.notify_all();
  blocker.join();
  low.join();
  normal.join();
  const std::vector<char> expected = [&] {
    std::vector<char> order(kTiles - 1, 'N');
    order.insert(order.end(), kTiles - 1, 'L');
    return order;
  }();
  EXPECT_EQ(workerOrder, expected);
}

TEST(SoftGpuComputePoolTest, RunsEveryIndexOnceAndNestedRunsInline) {
  SoftGpuComputePool pool(3);
  std::vector<std::atomic<int>> hits(1000);
  std::atomic<int> nested{0};
  pool.Run(SoftGpuPriority::kNormal, hits.size(), [&](uint64_t index) {
    hits[index].fetch_add(1);
    if (index % 100 == 0) pool.Run(SoftGpuPriority::kHigh, 3, [&](uint64_t) { nested.fetch_add(1); });
  });
  for (auto& hit : hits) ASSERT_EQ(hit.load(), 1);
  EXPECT_EQ(nested.load(), 30);
  SoftGpuComputePool alone(0);
  int count = 0;
  alone.Run(SoftGpuPriority::kLow, 5, [&](uint64_t) { ++count; });
  EXPECT_EQ(count, 5);
}

}  // namespace
}  // namespace zo::platform
