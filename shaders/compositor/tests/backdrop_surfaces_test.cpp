#include "shaders/compositor/backdrop_surfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "shaders/compositor/overlay_ramp.h"
#include "shaders/compositor/tests/effect_test_support.h"

namespace shaders::compositor {
namespace {

using namespace testing;

constexpr float kPi = 3.14159265358979f;

float sat(float v) { return std::fmin(std::fmax(v, 0.0f), 1.0f); }
float ss(float a, float b, float x) {
  const float t = sat((x - a) / (b - a));
  return t * t * (3.0f - 2.0f * t);
}
float step(float edge, float x) { return x < edge ? 0.0f : 1.0f; }
float fr(float v) { return v - std::floor(v); }
float len(float x, float y) { return std::sqrt(x * x + y * y); }
float mix(float a, float b, float t) { return a + (b - a) * t; }

// Plain transcriptions of the surface designs.
float CelHeightReference(int style, float x, float y, float phase, float d) {
  const float t = 0.22f * phase;
  switch (style) {
    case 0:
      return 4 * y + 0.65f * std::sin(3.8f * x + t) + (0.16f + 0.12f * d) * std::sin(7 * x - 0.7f * t + 2 * y);
    case 1: {
      float qx = 3 * x + 0.17f * t;
      const float qy = 3 * y + 0.12f * std::sin(t);
      qx += 0.34f * std::sin(2.1f * qy + t);
      return std::sin(3.1f * qx) + std::cos(3.4f * qy) + (0.32f + 0.22f * d) * std::sin(2.1f * (qx + qy) + t);
    }
    case 2: {
      const float X = 5 * x + 1.2f * std::sin(5.4f * y + t);
      const float Y = 4 * y + std::sin(0.7f * X - 0.8f * t);
      return std::sin(X + std::sin(Y + t)) + (0.7f + 0.2f * d) * std::cos(1.3f * Y - t);
    }
    case 3: {
      const float bend = y + (0.2f + 0.05f * d) * std::sin(2.8f * x - t);
      return std::sin(18 * bend + 3 * x + t) + 0.25f * std::sin(7 * x + 6 * bend - t);
    }
    case 4: {
      const float qx = 4.2f * x + 0.12f * t, qy = 4.2f * y - 0.09f * t;
      return std::fmax(std::fabs(fr(qx + 0.55f * qy) - 0.5f), std::fabs(fr(qy - 0.35f * qx) - 0.5f)) *
             (3.2f + 0.4f * d);
    }
    default: {
      const float qx = x - 0.15f * std::sin(0.4f * t), qy = y - 0.15f * std::cos(0.3f * t);
      return std::sin(len(qx, qy) * (19 + 2 * d) - 1.7f * t + 0.3f * std::sin(3 * std::atan2(qy, qx) + t));
    }
  }
}

float CelReference(int style, float x, float y, float phase, float d, float pixel) {
  const float h = CelHeightReference(style, x, y, phase, d);
  const float e = std::fmax(pixel, 0.001f);
  const float dx = (CelHeightReference(style, x + e, y, phase, d) - h) / e;
  const float dy = (CelHeightReference(style, x, y + e, phase, d) - h) / e;
  const float n[3] = {-0.12f * dx, -0.12f * dy, 1.0f};
  const float l[3] = {-0.5f, -0.65f, 1.0f};
  const float nn = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  const float ln = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
  const float light = sat((n[0] * l[0] + n[1] * l[1] + n[2] * l[2]) / (nn * ln));
  const float shade =
      0.22f + 0.24f * ss(0.37f, 0.39f, light) + 0.25f * ss(0.65f, 0.67f, light) + 0.23f * ss(0.89f, 0.91f, light);
  const float c = std::fabs(fr(0.65f * h) - 0.5f);
  const float feather = std::fmax(0.002f, (std::fabs(dx) + std::fabs(dy)) * pixel * 0.65f);
  const float ink = 1 - ss(0.018f, 0.018f + feather, c);
  float value = mix(shade, style < 2 ? 0.12f : 0.025f, ink);
  if (style == 4 || style == 5) value = value * value * 0.72f;
  return sat(value);
}

float artHash(float x, float y) { return fr(std::sin(x * 127.1f + y * 311.7f) * 43758.5453f); }
float heart(float x, float y) {
  const float qy = 0.32f - y;
  return len(x, qy - 0.68f * std::sqrt(std::fabs(x) + 0.0001f)) - 0.78f;
}
float bands(float h, float pixel) {
  const float band = 0.18f + 0.23f * step(-0.5f, h) + 0.27f * step(0.15f, h) + 0.25f * step(0.8f, h);
  const float ink = 1 - ss(0.035f, 0.035f + std::fmax(20 * pixel, 0.015f), std::fabs(fr(1.1f * h) - 0.5f));
  return mix(band, 0.025f, ink);
}

float ArtReference(int style, float x, float y, float phase, float drive, float pixel) {
  const float t = 0.24f * phase;
  if (style < 8) {
    const bool cel = style >= 4;
    const int design = style % 4;
    float value = 0.025f + 0.045f * std::sin(2 * x + 3 * y + t);
    for (int k = 0; k < 3; ++k) {
      const float scale = 2.8f + 1.75f * k;
      float qx = x * scale, qy = y * scale;
      qy += t * (0.16f + 0.11f * k);
      qx += 2.7f * k + 0.18f * std::sin(0.6f * t + 2 * y);
      if (design == 1) qx += 0.32f * qy;
      if (design == 3) qy += 0.23f * std::sin(1.5f * qx + t);
      const float s = artHash(std::floor(qx) + 13.0f * k, std::floor(qy) + 13.0f * k);
      const float lx0 = (fr(qx) - 0.5f) * 3, ly0 = (fr(qy) - 0.5f) * 3;
      const float angle = 0.3f * std::sin(6.28f * s + 0.4f * t);
      const float c = std::cos(angle), sn = std::sin(angle);
      const float div = 0.66f + 0.21f * s + 0.10f * drive;
      const float lx = (lx0 * c - ly0 * sn) / div, ly = (lx0 * sn + ly0 * c) / div;
      const float d = heart(lx, ly);
      const float aa = std::fmax(4 * pixel * scale, 0.008f);
      const float coverage = 1 - ss(-aa, aa, d);
      const float shade = sat(0.5f - 0.18f * lx - 0.26f * ly);
      float body;
      if (!cel) {
        body = 0.36f + 0.57f * shade;
        value += std::exp(-5 * std::fabs(d)) * (design == 2 ? 0.12f : 0.035f);
      } else {
        body = 0.37f + 0.23f * step(0.43f, shade) + 0.23f * step(0.70f, shade);
        const float w = design == 2 ? 0.05f : 0.015f;
        body = mix(body, design % 2 == 1 ? 0.98f : 0.15f, 1 - ss(w, w + aa, std::fabs(d)));
      }
      value = mix(value, body, coverage * (0.32f + 0.27f * k));
    }
    if (design == 3) value += 0.045f * std::sin(19 * len(x, y) - 1.5f * t + drive);
    return sat(value);
  }
  float qx = x * (1 + 0.08f * drive), qy = y * (1 + 0.08f * drive);
  if (style == 8) {
    qx += 0.14f * std::sin(3 * y + t);
    qy += 0.14f * std::cos(3 * x - t);
    const float r = len(qx, qy), a = std::atan2(qy, qx);
    return sat(bands(std::sin(19 * r - 1.3f * t + 1.8f * std::sin(7 * a + t)) + 0.42f * std::cos(5 * a - 4 * r + t) +
                         0.3f * drive,
                     pixel));
  }
  if (style == 9) {
    qx += 0.16f * std::sin(4 * qy + t);
    qy += 0.23f * std::sin(3 * qx - t);
    const float ex = (fr(3.1f * qx) - 0.5f) * 2, ey = (fr(3.1f * qy) - 0.5f) * 2;
    const float open = 1 - ss(0.68f, 0.73f, 2.2f * std::fabs(ey) + ex * ex);
    const float iris = len(ex - 0.15f * std::sin(t + std::floor(3.1f * qy)), ey * 1.7f);
    const float pupil = 1 - ss(0.19f + 0.035f * drive, 0.22f + 0.035f * drive, iris);
    const float eye =
        mix(0.9f, 0.28f + 0.32f * (0.5f + 0.5f * std::sin(29 * iris - t)), 1 - ss(0.4f, 0.45f, iris)) * (1 - pupil);
    return sat(mix(0.08f + 0.16f * step(0, std::sin(25 * qy + t)), eye, open));
  }
  if (style == 10) {
    const float k = 5 + 0.4f * drive;
    const float mx = (qx + 0.24f * std::sin(4 * qy + t)) * k, my = (qy + 0.24f * std::sin(3 * qx - t)) * k;
    const float edge = std::fmin(std::fmin(fr(mx), 1 - fr(mx)), std::fmin(fr(my), 1 - fr(my)));
    const float checker = std::fmod(std::fabs(std::floor(mx) + std::floor(my)), 2.0f);
    return sat(mix(0.03f, 0.22f + 0.64f * checker + 0.08f * std::sin(my + t), ss(0.025f, 0.045f, edge)));
  }
  qx += 0.14f * std::sin(0.4f * t);
  qy += 0.14f * std::cos(0.35f * t);
  const float r = len(qx, qy), a = std::atan2(qy, qx);
  if (1 - ss(0.20f, 0.205f, len(qx - 0.24f, qy - 0.08f)) > 0.5f) {
    return mix(0.95f, 0.04f, 1 - ss(0.185f, 0.19f, len(qx - 0.31f, qy - 0.04f)));
  }
  return sat(bands(std::sin(24 * r - t + 0.55f * std::sin(3 * a + t)) + 0.28f * std::cos(2 * a - t), pixel));
}

float PixelReference(int style, float x, float y, float t) {
  float v = 0;
  switch (style) {
    case 0: {
      const float qx = x + 0.12f * std::sin(0.37f * t), qy = y + 0.12f * std::cos(0.29f * t);
      v = 0.5f + 0.17f * std::sin(11 * qx + std::sin(7 * qy - t)) + 0.16f * std::cos(13 * qy + 0.8f * t) +
          0.15f * std::sin(19 * len(qx - 0.25f, qy + 0.1f) - 0.6f * t);
      break;
    }
    case 1:
      v = 0.07f + 0.06f * std::sin(32 * y + std::sin(3 * x + t));
      for (int i = 0; i < 6; ++i) {
        const float off = std::fabs(y - 0.38f * std::sin(0.55f * t + 1.17f * i + 0.55f * x));
        if (off < 0.058f) v = 0.25f + 0.085f * i + 0.3f * (1 - off / 0.058f);
      }
      break;
    case 2: {
      const float r = std::fmax(len(x, y), 0.018f), z = std::fmin(22.0f, 0.8f / r);
      const float a = std::atan2(y, x) * 1.27323954f + 0.17f * t;
      const float tile = fr((std::floor(a) + std::floor(z - t)) * 0.5f) * 2;
      v = (0.22f + 0.5f * tile + 0.2f * std::sin(0.5f * z - 0.3f * t)) * step(0.13f, fr(a)) *
          step(0.13f, fr(z - t)) * std::fmin(1.0f, 3 * r);
      break;
    }
    case 3: {
      const float c = std::cos(0.22f * t), s = std::sin(0.22f * t), k = 4 + 1.5f * std::sin(0.31f * t);
      const float qx = (x * c - y * s) * k + 0.13f * t, qy = (x * s + y * c) * k + 0.09f * t;
      const float ring = std::floor(10 * std::fmax(std::fabs(fr(qx) - 0.5f), std::fabs(fr(qy) - 0.5f)));
      v = fr((std::floor(qx) + std::floor(qy)) * 0.5f + 0.18f * ring + 0.12f * std::sin(0.4f * t));
      break;
    }
    case 4:
      v = 0.035f + 0.04f * step(0.5f, fr(24 * y - 0.12f * t));
      for (int j = 0; j < 3; ++j) {
        const float centre = 0.55f * (j - 1.0f) + 0.06f * std::sin(5 * y + t);
        for (int k = 0; k < 4; ++k) {
          const float b = 4 * y + 0.7f * t + 1.4f * j + k * (kPi / 2);
          const float x0 = 0.22f * std::sin(b), x1 = 0.22f * std::sin(b + kPi / 2);
          if (x1 > x0 && x0 <= x - centre && x - centre < x1) v = 0.25f + 0.52f * (x1 - x0) / 0.44f + 0.08f * j;
        }
      }
      break;
    case 5:
      v = 0.025f + 0.035f * (1 - std::fmin(1.0f, len(x, y)));
      for (int i = 0; i < 4; ++i) {
        const float depth = fr(0.13f * t + 0.25f * i), k = 22 / (1 + 5 * depth);
        const float qx = x * k + 17.0f * i, qy = y * k + 31.0f * i;
        if (fr(std::sin(std::floor(qx) * 19.19f + std::floor(qy) * 73.71f) * 1731.17f) >= 0.88f &&
            std::fmax(std::fabs(fr(qx) - 0.5f), std::fabs(fr(qy) - 0.5f)) <= 0.045f + 0.025f * depth)
          v = std::fmax(v, 0.3f + 0.65f * depth);
      }
      break;
    case 6: {
      const float w = std::sin(38 * len(x - 0.25f * std::sin(0.4f * t), y - 0.2f * std::cos(0.3f * t)) - t) +
                      std::sin(43 * len(x - 0.3f * std::cos(0.33f * t), y - 0.24f * std::sin(0.47f * t)) + 0.7f * t);
      v = 0.12f + 0.75f * step(0, w) + 0.1f * step(1, w);
      break;
    }
    default: {
      const float h = y + 0.12f;
      if (h > 0.012f) {
        const float z = std::fmin(32.0f, 0.7f / h);
        v = (0.16f + 0.64f * fr((std::floor(x * z) + std::floor(z - 0.75f * t)) * 0.5f) * 2) * std::fmin(1.0f, 5 * h);
      } else {
        v = 0.06f + 0.15f * std::fmax(0.0f, 1 + 2 * y);
        const float d = len(x - 0.12f * std::sin(0.2f * t), y + 0.25f);
        if (d < 0.2f && fr(36 * y) > 0.22f) v = 0.66f + 0.3f * std::fmax(0.0f, 1 - 5 * d);
      }
    }
  }
  return std::floor(sat(v) * 15 + 0.5f) / 15;
}

// Plain transcriptions of some cartoon surfaces: the telling member, the
// cell-free patterns and the counter-rotating gears.
float CozyReference(int style, float x, float y, float phase, float pixel) {
  const float t = 0.20f * phase, aa = std::fmax(4.5f * pixel, 0.003f);
  auto mask = [&](float d) { return 1 - ss(-aa, aa, d); };
  auto relief = [&](float d, float vx, float vy, float bg) {
    const float shade = 0.45f + 0.19f * ss(-0.04f, 0, -vx - vy) + 0.19f * ss(0.12f, 0.16f, -vx - vy);
    const float rim = 1 - ss(0.02f, 0.02f + aa, std::fabs(d));
    return mix(bg, mix(shade, 0.10f, rim), mask(d));
  };
  float qx = 3 * x, qy = 3 * y;
  switch (style) {
    case 0: {
      qy += 0.12f * std::sin(2 * qx + t);
      const float cx = std::floor(qx);
      const float vx = fr(qx) - 0.5f, vy = fr(qy) - 0.5f + 0.09f * std::sin(1.7f * t + 1.3f * cx);
      const float bx = 0.34f, by = 0.29f + 0.045f * std::sin(t + cx), r = 0.14f;
      const float wx = std::fabs(vx) - bx + r, wy = std::fabs(vy) - by + r;
      const float d = len(std::fmax(wx, 0), std::fmax(wy, 0)) + std::fmin(std::fmax(wx, wy), 0.0f) - r;
      const float value = relief(d, vx, vy, 0.15f + 0.045f * std::sin(4 * y + t));
      const float e = std::fmin(len(vx + 0.12f, (vy + 0.02f) * 2.8f), len(vx - 0.12f, (vy + 0.02f) * 2.8f));
      return sat(mix(value, 0.03f, mask(e - 0.045f) * mask(d)));
    }
    case 4: {
      const float a = std::fabs(std::sin(15 * y + 1.7f * std::sin(4 * x + t)));
      const float b = std::fabs(std::sin(13 * x + 1.6f * std::sin(5 * y - t)));
      const float w = std::sin(7 * x + 8 * y + t) >= 0 ? b : a;
      return sat(0.10f + 0.35f * ss(0.18f, 0.18f + 5 * aa, a) + 0.38f * ss(0.40f, 0.40f + 5 * aa, w));
    }
    case 8: {
      const float cx = std::floor(qx), cy = std::floor(qy), vx = fr(qx) - 0.5f, vy = fr(qy) - 0.5f;
      const bool odd = std::fmod(std::fabs(cx + cy), 2.0f) == 1.0f;
      const float a = std::atan2(vy, vx) + 0.4f * t * (odd ? 1.0f : -1.0f);
      const float r = len(vx, vy), gear = 0.33f + 0.04f * ss(-0.4f, 0.4f, std::cos(10 * a));
      return sat(relief(std::fmax(r - gear, 0.105f - r), vx, vy, 0.11f));
    }
    case 18: {
      const float h = std::sin(6 * x + 1.4f * std::sin(3 * y + t)) + std::cos(7 * y - 0.45f * t) +
                      0.45f * std::sin(4 * x - 3 * y + 0.3f * t);
      return sat(0.10f + 0.28f * ss(-0.75f, -0.67f, h) + 0.29f * ss(0.1f, 0.18f, h) + 0.26f * ss(1.12f, 1.2f, h));
    }
    default: {  // 17, Rubber Rainbows
      const float ry = 2 * y, rx = 2 * x + 0.5f * std::fmod(std::fabs(std::floor(ry)), 2.0f);
      const float vx = fr(rx) - 0.5f, vy = fr(ry) - 0.5f + 0.48f + 0.07f * std::sin(t + std::floor(rx));
      const float bands = fr(7 * len(vx, vy * 0.82f));
      return sat(0.12f + 0.55f * ss(0.10f, 0.18f, bands) + 0.22f * ss(0.64f, 0.69f, bands));
    }
  }
}

struct Draw {
  float x, y, phase, drive, pixel;
};

std::vector<Draw> Draws(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> coord(-1.5f, 1.5f), phase(0.0f, 200.0f), unit(0.0f, 1.0f);
  const float pixels[] = {1.0f / 2160.0f, 1.0f / 1080.0f, 1.0f / 540.0f, 1.0f / 37.0f, 1.0f};
  std::vector<Draw> draws;
  for (int i = 0; i < 240; ++i) {
    const bool hostile = i >= 200;
    draws.push_back({coord(rng), coord(rng), hostile ? HostileFloat(rng, 0.0f, 1e4f) : phase(rng),
                     hostile ? HostileFloat(rng, 0.0f, 2.0f) : (i % 3 == 0 ? unit(rng) : 0.0f), pixels[i % 5]});
  }
  return draws;
}

TEST(BackdropSurfaces, MatchPlainTranscriptions) {
  const std::vector<Draw> draws = Draws(5);
  for (const Draw& d : draws) {
    for (int style = 0; style < 6; ++style) {
      const float got = CelField(style, {d.x, d.y}, d.phase, d.drive, d.pixel);
      const float want = CelReference(style, d.x, d.y, d.phase, d.drive, d.pixel);
      ASSERT_TRUE(Close(got, want, 2e-5f)) << "cel " << style << " at " << d.x << "," << d.y << " t " << d.phase
                                           << ": " << got << " vs " << want;
      ASSERT_TRUE(got >= 0.0f && got <= 1.0f) << got;
    }
    for (int style = 0; style < 12; ++style) {
      const float got = ArtField(style, {d.x, d.y}, d.phase, d.drive, d.pixel);
      const float want = ArtReference(style, d.x, d.y, d.phase, d.drive, d.pixel);
      ASSERT_TRUE(Close(got, want, 2e-5f)) << "art " << style << " at " << d.x << "," << d.y << " t " << d.phase
                                           << ": " << got << " vs " << want;
      ASSERT_TRUE(got >= 0.0f && got <= 1.0f) << got;
    }
    for (int style : {0, 4, 8, 17, 18}) {
      const float got = CozyField(style, {d.x, d.y}, d.phase, d.pixel);
      const float want = CozyReference(style, d.x, d.y, d.phase, d.pixel);
      ASSERT_TRUE(Close(got, want, 2e-5f)) << "cozy " << style << " at " << d.x << "," << d.y << " t " << d.phase
                                            << ": " << got << " vs " << want;
    }
    for (int style = 0; style < 20; ++style) {
      const float got = CozyField(style, {d.x, d.y}, d.phase, d.pixel);
      ASSERT_TRUE(got >= 0.0f && got <= 1.0f) << "cozy " << style << " gave " << got;
    }
    for (int style = 0; style < 8; ++style) {
      const float got = PixelField(style, {d.x, d.y}, d.phase);
      ASSERT_EQ(got, PixelReference(style, d.x, d.y, d.phase))
          << "pixel " << style << " at " << d.x << "," << d.y << " t " << d.phase;
    }
  }
}

TEST(BackdropSurfaces, PixelScenesStepInSixteenLevelsOnBlocksAlignedToPixels) {
  std::set<float> levels;
  for (int k = 0; k < 16; ++k) levels.insert(static_cast<float>(k) / 15.0f);
  std::set<float> seen;
  for (const Draw& d : Draws(9)) {
    for (int style = 0; style < 8; ++style) {
      const float v = PixelField(style, {d.x, d.y}, d.phase);
      ASSERT_EQ(levels.count(v), 1u) << style << " gave " << v;
      seen.insert(v);
    }
  }
  EXPECT_GT(seen.size(), 10u);
  // Block side in output pixels by the shorter side: 1080 gives 6, below 360 gives 1.
  struct Case {
    Float2 size;
    float block;
  };
  for (const Case& c : {Case{{1920, 1080}, 6}, Case{{3840, 2160}, 12}, Case{{640, 359}, 1}, Case{{1, 1}, 1},
                        Case{{1000, 720}, 4}}) {
    for (float px : {0.0f, 1.0f, c.block - 1.0f, c.block, 2.5f * c.block + 0.25f}) {
      const Float2 uv{(px + 0.5f) / c.size.x, (px + 0.5f) / c.size.y};
      const Float2 g = PixelGridUv(uv, c.size);
      const float want = (std::floor((px + 0.5f) / c.block) + 0.5f) * c.block;
      EXPECT_NEAR(g.x * c.size.x, want, 1e-3f) << c.size.x << " px " << px;
      EXPECT_NEAR(g.y * c.size.y, want, 1e-3f) << c.size.y << " px " << px;
    }
  }
}

TEST(BackdropSurfaces, GummyGearsNeighboursTurnOppositeWays) {
  // A cog's pattern a moment later is its earlier pattern turned its own
  // way; compare along a ring through the teeth.
  auto ring = [](float cx, float cy, float phase, float turn) {
    std::vector<float> out;
    for (int k = 0; k < 64; ++k) {
      const float a = 6.2831853f * static_cast<float>(k) / 64.0f + turn;
      const Float2 p{(cx + 0.5f + 0.35f * std::cos(a)) / 3.0f, (cy + 0.5f + 0.35f * std::sin(a)) / 3.0f};
      out.push_back(CozyField(8, p, phase, 0.001f));
    }
    return out;
  };
  auto agree = [](const std::vector<float>& a, const std::vector<float>& b) {
    float worst = 0.0f;
    for (std::size_t i = 0; i < a.size(); ++i) worst = std::fmax(worst, std::fabs(a[i] - b[i]));
    return worst;
  };
  const float dt = 5.0f, turn = 0.4f * 0.20f * dt;  // t is 0.20 phase
  for (float cx : {0.0f, 1.0f}) {
    const float way = cx == 1.0f ? 1.0f : -1.0f;  // cell (1, 0) is odd
    // The tooth that sat at angle a now sits at a - way * turn.
    const std::vector<float> before = ring(cx, 0.0f, 10.0f, 0.0f);
    const float with = agree(ring(cx, 0.0f, 10.0f + dt, -way * turn), before);
    const float against = agree(ring(cx, 0.0f, 10.0f + dt, way * turn), before);
    EXPECT_LT(with, 1e-4f) << cx;
    EXPECT_LT(with, against) << cx;
  }
}

TEST(BackdropSurfaces, CelDifferencesNeverFinerThanAThousandth) {
  // On a plate taller than 1000 lines the differences stay at 0.001; only the
  // ink feather follows the plate pixel.
  const float pixel = 1.0f / 2160.0f;
  for (int style = 0; style < 6; ++style) {
    const float want = CelReference(style, 0.3f, -0.2f, 7.0f, 0.0f, pixel);
    EXPECT_EQ(CelField(style, {0.3f, -0.2f}, 7.0f, 0.0f, pixel), want);
    const float h = CelHeight(style, {0.3f, -0.2f}, 7.0f, 0.0f);
    EXPECT_EQ(h, CelHeightReference(style, 0.3f, -0.2f, 7.0f, 0.0f));
  }
}

MetalEffect Surface(float variant) {
  MetalEffect e = Effect(14, {{0, variant}, {2, 60.0f}, {3, 2.0f}, {5, 3.25f}, {6, 100.0f}, {10, 4.0f}});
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

TEST(BackdropSurfaces, PlateColoursEachFamilyThroughTheRamp) {
  constexpr std::uint32_t kW = 40, kH = 24;
  const Float2 size{kW, kH};
  std::vector<Float4> plate(kW * kH);
  for (float variant : {37.0f, 42.0f, 43.0f, 50.0f, 54.0f, 55.0f, 74.0f, 75.0f, 82.0f}) {
    SCOPED_TRACE(variant);
    const MetalEffect e = Surface(variant);
    RenderBackdropPlate(e, kW, kH, plate.data());
    const std::uint32_t v = static_cast<std::uint32_t>(variant);
    for (std::uint32_t i = 0; i < kW * kH; i += 37) {
      Float2 uv{(static_cast<float>(i % kW) + 0.5f) / kW, (static_cast<float>(i / kW) + 0.5f) / kH};
      if (v >= kBackdropPixelFirst) uv = PixelGridUv(uv, size);
      const Float2 p = BackdropFieldPoint(e, uv, size, 4.0f);
      const float value = v < kBackdropArtFirst    ? CelField(v - 37, p, 3.25f, 0.0f, 1.0f / kH)
                          : v < kBackdropCozyFirst  ? ArtField(v - 43, p, 3.25f, 0.0f, 1.0f / kH)
                          : v < kBackdropPixelFirst ? CozyField(v - 55, p, 3.25f, 1.0f / kH)
                                                    : PixelField(v - 75, p, 3.25f);
      EXPECT_NEAR(plate[i].g, value, 1e-5f) << i;  // black to white in sRGB
      EXPECT_EQ(plate[i].a, 0.6f) << i;
    }
  }
  // Position source: the ramp coordinate of a pixel design is measured at its block centre.
  MetalEffect e = Surface(79.0f);
  SetSlot(e, 3, 0.0f);
  const Float2 uv{0.37f, 0.61f};
  const BackdropSample s = BackdropPlateSample(e, uv, {1920, 1080});
  const Float2 g = PixelGridUv(uv, {1920, 1080});
  EXPECT_NEAR(s.colour.r, OverlaySampleRamp(e, OverlayPositionCoordinate(e, g, 1920.0f / 1080.0f)).colour.r, 1e-6f);
  // Abstract fields on the plate are the catalogue's contribution.
  const BackdropSample field = BackdropPlateSample(Surface(5.0f), uv, size);
  const BackdropSample direct = BackdropContribution(Surface(5.0f), uv, 1.0f, size);
  EXPECT_TRUE(Same4({field.colour.r, field.colour.g, field.colour.b, field.alpha},
                    {direct.colour.r, direct.colour.g, direct.colour.b, direct.alpha}));
}

}  // namespace
}  // namespace shaders::compositor
