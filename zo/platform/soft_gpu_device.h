#pragma once
// SoftGpuDevice: the software stand-in for a Metal device. It creates queues,
// textures, buffers, events, samplers, shader libraries and render pipelines,
// keeps the sum of its live allocations, and answers the identity and family
// questions that adapter code asks of a device.
//
// The process has one system default device ("CPU (software)"), created on
// first use; tests replace it with ScopedSoftGpuSystemDevice, including by
// "no device at all".
//
// Thread affinity: every operation may be called from any thread.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "zo/platform/soft_gpu_object.h"
#include "zo/platform/soft_gpu_texel_recycler.h"
#include "zo/platform/soft_gpu_types.h"

namespace zo::platform {

class SoftGpuBuffer;
class SoftGpuCommandQueue;
class SoftGpuComputePipelineState;
class SoftGpuComputePool;
class SoftGpuLibrary;
class SoftGpuRenderPipelineState;
class SoftGpuSamplerState;
class SoftGpuShaderSource;
class SoftGpuSharedEvent;
class SoftGpuTexture;
class WorkerPool;
struct SoftGpuKernel;
struct SoftGpuRenderPipelineDescriptor;

/// The registry id of the software device; stable from run to run so that a
/// remembered choice finds it again.
inline constexpr uint64_t kSoftGpuRegistryId = 0x536f667447707531ull;

struct SoftGpuDeviceOptions {
  std::string name = "CPU (software)";
  uint64_t registryId = kSoftGpuRegistryId;
  /// The recommended working set; 0 takes three quarters of physical memory.
  uint64_t workingSetBytes = 0;
  /// Allocations that would take the allocated size above this fail; 0 = none.
  uint64_t allocationLimitBytes = 0;
  bool unifiedMemory = true;
  bool lowPower = false;
  bool removable = false;
  /// GPU families answered yes by SupportsFamily (Metal's family numbers).
  std::vector<uint32_t> families = {1001, 1002, 1003, 1004, 1005, 1006, 1007, 2001, 2002};
  /// The pool render programs run on; null means the interactive pool.
  WorkerPool* pool = nullptr;
  /// Worker threads of the device's own compute pool (started on the first
  /// dispatch); negative: one fewer than the hardware threads, at most 15.
  int computeWorkers = -1;
};

/// Failures a test can ask the device for: each counter makes that many of the
/// next attempts fail.
struct SoftGpuFaults {
  std::atomic<uint32_t> failTextures{0};
  std::atomic<uint32_t> failBuffers{0};
  std::atomic<uint32_t> failEvents{0};
  std::atomic<uint32_t> failCommandBuffers{0};
  /// Committed command buffers that end in the error state without running.
  std::atomic<uint32_t> failExecutions{0};
  /// When n > 0, the n-th command buffer committed from now on (1: the next
  /// one) ends in the error state without running; the ones before it run.
  std::atomic<uint32_t> failNthCommit{0};

  /// Uses up one failure of `counter`; true when the attempt is to fail.
  static bool Take(std::atomic<uint32_t>& counter);
  /// Counts one commit down on `counter`; true for the commit that reaches 0.
  static bool TakeNth(std::atomic<uint32_t>& counter);

  /// Every dispatch of the kernel `name` waits `delay` on its queue's executor
  /// before its tiles run, so a test can post work while the kernel is "slow".
  /// A zero delay removes the knob.
  void DelayKernel(std::string_view name, std::chrono::nanoseconds delay);
  std::chrono::nanoseconds KernelDelay(std::string_view name) const;

 private:
  mutable std::mutex delaysMutex_;
  std::map<std::string, std::chrono::nanoseconds, std::less<>> delays_;
};

class SoftGpuDevice final : public SoftGpuObject {
 public:
  struct Passkey {
   private:
    friend class SoftGpuDevice;
    Passkey() = default;
  };
  SoftGpuDevice(Passkey, SoftGpuDeviceOptions options);
  ~SoftGpuDevice() override;

  static std::shared_ptr<SoftGpuDevice> Create(SoftGpuDeviceOptions options = {});

  const std::string& Name() const { return options_.name; }
  uint64_t RegistryId() const { return options_.registryId; }
  bool HasUnifiedMemory() const { return options_.unifiedMemory; }
  bool IsLowPower() const { return options_.lowPower; }
  bool IsRemovable() const { return options_.removable; }
  bool SupportsFamily(uint32_t family) const;
  uint64_t RecommendedMaxWorkingSetSize() const { return workingSet_; }
  /// Bytes held by live textures and buffers of this device.
  uint64_t CurrentAllocatedSize() const { return allocated_.load(); }

  std::shared_ptr<SoftGpuCommandQueue> NewCommandQueue();
  /// Null for a zero size, an unknown format, more than one mip level asked of
  /// a non-2-D texture, or when the allocation is refused.
  std::shared_ptr<SoftGpuTexture> NewTexture(const SoftGpuTextureDescriptor& descriptor);
  /// As NewTexture, the texels filled from `rows`, `bytesPerRow` apart, in
  /// one write (zero without rows); null also for a pitch shorter than a row.
  std::shared_ptr<SoftGpuTexture> NewTexture(const SoftGpuTextureDescriptor& descriptor, const void* rows,
                                             size_t bytesPerRow);
  /// A zero-filled buffer; null for length 0 or a refused allocation.
  std::shared_ptr<SoftGpuBuffer> NewBuffer(size_t length, SoftGpuStorageMode mode = SoftGpuStorageMode::kShared);
  /// A buffer holding a copy of `bytes`.
  std::shared_ptr<SoftGpuBuffer> NewBuffer(const void* bytes, size_t length,
                                           SoftGpuStorageMode mode = SoftGpuStorageMode::kShared);
  std::shared_ptr<SoftGpuSharedEvent> NewSharedEvent();
  std::shared_ptr<SoftGpuSamplerState> NewSamplerState(const SoftGpuSamplerDescriptor& descriptor);
  /// "Compiles" a shader source: the kernels it carries become a library.
  /// Null with `*error` set when the source refuses the options.
  std::shared_ptr<SoftGpuLibrary> NewLibrary(std::shared_ptr<const SoftGpuShaderSource> source, bool fastMath,
                                             std::string* error);
  /// Links a render pipeline; null with `*error` set on failure.
  std::shared_ptr<SoftGpuRenderPipelineState> NewRenderPipelineState(
      const SoftGpuRenderPipelineDescriptor& descriptor, std::string* error);
  /// A compute pipeline for the kernel `function` of `library`; null with
  /// `*error` set when the library has no such kernel.
  std::shared_ptr<SoftGpuComputePipelineState> NewComputePipelineState(const std::shared_ptr<SoftGpuLibrary>& library,
                                                                       std::string_view function, std::string* error);
  /// A compute pipeline for a kernel entry point held directly; null when the
  /// entry has no validate or run function.
  std::shared_ptr<SoftGpuComputePipelineState> NewComputePipelineState(const SoftGpuKernel& kernel);

  WorkerPool& Pool() const;
  /// The device's own kernel threads, started on first use.
  SoftGpuComputePool& ComputePool();
  SoftGpuFaults& Faults() { return faults_; }
  /// Storage of freed textures, for the next texture of the same size.
  SoftGpuTexelRecycler& TexelRecycler() { return texelRecycler_; }

  /// Accounting used by the resources: reserves `bytes`, false when refused.
  bool Reserve(uint64_t bytes);
  void Unreserve(uint64_t bytes);

 private:
  SoftGpuDeviceOptions options_;
  uint64_t workingSet_;
  std::atomic<uint64_t> allocated_{0};
  SoftGpuFaults faults_;
  std::once_flag computePoolOnce_;
  std::unique_ptr<SoftGpuComputePool> computePool_;
  SoftGpuTexelRecycler texelRecycler_;
};

template <>
struct SoftGpuKindOf<SoftGpuDevice> {
  static constexpr SoftGpuObjectKind kValue = SoftGpuObjectKind::kDevice;
};

/// The system default device, the same object on every call; null when a test
/// has taken the device away.
std::shared_ptr<SoftGpuDevice> SoftGpuSystemDefaultDevice();
/// Every device of the system: the default one, or none.
std::vector<std::shared_ptr<SoftGpuDevice>> SoftGpuAllDevices();

/// While it lives, SoftGpuSystemDefaultDevice answers `device` (null: no device).
/// Scopes nest; each restores what it found. For tests.
class ScopedSoftGpuSystemDevice {
 public:
  explicit ScopedSoftGpuSystemDevice(std::shared_ptr<SoftGpuDevice> device);
  ~ScopedSoftGpuSystemDevice();
  ScopedSoftGpuSystemDevice(const ScopedSoftGpuSystemDevice&) = delete;
  ScopedSoftGpuSystemDevice& operator=(const ScopedSoftGpuSystemDevice&) = delete;

 private:
  bool hadOverride_ = false;
  std::shared_ptr<SoftGpuDevice> previous_;
};

}  // namespace zo::platform
