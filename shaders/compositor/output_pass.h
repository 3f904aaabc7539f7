#pragma once
// The output colour passes that grade the finished composite:
// "outputEffectPass" (one effect record: the output Look, Tone Mapping or SDR
// Conform) and "outputLutPass" (a 3D lookup table, tetrahedral).
//
// Bindings. outputEffectPass: texture 0 working surface, 1 output (write),
// 2 to 8 the seven Look pyramid levels (may be absent); buffer 0 one
// MetalEffect. outputLutPass: texture 0 working surface, 1 output (write),
// 2 the table; buffer 0 MetalLutConstants. Grid = the output texture's size.
//
// A 3D table of n points per axis is bound as a 2D RGBA float texture of
// n x (n * n) texels: grid point (r, g, b) is texel (r, g + n * b), the
// slices stacked top to bottom, exactly the bytes of a 3D upload.

#include <cstddef>
#include <cstdint>

namespace shaders::compositor {

/// Effect types the output effect pass treats; any other passes through.
inline constexpr std::uint32_t kOutputLookType = 8;
inline constexpr std::uint32_t kToneMappingType = 101;
inline constexpr std::uint32_t kSdrConformType = 102;

/// The constants of the output LUT pass (32 bytes).
struct MetalLutConstants {
  float domainMinAndSize[4];  // domain minimum r, g, b; points per axis n
  float domainScale[4];       // 1 / (maximum - minimum) per channel; 0
};

static_assert(sizeof(MetalLutConstants) == 32);
static_assert(offsetof(MetalLutConstants, domainMinAndSize) == 0 &&
              offsetof(MetalLutConstants, domainScale) == 16);

/// The shoulder of v with knee k: v below the knee, then a soft roll-off
/// toward 1 (v floored at 0, k clamped to 0..1; infinity rolls off to 1).
float OutputShoulder(float v, float knee);

}  // namespace shaders::compositor
