#include "reelmint/project/effect_domain.h"

namespace rmt::project {

bool DomainOf(EffectType type) {
  const int32_t value = static_cast<int32_t>(type);
  return (value >= 42 && value <= 45) || value == 71;
}

}  // namespace rmt::project
