#include "zo/platform/soft_gpu_device.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <thread>

#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_compute.h"
#include "zo/platform/soft_gpu_compute_pool.h"
#include "zo/platform/soft_gpu_memory.h"
#include "zo/platform/soft_gpu_render.h"
#include "zo/platform/soft_gpu_resources.h"
#include "zo/platform/worker_pool.h"

namespace zo::platform {
namespace {

// Used when the system does not report its memory.
constexpr uint64_t kFallbackWorkingSet = uint64_t{4} << 30;

uint64_t TextureBytes(const SoftGpuTextureDescriptor& d, uint32_t bytesPerPixel) {
  return uint64_t{d.width} * d.height * bytesPerPixel * std::max<uint32_t>(d.sampleCount, 1);
}

struct SystemDeviceSlot {
  std::mutex mutex;
  bool overridden = false;
  std::shared_ptr<SoftGpuDevice> override;
  std::shared_ptr<SoftGpuDevice> system;
};

SystemDeviceSlot& SystemSlot() {
  static SystemDeviceSlot slot;
  return slot;
}

}  // namespace

bool SoftGpuFaults::Take(std::atomic<uint32_t>& counter) {
  uint32_t left = counter.load();
  while (left > 0) {
    if (counter.compare_exchange_weak(left, left - 1)) return true;
  }
  return false;
}

bool SoftGpuFaults::TakeNth(std::atomic<uint32_t>& counter) {
  uint32_t left = counter.load();
  while (left > 0) {
    if (counter.compare_exchange_weak(left, left - 1)) return left == 1;
  }
  return false;
}

void SoftGpuFaults::DelayKernel(std::string_view name, std::chrono::nanoseconds delay) {
  std::lock_guard lock(delaysMutex_);
  if (delay.count() <= 0) {
    const auto it = delays_.find(name);
    if (it != delays_.end()) delays_.erase(it);
    return;
  }
  delays_.insert_or_assign(std::string(name), delay);
}

std::chrono::nanoseconds SoftGpuFaults::KernelDelay(std::string_view name) const {
  std::lock_guard lock(delaysMutex_);
  const auto it = delays_.find(name);
  return it != delays_.end() ? it->second : std::chrono::nanoseconds::zero();
}

SoftGpuDevice::SoftGpuDevice(Passkey, SoftGpuDeviceOptions options)
    : SoftGpuObject(SoftGpuObjectKind::kDevice), options_(std::move(options)) {
  workingSet_ = options_.workingSetBytes;
  if (workingSet_ == 0) {
    const uint64_t physical = SoftGpuPhysicalMemoryBytes();
    workingSet_ = physical > 0 ? physical / 4 * 3 : kFallbackWorkingSet;
  }
}

SoftGpuDevice::~SoftGpuDevice() = default;

std::shared_ptr<SoftGpuDevice> SoftGpuDevice::Create(SoftGpuDeviceOptions options) {
  return std::make_shared<SoftGpuDevice>(Passkey{}, std::move(options));
}

bool SoftGpuDevice::SupportsFamily(uint32_t family) const {
  return std::find(options_.families.begin(), options_.families.end(), family) != options_.families.end();
}

WorkerPool& SoftGpuDevice::Pool() const {
  return options_.pool != nullptr ? *options_.pool : WorkerPool::Interactive();
}

SoftGpuComputePool& SoftGpuDevice::ComputePool() {
  std::call_once(computePoolOnce_, [this] {
    size_t workers = 0;
    if (options_.computeWorkers >= 0) {
      workers = static_cast<size_t>(options_.computeWorkers);
    } else {
      const unsigned cores = std::thread::hardware_concurrency();
      workers = std::min<size_t>(cores > 1 ? cores - 1 : 1, 15);
    }
    computePool_ = std::make_unique<SoftGpuComputePool>(workers);
  });
  return *computePool_;
}

bool SoftGpuDevice::Reserve(uint64_t bytes) {
  uint64_t current = allocated_.load();
  for (;;) {
    if (bytes > std::numeric_limits<uint64_t>::max() - current) return false;
    const uint64_t next = current + bytes;
    if (options_.allocationLimitBytes != 0 && next > options_.allocationLimitBytes) return false;
    if (allocated_.compare_exchange_weak(current, next)) return true;
  }
}

void SoftGpuDevice::Unreserve(uint64_t bytes) { allocated_.fetch_sub(bytes); }

std::shared_ptr<SoftGpuCommandQueue> SoftGpuDevice::NewCommandQueue() {
  auto self = std::static_pointer_cast<SoftGpuDevice>(shared_from_this());
  return std::make_shared<SoftGpuCommandQueue>(std::move(self));
}

std::shared_ptr<SoftGpuTexture> SoftGpuDevice::NewTexture(const SoftGpuTextureDescriptor& descriptor) {
  return NewTexture(descriptor, nullptr, 0);
}

std::shared_ptr<SoftGpuTexture> SoftGpuDevice::NewTexture(const SoftGpuTextureDescriptor& descriptor,
                                                          const void* rows, size_t bytesPerRow) {
  const uint32_t bytesPerPixel = SoftGpuBytesPerPixel(descriptor.pixelFormat);
  if (bytesPerPixel == 0 || descriptor.width == 0 || descriptor.height == 0) return nullptr;
  if (descriptor.type != SoftGpuTextureType::k2D || descriptor.sampleCount == 0) return nullptr;
  if (rows != nullptr && bytesPerRow < size_t{descriptor.width} * bytesPerPixel) return nullptr;
  if (SoftGpuFaults::Take(faults_.failTextures)) return nullptr;
  const uint64_t bytes = TextureBytes(descriptor, bytesPerPixel);
  if (bytes > std::numeric_limits<size_t>::max() / 2 || !Reserve(bytes)) return nullptr;
  auto self = std::static_pointer_cast<SoftGpuDevice>(shared_from_this());
  return std::make_shared<SoftGpuTexture>(SoftGpuTexture::Passkey{}, std::move(self), descriptor, bytes, rows,
                                          bytesPerRow);
}

std::shared_ptr<SoftGpuBuffer> SoftGpuDevice::NewBuffer(size_t length, SoftGpuStorageMode mode) {
  if (length == 0) return nullptr;
  if (SoftGpuFaults::Take(faults_.failBuffers)) return nullptr;
  if (length > std::numeric_limits<size_t>::max() / 2 || !Reserve(length)) return nullptr;
  auto self = std::static_pointer_cast<SoftGpuDevice>(shared_from_this());
  return std::make_shared<SoftGpuBuffer>(SoftGpuBuffer::Passkey{}, std::move(self), length, mode);
}

std::shared_ptr<SoftGpuBuffer> SoftGpuDevice::NewBuffer(const void* bytes, size_t length, SoftGpuStorageMode mode) {
  if (bytes == nullptr) return nullptr;
  auto buffer = NewBuffer(length, mode);
  if (buffer) std::copy_n(static_cast<const uint8_t*>(bytes), length, buffer->Storage());
  return buffer;
}

std::shared_ptr<SoftGpuSharedEvent> SoftGpuDevice::NewSharedEvent() {
  if (SoftGpuFaults::Take(faults_.failEvents)) return nullptr;
  auto self = std::static_pointer_cast<SoftGpuDevice>(shared_from_this());
  return std::make_shared<SoftGpuSharedEvent>(SoftGpuSharedEvent::Passkey{}, std::move(self));
}

std::shared_ptr<SoftGpuSamplerState> SoftGpuDevice::NewSamplerState(const SoftGpuSamplerDescriptor& descriptor) {
  return std::make_shared<SoftGpuSamplerState>(descriptor);
}

std::shared_ptr<SoftGpuLibrary> SoftGpuDevice::NewLibrary(std::shared_ptr<const SoftGpuShaderSource> source,
                                                          bool fastMath, std::string* error) {
  std::string message;
  if (source == nullptr) {
    message = "The shader source is empty.";
  } else if (source->Compile(fastMath, &message)) {
    auto self = std::static_pointer_cast<SoftGpuDevice>(shared_from_this());
    return std::make_shared<SoftGpuLibrary>(std::move(self), std::move(source), fastMath);
  }
  if (error != nullptr) *error = std::move(message);
  return nullptr;
}

std::shared_ptr<SoftGpuRenderPipelineState> SoftGpuDevice::NewRenderPipelineState(
    const SoftGpuRenderPipelineDescriptor& descriptor, std::string* error) {
  std::string message;
  const SoftGpuLibrary* library = descriptor.library.get();
  if (library == nullptr) {
    message = "The pipeline has no shader library.";
  } else if (library->Device().get() != this) {
    message = "The shader library belongs to another device.";
  } else if (!library->HasFunction(descriptor.vertexFunction)) {
    message = "The vertex function \"" + descriptor.vertexFunction + "\" is not in the library.";
  } else if (!library->HasFunction(descriptor.fragmentFunction)) {
    message = "The fragment function \"" + descriptor.fragmentFunction + "\" is not in the library.";
  } else if (SoftGpuBytesPerPixel(descriptor.colorPixelFormat) == 0) {
    message = "The colour attachment has no valid pixel format.";
  } else if (auto program = library->Source()->LinkRenderProgram(descriptor, library->FastMath(), &message)) {
    auto self = std::static_pointer_cast<SoftGpuDevice>(shared_from_this());
    return std::make_shared<SoftGpuRenderPipelineState>(std::move(self), descriptor, std::move(program));
  } else if (message.empty()) {
    message = "The shader functions could not be linked.";
  }
  if (error != nullptr) *error = std::move(message);
  return nullptr;
}

std::shared_ptr<SoftGpuComputePipelineState> SoftGpuDevice::NewComputePipelineState(
    const std::shared_ptr<SoftGpuLibrary>& library, std::string_view function, std::string* error) {
  std::string message;
  const SoftGpuKernel* kernel = nullptr;
  if (library == nullptr) {
    message = "The pipeline has no shader library.";
  } else if (library->Device().get() != this) {
    message = "The shader library belongs to another device.";
  } else if ((kernel = library->Source()->FindKernel(function, library->FastMath())) == nullptr ||
             kernel->validate == nullptr || kernel->run == nullptr) {
    message = "The kernel function \"" + std::string(function) + "\" is not in the library.";
  } else {
    auto self = std::static_pointer_cast<SoftGpuDevice>(shared_from_this());
    return std::make_shared<SoftGpuComputePipelineState>(std::move(self), *kernel);
  }
  if (error != nullptr) *error = std::move(message);
  return nullptr;
}

std::shared_ptr<SoftGpuComputePipelineState> SoftGpuDevice::NewComputePipelineState(const SoftGpuKernel& kernel) {
  if (kernel.validate == nullptr || kernel.run == nullptr) return nullptr;
  auto self = std::static_pointer_cast<SoftGpuDevice>(shared_from_this());
  return std::make_shared<SoftGpuComputePipelineState>(std::move(self), kernel);
}

std::shared_ptr<SoftGpuDevice> SoftGpuSystemDefaultDevice() {
  SystemDeviceSlot& slot = SystemSlot();
  std::lock_guard lock(slot.mutex);
  if (slot.overridden) return slot.override;
  if (!slot.system) slot.system = SoftGpuDevice::Create();
  return slot.system;
}

std::vector<std::shared_ptr<SoftGpuDevice>> SoftGpuAllDevices() {
  std::vector<std::shared_ptr<SoftGpuDevice>> devices;
  if (auto device = SoftGpuSystemDefaultDevice()) devices.push_back(std::move(device));
  return devices;
}

ScopedSoftGpuSystemDevice::ScopedSoftGpuSystemDevice(std::shared_ptr<SoftGpuDevice> device) {
  SystemDeviceSlot& slot = SystemSlot();
  std::lock_guard lock(slot.mutex);
  hadOverride_ = slot.overridden;
  previous_ = std::move(slot.override);
  slot.overridden = true;
  slot.override = std::move(device);
}

ScopedSoftGpuSystemDevice::~ScopedSoftGpuSystemDevice() {
  std::shared_ptr<SoftGpuDevice> dropped;
  SystemDeviceSlot& slot = SystemSlot();
  std::lock_guard lock(slot.mutex);
  dropped = std::move(slot.override);
  slot.overridden = hadOverride_;
  slot.override = std::move(previous_);
}

}  // namespace zo::platform
