#include "shaders/compositor/kernel_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "shaders/compositor/color_math.h"
#include "zo/platform/soft_gpu_texels.h"
#include "zo/platform/worker_pool.h"

namespace shaders::compositor {
namespace {

using zo::platform::SoftGpuPixelFormat;

struct Image {
  std::vector<std::uint8_t> bytes;
  KernelTexture view;
};

Image MakeImage(std::uint32_t width, std::uint32_t height, SoftGpuPixelFormat format) {
  Image image;
  const std::uint32_t bpp = zo::platform::SoftGpuBytesPerPixel(format);
  image.bytes.assign(std::size_t{width} * height * bpp, 0xAB);
  image.view = {image.bytes.data(), width, height, std::size_t{width} * bpp, format};
  return image;
}

zo::platform::SoftGpuColor Texel(const Image& image, std::uint32_t x, std::uint32_t y) {
  const std::uint32_t bpp = zo::platform::SoftGpuBytesPerPixel(image.view.format);
  return zo::platform::SoftGpuDecodeTexel(image.view.format, image.bytes.data() + (std::size_t{y} * image.view.width + x) * bpp);
}

const char* FakeEnvironment(const char* name) {
  if (std::strcmp(name, "REELMINT_COMPOSITOR_SAFE_MATH") == 0) return "0";  // only a leading '1' counts
  if (std::strcmp(name, "REELMINT_COMPOSITOR_GENERAL_KERNELS") == 0) return "1yes";
  if (std::strcmp(name, "REELMINT_COMPOSITOR_FULL_OVERLAYS") == 0) return "";
  return nullptr;
}

TEST(KernelLibraryTest, OptionsActOnlyOnALeadingOne) {
  const KernelOptions defaults = ReadKernelOptions(nullptr);
  EXPECT_FALSE(defaults.safeMath);
  EXPECT_FALSE(defaults.fullOverlays);
  EXPECT_TRUE(defaults.specializedKernels);
  EXPECT_TRUE(defaults.fusedPresent);
  const KernelOptions read = ReadKernelOptions(&FakeEnvironment);
  EXPECT_FALSE(read.safeMath);
  EXPECT_FALSE(read.fullOverlays);
  EXPECT_FALSE(read.specializedKernels);
  EXPECT_TRUE(read.fusedPresent);
}

TEST(KernelLibraryTest, FindsEntryPointsByNameAndMathsVariant) {
  KernelOptions fast, safe;
  safe.safeMath = true;
  ASSERT_NE(FindKernel("clearWorking", fast), nullptr);
  ASSERT_NE(FindKernel("presentComposite", fast), nullptr);
  EXPECT_NE(FindKernel("presentComposite", fast)->run, FindKernel("presentComposite", safe)->run);
  EXPECT_EQ(FindKernel("presentcomposite", fast), nullptr);
  EXPECT_EQ(FindKernel("", fast), nullptr);
}

TEST(KernelLibraryTest, ClearWorkingFillsOnlyItsTexture) {
  zo::platform::WorkerPool pool(4);
  const KernelEntry* clear = FindKernel("clearWorking", {});
  for (SoftGpuPixelFormat format : {SoftGpuPixelFormat::kRgba16Float, SoftGpuPixelFormat::kBgra8Unorm}) {
    // 300 x 37 is no multiple of the tile; the grid is larger than the texture.
    Image image = MakeImage(300, 37, format);
    const float alpha = 1.0f;
    KernelArguments arguments;
    arguments.textures[0] = image.view;
    arguments.buffers[0] = {&alpha, sizeof alpha};
    arguments.gridWidth = 310;
    arguments.gridHeight = 40;
    std::string error;
    ASSERT_TRUE(DispatchKernel(pool, *clear, arguments, &error)) << error;
    for (std::uint32_t y = 0; y < 37; ++y) {
      for (std::uint32_t x = 0; x < 300; ++x) {
        const auto c = Texel(image, x, y);
        ASSERT_EQ(c[0], 0.0f);
        ASSERT_EQ(c[3], 1.0f) << x << "," << y;
      }
    }
  }
}

TEST(KernelLibraryTest, MissingBindingsAreRefused) {
  zo::platform::WorkerPool pool(1);
  std::string error;
  Image image = MakeImage(4, 4, SoftGpuPixelFormat::kRgba16Float);
  KernelArguments arguments;
  arguments.textures[0] = image.view;
  arguments.gridWidth = arguments.gridHeight = 4;
  EXPECT_FALSE(DispatchKernel(pool, *FindKernel("clearWorking", {}), arguments, &error));
  EXPECT_EQ(error, "clearWorking needs its clear alpha.");
  const float shortBlock[2] = {};
  arguments.buffers[0] = {shortBlock, sizeof shortBlock};
  arguments.textures[1] = image.view;
  EXPECT_FALSE(DispatchKernel(pool, *FindKernel("presentComposite", {}), arguments, &error));
  EXPECT_EQ(error, "presentComposite needs its present constants.");
}

// A plain transcription of the present step, pixel by pixel, from the rules
// (independent of the kernel's helpers), for differential testing.
namespace reference {

float Floor0(float v) { return std::isnan(v) || v < 0 ? 0.0f : v; }
float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::min(std::max(v, 0.0f), 1.0f); }

float ToDisplay(float v, std::uint32_t code) {
  v = Floor0(v);
  switch (code) {
    case 1: return std::pow(v, 1.0f / 2.4f);
    case 2: return std::pow(v, 1.0f / 2.2f);
    case 3: return v;
    case 4: {
      const double y = std::min(double(v) / 100.0, 1.0);
      const double m1 = 2610.0 / 16384, m2 = 2523.0 / 32, c1 = 3424.0 / 4096, c2 = 2413.0 / 128, c3 = 2392.0 / 128;
      const double ym = std::pow(y, m1);
      return float(std::pow((c1 + c2 * ym) / (1 + c3 * ym), m2));
    }
    case 5: {
      const double a = 0.17883277, b = 0.28466892, c = 0.55991073;
      const double scene = double(v) * 0.26496256;
      if (scene < 1.0 / 12) return float(std::sqrt(3 * scene));
      return float(a * std::log(std::max(12 * scene - b, 0.000001)) + c);
    }
    default:
      return v < 0.0031308f ? 12.92f * v : float(1.055 * std::pow(double(v), 1 / 2.4) - 0.055);
  }
}

// The hash is chaotic in its argument, so it is transcribed in the maths of
// each mode: single precision when fast, double precision when safe.
zo::platform::SoftGpuColor Present(zo::platform::SoftGpuColor p, float x, float y, const PresentConstants& k,
                                   bool safe) {
  double rgb[3] = {p[0], p[1], p[2]};
  if (p[3] > 0.00001f) for (double& c : rgb) c /= p[3];
  if (k.outputPrimaries >= 1 && k.outputPrimaries <= 3) {
    const auto& m = kPrimariesFromWorking[k.outputPrimaries];
    const double in[3] = {rgb[0], rgb[1], rgb[2]};
    for (int r = 0; r < 3; ++r) rgb[r] = m[r][0] * in[0] + m[r][1] * in[1] + m[r][2] * in[2];
  }
  const auto hash = [safe](float u, float v) {
    const float dot = u * 12.9898f + v * 78.233f;
    const float h = (safe ? float(std::sin(double(dot))) : std::sin(dot)) * 43758.5453f;
    return h - std::floor(h);
  };
  double noise = 0;
  if (k.ditherScale != 0)
    noise = (hash(x + k.ditherSeed * 173.0f, y + k.ditherSeed * 173.0f) -
             hash(y + k.ditherSeed * 311.0f, x + k.ditherSeed * 311.0f)) *
            k.ditherScale;
  if (!std::isfinite(noise)) noise = 0;
  const float alpha = Clamp01(p[3]);
  zo::platform::SoftGpuColor out;
  for (int c = 0; c < 3; ++c) out[c] = Clamp01(Clamp01(ToDisplay(float(rgb[c]), k.outputTransfer)) + float(noise)) * alpha;
  out[3] = alpha;
  return out;
}

// Linear, clamp-to-edge sample of the working surface at the centre of output
// pixel (x, y) of a width x height output.
zo::platform::SoftGpuColor Sample(const Image& image, std::uint32_t width, std::uint32_t height, std::uint32_t x,
                                  std::uint32_t y) {
  const float u = (float(x) + 0.5f) / float(width), v = (float(y) + 0.5f) / float(height);
  // Hardware samplers resolve positions to 1/256 of a texel.
  const double sx = std::nearbyint((u * float(image.view.width) - 0.5f) * 256.0f) / 256.0;
  const double sy = std::nearbyint((v * float(image.view.height) - 0.5f) * 256.0f) / 256.0;
  const auto at = [&](double px, double py) {
    const auto ix = std::uint32_t(std::clamp(px, 0.0, double(image.view.width - 1)));
    const auto iy = std::uint32_t(std::clamp(py, 0.0, double(image.view.height - 1)));
    return Texel(image, ix, iy);
  };
  const double fx = std::floor(sx), fy = std::floor(sy);
  const double wx = sx - fx, wy = sy - fy;
  const auto a = at(fx, fy), b = at(fx + 1, fy), c = at(fx, fy + 1), d = at(fx + 1, fy + 1);
  zo::platform::SoftGpuColor out;
  const auto mix = [](double p, double q, double w) { return w == 0 ? p : p * (1 - w) + q * w; };
  for (int i = 0; i < 4; ++i) out[i] = float(mix(mix(a[i], b[i], wx), mix(c[i], d[i], wx), wy));
  return out;
}

}  // namespace reference

TEST(KernelLibraryTest, PresentCompositeMatchesThePlainTranscription) {
  zo::platform::WorkerPool pool(4);
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> value(-2.0f, 6.0f);
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), -0.5f, 0.0f, 1.0f, 65504.0f};
  for (int round = 0; round < 24; ++round) {
    const bool safe = round % 2 == 1;
    const SoftGpuPixelFormat outFormat = round % 3 == 0   ? SoftGpuPixelFormat::kBgra8Unorm
                                         : round % 3 == 1 ? SoftGpuPixelFormat::kBgr10A2Unorm
                                                          : SoftGpuPixelFormat::kRgba16Float;
    const std::uint32_t width = 150 + round, height = 20 + round % 5;
    // Every fourth round samples a working surface of another size.
    const std::uint32_t workW = round % 4 == 3 ? width / 2 + 1 : width;
    const std::uint32_t workH = round % 4 == 3 ? height * 2 : height;
    Image working = MakeImage(workW, workH, SoftGpuPixelFormat::kRgba16Float);
    for (std::uint32_t y = 0; y < workH; ++y) {
      for (std::uint32_t x = 0; x < workW; ++x) {
        zo::platform::SoftGpuColor c;
        for (float& v : c) v = random() % 9 == 0 ? specials[random() % 7] : value(random);
        zo::platform::SoftGpuEncodeTexel(SoftGpuPixelFormat::kRgba16Float, c,
                                         working.bytes.data() + (std::size_t{y} * workW + x) * 8);
      }
    }
    Image output = MakeImage(width, height, outFormat);
    PresentConstants constants{};
    constants.outputSize[0] = width;
    constants.outputSize[1] = height;
    constants.outputTransfer = random() % 8;   // 6 and 7 read as sRGB
    constants.outputPrimaries = random() % 5;  // 4 converts nothing
    constants.ditherSeed = round == 5 ? std::numeric_limits<float>::infinity() : value(random);
    constants.ditherScale = outFormat == SoftGpuPixelFormat::kBgra8Unorm     ? 1.0f / 255
                            : outFormat == SoftGpuPixelFormat::kBgr10A2Unorm ? 1.0f / 1023
                                                                              : 0.0f;
    KernelOptions options;
    options.safeMath = safe;
    KernelArguments arguments;
    arguments.textures[0] = working.view;
    arguments.textures[1] = output.view;
    arguments.buffers[0] = {&constants, sizeof constants};
    arguments.gridWidth = width;
    arguments.gridHeight = height;
    std::string error;
    ASSERT_TRUE(DispatchKernel(pool, *FindKernel("presentComposite", options), arguments, &error)) << error;

    // Quantised outputs may differ by one code where the two paths round
    // differently; half floats by a few ulps.
    const float tolerance = outFormat == SoftGpuPixelFormat::kBgr10A2Unorm ? 1.01f / 1023 : 1.01f / 255;
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        const zo::platform::SoftGpuColor in = reference::Sample(working, width, height, x, y);
        const auto expected = reference::Present(in, float(x), float(y), constants, safe);
        const auto actual = Texel(output, x, y);
        for (int c = 0; c < 4; ++c) {
          float slack = tolerance;
          if (outFormat == SoftGpuPixelFormat::kRgba16Float) slack = 2e-3f;
          if (outFormat == SoftGpuPixelFormat::kBgr10A2Unorm && c == 3) slack = 1.01f / 3;
          ASSERT_NEAR(actual[c], expected[c], slack) << "round " << round << " pixel " << x << "," << y
                                                     << " channel " << c << " in " << in[0] << " " << in[1] << " " << in[2] << " " << in[3]
                                                     << " transfer " << constants.outputTransfer << " primaries "
                                                     << constants.outputPrimaries << " actual " << actual[0] << " " << actual[1] << " " << actual[2] << " " << actual[3] << " exp " << expected[0] << " " << expected[1] << " " << expected[2] << " " << expected[3];
        }
      }
    }
  }
}

}  // namespace
}  // namespace shaders::compositor
