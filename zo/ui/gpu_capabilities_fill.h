#pragma once
// Filling a capability record from a device; shared by the adapter list and the
// runtime.

namespace zo::platform {
class SoftGpuDevice;
}

namespace zo::gpu {

struct GpuCapabilities;

/// Name, kind, registry id, memory and the capability fields of `device`;
/// vendor, driver, DRM and PCI data stay at their fresh values.
void FillCapabilities(const zo::platform::SoftGpuDevice& device, GpuCapabilities& caps);

}  // namespace zo::gpu
