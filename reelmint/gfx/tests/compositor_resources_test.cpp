#include "reelmint/gfx/compositor_resources.h"

#include <gtest/gtest.h>

#include "zo/core/cube_lut.h"
#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"

namespace rmt::gfx {
namespace {

using zo::platform::SoftGpuDevice;

std::shared_ptr<SoftGpuDevice> Device(std::uint64_t workingSet = 0) {
  zo::platform::SoftGpuDeviceOptions options;
  options.workingSetBytes = workingSet;
  return SoftGpuDevice::Create(options);
}

void Release(const std::shared_ptr<CompositorSlot>& slot) { slot->inUse.store(0); }

TEST(CompositorResourcesTest, SlotsAreReusedBySizeAndTakenOverWhenIdle) {
  CompositorResources resources(Device());
  auto first = resources.AcquireSlot(64, 32, 8);
  ASSERT_NE(first, nullptr);
  const auto working = first->working[0];
  Release(first);
  auto again = resources.AcquireSlot(64, 32, 8);
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->working[0], working);  // nothing remade
  EXPECT_TRUE(resources.EnsureEffectBuffer(*again, 100));
  ASSERT_NE(resources.AcquireAnimatedBackdrop(*again, 8, 8, 2), nullptr);
  ASSERT_NE(resources.AcquireEffectSurfaces(*again, 16, 16), nullptr);

  // Leased by a frame still drawing: a request adds a slot.
  auto other = resources.AcquireSlot(128, 64, 10);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, again);
  EXPECT_EQ(resources.SlotCount(), 2u);
  EXPECT_EQ(other->output->PixelFormat(), zo::platform::SoftGpuPixelFormat::kBgr10A2Unorm);
  other->working = {};  // hand the drawing surfaces back for the take-over below
  std::swap(other->effectSurfaces, again->effectSurfaces);
  std::swap(other->effectBuffer, again->effectBuffer);
  std::swap(other->effectBufferBytes, again->effectBufferBytes);
  Release(other);

  // Idle of another size: taken over, surfaces and plates remade, sets and buffer kept.
  Release(again);
  auto taken = resources.AcquireSlot(32, 32, 16);
  EXPECT_EQ(taken, first);
  EXPECT_EQ(resources.SlotCount(), 2u);
  EXPECT_EQ(taken->working[0]->Width(), 32u);
  EXPECT_EQ(taken->output->PixelFormat(), zo::platform::SoftGpuPixelFormat::kRgba16Float);
  EXPECT_EQ(taken->animatedPlates[1], nullptr);
  EXPECT_EQ(taken->animatedPlateWidth[1], 0u);
  EXPECT_NE(taken->effectSurfaces[0].lastUse, 0u);
  EXPECT_NE(taken->effectBuffer, nullptr);
}

TEST(CompositorResourcesTest, FailedPreviousCommandIsReportedOnceAndFreesTheSlot) {
  auto device = Device();
  CompositorResources resources(device);
  auto slot = resources.AcquireSlot(16, 16, 8);
  ASSERT_NE(slot, nullptr);
  auto queue = device->NewCommandQueue();
  auto buffer = queue->NewCommandBuffer();
  device->Faults().failExecutions = 1;
  buffer->Commit();
  slot->lastCommandBuffer = buffer;
  Release(slot);

  EXPECT_EQ(resources.AcquireSlot(16, 16, 8), nullptr);
  EXPECT_EQ(resources.lastError.rfind("The previous Metal compositor command failed: ", 0), 0u);
  EXPECT_GT(resources.lastError.size(), std::string("The previous Metal compositor command failed: ").size());
  EXPECT_EQ(slot->inUse.load(), 0);
  EXPECT_EQ(resources.AcquireSlot(16, 16, 8), slot);
}

TEST(CompositorResourcesTest, OversizedOrRefusedSurfacesFailWithASentence) {
  auto device = Device();
  CompositorResources resources(device);
  EXPECT_EQ(resources.AcquireSlot(kMaxSurfaceSide + 1, 8, 8), nullptr);
  EXPECT_EQ(resources.lastError, "Metal could not allocate compositor surfaces.");
  EXPECT_EQ(resources.Slots()[0]->inUse.load(), 0);

  device->Faults().failTextures = 1;
  auto slot = resources.AcquireSlot(8, 8, 8);
  EXPECT_EQ(slot, nullptr);
  slot = resources.AcquireSlot(8, 8, 8);
  ASSERT_NE(slot, nullptr);

  device->Faults().failTextures = 9;
  EXPECT_EQ(resources.AcquireEffectSurfaces(*slot, 8, 8), nullptr);
  EXPECT_EQ(resources.lastError, "Metal could not allocate ordered blur surfaces.");
  EXPECT_EQ(slot->effectSurfaces[0].lastUse, 0u);
  device->Faults().failTextures = 0;
  device->Faults().failBuffers = 1;
  EXPECT_FALSE(resources.EnsureEffectBuffer(*slot, 10));
  EXPECT_EQ(resources.lastError, "Metal could not allocate the bounded compositor effect buffer.");
  EXPECT_TRUE(resources.EnsureEffectBuffer(*slot, 10));  // the next call tries again
}

TEST(CompositorResourcesTest, HeldSlotLendsItsDrawingSurfacesToANewSlot) {
  CompositorResources resources(Device());
  auto held = resources.AcquireSlot(64, 64, 8);  // its picture is still owned
  ASSERT_NE(held, nullptr);
  ASSERT_NE(resources.AcquireEffectSurfaces(*held, 64, 64), nullptr);
  const auto working = held->working[1];
  const auto output = held->output;
  auto next = resources.AcquireSlot(64, 64, 8);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->working[1], working);
  EXPECT_NE(next->output, output);
  EXPECT_EQ(held->output, output);
  EXPECT_EQ(CompositorResources::SlotBytes(*held), 64u * 64 * 4);  // the output alone
  EXPECT_NE(next->effectSurfaces[0].lastUse, 0u);
}

TEST(CompositorResourcesTest, IdleSlotsAreTrimmedUnderPressureDownToFour) {
  // Six 64 x 64 slots leased at once (their drawing surfaces passed along)
  // hold more than half of a 256 KiB working set on unified memory.
  CompositorResources resources(Device(256 << 10));
  std::vector<std::shared_ptr<CompositorSlot>> slots;
  for (int i = 0; i < 6; ++i) slots.push_back(resources.AcquireSlot(64, 64, 8));
  EXPECT_EQ(resources.SlotCount(), 6u);
  for (auto& slot : slots) Release(slot);
  slots[1]->inUse.store(1);  // still leased: never trimmed
  auto kept = resources.AcquireSlot(64, 64, 8);
  EXPECT_EQ(kept, slots[0]);
  EXPECT_EQ(resources.SlotCount(), 4u);
  const auto& left = resources.Slots();
  EXPECT_EQ(left[0], slots[0]);
  EXPECT_EQ(left[1], slots[1]);
  EXPECT_EQ(left[2], slots[4]);  // the least recently used idle ones went
  EXPECT_EQ(left[3], slots[5]);
}

TEST(CompositorResourcesTest, EffectBufferGrowsInPagesAndNeverShrinks) {
  CompositorResources resources(Device());
  auto slot = resources.AcquireSlot(8, 8, 8);
  ASSERT_TRUE(resources.EnsureEffectBuffer(*slot, 0));
  EXPECT_EQ(slot->effectBufferBytes, 4096u);
  ASSERT_TRUE(resources.EnsureEffectBuffer(*slot, 5000));
  EXPECT_EQ(slot->effectBufferBytes, 8192u);
  const auto buffer = slot->effectBuffer;
  ASSERT_TRUE(resources.EnsureEffectBuffer(*slot, 6000));
  EXPECT_EQ(slot->effectBuffer, buffer);
  EXPECT_FALSE(resources.EnsureEffectBuffer(*slot, std::uint64_t{1} << 40));  // beyond any frame
}

TEST(CompositorResourcesTest, BlurSetsReuseBySizeAndEvictTheLeastRecentlyUsed) {
  CompositorResources resources(Device());
  auto slot = resources.AcquireSlot(8, 8, 8);
  auto* a = resources.AcquireEffectSurfaces(*slot, 20, 10);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->levels[0]->Width(), 10u);
  EXPECT_EQ(a->levels[6]->Width(), 1u);
  EXPECT_EQ(a->levels[6]->Height(), 1u);
  EXPECT_EQ(resources.AcquireEffectSurfaces(*slot, 20, 10), a);
  auto* b = resources.AcquireEffectSurfaces(*slot, 30, 10);
  resources.AcquireEffectSurfaces(*slot, 40, 10);
  resources.AcquireEffectSurfaces(*slot, 50, 10);
  resources.AcquireEffectSurfaces(*slot, 20, 10);  // a is recent again
  auto* e = resources.AcquireEffectSurfaces(*slot, 60, 10);
  EXPECT_EQ(e, b);  // b was the least recently used
  EXPECT_EQ(e->width, 60u);
}

TEST(CompositorResourcesTest, HeldBackdropsHitOnlyOnReadyIdenticalContent) {
  CompositorResources resources(Device());
  CompositeEffect effect;
  effect.kind = 14;
  effect.parameters[3] = 0.5f;
  bool hit = true;
  HeldBackdropEntry* entry = resources.AcquireHeldBackdrop(effect, 16, 8, CompositeBlendSpace::kLinear, &hit);
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(hit);
  EXPECT_EQ(entry->bytes, 16u * 8 * 8);
  // Not ready yet (the frame drawing it has not been encoded): a miss again.
  entry = resources.AcquireHeldBackdrop(effect, 16, 8, CompositeBlendSpace::kLinear, &hit);
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(hit);
  entry->ready->store(true);
  EXPECT_EQ(resources.AcquireHeldBackdrop(effect, 16, 8, CompositeBlendSpace::kLinear, &hit), entry);
  EXPECT_TRUE(hit);

  const std::uint64_t key = BackdropPlateContentKey(effect, 16, 8, CompositeBlendSpace::kLinear);
  CompositeEffect changed = effect;
  changed.parameters[127] = 1.0f;
  CompositeEffect stop = effect;
  stop.gradient.opacityStops[15].midpoint = 1.0f;  // unused stop slots count too
  EXPECT_NE(BackdropPlateContentKey(changed, 16, 8, CompositeBlendSpace::kLinear), key);
  EXPECT_NE(BackdropPlateContentKey(stop, 16, 8, CompositeBlendSpace::kLinear), key);
  EXPECT_NE(BackdropPlateContentKey(effect, 8, 16, CompositeBlendSpace::kLinear), key);
  EXPECT_NE(BackdropPlateContentKey(effect, 16, 8, CompositeBlendSpace::kGamma), key);
  CompositeEffect otherKind = effect;
  otherKind.kind = 3;
  EXPECT_EQ(BackdropPlateContentKey(otherKind, 16, 8, CompositeBlendSpace::kLinear), key);

  resources.failNextEffectAllocation = true;
  EXPECT_EQ(resources.AcquireHeldBackdrop(effect, 16, 8, CompositeBlendSpace::kLinear, &hit), nullptr);
  EXPECT_EQ(resources.lastError, "Metal could not allocate the held Backdrop cache.");
  EXPECT_NE(resources.AcquireHeldBackdrop(effect, 16, 8, CompositeBlendSpace::kLinear, &hit), nullptr);
  const auto telemetry = resources.Telemetry();
  EXPECT_EQ(telemetry.backdropHits, 2u);
  EXPECT_EQ(telemetry.backdropMisses, 2u);
  EXPECT_EQ(telemetry.heldEntries, 2u);
  EXPECT_EQ(telemetry.heldBytes, 2u * 16 * 8 * 8);
}

TEST(CompositorResourcesTest, OutputLutExpandsOneDimensionalTablesAndRebuildsForANewObject) {
  CompositorResources resources(Device());
  EXPECT_FALSE(resources.EnsureLut(nullptr));
  EXPECT_EQ(resources.lastError, "The output LUT request is invalid.");
  auto lut = std::make_shared<zo::color::CubeLut>();
  lut->is3d = 0;
  lut->size = 2;
  lut->values = {{0.1f, 0.2f, 0.3f}, {0.7f, 0.8f, 0.9f}};
  ASSERT_TRUE(resources.EnsureLut(lut)) << resources.lastError;
  float texels[8][4];
  ASSERT_TRUE(resources.OutputLutTexture()->GetBytes(texels, 32, {0, 0, 2, 4}));
  // Texel (x, y, z) sits at x + 2 * (y + 2 * z): (1, 0, 1) is texel 5.
  EXPECT_EQ(texels[5][0], 0.7f);
  EXPECT_EQ(texels[5][1], 0.2f);
  EXPECT_EQ(texels[5][2], 0.9f);
  EXPECT_EQ(texels[5][3], 1.0f);
  const auto first = resources.OutputLutTexture();
  ASSERT_TRUE(resources.EnsureLut(lut));
  EXPECT_EQ(resources.OutputLutTexture(), first);
  ASSERT_TRUE(resources.EnsureLut(std::make_shared<zo::color::CubeLut>(*lut)));
  EXPECT_NE(resources.OutputLutTexture(), first);
}

TEST(CompositorResourcesTest, SlotBytesCountsSurfacesPlatesAndSets) {
  CompositorResources resources(Device());
  auto slot = resources.AcquireSlot(1920, 1080, 8);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(CompositorResources::SlotBytes(*slot), 58060800u);
  EXPECT_EQ(resources.TotalSlotBytes(), 58060800u);
  CompositorResources none(nullptr);
  EXPECT_FALSE(none.EnsureShutterTextures(8, 8));
  EXPECT_EQ(none.lastError, "No shared Metal device is configured.");
}

}  // namespace
}  // namespace rmt::gfx
