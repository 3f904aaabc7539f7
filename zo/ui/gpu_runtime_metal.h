#pragma once
// RuntimeMetal: the GpuRuntime of the Metal-style device. It answers what the
// device itself can answer (capabilities, identity, epoch, availability,
// memory, pressure, admission, epoch callbacks, diagnostics, labels) and
// refuses every resource, timeline, submission and graph operation with a null
// record or false: the interface renderer and the media code use the graphics
// device and the GPU render path instead.

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "zo/ui/gpu_runtime.h"

namespace zo::platform {
class SoftGpuCommandQueue;
class SoftGpuDevice;
}  // namespace zo::platform

namespace zo::gpu {

class RuntimeMetal final : public GpuRuntime {
 public:
  RuntimeMetal(std::shared_ptr<zo::platform::SoftGpuDevice> device, GpuCapabilities capabilities,
               const RuntimeCreateInfo& createInfo);
  ~RuntimeMetal() override;

  const GpuCapabilities& Capabilities() const override { return capabilities_; }
  DeviceHandle Device() const override;
  uint32_t Epoch() const override { return epoch_.load(); }
  bool IsAvailable() const override;
  GpuMemorySnapshot MemorySnapshot() const override;
  MemoryPressure CurrentPressure() const override;
  bool WouldAdmit(MemoryCategory category, uint64_t bytes) const override;
  void DebugSetBudgetOverride(uint64_t bytes) override { budgetOverride_.store(bytes); }
  bool SupportsQueue(QueueKind kind) const override;
  TimelineHandle QueueTimeline(QueueKind kind) const override;
  TimelineRecord Timeline(FenceHandle fence) const override;
  SyncPoint SignalQueue(QueueKind kind) override;
  SyncStatus Status(const SyncPoint& point) const override;
  bool IsRetired(const RetirementSet& set) const override { return set.count == 0; }
  SyncStatus WaitOnWorker(const SyncPoint& point, uint32_t timeoutMillis) override;
  bool QueueWaitsFor(QueueKind kind, const SyncPoint& point) override;
  Texture CreateTexture(const TextureDesc& desc) override;
  SyncPoint SubmitClear(const Texture& target, const float color[4]) override;
  SyncPoint SubmitTriangles(const Texture& target, const float color[4], const PrimitiveVertex* vertices,
                            uint32_t count) override;
  SyncPoint SubmitUiPrimitives(const Texture& target, const float viewport[4],
                               const UiPrimitiveBatch& batch) override;
  bool ReadbackTexture(const Texture& texture, std::vector<uint8_t>& out, uint32_t timeoutMillis) override;
  SyncPoint UploadTexture(const Texture& texture, const void* bytes, uint64_t size, uint64_t rowPitch) override;
  SyncPoint ExecuteGraph(const CompiledGraph& graph, const FrameGraphBuilder& builder,
                         const std::vector<Texture>& textures,
                         const std::function<PassWork(uint32_t pass)>& work) override;
  uint64_t DebugCommandAllocatorCount() const override { return 0; }
  uint32_t RegisterEpochCallback(std::function<void(uint32_t)> callback) override;
  void UnregisterEpochCallback(uint32_t id) override;
  void DebugForceDeviceRemoval() override { available_.store(false); }
  std::string DiagnosticReport() const override;
  void SetDebugName(std::string_view name) override;

  /// The registered callback ids, in order (for tests and diagnostics).
  std::vector<uint32_t> EpochCallbackIds() const;
  uint64_t RuntimeId() const { return runtimeId_; }

 private:
  uint64_t Budget() const;
  uint64_t Allocated() const;

  std::shared_ptr<zo::platform::SoftGpuDevice> device_;
  std::shared_ptr<zo::platform::SoftGpuCommandQueue> queue_;
  GpuCapabilities capabilities_;
  RuntimeCreateInfo createInfo_;
  uint64_t runtimeId_;
  std::atomic<uint32_t> epoch_{1};
  std::atomic<bool> available_{true};
  std::atomic<uint64_t> budgetOverride_{0};
  mutable std::mutex callbackMutex_;
  std::vector<std::pair<uint32_t, std::function<void(uint32_t)>>> epochCallbacks_;
  uint32_t nextCallbackId_ = 1;
};

}  // namespace zo::gpu
