#include "shaders/compositor/backdrop_fields.h"

#include <cmath>

#include "shaders/compositor/backdrop_line_art.h"
#include "shaders/compositor/backdrop_surfaces.h"
#include "shaders/compositor/effect_math.h"
#include "shaders/compositor/look_chain.h"
#include "shaders/compositor/overlay_ramp.h"

namespace shaders::compositor {

using namespace fx;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;

float Slot(const MetalEffect& e, int n) { return e.parameters[n / 4][n % 4]; }
// Generator parameter i sits in slot 6 + i.
float Param(const MetalEffect& e, int i) { return Slot(e, 6 + i); }

float Len(float x, float y) { return std::sqrt(x * x + y * y); }
float Noise(float x, float y, float seed, float k) { return LookChainSmoothNoise(x, y, seed + k); }
float Hash(float x, float y) { return CreativeHash21(x, y); }

float Drift(Float2 p, float t, float seed) {
  float qx = 1.7f * p.x + 0.08f * t, qy = 1.7f * p.y - 0.045f * t;
  float sum = 0.0f, total = 0.0f, amplitude = 0.55f;
  for (int k = 0; k < 5; ++k) {
    sum += Noise(qx, qy, seed, 19.0f * static_cast<float>(k)) * amplitude;
    total += amplitude;
    amplitude *= 0.5f;
    qx = 2.03f * qx + 0.17f;
    qy = 2.03f * qy + 0.17f;
  }
  return sum / total;
}

float Warp(Float2 p, float t, float seed) {
  const float qx = 1.35f * p.x, qy = 1.35f * p.y;
  const float dx = Noise(qx + 0.035f * t, qy + 0.035f * t, seed, 11.0f) - 0.5f;
  const float dy = Noise(qx - 0.028f * t, qy - 0.028f * t, seed, 37.0f) - 0.5f;
  return 0.65f * Noise(qx + 1.8f * dx, qy + 1.8f * dy, seed, 71.0f) +
         0.35f * Noise(2.1f * qx - dx + 0.02f * t, 2.1f * qy - dy + 0.02f * t, seed, 97.0f);
}

float Liquid(Float2 p, float t, float seed) {
  float sum = 0.0f;
  for (int i = 0; i < 5; ++i) {
    const float f = static_cast<float>(i);
    const float cx = 0.55f * std::sin(t * (0.08f + 0.011f * f) + seed + 1.7f * f);
    const float cy = 0.55f * std::cos(t * (0.065f + 0.009f * f) + 0.7f * seed + 2.3f * f);
    const float dx = (p.x - cx) * (0.65f + 0.18f * f), dy = p.y - cy;
    sum += std::exp(-(dx * dx + dy * dy) * (2.8f + 0.35f * f));
  }
  return Sat(0.42f * sum);
}

float Aurora(Float2 p, float t, float seed) {
  float sum = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float f = static_cast<float>(i);
    const float ridge = std::sin(p.x * (2.2f + 1.1f * f) + t * (0.09f + 0.025f * f) + seed + 2.1f * f);
    const float centre = ridge * (0.12f + 0.035f * f) - 0.12f + 0.16f * f;
    sum += std::exp(-std::fabs(p.y - centre) * (7.0f + 2.0f * f)) * (0.55f - 0.1f * f);
  }
  return Sat(sum);
}

float Caustics(Float2 p, float t) {
  const float qx = 3.2f * p.x, qy = 3.2f * p.y;
  const float a = std::sin(2.1f * qx + std::sin(1.7f * qy + 0.12f * t));
  const float b = std::sin(2.4f * qy + std::sin(1.4f * qx - 0.10f * t));
  const float v = Sat(1.0f - 0.42f * std::fabs(a + b));
  return v * v * v;
}

float Nebula(Float2 p, float t, float seed) {
  float qx = 1.15f * p.x + 0.018f * t, qy = 1.15f * p.y - 0.012f * t;
  float density = 0.0f, amplitude = 0.58f;
  for (int k = 0; k < 6; ++k) {
    density += std::fabs(Noise(qx, qy, seed, 23.0f * static_cast<float>(k)) - 0.5f) * amplitude;
    amplitude *= 0.57f;
    qx = 1.93f * qx + 0.21f;
    qy = 1.93f * qy - 0.13f;
  }
  return Sat(1.15f - 1.45f * density - 0.20f * Len(p.x, p.y));
}

float Smoke(Float2 p, float t, float seed) {
  float qx = 1.45f * p.x, qy = 1.45f * p.y;
  const float curl = Noise(0.8f * qx + 0.12f * t, 0.8f * qy + 0.12f * t, seed, 9.0f) - 0.5f;
  qx += 1.4f * curl;
  qy += -0.18f * t;
  const float v = Noise(qx + 0.28f * std::sin(2.0f * qy), qy, seed, 41.0f);
  return Smooth(0.28f, 0.78f, v) * Smooth(0.72f, -0.55f, p.y);
}

float Ripples(Float2 p, float t, float seed) {
  float sum = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float f = static_cast<float>(i);
    const float sx = 0.32f * std::sin(seed + 2.3f * f), sy = 0.32f * std::cos(0.7f * seed + 1.9f * f);
    sum += std::sin(Len(p.x - sx, p.y - sy) * (24.0f + 3.0f * f) - t * (0.9f + 0.08f * f)) *
           (0.18f + 0.035f * f);
  }
  return Sat(0.5f + sum);
}

float GridHorizon(Float2 p, float t) {
  const float h = p.y + 0.12f;
  const float depth = 1.0f / Max(0.035f, std::fabs(h));
  const float across = 1.0f - Smooth(0.035f, 0.10f, std::fabs(Frac(p.x * depth + 0.5f) - 0.5f));
  const float along = 1.0f - Smooth(0.035f, 0.10f, std::fabs(Frac(0.22f * depth + 0.16f * t + 0.5f) - 0.5f));
  return Sat(Max(across, along) * Smooth(0.0f, 0.18f, std::fabs(h)) + 0.7f * std::exp(-18.0f * std::fabs(h)));
}

float Starfield(Float2 p, float t, float seed) {
  // A 40-second sine: the zoom never jumps.
  const float zoom = 0.5f + 0.5f * std::sin(0.1570796327f * t);
  const float k = 0.18f + 0.94f * zoom;
  const float qx = p.x / k, qy = p.y / k;
  const float cx = std::floor(8.0f * qx), cy = std::floor(8.0f * qy);
  const float lx = Frac(8.0f * qx) - 0.5f, ly = Frac(8.0f * qy) - 0.5f;
  const float x = Hash(cx + seed, cy + seed), y = Hash(cx + seed + 37.0f, cy + seed + 37.0f);
  const float size = Hash(cx + seed + 91.0f, cy + seed + 91.0f);
  const float lit = Hash(cx + seed + 143.0f, cy + seed + 143.0f);
  const float r = 0.012f + 0.055f * size * size;
  const float d = Len(lx - (x - 0.5f) * 0.82f, ly - (y - 0.5f) * 0.82f);
  const float point = 1.0f - Smooth(0.4f * r, r, d);
  const float brightness = (lit >= 0.72f ? 1.0f : 0.0f) * (0.35f + 0.65f * size);
  const float glow = 0.06f + 0.12f * (0.5f + 0.5f * std::sin(kTwoPi * (0.11f * Len(qx, qy) - 0.035f * t)));
  return Sat(glow + point * brightness);
}

float Tunnel(Float2 p, float t) {
  const float r = Max(0.015f, Len(p.x, p.y));
  const float turns = std::atan2(p.y, p.x) / kTwoPi;
  // Three spokes per whole turn: no seam where the angle wraps.
  return Sat(0.5f + 0.32f * std::sin(18.0f / r - 1.1f * t) +
             0.18f * std::sin(kTwoPi * 3.0f * turns + 0.13f * t));
}

float Bars(Float2 p, float t) {
  const float pulse = 0.16f * std::sin(0.18f * t + 2.0f * p.x);
  return Smooth(-0.15f + pulse, 0.35f + pulse, std::sin(25.0f * (p.y + 0.045f * t)));
}

float Rotozoom(Float2 p, float t, float seed) {
  const float a = 0.09f * t, c = std::cos(a), s = std::sin(a);
  const float k = 3.0f + 1.1f * std::sin(0.12f * t);
  const float qx = (p.x * c - p.y * s) * k, qy = (p.x * s + p.y * c) * k;
  const float checker = std::fmod(std::fabs(std::floor(qx) + std::floor(qy)), 2.0f);
  return Lerp(checker, 1.0f - checker, 0.5f + 0.5f * std::sin(0.07f * t + 0.11f * seed));
}

float Twister(Float2 p, float t) {
  const float w = 0.24f + 0.11f * std::sin(5.0f * p.y - 0.18f * t);
  const float centre = 0.20f * std::sin(7.0f * p.y + 0.22f * t);
  return (1.0f - Smooth(0.72f * w, w, std::fabs(p.x - centre))) *
         (0.55f + 0.45f * std::sin(18.0f * p.y + 0.4f * t));
}

float Truchet(Float2 p, float t, float seed) {
  const float qx = 5.0f * p.x + 0.055f * t, qy = 5.0f * p.y - 0.035f * t;
  float lx = Frac(qx) - 0.5f;
  const float ly = Frac(qy) - 0.5f;
  if (Hash(std::floor(qx) + seed, std::floor(qy) + seed) < 0.5f) lx = -lx;
  // Quarter arcs of radius 0.5 about two opposite corners.
  const float d =
      Min(std::fabs(Len(lx - 0.5f, ly - 0.5f) - 0.5f), std::fabs(Len(lx + 0.5f, ly + 0.5f) - 0.5f));
  return 1.0f - Smooth(0.055f, 0.12f, d);
}

float HalftoneWave(Float2 p, float t) {
  const float wave = 0.18f * std::sin(7.0f * p.x - 0.22f * t);
  const float radius = 0.08f + 0.055f * (0.5f + 0.5f * std::sin(14.0f * (p.y - wave) + 0.11f * t));
  const float dx = Frac(9.0f * p.x) - 0.5f, dy = Frac(9.0f * (p.y + wave)) - 0.5f;
  return 1.0f - Smooth(radius, radius + 0.035f, Len(dx, dy));
}

float Metaballs(Float2 p, float t, float seed) {
  float field = 0.0f;
  for (int i = 0; i < 6; ++i) {
    const float f = static_cast<float>(i);
    const float bx = 0.48f * std::sin(t * (0.075f + 0.008f * f) + 0.31f * seed + 2.17f * f);
    const float by = 0.36f * std::cos(t * (0.061f + 0.011f * f) + 0.23f * seed + 1.73f * f);
    const float dx = p.x - bx, dy = p.y - by;
    field += (0.018f + 0.0015f * f) / Max(0.0025f, dx * dx + dy * dy);
  }
  return Smooth(0.48f, 1.35f, field);
}

float Escape(Float2 p, float t, float seed) {
  float zx = 2.2f * p.x - 0.45f, zy = 2.2f * p.y;
  const float cx = 0.24f * std::cos(0.035f * t + seed), cy = 0.24f * std::sin(0.031f * t + seed);
  float count = 0.0f;
  for (int i = 0; i < 12; ++i) {
    const float x = zx * zx - zy * zy + cx;
    const float y = 2.0f * zx * zy + cy;
    if (x * x + y * y <= 4.0f) count += 1.0f;
    // Clamped so that the fixed loop never overflows.
    zx = Clamp(x, -3.0f, 3.0f);
    zy = Clamp(y, -3.0f, 3.0f);
  }
  return count / 12.0f;
}

float Kaleidoscope(Float2 p, float t, float seed) {
  const float r = Len(p.x, p.y), a = std::atan2(p.y, p.x);
  const float folded = std::fabs(Frac(8.0f * a / kTwoPi + 0.5f) - 0.5f);
  const float b = kTwoPi * folded / 8.0f;
  const float qx = r * std::cos(b), qy = r * std::sin(b);
  return Noise(5.0f * qx + 0.025f * t, 5.0f * qy + 0.025f * t, seed, 83.0f);
}

float Voronoi(Float2 p, float t, float seed) {
  const float qx = 4.0f * p.x, qy = 4.0f * p.y;
  const float bx = std::floor(qx), by = std::floor(qy);
  float nearest = 1e9f;
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      const float cx = bx + static_cast<float>(i), cy = by + static_cast<float>(j);
      const float sx =
          0.5f + 0.42f * std::sin(0.10f * t + 6.28318f * Hash(cx + seed + 17.0f, cy + seed + 17.0f));
      const float sy =
          0.5f + 0.42f * std::sin(0.10f * t + 6.28318f * Hash(cx + seed + 43.0f, cy + seed + 43.0f));
      const float d = Len(cx + sx - qx, cy + sy - qy) + 0.02f * Hash(cx + seed, cy + seed);
      nearest = Min(nearest, d);
    }
  }
  return Sat(1.35f * nearest);
}

float Flow(Float2 p, float t, float seed) {
  float qx = 2.0f * p.x, qy = 2.0f * p.y;
  const float n = Noise(qx + 0.018f * t, qy + 0.018f * t, seed, 5.0f);
  qx += 0.65f * std::cos(kTwoPi * n);
  qy += 0.65f * std::sin(kTwoPi * n);
  return 0.5f + 0.5f * std::sin(10.0f * qx + 6.0f * qy + 0.16f * t);
}

float Volume(Float2 p, float t, float seed) {
  float density = 0.0f;
  for (int i = 0; i < 7; ++i) {
    const float f = static_cast<float>(i);
    const float k = 1.2f + 0.11f * f;
    density +=
        Noise(p.x * k + 0.012f * f * t, p.y * k - 0.009f * f * t, seed, 29.0f * f) * (0.18f - 0.012f * f);
  }
  return Smooth(0.30f, 0.78f, density);
}

float Corridor(Float2 p, float t) {
  const float depth = 1.0f / Max(0.04f, Max(std::fabs(p.x), std::fabs(p.y)));
  const float wall = Max(std::fabs(Frac(3.0f * depth * p.x + 0.5f) - 0.5f),
                         std::fabs(Frac(3.0f * depth * p.y + 0.5f) - 0.5f));
  const float steps = std::fabs(Frac(0.18f * depth - 0.12f * t) - 0.5f);
  return 1.0f - Smooth(0.05f, 0.16f, Min(wall, steps));
}

float Refract(Float2 p, float t) {
  const float qx = 2.4f * p.x, qy = 2.4f * p.y;
  const float ribbon = std::sin(3.0f * qx + std::sin(2.2f * qy + 0.14f * t));
  const float band = std::sin(4.0f * qy - 0.09f * t + 1.8f * ribbon);
  return Sat(0.5f + 0.24f * ribbon + 0.26f * band);
}

// The authored compositions' frame: 0..1 across the frame, turned and scaled
// like the fields but without the seed's shift.
Float2 AuthoredPoint(const MetalEffect& e, Float2 uv, float aspect) {
  const float angle = Slot(e, 7) * (kPi / 180.0f);
  const float c = std::cos(angle), s = std::sin(angle);
  const float scale = Max(0.1f, Slot(e, 6) / 100.0f);
  const float x = (uv.x - 0.5f + Slot(e, 8) / 100.0f) * aspect, y = uv.y - 0.5f + Slot(e, 9) / 100.0f;
  return {(x * c - y * s) * scale / aspect + 0.5f, (x * s + y * c) * scale + 0.5f};
}

// 1 inside, 0 outside a box with edges `soft` wide on its outside.
float SoftBox(float x, float y, float x0, float x1, float y0, float y1, float soft) {
  const float outside = Max(Max(x0 - x, x - x1), Max(y0 - y, y - y1));
  return 1.0f - Smooth(0.0f, soft, outside);
}

float RoundedBox(float dx, float dy, float hx, float hy, float radius) {
  const float qx = std::fabs(dx) - hx + radius, qy = std::fabs(dy) - hy + radius;
  return Len(Max(qx, 0.0f), Max(qy, 0.0f)) + Min(Max(qx, qy), 0.0f) - radius;
}

}  // namespace

Float2 BackdropFieldPoint(const MetalEffect& e, Float2 uv, Float2 size, float seed) {
  const float aspect = size.x / size.y;
  const float angle = Slot(e, 7) * (kPi / 180.0f);
  const float c = std::cos(angle), s = std::sin(angle);
  const float scale = Max(0.1f, Slot(e, 6) / 100.0f);
  const float x = (uv.x - 0.5f + Slot(e, 8) / 100.0f) * aspect, y = uv.y - 0.5f + Slot(e, 9) / 100.0f;
  // The seed moves even the closed-form designs.
  return {(x * c - y * s) * scale + (Hash(seed, seed + 17.0f) - 0.5f) * 0.35f,
          (x * s + y * c) * scale + (Hash(seed + 43.0f, seed) - 0.5f) * 0.35f};
}

float BackdropFieldValue(std::uint32_t variant, Float2 p, float t, float seed) {
  switch (variant) {
    case 0:
      return Drift(p, t, seed);
    case 1:
      return Warp(p, t, seed);
    case 2:
      return Liquid(p, t, seed);
    case 3:
      return Aurora(p, t, seed);
    case 4:
      return Caustics(p, t);
    case 5:
      return Nebula(p, t, seed);
    case 6:
      return Smoke(p, t, seed);
    case 7:
      return Ripples(p, t, seed);
    case 8:
      return GridHorizon(p, t);
    case 9:
      return Starfield(p, t, seed);
    case 10:
      return Tunnel(p, t);
    case 11:
      return Bars(p, t);
    case 12:
      return Rotozoom(p, t, seed);
    case 13:
      return Twister(p, t);
    case 14:
      return Truchet(p, t, seed);
    case 15:
      return HalftoneWave(p, t);
    case 16:
      return Metaballs(p, t, seed);
    case 17:
      return Escape(p, t, seed);
    case 18:
      return Kaleidoscope(p, t, seed);
    case 19:
      return Voronoi(p, t, seed);
    case 20:
      return Flow(p, t, seed);
    case 21:
      return Volume(p, t, seed);
    case 22:
      return Corridor(p, t);
    default:
      return Refract(p, t);
  }
}

float BackdropAuthoredValue(const MetalEffect& e, std::uint32_t variant, Float2 uv, Float2 size, float phase,
                            float seed) {
  const float aspect = size.x / size.y;
  Float2 q = AuthoredPoint(e, uv, aspect);
  // The quiet area kept for titles.
  const std::uint32_t area = static_cast<std::uint32_t>(Clamp(std::round(Param(e, 6)), 0.0f, 4.0f));
  const float quietSize = Clamp(Param(e, 7) / 100.0f, 0.5f, 1.25f);
  static constexpr float kHalf[4][2] = {{0.3f, 0.25f}, {0.24f, 0.4f}, {0.24f, 0.4f}, {0.4f, 0.275f}};
  float available = 1.0f;
  if (area < 4) {
    const float hx = Min(kHalf[area][0] * quietSize, 0.4f), hy = Min(kHalf[area][1] * quietSize, 0.4f);
    float cx = 0.5f, cy = 0.5f;
    if (area == 1) cx = 0.1f + hx;
    if (area == 2) cx = 0.9f - hx;
    if (area == 3) cy = 0.1f + hy;
    available = Smooth(0.0f, 0.045f, Max(std::fabs(q.x - cx) - hx, std::fabs(q.y - cy) - hy));
  }
  if (area == 2) q.x = 1.0f - q.x;  // Right mirrors the composition

  const float a = Param(e, 8), b = Sat(Param(e, 9) / 100.0f), c = Sat(Param(e, 10) / 100.0f);
  static constexpr float kDurations[7] = {20.0f, 12.0f, 4.0f, 16.0f, 10.0f, 10.0f, 32.0f};
  const float duration = kDurations[variant - kBackdropAuthoredFirst];
  const float cycle = Frac(phase / duration);
  const float theta = kTwoPi * (cycle + Frac(0.013f * seed));
  const float grain = Hash(std::floor(q.x * size.x) + seed, std::floor(q.y * size.y) + seed) - 0.5f;
  const float px = 1.0f / Max(1.0f, Min(size.x, size.y));
  switch (variant) {
    case 30: {  // Lightwell
      const float x0 = 0.78f + 0.018f * std::sin(theta + 0.01f * seed);
      const float w = 0.018f + 0.0008f * a + q.y * (0.02f + 0.07f * b);
      const float bx = std::fabs(q.x - x0) / w;
      const float beam = std::exp(-bx * bx) * Smooth(0.03f, 0.19f, q.y) * (1.0f - Smooth(0.78f, 0.91f, q.y));
      const float ux = (q.x - x0) / (1.7f * w), uy = (q.y - 0.84f) / 0.035f;
      const float pool = 0.62f * std::exp(-(ux * ux + uy * uy));
      float motes = 0.0f;
      for (int i = 0; i < 12; ++i) {
        const float f = static_cast<float>(i);
        const float mx = x0 + (Hash(f + seed, 31.0f) - 0.5f) * w;
        const float my = 0.22f + 0.045f * f + 0.017f * std::sin(theta + f);
        motes += (1.0f - Smooth(px, 2.0f * px, Len((q.x - mx) * aspect, q.y - my))) * c;
      }
      return Sat(0.80f * beam + pool + 0.25f * motes) * available;
    }
    case 31: {  // Bulletin Layers
      const int n = static_cast<int>(Clamp(std::round(a), 1.0f, 5.0f));
      const float gutter = 0.012f + 0.04f * b;
      const float m = 0.5f - 0.5f * std::cos(theta);
      float value = 0.0f;
      for (int i = 0; i < n; ++i) {
        const float f = static_cast<float>(i);
        const float x0 = 0.69f + f * (0.043f + gutter);
        const float y0 = 0.12f + 0.035f * f + 0.025f * m;
        value = Max(value, SoftBox(q.x, q.y, x0, x0 + 0.04f, y0, 0.85f, px) * (0.22f + 0.10f * f));
      }
      const float half = 0.002f + 0.018f * c;
      const float accent = (1.0f - Smooth(half, half + px, std::fabs(q.y - 0.88f))) *
                           Smooth(0.10f, 0.11f, q.x) * (1.0f - Smooth(0.90f, 0.91f, q.x));
      return Max(value, accent) * available;
    }
    case 32: {  // Elastic Blocks
      const int n = static_cast<int>(Clamp(std::round(a), 2.0f, 6.0f));
      float value = 0.0f;
      for (int i = 0; i < n; ++i) {
        const float f = static_cast<float>(i);
        const float cx = i % 2 == 0 ? 0.07f : 0.93f, cy = 0.10f + 0.16f * f;
        const float gesture = std::pow(0.5f + 0.5f * std::cos(theta - f * kPi / 2.0f), 2.0f + 8.0f * c);
        const float hx = (0.10f + 0.07f * b * gesture) * aspect, hy = 0.055f / (1.0f + b * gesture);
        const float d = RoundedBox((q.x - cx) * aspect, q.y - cy, hx, hy, 0.025f);
        value = Max(value, (1.0f - Smooth(0.0f, 1.5f * px, d)) * (i % 3 == 0 ? 1.0f : 0.55f));
      }
      return value * available;
    }
    case 33: {  // Paper Hills
      const int n = static_cast<int>(Clamp(std::round(a), 2.0f, 5.0f));
      float value = 0.0f;
      for (int i = 0; i < n; ++i) {
        const float f = static_cast<float>(i);
        const float x = q.x + 0.018f * c * std::sin(theta + 0.7f * f);
        const float ridge = 0.72f + 0.052f * f + 0.035f * std::sin(5.0f * x + 1.7f * f + 0.01f * seed) +
                            0.02f * std::sin(13.0f * x + f) + 0.004f * b * std::sin(190.0f * x + f);
        value = Lerp(value, 0.20f + 0.18f * f, Smooth(ridge, ridge + 1.3f * px, q.y));
      }
      return Sat(value + (value >= 0.01f ? 0.025f * grain : 0.0f)) * available;
    }
    case 34: {  // Offset Print
      const float r = a / 1080.0f * std::sin(theta);
      const float radius = Min(0.18f, 0.14f * aspect);
      const float red =
          1.0f - Smooth(radius, radius + 1.5f * px, Len((q.x - 0.82f - r) * aspect, q.y - 0.32f));
      const float xi = (q.x - (0.80f - r)) * aspect, yi = q.y - 0.66f;
      const float width = Min(0.09f, 0.10f * aspect);
      const float ink =
          (1.0f - Smooth(width, width + 1.5f * px, std::fabs(xi + yi * Min(0.30f, 0.20f * aspect)))) *
          Smooth(0.38f, 0.39f, q.y) * (1.0f - Smooth(0.91f, 0.92f, q.y));
      const float coverage = 0.5f + grain >= b ? 1.0f - c : 1.0f;
      return (red * (1.0f - ink) + 0.55f * ink) * coverage * available;
    }
    case 35: {  // Signal Ledger
      const float n = Clamp(std::round(a), 2.0f, 10.0f);
      const float rows = 10.0f + 24.0f * b;
      const float cellX = (q.x - 0.64f) * n / 0.31f, cellY = q.y * rows;
      const float kx = std::floor(cellX), ky = std::floor(cellY);
      const float h = Hash(kx + seed, ky + 17.0f);
      const float update = std::floor(std::fmod(std::floor(20.0f * cycle) + std::floor(20.0f * h), 20.0f) /
                                      (1.0f + 12.0f * c));
      const float level = Hash(kx + update, ky + seed);
      const float fx = Frac(cellX);
      const float bar = (fx >= 0.1f && fx < 0.35f + 0.5f * level ? 1.0f : 0.0f) *
                        (1.0f - Smooth(0.12f, 0.12f + Min(0.3f, px * rows), std::fabs(Frac(cellY) - 0.4f)));
      const float inside = q.x >= 0.64f && q.x < 0.95f ? 1.0f : 0.0f;
      return bar * (0.55f + 0.45f * level) * inside * Smooth(0.08f, 0.12f, q.y) *
             (1.0f - Smooth(0.86f, 0.90f, q.y)) * available;
    }
    default: {  // Morning Linen
      const float weave = 24.0f + 1.4f * a;
      const float fx = q.x * aspect * weave, fy = q.y * weave;
      // The weave fades where it would be finer than half a pixel.
      const float interlace = std::sin(kTwoPi * fx + 0.01f * seed) * std::sin(kTwoPi * fy) *
                              (1.0f - Smooth(0.25f, 0.5f, weave * px));
      const float lx = (q.x + 0.25f * q.y - 0.58f - 0.06f * std::sin(theta)) / (0.18f + 0.5f * c);
      const float light = std::exp(-lx * lx);
      return 0.16f + 0.13f * b * interlace * (0.3f + 0.7f * available) + 0.08f * light;
    }
  }
}

BackdropSample BackdropContribution(const MetalEffect& e, Float2 uv, float layerAlpha, Float2 size) {
  const std::uint32_t variant = SlotIndex(Slot(e, 0), kBackdropLastVariant);
  const float seed = Slot(e, 4) + Slot(e, 10);
  const float phase = Slot(e, 5);
  BackdropSample out;
  out.point = BackdropFieldPoint(e, uv, size, seed);
  float value, coverage = 1.0f;
  if (variant < kBackdropFieldCount) {
    value = BackdropFieldValue(variant, out.point, phase, seed);
  } else if (variant <= kBackdropLineArtLast) {
    // A line-art overlay covers only its marks.
    const BackdropMarks marks = BackdropLineArt(e, variant, uv, size, kOverlayCull);
    value = marks.value;
    coverage = marks.coverage;
  } else if (variant >= kBackdropAuthoredFirst && variant <= kBackdropAuthoredLast) {
    value = BackdropAuthoredValue(e, variant, uv, size, phase, seed);
  } else {
    return out;  // a design this library does not draw: transparent
  }
  const float raw = SlotIndex(Slot(e, 3), 2) == 2 ? value : OverlayPositionCoordinate(e, uv, size.x / size.y);
  const OverlayRampSample ramp = OverlaySampleRamp(e, raw);
  out.colour = ramp.colour;
  out.alpha = ramp.alpha * Sat(Slot(e, 2) / 100.0f) * Sat(layerAlpha) * coverage;
  return out;
}

void RenderBackdropPlate(const MetalEffect& e, std::uint32_t width, std::uint32_t height, Float4* out) {
  const Float2 size{static_cast<float>(width), static_cast<float>(height)};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const Float2 uv{(static_cast<float>(x) + 0.5f) / size.x, (static_cast<float>(y) + 0.5f) / size.y};
      const BackdropSample s = BackdropPlateSample(e, uv, size);
      out[std::size_t{y} * width + x] = {Sat(s.colour.r), Sat(s.colour.g), Sat(s.colour.b), s.alpha};
    }
  }
}

}  // namespace shaders::compositor
