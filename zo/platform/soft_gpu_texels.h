#pragma once
// Texel access for kernels and passes of the software device: conversion of
// every pixel format to and from four floats (red, green, blue, alpha in 0..1
// for normalised formats), the fixed-function blend of a render pipeline and
// filtered sampling.

#include <array>
#include <cstdint>

#include "zo/platform/soft_gpu_types.h"

namespace zo::platform {

class SoftGpuTexture;

using SoftGpuColor = std::array<float, 4>;  ///< red, green, blue, alpha

float SoftGpuHalfToFloat(uint16_t half);
uint16_t SoftGpuFloatToHalf(float value);

/// Reads one texel of a `format` texel at `texel`; zeros for an unknown format.
SoftGpuColor SoftGpuDecodeTexel(SoftGpuPixelFormat format, const uint8_t* texel);
/// Writes `color` (clamped to 0..1 for normalised formats, rounded) at `texel`.
void SoftGpuEncodeTexel(SoftGpuPixelFormat format, const SoftGpuColor& color, uint8_t* texel);

/// The texel at (x, y); coordinates must lie inside the texture.
SoftGpuColor SoftGpuLoadTexel(const SoftGpuTexture& texture, uint32_t x, uint32_t y);
void SoftGpuStoreTexel(SoftGpuTexture& texture, uint32_t x, uint32_t y, const SoftGpuColor& color);

/// The colour a pipeline with `blend` writes for `source` over `destination`.
SoftGpuColor SoftGpuBlend(const SoftGpuBlendState& blend, const SoftGpuColor& source,
                          const SoftGpuColor& destination);

/// Samples at normalised (u, v) with the descriptor's magnification filter
/// (texel centres at (i + 0.5) / size) and address modes.
SoftGpuColor SoftGpuSample(const SoftGpuTexture& texture, const SoftGpuSamplerDescriptor& sampler, float u,
                           float v);

}  // namespace zo::platform
