#pragma once
// The ten overlay generators: per pixel, where a pattern sits on the ramp
// (value), how much of the pixel it covers (coverage) and a colour tint that
// rides on the ramp colour. Everything that moves is a function of the frame
// seed and phase the record carries; nothing is kept between frames.

#include <cstdint>

#include "shaders/compositor/blend_kernels.h"
#include "shaders/compositor/compositor_constants.h"
#include "shaders/compositor/effect_helpers.h"
#include "shaders/compositor/kernel_library.h"

namespace shaders::compositor {

/// Overlay record slots.
inline constexpr int kOverlaySlotVariant = 0;
inline constexpr int kOverlaySlotBlendMode = 1;
inline constexpr int kOverlaySlotOpacity = 2;
inline constexpr int kOverlaySlotRampSource = 3;
inline constexpr int kOverlaySlotFrameSeed = 4;
inline constexpr int kOverlaySlotPhase = 5;
/// The generator's own parameters start here (sixteen of them).
inline constexpr int kCompositeOverlaySlotGeneratorFirst = 6;
inline constexpr std::uint32_t kOverlayVariantCount = 10;

struct OverlayGeneration {
  float value = 0.0f;
  float coverage = 1.0f;
  EffectRgb tint;
};

/// Generator `variant` (clamped into 0..9) at `uv`; `colour` is the picture's
/// straight linear colour there, `size` the layer in pixels.
OverlayGeneration OverlayGenerate(const KernelTexture& film, const MetalEffect& e, std::uint32_t variant,
                                  Float2 uv, EffectRgb colour, Float2 size, float frameSeed, float phase);

/// Film grain from two differently oriented reads of the film texture:
/// signed per channel, about 0 on average.
EffectRgb FilmTextureGrain(const KernelTexture& film, Float2 pixel, float sizePercent, float seed,
                           float chromaPercent);
/// Threshold of the 2^bits by 2^bits ordered dither matrix at (x, y), 0..1.
float OverlayOrderedDither(std::uint32_t x, std::uint32_t y, std::uint32_t bits);
/// Distance of `d` from a unit bokeh shape: 0 circle, 1 polygon of `sides`,
/// 2 heart; 1 on the outline.
float OverlayBokehMetric(Float2 d, std::uint32_t shape, float sides);
/// Brightness of a bokeh disc at metric distance `d`.
float OverlayBokehProfile(float d, float softness);
/// Height of the paper surface at `p`.
float OverlayPaperHeight(Float2 p, std::uint32_t style, float fiber, float crease, std::uint32_t seed);

}  // namespace shaders::compositor
