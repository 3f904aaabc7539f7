#pragma once
// Sampler reads shared by the whole-surface passes (blur, Look pyramid,
// output, Slow Shutter and stylised passes). Internal to the kernels.
//
// Coordinates are normalised (0..1 across the texture). A position that is
// not finite reads the first texel; far-out positions are clamped before any
// conversion to an index, so no float-to-int conversion overflows.

#include <cmath>
#include <cstdint>

#include "shaders/compositor/texel_io.h"

namespace shaders::compositor::detail {

/// Texel-space coordinate limited to [-1, size]; NaN gives -1.
inline float ClampTexelSpace(float s, std::uint32_t size) {
  const float top = static_cast<float>(size);
  if (!(s > -1.0f)) return -1.0f;
  return s < top ? s : top;
}

inline std::uint32_t ClampTexelIndex(float v, std::uint32_t size) {
  if (!(v > 0.0f)) return 0;
  const float last = static_cast<float>(size - 1);
  return static_cast<std::uint32_t>(v < last ? v : last);
}

/// Linear interpolation that leaves out a side of weight 0, so a NaN or an
/// infinity there cannot leak in through 0 x NaN.
inline float LerpSafe(float p, float q, float w) {
  if (w == 0.0f) return p;
  if (w == 1.0f) return q;
  return p * (1.0f - w) + q * w;
}

/// Bilinear read at texel-space (sx, sy), edges clamped. Positions snap to
/// 1/256 of a texel, the sub-texel precision of a hardware sampler.
inline void SampleTexelSpace(const KernelTexture& t, float sx, float sy, float* out) {
  sx = std::nearbyint(ClampTexelSpace(sx, t.width) * 256.0f) / 256.0f;
  sy = std::nearbyint(ClampTexelSpace(sy, t.height) * 256.0f) / 256.0f;
  const float fx = std::floor(sx), fy = std::floor(sy);
  const float wx = sx - fx, wy = sy - fy;
  const std::uint32_t x0 = ClampTexelIndex(fx, t.width), x1 = ClampTexelIndex(fx + 1.0f, t.width);
  const std::uint32_t y0 = ClampTexelIndex(fy, t.height), y1 = ClampTexelIndex(fy + 1.0f, t.height);
  float a[4], b[4], c[4], d[4];
  LoadTexel(t, x0, y0, a);
  if (wx == 0.0f && wy == 0.0f) {
    for (int i = 0; i < 4; ++i) out[i] = a[i];
    return;
  }
  LoadTexel(t, x1, y0, b);
  LoadTexel(t, x0, y1, c);
  LoadTexel(t, x1, y1, d);
  for (int i = 0; i < 4; ++i) out[i] = LerpSafe(LerpSafe(a[i], b[i], wx), LerpSafe(c[i], d[i], wx), wy);
}

/// Linear, clamp-to-edge read at normalised (u, v).
inline void SampleLinear(const KernelTexture& t, float u, float v, float* out) {
  SampleTexelSpace(t, u * static_cast<float>(t.width) - 0.5f, v * static_cast<float>(t.height) - 0.5f, out);
}

/// Nearest, clamp-to-edge read at normalised (u, v).
inline void SampleNearest(const KernelTexture& t, float u, float v, float* out) {
  const float sx = ClampTexelSpace(u * static_cast<float>(t.width), t.width);
  const float sy = ClampTexelSpace(v * static_cast<float>(t.height), t.height);
  LoadTexel(t, ClampTexelIndex(std::floor(sx), t.width), ClampTexelIndex(std::floor(sy), t.height), out);
}

/// The part of [x0, x1) x [y0, y1) that lies inside both the tile and the
/// w x h frame; false when it is empty.
inline bool ClipTile(const KernelTile& tile, std::uint32_t w, std::uint32_t h, std::uint32_t* x1,
                     std::uint32_t* y1) {
  *x1 = tile.x1 < w ? tile.x1 : w;
  *y1 = tile.y1 < h ? tile.y1 : h;
  return tile.x0 < *x1 && tile.y0 < *y1;
}

/// mix(a, b, t) that returns a exactly at t <= 0 and b exactly at t >= 1.
inline float MixExact(float a, float b, float t) {
  if (!(t > 0.0f)) return a;
  if (t >= 1.0f) return b;
  return a + (b - a) * t;
}

}  // namespace shaders::compositor::detail
