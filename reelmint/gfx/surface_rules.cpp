// Sizing rules of the compositor's surfaces.

#include "reelmint/gfx/surface_rules.h"

#include <algorithm>

namespace rmt::gfx {

zo::platform::SoftGpuPixelFormat OutputSurfaceFormat(std::int32_t depth) {
  if (depth <= 9) return zo::platform::SoftGpuPixelFormat::kBgra8Unorm;
  if (depth <= 15) return zo::platform::SoftGpuPixelFormat::kBgr10A2Unorm;
  return zo::platform::SoftGpuPixelFormat::kRgba16Float;
}

std::uint64_t TextureByteEstimate(std::uint32_t width, std::uint32_t height, zo::platform::SoftGpuPixelFormat format,
                                  std::uint32_t mipLevels) {
  const std::uint64_t perPixel = format == zo::platform::SoftGpuPixelFormat::kRgba16Float ? 8 : 4;
  const std::uint64_t base = std::uint64_t{width} * height * perPixel;
  return mipLevels >= 2 ? base + base / 3 : base;
}

std::uint64_t EffectSurfaceSetBytes(std::uint32_t width, std::uint32_t height) {
  const std::uint64_t pixels = std::uint64_t{width} * height;
  return 2 * (32 * pixels / 3) + 8 * pixels / 3;
}

std::uint64_t EffectRecordBytes(std::uint64_t records) { return std::min<std::uint64_t>(records, 512) * 1344; }

std::uint64_t EffectBufferCapacity(std::uint64_t bytes) {
  const std::uint64_t required = std::max<std::uint64_t>(bytes, 256);
  return (required + 4095) / 4096 * 4096;
}

bool UnderMemoryPressure(std::uint64_t allocatedBytes, std::uint64_t recommendedWorkingSet, bool unifiedMemory) {
  if (recommendedWorkingSet == 0) return false;
  const double limit = static_cast<double>(recommendedWorkingSet) * (unifiedMemory ? 0.5 : 0.8);
  return static_cast<double>(allocatedBytes) > limit;
}

std::uint32_t AnimatedPlateIndex(std::uint32_t divisor) {
  if (divisor <= 1) return 0;
  return divisor <= 3 ? 1 : 2;
}

std::uint32_t PlateSide(std::uint32_t layerSide, std::uint32_t divisor) {
  const std::uint64_t d = divisor == 0 ? 1 : divisor;
  return static_cast<std::uint32_t>((std::uint64_t{layerSide} + d - 1) / d);
}

}  // namespace rmt::gfx
