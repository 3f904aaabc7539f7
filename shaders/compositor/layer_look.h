#pragma once
// The Look effect of the layer walk: builds the read coordinate with the Look
// chain's read-side helpers, re-reads the layer there (red and blue at their
// aberration offsets), gathers the blur inputs from the Look pyramid and
// grades the pixel with LookChainCore.

#include "shaders/compositor/blend_kernels.h"
#include "shaders/compositor/kernel_library.h"
#include "shaders/compositor/look_chain.h"

namespace shaders::compositor {

struct LayerSource;

/// The graded straight colour of the pixel at `uv` (its own coordinate in a
/// layer of `size` pixels); `incoming` is the walk's straight colour there.
/// `pyramid` holds kLookPyramidLevelCount levels (or is null).
LookRgb LayerLookPixel(const LayerSource& layer, const KernelTexture* pyramid, LookChainPayload payload,
                       Float2 uv, Float2 size, LookRgb incoming);

}  // namespace shaders::compositor
