#include "zo/ui/graphics_device.h"

#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"
#include "zo/ui/gpu_write_sync.h"
#include "zo/ui/ui_device_bridge.h"

namespace zo::ui {
namespace {

using namespace zo::platform;

// Each test runs on a system device of its own.
struct GraphicsDeviceTest : ::testing::Test {
  std::shared_ptr<SoftGpuDevice> native = SoftGpuDevice::Create();
  ScopedSoftGpuSystemDevice scope{native};
  std::shared_ptr<GraphicsDevice> device = GraphicsDevice::CreateDefault(true, true, 0, {});

  std::shared_ptr<SoftGpuTexture> NativeTexture(SoftGpuDevice& owner, uint32_t w, uint32_t h,
                                                SoftGpuPixelFormat format,
                                                SoftGpuStorageMode mode = SoftGpuStorageMode::kShared) {
    SoftGpuTextureDescriptor d;
    d.pixelFormat = format;
    d.width = w;
    d.height = h;
    d.storageMode = mode;
    return owner.NewTexture(d);
  }
};

// Holds the device's submission lock on another thread until released.
class LockHolder {
 public:
  explicit LockHolder(GraphicsDevice& device) {
    thread_ = std::thread([this, &device] {
      device.LockSubmission();
      std::unique_lock lock(mutex_);
      held_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return release_; });
      device.UnlockSubmission();
    });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return held_; });
  }
  ~LockHolder() { Release(); }
  void Release() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool release_ = false;
  std::thread thread_;
};

TEST_F(GraphicsDeviceTest, OpensTheSoftwareAdapterAndDescribesIt) {
  ASSERT_TRUE(device);
  EXPECT_EQ(device->NativeDevice(), native->Handle());
  const GraphicsDeviceCapabilities& caps = device->Capabilities();
  EXPECT_EQ(caps.created, 1u);
  EXPECT_TRUE(caps.hardwareAdapter);
  EXPECT_TRUE(caps.gpuDecode);
  EXPECT_TRUE(caps.extraFlag1 && caps.extraFlag2);
  EXPECT_EQ(caps.maxTextureDimension, 16384u);
  EXPECT_EQ(caps.deviceName, L"CPU (software)");
  EXPECT_EQ(caps.reservedWord, 0u);
  EXPECT_EQ(device->RemovedReason(), 0);
  EXPECT_EQ(device->NativeImmediateContext(), nullptr);

  // The adapter's own id finds it; an id no adapter has falls back to it.
  for (uint64_t id : {kSoftGpuRegistryId, uint64_t{0x1234}}) {
    auto again = GraphicsDevice::CreateDefault(true, false, id, {});
    ASSERT_TRUE(again) << id;
    EXPECT_EQ(again->NativeDevice(), native->Handle());
  }
  ScopedSoftGpuSystemDevice none(nullptr);
  EXPECT_FALSE(GraphicsDevice::CreateDefault(true, true, 0, {}));
}

TEST_F(GraphicsDeviceTest, CapabilitiesFollowTheAdapter) {
  struct Case {
    bool lowPower, removable;
    std::vector<uint32_t> families;
    bool hardware;
    uint32_t maxDimension;
  };
  const Case cases[] = {
      {true, true, {1003}, false, 16384},
      {true, false, {2002}, true, 16384},
      {false, true, {1001, 2001}, true, 8192},
  };
  for (const Case& c : cases) {
    SoftGpuDeviceOptions options;
    options.name = "Tést";
    options.lowPower = c.lowPower;
    options.removable = c.removable;
    options.families = c.families;
    ScopedSoftGpuSystemDevice other(SoftGpuDevice::Create(options));
    auto opened = GraphicsDevice::CreateDefault(true, true, 0, {});
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->Capabilities().hardwareAdapter, c.hardware);
    EXPECT_EQ(opened->Capabilities().maxTextureDimension, c.maxDimension);
    EXPECT_EQ(opened->Capabilities().deviceName, L"T\u00e9st");
  }
}

TEST_F(GraphicsDeviceTest, MemoryFiguresComeFromTheNativeDevice) {
  GraphicsDevice empty;
  const GraphicsMemoryFigures none = empty.MemoryInfo();
  EXPECT_FALSE(none.available);
  EXPECT_EQ(none.allocatedBytes, 0u);
  EXPECT_EQ(none.budgetBytes, 0u);
  EXPECT_EQ(empty.NativeDevice(), nullptr);
  const uint8_t pixels[4 * 6] = {};
  EXPECT_FALSE(empty.CreateBgra8Texture(pixels, 2, 3));

  auto texture = device->CreateBgra8Texture(pixels, 2, 3);
  ASSERT_TRUE(texture);
  const GraphicsMemoryFigures figures = device->MemoryInfo();
  EXPECT_TRUE(figures.available);
  EXPECT_EQ(figures.allocatedBytes, 24u);
  EXPECT_EQ(figures.budgetBytes, native->RecommendedMaxWorkingSetSize());
}

TEST_F(GraphicsDeviceTest, UploadsReadTightRowsAndRefuseBadSizes) {
  // Bgra8 rows are 4 * w bytes, RgbaHalf rows 8 * w: each texel keeps its own bytes.
  std::vector<uint8_t> bgra(3 * 2 * 4);
  for (size_t i = 0; i < bgra.size(); ++i) bgra[i] = static_cast<uint8_t>(i + 1);
  std::vector<uint16_t> half(3 * 2 * 4);
  for (size_t i = 0; i < half.size(); ++i) half[i] = static_cast<uint16_t>(0x3C00 + i);  // 1.0, 1.0009...

  auto a = device->CreateBgra8Texture(bgra.data(), 3, 2);
  auto b = device->CreateLinearTextureHalf(half.data(), 3, 2);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->format, GraphicsTextureFormat::Bgra8);
  EXPECT_EQ(b->format, GraphicsTextureFormat::RgbaHalf);
  EXPECT_EQ(b->width, 3);
  EXPECT_EQ(b->height, 2);
  auto nativeA = SoftGpuRetain<SoftGpuTexture>(a->NativeTexture());
  auto nativeB = SoftGpuRetain<SoftGpuTexture>(b->NativeTexture());
  ASSERT_TRUE(nativeA && nativeB);
  EXPECT_EQ(nativeA->PixelFormat(), SoftGpuPixelFormat::kBgra8Unorm);
  EXPECT_EQ(nativeB->PixelFormat(), SoftGpuPixelFormat::kRgba16Float);
  EXPECT_EQ(nativeA->StorageMode(), SoftGpuStorageMode::kShared);
  EXPECT_EQ(nativeA->Usage(), kSoftGpuUsageShaderRead);
  std::vector<uint8_t> readA(bgra.size());
  std::vector<uint16_t> readB(half.size());
  ASSERT_TRUE(nativeA->GetBytes(readA.data(), 12, {0, 0, 3, 2}));
  ASSERT_TRUE(nativeB->GetBytes(readB.data(), 24, {0, 0, 3, 2}));
  EXPECT_EQ(readA, bgra);
  EXPECT_EQ(readB, half);

  const std::vector<uint8_t> row(16385 * 8);
  EXPECT_FALSE(device->CreateBgra8Texture(row.data(), 16385, 1));
  EXPECT_FALSE(device->CreateLinearTextureHalf(reinterpret_cast<const uint16_t*>(row.data()), 1, 16385));
  EXPECT_TRUE(device->CreateBgra8Texture(row.data(), 16384, 1));
  EXPECT_FALSE(device->CreateBgra8Texture(row.data(), 0, 1));
  EXPECT_FALSE(device->CreateBgra8Texture(row.data(), 1, -1));
  EXPECT_FALSE(device->CreateBgra8Texture(nullptr, 1, 1));
  native->Faults().failTextures = 1;
  EXPECT_FALSE(device->CreateBgra8Texture(row.data(), 1, 1));

  GraphicsTexture empty;
  EXPECT_EQ(empty.NativeTexture(), nullptr);
  EXPECT_EQ(empty.width, 0);
  EXPECT_EQ(static_cast<uint32_t>(empty.format), 0u);
}

TEST_F(GraphicsDeviceTest, ReadsReturnExactBytesAndRepackTenBitWords) {
  const uint8_t pixel[4] = {10, 20, 30, 40};
  auto texture = device->CreateBgra8Texture(pixel, 1, 1);
  std::vector<uint8_t> out;
  ASSERT_TRUE(device->ReadBgra8(texture->NativeTexture(), 1, 1, &out));
  EXPECT_EQ(out, (std::vector<uint8_t>{10, 20, 30, 40}));

  // BGR10A2 with red full (bits 20-29) and alpha 3 becomes red in bits 0-9.
  auto tenBit = NativeTexture(*native, 2, 1, SoftGpuPixelFormat::kBgr10A2Unorm);
  const uint32_t words[2] = {(0x3FFu << 20) | (3u << 30), 0x155u | (0x2AAu << 10)};
  ASSERT_TRUE(tenBit->ReplaceRegion({0, 0, 2, 1}, words, sizeof words));
  ASSERT_TRUE(device->ReadRgb10A2(tenBit->Handle(), 2, 1, &out));
  ASSERT_EQ(out.size(), 8u);
  uint32_t repacked[2];
  std::memcpy(repacked, out.data(), sizeof repacked);
  EXPECT_EQ(repacked[0], 0x3FFu | (3u << 30));
  EXPECT_EQ(repacked[1], (0x155u << 20) | (0x2AAu << 10));

  // Private textures are read through a blit.
  auto hidden = NativeTexture(*native, 1, 1, SoftGpuPixelFormat::kBgra8Unorm, SoftGpuStorageMode::kPrivate);
  auto copy = device->CopyBgra8Texture(texture->NativeTexture(), 1, 1);
  ASSERT_TRUE(copy);
  ASSERT_TRUE(device->ReadBgra8(copy->NativeTexture(), 1, 1, &out));
  EXPECT_EQ(out, (std::vector<uint8_t>{10, 20, 30, 40}));

  // Refusals leave the output as it was.
  const std::vector<uint8_t> before = out;
  EXPECT_FALSE(device->ReadBgra8(tenBit->Handle(), 2, 1, &out));           // wrong format
  EXPECT_FALSE(device->ReadRgb10A2(texture->NativeTexture(), 1, 1, &out));  // wrong format
  EXPECT_FALSE(device->ReadBgra8(texture->NativeTexture(), 2, 1, &out));    // wrong size
  EXPECT_FALSE(device->ReadBgra8(texture->NativeTexture(), 1, 1, nullptr));
  EXPECT_FALSE(device->ReadBgra8(nullptr, 1, 1, &out));
  native->Faults().failExecutions = 1;  // the read-back blit fails
  EXPECT_FALSE(device->ReadBgra8(hidden->Handle(), 1, 1, &out));
  EXPECT_EQ(out, before);
}

TEST_F(GraphicsDeviceTest, CopyRefusesForeignOrMismatchedTextures) {
  const uint8_t pixels[16] = {};
  auto bgra = device->CreateBgra8Texture(pixels, 2, 2);
  auto half = device->CreateLinearTextureHalf(reinterpret_cast<const uint16_t*>(pixels), 1, 1);
  auto foreignDevice = SoftGpuDevice::Create();
  auto foreign = NativeTexture(*foreignDevice, 2, 2, SoftGpuPixelFormat::kBgra8Unorm);
  EXPECT_FALSE(device->CopyBgra8Texture(foreign->Handle(), 2, 2));
  EXPECT_FALSE(device->CopyBgra8Texture(half->NativeTexture(), 1, 1));
  EXPECT_FALSE(device->CopyBgra8Texture(bgra->NativeTexture(), 3, 2));
  EXPECT_FALSE(device->CopyBgra8Texture(bgra->NativeTexture(), 2, 1));
  EXPECT_FALSE(device->CopyBgra8Texture(bgra->NativeTexture(), 0, 2));
  EXPECT_FALSE(device->CopyBgra8Texture(nullptr, 2, 2));
  EXPECT_FALSE(device->CopyBgra8Texture(device->NativeDevice(), 2, 2));  // not a texture
  native->Faults().failTextures = 1;
  EXPECT_FALSE(device->CopyBgra8Texture(bgra->NativeTexture(), 2, 2));
  native->Faults().failExecutions = 1;
  EXPECT_FALSE(device->CopyBgra8Texture(bgra->NativeTexture(), 2, 2));
  auto copy = device->CopyBgra8Texture(bgra->NativeTexture(), 2, 2);
  ASSERT_TRUE(copy);
  auto nativeCopy = SoftGpuRetain<SoftGpuTexture>(copy->NativeTexture());
  EXPECT_EQ(nativeCopy->StorageMode(), SoftGpuStorageMode::kPrivate);
  EXPECT_NE(copy->NativeTexture(), bgra->NativeTexture());
}

TEST_F(GraphicsDeviceTest, CopyOfAPendingWriteIsChainedOnTheGpu) {
  const uint8_t zero[4] = {};
  auto source = device->CreateBgra8Texture(zero, 1, 1);
  auto staging = device->CreateBgra8Texture(std::array<uint8_t, 4>{1, 2, 3, 4}.data(), 1, 1);
  // A writer held back by a gate writes the source.
  auto queue = native->NewCommandQueue();
  auto gate = native->NewSharedEvent();
  auto writer = queue->NewCommandBuffer();
  writer->EncodeWaitForEvent(gate, 1);
  auto blit = writer->MakeBlitCommandEncoder();
  blit->CopyTexture(SoftGpuRetain<SoftGpuTexture>(staging->NativeTexture()), {0, 0, 1, 1},
                    SoftGpuRetain<SoftGpuTexture>(source->NativeTexture()), {0, 0});
  blit->EndEncoding();
  ASSERT_TRUE(PublishMetalGpuWrite(source->NativeTexture(), writer->Handle(), source));
  writer->Commit();

  // Returns while the write is still pending: the copy waits on the GPU.
  auto copy = device->CopyBgra8Texture(source->NativeTexture(), 1, 1);
  ASSERT_TRUE(copy);
  EXPECT_NE(writer->Status(), SoftGpuCommandBufferStatus::kCompleted);
  gate->SetSignaledValue(1);
  std::vector<uint8_t> out;
  ASSERT_TRUE(device->ReadBgra8(copy->NativeTexture(), 1, 1, &out));
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 4}));
  NoteMetalGpuWrite(source->NativeTexture(), nullptr);
  NoteMetalGpuWrite(copy->NativeTexture(), nullptr);
}

TEST_F(GraphicsDeviceTest, MediaLockYieldsOnceAfterAFailedInterfaceTry) {
  int64_t now = 1'000'000;
  std::vector<std::chrono::nanoseconds> sleeps;
  device->SetClockForTesting({[&] { return now; }, [&](std::chrono::nanoseconds d) { sleeps.push_back(d); }});

  // The lock is recursive for its holder, and a free lock takes no pause.
  device->LockSubmission();
  EXPECT_TRUE(device->TryLockSubmission());
  device->UnlockSubmission();
  device->UnlockSubmission();
  EXPECT_TRUE(sleeps.empty());

  for (int timeout : {-1, 0}) {  // TryLockSubmission(0) is the plain try
    sleeps.clear();
    {
      LockHolder holder(*device);
      if (timeout < 0) {
        EXPECT_FALSE(device->TryLockSubmission());
      } else {
        EXPECT_FALSE(device->TryLockSubmission(timeout));
      }
    }
    device->LockSubmission();
    device->UnlockSubmission();
    device->LockSubmission();  // no failed try since: no pause
    device->UnlockSubmission();
    EXPECT_EQ(sleeps, (std::vector<std::chrono::nanoseconds>{std::chrono::milliseconds(1)})) << timeout;
  }

  // A try with a timeout that gets the lock clears the contention. An unlock
  // by a thread that does not hold the lock leaves it with its holder.
  {
    LockHolder holder(*device);
    device->UnlockSubmission();
    EXPECT_FALSE(device->TryLockSubmission());
  }
  EXPECT_TRUE(device->TryLockSubmission(1000));
  device->UnlockSubmission();
  sleeps.clear();
  device->LockSubmission();
  device->UnlockSubmission();
  EXPECT_TRUE(sleeps.empty());
}

TEST_F(GraphicsDeviceTest, InterfaceCountsAsActiveForFiftyMilliseconds) {
  int64_t now = 5'000'000;
  device->SetClockForTesting({[&] { return now; }, [](std::chrono::nanoseconds) {}});
  EXPECT_FALSE(device->UiSubmissionRecentlyActive());  // never tried
  ASSERT_TRUE(device->TryLockSubmission());
  device->UnlockSubmission();
  const struct {
    int64_t elapsed;
    bool active;
  } cases[] = {{0, true}, {50'000, true}, {50'001, false}, {-1, false}};
  for (const auto& c : cases) {
    now = 5'000'000 + c.elapsed;
    EXPECT_EQ(device->UiSubmissionRecentlyActive(), c.active) << c.elapsed;
  }
}

TEST_F(GraphicsDeviceTest, BridgeForwardsToItsDeviceOrAnswersEmpty) {
  UiDeviceBridge none(nullptr);
  EXPECT_EQ(none.NativeDevice(), nullptr);
  EXPECT_FALSE(none.TryLockSubmission());
  EXPECT_FALSE(none.TryLockSubmission(100));
  none.UnlockSubmission();

  UiDeviceBridge bridge(device);
  GraphicsDeviceProvider& provider = bridge;
  EXPECT_EQ(provider.NativeDevice(), native->Handle());
  ASSERT_TRUE(provider.TryLockSubmission());
  EXPECT_TRUE(provider.TryLockSubmission(0));  // recursive
  provider.UnlockSubmission();
  provider.UnlockSubmission();
  {
    LockHolder holder(*device);
    EXPECT_FALSE(provider.TryLockSubmission(1));
  }
  EXPECT_TRUE(device->UiSubmissionRecentlyActive());
}

}  // namespace
}  // namespace zo::ui
