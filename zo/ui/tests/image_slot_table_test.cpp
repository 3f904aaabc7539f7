// Image slots: uploads per version, keys with generations, opaque pixels and
// slot reuse.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zo/ui/image_slot_table.h"

namespace zo::ui::render {
namespace {

std::uint32_t TexelAt(const ImageSlotTable& table, std::uint32_t slot, std::uint32_t i) {
  std::uint32_t texel = 0;
  std::memcpy(&texel, static_cast<const std::uint8_t*>(table.View(slot).pixels) + i * 4, 4);
  return texel;
}

TEST(ImageSlotTableTest, VersionsGenerationsAndReuse) {
  ImageSlotTable table;
  std::vector<std::uint32_t> pixels(4, 0x80402010u);
  const int key = 0;
  const std::uint32_t slot = table.AcquireImage(&key, 1, pixels.data(), 2, 2, 7, SlotAlpha::Straight, false);
  ASSERT_NE(slot, kNoImageSlot);
  EXPECT_EQ(table.AcquireImage(&key, 1, pixels.data(), 2, 2, 7, SlotAlpha::Straight, false), slot);
  EXPECT_EQ(table.Uploads(), 1u);
  pixels[0] = 0xFF000000u;
  EXPECT_EQ(table.AcquireImage(&key, 1, pixels.data(), 2, 2, 8, SlotAlpha::Straight, false), slot);
  EXPECT_EQ(table.Uploads(), 2u);
  EXPECT_EQ(TexelAt(table, slot, 0), 0xFF000000u);

  // The same address in a new generation is another object: its own slot,
  // never the old pixels, even with an equal version.
  const std::uint32_t reused = table.AcquireImage(&key, 2, pixels.data(), 2, 2, 8, SlotAlpha::Straight, false);
  EXPECT_NE(reused, slot);
  EXPECT_EQ(table.LiveImages(), 2u);

  // A new size replaces the slot; released slots are reused.
  const std::uint32_t bigger = table.AcquireImage(&key, 1, pixels.data(), 1, 4, 8, SlotAlpha::Straight, false);
  EXPECT_EQ(table.View(bigger).height, 4u);
  table.ReleaseImage(&key, 2);
  EXPECT_TRUE(table.View(reused).Empty());
  const int other = 0;
  EXPECT_EQ(table.AcquireImage(&other, 0, pixels.data(), 2, 2, 1, SlotAlpha::Straight, false), reused);

  EXPECT_EQ(table.AcquireImage(nullptr, 0, pixels.data(), 2, 2, 1, SlotAlpha::Straight, false), kNoImageSlot);
  EXPECT_EQ(table.AcquireImage(&key, 0, nullptr, 2, 2, 1, SlotAlpha::Straight, false), kNoImageSlot);
  EXPECT_EQ(table.AcquireImage(&key, 0, pixels.data(), 0, 2, 1, SlotAlpha::Straight, false), kNoImageSlot);
  EXPECT_TRUE(table.View(12345).Empty());
}

TEST(ImageSlotTableTest, OpaquePixelsAreStoredOpaque) {
  ImageSlotTable table;
  const std::vector<std::uint32_t> pixels = {0x00102030u, 0x7F405060u};
  const int key = 0;
  const std::uint32_t opaque = table.AcquireImage(&key, 0, pixels.data(), 2, 1, 1, SlotAlpha::Opaque, false);
  EXPECT_EQ(TexelAt(table, opaque, 0), 0xFF102030u);
  EXPECT_EQ(TexelAt(table, opaque, 1), 0xFF405060u);
  EXPECT_FALSE(table.Premultiplied(opaque));
  const int other = 0;
  const std::uint32_t straight = table.AcquireImage(&other, 0, pixels.data(), 2, 1, 1, SlotAlpha::Straight, false);
  EXPECT_EQ(TexelAt(table, straight, 0), 0x00102030u);
  const int third = 0;
  EXPECT_TRUE(table.Premultiplied(
      table.AcquireImage(&third, 0, pixels.data(), 2, 1, 1, SlotAlpha::Premultiplied, false)));

  // Half floats: the fourth half becomes 1.0.
  const std::uint16_t half[4] = {0x3C00, 0x3800, 0x0000, 0x0000};
  const int fourth = 0;
  const std::uint32_t slot = table.AcquireImage(&fourth, 0, half, 1, 1, 1, SlotAlpha::Opaque, true);
  std::uint16_t stored[4];
  std::memcpy(stored, table.View(slot).pixels, 8);
  EXPECT_EQ(stored[3], 0x3C00);
  EXPECT_EQ(stored[1], 0x3800);
}

}  // namespace
}  // namespace zo::ui::render
