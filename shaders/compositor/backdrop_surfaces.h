#pragma once
// The Backdrop surface designs (variants 37 to 82): pure functions of the
// framed field point, the phase and a style number that return a ramp value
// in 0..1. Only the plate kernel evaluates them; the layer walk's inline
// route leaves them transparent.


#include <cstdint>

#include "shaders/compositor/backdrop_fields.h"

namespace shaders::compositor {

inline constexpr std::uint32_t kBackdropCelFirst = 37;
inline constexpr std::uint32_t kBackdropArtFirst = 43;
inline constexpr std::uint32_t kBackdropCozyFirst = 55;
inline constexpr std::uint32_t kBackdropPixelFirst = 75;

/// The cel height field of `style` (0..5) at `p`; `drive` strengthens it.
float CelHeight(std::uint32_t style, Float2 p, float phase, float drive);
/// A cel surface: the height field lit in steps with ink contours. `pixel`
/// is one plate pixel in field units.
float CelField(std::uint32_t style, Float2 p, float phase, float drive, float pixel);

/// The heart and pattern art of `style` (0..11).
float ArtField(std::uint32_t style, Float2 p, float phase, float drive, float pixel);
/// The cartoon surface of `style` (0..19).
float CozyField(std::uint32_t style, Float2 p, float phase, float pixel);
/// The pixel demo scene of `style` (0..7), quantized to sixteen levels k / 15.
float PixelField(std::uint32_t style, Float2 p, float phase);

/// Snaps `uv` to the centre of its pixel-grid block on a picture of `size`
/// pixels: blocks of max(1, floor(min(width, height) / 180)) pixels.
Float2 PixelGridUv(Float2 uv, Float2 size);

/// The plate kernel's sample at `uv` on a plate of `size` pixels: the
/// catalogue's contribution at layer alpha 1, with the surface designs
/// evaluated by their family.
BackdropSample BackdropPlateSample(const MetalEffect& e, Float2 uv, Float2 size);

}  // namespace shaders::compositor
