#pragma once
// The layer kernels' view of one fused effect segment: every texture the walk
// may read, the layer constants and the segment's records, and the one call
// that turns a position in the layer into its premultiplied linear pixel.

#include <cstdint>

#include "shaders/compositor/blend_kernels.h"
#include "shaders/compositor/color_math.h"
#include "shaders/compositor/compositor_constants.h"
#include "shaders/compositor/kernel_library.h"

namespace shaders::compositor {

struct LayerWalkInputs {
  const KernelTexture* source = nullptr;
  const KernelTexture* adjacent = nullptr;
  const KernelTexture* stamp = nullptr;
  const KernelTexture* plates[4] = {};
  const KernelTexture* heldPlate = nullptr;
  const KernelTexture* pyramid[7] = {};
  const KernelTexture* film = nullptr;
  const LayerConstants* constants = nullptr;
  const MetalEffect* records = nullptr;
  std::uint32_t recordCount = 0;  ///< already limited to the bound records
};

/// The layer's premultiplied linear pixel at `uv` (0..1 of the layer) after
/// the segment's effects; `backdropOnly` evaluates Backdrop records only.
Float4 WalkLayerEffects(const LayerWalkInputs& inputs, Float2 uv, bool backdropOnly, MathMode mode);

/// The layer's own picture at `uv`, decoded to premultiplied linear light
/// (a solid layer answers its colour; frame blending mixes the adjacent frame).
Float4 ReadLayerLinear(const LayerWalkInputs& inputs, Float2 uv, bool transparentOutside, MathMode mode);

/// The red channel of `texture` at `uv` (linear, clamp to edge): the
/// coverage of a grey alpha mask.
float SampleRedLinear(const KernelTexture& texture, Float2 uv);

}  // namespace shaders::compositor
