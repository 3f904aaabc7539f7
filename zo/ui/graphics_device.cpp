#include "zo/ui/graphics_device.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "zo/core/text.h"
#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"
#include "zo/ui/gpu_write_sync.h"

namespace zo::ui {

using zo::platform::SoftGpuBuffer;
using zo::platform::SoftGpuCommandBufferStatus;
using zo::platform::SoftGpuCommandQueue;
using zo::platform::SoftGpuDevice;
using zo::platform::SoftGpuPixelFormat;
using zo::platform::SoftGpuRetain;
using zo::platform::SoftGpuStorageMode;
using zo::platform::SoftGpuTexture;

namespace {

// Metal's GPU families that allow 16384-pixel textures.
constexpr uint32_t kFamilyApple3 = 1003;
constexpr uint32_t kFamilyMac2 = 2002;
// How long the interface counts as active after its last try of the lock.
constexpr int64_t kUiActiveWindowMicros = 50'000;
// The pause that lets an interface thread whose try just failed get in first.
constexpr std::chrono::nanoseconds kUiYield{1'000'000};

SoftGpuPixelFormat NativeFormat(GraphicsTextureFormat format) {
  return format == GraphicsTextureFormat::RgbaHalf ? SoftGpuPixelFormat::kRgba16Float
                                                   : SoftGpuPixelFormat::kBgra8Unorm;
}

// Swaps bits 0-9 and 20-29 of every little-endian word: BGR10A2 (blue low)
// becomes red low.
void SwapRedAndBlue10(std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    const uint32_t word = uint32_t{bytes[i]} | uint32_t{bytes[i + 1]} << 8 | uint32_t{bytes[i + 2]} << 16 |
                          uint32_t{bytes[i + 3]} << 24;
    const uint32_t low = word & 0x3FFu;
    const uint32_t high = (word >> 20) & 0x3FFu;
    const uint32_t swapped = (word & ~(0x3FFu | (0x3FFu << 20))) | high | (low << 20);
    bytes[i] = static_cast<uint8_t>(swapped);
    bytes[i + 1] = static_cast<uint8_t>(swapped >> 8);
    bytes[i + 2] = static_cast<uint8_t>(swapped >> 16);
    bytes[i + 3] = static_cast<uint8_t>(swapped >> 24);
  }
}

// The submission lock: recursive, with a timed try. Written on a plain mutex
// and condition variable because the library's timed mutex waits through a
// call that thread checkers do not follow. An unlock by a thread that does not
// hold the lock is ignored.
class SubmissionLock {
 public:
  void Lock() {
    std::unique_lock lock(mutex_);
    if (TakeIfOwnedOrFree()) return;
    free_.wait(lock, [this] { return depth_ == 0; });
    Take();
  }
  bool TryLock() {
    std::lock_guard lock(mutex_);
    return TakeIfOwnedOrFree();
  }
  bool TryLockFor(std::chrono::microseconds timeout) {
    std::unique_lock lock(mutex_);
    if (TakeIfOwnedOrFree()) return true;
    if (!free_.wait_for(lock, timeout, [this] { return depth_ == 0; })) return false;
    Take();
    return true;
  }
  void Unlock() {
    std::lock_guard lock(mutex_);
    if (depth_ == 0 || owner_ != std::this_thread::get_id()) return;
    if (--depth_ == 0) {
      owner_ = {};
      free_.notify_one();
    }
  }

 private:
  // Called with mutex_ held.
  bool TakeIfOwnedOrFree() {
    if (depth_ > 0 && owner_ == std::this_thread::get_id()) {
      ++depth_;
      return true;
    }
    if (depth_ != 0) return false;
    Take();
    return true;
  }
  void Take() {
    owner_ = std::this_thread::get_id();
    depth_ = 1;
  }

  std::mutex mutex_;
  std::condition_variable free_;
  std::thread::id owner_;
  uint32_t depth_ = 0;
};

// Holds the submission lock for a scope.
class SubmissionScope {
 public:
  explicit SubmissionScope(SubmissionLock& lock) : lock_(lock) { lock_.Lock(); }
  ~SubmissionScope() { lock_.Unlock(); }
  SubmissionScope(const SubmissionScope&) = delete;
  SubmissionScope& operator=(const SubmissionScope&) = delete;

 private:
  SubmissionLock& lock_;
};

}  // namespace

struct GraphicsTexture::Impl {
  std::shared_ptr<SoftGpuTexture> texture;
};

GraphicsTexture::GraphicsTexture() : impl_(std::make_unique<Impl>()) {}
GraphicsTexture::~GraphicsTexture() = default;

void* GraphicsTexture::NativeTexture() const {
  return impl_->texture != nullptr ? impl_->texture->Handle() : nullptr;
}

struct GraphicsDevice::NativeState {
  std::shared_ptr<SoftGpuDevice> device;
  std::shared_ptr<SoftGpuCommandQueue> commandQueue;  // made on first need, under the lock
  // Read-backs of private textures run here, never behind the copies; made
  // once on first need, under the lock (a software queue owns a thread).
  std::shared_ptr<SoftGpuCommandQueue> readQueue;
  SubmissionLock submissionLock;
  std::atomic<bool> uiLockContended{false};
  std::atomic<int64_t> lastUiLockAttemptMicros{0};
  Clock clock;
};

GraphicsDevice::GraphicsDevice() : nativeState_(std::make_unique<NativeState>()) {}

GraphicsDevice::~GraphicsDevice() = default;

std::shared_ptr<GraphicsDevice> GraphicsDevice::CreateDefault(bool flag1, bool flag2, uint64_t registryId,
                                                              std::span<const uint32_t> ids) {
  auto device = std::make_shared<GraphicsDevice>();
  if (!device->Initialize(flag1, flag2, registryId, ids)) return nullptr;
  return device;
}

bool GraphicsDevice::Initialize(bool, bool, uint64_t registryId, std::span<const uint32_t>) {
  std::shared_ptr<SoftGpuDevice> device;
  if (registryId != 0) {
    for (auto& candidate : zo::platform::SoftGpuAllDevices()) {
      if (candidate->RegistryId() == registryId) {
        device = std::move(candidate);
        break;
      }
    }
  }
  if (!device) device = zo::platform::SoftGpuSystemDefaultDevice();
  if (!device) return false;
  GraphicsDeviceCapabilities caps;
  caps.created = 1;
  caps.hardwareAdapter = !(device->IsLowPower() && device->IsRemovable());
  caps.gpuDecode = true;
  caps.extraFlag1 = true;
  caps.extraFlag2 = true;
  caps.maxTextureDimension =
      device->SupportsFamily(kFamilyApple3) || device->SupportsFamily(kFamilyMac2) ? 16384 : 8192;
  caps.deviceName = zo::ToWide(device->Name());
  capabilities_ = std::move(caps);
  nativeState_->device = std::move(device);
  return true;
}

GraphicsMemoryFigures GraphicsDevice::MemoryInfo() const {
  const SoftGpuDevice* device = nativeState_->device.get();
  if (device == nullptr) return {};
  return {true, device->CurrentAllocatedSize(), device->RecommendedMaxWorkingSetSize()};
}

void* GraphicsDevice::NativeDevice() const {
  return nativeState_->device != nullptr ? nativeState_->device->Handle() : nullptr;
}

std::shared_ptr<GraphicsTexture> GraphicsDevice::CreateUploadedTexture(const void* pixels, int width, int height,
                                                                       GraphicsTextureFormat format) {
  SoftGpuDevice* device = nativeState_->device.get();
  if (device == nullptr || pixels == nullptr || width < 1 || height < 1) return nullptr;
  const uint32_t limit = capabilities_.maxTextureDimension;
  if (limit != 0 && (static_cast<uint32_t>(width) > limit || static_cast<uint32_t>(height) > limit)) return nullptr;
  zo::platform::SoftGpuTextureDescriptor descriptor;
  descriptor.pixelFormat = NativeFormat(format);
  descriptor.width = static_cast<uint32_t>(width);
  descriptor.height = static_cast<uint32_t>(height);
  descriptor.usage = zo::platform::kSoftGpuUsageShaderRead;
  descriptor.storageMode = SoftGpuStorageMode::kShared;
  const size_t bytesPerPixel = format == GraphicsTextureFormat::RgbaHalf ? 8 : 4;
  auto texture = device->NewTexture(descriptor, pixels, size_t{descriptor.width} * bytesPerPixel);
  if (!texture) return nullptr;
  auto result = std::make_shared<GraphicsTexture>();
  result->impl_->texture = std::move(texture);
  result->width = width;
  result->height = height;
  result->format = format;
  return result;
}

std::shared_ptr<GraphicsTexture> GraphicsDevice::CreateBgra8Texture(const void* pixels, int width, int height) {
  return CreateUploadedTexture(pixels, width, height, GraphicsTextureFormat::Bgra8);
}

std::shared_ptr<GraphicsTexture> GraphicsDevice::CreateLinearTextureHalf(const uint16_t* pixels, int width,
                                                                         int height) {
  return CreateUploadedTexture(pixels, width, height, GraphicsTextureFormat::RgbaHalf);
}

std::shared_ptr<GraphicsTexture> GraphicsDevice::CopyBgra8Texture(void* nativeTexture, int width, int height) {
  if (nativeState_->device == nullptr || width < 1 || height < 1 || nativeTexture == nullptr) return nullptr;
  auto source = SoftGpuRetain<SoftGpuTexture>(nativeTexture);
  if (!source || source->Device() != nativeState_->device ||
      source->TextureType() != zo::platform::SoftGpuTextureType::k2D ||
      source->PixelFormat() != SoftGpuPixelFormat::kBgra8Unorm || source->Width() != static_cast<uint32_t>(width) ||
      source->Height() != static_cast<uint32_t>(height)) {
    return nullptr;
  }
  // A pending GPU write is chained on the GPU; anything else is waited for
  // here, before the lock.
  std::shared_ptr<void> owner = PendingMetalGpuWriteOwner(nativeTexture);
  if (!owner) AwaitMetalGpuWrite(nativeTexture);
  SubmissionScope lock(nativeState_->submissionLock);
  return CopyUnderLock(nativeTexture, width, height, owner);
}

std::shared_ptr<GraphicsTexture> GraphicsDevice::CopyUnderLock(void* nativeSource, int width, int height,
                                                               const std::shared_ptr<void>& owner) {
  NativeState& state = *nativeState_;
  auto source = SoftGpuRetain<SoftGpuTexture>(nativeSource);
  if (!source) return nullptr;
  if (!state.commandQueue) {
    state.commandQueue = state.device->NewCommandQueue();
    if (!state.commandQueue) return nullptr;
  }
  zo::platform::SoftGpuTextureDescriptor descriptor;
  descriptor.pixelFormat = SoftGpuPixelFormat::kBgra8Unorm;
  descriptor.width = static_cast<uint32_t>(width);
  descriptor.height = static_cast<uint32_t>(height);
  descriptor.usage = zo::platform::kSoftGpuUsageShaderRead;
  descriptor.storageMode = SoftGpuStorageMode::kPrivate;
  auto copy = state.device->NewTexture(descriptor);
  if (!copy) return nullptr;
  auto result = std::make_shared<GraphicsTexture>();
  result->impl_->texture = copy;
  result->width = width;
  result->height = height;
  result->format = GraphicsTextureFormat::Bgra8;

  auto commandBuffer = state.commandQueue->NewCommandBuffer();
  if (!commandBuffer) return nullptr;
  if (owner) EncodeMetalGpuRead(nativeSource, commandBuffer->Handle(), owner);
  auto blit = commandBuffer->MakeBlitCommandEncoder();
  if (!blit) return nullptr;  // never committed
  blit->CopyTexture(source, {0, 0, descriptor.width, descriptor.height}, copy, {0, 0});
  blit->EndEncoding();
  bool published = false;
  if (owner) published = PublishMetalGpuWrite(copy->Handle(), commandBuffer->Handle(), result);
  commandBuffer->Commit();
  if (published) return result;
  commandBuffer->WaitUntilCompleted();
  return commandBuffer->Status() == SoftGpuCommandBufferStatus::kCompleted ? result : nullptr;
}

bool GraphicsDevice::ReadBgra8(void* nativeTexture, int width, int height, std::vector<uint8_t>* out) {
  return Read(nativeTexture, width, height, static_cast<uint32_t>(SoftGpuPixelFormat::kBgra8Unorm), out);
}

bool GraphicsDevice::ReadRgb10A2(void* nativeTexture, int width, int height, std::vector<uint8_t>* out) {
  return Read(nativeTexture, width, height, static_cast<uint32_t>(SoftGpuPixelFormat::kBgr10A2Unorm), out);
}

bool GraphicsDevice::Read(void* nativeTexture, int width, int height, uint32_t pixelFormat,
                          std::vector<uint8_t>* out) {
  NativeState& state = *nativeState_;
  if (state.device == nullptr || width < 1 || height < 1 || out == nullptr || nativeTexture == nullptr) return false;
  auto texture = SoftGpuRetain<SoftGpuTexture>(nativeTexture);
  if (!texture || texture->Width() != static_cast<uint32_t>(width) ||
      texture->Height() != static_cast<uint32_t>(height) ||
      static_cast<uint32_t>(texture->PixelFormat()) != pixelFormat) {
    return false;
  }
  const size_t pitch = size_t{texture->Width()} * 4;
  // Filled by one copy, not zeroed first: a frame read back per request.
  std::vector<uint8_t> bytes;
  AwaitMetalGpuWrite(nativeTexture);
  {
    SubmissionScope lock(state.submissionLock);
    const zo::platform::SoftGpuRegion region{0, 0, texture->Width(), texture->Height()};
    if (texture->StorageMode() == SoftGpuStorageMode::kShared) {
      if (!texture->GetAllBytes(&bytes)) return false;
    } else {
      if (!state.readQueue) state.readQueue = state.device->NewCommandQueue();
      auto buffer = state.readQueue ? state.device->NewBuffer(pitch * texture->Height()) : nullptr;
      auto commandBuffer = buffer ? state.readQueue->NewCommandBuffer() : nullptr;
      auto blit = commandBuffer ? commandBuffer->MakeBlitCommandEncoder() : nullptr;
      if (!blit) return false;
      blit->CopyTextureToBuffer(texture, region, buffer, 0, pitch);
      blit->EndEncoding();
      commandBuffer->Commit();
      commandBuffer->WaitUntilCompleted();
      if (commandBuffer->Status() != SoftGpuCommandBufferStatus::kCompleted) return false;
      bytes.assign(buffer->Contents(), buffer->Contents() + pitch * texture->Height());
    }
  }
  if (pixelFormat == static_cast<uint32_t>(SoftGpuPixelFormat::kBgr10A2Unorm)) SwapRedAndBlue10(bytes);
  *out = std::move(bytes);
  return true;
}

void GraphicsDevice::SetClockForTesting(Clock clock) { nativeState_->clock = std::move(clock); }

int64_t GraphicsDevice::NowMicros() const {
  if (nativeState_->clock.steadyMicros) return nativeState_->clock.steadyMicros();
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 1000;
}

void GraphicsDevice::LockSubmission() {
  NativeState& state = *nativeState_;
  if (state.uiLockContended.exchange(false)) {
    if (state.clock.sleep) {
      state.clock.sleep(kUiYield);
    } else {
      std::this_thread::sleep_for(kUiYield);
    }
  }
  state.submissionLock.Lock();
}

bool GraphicsDevice::TryLockSubmission() {
  NativeState& state = *nativeState_;
  state.lastUiLockAttemptMicros.store(NowMicros(), std::memory_order_release);
  const bool locked = state.submissionLock.TryLock();
  state.uiLockContended.store(!locked);
  return locked;
}

bool GraphicsDevice::TryLockSubmission(int timeoutMicros) {
  if (timeoutMicros < 1) return TryLockSubmission();
  NativeState& state = *nativeState_;
  state.lastUiLockAttemptMicros.store(NowMicros(), std::memory_order_release);
  const bool locked = state.submissionLock.TryLockFor(std::chrono::microseconds(timeoutMicros));
  state.uiLockContended.store(!locked);
  return locked;
}

bool GraphicsDevice::UiSubmissionRecentlyActive() const {
  const int64_t stamp = nativeState_->lastUiLockAttemptMicros.load(std::memory_order_acquire);
  if (stamp <= 0) return false;
  const int64_t elapsed = NowMicros() - stamp;
  return elapsed >= 0 && elapsed <= kUiActiveWindowMicros;
}

void GraphicsDevice::UnlockSubmission() { nativeState_->submissionLock.Unlock(); }

}  // namespace zo::ui
