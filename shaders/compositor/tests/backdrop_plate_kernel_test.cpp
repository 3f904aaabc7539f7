#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shaders/compositor/backdrop_fields.h"
#include "shaders/compositor/kernel_library.h"
#include "shaders/compositor/tests/effect_test_support.h"
#include "zo/platform/worker_pool.h"

namespace shaders::compositor {
namespace {

using namespace testing;

MetalEffect Record(float variant) {
  MetalEffect e =
      Effect(14, {{0, variant}, {2, 80.0f}, {3, 2.0f}, {5, 6.5f}, {6, 100.0f}, {12, 1.0f}, {14, 3.0f}});
  e.gradient[2][1] = 2.0f;
  e.gradient[1][3] = 100.0f;
  e.gradient[2][0] = 100.0f;
  e.colorStops[1][0] = 50.0f;
  e.colorStops[2][0] = 1.0f;
  e.colorStops[2][1] = 1.0f;
  e.colorStops[2][2] = 0.5f;
  e.colorStops[3][0] = 50.0f;
  return e;
}

TEST(BackdropPlateKernel, DrawsTheStraightPlateTheCatalogueDescribes) {
  zo::platform::WorkerPool pool(4);
  const KernelEntry* kernel = FindKernel("renderHeldBackdrop", {});
  ASSERT_NE(kernel, nullptr);
  for (float variant : {3.0f, 17.0f, 31.0f, 36.0f, 60.0f}) {
    const MetalEffect record = Record(variant);
    // 37 x 21 is no multiple of the tile; the grid is larger than the plate.
    TestTexture plate(37, 21);
    const std::uint32_t size[2] = {37, 21};
    KernelArguments arguments;
    arguments.textures[0] = plate.View();
    arguments.buffers[0] = {&record, sizeof record};
    arguments.buffers[1] = {size, sizeof size};
    arguments.gridWidth = 40;
    arguments.gridHeight = 24;
    std::string error;
    ASSERT_TRUE(DispatchKernel(pool, *kernel, arguments, &error)) << error;
    std::vector<Float4> want(37 * 21);
    RenderBackdropPlate(record, 37, 21, want.data());
    for (std::size_t i = 0; i < want.size(); ++i) {
      const float* t = &plate.texels[i * 4];
      ASSERT_TRUE(Same4({t[0], t[1], t[2], t[3]}, want[i])) << variant << " texel " << i;
    }
    // Fields, compositions and surfaces cover the plate at the effect's opacity.
    EXPECT_EQ(want[100].a, 0.8f) << variant;
  }
}

TEST(BackdropPlateKernel, OverlayKernelDrawsOnlyTheLineArtFamilyAndBindingsAreChecked) {
  zo::platform::WorkerPool pool(1);
  const KernelEntry* overlay = FindKernel("renderHeldOverlay", {});
  ASSERT_NE(overlay, nullptr);
  const MetalEffect record = Record(3.0f);  // an abstract field, clamped into the line-art family
  TestTexture plate(8, 8);
  plate.Fill({9.0f, 9.0f, 9.0f, 9.0f});
  const std::uint32_t size[2] = {8, 8};
  KernelArguments arguments;
  arguments.textures[0] = plate.View();
  arguments.buffers[0] = {&record, sizeof record};
  arguments.buffers[1] = {size, sizeof size};
  arguments.gridWidth = arguments.gridHeight = 8;
  std::string error;
  ASSERT_TRUE(DispatchKernel(pool, *overlay, arguments, &error)) << error;
  // Field Recorder (24) is drawn in place of the field; its marks leave
  // transparent gaps.
  std::vector<Float4> want(64);
  RenderBackdropPlate(Record(24.0f), 8, 8, want.data());
  int gaps = 0;
  for (std::size_t i = 0; i < 64; ++i) {
    const float* t = &plate.texels[i * 4];
    EXPECT_TRUE(Same4({t[0], t[1], t[2], t[3]}, want[i])) << i;
    gaps += t[3] == 0.0f ? 1 : 0;
  }
  EXPECT_GT(gaps, 0);

  arguments.buffers[1] = {size, 4};
  EXPECT_FALSE(DispatchKernel(pool, *overlay, arguments, &error));
  EXPECT_EQ(error, "The Backdrop plate kernel needs its effect record and plate size.");
  arguments.buffers[1] = {size, sizeof size};
  arguments.textures[0] = {};
  EXPECT_FALSE(DispatchKernel(pool, *FindKernel("renderHeldBackdrop", {}), arguments, &error));
  EXPECT_EQ(error, "The Backdrop plate kernel needs a plate to draw into.");
}

}  // namespace
}  // namespace shaders::compositor
