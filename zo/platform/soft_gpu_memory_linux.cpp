#include <unistd.h>

#include <cstdint>

#include "zo/platform/soft_gpu_memory.h"

namespace zo::platform {

uint64_t SoftGpuPhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

}  // namespace zo::platform
