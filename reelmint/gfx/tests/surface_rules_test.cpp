#include "reelmint/gfx/surface_rules.h"

#include <gtest/gtest.h>

namespace rmt::gfx {
namespace {

using zo::platform::SoftGpuPixelFormat;

TEST(SurfaceRulesTest, OutputFormatByDepth) {
  EXPECT_EQ(OutputSurfaceFormat(8), SoftGpuPixelFormat::kBgra8Unorm);
  EXPECT_EQ(OutputSurfaceFormat(9), SoftGpuPixelFormat::kBgra8Unorm);
  EXPECT_EQ(OutputSurfaceFormat(10), SoftGpuPixelFormat::kBgr10A2Unorm);
  EXPECT_EQ(OutputSurfaceFormat(15), SoftGpuPixelFormat::kBgr10A2Unorm);
  EXPECT_EQ(OutputSurfaceFormat(16), SoftGpuPixelFormat::kRgba16Float);
}

TEST(SurfaceRulesTest, ByteEstimatesDoNotWrap) {
  EXPECT_EQ(TextureByteEstimate(1920, 1080, SoftGpuPixelFormat::kRgba16Float, 1), 1920ull * 1080 * 8);
  EXPECT_EQ(TextureByteEstimate(1920, 1080, SoftGpuPixelFormat::kBgr10A2Unorm, 1), 1920ull * 1080 * 4);
  EXPECT_EQ(TextureByteEstimate(3, 1, SoftGpuPixelFormat::kRgba16Float, 5), 24u + 8u);
  // 65535 x 65535 RGBA16 float is beyond 32 bits.
  EXPECT_EQ(TextureByteEstimate(65535, 65535, SoftGpuPixelFormat::kRgba16Float, 1), 65535ull * 65535 * 8);
  EXPECT_EQ(EffectSurfaceSetBytes(1920, 1080), 2 * (32ull * 1920 * 1080 / 3) + 8ull * 1920 * 1080 / 3);
  // Two 4K sets fit the 384 MiB budget, three do not.
  EXPECT_LT(2 * EffectSurfaceSetBytes(3840, 2160), kEffectSurfaceBudgetBytes);
  EXPECT_GT(3 * EffectSurfaceSetBytes(3840, 2160), kEffectSurfaceBudgetBytes);
}

TEST(SurfaceRulesTest, EffectBufferSizes) {
  EXPECT_EQ(EffectBufferCapacity(0), 4096u);
  EXPECT_EQ(EffectBufferCapacity(4096), 4096u);
  EXPECT_EQ(EffectBufferCapacity(4097), 8192u);
  EXPECT_EQ(EffectRecordBytes(3), 3u * 1344);
  EXPECT_EQ(EffectRecordBytes(100000), 512u * 1344);  // capped at the buffer's record limit
}

TEST(SurfaceRulesTest, MemoryPressureAndPlates) {
  EXPECT_FALSE(UnderMemoryPressure(1u << 30, 0, true));
  EXPECT_FALSE(UnderMemoryPressure(500, 1000, true));
  EXPECT_TRUE(UnderMemoryPressure(501, 1000, true));
  EXPECT_FALSE(UnderMemoryPressure(800, 1000, false));
  EXPECT_TRUE(UnderMemoryPressure(801, 1000, false));
  const std::pair<std::uint32_t, std::uint32_t> indices[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {9, 2}};
  for (auto [divisor, index] : indices) EXPECT_EQ(AnimatedPlateIndex(divisor), index) << divisor;
  EXPECT_EQ(PlateSide(1921, 4), 481u);  // a quarter, rounded up
  EXPECT_EQ(PlateSide(1920, 0), 1920u);
  EXPECT_EQ(PlateSide(0xFFFFFFFFu, 1), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace rmt::gfx
