#pragma once
// Texel reads and blended writes of the formats the UI kernels touch.
// Internal to the kernels.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "shaders/ui/half_float.h"
#include "shaders/ui/ui_program.h"

namespace shaders::ui {

inline std::uint32_t ToUnorm8(float v) {
  const float c = v > 0 ? (v < 1 ? v : 1.0f) : 0.0f;  // NaN gives 0
  return static_cast<std::uint32_t>(c * 255.0f + 0.5f);
}

// A texel as r, g, b, a in 0..1 (R8: the value in red, alpha 1).
inline void LoadRgba(const TextureView& t, std::uint32_t x, std::uint32_t y, float* out) {
  const std::uint8_t* row = static_cast<const std::uint8_t*>(t.pixels) + std::size_t(y) * t.rowBytes;
  switch (t.format) {
    case PixelFormat::BGRA8Unorm: {
      const std::uint8_t* p = row + std::size_t(x) * 4;
      out[0] = p[2] * (1.0f / 255.0f);
      out[1] = p[1] * (1.0f / 255.0f);
      out[2] = p[0] * (1.0f / 255.0f);
      out[3] = p[3] * (1.0f / 255.0f);
      return;
    }
    case PixelFormat::RGBA16Float: {
      std::uint16_t h[4];
      std::memcpy(h, row + std::size_t(x) * 8, 8);
      for (int i = 0; i < 4; ++i) out[i] = HalfToFloatInline(h[i]);
      return;
    }
    case PixelFormat::R8Unorm:
      out[0] = row[x] * (1.0f / 255.0f);
      out[1] = out[2] = 0;
      out[3] = 1;
      return;
  }
  out[0] = out[1] = out[2] = out[3] = 0;
}

// BGRA8 unorm: one 32-bit word, B G R A in memory.
struct Bgra8Target {
  using Texel = std::uint32_t;

  static Texel Pack(const float* rgba) {
    return ToUnorm8(rgba[2]) | (ToUnorm8(rgba[1]) << 8) | (ToUnorm8(rgba[0]) << 16) | (ToUnorm8(rgba[3]) << 24);
  }
  static void Unpack(Texel t, float* rgba) {
    rgba[0] = ((t >> 16) & 0xFF) * (1.0f / 255.0f);
    rgba[1] = ((t >> 8) & 0xFF) * (1.0f / 255.0f);
    rgba[2] = (t & 0xFF) * (1.0f / 255.0f);
    rgba[3] = (t >> 24) * (1.0f / 255.0f);
  }
  // Source alpha over on bytes: straight colour bytes and an alpha byte;
  // colour by a and 1 - a, alpha by 1 and 1 - a, rounded to nearest.
  [[gnu::always_inline]] static inline void Blend8(Texel& dst, std::uint32_t r8, std::uint32_t g8, std::uint32_t b8, std::uint32_t a8) {
    const std::uint32_t inv = 255 - a8;
    const std::uint32_t d = dst;
    auto mix = [a8, inv](std::uint32_t s, std::uint32_t dc) {
      const std::uint32_t x = s * a8 + dc * inv + 128;
      return (x + (x >> 8)) >> 8;
    };
    dst = mix(b8, d & 0xFF) | (mix(g8, (d >> 8) & 0xFF) << 8) | (mix(r8, (d >> 16) & 0xFF) << 16) |
          (mix(255, d >> 24) << 24);
  }
  [[gnu::always_inline]] static inline void BlendStraight(Texel& dst, float r, float g, float b, float a) {
    if (a >= 1.0f) {
      dst = ToUnorm8(b) | (ToUnorm8(g) << 8) | (ToUnorm8(r) << 16) | 0xFF000000u;
      return;
    }
    Blend8(dst, ToUnorm8(r), ToUnorm8(g), ToUnorm8(b), ToUnorm8(a));
  }
  // Premultiplied over: source by 1, destination by 1 - source alpha.
  static void BlendPremultiplied(Texel& dst, const float* src) {
    float d[4];
    Unpack(dst, d);
    const float k = 1 - src[3];
    const float out[4] = {src[0] + d[0] * k, src[1] + d[1] * k, src[2] + d[2] * k, src[3] + d[3] * k};
    dst = Pack(out);
  }
};

// RGBA16 float: four halves, R G B A in memory.
struct Rgba16fTarget {
  struct Texel {
    std::uint16_t h[4];
  };

  static Texel Pack(const float* rgba) {
    return Texel{{FloatToHalfInline(rgba[0]), FloatToHalfInline(rgba[1]), FloatToHalfInline(rgba[2]),
                  FloatToHalfInline(rgba[3])}};
  }
  static void Unpack(const Texel& t, float* rgba) {
    for (int i = 0; i < 4; ++i) rgba[i] = HalfToFloatInline(t.h[i]);
  }
  static void BlendStraight(Texel& dst, float r, float g, float b, float a) {
    float d[4];
    Unpack(dst, d);
    const float k = 1 - a;
    const float out[4] = {r * a + d[0] * k, g * a + d[1] * k, b * a + d[2] * k, a + d[3] * k};
    dst = Pack(out);
  }
};

}  // namespace shaders::ui
