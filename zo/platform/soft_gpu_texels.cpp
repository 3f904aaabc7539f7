#include "zo/platform/soft_gpu_texels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zo/platform/soft_gpu_resources.h"

namespace zo::platform {
namespace {

float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

uint8_t ToUnorm8(float value) { return static_cast<uint8_t>(std::lround(Clamp01(value) * 255.0f)); }

uint32_t ToUnorm(float value, uint32_t maximum) {
  return static_cast<uint32_t>(std::lround(Clamp01(value) * static_cast<float>(maximum)));
}

float Factor(SoftGpuBlendFactor factor, float sourceChannel, float destinationChannel, float sourceAlpha,
             float destinationAlpha) {
  switch (factor) {
    case SoftGpuBlendFactor::kZero:
      return 0.0f;
    case SoftGpuBlendFactor::kOne:
      return 1.0f;
    case SoftGpuBlendFactor::kSourceColor:
      return sourceChannel;
    case SoftGpuBlendFactor::kOneMinusSourceColor:
      return 1.0f - sourceChannel;
    case SoftGpuBlendFactor::kSourceAlpha:
      return sourceAlpha;
    case SoftGpuBlendFactor::kOneMinusSourceAlpha:
      return 1.0f - sourceAlpha;
    case SoftGpuBlendFactor::kDestinationColor:
      return destinationChannel;
    case SoftGpuBlendFactor::kOneMinusDestinationColor:
      return 1.0f - destinationChannel;
    case SoftGpuBlendFactor::kDestinationAlpha:
      return destinationAlpha;
    case SoftGpuBlendFactor::kOneMinusDestinationAlpha:
      return 1.0f - destinationAlpha;
  }
  return 0.0f;
}

float Combine(SoftGpuBlendOperation operation, float source, float destination) {
  switch (operation) {
    case SoftGpuBlendOperation::kAdd:
      return source + destination;
    case SoftGpuBlendOperation::kSubtract:
      return source - destination;
    case SoftGpuBlendOperation::kReverseSubtract:
      return destination - source;
    case SoftGpuBlendOperation::kMin:
      return std::min(source, destination);
    case SoftGpuBlendOperation::kMax:
      return std::max(source, destination);
  }
  return source;
}

uint32_t Address(int index, uint32_t size, SoftGpuAddressMode mode) {
  const int n = static_cast<int>(size);
  if (mode == SoftGpuAddressMode::kRepeat) return static_cast<uint32_t>(((index % n) + n) % n);
  return static_cast<uint32_t>(std::clamp(index, 0, n - 1));
}

}  // namespace

float SoftGpuHalfToFloat(uint16_t half) {
  const uint32_t sign = uint32_t{half & 0x8000u} << 16;
  const uint32_t exponent = (half >> 10) & 0x1f;
  uint32_t mantissa = half & 0x3ffu;
  uint32_t bits;
  if (exponent == 0) {
    if (mantissa == 0) {
      bits = sign;
    } else {  // subnormal: normalise
      int shift = 0;
      while ((mantissa & 0x400u) == 0) {
        mantissa <<= 1;
        ++shift;
      }
      mantissa &= 0x3ffu;
      bits = sign | (static_cast<uint32_t>(127 - 15 + 1 - shift) << 23) | (mantissa << 13);
    }
  } else if (exponent == 31) {
    bits = sign | 0x7f800000u | (mantissa << 13);
  } else {
    bits = sign | ((exponent + 127 - 15) << 23) | (mantissa << 13);
  }
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

uint16_t SoftGpuFloatToHalf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
  const uint32_t absolute = bits & 0x7fffffffu;
  if (absolute >= 0x7f800000u) {  // infinity or NaN
    return static_cast<uint16_t>(sign | 0x7c00u | (absolute > 0x7f800000u ? 0x200u : 0u));
  }
  if (absolute >= 0x477ff000u) return static_cast<uint16_t>(sign | 0x7c00u);  // overflows to infinity
  if (absolute < 0x38800000u) {                                               // subnormal or zero
    if (absolute < 0x33000000u) return sign;
    const uint32_t exponent = absolute >> 23;
    const uint32_t mantissa = (absolute & 0x7fffffu) | 0x800000u;
    const uint32_t shift = 126 - exponent;  // 14 + (112 - exponent)
    uint32_t result = mantissa >> shift;
    const uint32_t remainder = mantissa & ((1u << shift) - 1);
    const uint32_t halfway = 1u << (shift - 1);
    if (remainder > halfway || (remainder == halfway && (result & 1u))) ++result;
    return static_cast<uint16_t>(sign | result);
  }
  uint32_t result = ((absolute - 0x38000000u) >> 13);
  const uint32_t remainder = absolute & 0x1fffu;
  if (remainder > 0x1000u || (remainder == 0x1000u && (result & 1u))) ++result;
  return static_cast<uint16_t>(sign | result);
}

SoftGpuColor SoftGpuDecodeTexel(SoftGpuPixelFormat format, const uint8_t* texel) {
  constexpr float k255 = 1.0f / 255.0f;
  switch (format) {
    case SoftGpuPixelFormat::kR8Unorm:
      return {texel[0] * k255, 0.0f, 0.0f, 1.0f};
    case SoftGpuPixelFormat::kRgba8Unorm:
      return {texel[0] * k255, texel[1] * k255, texel[2] * k255, texel[3] * k255};
    case SoftGpuPixelFormat::kBgra8Unorm:
      return {texel[2] * k255, texel[1] * k255, texel[0] * k255, texel[3] * k255};
    case SoftGpuPixelFormat::kBgr10A2Unorm: {
      uint32_t word;
      std::memcpy(&word, texel, sizeof word);
      return {((word >> 20) & 0x3ffu) / 1023.0f, ((word >> 10) & 0x3ffu) / 1023.0f, (word & 0x3ffu) / 1023.0f,
              (word >> 30) / 3.0f};
    }
    case SoftGpuPixelFormat::kRgba16Float: {
      uint16_t halves[4];
      std::memcpy(halves, texel, sizeof halves);
      return {SoftGpuHalfToFloat(halves[0]), SoftGpuHalfToFloat(halves[1]), SoftGpuHalfToFloat(halves[2]),
              SoftGpuHalfToFloat(halves[3])};
    }
    case SoftGpuPixelFormat::kRgba32Float: {
      SoftGpuColor color;
      std::memcpy(color.data(), texel, sizeof(float) * 4);
      return color;
    }
    case SoftGpuPixelFormat::kInvalid:
      break;
  }
  return {0.0f, 0.0f, 0.0f, 0.0f};
}

void SoftGpuEncodeTexel(SoftGpuPixelFormat format, const SoftGpuColor& color, uint8_t* texel) {
  switch (format) {
    case SoftGpuPixelFormat::kR8Unorm:
      texel[0] = ToUnorm8(color[0]);
      return;
    case SoftGpuPixelFormat::kRgba8Unorm:
      for (int i = 0; i < 4; ++i) texel[i] = ToUnorm8(color[i]);
      return;
    case SoftGpuPixelFormat::kBgra8Unorm:
      texel[0] = ToUnorm8(color[2]);
      texel[1] = ToUnorm8(color[1]);
      texel[2] = ToUnorm8(color[0]);
      texel[3] = ToUnorm8(color[3]);
      return;
    case SoftGpuPixelFormat::kBgr10A2Unorm: {
      const uint32_t word = ToUnorm(color[2], 1023) | (ToUnorm(color[1], 1023) << 10) |
                            (ToUnorm(color[0], 1023) << 20) | (ToUnorm(color[3], 3) << 30);
      std::memcpy(texel, &word, sizeof word);
      return;
    }
    case SoftGpuPixelFormat::kRgba16Float: {
      const uint16_t halves[4] = {SoftGpuFloatToHalf(color[0]), SoftGpuFloatToHalf(color[1]),
                                  SoftGpuFloatToHalf(color[2]), SoftGpuFloatToHalf(color[3])};
      std::memcpy(texel, halves, sizeof halves);
      return;
    }
    case SoftGpuPixelFormat::kRgba32Float:
      std::memcpy(texel, color.data(), sizeof(float) * 4);
      return;
    case SoftGpuPixelFormat::kInvalid:
      return;
  }
}

SoftGpuColor SoftGpuLoadTexel(const SoftGpuTexture& texture, uint32_t x, uint32_t y) {
  return SoftGpuDecodeTexel(texture.PixelFormat(),
                            texture.Texels() + size_t{y} * texture.RowPitch() + size_t{x} * texture.BytesPerPixel());
}

void SoftGpuStoreTexel(SoftGpuTexture& texture, uint32_t x, uint32_t y, const SoftGpuColor& color) {
  SoftGpuEncodeTexel(texture.PixelFormat(), color,
                     texture.Texels() + size_t{y} * texture.RowPitch() + size_t{x} * texture.BytesPerPixel());
}

SoftGpuColor SoftGpuBlend(const SoftGpuBlendState& blend, const SoftGpuColor& source,
                          const SoftGpuColor& destination) {
  if (!blend.enabled) return source;
  SoftGpuColor out;
  const float sa = source[3];
  const float da = destination[3];
  for (int i = 0; i < 3; ++i) {
    const float s = source[i] * Factor(blend.sourceRgb, source[i], destination[i], sa, da);
    const float d = destination[i] * Factor(blend.destinationRgb, source[i], destination[i], sa, da);
    out[i] = Combine(blend.rgbOperation, s, d);
  }
  const float s = sa * Factor(blend.sourceAlpha, sa, da, sa, da);
  const float d = da * Factor(blend.destinationAlpha, sa, da, sa, da);
  out[3] = Combine(blend.alphaOperation, s, d);
  return out;
}

SoftGpuColor SoftGpuSample(const SoftGpuTexture& texture, const SoftGpuSamplerDescriptor& sampler, float u,
                           float v) {
  const uint32_t w = texture.Width();
  const uint32_t h = texture.Height();
  const float x = u * static_cast<float>(w);
  const float y = v * static_cast<float>(h);
  if (sampler.magFilter == SoftGpuSamplerFilter::kNearest) {
    return SoftGpuLoadTexel(texture, Address(static_cast<int>(std::floor(x)), w, sampler.addressU),
                            Address(static_cast<int>(std::floor(y)), h, sampler.addressV));
  }
  const float fx = x - 0.5f;
  const float fy = y - 0.5f;
  const int x0 = static_cast<int>(std::floor(fx));
  const int y0 = static_cast<int>(std::floor(fy));
  const float tx = fx - static_cast<float>(x0);
  const float ty = fy - static_cast<float>(y0);
  const uint32_t ax = Address(x0, w, sampler.addressU);
  const uint32_t bx = Address(x0 + 1, w, sampler.addressU);
  const uint32_t ay = Address(y0, h, sampler.addressV);
  const uint32_t by = Address(y0 + 1, h, sampler.addressV);
  const SoftGpuColor c00 = SoftGpuLoadTexel(texture, ax, ay);
  const SoftGpuColor c10 = SoftGpuLoadTexel(texture, bx, ay);
  const SoftGpuColor c01 = SoftGpuLoadTexel(texture, ax, by);
  const SoftGpuColor c11 = SoftGpuLoadTexel(texture, bx, by);
  SoftGpuColor out;
  for (int i = 0; i < 4; ++i) {
    const float top = c00[i] + (c10[i] - c00[i]) * tx;
    const float bottom = c01[i] + (c11[i] - c01[i]) * tx;
    out[i] = top + (bottom - top) * ty;
  }
  return out;
}

}  // namespace zo::platform
