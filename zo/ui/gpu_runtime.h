#pragma once
// GpuRuntime: the interface of a device-independent GPU layer (capabilities,
// device epoch, memory pressure and admission, queues and sync points,
// resources, submissions, read-back, frame graphs and a diagnostic report).
//
// Handles and sync records share one head: a u64, a u32 and two 32-bit words.
// A refusing operation returns the null record: u64 and u32 zero, the two words
// with every bit set, everything after zero.
//
// The virtual operations keep a fixed order; implementations override them.
// Thread affinity: any thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zo/ui/gpu_adapters.h"

namespace zo::gpu {

enum class GpuResult : uint8_t {
  Ok = 0,
  Unsupported = 1,
  AdapterNotFound = 4,
};

enum class MemoryPressure : uint8_t { none = 0, soft = 1, trimming = 2, critical = 3 };
/// "none", "soft", "trimming", "critical", else "unknown".
const char* ToString(MemoryPressure pressure);

/// The kind of a planned allocation; each has its own admission threshold.
enum class MemoryCategory : uint8_t {
  Essential = 0,
  Frame = 1,
  Interface = 2,
  Cache = 3,
  Speculative = 4,
};

enum class QueueKind : uint8_t { Direct = 0, Compute = 1, Copy = 2 };

struct RuntimeCreateInfo {
  AdapterKind preferredKind = AdapterKind::Discrete;
  int32_t adapterIndex = -1;  ///< -1 automatic
  bool debugLabels = false;
  // Carried, not read on this platform.
  bool validation = false;
  uint32_t framesInFlight = 3;
};

struct RuntimeCreateError {
  GpuResult result = GpuResult::Ok;
  std::string message;
  std::vector<std::string> unmetRequirements;
  AdapterDescription adapter;
};

struct DeviceHandle {
  uint64_t runtimeId = 0;
  uint32_t epoch = 0;
  int32_t adapterIndex = -1;
};

/// The common head of handles and sync records.
struct HandleHead {
  uint64_t id = 0;
  uint32_t epoch = 0;
  uint32_t index = 0xffffffffu;
  uint32_t generation = 0xffffffffu;

  bool IsNull() const { return id == 0; }
};

struct Texture : HandleHead {
  uint32_t width = 0;
  uint32_t height = 0;
};
struct Buffer : HandleHead {
  uint64_t size = 0;
};
struct RenderPipeline : HandleHead {};
struct FenceHandle : HandleHead {};
struct TimelineHandle : HandleHead {};
struct TimelineRecord : HandleHead {
  uint64_t completedValue = 0;
};
struct SyncPoint : HandleHead {
  uint64_t value = 0;
};

struct RetirementSet {
  uint64_t count = 0;  ///< sync points still pending
  std::vector<SyncPoint> points;
};

enum class SyncStatus : uint8_t { Pending = 0, Complete = 1, Failed = 2, Unknown = 3 };

enum class PixelFormat : uint32_t { Unknown = 0, Bgra8 = 1, Rgba8 = 2, Rgba16Float = 3, R8 = 4 };
enum TextureUsage : uint32_t { TextureUsageNone = 0, TextureUsageSampled = 1, TextureUsageRenderTarget = 2 };

struct TextureDesc {
  uint32_t width = 0;
  uint32_t height = 0;
  PixelFormat format = PixelFormat::Unknown;
  uint32_t usage = TextureUsageNone;
  MemoryCategory category = MemoryCategory::Frame;
};
struct BufferDesc {
  uint64_t size = 0;
  MemoryCategory category = MemoryCategory::Frame;
};
struct RenderPipelineDesc {
  std::string vertexEntry;
  std::string fragmentEntry;
  PixelFormat format = PixelFormat::Unknown;
};
struct PrimitiveVertex {
  float x = 0, y = 0;
  float r = 0, g = 0, b = 0, a = 0;
};
struct UiPrimitiveBatch {
  const void* primitives = nullptr;
  uint32_t count = 0;
};

/// Memory figures; the first two are filled on this platform.
struct GpuMemorySnapshot {
  uint64_t budgetBytes = 0;
  uint64_t allocatedBytes = 0;
  uint64_t textureBytes = 0;
  uint64_t bufferBytes = 0;
  uint64_t pendingReleaseBytes = 0;
};

/// A frame graph ready to run, and the builder it came from.
struct CompiledGraph {
  uint32_t passCount = 0;
};
struct FrameGraphBuilder {
  uint32_t resourceCount = 0;
};
struct PassWork {
  std::function<void()> encode;
};

class GpuRuntime {
 public:
  virtual ~GpuRuntime();

  virtual const GpuCapabilities& Capabilities() const = 0;
  virtual DeviceHandle Device() const = 0;
  virtual uint32_t Epoch() const = 0;
  virtual bool IsAvailable() const = 0;
  virtual GpuMemorySnapshot MemorySnapshot() const = 0;
  virtual MemoryPressure CurrentPressure() const = 0;
  virtual bool WouldAdmit(MemoryCategory category, uint64_t bytes) const = 0;
  virtual void DebugSetBudgetOverride(uint64_t bytes) = 0;
  virtual bool SupportsQueue(QueueKind kind) const = 0;
  virtual TimelineHandle QueueTimeline(QueueKind kind) const = 0;
  virtual TimelineRecord Timeline(FenceHandle fence) const = 0;
  virtual SyncPoint SignalQueue(QueueKind kind) = 0;
  virtual SyncStatus Status(const SyncPoint& point) const = 0;
  virtual bool IsRetired(const RetirementSet& set) const = 0;
  virtual SyncStatus WaitOnWorker(const SyncPoint& point, uint32_t timeoutMillis) = 0;
  virtual bool QueueWaitsFor(QueueKind kind, const SyncPoint& point) = 0;
  virtual Texture CreateTexture(const TextureDesc& desc) = 0;
  virtual bool SupportsTextureFormat(PixelFormat format, TextureUsage usage, bool shared) const;
  virtual Buffer CreateBuffer(const BufferDesc& desc);
  virtual SyncPoint UploadBuffer(const Buffer& buffer, const void* bytes, uint64_t size, uint64_t offset);
  /// Null handle; `error`, when given, receives why.
  virtual RenderPipeline CreateRenderPipeline(const RenderPipelineDesc& desc, std::string* error);
  virtual void TrimStaging();
  virtual SyncPoint SubmitClear(const Texture& target, const float color[4]) = 0;
  virtual SyncPoint SubmitTriangles(const Texture& target, const float color[4], const PrimitiveVertex* vertices,
                                    uint32_t count) = 0;
  virtual SyncPoint SubmitUiPrimitives(const Texture& target, const float viewport[4],
                                       const UiPrimitiveBatch& batch) = 0;
  virtual bool ReadbackTexture(const Texture& texture, std::vector<uint8_t>& out, uint32_t timeoutMillis) = 0;
  virtual SyncPoint UploadTexture(const Texture& texture, const void* bytes, uint64_t size, uint64_t rowPitch) = 0;
  virtual SyncPoint ExecuteGraph(const CompiledGraph& graph, const FrameGraphBuilder& builder,
                                 const std::vector<Texture>& textures,
                                 const std::function<PassWork(uint32_t pass)>& work) = 0;
  virtual uint64_t DebugCommandAllocatorCount() const = 0;
  virtual uint64_t DebugPendingUploadBytes() const;
  virtual uint32_t RegisterEpochCallback(std::function<void(uint32_t)> callback) = 0;
  virtual void UnregisterEpochCallback(uint32_t id) = 0;
  virtual void DebugForceDeviceRemoval() = 0;
  virtual std::string DiagnosticReport() const = 0;
  virtual void SetDebugName(std::string_view name) = 0;
};

/// The first runtime gets 1; every creation takes the next.
extern std::atomic<uint64_t> g_nextRuntimeId;

}  // namespace zo::gpu
