#pragma once
// A plain transcription of the sampler the pass kernels use (linear,
// clamp-to-edge, positions snapped to 1/256 texel like a hardware sampler; a
// neighbour of weight 0 is not read), for the differential tests.

#include <algorithm>
#include <cmath>

#include "shaders/compositor/tests/pass_kernel_fixture.h"

namespace shaders::compositor::testing::reference {

inline float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::min(std::max(v, 0.0f), 1.0f); }
inline float Floor0(float v) { return std::isnan(v) || v < 0 ? 0.0f : v; }

inline void Texel(const Picture& p, long x, long y, float* out) {
  x = std::clamp<long>(x, 0, long(p.width) - 1);
  y = std::clamp<long>(y, 0, long(p.height) - 1);
  for (int c = 0; c < 4; ++c) out[c] = p.At(std::uint32_t(x), std::uint32_t(y))[c];
}

inline void Linear(const Picture& p, float u, float v, float* out) {
  auto position = [](float n, std::uint32_t size) {
    double s = double(n) * size - 0.5;
    if (std::isnan(s) || s < -1) s = -1;
    if (s > size) s = size;
    return std::nearbyint(float(s) * 256.0f) / 256.0f;
  };
  const float sx = position(u, p.width), sy = position(v, p.height);
  const float fx = std::floor(sx), fy = std::floor(sy);
  const float wx = sx - fx, wy = sy - fy;
  float a[4], b[4], c[4], d[4];
  Texel(p, long(fx), long(fy), a);
  Texel(p, long(fx) + 1, long(fy), b);
  Texel(p, long(fx), long(fy) + 1, c);
  Texel(p, long(fx) + 1, long(fy) + 1, d);
  auto lerp = [](float x, float y, float w) { return w == 0 ? x : w == 1 ? y : x * (1 - w) + y * w; };
  for (int i = 0; i < 4; ++i) out[i] = lerp(lerp(a[i], b[i], wx), lerp(c[i], d[i], wx), wy);
}

}  // namespace shaders::compositor::testing::reference
