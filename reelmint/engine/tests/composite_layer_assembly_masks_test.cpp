#include "reelmint/engine/composite_layer_assembly_masks.h"

#include <gtest/gtest.h>

#include "reelmint/project/clip.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/ui/graphics_device.h"

namespace rmt::engine {
namespace {

class AlphaMaskTest : public testing::Test {
 protected:
  AlphaMaskTest() {
    rasterize_ = [this](const project::Mask& mask, long long time, int32_t, int32_t, int32_t w, int32_t h,
                        project::MaskRaster& out, std::string& error) {
      ++rasterizes_;
      EXPECT_EQ(time, 0);  // curves are frozen already
      lastFeather_ = mask.feather.Evaluate(123456);
      if (failRaster_) {
        error = "The mask contour is degenerate.";
        return false;
      }
      out.width = w;
      out.height = h;
      out.alpha.assign(static_cast<std::size_t>(w * h), 0);
      out.alpha[0] = 200;
      return true;
    };
  }

  static project::Clip MaskedClip(double feather) {
    project::Clip clip;
    clip.id = 1;
    project::Mask mask = project::MakeMask(project::MaskShape::Rectangle, 5, 6);
    mask.feather = zo::Curve{feather, {}};
    clip.masks.push_back(mask);
    clip.alphaMaskId = 5;
    return clip;
  }

  gfx::CompositeLayer Attach(const project::Clip& clip, const std::shared_ptr<zo::ui::GraphicsDevice>& device) {
    gfx::CompositeLayer layer;
    layer.sourceWidth = 32;
    layer.sourceHeight = 16;
    AttachAlphaMask(layer, clip, 1000, 2000, 32, 16, device, cache_, rasterize_);
    return layer;
  }

  std::shared_ptr<zo::platform::SoftGpuDevice> native_ = zo::platform::SoftGpuDevice::Create();
  zo::platform::ScopedSoftGpuSystemDevice scope_{native_};
  std::shared_ptr<zo::ui::GraphicsDevice> device_ = zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
  AlphaMaskCache cache_;
  MaskRasterizeFunction rasterize_;
  int rasterizes_ = 0;
  double lastFeather_ = -1;
  bool failRaster_ = false;
};

TEST_F(AlphaMaskTest, StaticMaskUploadsOnceAsOpaqueGrey) {
  project::Clip clip = MaskedClip(3);
  clip.masks[0].feather.SetKey(0, 2, zo::Interpolation::Linear);
  clip.masks[0].feather.SetKey(2000, 4, zo::Interpolation::Linear);
  const gfx::CompositeLayer first = Attach(clip, device_);
  ASSERT_NE(first.alphaMask, nullptr) << first.error;
  EXPECT_TRUE(first.error.empty());
  EXPECT_DOUBLE_EQ(lastFeather_, 3.0);  // frozen at the mask time
  const gfx::CompositeLayer second = Attach(clip, device_);
  EXPECT_EQ(second.alphaMask, first.alphaMask);
  EXPECT_EQ(rasterizes_, 1);
  ASSERT_EQ(cache_.size(), 1u);
  EXPECT_EQ(cache_[0].bytes, 32u * 16u * 4u);

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(device_->ReadBgra8(first.alphaMask, 32, 16, &bytes));
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8)),
            (std::vector<uint8_t>{200, 200, 200, 255, 0, 0, 0, 255}));
}

TEST_F(AlphaMaskTest, NinthMaskEvictsTheLeastRecentlyUsed) {
  for (int i = 0; i < 8; ++i) Attach(MaskedClip(i), device_);
  EXPECT_EQ(cache_.size(), 8u);
  Attach(MaskedClip(0), device_);  // a hit: mask 0 becomes the most recent
  EXPECT_EQ(rasterizes_, 8);
  Attach(MaskedClip(100), device_);  // evicts mask 1
  EXPECT_EQ(cache_.size(), 8u);
  Attach(MaskedClip(0), device_);
  EXPECT_EQ(rasterizes_, 9);
  Attach(MaskedClip(1), device_);
  EXPECT_EQ(rasterizes_, 10);
}

TEST_F(AlphaMaskTest, SwitchingDevicesDropsTheOldEntries) {
  Attach(MaskedClip(1), device_);
  Attach(MaskedClip(2), device_);
  auto other = zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
  const gfx::CompositeLayer layer = Attach(MaskedClip(1), other);
  EXPECT_NE(layer.alphaMask, nullptr);
  EXPECT_EQ(rasterizes_, 3);
  ASSERT_EQ(cache_.size(), 1u);
  EXPECT_EQ(cache_[0].device.lock(), other);
  // Without a device nothing can be uploaded and nothing of the old device stays.
  const gfx::CompositeLayer none = Attach(MaskedClip(1), nullptr);
  EXPECT_EQ(none.alphaMask, nullptr);
  EXPECT_EQ(none.error, "The graphics device could not upload the clip mask.");
  EXPECT_TRUE(cache_.empty());
}

TEST_F(AlphaMaskTest, ProblemsGoToTheLayerError) {
  struct Case {
    const char* name;
    std::function<void(project::Clip&)> setUp;
    std::string error;
    bool rasterises;
  };
  const Case cases[] = {
      {"no mask", [](project::Clip& c) { c.alphaMaskId = 0; }, "", false},
      {"missing mask", [](project::Clip& c) { c.alphaMaskId = 99; }, "The clip references a missing mask.", false},
      {"disabled by its Enabled option", [](project::Clip& c) { c.masks[0].enabled = false; }, "", false},
      {"mask on an effect",
       [](project::Clip& c) {
         project::Effect effect;
         effect.maskId = 5;
         c.effects.push_back(effect);
       },
       "Per-effect mask rendering is not available in this build.", false},
      {"mask on a disabled effect",
       [](project::Clip& c) {
         project::Effect effect;
         effect.maskId = 5;
         effect.enabled = false;
         c.effects.push_back(effect);
       },
       "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rasterizes_ = 0;
    cache_.clear();
    project::Clip clip = MaskedClip(1);
    c.setUp(clip);
    const gfx::CompositeLayer layer = Attach(clip, device_);
    EXPECT_EQ(layer.error, c.error);
    EXPECT_EQ(rasterizes_, c.rasterises ? 1 : 0);
    EXPECT_EQ(layer.alphaMask != nullptr, c.rasterises);
  }

  cache_.clear();
  failRaster_ = true;
  gfx::CompositeLayer failed = Attach(MaskedClip(1), device_);
  EXPECT_EQ(failed.error, "The mask contour is degenerate.");
  EXPECT_EQ(failed.alphaMask, nullptr);
  EXPECT_TRUE(cache_.empty());

  rasterize_ = nullptr;
  gfx::CompositeLayer missing = Attach(MaskedClip(1), device_);
  EXPECT_EQ(missing.error, "The clip mask rasteriser is not available in this build.");
}

}  // namespace
}  // namespace rmt::engine
