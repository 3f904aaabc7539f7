#pragma once
// The OS half of the software device: how much memory the machine has.

#include <cstdint>

namespace zo::platform {

/// Physical memory in bytes, 0 when the system does not say.
uint64_t SoftGpuPhysicalMemoryBytes();

}  // namespace zo::platform
