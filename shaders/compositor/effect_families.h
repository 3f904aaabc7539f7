#pragma once
// The effect families the layer walk hands whole records to: overlay
// generators through the gradient ramp (kind 10) and the stylize, tape and
// lens families (kinds 9, 11, 16). Each call treats a span of pixels in
// place and ends with the walk's Mix rule (slot 94) toward the pixel it was
// given, so it behaves exactly like one of the walk's own branches.

#include <cstdint>

#include "shaders/compositor/blend_kernels.h"
#include "shaders/compositor/compositor_constants.h"
#include "shaders/compositor/kernel_library.h"

namespace shaders::compositor {

struct LayerSource;

/// What a family record reads besides its own slots.
struct FamilyInputs {
  const LayerSource* layer = nullptr;  // the layer picture, for families that re-read it
  Float2 size;                         // the layer's source size, at least one pixel
  KernelTexture film;                  // the film texture
};

/// Overlay record over `count` premultiplied pixels at layer coordinates `uv`.
void OverlayRecord(const MetalEffect& e, const FamilyInputs& in, std::uint32_t count, const Float2* uv,
                   Float4* px);

}  // namespace shaders::compositor
