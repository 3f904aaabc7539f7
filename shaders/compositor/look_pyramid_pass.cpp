// "lookPyramidPass" and the layer read its first level runs.

#include "shaders/compositor/look_pyramid_pass.h"

#include <cmath>
#include <string>

#include "shaders/compositor/blur_sampler.h"
#include "shaders/compositor/pass_kernel_entries.h"

namespace shaders::compositor {
namespace {

// The raw read of the source: bilinear at full resolution for a progressive
// source, or the two nearest rows of the chosen field mixed.
void ReadSource(const LayerConstants& k, const KernelTexture& t, float u, float v, float* out) {
  u = ClampUnit(u);
  v = ClampUnit(v);
  if (k.sourceFieldOrder == 0) {
    detail::SampleLinear(t, u, v, out);
    return;
  }
  const float parity = k.sourceFieldOrder == 1 ? 0.0f : 1.0f;
  const float height = static_cast<float>(t.height);
  const float y = v * height - 0.5f;
  const float first = std::floor((y - parity) / 2.0f) * 2.0f + parity;
  const float sx = u * static_cast<float>(t.width) - 0.5f;
  float a[4], b[4];
  detail::SampleTexelSpace(t, sx, first, a);
  detail::SampleTexelSpace(t, sx, first + 2.0f, b);
  const float w = ClampUnit((y - first) / 2.0f);
  for (int i = 0; i < 4; ++i) out[i] = detail::LerpSafe(a[i], b[i], w);
}

template <MathMode M>
void Decode(const LayerConstants& k, float* texel) {
  if (k.ignoreSourceAlpha != 0) texel[3] = 1.0f;
  const float alpha = texel[3];
  float rgb[3] = {texel[0], texel[1], texel[2]};
  if (k.sourcePremultiplied != 0 && alpha > 0.00001f) {
    for (float& c : rgb) c /= alpha;
  }
  if (k.sourceTransfer == 3) {
    for (int i = 0; i < 3; ++i) texel[i] = rgb[i] * alpha;
    return;
  }
  for (float& c : rgb) c = TransferToLinear<M>(ClampUnit(c), k.sourceTransfer);
  PrimariesToWorking(rgb, k.sourcePrimaries);
  const float clamped = ClampUnit(alpha);
  for (int i = 0; i < 3; ++i) texel[i] = FloorZero(rgb[i]) * clamped;
  texel[3] = clamped;
}

}  // namespace

template <MathMode M>
Float4 PyramidLayerRead(const LayerConstants& k, const KernelTexture& source, const KernelTexture* adjacent, float u,
                        float v) {
  float texel[4];
  if (k.solidLayer != 0) {
    for (int i = 0; i < 4; ++i) texel[i] = ClampUnit(k.solidColor[i]);
    float rgb[3];
    for (int i = 0; i < 3; ++i) rgb[i] = TransferToLinear<M>(texel[i], k.sourceTransfer);
    PrimariesToWorking(rgb, k.sourcePrimaries);
    return {FloorZero(rgb[0]) * texel[3], FloorZero(rgb[1]) * texel[3], FloorZero(rgb[2]) * texel[3], texel[3]};
  }
  ReadSource(k, source, u, v, texel);
  Decode<M>(k, texel);
  if (k.frameBlend != 0 && adjacent != nullptr && detail::Usable(*adjacent)) {
    float other[4];
    ReadSource(k, *adjacent, u, v, other);
    Decode<M>(k, other);
    const float w = ClampUnit(k.frameBlendWeight);
    for (int i = 0; i < 4; ++i) texel[i] = detail::MixExact(texel[i], other[i], w);
  }
  return {texel[0], texel[1], texel[2], texel[3]};
}

template Float4 PyramidLayerRead<MathMode::kFast>(const LayerConstants&, const KernelTexture&, const KernelTexture*,
                                                  float, float);
template Float4 PyramidLayerRead<MathMode::kPrecise>(const LayerConstants&, const KernelTexture&,
                                                     const KernelTexture*, float, float);

Float4 OpticalExtract(Float4 pixel, float threshold) {
  const float a = pixel.a;
  float luma = 0.0f;
  if (a > 0.00001f) luma = (pixel.r * 0.2126f + pixel.g * 0.7152f + pixel.b * 0.0722f) / a;
  const float soft = 0.08f;
  float c = FloorZero(luma - threshold);
  float ramp = luma - threshold + soft;
  ramp = ramp > 0.0f ? (ramp < 2.0f * soft ? ramp : 2.0f * soft) : 0.0f;
  c = std::fmax(c, ramp * ramp / (4.0f * soft));
  const float scale = c / std::fmax(luma, 0.0001f);
  return {pixel.r * scale, pixel.g * scale, pixel.b * scale, 1.0f};
}

namespace detail {
namespace {

bool Validate(const KernelArguments& arguments, std::string* error) {
  if (!Usable(arguments.textures[0]) || !Usable(arguments.textures[2])) {
    *error = "lookPyramidPass needs an input and an output texture.";
    return false;
  }
  if (KernelConstants<LayerConstants>(arguments, 0) == nullptr ||
      KernelConstants<LookPyramidConstants>(arguments, 1) == nullptr) {
    *error = "lookPyramidPass needs its layer and pyramid constants.";
    return false;
  }
  return true;
}

template <MathMode M>
void Run(const KernelArguments& arguments, const KernelTile& tile) {
  const KernelTexture& input = arguments.textures[0];
  const KernelTexture& adjacent = arguments.textures[1];
  const KernelTexture& output = arguments.textures[2];
  const LayerConstants& layer = *KernelConstants<LayerConstants>(arguments, 0);
  const LookPyramidConstants& k = *KernelConstants<LookPyramidConstants>(arguments, 1);
  std::uint32_t x1, y1;
  if (!ClipTile(tile, output.width, output.height, &x1, &y1)) return;
  const float tapU = 0.5f / static_cast<float>(k.inputSize[0]);
  const float tapV = 0.5f / static_cast<float>(k.inputSize[1]);
  const bool optical = k.opticalThresholdPlusOne > 0.0f;
  const float threshold = k.opticalThresholdPlusOne - 1.0f;
  const float outW = static_cast<float>(output.width), outH = static_cast<float>(output.height);
  for (std::uint32_t y = tile.y0; y < y1; ++y) {
    const float v = (static_cast<float>(y) + 0.5f) / outH;
    for (std::uint32_t x = tile.x0; x < x1; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / outW;
      const float taps[4][2] = {{u - tapU, v - tapV}, {u + tapU, v - tapV}, {u - tapU, v + tapV}, {u + tapU, v + tapV}};
      float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      for (const auto& t : taps) {
        Float4 read;
        if (k.decode != 0) {
          read = PyramidLayerRead<M>(layer, input, &adjacent, t[0], t[1]);
        } else {
          float texel[4];
          SampleLinear(input, t[0], t[1], texel);
          read = {texel[0], texel[1], texel[2], texel[3]};
        }
        if (optical) read = OpticalExtract(read, threshold);
        sum[0] += read.r;
        sum[1] += read.g;
        sum[2] += read.b;
        sum[3] += read.a;
      }
      for (float& s : sum) s *= 0.25f;
      StoreTexel(output, x, y, sum);
    }
  }
}

}  // namespace

const KernelEntry& LookPyramidEntry(MathMode mode) {
  static const KernelEntry fast{"lookPyramidPass", &Validate, &Run<MathMode::kFast>};
  static const KernelEntry precise{"lookPyramidPass", &Validate, &Run<MathMode::kPrecise>};
  return mode == MathMode::kPrecise ? precise : fast;
}

}  // namespace detail
}  // namespace shaders::compositor
