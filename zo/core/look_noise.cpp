// Float and stable noise, film grain texture and the grain tone response.
#include "zo/core/look_fp.h"  // first: fixes floating-point contraction for this file

#include "zo/core/look_noise.h"

#include "zo/core/look_color.h"

namespace zo::look {

using detail::Clamp01;
using detail::Frac;
using detail::Lerp;
using detail::LookStableSmooth;
using detail::Smoothstep;

float LookHashNoise(float x, float y, float seed) {
  float vx = Frac(x * 0.1031f);
  float vy = Frac(y * 0.1030f);
  float vz = Frac(seed * 0.0973f);
  const float d = vx * (vy + 33.33f) + vy * (vz + 33.33f) + vz * (vx + 33.33f);
  vx += d;
  vy += d;
  vz += d;
  return Frac((vx + vy) * vz);
}

float LookSmoothNoise(float x, float y, float seed) {
  const float cx = std::floor(x);
  const float cy = std::floor(y);
  const float fx = x - cx;
  const float fy = y - cy;
  const float wx = fx * fx * (3.0f - 2.0f * fx);
  const float wy = fy * fy * (3.0f - 2.0f * fy);
  const float a = LookHashNoise(cx, cy, seed);
  const float b = LookHashNoise(cx + 1.0f, cy, seed);
  const float c = LookHashNoise(cx, cy + 1.0f, seed);
  const float d = LookHashNoise(cx + 1.0f, cy + 1.0f, seed);
  return Lerp(Lerp(a, b, wx), Lerp(c, d, wx), wy);
}

float LookStableSmoothNoise(float x, float y, int32_t seed, int32_t stream) {
  return LookStableSmooth(x, y, static_cast<uint32_t>(seed), static_cast<uint32_t>(stream));
}

std::array<float, 3> LookGrainValue(float u, float v, float width, float height, float sizePercent,
                                    float frameSeed, float chromaPercent) {
  const float cell = 0.8f + 3.2f * Clamp01(sizePercent / 100.0f);
  const float gx = u * width / cell;
  const float gy = v * height / cell;
  const uint32_t seed = static_cast<uint32_t>(detail::FloatToInt32(frameSeed * 65536.0f));
  auto s = [seed](float x, float y, uint32_t stream) { return LookStableSmooth(x, y, seed, stream); };

  const float coarse = s(gx, gy, 1) - s(gx + 0.5f, gy + 0.5f, 1);
  const float qx = gx * 2.17f + 37.0f;
  const float qy = gy * 2.17f + 37.0f;
  const float fine = s(qx, qy, 17) - s(qx - 0.5f, qy + 0.5f, 17);
  const float clump = 1.0f + 0.86f * (s(gx * 0.13f + 109.0f, gy * 0.13f + 109.0f, 89) - 0.5f);
  const float mono = (coarse + fine) * clump * 1.309f;

  const float chroma = Clamp01(chromaPercent / 100.0f);
  if (!(chroma > 0.0f)) return {mono, mono, mono};
  const float cx = gx * 0.58f;
  const float cy = gy * 0.58f;
  const float towardRed = s(cx + 13.0f, cy + 13.0f, 131) - 0.5f;
  const float towardBlue = s(cx + 29.0f, cy + 29.0f, 191) - 0.5f;
  const float weight = chroma * 1.15f;
  return {mono + towardRed * weight, mono, mono + towardBlue * weight};
}

float LookGrainResponse(float level, float shadowsPercent, float midtonesPercent, float highlightsPercent) {
  const float shadow = 1.0f - Smoothstep(0.0f, 0.35f, level);
  const float highlight = Smoothstep(0.55f, 1.0f, level);
  const float mid = Clamp01(1.0f - shadow - highlight);
  const float response = shadow * Clamp01(shadowsPercent / 100.0f) + mid * Clamp01(midtonesPercent / 100.0f) +
                         highlight * Clamp01(highlightsPercent / 100.0f);
  return response * Smoothstep(0.0f, 0.05f, level) * (1.0f - Smoothstep(0.95f, 1.0f, level));
}

}  // namespace zo::look
