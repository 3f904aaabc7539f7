#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "shaders/compositor/blend_kernels.h"

#include "shaders/compositor/color_math.h"
#include "shaders/compositor/compositor_constants.h"
#include "shaders/compositor/kernel_library.h"
#include "shaders/compositor/layer_placement.h"
#include "shaders/compositor/layer_read.h"
#include "shaders/ui/pixel_io.h"
#include "zo/platform/worker_pool.h"

namespace shaders::compositor {
namespace {

using zo::platform::SoftGpuPixelFormat;

// An RGBA16 float image as a kernel sees it.
struct Half {
  Half(std::uint32_t w, std::uint32_t h, float r, float g, float b, float a)
      : bytes(std::size_t{w} * h * 8), view{nullptr, w, h, std::size_t{w} * 8, SoftGpuPixelFormat::kRgba16Float} {
    view.texels = bytes.data();
    for (std::uint32_t y = 0; y < h; ++y) {
      for (std::uint32_t x = 0; x < w; ++x) Set(x, y, r, g, b, a);
    }
  }
  void Set(std::uint32_t x, std::uint32_t y, float r, float g, float b, float a) {
    const std::uint16_t v[4] = {shaders::ui::FloatToHalf(r), shaders::ui::FloatToHalf(g),
                                shaders::ui::FloatToHalf(b), shaders::ui::FloatToHalf(a)};
    std::memcpy(bytes.data() + (std::size_t{y} * view.width + x) * 8, v, 8);
  }
  std::array<float, 4> At(std::uint32_t x, std::uint32_t y) const {
    std::uint16_t v[4];
    std::memcpy(v, bytes.data() + (std::size_t{y} * view.width + x) * 8, 8);
    return {shaders::ui::HalfToFloat(v[0]), shaders::ui::HalfToFloat(v[1]), shaders::ui::HalfToFloat(v[2]),
            shaders::ui::HalfToFloat(v[3])};
  }
  std::vector<std::uint8_t> bytes;
  KernelTexture view;
};

LayerConstants PlainLayer(std::uint32_t outW, std::uint32_t outH, std::uint32_t srcW, std::uint32_t srcH) {
  LayerConstants c{};
  c.outputSize[0] = outW;
  c.outputSize[1] = outH;
  c.sourceSize[0] = srcW;
  c.sourceSize[1] = srcH;
  c.position[0] = static_cast<float>(outW) / 2;
  c.position[1] = static_cast<float>(outH) / 2;
  c.anchor[0] = static_cast<float>(srcW) / 2;
  c.anchor[1] = static_cast<float>(srcH) / 2;
  c.inverseScale[0] = c.inverseScale[1] = 1.0f;
  c.rotationSinCos[1] = 1.0f;
  c.opacity = 1.0f;
  c.sourcePremultiplied = 1;
  c.sourceTransfer = 3;  // linear
  c.uvOffsetTile[2] = c.uvOffsetTile[3] = 1.0f;
  c.uvRotationSinCos[1] = 1.0f;
  c.uvAspect = 1.0f;
  return c;
}

class LayerKernelsTest : public testing::Test {
 protected:
  bool Run(const char* name, KernelArguments& arguments, std::string* error = nullptr) {
    const KernelEntry* kernel = FindKernel(name, KernelOptions{});
    EXPECT_NE(kernel, nullptr) << name;
    if (kernel == nullptr) return false;
    std::string ignored;
    return DispatchKernel(pool_, *kernel, arguments, error != nullptr ? error : &ignored);
  }
  zo::platform::WorkerPool pool_{3};
};

TEST_F(LayerKernelsTest, LayerKernelBlendsAPlacedLayerOverThePreviousSurface) {
  // A 4 x 2 layer of (0.6, 0.2, 0.4) in the middle of an 8 x 4 frame of
  // opaque (0.5, 0.5, 0.5); outside it the destination is carried over.
  Half previous(8, 4, 0.5f, 0.5f, 0.5f, 1.0f);
  Half source(4, 2, 0.6f, 0.2f, 0.4f, 1.0f);
  struct Case {
    std::uint32_t blend;
    float opacity;
    float expected[3];
  };
  const Case cases[] = {
      {0, 0.5f, {0.55f, 0.35f, 0.45f}},  // Normal: 0.5 S + 0.5 D
      {1, 1.0f, {0.30f, 0.10f, 0.20f}},  // Multiply
      {13, 1.0f, {0.0f, 0.30f, 0.10f}},  // Subtract
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blend);
    Half output(8, 4, 9.0f, 9.0f, 9.0f, 9.0f);
    LayerConstants constants = PlainLayer(8, 4, 4, 2);
    constants.blendMode = c.blend;
    constants.opacity = c.opacity;
    KernelArguments arguments;
    arguments.textures[0] = previous.view;
    arguments.textures[1] = source.view;
    arguments.textures[3] = output.view;
    arguments.buffers[0] = {&constants, sizeof constants};
    arguments.gridWidth = 8;
    arguments.gridHeight = 4;
    ASSERT_TRUE(Run("compositeLayerWithEffects", arguments));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(output.At(3, 1)[i], c.expected[i], 0.002f);
    EXPECT_NEAR(output.At(3, 1)[3], 1.0f, 0.001f);
    EXPECT_NEAR(output.At(0, 0)[0], 0.5f, 0.001f);  // carried over, not left at 9
    EXPECT_NEAR(output.At(7, 3)[3], 1.0f, 0.001f);
  }
}

TEST_F(LayerKernelsTest, FirstLayerNeedsNoPreviousSurface) {
  Half source(2, 2, 0.25f, 0.25f, 0.25f, 0.5f);  // premultiplied
  Half output(4, 4, 9.0f, 9.0f, 9.0f, 9.0f);
  LayerConstants constants = PlainLayer(4, 4, 2, 2);
  constants.destinationClear = 2;  // over opaque black
  KernelArguments arguments;
  arguments.textures[1] = source.view;
  arguments.textures[3] = output.view;
  arguments.buffers[0] = {&constants, sizeof constants};
  arguments.gridWidth = arguments.gridHeight = 4;
  ASSERT_TRUE(Run("compositeLayerWithEffects", arguments));
  EXPECT_NEAR(output.At(1, 1)[0], 0.25f, 0.001f);
  EXPECT_NEAR(output.At(1, 1)[3], 1.0f, 0.001f);
  EXPECT_EQ(output.At(0, 0), (std::array<float, 4>{0, 0, 0, 1}));

  // Reading a previous surface that is not bound is refused, not a crash.
  constants.destinationClear = 0;
  std::string error;
  EXPECT_FALSE(Run("compositeLayerWithEffects", arguments, &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(LayerKernelsTest, PresentingTwinWritesTheEncodedOutputOfWhatItStored) {
  Half source(2, 2, 0.5f, 0.5f, 0.5f, 1.0f);
  Half output(2, 2, 0, 0, 0, 0);
  Half presented(2, 2, 0, 0, 0, 0);
  LayerConstants constants = PlainLayer(2, 2, 2, 2);
  constants.destinationClear = 1;
  PresentConstants present{{2, 2}, 3, 0, 0.0f, 0.0f};  // linear output, no dither
  KernelArguments arguments;
  arguments.textures[1] = source.view;
  arguments.textures[3] = output.view;
  arguments.textures[19] = presented.view;
  arguments.buffers[0] = {&constants, sizeof constants};
  arguments.buffers[2] = {&present, sizeof present};
  arguments.gridWidth = arguments.gridHeight = 2;
  ASSERT_TRUE(Run("compositeLayerBackdropOnlyPresenting", arguments));
  EXPECT_NEAR(presented.At(1, 1)[0], 0.5f, 0.001f);
  EXPECT_NEAR(presented.At(1, 1)[3], 1.0f, 0.001f);
  arguments.buffers[2] = {};
  std::string error;
  EXPECT_FALSE(Run("compositeLayerBackdropOnlyPresenting", arguments, &error));
}

TEST_F(LayerKernelsTest, SimplePlateTouchesOnlyItsRectangleInPlace) {
  Half destination(8, 8, 0.1f, 0.1f, 0.1f, 1.0f);
  Half source(8, 8, 0.8f, 0.8f, 0.8f, 1.0f);  // covers the whole frame
  LayerConstants constants = PlainLayer(8, 8, 8, 8);
  const std::uint32_t origin[2] = {2, 3};
  KernelArguments arguments;
  arguments.textures[0] = destination.view;
  arguments.textures[1] = source.view;
  arguments.buffers[0] = {&constants, sizeof constants};
  arguments.buffers[1] = {origin, sizeof origin};
  arguments.gridWidth = 3;
  arguments.gridHeight = 2;
  ASSERT_TRUE(Run("compositeSimplePlate", arguments));
  for (std::uint32_t y = 0; y < 8; ++y) {
    for (std::uint32_t x = 0; x < 8; ++x) {
      const bool inBox = x >= 2 && x < 5 && y >= 3 && y < 5;
      EXPECT_NEAR(destination.At(x, y)[0], inBox ? 0.8f : 0.1f, 0.001f) << x << "," << y;
    }
  }
  // A box reaching past the frame stops at its edge.
  const std::uint32_t corner[2] = {6, 6};
  arguments.buffers[1] = {corner, sizeof corner};
  arguments.gridWidth = arguments.gridHeight = 100;
  EXPECT_TRUE(Run("compositeSimplePlate", arguments));
  EXPECT_NEAR(destination.At(7, 7)[0], 0.8f, 0.001f);
}

// Over rows longer than one run, with transparent source pixels between
// covered ones and hostile destination halves: each pixel is the
// per-pixel source-over of its texel, and a pixel the layer leaves alone
// keeps its bytes exactly (NaN payloads included).
TEST_F(LayerKernelsTest, SimplePlateRowsMatchPixelByPixel) {
  constexpr std::uint32_t kW = 256, kH = 4;  // powers of two: every read lands on its texel
  Half destination(kW, kH, 0, 0, 0, 0);
  Half source(kW, kH, 0, 0, 0, 0);
  std::mt19937 rng(41);
  std::uniform_real_distribution<float> unit(-0.1f, 1.2f);
  const std::uint16_t hostile[] = {0x7E01, 0x7C00, 0xFC00, 0x8000, 0xFE00};
  for (std::uint32_t y = 0; y < kH; ++y) {
    for (std::uint32_t x = 0; x < kW; ++x) {
      destination.Set(x, y, unit(rng), unit(rng), unit(rng), unit(rng));
      if ((x * 7 + y) % 23 == 0) {
        std::memcpy(destination.bytes.data() + (std::size_t{y} * kW + x) * 8 + 2 * (x % 4), &hostile[x % 5], 2);
      }
      // Row 3 is covered throughout, so its runs are stored whole.
      const float a = y == 3 ? 0.2f + 0.5f * unit(rng) : (x + y) % 5 == 0 ? 0.0f : unit(rng);
      source.Set(x, y, unit(rng), unit(rng), unit(rng), a);
    }
  }
  const std::vector<std::uint8_t> before = destination.bytes;
  LayerConstants constants = PlainLayer(kW, kH, kW, kH);
  constants.opacity = 0.7f;
  const std::uint32_t origin[2] = {0, 0};
  KernelArguments arguments;
  arguments.textures[0] = destination.view;
  arguments.textures[1] = source.view;
  arguments.buffers[0] = {&constants, sizeof constants};
  arguments.buffers[1] = {origin, sizeof origin};
  arguments.gridWidth = kW;
  arguments.gridHeight = kH;
  ASSERT_TRUE(Run("compositeSimplePlate", arguments));
  Half expected(kW, kH, 0, 0, 0, 0);
  expected.bytes = before;
  expected.view.texels = expected.bytes.data();
  for (std::uint32_t y = 0; y < kH; ++y) {
    for (std::uint32_t x = 0; x < kW; ++x) {
      const auto read = source.At(x, y);
      const auto prior = expected.At(x, y);
      Float4 pixel{prior[0], prior[1], prior[2], prior[3]};
      if (CompositeSimplePlatePixel({read[0], read[1], read[2], read[3]}, 0.7f, &pixel)) {
        expected.Set(x, y, pixel.r, pixel.g, pixel.b, pixel.a);
      }
    }
  }
  for (std::uint32_t y = 0; y < kH; ++y) {
    for (std::uint32_t x = 0; x < kW; ++x) {
      const std::size_t at = (std::size_t{y} * kW + x) * 8;
      ASSERT_EQ(std::memcmp(destination.bytes.data() + at, expected.bytes.data() + at, 8), 0) << x << "," << y;
    }
  }
}

// Unrotated plates (scaled, mirrored, offset, cropped, reaching past the
// picture) against a plain transcription: each pixel placed, read and
// composited on its own, over sources with hostile halves.
TEST_F(LayerKernelsTest, UnrotatedPlatesMatchThePixelByPixelPlacement) {
  constexpr std::uint32_t kW = 150, kH = 40, kSrcW = 61, kSrcH = 23;
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> unit(-0.1f, 1.2f);
  Half source(kSrcW, kSrcH, 0, 0, 0, 0);
  const std::uint16_t hostile[] = {0x7E01, 0x7C00, 0xFC00, 0x8000, 0x0001};
  for (std::uint32_t y = 0; y < kSrcH; ++y) {
    for (std::uint32_t x = 0; x < kSrcW; ++x) {
      source.Set(x, y, unit(rng), unit(rng), unit(rng), (x + y) % 6 == 0 ? 0.0f : unit(rng));
      if ((x * 5 + y) % 31 == 0) std::memcpy(source.bytes.data() + (std::size_t{y} * kSrcW + x) * 8, &hostile[x % 5], 2);
    }
  }
  struct Plate {
    float scaleX, scaleY, cos, dx, dy, crop0, crop2;
    std::uint32_t originX, originY;
  };
  const Plate plates[] = {{1, 1, 1, 0, 0, 0, 0, 0, 0},          {2.5f, 1.7f, 1, 3.25f, -2, 0, 0, 0, 0},
                          {0.4f, 0.6f, -1, 0, 0, 0.1f, 0.2f, 5, 3}, {1, 1, -1, 10.5f, 4.5f, -0.2f, 0, 0, 0},
                          {3, 0.5f, 1, -20, 7, 0.3f, -0.1f, 140, 0}};
  for (int variant = 0; variant < 10; ++variant) {
    const Plate& p = plates[variant % 5];
    LayerConstants c = PlainLayer(kW, kH, kSrcW, kSrcH);
    c.sampleKernel = variant < 5 ? 0 : 1;  // bilinear, then bicubic
    c.inverseScale[0] = 1.0f / p.scaleX;
    c.inverseScale[1] = 1.0f / p.scaleY;
    c.rotationSinCos[0] = p.cos < 0 ? -0.0f : 0.0f;
    c.rotationSinCos[1] = p.cos;
    c.position[0] += p.dx;
    c.position[1] += p.dy;
    c.crop[0] = c.crop[1] = p.crop0;
    c.crop[2] = c.crop[3] = p.crop2;
    c.opacity = 0.8f;
    Half destination(kW, kH, 0.25f, 0.5f, 0.125f, 0.5f);
    Half expected = destination;
    expected.view.texels = expected.bytes.data();
    const std::uint32_t origin[2] = {p.originX, p.originY};
    KernelArguments arguments;
    arguments.textures[0] = destination.view;
    arguments.textures[1] = source.view;
    arguments.buffers[0] = {&c, sizeof c};
    arguments.buffers[1] = {origin, sizeof origin};
    arguments.gridWidth = kW;
    arguments.gridHeight = kH;
    ASSERT_TRUE(Run("compositeSimplePlate", arguments));
    LayerSource layer;
    layer.source = source.view;
    layer.constants = &c;
    for (std::uint32_t y = p.originY; y < kH; ++y) {
      for (std::uint32_t x = p.originX; x < kW; ++x) {
        const LayerPlacement placement =
            PlaceLayerPoint(c, {(static_cast<float>(x) + 0.5f) / kW, (static_cast<float>(y) + 0.5f) / kH});
        if (!placement.inside) continue;
        const Float4 read = ReadLayerLinear(layer, placement.sourcePosition, true);
        const auto prior = expected.At(x, y);
        Float4 pixel{prior[0], prior[1], prior[2], prior[3]};
        if (CompositeSimplePlatePixel(read, c.opacity, &pixel)) expected.Set(x, y, pixel.r, pixel.g, pixel.b, pixel.a);
      }
    }
    for (std::uint32_t y = 0; y < kH; ++y) {
      for (std::uint32_t x = 0; x < kW; ++x) {
        const std::size_t at = (std::size_t{y} * kW + x) * 8;
        ASSERT_EQ(std::memcmp(destination.bytes.data() + at, expected.bytes.data() + at, 8), 0)
            << "variant " << variant << " pixel " << x << "," << y;
      }
    }
  }
}

// Unrotated layers without effects are placed once per column and row and
// read as a grid; against a plain transcription (each pixel placed, read,
// composited and stored on its own) over sources with hostile halves, with
// backgrounds, crops, mirrors, bicubic reads and several blend modes.
TEST_F(LayerKernelsTest, UnrotatedLayersMatchThePixelByPixelPlacement) {
  constexpr std::uint32_t kW = 150, kH = 40, kSrcW = 61, kSrcH = 23;
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> unit(-0.1f, 1.2f);
  Half source(kSrcW, kSrcH, 0, 0, 0, 0);
  Half previous(kW, kH, 0, 0, 0, 0);
  const std::uint16_t hostile[] = {0x7E01, 0x7C00, 0xFC00, 0x8000, 0x0001};
  for (std::uint32_t y = 0; y < kSrcH; ++y) {
    for (std::uint32_t x = 0; x < kSrcW; ++x) {
      source.Set(x, y, unit(rng), unit(rng), unit(rng), (x + y) % 6 == 0 ? 0.0f : unit(rng));
      if ((x * 5 + y) % 31 == 0) std::memcpy(source.bytes.data() + (std::size_t{y} * kSrcW + x) * 8, &hostile[x % 5], 2);
    }
  }
  for (std::uint32_t y = 0; y < kH; ++y) {
    for (std::uint32_t x = 0; x < kW; ++x) previous.Set(x, y, unit(rng), unit(rng), unit(rng), unit(rng));
  }
  struct Layer {
    float scaleX, scaleY, cos, dx, dy, crop0, crop2;
    std::uint32_t blend, clear;
    float backgroundA;
  };
  const Layer layers[] = {{1, 1, 1, 0, 0, 0, 0, 0, 0, 0},          {2.5f, 1.7f, 1, 3.25f, -2, 0, 0, 1, 0, 0},
                          {0.4f, 0.6f, -1, 0, 0, 0.1f, 0.2f, 1, 1, 0.5f}, {1, 1, -1, 10.5f, 4.5f, -0.2f, 0, 3, 2, 0},
                          {3, 0.5f, 1, -20, 7, 0.3f, -0.1f, 9, 0, 1.0f}};
  for (int variant = 0; variant < 20; ++variant) {
    const Layer& l = layers[variant % 5];
    SCOPED_TRACE(variant);
    LayerConstants c = PlainLayer(kW, kH, kSrcW, kSrcH);
    c.sampleKernel = variant % 10 < 5 ? 0 : 1;  // bilinear, then bicubic
    c.inverseScale[0] = 1.0f / l.scaleX;
    c.inverseScale[1] = 1.0f / l.scaleY;
    c.rotationSinCos[0] = l.cos < 0 ? -0.0f : 0.0f;
    c.rotationSinCos[1] = l.cos;
    c.position[0] += l.dx;
    c.position[1] += l.dy;
    c.crop[0] = c.crop[1] = l.crop0;
    c.crop[2] = c.crop[3] = l.crop2;
    c.opacity = 0.8f;
    c.blendMode = l.blend;
    c.destinationClear = l.clear;
    c.background[0] = 0.25f;
    c.background[3] = l.backgroundA;
    Half output(kW, kH, 9, 9, 9, 9);
    Half expected(kW, kH, 0, 0, 0, 0);
    KernelArguments arguments;
    arguments.textures[0] = previous.view;
    arguments.textures[1] = source.view;
    arguments.textures[3] = output.view;
    arguments.buffers[0] = {&c, sizeof c};
    arguments.gridWidth = kW;
    arguments.gridHeight = kH;
    const bool backdropOnly = variant >= 10;
    ASSERT_TRUE(Run(backdropOnly ? "compositeLayerBackdropOnly" : "compositeLayerWithEffects", arguments));
    LayerSource layer;
    layer.source = source.view;
    layer.constants = &c;
    const BlendColorOps ops = LayerBlendOps(MathMode::kFast);
    for (std::uint32_t y = 0; y < kH; ++y) {
      for (std::uint32_t x = 0; x < kW; ++x) {
        const auto prior = previous.At(x, y);
        LayerPixelInput pixel;
        pixel.destination = LayerDestination(c, {prior[0], prior[1], prior[2], prior[3]});
        pixel.opacity = c.opacity;
        pixel.blendMode = c.blendMode;
        const LayerPlacement placement =
            PlaceLayerPoint(c, {(static_cast<float>(x) + 0.5f) / kW, (static_cast<float>(y) + 0.5f) / kH});
        Float4 out = pixel.destination;
        if (placement.inside) {
          pixel.sample = ReadLayerLinear(layer, placement.sourcePosition, true);
        } else {
          pixel.pictureCoverage = 1.0f;
          pixel.sample = {c.background[0], c.background[1], c.background[2], c.background[3]};
        }
        if ((placement.inside || c.background[3] > 0.0f) && !CompositeLayerPixel(pixel, ops, &out)) {
          out = pixel.destination;
        }
        expected.Set(x, y, out.r, out.g, out.b, out.a);
      }
    }
    for (std::uint32_t y = 0; y < kH; ++y) {
      for (std::uint32_t x = 0; x < kW; ++x) {
        const std::size_t at = (std::size_t{y} * kW + x) * 8;
        ASSERT_EQ(std::memcmp(output.bytes.data() + at, expected.bytes.data() + at, 8), 0)
            << "pixel " << x << "," << y;
      }
    }
  }
}

TEST_F(LayerKernelsTest, SegmentPassDecodesTheSourceAndBoundsItsRecords) {
  Half source(4, 4, 0.5f, 0.5f, 0.5f, 1.0f);
  Half output(4, 4, 0, 0, 0, 0);
  LayerConstants constants = PlainLayer(4, 4, 4, 4);
  constants.sourceTransfer = 0;  // sRGB
  constants.sourcePremultiplied = 0;
  constants.effectCount = 1000;  // more than the buffer holds
  MetalEffect record{};
  record.header[0] = 3;
  record.parameters[23][2] = 100.0f;  // Mix
  KernelArguments arguments;
  arguments.textures[0] = source.view;
  arguments.textures[2] = output.view;
  arguments.buffers[0] = {&constants, sizeof constants};
  arguments.buffers[1] = {&record, sizeof record};
  arguments.gridWidth = arguments.gridHeight = 4;
  ASSERT_TRUE(Run("effectSegmentPass", arguments));
  EXPECT_NEAR(output.At(2, 2)[0], TransferToLinear<MathMode::kPrecise>(0.5f, 0), 0.001f);
  EXPECT_NEAR(output.At(2, 2)[3], 1.0f, 0.001f);
}

}  // namespace
}  // namespace shaders::compositor
