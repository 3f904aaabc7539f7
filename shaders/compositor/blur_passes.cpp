// "smallGaussianBlur" and "kawaseBlurPass".

#include "shaders/compositor/blur_passes.h"

#include <cmath>
#include <string>

#include "shaders/compositor/blur_sampler.h"
#include "shaders/compositor/pass_kernel_entries.h"

namespace shaders::compositor::detail {
namespace {

bool ValidateBlur(const KernelArguments& arguments, std::string* error, const char* name) {
  if (!Usable(arguments.textures[0]) || !Usable(arguments.textures[1]) || !Usable(arguments.textures[2])) {
    *error = std::string(name) + " needs an input, an output and a dry texture.";
    return false;
  }
  if (KernelConstants<BlurConstants>(arguments, 0) == nullptr) {
    *error = std::string(name) + " needs its blur constants.";
    return false;
  }
  return true;
}

bool ValidateSmall(const KernelArguments& arguments, std::string* error) {
  return ValidateBlur(arguments, error, "smallGaussianBlur");
}
bool ValidateKawase(const KernelArguments& arguments, std::string* error) {
  return ValidateBlur(arguments, error, "kawaseBlurPass");
}

// One blur tap: transparent black outside 0..1 when asked, else a linear,
// clamp-to-edge read.
inline void BlurTap(const KernelTexture& input, float u, float v, bool transparentOutside, float* out) {
  if (transparentOutside && (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f)) {
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    return;
  }
  SampleLinear(input, u, v, out);
}

// The wet/dry epilogue shared by both kernels.
inline void StoreBlurred(const KernelArguments& arguments, const BlurConstants& constants, std::uint32_t x,
                         std::uint32_t y, float u, float v, float* blurred) {
  const KernelTexture& output = arguments.textures[1];
  if (!(constants.mixAmount >= 1.0f)) {
    float dry[4];
    SampleLinear(arguments.textures[2], u, v, dry);
    const float t = ClampUnit(constants.mixAmount);
    for (int i = 0; i < 4; ++i) blurred[i] = MixExact(dry[i], blurred[i], t);
  }
  StoreTexel(output, x, y, blurred);
}

template <typename Taps>
void RunBlur(const KernelArguments& arguments, const KernelTile& tile, Taps taps) {
  const KernelTexture& output = arguments.textures[1];
  const BlurConstants& constants = *KernelConstants<BlurConstants>(arguments, 0);
  std::uint32_t x1, y1;
  if (!ClipTile(tile, output.width, output.height, &x1, &y1)) return;
  const float outW = static_cast<float>(output.width), outH = static_cast<float>(output.height);
  for (std::uint32_t y = tile.y0; y < y1; ++y) {
    const float v = (static_cast<float>(y) + 0.5f) / outH;
    for (std::uint32_t x = tile.x0; x < x1; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / outW;
      float blurred[4];
      taps(constants, u, v, blurred);
      StoreBlurred(arguments, constants, x, y, u, v, blurred);
    }
  }
}

void RunSmall(const KernelArguments& arguments, const KernelTile& tile) {
  const KernelTexture& input = arguments.textures[0];
  RunBlur(arguments, tile, [&](const BlurConstants& c, float u, float v, float* out) {
    const float sx = c.offset / static_cast<float>(c.inputSize[0]);
    const float sy = c.offset / static_cast<float>(c.inputSize[1]);
    const bool transparent = c.transparentOutside != 0;
    static constexpr int kTaps[9][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    static constexpr float kWeights[9] = {0.20f, 0.12f, 0.12f, 0.12f, 0.12f, 0.08f, 0.08f, 0.08f, 0.08f};
    for (int i = 0; i < 4; ++i) out[i] = 0.0f;
    for (int k = 0; k < 9; ++k) {
      float tap[4];
      BlurTap(input, u + static_cast<float>(kTaps[k][0]) * sx, v + static_cast<float>(kTaps[k][1]) * sy,
              transparent, tap);
      for (int i = 0; i < 4; ++i) out[i] += tap[i] * kWeights[k];
    }
  });
}

void RunKawase(const KernelArguments& arguments, const KernelTile& tile) {
  const KernelTexture& input = arguments.textures[0];
  RunBlur(arguments, tile, [&](const BlurConstants& c, float u, float v, float* out) {
    const float step = std::fmax(0.5f, c.offset);
    const float sx = step / static_cast<float>(c.inputSize[0]);
    const float sy = step / static_cast<float>(c.inputSize[1]);
    const bool transparent = c.transparentOutside != 0;
    float a[4], b[4], cc[4], d[4];
    BlurTap(input, u - sx, v - sy, transparent, a);
    BlurTap(input, u + sx, v - sy, transparent, b);
    BlurTap(input, u - sx, v + sy, transparent, cc);
    BlurTap(input, u + sx, v + sy, transparent, d);
    for (int i = 0; i < 4; ++i) out[i] = (a[i] + b[i] + cc[i] + d[i]) * 0.25f;
  });
}

}  // namespace

const KernelEntry& SmallGaussianBlurEntry() {
  static const KernelEntry entry{"smallGaussianBlur", &ValidateSmall, &RunSmall};
  return entry;
}

const KernelEntry& KawaseBlurEntry() {
  static const KernelEntry entry{"kawaseBlurPass", &ValidateKawase, &RunKawase};
  return entry;
}

}  // namespace shaders::compositor::detail
