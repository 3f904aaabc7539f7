// "presentComposite": encodes the working surface into the output surface,
// sampling it at each output pixel centre (linear, clamp to edge).

#include <cmath>
#include <string>

#include "shaders/compositor/kernel_entries.h"
#include "shaders/compositor/texel_io.h"

namespace shaders::compositor::detail {
namespace {

bool Validate(const KernelArguments& arguments, std::string* error) {
  if (!Usable(arguments.textures[0]) || !Usable(arguments.textures[1])) {
    *error = "presentComposite needs a working surface and an output texture.";
    return false;
  }
  if (KernelConstants<PresentConstants>(arguments, 0) == nullptr) {
    *error = "presentComposite needs its present constants.";
    return false;
  }
  return true;
}

// Bilinear read at texel-space (sx, sy), edges clamped. Positions snap to
// 1/256 of a texel, the sub-texel precision of a hardware sampler, so that a
// pixel centre that lands on a texel centre up to rounding reads that texel.
inline void SampleLinear(const KernelTexture& t, float sx, float sy, float* out) {
  sx = std::nearbyint(sx * 256.0f) / 256.0f;
  sy = std::nearbyint(sy * 256.0f) / 256.0f;
  const float fx = std::floor(sx), fy = std::floor(sy);
  const float wx = sx - fx, wy = sy - fy;
  const auto clampIndex = [](float v, std::uint32_t size) -> std::uint32_t {
    if (!(v > 0.0f)) return 0;
    const float last = static_cast<float>(size - 1);
    return static_cast<std::uint32_t>(v < last ? v : last);
  };
  const std::uint32_t x0 = clampIndex(fx, t.width), x1 = clampIndex(fx + 1.0f, t.width);
  const std::uint32_t y0 = clampIndex(fy, t.height), y1 = clampIndex(fy + 1.0f, t.height);
  float a[4], b[4], c[4], d[4];
  LoadTexel(t, x0, y0, a);
  LoadTexel(t, x1, y0, b);
  LoadTexel(t, x0, y1, c);
  LoadTexel(t, x1, y1, d);
  // A neighbour of weight 0 is left out, so a NaN or infinity beside the
  // sample point cannot leak into it through 0 x NaN.
  const auto lerp = [](float p, float q, float w) { return w == 0.0f ? p : p * (1.0f - w) + q * w; };
  for (int i = 0; i < 4; ++i) out[i] = lerp(lerp(a[i], b[i], wx), lerp(c[i], d[i], wx), wy);
}

template <MathMode M>
void Run(const KernelArguments& arguments, const KernelTile& tile) {
  const KernelTexture& working = arguments.textures[0];
  const KernelTexture& output = arguments.textures[1];
  const PresentConstants& constants = *KernelConstants<PresentConstants>(arguments, 0);
  const std::uint32_t width = constants.outputSize[0], height = constants.outputSize[1];
  std::uint32_t x1 = tile.x1 < output.width ? tile.x1 : output.width;
  std::uint32_t y1 = tile.y1 < output.height ? tile.y1 : output.height;
  if (x1 > width) x1 = width;
  if (y1 > height) y1 = height;
  // At equal sizes the pixel centre falls on a texel centre: the linear
  // sample is that texel.
  const bool direct = working.width == width && working.height == height;
  const float sourceW = static_cast<float>(working.width), sourceH = static_cast<float>(working.height);
  const float outW = static_cast<float>(width), outH = static_cast<float>(height);
  if (direct) {
    // Rows are loaded, presented and stored a run at a time.
    constexpr std::uint32_t kRun = 64;
    float row[4 * kRun];
    for (std::uint32_t y = tile.y0; y < y1; ++y) {
      for (std::uint32_t x = tile.x0; x < x1; x += kRun) {
        const std::uint32_t count = x1 - x < kRun ? x1 - x : kRun;
        LoadTexelRow(working, x, y, count, row);
        PresentRow<M>(row, x, y, count, constants, row);
        StoreTexelRow(output, x, y, count, row);
      }
    }
    return;
  }
  const float* table = PresentEncodeHalfTable(M, constants.outputTransfer);
  for (std::uint32_t y = tile.y0; y < y1; ++y) {
    for (std::uint32_t x = tile.x0; x < x1; ++x) {
      // Normalised coordinates of the pixel centre, as the sampler takes them.
      const float u = (static_cast<float>(x) + 0.5f) / outW, v = (static_cast<float>(y) + 0.5f) / outH;
      float value[4];
      SampleLinear(working, u * sourceW - 0.5f, v * sourceH - 0.5f, value);
      float presented[4];
      PresentPixel<M>(value, static_cast<float>(x), static_cast<float>(y), constants, presented, table);
      StoreTexel(output, x, y, presented);
    }
  }
}

}  // namespace

const KernelEntry& PresentCompositeEntry(MathMode mode) {
  static const KernelEntry fast{"presentComposite", &Validate, &Run<MathMode::kFast>};
  static const KernelEntry precise{"presentComposite", &Validate, &Run<MathMode::kPrecise>};
  return mode == MathMode::kPrecise ? precise : fast;
}

}  // namespace shaders::compositor::detail
