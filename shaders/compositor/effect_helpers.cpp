#include "shaders/compositor/effect_helpers.h"

#include <cmath>

#include "shaders/compositor/effect_math.h"

namespace shaders::compositor {

using namespace fx;

float CreativeHash21(float x, float y) {
  float vx = Frac(x * 123.34f);
  float vy = Frac(y * 456.21f);
  const float d = vx * (vx + 45.32f) + vy * (vy + 45.32f);
  vx += d;
  vy += d;
  return Frac(vx * vy);
}

namespace {
// round(v * 256) as a signed 32-bit value reinterpreted as unsigned; out of
// range and NaN saturate rather than being undefined.
std::uint32_t CellCoordinate(float v) {
  const float r = std::round(v * 256.0f);
  std::int32_t i;
  if (!(r == r)) {
    i = 0;
  } else if (r >= 2147483520.0f) {
    i = 2147483647;
  } else if (r <= -2147483648.0f) {
    i = -2147483647 - 1;
  } else {
    i = static_cast<std::int32_t>(r);
  }
  return static_cast<std::uint32_t>(i);
}
}  // namespace

float CreativeCellHash21(float x, float y) {
  std::uint32_t h = (CellCoordinate(x) * 0x9E3779B9u) ^ (CellCoordinate(y) * 0x85EBCA6Bu) ^ 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return static_cast<float>(h & 0xFFFFFFu) / 16777216.0f;
}

EffectRgb CreativeHue(float h) {
  auto channel = [](float t) { return Sat(std::fabs(Frac(t) * 6.0f - 3.0f) - 1.0f); };
  return {channel(h), channel(h + 2.0f / 3.0f), channel(h + 1.0f / 3.0f)};
}

EffectRgb EffectContrast(EffectRgb c, float amount) {
  const float v = Clamp(amount, -99.0f, 99.0f);
  const float factor = (100.0f + v) / (100.0f - v);
  return {(c.r - 0.18f) * factor + 0.18f, (c.g - 0.18f) * factor + 0.18f, (c.b - 0.18f) * factor + 0.18f};
}

EffectRgb EffectWhiteBalance(float temperature, float tint) {
  const float r = Max(0.01f, 1.0f + 0.30f * temperature + 0.10f * tint);
  const float g = Max(0.01f, 1.0f - 0.20f * tint);
  const float b = Max(0.01f, 1.0f - 0.30f * temperature + 0.10f * tint);
  const float luma = Max(0.0001f, Luma709(r, g, b));
  return {r / luma, g / luma, b / luma};
}

EffectRgb EffectRgbToHsv(EffectRgb c) {
  constexpr float kx = 0.0f, ky = -1.0f / 3.0f, kz = 2.0f / 3.0f, kw = -1.0f;
  const float s1 = Step(c.b, c.g);
  const float px = Lerp(c.b, c.g, s1), py = Lerp(c.g, c.b, s1), pz = Lerp(kw, kx, s1), pw = Lerp(kz, ky, s1);
  const float s2 = Step(px, c.r);
  const float qx = Lerp(px, c.r, s2), qy = py, qz = Lerp(pw, pz, s2), qw = Lerp(c.r, px, s2);
  const float d = qx - Min(qw, qy);
  return {std::fabs(qz + (qw - qy) / (6.0f * d + 1e-10f)), d / (qx + 1e-10f), qx};
}

}  // namespace shaders::compositor
