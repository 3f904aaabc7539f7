#include "zo/ui/gpu_image_slots.h"

#include <gtest/gtest.h>

#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"

namespace zo::ui::render {
namespace {

using platform::SoftGpuTexture;

struct GpuImageSlotsTest : ::testing::Test {
  std::shared_ptr<platform::SoftGpuDevice> device = platform::SoftGpuDevice::Create();
  uint64_t frames = 0;
  GpuImageSlots slots{device, [this] { return frames; }};
  int objectA = 0, objectB = 0;
  std::vector<uint8_t> pixels = std::vector<uint8_t>(2 * 2 * 4, 9);

  // Commits `n` frames and retires what came due, as EndFrame does.
  void Commit(int n) {
    for (int i = 0; i < n; ++i) slots.RetireDue(++frames);
  }
  std::vector<uint8_t> Texel(uint32_t slot) {
    bool premultiplied = false;
    auto texture = slots.SlotTexture(static_cast<int32_t>(slot), &premultiplied);
    uint8_t texel[4] = {};
    texture->GetBytes(texel, 4, {0, 0, 1, 1});
    return {texel, texel + 4};
  }
};

TEST_F(GpuImageSlotsTest, SameVersionUploadsOnceAndNewContentGetsANewTexture) {
  const uint32_t slot = slots.AcquireImage(&objectA, 1, pixels.data(), 2, 2, 1, SlotAlpha::Premultiplied, false);
  ASSERT_NE(slot, kNoImageSlot);
  EXPECT_EQ(slots.AcquireImage(&objectA, 1, pixels.data(), 2, 2, 1, SlotAlpha::Premultiplied, false), slot);
  EXPECT_EQ(slots.Uploads(), 1u);
  bool premultiplied = false;
  auto before = slots.SlotTexture(static_cast<int32_t>(slot), &premultiplied);
  EXPECT_TRUE(premultiplied);
  pixels[0] = 77;
  EXPECT_EQ(slots.AcquireImage(&objectA, 1, pixels.data(), 2, 2, 2, SlotAlpha::Premultiplied, false), slot);
  auto after = slots.SlotTexture(static_cast<int32_t>(slot), &premultiplied);
  EXPECT_NE(before, after);  // a frame in flight keeps sampling the old pixels
  uint8_t old[4];
  before->GetBytes(old, 4, {0, 0, 1, 1});
  EXPECT_EQ(old[0], 9);
  EXPECT_EQ(Texel(slot)[0], 77);
}

TEST_F(GpuImageSlotsTest, AReusedAddressWithAnotherGenerationNeverSeesTheOldImage) {
  const uint32_t first = slots.AcquireImage(&objectA, 1, pixels.data(), 2, 2, 1, SlotAlpha::Straight, false);
  std::vector<uint8_t> other(16, 200);
  const uint32_t second = slots.AcquireImage(&objectA, 2, other.data(), 2, 2, 1, SlotAlpha::Straight, false);
  EXPECT_NE(first, second);
  EXPECT_EQ(Texel(second)[0], 200);
}

TEST_F(GpuImageSlotsTest, OpaquePixelsAreStoredWithFullAlpha) {
  const uint8_t bgrx[4] = {1, 2, 3, 0};
  const uint32_t slot = slots.AcquireImage(&objectA, 1, bgrx, 1, 1, 1, SlotAlpha::Opaque, false);
  EXPECT_EQ(Texel(slot), (std::vector<uint8_t>{1, 2, 3, 255}));
}

TEST_F(GpuImageSlotsTest, ReleasedAndReplacedSlotsRetireFourFramesLater) {
  const uint32_t slot = slots.AcquireImage(&objectA, 1, pixels.data(), 2, 2, 1, SlotAlpha::Straight, false);
  const uint32_t bigger = slots.AcquireImage(&objectA, 1, pixels.data(), 1, 4, 1, SlotAlpha::Straight, false);
  EXPECT_NE(bigger, slot);
  EXPECT_EQ(slots.SlotTexture(static_cast<int32_t>(slot), nullptr), nullptr);  // released: nothing shows
  Commit(3);
  EXPECT_EQ(slots.RetiredImages(), 0u);
  Commit(1);
  EXPECT_EQ(slots.RetiredImages(), 1u);
  EXPECT_EQ(slots.AcquireImage(&objectB, 1, pixels.data(), 2, 2, 1, SlotAlpha::Straight, false), slot);
  slots.ReleaseImage(&objectB, 1);
  slots.ReleaseImage(&objectB, 1);  // unknown now: nothing
  EXPECT_EQ(slots.LiveImages(), 1u);
  EXPECT_EQ(slots.AcquireImage(nullptr, 1, pixels.data(), 2, 2, 1, SlotAlpha::Straight, false), kNoImageSlot);
  EXPECT_EQ(slots.AcquireImage(&objectB, 1, pixels.data(), 0, 2, 1, SlotAlpha::Straight, false), kNoImageSlot);
}

TEST_F(GpuImageSlotsTest, AdoptedTexturesAreCheckedWaitedForAndDroppedWhenIdle) {
  platform::SoftGpuTextureDescriptor d;
  d.width = 2;
  d.height = 2;
  auto frame = device->NewTexture(d);
  const uint32_t slot = slots.AdoptTexture(&objectA, 1, frame->Handle(), 2, 2, 1);
  ASSERT_NE(slot, kNoImageSlot);
  EXPECT_EQ(slots.AdoptTexture(&objectA, 1, frame->Handle(), 2, 2, 2), slot);
  const auto reads = slots.TakeReadList();
  ASSERT_EQ(reads.size(), 1u);  // listed once
  EXPECT_EQ(reads[0], frame);
  EXPECT_TRUE(slots.TakeReadList().empty());

  d.pixelFormat = platform::SoftGpuPixelFormat::kRgba8Unorm;
  EXPECT_EQ(slots.AdoptTexture(&objectB, 1, device->NewTexture(d)->Handle(), 2, 2, 1), kNoImageSlot);
  d.pixelFormat = platform::SoftGpuPixelFormat::kBgra8Unorm;
  d.usage = platform::kSoftGpuUsageRenderTarget;
  EXPECT_EQ(slots.AdoptTexture(&objectB, 1, device->NewTexture(d)->Handle(), 2, 2, 1), kNoImageSlot);
  EXPECT_EQ(slots.AdoptTexture(&objectB, 1, frame->Handle(), 3, 2, 1), kNoImageSlot);
  auto foreign = platform::SoftGpuDevice::Create()->NewTexture(platform::SoftGpuTextureDescriptor{});
  EXPECT_EQ(slots.AdoptTexture(&objectB, 1, foreign->Handle(), 1, 1, 1), kNoImageSlot);

  Commit(8);
  EXPECT_EQ(slots.LiveImages(), 1u);
  Commit(1);  // not adopted again for nine frames
  EXPECT_EQ(slots.LiveImages(), 0u);
  EXPECT_NE(slots.AdoptTexture(&objectA, 1, frame->Handle(), 2, 2, 3), slot);  // the key was forgotten
}

}  // namespace
}  // namespace zo::ui::render
