#pragma once
// Sizing rules of the compositor's surfaces: output formats by bit depth,
// byte estimates, effect buffer capacities, memory pressure and plate sizes.
// Sizes are computed in 64 bits so that no product of two 32-bit sides wraps.

#include <cstdint>

#include "zo/platform/soft_gpu_types.h"

namespace rmt::gfx {

/// The output surface format: BGRA8 up to 9 bits, BGR10A2 for 10 to 15,
/// RGBA16 float from 16.
zo::platform::SoftGpuPixelFormat OutputSurfaceFormat(std::int32_t depth);

/// Estimated bytes of one texture: 8 per pixel for RGBA16 float, 4 for every
/// other format, plus a third (integer division) with a mip chain.
std::uint64_t TextureByteEstimate(std::uint32_t width, std::uint32_t height, zo::platform::SoftGpuPixelFormat format,
                                  std::uint32_t mipLevels);

/// Estimated bytes of one set of ordered blur surfaces in use.
std::uint64_t EffectSurfaceSetBytes(std::uint32_t width, std::uint32_t height);
/// The budget of the ordered blur sets in use together (384 MiB).
inline constexpr std::uint64_t kEffectSurfaceBudgetBytes = 402653184;

/// Bytes of the effect records of one frame: 1344 each, at most 512 records.
std::uint64_t EffectRecordBytes(std::uint64_t records);
/// Capacity of an effect buffer that holds `bytes`: at least 256, rounded up
/// to a multiple of 4096.
std::uint64_t EffectBufferCapacity(std::uint64_t bytes);

/// Whether the device's allocations exceed half (unified memory) or 80 % of
/// its recommended working set; never with a working set of 0.
bool UnderMemoryPressure(std::uint64_t allocatedBytes, std::uint64_t recommendedWorkingSet, bool unifiedMemory);
/// Idle slots are trimmed only while more than this many exist.
inline constexpr std::size_t kMinimumSlots = 4;

/// Which of the three animated Backdrop plates a divisor uses: 0 for 1 or
/// less, 1 for 2 or 3, 2 for 4 or more.
std::uint32_t AnimatedPlateIndex(std::uint32_t divisor);
/// A side of a plate drawn at 1/divisor of the layer, rounded up (a divisor
/// of 0 counts as 1).
std::uint32_t PlateSide(std::uint32_t layerSide, std::uint32_t divisor);

}  // namespace rmt::gfx
