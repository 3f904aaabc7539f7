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

/// Stylize record (kind 9): slot 0 variant 0..11, 1 Intensity, 2 Scale,
/// 3 Speed, 4 Chaos, 5 Hue (degrees), 6 clock in seconds; the phase is
/// clock x Speed / 50.
void StylizeRecord(const MetalEffect& e, const FamilyInputs& in, std::uint32_t count, const Float2* uv,
                   Float4* px);
/// Tape record (kind 11): slot 0 variant 0..4, 1 Amount, 2..4 the variant's
/// knobs, 5 Speed, 6 phase in seconds.
void TapeRecord(const MetalEffect& e, const FamilyInputs& in, std::uint32_t count, const Float2* uv,
                Float4* px);
/// Lens record (kind 16): slot 0 variant 0..4, 1 Amount, 2..5 knobs A..D.
/// Works on premultiplied pixels: a lens may add light and coverage.
void LensRecord(const MetalEffect& e, const FamilyInputs& in, std::uint32_t count, const Float2* uv,
                Float4* px);

/// Overlay record over `count` premultiplied pixels at layer coordinates `uv`.
void OverlayRecord(const MetalEffect& e, const FamilyInputs& in, std::uint32_t count, const Float2* uv,
                   Float4* px);

}  // namespace shaders::compositor
