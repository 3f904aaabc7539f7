#include "zo/ui/gpu_runtime_metal.h"

#include <algorithm>

#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/ui/gpu_capabilities_fill.h"
#include "zo/ui/gpu_platform.h"

namespace zo::gpu {
namespace {

constexpr uint32_t kNoGpuStatus = 3;  // the status of every point on this platform

void Fail(RuntimeCreateError* error, GpuResult result, std::string message, AdapterDescription adapter = {},
          std::vector<std::string> unmet = {}) {
  if (error == nullptr) return;
  error->result = result;
  error->message = std::move(message);
  error->unmetRequirements = std::move(unmet);
  error->adapter = std::move(adapter);
}

bool MeetsRequirements(const GpuCapabilities& c) {
  return c.featureLevelMajor > 11 && (c.shaderModelMajor > 6 || (c.shaderModelMajor == 6 && c.shaderModelMinor > 5)) &&
         c.bindingTier > 1 && c.rootSignature11;
}

}  // namespace

std::shared_ptr<GpuRuntime> GpuPlatform::CreateRuntime(const RuntimeCreateInfo& info, RuntimeCreateError* error) {
  if (info.preferredKind == AdapterKind::Software) {
    Fail(error, GpuResult::Unsupported,
         "This platform has no separate software GPU device. Use the default adapter, which already "
         "runs on the CPU.");
    return nullptr;
  }
  auto device = zo::platform::SoftGpuSystemDefaultDevice();
  if (!device) {
    Fail(error, GpuResult::Unsupported, "No Metal device is available on this system.");
    return nullptr;
  }
  if (info.adapterIndex != -1 && info.adapterIndex != 0) {
    Fail(error, GpuResult::AdapterNotFound, "The requested adapter no longer exists.");
    return nullptr;
  }
  GpuCapabilities caps;
  FillCapabilities(*device, caps);
  caps.index = 0;
  if (!MeetsRequirements(caps)) {
    Fail(error, GpuResult::Unsupported, "This graphics device does not meet the minimum requirements.",
         static_cast<const AdapterDescription&>(caps), caps.UnmetRequirements());
    return nullptr;
  }
  auto runtime = std::make_shared<RuntimeMetal>(std::move(device), std::move(caps), info);
  if (error != nullptr) error->result = GpuResult::Ok;
  return runtime;
}

RuntimeMetal::RuntimeMetal(std::shared_ptr<zo::platform::SoftGpuDevice> device, GpuCapabilities capabilities,
                           const RuntimeCreateInfo& createInfo)
    : device_(std::move(device)),
      capabilities_(std::move(capabilities)),
      createInfo_(createInfo),
      runtimeId_(g_nextRuntimeId.fetch_add(1)) {
  queue_ = device_->NewCommandQueue();
  if (createInfo_.debugLabels && queue_) queue_->SetLabel("zo::gpu direct");
  SetDebugName("zo::gpu::GpuRuntime");
}

RuntimeMetal::~RuntimeMetal() = default;

DeviceHandle RuntimeMetal::Device() const { return {runtimeId_, epoch_.load(), capabilities_.index}; }

bool RuntimeMetal::IsAvailable() const { return available_.load() && device_ != nullptr; }

uint64_t RuntimeMetal::Budget() const {
  const uint64_t forced = budgetOverride_.load();
  if (forced != 0) return forced;
  return device_ ? device_->RecommendedMaxWorkingSetSize() : 0;
}

uint64_t RuntimeMetal::Allocated() const { return device_ ? device_->CurrentAllocatedSize() : 0; }

GpuMemorySnapshot RuntimeMetal::MemorySnapshot() const {
  GpuMemorySnapshot snapshot;
  snapshot.budgetBytes = Budget();
  snapshot.allocatedBytes = Allocated();
  return snapshot;
}

MemoryPressure RuntimeMetal::CurrentPressure() const {
  const uint64_t budget = Budget();
  if (!device_ || budget == 0) return MemoryPressure::none;
  const double ratio = static_cast<double>(Allocated()) / static_cast<double>(budget);
  if (ratio >= 0.85) return MemoryPressure::critical;
  if (ratio >= 0.8) return MemoryPressure::trimming;
  if (ratio >= 0.7) return MemoryPressure::soft;
  return MemoryPressure::none;
}

bool RuntimeMetal::WouldAdmit(MemoryCategory category, uint64_t bytes) const {
  const uint64_t budget = Budget();
  if (!device_ || budget == 0) return true;
  const double ratio =
      (static_cast<double>(Allocated()) + static_cast<double>(bytes)) / static_cast<double>(budget);
  switch (category) {
    case MemoryCategory::Essential:
      return true;
    case MemoryCategory::Frame:
    case MemoryCategory::Interface:
      return ratio < 0.85;
    case MemoryCategory::Cache:
      return ratio < 0.8;
    case MemoryCategory::Speculative:
      return ratio < 0.7;
  }
  return false;
}

bool RuntimeMetal::SupportsQueue(QueueKind kind) const {
  return static_cast<uint8_t>(kind) <= 2 && queue_ != nullptr;
}

TimelineHandle RuntimeMetal::QueueTimeline(QueueKind) const { return {}; }
TimelineRecord RuntimeMetal::Timeline(FenceHandle) const { return {}; }
SyncPoint RuntimeMetal::SignalQueue(QueueKind) { return {}; }
SyncStatus RuntimeMetal::Status(const SyncPoint&) const { return static_cast<SyncStatus>(kNoGpuStatus); }
SyncStatus RuntimeMetal::WaitOnWorker(const SyncPoint&, uint32_t) { return static_cast<SyncStatus>(kNoGpuStatus); }
bool RuntimeMetal::QueueWaitsFor(QueueKind, const SyncPoint&) { return false; }
Texture RuntimeMetal::CreateTexture(const TextureDesc&) { return {}; }
SyncPoint RuntimeMetal::SubmitClear(const Texture&, const float[4]) { return {}; }
SyncPoint RuntimeMetal::SubmitTriangles(const Texture&, const float[4], const PrimitiveVertex*, uint32_t) {
  return {};
}
SyncPoint RuntimeMetal::SubmitUiPrimitives(const Texture&, const float[4], const UiPrimitiveBatch&) { return {}; }
bool RuntimeMetal::ReadbackTexture(const Texture&, std::vector<uint8_t>&, uint32_t) { return false; }
SyncPoint RuntimeMetal::UploadTexture(const Texture&, const void*, uint64_t, uint64_t) { return {}; }
SyncPoint RuntimeMetal::ExecuteGraph(const CompiledGraph&, const FrameGraphBuilder&, const std::vector<Texture>&,
                                     const std::function<PassWork(uint32_t)>&) {
  return {};
}

uint32_t RuntimeMetal::RegisterEpochCallback(std::function<void(uint32_t)> callback) {
  std::lock_guard lock(callbackMutex_);
  const uint32_t id = nextCallbackId_++;
  epochCallbacks_.emplace_back(id, std::move(callback));
  return id;
}

void RuntimeMetal::UnregisterEpochCallback(uint32_t id) {
  std::function<void(uint32_t)> dropped;  // destroyed outside the lock
  std::lock_guard lock(callbackMutex_);
  auto it = std::find_if(epochCallbacks_.begin(), epochCallbacks_.end(),
                         [id](const auto& entry) { return entry.first == id; });
  if (it == epochCallbacks_.end()) return;
  dropped = std::move(it->second);
  epochCallbacks_.erase(it);
}

std::vector<uint32_t> RuntimeMetal::EpochCallbackIds() const {
  std::lock_guard lock(callbackMutex_);
  std::vector<uint32_t> ids;
  for (const auto& entry : epochCallbacks_) ids.push_back(entry.first);
  return ids;
}

std::string RuntimeMetal::DiagnosticReport() const {
  std::string report = capabilities_.Summary();
  report += "\n  epoch: " + std::to_string(epoch_.load());
  report += "\n  available: ";
  report += IsAvailable() ? "yes" : "no";
  const uint64_t budget = Budget();
  if (device_ && budget != 0) {
    report += "\n  memory: " + std::to_string(Allocated() >> 20) + " of " + std::to_string(budget >> 20) +
              " MB working set (" + ToString(CurrentPressure()) + ")";
  }
  report += "\n  video: FFmpeg, outside the SoftGpu queue set";
  report +=
      "\n  submission: not implemented yet. Timelines, resources, and graph execution are not built on "
      "this platform, and every one of those calls refuses";
  return report;
}

void RuntimeMetal::SetDebugName(std::string_view name) {
  if (!createInfo_.debugLabels || !device_) return;
  if (queue_) queue_->SetLabel(std::string(name));
}

}  // namespace zo::gpu
