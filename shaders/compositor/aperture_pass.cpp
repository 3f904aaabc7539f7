// "apertureLayerPass": the bars of Aperture over the layer drawn alone.

#include <cmath>
#include <string>

#include "shaders/compositor/blur_sampler.h"
#include "shaders/compositor/pass_kernel_entries.h"
#include "shaders/compositor/stylised_constants.h"

namespace shaders::compositor::detail {
namespace {

bool Validate(const KernelArguments& arguments, std::string* error) {
  if (!Usable(arguments.textures[0]) || !Usable(arguments.textures[1])) {
    *error = "apertureLayerPass needs an input and an output texture.";
    return false;
  }
  if (KernelConstants<ApertureConstants>(arguments, 0) == nullptr) {
    *error = "apertureLayerPass needs its constants.";
    return false;
  }
  return true;
}

// Share of a pixel at p covered by a bar edge of width w: the exact box
// area, blended toward its smoothstep shape once the edge is wider than a
// pixel.
inline float EdgeCover(float overlap, float w) {
  const float f = overlap / w;
  const float shaped = f * f * (3.0f - 2.0f * f);
  return f + (shaped - f) * ClampUnit(w - 1.0f);
}

inline float Clamp(float v, float lo, float hi) { return v > lo ? (v < hi ? v : hi) : lo; }

template <MathMode M>
void Run(const KernelArguments& arguments, const KernelTile& tile) {
  const KernelTexture& input = arguments.textures[0];
  const KernelTexture& output = arguments.textures[1];
  const ApertureConstants& k = *KernelConstants<ApertureConstants>(arguments, 0);
  const std::uint32_t width = k.outputSize[0], height = k.outputSize[1];
  std::uint32_t x1, y1;
  if (!ClipTile(tile, output.width < width ? output.width : width, output.height < height ? output.height : height,
                &x1, &y1)) {
    return;
  }
  const std::uint32_t code = static_cast<std::uint32_t>(Clamp(k.params0[0] + 0.5f, 0.0f, 7.0f));
  const std::uint32_t shape = code & 3u;
  const bool cut = (code & 4u) != 0;
  const float aspect = k.params0[1] > 0.001f ? k.params0[1] : 0.001f;
  const float amount = ClampUnit(k.params0[2] / 100.0f);
  const float softness = ClampUnit(k.params0[3] / 100.0f);
  const float centre = ClampUnit(k.params1[0] / 100.0f);
  const float mix = ClampUnit(k.mix);
  const bool vertical = shape == 0 || shape == 2;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float axis = vertical ? h : w;
  float low, high;
  if (shape < 2) {
    const float closed = shape == 0 ? std::fmin(h, w / aspect) : std::fmin(w, h * aspect);
    const float bar = amount * (axis - closed) / 2.0f;
    low = bar;
    high = axis - bar;
  } else {
    const float c = centre * axis;
    low = c * (1.0f - amount);
    high = c + amount * (axis - c);
  }
  const float feather = softness * kApertureSoftnessSpan * axis;
  const float lowWidth = std::fmax(1.0f, std::fmin(feather, 2.0f * FloorZero(low)));
  const float highWidth = std::fmax(1.0f, std::fmin(feather, 2.0f * FloorZero(axis - high)));
  float bar[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  if (!cut) {
    for (int i = 0; i < 3; ++i) bar[i] = TransferToLinear<M>(ClampUnit(k.params1[1 + i]), 0);
    bar[3] = 1.0f;
  }
  for (std::uint32_t y = tile.y0; y < y1; ++y) {
    for (std::uint32_t x = tile.x0; x < x1; ++x) {
      float picture[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      if (x < input.width && y < input.height) LoadTexel(input, x, y, picture);
      const float p = static_cast<float>(vertical ? y : x) + 0.5f;
      const float lowCover = EdgeCover(Clamp(low - p + lowWidth / 2.0f, 0.0f, lowWidth), lowWidth);
      const float highCover = EdgeCover(Clamp(p - high + highWidth / 2.0f, 0.0f, highWidth), highWidth);
      const float coverage = ClampUnit(1.0f - lowCover - highCover);
      float treated[4], out[4];
      for (int i = 0; i < 4; ++i) {
        treated[i] = coverage >= 1.0f ? picture[i] : bar[i] + (picture[i] - bar[i]) * coverage;
        out[i] = mix >= 1.0f ? treated[i] : MixExact(picture[i], treated[i], mix);
      }
      StoreTexel(output, x, y, out);
    }
  }
}

}  // namespace

const KernelEntry& ApertureLayerEntry(MathMode mode) {
  static const KernelEntry fast{"apertureLayerPass", &Validate, &Run<MathMode::kFast>};
  static const KernelEntry precise{"apertureLayerPass", &Validate, &Run<MathMode::kPrecise>};
  return mode == MathMode::kPrecise ? precise : fast;
}

}  // namespace shaders::compositor::detail
