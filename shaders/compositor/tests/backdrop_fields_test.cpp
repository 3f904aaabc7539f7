#include "shaders/compositor/backdrop_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include "shaders/compositor/look_chain.h"
#include "shaders/compositor/overlay_ramp.h"
#include "shaders/compositor/tests/effect_test_support.h"

namespace shaders::compositor {
namespace {

using namespace testing;

constexpr float kPi = 3.14159265358979f;
constexpr float k2Pi = 6.28318530717959f;

float sat(float v) { return std::fmin(std::fmax(v, 0.0f), 1.0f); }
float ss(float a, float b, float x) {
  const float t = sat((x - a) / (b - a));
  return t * t * (3.0f - 2.0f * t);
}
float fr(float v) { return v - std::floor(v); }
float len(float x, float y) { return std::sqrt(x * x + y * y); }
float H(float x, float y) { return CreativeHash21(x, y); }

// Plain transcriptions of the abstract fields, one line of maths each where
// the formula allows.
float FieldReference(std::uint32_t v, float x, float y, float t, float seed) {
  auto N = [&](float a, float b, float k) { return LookChainSmoothNoise(a, b, seed + k); };
  switch (v) {
    case 0: {
      float qx = 1.7f * x + 0.08f * t, qy = 1.7f * y - 0.045f * t, s = 0, w = 0;
      for (int k = 0; k < 5; ++k) {
        const float a = 0.55f * std::pow(0.5f, static_cast<float>(k));
        s += N(qx, qy, 19.0f * k) * a, w += a;
        qx = 2.03f * qx + 0.17f, qy = 2.03f * qy + 0.17f;
      }
      return s / w;
    }
    case 1: {
      const float qx = 1.35f * x, qy = 1.35f * y;
      const float dx = N(qx + 0.035f * t, qy + 0.035f * t, 11) - 0.5f,
                  dy = N(qx - 0.028f * t, qy - 0.028f * t, 37) - 0.5f;
      return 0.65f * N(qx + 1.8f * dx, qy + 1.8f * dy, 71) +
             0.35f * N(2.1f * qx - dx + 0.02f * t, 2.1f * qy - dy + 0.02f * t, 97);
    }
    case 2: {
      float s = 0;
      for (int f = 0; f < 5; ++f) {
        const float dx =
            (x - 0.55f * std::sin(t * (0.08f + 0.011f * f) + seed + 1.7f * f)) * (0.65f + 0.18f * f);
        const float dy = y - 0.55f * std::cos(t * (0.065f + 0.009f * f) + 0.7f * seed + 2.3f * f);
        s += std::exp(-(dx * dx + dy * dy) * (2.8f + 0.35f * f));
      }
      return sat(0.42f * s);
    }
    case 3: {
      float s = 0;
      for (int f = 0; f < 3; ++f) {
        const float ridge = std::sin(x * (2.2f + 1.1f * f) + t * (0.09f + 0.025f * f) + seed + 2.1f * f);
        s +=
            std::exp(-std::fabs(y - (ridge * (0.12f + 0.035f * f) - 0.12f + 0.16f * f)) * (7.0f + 2.0f * f)) *
            (0.55f - 0.1f * f);
      }
      return sat(s);
    }
    case 4: {
      const float a = std::sin(2.1f * 3.2f * x + std::sin(1.7f * 3.2f * y + 0.12f * t));
      const float b = std::sin(2.4f * 3.2f * y + std::sin(1.4f * 3.2f * x - 0.10f * t));
      return std::pow(sat(1.0f - 0.42f * std::fabs(a + b)), 3.0f);
    }
    case 5: {
      float qx = 1.15f * x + 0.018f * t, qy = 1.15f * y - 0.012f * t, d = 0;
      for (int k = 0; k < 6; ++k) {
        d += std::fabs(N(qx, qy, 23.0f * k) - 0.5f) * 0.58f * std::pow(0.57f, static_cast<float>(k));
        qx = 1.93f * qx + 0.21f, qy = 1.93f * qy - 0.13f;
      }
      return sat(1.15f - 1.45f * d - 0.20f * len(x, y));
    }
    case 6: {
      float qx = 1.45f * x, qy = 1.45f * y;
      const float curl = N(0.8f * qx + 0.12f * t, 0.8f * qy + 0.12f * t, 9) - 0.5f;
      qx += 1.4f * curl, qy -= 0.18f * t;
      return ss(0.28f, 0.78f, N(qx + 0.28f * std::sin(2.0f * qy), qy, 41)) * ss(0.72f, -0.55f, y);
    }
    case 7: {
      float s = 0;
      for (int f = 0; f < 3; ++f)
        s += std::sin(
                 len(x - 0.32f * std::sin(seed + 2.3f * f), y - 0.32f * std::cos(0.7f * seed + 1.9f * f)) *
                     (24.0f + 3.0f * f) -
                 t * (0.9f + 0.08f * f)) *
             (0.18f + 0.035f * f);
      return sat(0.5f + s);
    }
    case 8: {
      const float h = y + 0.12f, depth = 1.0f / std::fmax(0.035f, std::fabs(h));
      const float lines =
          std::fmax(1.0f - ss(0.035f, 0.10f, std::fabs(fr(x * depth + 0.5f) - 0.5f)),
                    1.0f - ss(0.035f, 0.10f, std::fabs(fr(0.22f * depth + 0.16f * t + 0.5f) - 0.5f)));
      return sat(lines * ss(0.0f, 0.18f, std::fabs(h)) + 0.7f * std::exp(-18.0f * std::fabs(h)));
    }
    case 9: {
      const float zoom = 0.5f + 0.5f * std::sin(0.1570796327f * t), k = 0.18f + 0.94f * zoom;
      const float qx = x / k, qy = y / k, cx = std::floor(8 * qx), cy = std::floor(8 * qy);
      const float sx = H(cx + seed, cy + seed), sy = H(cx + seed + 37, cy + seed + 37);
      const float size = H(cx + seed + 91, cy + seed + 91), lit = H(cx + seed + 143, cy + seed + 143);
      const float r = 0.012f + 0.055f * size * size;
      const float point =
          1.0f - ss(0.4f * r, r,
                    len(fr(8 * qx) - 0.5f - (sx - 0.5f) * 0.82f, fr(8 * qy) - 0.5f - (sy - 0.5f) * 0.82f));
      const float glow = 0.06f + 0.12f * (0.5f + 0.5f * std::sin(k2Pi * (0.11f * len(qx, qy) - 0.035f * t)));
      return sat(glow + point * ((lit >= 0.72f ? 1.0f : 0.0f) * (0.35f + 0.65f * size)));
    }
    case 10:
      return sat(0.5f + 0.32f * std::sin(18.0f / std::fmax(0.015f, len(x, y)) - 1.1f * t) +
                 0.18f * std::sin(k2Pi * 3.0f * (std::atan2(y, x) / k2Pi) + 0.13f * t));
    case 11: {
      const float pulse = 0.16f * std::sin(0.18f * t + 2 * x);
      return ss(-0.15f + pulse, 0.35f + pulse, std::sin(25.0f * (y + 0.045f * t)));
    }
    case 12: {
      const float a = 0.09f * t, k = 3.0f + 1.1f * std::sin(0.12f * t);
      const float qx = (x * std::cos(a) - y * std::sin(a)) * k, qy = (x * std::sin(a) + y * std::cos(a)) * k;
      const float c = std::fmod(std::fabs(std::floor(qx) + std::floor(qy)), 2.0f);
      return c + (1.0f - c - c) * (0.5f + 0.5f * std::sin(0.07f * t + 0.11f * seed));
    }
    case 13: {
      const float w = 0.24f + 0.11f * std::sin(5 * y - 0.18f * t);
      return (1.0f - ss(0.72f * w, w, std::fabs(x - 0.20f * std::sin(7 * y + 0.22f * t)))) *
             (0.55f + 0.45f * std::sin(18 * y + 0.4f * t));
    }
    case 14: {
      const float qx = 5 * x + 0.055f * t, qy = 5 * y - 0.035f * t;
      float lx = fr(qx) - 0.5f;
      const float ly = fr(qy) - 0.5f;
      if (H(std::floor(qx) + seed, std::floor(qy) + seed) < 0.5f) lx = -lx;
      return 1.0f - ss(0.055f, 0.12f,
                       std::fmin(std::fabs(len(lx - 0.5f, ly - 0.5f) - 0.5f),
                                 std::fabs(len(lx + 0.5f, ly + 0.5f) - 0.5f)));
    }
    case 15: {
      const float wave = 0.18f * std::sin(7 * x - 0.22f * t);
      const float r = 0.08f + 0.055f * (0.5f + 0.5f * std::sin(14 * (y - wave) + 0.11f * t));
      return 1.0f - ss(r, r + 0.035f, len(fr(9 * x) - 0.5f, fr(9 * (y + wave)) - 0.5f));
    }
    case 16: {
      float field = 0;
      for (int f = 0; f < 6; ++f) {
        const float dx = x - 0.48f * std::sin(t * (0.075f + 0.008f * f) + 0.31f * seed + 2.17f * f);
        const float dy = y - 0.36f * std::cos(t * (0.061f + 0.011f * f) + 0.23f * seed + 1.73f * f);
        field += (0.018f + 0.0015f * f) / std::fmax(0.0025f, dx * dx + dy * dy);
      }
      return ss(0.48f, 1.35f, field);
    }
    case 17: {
      float zx = 2.2f * x - 0.45f, zy = 2.2f * y, n = 0;
      const float cx = 0.24f * std::cos(0.035f * t + seed), cy = 0.24f * std::sin(0.031f * t + seed);
      for (int i = 0; i < 12; ++i) {
        const float nx = zx * zx - zy * zy + cx, ny = 2 * zx * zy + cy;
        n += nx * nx + ny * ny <= 4.0f ? 1.0f : 0.0f;
        zx = std::fmin(std::fmax(nx, -3.0f), 3.0f), zy = std::fmin(std::fmax(ny, -3.0f), 3.0f);
      }
      return n / 12.0f;
    }
    case 18: {
      const float r = len(x, y), a = std::fabs(fr(8 * std::atan2(y, x) / k2Pi + 0.5f) - 0.5f);
      return N(5 * r * std::cos(k2Pi * a / 8) + 0.025f * t, 5 * r * std::sin(k2Pi * a / 8) + 0.025f * t, 83);
    }
    case 19: {
      const float qx = 4 * x, qy = 4 * y;
      float best = 1e9f;
      for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
          const float cx = std::floor(qx) + i, cy = std::floor(qy) + j;
          const float sx = 0.5f + 0.42f * std::sin(0.10f * t + 6.28318f * H(cx + seed + 17, cy + seed + 17));
          const float sy = 0.5f + 0.42f * std::sin(0.10f * t + 6.28318f * H(cx + seed + 43, cy + seed + 43));
          best = std::fmin(best, len(cx + sx - qx, cy + sy - qy) + 0.02f * H(cx + seed, cy + seed));
        }
      return sat(1.35f * best);
    }
    case 20: {
      const float n = N(2 * x + 0.018f * t, 2 * y + 0.018f * t, 5);
      return 0.5f + 0.5f * std::sin(10 * (2 * x + 0.65f * std::cos(k2Pi * n)) +
                                    6 * (2 * y + 0.65f * std::sin(k2Pi * n)) + 0.16f * t);
    }
    case 21: {
      float d = 0;
      for (int f = 0; f < 7; ++f)
        d += N(x * (1.2f + 0.11f * f) + 0.012f * f * t, y * (1.2f + 0.11f * f) - 0.009f * f * t, 29.0f * f) *
             (0.18f - 0.012f * f);
      return ss(0.30f, 0.78f, d);
    }
    case 22: {
      const float depth = 1.0f / std::fmax(0.04f, std::fmax(std::fabs(x), std::fabs(y)));
      const float wall =
          std::fmax(std::fabs(fr(3 * depth * x + 0.5f) - 0.5f), std::fabs(fr(3 * depth * y + 0.5f) - 0.5f));
      return 1.0f - ss(0.05f, 0.16f, std::fmin(wall, std::fabs(fr(0.18f * depth - 0.12f * t) - 0.5f)));
    }
    default: {
      const float ribbon = std::sin(3 * 2.4f * x + std::sin(2.2f * 2.4f * y + 0.14f * t));
      return sat(0.5f + 0.24f * ribbon + 0.26f * std::sin(4 * 2.4f * y - 0.09f * t + 1.8f * ribbon));
    }
  }
}

MetalEffect Backdrop(float variant, float source = 2.0f) {
  MetalEffect e = Effect(14, {{0, variant}, {2, 100.0f}, {3, source}, {6, 100.0f}});
  // Black to white, opaque.
  e.gradient[2][1] = 2.0f;
  e.gradient[1][3] = 100.0f;
  e.gradient[2][0] = 100.0f;
  e.colorStops[1][0] = 50.0f;
  e.colorStops[2][0] = 1.0f;
  e.colorStops[2][1] = e.colorStops[2][2] = e.colorStops[2][3] = 1.0f;
  e.colorStops[3][0] = 50.0f;
  return e;
}

TEST(BackdropFields, MatchPlainTranscriptions) {
  std::mt19937 rng(23);
  std::uniform_real_distribution<float> coord(-1.5f, 1.5f);
  for (std::uint32_t v = 0; v < kBackdropFieldCount; ++v) {
    for (int trial = 0; trial < 300; ++trial) {
      const float x = coord(rng), y = coord(rng);
      const float t = trial < 250 ? std::uniform_real_distribution<float>(0.0f, 120.0f)(rng)
                                  : HostileFloat(rng, 0.0f, 1e4f);
      const float seed = trial < 250 ? std::floor(coord(rng) * 40.0f) : HostileFloat(rng, 0.0f, 1e4f);
      const float got = BackdropFieldValue(v, {x, y}, t, seed), want = FieldReference(v, x, y, t, seed);
      ASSERT_TRUE(Close(got, want, 3e-5f))
          << "variant " << v << " at " << x << "," << y << " t " << t << ": " << got << " vs " << want;
      if (trial < 250) {
        ASSERT_GE(got, 0.0f) << v;
        ASSERT_LE(got, 1.0f) << v;
      }
    }
  }
}

TEST(BackdropFields, FramingMovesWithOffsetAngleScaleAndSeed) {
  MetalEffect e = Backdrop(0.0f);
  SetSlot(e, 6, 150.0f);
  SetSlot(e, 7, 90.0f);
  SetSlot(e, 8, 10.0f);
  SetSlot(e, 9, -20.0f);
  const float seed = 7.0f;
  const Float2 uv{0.3f, 0.8f};
  const float aspect = 2.0f;
  const float x = (0.3f - 0.5f + 0.1f) * aspect, y = 0.8f - 0.5f - 0.2f;
  const float c = std::cos(kPi / 2), s = std::sin(kPi / 2);
  const Float2 got = BackdropFieldPoint(e, uv, {200.0f, 100.0f}, seed);
  EXPECT_NEAR(got.x, (x * c - y * s) * 1.5f + (H(seed, seed + 17) - 0.5f) * 0.35f, 1e-5f);
  EXPECT_NEAR(got.y, (x * s + y * c) * 1.5f + (H(seed + 43, seed) - 0.5f) * 0.35f, 1e-5f);
  // Scale never drops below 10 %.
  SetSlot(e, 6, -500.0f);
  SetSlot(e, 7, 0.0f);
  const Float2 floorScale = BackdropFieldPoint(e, uv, {200.0f, 100.0f}, seed);
  EXPECT_NEAR(floorScale.x, x * 0.1f + (H(seed, seed + 17) - 0.5f) * 0.35f, 1e-5f);
}

std::vector<Float4> Plate(const MetalEffect& e, std::uint32_t w = 32, std::uint32_t h = 18) {
  std::vector<Float4> out(std::size_t{w} * h);
  RenderBackdropPlate(e, w, h, out.data());
  return out;
}
bool SamePlate(const std::vector<Float4>& a, const std::vector<Float4>& b) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!Same4(a[i], b[i])) return false;
  return true;
}

// Plain transcription of the authored compositions.
float AuthoredReference(const MetalEffect& e, std::uint32_t v, Float2 uv, Float2 size, float phase,
                        float seed) {
  auto slot = [&](int n) { return e.parameters[n / 4][n % 4]; };
  const float aspect = size.x / size.y, ang = slot(7) * (kPi / 180.0f),
              sc = std::fmax(0.1f, slot(6) / 100.0f);
  const float x0 = (uv.x - 0.5f + slot(8) / 100.0f) * aspect, y0 = uv.y - 0.5f + slot(9) / 100.0f;
  float qx = (x0 * std::cos(ang) - y0 * std::sin(ang)) * sc / aspect + 0.5f;
  const float qy = (x0 * std::sin(ang) + y0 * std::cos(ang)) * sc + 0.5f;
  const float areaF = std::round(slot(12));
  const int area = !(areaF >= 0.0f) ? 0 : areaF > 4.0f ? 4 : static_cast<int>(areaF);
  const float qs = std::fmin(std::fmax(slot(13) / 100.0f, 0.5f), 1.25f);
  float avail = 1.0f;
  if (area != 4) {
    const float halves[4][2] = {{0.3f, 0.25f}, {0.24f, 0.4f}, {0.24f, 0.4f}, {0.4f, 0.275f}};
    const float hx = std::fmin(halves[area][0] * qs, 0.4f), hy = std::fmin(halves[area][1] * qs, 0.4f);
    const float cx = area == 1 ? 0.1f + hx : area == 2 ? 0.9f - hx : 0.5f, cy = area == 3 ? 0.1f + hy : 0.5f;
    avail = ss(0.0f, 0.045f, std::fmax(std::fabs(qx - cx) - hx, std::fabs(qy - cy) - hy));
  }
  if (area == 2) qx = 1.0f - qx;
  const float a = slot(14), b = sat(slot(15) / 100.0f), c = sat(slot(16) / 100.0f);
  const float D[7] = {20, 12, 4, 16, 10, 10, 32};
  const float cycle = fr(phase / D[v - 30]), th = k2Pi * (cycle + fr(0.013f * seed));
  const float grain = H(std::floor(qx * size.x) + seed, std::floor(qy * size.y) + seed) - 0.5f;
  const float px = 1.0f / std::fmax(1.0f, std::fmin(size.x, size.y));
  auto roundi = [](float x, float lo, float hi) {
    return static_cast<int>(std::fmin(std::fmax(std::round(x), lo), hi));
  };
  switch (v) {
    case 30: {
      const float xc = 0.78f + 0.018f * std::sin(th + 0.01f * seed),
                  w = 0.018f + 0.0008f * a + qy * (0.02f + 0.07f * b);
      const float beam = std::exp(-std::pow(std::fabs(qx - xc) / w, 2.0f)) * ss(0.03f, 0.19f, qy) *
                         (1 - ss(0.78f, 0.91f, qy));
      const float pool =
          0.62f * std::exp(-(std::pow((qx - xc) / (1.7f * w), 2.0f) + std::pow((qy - 0.84f) / 0.035f, 2.0f)));
      float motes = 0;
      for (int i = 0; i < 12; ++i)
        motes += (1 - ss(px, 2 * px,
                         len((qx - (xc + (H(i + seed, 31) - 0.5f) * w)) * aspect,
                             qy - (0.22f + 0.045f * i + 0.017f * std::sin(th + i))))) *
                 c;
      return sat(0.80f * beam + pool + 0.25f * motes) * avail;
    }
    case 31: {
      float best = 0;
      for (int i = 0; i < roundi(a, 1, 5); ++i) {
        const float x1 = 0.69f + i * (0.043f + 0.012f + 0.04f * b),
                    y1 = 0.12f + 0.035f * i + 0.025f * (0.5f - 0.5f * std::cos(th));
        const float out = std::fmax(std::fmax(x1 - qx, qx - (x1 + 0.04f)), std::fmax(y1 - qy, qy - 0.85f));
        best = std::fmax(best, (1 - ss(0, px, out)) * (0.22f + 0.10f * i));
      }
      const float hw = 0.002f + 0.018f * c;
      best = std::fmax(best, (1 - ss(hw, hw + px, std::fabs(qy - 0.88f))) * ss(0.10f, 0.11f, qx) *
                                 (1 - ss(0.90f, 0.91f, qx)));
      return best * avail;
    }
    case 32: {
      float best = 0;
      for (int i = 0; i < roundi(a, 2, 6); ++i) {
        const float g = std::pow(0.5f + 0.5f * std::cos(th - i * kPi / 2), 2 + 8 * c);
        const float hx = (0.10f + 0.07f * b * g) * aspect, hy = 0.055f / (1 + b * g);
        const float dx = std::fabs((qx - (i % 2 ? 0.93f : 0.07f)) * aspect) - hx + 0.025f,
                    dy = std::fabs(qy - (0.10f + 0.16f * i)) - hy + 0.025f;
        const float d =
            len(std::fmax(dx, 0.0f), std::fmax(dy, 0.0f)) + std::fmin(std::fmax(dx, dy), 0.0f) - 0.025f;
        best = std::fmax(best, (1 - ss(0, 1.5f * px, d)) * (i % 3 == 0 ? 1.0f : 0.55f));
      }
      return best * avail;
    }
    case 33: {
      float value = 0;
      for (int i = 0; i < roundi(a, 2, 5); ++i) {
        const float x = qx + 0.018f * c * std::sin(th + 0.7f * i);
        const float r = 0.72f + 0.052f * i + 0.035f * std::sin(5 * x + 1.7f * i + 0.01f * seed) +
                        0.02f * std::sin(13 * x + i) + 0.004f * b * std::sin(190 * x + i);
        value += (0.20f + 0.18f * i - value) * ss(r, r + 1.3f * px, qy);
      }
      return sat(value + (value >= 0.01f ? 0.025f * grain : 0.0f)) * avail;
    }
    case 34: {
      const float r = a / 1080.0f * std::sin(th), rad = std::fmin(0.18f, 0.14f * aspect),
                  wd = std::fmin(0.09f, 0.10f * aspect);
      const float red = 1 - ss(rad, rad + 1.5f * px, len((qx - 0.82f - r) * aspect, qy - 0.32f));
      const float ink =
          (1 - ss(wd, wd + 1.5f * px,
                  std::fabs((qx - (0.80f - r)) * aspect + (qy - 0.66f) * std::fmin(0.30f, 0.20f * aspect)))) *
          ss(0.38f, 0.39f, qy) * (1 - ss(0.91f, 0.92f, qy));
      return (red * (1 - ink) + 0.55f * ink) * (0.5f + grain >= b ? 1 - c : 1.0f) * avail;
    }
    case 35: {
      const float n = static_cast<float>(roundi(a, 2, 10)), rows = 10 + 24 * b;
      const float cx = (qx - 0.64f) * n / 0.31f, cy = qy * rows;
      const float h = H(std::floor(cx) + seed, std::floor(cy) + 17);
      const float upd =
          std::floor(std::fmod(std::floor(20 * cycle) + std::floor(20 * h), 20.0f) / (1 + 12 * c));
      const float level = H(std::floor(cx) + upd, std::floor(cy) + seed);
      const bool on = fr(cx) >= 0.1f && fr(cx) < 0.35f + 0.5f * level && qx >= 0.64f && qx < 0.95f;
      return (on ? 1.0f : 0.0f) *
             (1 - ss(0.12f, 0.12f + std::fmin(0.3f, px * rows), std::fabs(fr(cy) - 0.4f))) *
             (0.55f + 0.45f * level) * ss(0.08f, 0.12f, qy) * (1 - ss(0.86f, 0.90f, qy)) * avail;
    }
    default: {
      const float weave = 24 + 1.4f * a;
      const float inter = std::sin(k2Pi * qx * aspect * weave + 0.01f * seed) * std::sin(k2Pi * qy * weave) *
                          (1 - ss(0.25f, 0.5f, weave * px));
      const float l = (qx + 0.25f * qy - 0.58f - 0.06f * std::sin(th)) / (0.18f + 0.5f * c);
      return 0.16f + 0.13f * b * inter * (0.3f + 0.7f * avail) + 0.08f * std::exp(-l * l);
    }
  }
}

TEST(BackdropFields, AuthoredCompositionsMatchPlainTranscriptions) {
  std::mt19937 rng(31);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (std::uint32_t v = kBackdropAuthoredFirst; v <= kBackdropAuthoredLast; ++v) {
    for (int trial = 0; trial < 40; ++trial) {
      MetalEffect e = Backdrop(static_cast<float>(v));
      SetSlot(e, 6, 60.0f + 80.0f * unit(rng));
      SetSlot(e, 7, trial % 4 == 0 ? 0.0f : 30.0f * unit(rng) - 15.0f);
      SetSlot(e, 8, 10.0f * unit(rng) - 5.0f);
      SetSlot(e, 9, 10.0f * unit(rng) - 5.0f);
      SetSlot(e, 12, static_cast<float>(trial % 5));
      SetSlot(e, 13, 150.0f * unit(rng));
      SetSlot(e, 14, trial < 30 ? 12.0f * unit(rng) : HostileFloat(rng, 0.0f, 20.0f));
      SetSlot(e, 15, trial < 30 ? 100.0f * unit(rng) : HostileFloat(rng, 0.0f, 100.0f));
      SetSlot(e, 16, trial < 30 ? 100.0f * unit(rng) : HostileFloat(rng, 0.0f, 100.0f));
      const Float2 size{trial % 2 ? 1920.0f : 96.0f, trial % 2 ? 1080.0f : 72.0f};
      const float phase = 200.0f * unit(rng), seed = std::floor(50.0f * unit(rng));
      for (int p = 0; p < 60; ++p) {
        const Float2 uv{unit(rng), unit(rng)};
        const float got = BackdropAuthoredValue(e, v, uv, size, phase, seed);
        const float want = AuthoredReference(e, v, uv, size, phase, seed);
        ASSERT_TRUE(Close(got, want, 3e-5f)) << "design " << v << " trial " << trial << " at " << uv.x << ","
                                             << uv.y << ": " << got << " vs " << want;
      }
    }
  }
}

TEST(BackdropFields, SamePhaseAndSeedRepeatAndEverySeedChangesEveryDesign) {
  for (std::uint32_t v = 0; v <= kBackdropAuthoredLast; ++v) {
    if (v >= kBackdropFieldCount && v < kBackdropAuthoredFirst) continue;
    MetalEffect e = Backdrop(static_cast<float>(v));
    SetSlot(e, 5, 13.7f);
    SetSlot(e, 14, 3.0f);  // design controls in range
    SetSlot(e, 15, 60.0f);
    SetSlot(e, 16, 60.0f);
    SetSlot(e, 12, 4.0f);  // authored: no quiet area
    SetSlot(e, 4, 1.0f);
    const std::vector<Float4> first = Plate(e);
    EXPECT_TRUE(SamePlate(first, Plate(e))) << v;
    SetSlot(e, 10, 5.0f);
    EXPECT_FALSE(SamePlate(first, Plate(e))) << "seed changed nothing in design " << v;
  }
}

TEST(BackdropFields, EscapeTakesThirteenValuesAndTunnelHasNoSeam) {
  std::set<float> values;
  std::mt19937 rng(2);
  std::uniform_real_distribution<float> coord(-1.0f, 1.0f);
  for (int i = 0; i < 4000; ++i) values.insert(BackdropFieldValue(17, {coord(rng), coord(rng)}, 3.0f, 1.0f));
  for (float v : values) EXPECT_EQ(v * 12.0f, std::round(v * 12.0f));
  EXPECT_LE(values.size(), 13u);
  EXPECT_GE(values.size(), 6u);
  for (float x : {-0.05f, -0.3f, -0.9f}) {
    const float above = BackdropFieldValue(10, {x, 1e-6f}, 4.0f, 0.0f);
    const float below = BackdropFieldValue(10, {x, -1e-6f}, 4.0f, 0.0f);
    EXPECT_NEAR(above, below, 1e-4f) << x;
  }
}

TEST(BackdropFields, QuietAreaClearsItsBoxAndRightMirrorsLeft) {
  const Float2 size{320.0f, 180.0f};
  for (std::uint32_t v = kBackdropAuthoredFirst; v < kBackdropAuthoredLast; ++v) {
    MetalEffect open = Backdrop(static_cast<float>(v));
    SetSlot(open, 12, 4.0f);  // None
    SetSlot(open, 13, 125.0f);
    SetSlot(open, 14, 3.0f);
    SetSlot(open, 15, 50.0f);
    SetSlot(open, 16, 50.0f);
    MetalEffect quiet = open;
    SetSlot(quiet, 12, 0.0f);  // Center
    float anywhere = 0.0f;
    for (int j = 0; j < 36; ++j) {
      for (int i = 0; i < 64; ++i) {
        const Float2 uv{(i + 0.5f) / 64.0f, (j + 0.5f) / 36.0f};
        anywhere = std::fmax(anywhere, BackdropAuthoredValue(open, v, uv, size, 3.0f, 2.0f));
        if (std::fabs(uv.x - 0.5f) < 0.35f && std::fabs(uv.y - 0.5f) < 0.29f) {
          ASSERT_EQ(BackdropAuthoredValue(quiet, v, uv, size, 3.0f, 2.0f), 0.0f) << v;
        }
      }
    }
    EXPECT_GT(anywhere, 0.0f) << "design " << v << " draws nothing";
    MetalEffect left = open, right = open;
    SetSlot(left, 12, 1.0f);
    SetSlot(right, 12, 2.0f);
    for (int i = 0; i < 40; ++i) {
      const float x = (i + 0.5f) / 40.0f, y = 0.2f + 0.015f * i;
      EXPECT_NEAR(BackdropAuthoredValue(right, v, {x, y}, size, 3.0f, 2.0f),
                  BackdropAuthoredValue(left, v, {1.0f - x, y}, size, 3.0f, 2.0f), 2e-3f)
          << v << " at " << x;
    }
  }
}

TEST(BackdropFields, ContributionColoursThroughTheRampAndSkipsDesignsItDoesNotDraw) {
  const Float2 size{64.0f, 36.0f};
  MetalEffect e = Backdrop(4.0f);
  SetSlot(e, 2, 50.0f);
  const Float2 uv{0.3f, 0.6f};
  const BackdropSample s = BackdropContribution(e, uv, 0.8f, size);
  const Float2 p = BackdropFieldPoint(e, uv, size, 0.0f);
  const float value = BackdropFieldValue(4, p, 0.0f, 0.0f);
  EXPECT_NEAR(s.colour.g, value, 1e-5f);  // black to white in sRGB
  EXPECT_NEAR(s.alpha, 0.5f * 0.8f, 1e-6f);
  // Position source: the ramp's own coordinate.
  SetSlot(e, 3, 0.0f);
  EXPECT_NEAR(BackdropContribution(e, uv, 1.0f, size).colour.r,
              OverlaySampleRamp(e, OverlayPositionCoordinate(e, uv, size.x / size.y)).colour.r, 1e-6f);
  for (float v : {24.0f, 29.0f, 37.0f, 82.0f, 500.0f}) {
    SetSlot(e, 0, v);
    EXPECT_EQ(BackdropContribution(e, uv, 1.0f, size).alpha, 0.0f) << v;
  }
}

}  // namespace
}  // namespace shaders::compositor
