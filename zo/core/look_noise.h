#pragma once
// Noise and film grain for looks. The float noise is a cheap shader-style
// hash whose last digits can differ between renderers; the stable noise is
// integer hashing whose lattice values are bit-exact everywhere, so stages
// that amplify, divide by or threshold noise use it. All functions are pure.

#include <array>
#include <cmath>
#include <cstdint>

namespace zo::look {

// Float hash of (x, y, seed), in [0, 1).
float LookHashNoise(float x, float y, float seed);
// Value noise over LookHashNoise: smooth between integer lattice points.
float LookSmoothNoise(float x, float y, float seed);
// Value noise over the stable integer hash; `stream` separates independent
// values drawn for the same lattice cell. At integer coordinates it equals
// the hash of that cell exactly.
float LookStableSmoothNoise(float x, float y, int32_t seed, int32_t stream);

// Signed grain for red, green and blue, centred on zero, at (u, v) in
// 0..1 picture coordinates. Sized in output pixels, so a 4K and a 1080 render
// carry the same texture. `frameSeed` is the 16-bit frame seed divided by
// 65536; size and chroma are percentages.
std::array<float, 3> LookGrainValue(float u, float v, float width, float height, float sizePercent,
                                    float frameSeed, float chromaPercent);

// Grain weight 0..1 for a pixel at tone `level` (0..1); black and white stay
// clean.
float LookGrainResponse(float level, float shadowsPercent, float midtonesPercent, float highlightsPercent);

namespace detail {

// int(v) truncated toward zero, saturating at the int32 limits; NaN gives 0.
// Floats that may be NaN or huge never reach a plain float-to-int conversion.
inline int32_t FloatToInt32(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The stable hash of four 32-bit values, all arithmetic modulo 2^32.
inline uint32_t LookStableHash(uint32_t x, uint32_t y, uint32_t z, uint32_t w) {
  uint32_t h = x * 0x8DA6B343u + y * 0xD8163841u + z * 0xCB1AB31Fu + w * 0x9E3779B9u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// Stable hash noise of a lattice cell, in [0, 1); exact in single precision.
// Cells, seeds and streams are taken as their two's-complement bit patterns.
inline float LookStableNoise(uint32_t cellX, uint32_t cellY, uint32_t seed, uint32_t stream) {
  return static_cast<float>(LookStableHash(cellX, cellY, seed, stream) & 0xFFFFFFu) * 0x1p-24f;
}

// floor(v) both as a float and as a saturated int32 (NaN gives 0), without a
// library floor for the common range (baseline x86-64 has no rounding
// instruction); the results equal std::floor and FloatToInt32 exactly.
inline void FloorCell(float v, float* floorValue, int32_t* cell) {
  if (v > -2147483648.0f && v < 2147483647.0f) {
    int32_t t = static_cast<int32_t>(v);
    if (static_cast<float>(t) > v) --t;
    *cell = t;
    *floorValue = static_cast<float>(t);
    return;
  }
  *floorValue = std::floor(v);
  *cell = FloatToInt32(*floorValue);
}

inline float LookStableSmooth(float x, float y, uint32_t seed, uint32_t stream) {
  float bx, by;
  int32_t ix, iy;
  FloorCell(x, &bx, &ix);
  FloorCell(y, &by, &iy);
  const float fx = x - bx;
  const float fy = y - by;
  const float wx = fx * fx * (3.0f - 2.0f * fx);
  const float wy = fy * fy * (3.0f - 2.0f * fy);
  const uint32_t cx = static_cast<uint32_t>(ix);
  const uint32_t cy = static_cast<uint32_t>(iy);
  const float a = LookStableNoise(cx, cy, seed, stream);
  const float b = LookStableNoise(cx + 1u, cy, seed, stream);
  const float c = LookStableNoise(cx, cy + 1u, seed, stream);
  const float d = LookStableNoise(cx + 1u, cy + 1u, seed, stream);
  const float top = a + (b - a) * wx;
  const float bottom = c + (d - c) * wx;
  return top + (bottom - top) * wy;
}

}  // namespace detail
}  // namespace zo::look
