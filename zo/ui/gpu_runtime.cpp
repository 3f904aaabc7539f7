#include "zo/ui/gpu_runtime.h"

namespace zo::gpu {

std::atomic<uint64_t> g_nextRuntimeId{1};

const char* ToString(MemoryPressure pressure) {
  switch (pressure) {
    case MemoryPressure::none:
      return "none";
    case MemoryPressure::soft:
      return "soft";
    case MemoryPressure::trimming:
      return "trimming";
    case MemoryPressure::critical:
      return "critical";
  }
  return "unknown";
}

GpuRuntime::~GpuRuntime() = default;

bool GpuRuntime::SupportsTextureFormat(PixelFormat format, TextureUsage, bool) const {
  return format != PixelFormat::Unknown;
}

Buffer GpuRuntime::CreateBuffer(const BufferDesc&) { return {}; }

SyncPoint GpuRuntime::UploadBuffer(const Buffer&, const void*, uint64_t, uint64_t) { return {}; }

RenderPipeline GpuRuntime::CreateRenderPipeline(const RenderPipelineDesc&, std::string* error) {
  if (error != nullptr) *error = "This GPU backend does not implement render pipeline creation yet.";
  return {};
}

void GpuRuntime::TrimStaging() {}

uint64_t GpuRuntime::DebugPendingUploadBytes() const { return 0; }

}  // namespace zo::gpu
