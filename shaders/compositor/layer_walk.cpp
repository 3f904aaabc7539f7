// The layer read and the walk over one fused segment as the layer kernels
// call them.

#include "shaders/compositor/layer_walk.h"

#include <cmath>

#include "shaders/compositor/texel_io.h"

namespace shaders::compositor {
namespace {

// Bilinear read at texel-space (sx, sy), edges clamped.
void SampleBilinear(const KernelTexture& t, float sx, float sy, float* out) {
  const float fx = std::floor(sx), fy = std::floor(sy);
  const float wx = sx - fx, wy = sy - fy;
  const auto index = [](float v, std::uint32_t size) -> std::uint32_t {
    if (!(v > 0.0f)) return 0;
    const float last = static_cast<float>(size - 1);
    return static_cast<std::uint32_t>(v < last ? v : last);
  };
  const std::uint32_t x0 = index(fx, t.width), x1 = index(fx + 1.0f, t.width);
  const std::uint32_t y0 = index(fy, t.height), y1 = index(fy + 1.0f, t.height);
  float a[4], b[4], c[4], d[4];
  detail::LoadTexel(t, x0, y0, a);
  detail::LoadTexel(t, x1, y0, b);
  detail::LoadTexel(t, x0, y1, c);
  detail::LoadTexel(t, x1, y1, d);
  const auto lerp = [](float p, float q, float w) { return w == 0.0f ? p : p * (1.0f - w) + q * w; };
  for (int i = 0; i < 4; ++i) out[i] = lerp(lerp(a[i], b[i], wx), lerp(c[i], d[i], wx), wy);
}

template <MathMode M>
Float4 Decode(const float* read, const LayerConstants& c) {
  float a = c.ignoreSourceAlpha != 0 ? 1.0f : read[3];
  float rgb[3] = {read[0], read[1], read[2]};
  if (c.sourcePremultiplied != 0 && a > 0.00001f) {
    for (float& v : rgb) v /= a;
  }
  if (c.sourceTransfer == 3) return {rgb[0] * a, rgb[1] * a, rgb[2] * a, a};
  for (float& v : rgb) v = TransferToLinear<M>(ClampUnit(v), c.sourceTransfer);
  PrimariesToWorking(rgb, c.sourcePrimaries);
  a = ClampUnit(a);
  return {FloorZero(rgb[0]) * a, FloorZero(rgb[1]) * a, FloorZero(rgb[2]) * a, a};
}

template <MathMode M>
Float4 ReadDecoded(const KernelTexture& t, Float2 uv, const LayerConstants& c) {
  float read[4];
  SampleBilinear(t, uv.x * static_cast<float>(t.width) - 0.5f, uv.y * static_cast<float>(t.height) - 0.5f, read);
  return Decode<M>(read, c);
}

template <MathMode M>
Float4 Read(const LayerWalkInputs& in, Float2 uv, bool transparentOutside) {
  const LayerConstants& c = *in.constants;
  if (c.solidLayer != 0) {
    float colour[4] = {ClampUnit(c.solidColor[0]), ClampUnit(c.solidColor[1]), ClampUnit(c.solidColor[2]),
                       ClampUnit(c.solidColor[3])};
    LayerConstants straight = c;
    straight.sourcePremultiplied = 0;
    straight.ignoreSourceAlpha = 0;
    return Decode<M>(colour, straight);
  }
  if (transparentOutside && !(uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f)) return {};
  uv = {ClampUnit(uv.x), ClampUnit(uv.y)};
  if (in.source == nullptr || !detail::Usable(*in.source)) return {};
  Float4 value = ReadDecoded<M>(*in.source, uv, c);
  if (c.frameBlend != 0 && in.adjacent != nullptr && detail::Usable(*in.adjacent)) {
    const Float4 other = ReadDecoded<M>(*in.adjacent, uv, c);
    const float w = ClampUnit(c.frameBlendWeight);
    value = {value.r + (other.r - value.r) * w, value.g + (other.g - value.g) * w,
             value.b + (other.b - value.b) * w, value.a + (other.a - value.a) * w};
  }
  return value;
}

}  // namespace

float SampleRedLinear(const KernelTexture& texture, Float2 uv) {
  float read[4];
  SampleBilinear(texture, ClampUnit(uv.x) * static_cast<float>(texture.width) - 0.5f,
                 ClampUnit(uv.y) * static_cast<float>(texture.height) - 0.5f, read);
  return read[0];
}

Float4 ReadLayerLinear(const LayerWalkInputs& inputs, Float2 uv, bool transparentOutside, MathMode mode) {
  return mode == MathMode::kPrecise ? Read<MathMode::kPrecise>(inputs, uv, transparentOutside)
                                    : Read<MathMode::kFast>(inputs, uv, transparentOutside);
}

// The effect walk proper comes with the effect library; until then every
// record passes the layer's picture through.
Float4 WalkLayerEffects(const LayerWalkInputs& inputs, Float2 uv, bool /*backdropOnly*/, MathMode mode) {
  return ReadLayerLinear(inputs, uv, true, mode);
}

}  // namespace shaders::compositor
