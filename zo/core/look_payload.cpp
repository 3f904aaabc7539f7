#include "zo/core/look_payload.h"

#include "zo/core/look_params.h"

namespace zo::look {

LookPayload LookPayload::Defaults() {
  LookPayload payload;  // every slot 0
  for (const LookParamDesc& param : kLookParams) {
    if (param.slot >= 0 && param.slot < kLookSlotCount) {
      payload.slots[static_cast<size_t>(param.slot)] = static_cast<float>(param.defaultValue);
    }
  }
  return payload;
}

}  // namespace zo::look
