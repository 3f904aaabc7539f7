#pragma once
// Texel loads and stores of the formats compositor kernels touch. Internal to
// the kernels. Stores clamp normalised formats to 0..1 (NaN to 0) and round to
// nearest; RGBA16 float holds real half floats.

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "shaders/compositor/color_math.h"
#include "shaders/compositor/kernel_library.h"
#include "shaders/ui/half_float.h"

namespace shaders::compositor::detail {

using Format = zo::platform::SoftGpuPixelFormat;

/// lround(ClampUnit(v) * maximum), without the library call: the scaled
/// value lies in 0..maximum, where the fraction is exact.
inline std::uint32_t UnormCode(float v, float maximum) {
  const float x = ClampUnit(v) * maximum;
  std::uint32_t code = static_cast<std::uint32_t>(x);
  if (x - static_cast<float>(code) >= 0.5f) ++code;
  return code;
}

/// Bytes per texel of the formats kernels read or write; 0 for others.
inline std::uint32_t TexelBytes(Format format) {
  switch (format) {
    case Format::kRgba16Float:
      return 8;
    case Format::kRgba32Float:
      return 16;
    case Format::kBgra8Unorm:
    case Format::kRgba8Unorm:
    case Format::kBgr10A2Unorm:
      return 4;
    default:
      return 0;
  }
}

/// True when the texture is present, of a format kernels know and its rows
/// are long enough for its width.
inline bool Usable(const KernelTexture& t) {
  const std::uint32_t bytes = TexelBytes(t.format);
  return !t.Empty() && bytes != 0 && t.rowBytes >= std::size_t{t.width} * bytes;
}

inline void LoadTexel(const KernelTexture& t, std::uint32_t x, std::uint32_t y, float* out) {
  const std::uint8_t* p = t.texels + std::size_t{y} * t.rowBytes;
  switch (t.format) {
    case Format::kRgba16Float: {
      std::uint16_t h[4];
      std::memcpy(h, p + std::size_t{x} * 8, 8);
      for (int i = 0; i < 4; ++i) out[i] = shaders::ui::HalfToFloatInline(h[i]);
      return;
    }
    case Format::kRgba32Float:
      std::memcpy(out, p + std::size_t{x} * 16, 16);
      return;
    case Format::kBgra8Unorm:
      p += std::size_t{x} * 4;
      out[0] = p[2] / 255.0f;
      out[1] = p[1] / 255.0f;
      out[2] = p[0] / 255.0f;
      out[3] = p[3] / 255.0f;
      return;
    case Format::kRgba8Unorm:
      p += std::size_t{x} * 4;
      for (int i = 0; i < 4; ++i) out[i] = p[i] / 255.0f;
      return;
    case Format::kBgr10A2Unorm: {
      std::uint32_t w;
      std::memcpy(&w, p + std::size_t{x} * 4, 4);
      out[0] = ((w >> 20) & 0x3ffu) / 1023.0f;
      out[1] = ((w >> 10) & 0x3ffu) / 1023.0f;
      out[2] = (w & 0x3ffu) / 1023.0f;
      out[3] = (w >> 30) / 3.0f;
      return;
    }
    default:
      out[0] = out[1] = out[2] = out[3] = 0.0f;
  }
}

inline void StoreTexel(const KernelTexture& t, std::uint32_t x, std::uint32_t y, const float* in) {
  std::uint8_t* p = t.texels + std::size_t{y} * t.rowBytes;
  switch (t.format) {
    case Format::kRgba16Float: {
      const std::uint16_t h[4] = {shaders::ui::FloatToHalfInline(in[0]), shaders::ui::FloatToHalfInline(in[1]),
                                  shaders::ui::FloatToHalfInline(in[2]), shaders::ui::FloatToHalfInline(in[3])};
      std::memcpy(p + std::size_t{x} * 8, h, 8);
      return;
    }
    case Format::kRgba32Float:
      std::memcpy(p + std::size_t{x} * 16, in, 16);
      return;
    case Format::kBgra8Unorm:
      p += std::size_t{x} * 4;
      p[0] = static_cast<std::uint8_t>(UnormCode(in[2], 255.0f));
      p[1] = static_cast<std::uint8_t>(UnormCode(in[1], 255.0f));
      p[2] = static_cast<std::uint8_t>(UnormCode(in[0], 255.0f));
      p[3] = static_cast<std::uint8_t>(UnormCode(in[3], 255.0f));
      return;
    case Format::kRgba8Unorm:
      p += std::size_t{x} * 4;
      for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(UnormCode(in[i], 255.0f));
      return;
    case Format::kBgr10A2Unorm: {
      const std::uint32_t w = UnormCode(in[2], 1023.0f) | (UnormCode(in[1], 1023.0f) << 10) |
                              (UnormCode(in[0], 1023.0f) << 20) | (UnormCode(in[3], 3.0f) << 30);
      std::memcpy(p + std::size_t{x} * 4, &w, 4);
      return;
    }
    default:
      return;
  }
}

/// `count` texels of row `y` from column `x` as r, g, b, a floats (4 per
/// texel); the same values as LoadTexel, halves converted a run at a time.
inline void LoadTexelRow(const KernelTexture& t, std::uint32_t x, std::uint32_t y, std::uint32_t count, float* out) {
  if (t.format == Format::kRgba16Float) {
    std::uint16_t halves[4 * 64];
    const std::uint8_t* p = t.texels + std::size_t{y} * t.rowBytes + std::size_t{x} * 8;
    for (std::uint32_t done = 0; done < count;) {
      const std::uint32_t n = count - done < 64 ? count - done : 64;
      std::memcpy(halves, p + std::size_t{done} * 8, std::size_t{n} * 8);
      shaders::ui::HalvesToFloats(halves, out + std::size_t{done} * 4, std::size_t{n} * 4);
      done += n;
    }
    return;
  }
  for (std::uint32_t i = 0; i < count; ++i) LoadTexel(t, x + i, y, out + std::size_t{i} * 4);
}

/// Stores `count` texels (4 floats each) into row `y` from column `x`, as
/// StoreTexel would one by one.
inline void StoreTexelRow(const KernelTexture& t, std::uint32_t x, std::uint32_t y, std::uint32_t count,
                          const float* in) {
  if (t.format == Format::kRgba16Float) {
    std::uint16_t halves[4 * 64];
    std::uint8_t* p = t.texels + std::size_t{y} * t.rowBytes + std::size_t{x} * 8;
    for (std::uint32_t done = 0; done < count;) {
      const std::uint32_t n = count - done < 64 ? count - done : 64;
      shaders::ui::FloatsToHalves(in + std::size_t{done} * 4, halves, std::size_t{n} * 4);
      std::memcpy(p + std::size_t{done} * 8, halves, std::size_t{n} * 8);
      done += n;
    }
    return;
  }
  if (t.format == Format::kBgra8Unorm) {
    std::uint8_t* p = t.texels + std::size_t{y} * t.rowBytes + std::size_t{x} * 4;
    std::uint32_t i = 0;
#if defined(__SSE2__)
    // UnormCode four channels at a time: max with 0 sends NaN to 0 as
    // ClampUnit does, the truncation and the half step are exact.
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), scale = _mm_set1_ps(255.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    auto codes = [&](const float* rgba) {
      __m128 v = _mm_loadu_ps(rgba);
      v = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 1, 2));  // b, g, r, a
      const __m128 scaled = _mm_mul_ps(_mm_min_ps(_mm_max_ps(v, zero), one), scale);
      __m128i code = _mm_cvttps_epi32(scaled);
      const __m128 up = _mm_cmpge_ps(_mm_sub_ps(scaled, _mm_cvtepi32_ps(code)), half);
      return _mm_sub_epi32(code, _mm_castps_si128(up));  // all ones is -1
    };
    for (; i + 4 <= count; i += 4, p += 16, in += 16) {
      const __m128i low = _mm_packs_epi32(codes(in), codes(in + 4));
      const __m128i high = _mm_packs_epi32(codes(in + 8), codes(in + 12));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < count; ++i, p += 4, in += 4) {
      p[0] = static_cast<std::uint8_t>(UnormCode(in[2], 255.0f));
      p[1] = static_cast<std::uint8_t>(UnormCode(in[1], 255.0f));
      p[2] = static_cast<std::uint8_t>(UnormCode(in[0], 255.0f));
      p[3] = static_cast<std::uint8_t>(UnormCode(in[3], 255.0f));
    }
    return;
  }
  for (std::uint32_t i = 0; i < count; ++i) StoreTexel(t, x + i, y, in + std::size_t{i} * 4);
}

}  // namespace shaders::compositor::detail
