#include "zo/platform/lru_byte_cache.h"

namespace zo::platform::detail {

bool ByteCacheHasRoom(uint64_t budget, uint64_t reserved, uint64_t resident, uint64_t cost) {
  // Written as subtractions so that no sum can wrap.
  return budget != 0 && budget >= reserved && budget - reserved >= cost && budget - reserved - cost >= resident;
}

bool ByteCacheFits(uint64_t budget, uint64_t reserved, uint64_t resident, uint64_t entryLimit,
                   uint64_t entries) {
  return ByteCacheHasRoom(budget, reserved, resident, 0) && (entryLimit == 0 || entryLimit >= entries);
}

}  // namespace zo::platform::detail
