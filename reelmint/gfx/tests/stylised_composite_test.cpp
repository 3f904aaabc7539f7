// The stylised passes through a whole composite: each kind runs its kernel,
// reads back finite and changed, and at its resting values changes nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "reelmint/gfx/video_compositor.h"
#include "shaders/ui/pixel_io.h"
#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"
#include "zo/ui/graphics_device.h"

namespace rmt::gfx {
namespace {

class StylisedCompositeTest : public testing::Test {
 protected:
  void SetUp() override { compositor_.Configure(graphics_); }

  // A premultiplied linear picture with detail everywhere and a highlight.
  std::shared_ptr<zo::platform::SoftGpuTexture> Pattern(std::uint32_t w, std::uint32_t h) {
    zo::platform::SoftGpuTextureDescriptor d;
    d.pixelFormat = zo::platform::SoftGpuPixelFormat::kRgba16Float;
    d.width = w;
    d.height = h;
    auto texture = native_->NewTexture(d);
    std::vector<std::uint16_t> texels(std::size_t{w} * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) {
        std::uint16_t* p = &texels[(std::size_t{y} * w + x) * 4];
        const bool spot = x > w / 2 && x < w / 2 + 4 && y > h / 2 && y < h / 2 + 4;
        const float rgb[3] = {spot ? 3.0f : 0.1f + 0.8f * x / w, 0.2f + 0.6f * ((x / 3 + y / 3) % 2),
                              0.9f - 0.8f * y / h};
        for (int c = 0; c < 3; ++c) p[c] = shaders::ui::FloatToHalf(rgb[c]);
        p[3] = shaders::ui::FloatToHalf(1.0f);
      }
    EXPECT_TRUE(texture->ReplaceRegion({0, 0, w, h}, texels.data(), std::size_t{w} * 8));
    return texture;
  }

  CompositeRequest Request(const std::vector<CompositeEffect>& effects) {
    CompositeRequest request;
    request.width = kWidth;
    request.height = kHeight;
    request.outputTransfer = CompositeTransfer::kLinear;
    CompositeLayer layer;
    layer.source = picture_->Handle();
    layer.sourceOwner = picture_;
    layer.sourceWidth = kWidth;
    layer.sourceHeight = kHeight;
    layer.sourceTransfer = CompositeTransfer::kLinear;
    layer.sourcePremultiplied = true;
    layer.effects = effects;
    request.layers.push_back(layer);
    return request;
  }

  // The composite's output as (r, g, b, a) values in 0..1.
  std::vector<float> Composite(const CompositeRequest& request) {
    auto surface = compositor_.Composite(request, true);
    EXPECT_TRUE(surface) << compositor_.LastError();
    if (!surface) return {};
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(graphics_->ReadBgra8(surface->texture, surface->width, surface->height, &bytes));
    std::vector<float> out;
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
      for (int c : {2, 1, 0, 3}) out.push_back(bytes[i + static_cast<std::size_t>(c)] / 255.0f);
    }
    return out;
  }

  std::vector<std::string> PassLog() {
    auto buffer = zo::platform::SoftGpuRetain<zo::platform::SoftGpuCommandBuffer>(
        compositor_.LastCommandBufferForTest());
    if (buffer == nullptr) return {};
    buffer->WaitUntilCompleted();
    return buffer->PassLog();
  }

  static constexpr std::uint32_t kWidth = 32, kHeight = 24;
  std::shared_ptr<zo::platform::SoftGpuDevice> native_ = zo::platform::SoftGpuDevice::Create();
  zo::platform::ScopedSoftGpuSystemDevice scope_{native_};
  std::shared_ptr<zo::ui::GraphicsDevice> graphics_ =
      zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
  VideoCompositor compositor_;
  std::shared_ptr<zo::platform::SoftGpuTexture> picture_ = Pattern(kWidth, kHeight);
};

struct KindCase {
  const char* kernel;
  std::uint32_t kind;
  std::vector<std::pair<int, float>> active;   // slot, value
  std::vector<std::pair<int, float>> resting;  // slot, value
};

CompositeEffect Effect(std::uint32_t kind, const std::vector<std::pair<int, float>>& slots) {
  CompositeEffect effect;
  effect.kind = kind;
  effect.parameters[CompositeEffect::kMixSlot] = 100.0f;
  for (const auto& [slot, value] : slots) effect.parameters[static_cast<std::size_t>(slot)] = value;
  return effect;
}

TEST_F(StylisedCompositeTest, EachKindRunsItsKernelAndRestsAsAnIdentity) {
  const std::vector<KindCase> cases = {
      {"analogTvPass", 48, {{1, 50.0f}, {15, 0.3f}}, {{1, 100.0f}, {15, 0.3f}}},
      {"receiverPass", 50, {{0, 100.0f}, {2, 20.0f}, {7, 60.0f}, {17, 0.4f}}, {{0, 100.0f}, {14, 1.0f}}},
      {"chromaticZoomPass", 51, {{0, 80.0f}, {1, 50.0f}, {2, 50.0f}, {3, 50.0f}}, {{2, 50.0f}, {3, 50.0f}}},
      {"pictureTubePass", 52, {{0, 100.0f}, {1, 60.0f}, {3, 40.0f}}, {{8, 2.0f}}},
      {"swirlBokehPass", 53, {{0, 60.0f}, {1, 100.0f}, {2, 0.0f}}, {{1, 100.0f}, {2, 0.0f}}},
  };
  const std::vector<float> plain = Composite(Request({}));
  ASSERT_EQ(plain.size(), std::size_t{kWidth} * kHeight * 4);
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.kernel);
    const std::vector<float> treated = Composite(Request({Effect(c.kind, c.active)}));
    ASSERT_EQ(treated.size(), plain.size());
    const std::vector<std::string> log = PassLog();
    EXPECT_NE(std::find(log.begin(), log.end(), c.kernel), log.end());
    std::size_t changed = 0;
    for (std::size_t i = 0; i < treated.size(); ++i) {
      ASSERT_TRUE(std::isfinite(treated[i])) << "value " << i;
      changed += std::fabs(treated[i] - plain[i]) > 1.5f / 255.0f;
    }
    EXPECT_GT(changed, treated.size() / 20);
    // At rest, the pass runs and writes its input unchanged.
    EXPECT_EQ(Composite(Request({Effect(c.kind, c.resting)})), plain);
    // So does any setting at Mix 0.
    CompositeEffect silent = Effect(c.kind, c.active);
    silent.parameters[CompositeEffect::kMixSlot] = 0.0f;
    EXPECT_EQ(Composite(Request({silent})), plain);
  }
}

}  // namespace
}  // namespace rmt::gfx
