#include "zo/platform/soft_gpu_texel_recycler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"

namespace zo::platform {
namespace {

constexpr size_t kMiB = size_t{1} << 20;

TEST(SoftGpuTexelRecyclerTest, KeepsAFewLargeBlocksAndHandsThemBackBySize) {
  SoftGpuTexelRecycler recycler;
  auto block = std::make_unique<uint8_t[]>(2 * kMiB);
  const uint8_t* kept = block.get();
  recycler.Give(std::move(block), 2 * kMiB);
  EXPECT_EQ(recycler.HeldBytes(), 2 * kMiB);
  EXPECT_EQ(recycler.Take(3 * kMiB), nullptr);  // sizes match exactly
  EXPECT_EQ(recycler.Take(2 * kMiB).get(), kept);
  EXPECT_EQ(recycler.HeldBytes(), 0u);
  EXPECT_EQ(recycler.Take(2 * kMiB), nullptr);

  // Small blocks, and blocks beyond the byte bound, are freed at once.
  recycler.Give(std::make_unique<uint8_t[]>(1024), 1024);
  recycler.Give(std::make_unique<uint8_t[]>(1), SoftGpuTexelRecycler::kMaximumBytes + 1);
  EXPECT_EQ(recycler.HeldBytes(), 0u);

  // Past the block count the oldest goes first.
  for (size_t i = 0; i <= SoftGpuTexelRecycler::kMaximumBlocks; ++i) {
    recycler.Give(std::make_unique<uint8_t[]>((i + 1) * kMiB), (i + 1) * kMiB);
  }
  EXPECT_EQ(recycler.HeldBytes(), (2 + SoftGpuTexelRecycler::kMaximumBlocks + 1) *
                                      SoftGpuTexelRecycler::kMaximumBlocks / 2 * kMiB);
  EXPECT_EQ(recycler.Take(kMiB), nullptr);
  EXPECT_NE(recycler.Take(2 * kMiB), nullptr);
}

// A texture made on a freed one's storage still starts zeroed, and one made
// from rows holds exactly them.
TEST(SoftGpuTexelRecyclerTest, TexturesOnRecycledStorageStartZeroOrAsTheirRows) {
  auto device = SoftGpuDevice::Create();
  SoftGpuTextureDescriptor descriptor;
  descriptor.pixelFormat = SoftGpuPixelFormat::kBgra8Unorm;
  descriptor.width = 1024;
  descriptor.height = 512;  // 2 MiB
  const size_t bytes = size_t{descriptor.width} * descriptor.height * 4;
  std::vector<uint8_t> rows(bytes, 0xAB);
  {
    auto first = device->NewTexture(descriptor, rows.data(), descriptor.width * 4);
    ASSERT_TRUE(first);
    std::vector<uint8_t> read;
    ASSERT_TRUE(first->GetAllBytes(&read));
    EXPECT_EQ(read, rows);
  }
  EXPECT_EQ(device->TexelRecycler().HeldBytes(), bytes);
  auto second = device->NewTexture(descriptor);
  ASSERT_TRUE(second);
  EXPECT_EQ(device->TexelRecycler().HeldBytes(), 0u);
  std::vector<uint8_t> read;
  ASSERT_TRUE(second->GetAllBytes(&read));
  EXPECT_TRUE(std::all_of(read.begin(), read.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(device->CurrentAllocatedSize(), bytes);  // kept storage is not counted as live

  // Padded rows: only the texture's own bytes of each row are taken.
  std::vector<uint8_t> padded(bytes + 16 * descriptor.height, 0x11);
  for (uint32_t y = 0; y < descriptor.height; ++y) padded[y * (descriptor.width * 4 + 16)] = static_cast<uint8_t>(y);
  auto third = device->NewTexture(descriptor, padded.data(), descriptor.width * 4 + 16);
  ASSERT_TRUE(third);
  ASSERT_TRUE(third->GetAllBytes(&read));
  for (uint32_t y = 0; y < descriptor.height; ++y) {
    ASSERT_EQ(read[y * descriptor.width * 4], static_cast<uint8_t>(y));
    ASSERT_EQ(read[y * descriptor.width * 4 + 4], 0x11);
  }
  EXPECT_FALSE(device->NewTexture(descriptor, padded.data(), descriptor.width * 4 - 1));  // short pitch
}

}  // namespace
}  // namespace zo::platform
