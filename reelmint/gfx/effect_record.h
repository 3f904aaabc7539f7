#pragma once
// Copies an effect entry into the GPU effect record the kernels read.

#include <cstdint>

#include "shaders/compositor/compositor_constants.h"

namespace rmt::gfx {

struct CompositeEffect;

/// Fills `record` from `effect`: header x = `type` (y, z, w zero, for the
/// caller to set), the 128 parameter slots, and for Overlay and Backdrop
/// kinds the gradient and at most 16 stops of each kind (a negative count
/// reads as 0). Every other kind gets zero gradient fields.
void FillEffectRecord(const CompositeEffect& effect, std::uint32_t type, shaders::compositor::MetalEffect* record);

}  // namespace rmt::gfx
