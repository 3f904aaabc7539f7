#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_layer.h"
#include "zo/platform/soft_gpu_resources.h"
#include "zo/platform/soft_gpu_texels.h"
#include "zo/platform/tests/soft_gpu_test_program.h"
#include "zo/platform/worker_pool.h"

namespace zo::platform {
namespace {

SoftGpuDeviceOptions SmallDevice(uint64_t limit = 0) {
  SoftGpuDeviceOptions options;
  options.workingSetBytes = 1 << 20;
  options.allocationLimitBytes = limit;
  return options;
}

SoftGpuTextureDescriptor Texture(uint32_t w, uint32_t h, SoftGpuPixelFormat format = SoftGpuPixelFormat::kBgra8Unorm,
                                 SoftGpuStorageMode mode = SoftGpuStorageMode::kShared,
                                 uint32_t usage = kSoftGpuUsageShaderRead | kSoftGpuUsageRenderTarget) {
  SoftGpuTextureDescriptor d;
  d.pixelFormat = format;
  d.width = w;
  d.height = h;
  d.storageMode = mode;
  d.usage = usage;
  return d;
}

TEST(SoftGpuDeviceTest, AccountsEveryLiveAllocationAndRefusesBeyondItsLimit) {
  auto device = SoftGpuDevice::Create(SmallDevice(/*limit=*/1000));
  EXPECT_EQ(device->CurrentAllocatedSize(), 0u);
  auto texture = device->NewTexture(Texture(10, 10));  // 400 bytes
  ASSERT_TRUE(texture);
  auto half = device->NewTexture(Texture(5, 10, SoftGpuPixelFormat::kRgba16Float));  // 400 bytes
  ASSERT_TRUE(half);
  EXPECT_EQ(device->CurrentAllocatedSize(), 800u);
  EXPECT_FALSE(device->NewBuffer(201));  // would pass the limit
  auto buffer = device->NewBuffer(200);
  ASSERT_TRUE(buffer);
  EXPECT_EQ(device->CurrentAllocatedSize(), 1000u);
  texture.reset();
  buffer.reset();
  EXPECT_EQ(device->CurrentAllocatedSize(), 400u);
  EXPECT_EQ(device->RecommendedMaxWorkingSetSize(), 1u << 20);
}

TEST(SoftGpuDeviceTest, RefusesBadTexturesAndInjectedFailures) {
  auto device = SoftGpuDevice::Create(SmallDevice());
  EXPECT_FALSE(device->NewTexture(Texture(0, 4)));
  EXPECT_FALSE(device->NewTexture(Texture(4, 4, SoftGpuPixelFormat::kInvalid)));
  auto cube = Texture(4, 4);
  cube.type = SoftGpuTextureType::k3D;
  EXPECT_FALSE(device->NewTexture(cube));
  device->Faults().failTextures = 1;
  EXPECT_FALSE(device->NewTexture(Texture(4, 4)));
  EXPECT_TRUE(device->NewTexture(Texture(4, 4)));
  device->Faults().failCommandBuffers = 1;
  auto queue = device->NewCommandQueue();
  EXPECT_FALSE(queue->NewCommandBuffer());
  EXPECT_TRUE(queue->NewCommandBuffer());
}

TEST(SoftGpuDeviceTest, CpuAccessIsForSharedTexturesOnly) {
  auto device = SoftGpuDevice::Create(SmallDevice());
  auto shared = device->NewTexture(Texture(2, 2));
  const uint8_t pixels[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  ASSERT_TRUE(shared->ReplaceRegion({0, 0, 2, 2}, pixels, 8));
  uint8_t row[4] = {};
  ASSERT_TRUE(shared->GetBytes(row, 4, {1, 1, 1, 1}));
  EXPECT_EQ(row[0], 13);
  EXPECT_FALSE(shared->GetBytes(row, 4, {2, 0, 1, 1}));  // outside
  EXPECT_FALSE(shared->ReplaceRegion({0, 0, 2, 2}, pixels, 4));  // pitch shorter than a row
  auto hidden = device->NewTexture(Texture(2, 2, SoftGpuPixelFormat::kBgra8Unorm, SoftGpuStorageMode::kPrivate));
  EXPECT_FALSE(hidden->ReplaceRegion({0, 0, 2, 2}, pixels, 8));
  EXPECT_FALSE(hidden->GetBytes(row, 4, {0, 0, 1, 1}));
  EXPECT_EQ(device->NewBuffer(8, SoftGpuStorageMode::kPrivate)->Contents(), nullptr);
}

TEST(SoftGpuDeviceTest, HandlesRetainOnlyObjectsOfTheirKind) {
  auto device = SoftGpuDevice::Create(SmallDevice());
  auto texture = device->NewTexture(Texture(1, 1));
  void* handle = texture->Handle();
  EXPECT_EQ(SoftGpuRetain<SoftGpuTexture>(handle), texture);
  EXPECT_EQ(SoftGpuRetain<SoftGpuBuffer>(handle), nullptr);
  EXPECT_EQ(SoftGpuRetain<SoftGpuTexture>(nullptr), nullptr);
  EXPECT_EQ(SoftGpuRetain<SoftGpuDevice>(device->Handle()), device);
}

TEST(SoftGpuDeviceTest, SystemDefaultIsOneDeviceUnlessATestTakesItAway) {
  auto first = SoftGpuSystemDefaultDevice();
  ASSERT_TRUE(first);
  EXPECT_EQ(first, SoftGpuSystemDefaultDevice());
  EXPECT_EQ(first->Name(), "CPU (software)");
  EXPECT_TRUE(first->SupportsFamily(1007));
  EXPECT_FALSE(first->SupportsFamily(1008));
  {
    ScopedSoftGpuSystemDevice none(nullptr);
    EXPECT_EQ(SoftGpuSystemDefaultDevice(), nullptr);
    EXPECT_TRUE(SoftGpuAllDevices().empty());
    auto other = SoftGpuDevice::Create(SmallDevice());
    ScopedSoftGpuSystemDevice replaced(other);
    EXPECT_EQ(SoftGpuSystemDefaultDevice(), other);
  }
  EXPECT_EQ(SoftGpuSystemDefaultDevice(), first);
}

// Command buffers complete on the queue's thread, in commit order, and only
// when their encoded waits are satisfied: the test's event is the gate.
TEST(SoftGpuCommandTest, WorkStaysInFlightUntilTheGateOpensAndCompletesInOrder) {
  auto device = SoftGpuDevice::Create(SmallDevice());
  auto queue = device->NewCommandQueue();
  auto gate = device->NewSharedEvent();
  auto first = queue->NewCommandBuffer();
  auto second = queue->NewCommandBuffer();
  std::atomic<int> order{0};
  std::atomic<int> firstAt{0}, secondAt{0};
  std::thread::id handlerThread;
  ASSERT_TRUE(first->EncodeWaitForEvent(gate, 1));
  ASSERT_TRUE(first->AddCompletedHandler([&](SoftGpuCommandBuffer& b) {
    EXPECT_EQ(b.Status(), SoftGpuCommandBufferStatus::kCompleted);
    handlerThread = std::this_thread::get_id();
    firstAt = ++order;
  }));
  ASSERT_TRUE(second->AddCompletedHandler([&](SoftGpuCommandBuffer&) { secondAt = ++order; }));
  EXPECT_EQ(first->Status(), SoftGpuCommandBufferStatus::kNotEnqueued);
  first->Commit();
  second->Commit();
  EXPECT_FALSE(first->AddCompletedHandler([](SoftGpuCommandBuffer&) {}));  // too late
  EXPECT_FALSE(first->EncodeSignalEvent(gate, 2));
  // Still gated: neither can have completed.
  EXPECT_NE(first->Status(), SoftGpuCommandBufferStatus::kCompleted);
  EXPECT_NE(second->Status(), SoftGpuCommandBufferStatus::kCompleted);
  EXPECT_EQ(order.load(), 0);
  gate->SetSignaledValue(1);
  second->WaitUntilCompleted();
  EXPECT_EQ(firstAt.load(), 1);
  EXPECT_EQ(secondAt.load(), 2);
  EXPECT_NE(handlerThread, std::this_thread::get_id());
}

TEST(SoftGpuCommandTest, SignalsChainWorkAcrossQueues) {
  auto device = SoftGpuDevice::Create(SmallDevice());
  auto producerQueue = device->NewCommandQueue();
  auto consumerQueue = device->NewCommandQueue();
  auto gate = device->NewSharedEvent();
  auto written = device->NewSharedEvent();
  auto producer = producerQueue->NewCommandBuffer();
  producer->EncodeWaitForEvent(gate, 1);
  producer->EncodeSignalEvent(written, 5);
  auto consumer = consumerQueue->NewCommandBuffer();
  consumer->EncodeWaitForEvent(written, 5);
  consumer->Commit();
  producer->Commit();
  EXPECT_NE(consumer->Status(), SoftGpuCommandBufferStatus::kCompleted);
  gate->SetSignaledValue(1);
  consumer->WaitUntilCompleted();
  EXPECT_EQ(consumer->Status(), SoftGpuCommandBufferStatus::kCompleted);
  EXPECT_EQ(written->SignaledValue(), 5u);
}

TEST(SoftGpuCommandTest, FailuresEndInTheErrorStateAndStillRunHandlers) {
  auto device = SoftGpuDevice::Create(SmallDevice());
  auto queue = device->NewCommandQueue();
  device->Faults().failExecutions = 1;
  auto refused = queue->NewCommandBuffer();
  bool ran = false;
  refused->AddCompletedHandler([&](SoftGpuCommandBuffer& b) { ran = b.Status() == SoftGpuCommandBufferStatus::kError; });
  refused->Commit();
  refused->WaitUntilCompleted();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(refused->Error().empty());

  // An encoder left open at commit fails the buffer.
  auto open = queue->NewCommandBuffer();
  auto blit = open->MakeBlitCommandEncoder();
  EXPECT_FALSE(open->MakeBlitCommandEncoder());  // one encoder at a time
  open->Commit();
  open->WaitUntilCompleted();
  EXPECT_EQ(open->Status(), SoftGpuCommandBufferStatus::kError);

  // A copy between textures of different formats fails when it runs.
  auto bad = queue->NewCommandBuffer();
  auto encoder = bad->MakeBlitCommandEncoder();
  encoder->CopyTexture(device->NewTexture(Texture(2, 2)), {0, 0, 2, 2},
                       device->NewTexture(Texture(2, 2, SoftGpuPixelFormat::kRgba8Unorm)), {0, 0});
  encoder->EndEncoding();
  bad->Commit();
  bad->WaitUntilCompleted();
  EXPECT_EQ(bad->Status(), SoftGpuCommandBufferStatus::kError);
}

TEST(SoftGpuCommandTest, DestroyingAQueueAbandonsWaitsInsteadOfHanging) {
  auto device = SoftGpuDevice::Create(SmallDevice());
  auto queue = device->NewCommandQueue();
  auto never = device->NewSharedEvent();
  auto stuck = queue->NewCommandBuffer();
  stuck->EncodeWaitForEvent(never, 1);
  stuck->Commit();
  auto late = queue->NewCommandBuffer();
  queue.reset();
  stuck->WaitUntilCompleted();
  EXPECT_EQ(stuck->Status(), SoftGpuCommandBufferStatus::kError);
  late->Commit();  // its queue is gone: fails rather than waiting forever
  late->WaitUntilCompleted();
  EXPECT_EQ(late->Status(), SoftGpuCommandBufferStatus::kError);
}

TEST(SoftGpuCommandTest, BlitsMovePixelsThroughPrivateTexturesAndBuffers) {
  auto device = SoftGpuDevice::Create(SmallDevice());
  auto queue = device->NewCommandQueue();
  auto source = device->NewTexture(Texture(3, 2));
  std::vector<uint8_t> pixels(24);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i + 1);
  ASSERT_TRUE(source->ReplaceRegion({0, 0, 3, 2}, pixels.data(), 12));
  auto hidden = device->NewTexture(Texture(3, 2, SoftGpuPixelFormat::kBgra8Unorm, SoftGpuStorageMode::kPrivate));
  auto staging = device->NewBuffer(2 * 256);
  auto buffer = queue->NewCommandBuffer();
  auto blit = buffer->MakeBlitCommandEncoder();
  blit->CopyTexture(source, {0, 0, 3, 2}, hidden, {0, 0});
  blit->CopyTextureToBuffer(hidden, {1, 0, 2, 2}, staging, 0, 256);
  blit->EndEncoding();
  buffer->Commit();
  buffer->WaitUntilCompleted();
  ASSERT_EQ(buffer->Status(), SoftGpuCommandBufferStatus::kCompleted) << buffer->Error();
  EXPECT_EQ(0, std::memcmp(staging->Contents(), pixels.data() + 4, 8));
  EXPECT_EQ(0, std::memcmp(staging->Contents() + 256, pixels.data() + 16, 8));
}

SoftGpuRenderPipelineDescriptor FillPipeline(const std::shared_ptr<SoftGpuLibrary>& library,
                                             SoftGpuPixelFormat format) {
  SoftGpuRenderPipelineDescriptor d;
  d.library = library;
  d.vertexFunction = "fillVertex";
  d.fragmentFunction = "fillFragment";
  d.colorPixelFormat = format;
  d.blend.enabled = true;
  d.blend.sourceRgb = SoftGpuBlendFactor::kSourceAlpha;
  d.blend.destinationRgb = SoftGpuBlendFactor::kOneMinusSourceAlpha;
  d.blend.sourceAlpha = SoftGpuBlendFactor::kOne;
  d.blend.destinationAlpha = SoftGpuBlendFactor::kOneMinusSourceAlpha;
  return d;
}

TEST(SoftGpuRenderTest, PipelinesLinkOnlyWhatTheLibraryCarries) {
  auto device = SoftGpuDevice::Create(SmallDevice());
  std::string error;
  EXPECT_FALSE(device->NewLibrary(std::make_shared<testing::FillSource>(true), true, &error));
  EXPECT_EQ(error, "fast math is not allowed");
  auto library = device->NewLibrary(std::make_shared<testing::FillSource>(true), false, &error);
  ASSERT_TRUE(library);
  auto descriptor = FillPipeline(library, SoftGpuPixelFormat::kBgra8Unorm);
  EXPECT_TRUE(device->NewRenderPipelineState(descriptor, &error));
  descriptor.vertexFunction = "missing";
  EXPECT_FALSE(device->NewRenderPipelineState(descriptor, &error));
  EXPECT_NE(error.find("\"missing\""), std::string::npos);
  auto other = SoftGpuDevice::Create(SmallDevice());
  EXPECT_FALSE(other->NewRenderPipelineState(FillPipeline(library, SoftGpuPixelFormat::kBgra8Unorm), &error));
}

TEST(SoftGpuRenderTest, PassesClearThenBlendDrawsInsideTheScissor) {
  WorkerPool pool(3);
  auto options = SmallDevice();
  options.pool = &pool;
  auto device = SoftGpuDevice::Create(options);
  auto queue = device->NewCommandQueue();
  std::string error;
  auto library = device->NewLibrary(std::make_shared<testing::FillSource>(), false, &error);
  auto pipeline = device->NewRenderPipelineState(FillPipeline(library, SoftGpuPixelFormat::kBgra8Unorm), &error);
  auto half = device->NewRenderPipelineState(FillPipeline(library, SoftGpuPixelFormat::kRgba16Float), &error);
  ASSERT_TRUE(pipeline && half);
  auto target = device->NewTexture(Texture(40, 30));
  auto buffer = queue->NewCommandBuffer();
  auto pass = buffer->MakeRenderCommandEncoder({target, SoftGpuLoadAction::kClear, SoftGpuStoreAction::kStore,
                                                {0.0, 0.0, 1.0, 1.0}});
  ASSERT_TRUE(pass);
  const float red[4] = {1.0f, 0.0f, 0.0f, 0.5f};
  pass->SetRenderPipelineState(pipeline);
  pass->SetFragmentBytes(red, sizeof red, 0);
  pass->SetScissorRect({10, 10, 100, 5});  // clamped to the target
  pass->DrawPrimitives(SoftGpuPrimitiveType::kTriangleStrip, 0, 4);
  pass->EndEncoding();
  buffer->Commit();
  buffer->WaitUntilCompleted();
  ASSERT_EQ(buffer->Status(), SoftGpuCommandBufferStatus::kCompleted) << buffer->Error();
  uint8_t texel[4];
  ASSERT_TRUE(target->GetBytes(texel, 4, {0, 0, 1, 1}));
  EXPECT_EQ((std::vector<uint8_t>{texel, texel + 4}), (std::vector<uint8_t>{255, 0, 0, 255}));
  ASSERT_TRUE(target->GetBytes(texel, 4, {39, 14, 1, 1}));
  EXPECT_EQ((std::vector<uint8_t>{texel, texel + 4}), (std::vector<uint8_t>{128, 0, 128, 255}));
  ASSERT_TRUE(target->GetBytes(texel, 4, {39, 15, 1, 1}));
  EXPECT_EQ(texel[0], 255);

  // A pipeline of another format than the target fails the buffer.
  auto wrong = queue->NewCommandBuffer();
  SoftGpuCommandBuffer::RenderPass load;
  load.colorTarget = target;
  load.loadAction = SoftGpuLoadAction::kLoad;
  auto wrongPass = wrong->MakeRenderCommandEncoder(load);
  wrongPass->SetRenderPipelineState(half);
  wrongPass->SetFragmentBytes(red, sizeof red, 0);
  wrongPass->DrawPrimitives(SoftGpuPrimitiveType::kTriangleStrip, 0, 4);
  wrongPass->EndEncoding();
  wrong->Commit();
  wrong->WaitUntilCompleted();
  EXPECT_EQ(wrong->Status(), SoftGpuCommandBufferStatus::kError);
  // A texture that is no render target cannot be drawn into.
  auto plain = device->NewTexture(Texture(2, 2, SoftGpuPixelFormat::kBgra8Unorm, SoftGpuStorageMode::kShared,
                                          kSoftGpuUsageShaderRead));
  SoftGpuCommandBuffer::RenderPass onPlain;
  onPlain.colorTarget = plain;
  EXPECT_FALSE(queue->NewCommandBuffer()->MakeRenderCommandEncoder(onPlain));
}

TEST(SoftGpuLayerTest, HandsOutAtMostTheMaximumAndPresentsWhenTheWorkRuns) {
  auto device = SoftGpuDevice::Create(SmallDevice());
  auto queue = device->NewCommandQueue();
  auto layer = SoftGpuLayer::Create();
  EXPECT_FALSE(layer->NextDrawable());  // no device yet
  layer->SetDevice(device);
  layer->SetDrawableSize({4, 3});
  std::atomic<int> handled{0};
  layer->SetPresentHandler([&](const std::shared_ptr<SoftGpuTexture>& t) {
    if (t->Width() == 4) ++handled;
  });
  auto a = layer->NextDrawable();
  auto b = layer->NextDrawable();
  auto c = layer->NextDrawable();
  ASSERT_TRUE(a && b && c);
  EXPECT_FALSE(layer->NextDrawable());
  c.reset();  // released unpresented: its slot comes back
  auto gate = device->NewSharedEvent();
  auto buffer = queue->NewCommandBuffer();
  buffer->EncodeWaitForEvent(gate, 1);
  buffer->PresentDrawable(a);
  buffer->Commit();
  EXPECT_EQ(layer->PresentedCount(), 0u);  // not before the work has run
  gate->SetSignaledValue(1);
  buffer->WaitUntilCompleted();
  EXPECT_EQ(layer->PresentedCount(), 1u);
  EXPECT_EQ(layer->PresentedTexture(), a->Texture());
  EXPECT_EQ(handled.load(), 1);
  a.reset();
  EXPECT_TRUE(layer->NextDrawable());
}

TEST(SoftGpuTexelTest, FormatsRoundTrip) {
  const float values[] = {0.0f, 1.0f, -2.0f, 0.5f, 65504.0f, 6.1035156e-05f, 5.9604645e-08f, 0.333251953f};
  for (float v : values) EXPECT_EQ(SoftGpuHalfToFloat(SoftGpuFloatToHalf(v)), v) << v;
  EXPECT_EQ(SoftGpuFloatToHalf(1e6f), 0x7c00);
  uint8_t word[4];
  SoftGpuEncodeTexel(SoftGpuPixelFormat::kBgr10A2Unorm, {1.0f, 0.0f, 0.0f, 1.0f}, word);
  uint32_t bits;
  std::memcpy(&bits, word, 4);
  EXPECT_EQ(bits, 0xfff00000u);  // red in bits 20-29, alpha in 30-31
  uint8_t bgra[4];
  SoftGpuEncodeTexel(SoftGpuPixelFormat::kBgra8Unorm, {1.0f, 0.5f, 0.0f, 1.0f}, bgra);
  EXPECT_EQ((std::vector<uint8_t>{bgra, bgra + 4}), (std::vector<uint8_t>{0, 128, 255, 255}));
}

}  // namespace
}  // namespace zo::platform

namespace zo::platform {
namespace {

TEST(SoftGpuDeviceTest, OpaqueUploadsForceFullAlphaAndIdsAreNeverReused) {
  auto device = SoftGpuDevice::Create(SmallDevice());
  auto texture = device->NewTexture(Texture(2, 1));
  const uint8_t bgrx[8] = {10, 20, 30, 0, 40, 50, 60, 7};  // undefined padding
  ASSERT_TRUE(texture->ReplaceRegionOpaque({0, 0, 2, 1}, bgrx, 8));
  uint8_t back[8];
  ASSERT_TRUE(texture->GetBytes(back, 8, {0, 0, 2, 1}));
  EXPECT_EQ((std::vector<uint8_t>{back, back + 8}), (std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 255}));
  auto half = device->NewTexture(Texture(1, 1, SoftGpuPixelFormat::kRgba16Float));
  const uint16_t rgba[4] = {0x3800, 0, 0, 0};
  ASSERT_TRUE(half->ReplaceRegionOpaque({0, 0, 1, 1}, rgba, 8));
  EXPECT_EQ(SoftGpuLoadTexel(*half, 0, 0)[3], 1.0f);
  EXPECT_FALSE(device->NewTexture(Texture(1, 1, SoftGpuPixelFormat::kR8Unorm))->ReplaceRegionOpaque({0, 0, 1, 1}, bgrx, 1));

  const uint64_t first = texture->UniqueId();
  texture.reset();
  auto again = device->NewTexture(Texture(2, 1));  // may well reuse the address
  EXPECT_GT(again->UniqueId(), first);
}

}  // namespace
}  // namespace zo::platform
