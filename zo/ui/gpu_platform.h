#pragma once
// The entry points of the GPU layer: the adapter list, the software-adapter
// permission and runtime creation.

#include <memory>
#include <vector>

#include "zo/ui/gpu_adapters.h"

namespace zo::gpu {

class GpuRuntime;
struct RuntimeCreateError;
struct RuntimeCreateInfo;

class GpuPlatform {
 public:
  /// The adapters of the machine: the system default device, or none. Asks the
  /// system afresh on every call.
  static std::vector<AdapterDescription> EnumerateAdapters();
  /// True when ZO_GPU_ALLOW_WARP starts with "1" (read once per process) or the
  /// process setting allows it. Software adapters are refused by runtime
  /// creation regardless.
  static bool SoftwareAdapterAllowed();
  static void SetSoftwareAdapterAllowed(bool allowed);
  /// A runtime for the request, or null with `error` (may be null) saying why.
  static std::shared_ptr<GpuRuntime> CreateRuntime(const RuntimeCreateInfo& info, RuntimeCreateError* error);
};

}  // namespace zo::gpu
