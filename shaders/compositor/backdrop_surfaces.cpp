#include "shaders/compositor/backdrop_surfaces.h"

#include <cmath>
#include <initializer_list>

#include "shaders/compositor/effect_math.h"
#include "shaders/compositor/overlay_ramp.h"

namespace shaders::compositor {

using namespace fx;

namespace {

float Slot(const MetalEffect& e, int n) { return e.parameters[n / 4][n % 4]; }

constexpr float kPi = 3.14159265358979f;

float Len(float x, float y) { return std::sqrt(x * x + y * y); }

// Counter-clockwise rotation by `angle` radians.
Float2 Turn(Float2 v, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

float ArtHash(float x, float y) { return Frac(std::sin(x * 127.1f + y * 311.7f) * 43758.5453f); }

// The implicit heart outline: negative inside.
float ArtHeart(Float2 q) {
  const float y = 0.32f - q.y;
  const float yy = y - 0.68f * std::sqrt(std::fabs(q.x) + 0.0001f);
  return Len(q.x, yy) - 0.78f;
}

// Stepped bands of a height with ink contours, for the banded art styles.
float ArtBands(float h, float pixel) {
  const float band = 0.18f + 0.23f * Step(-0.5f, h) + 0.27f * Step(0.15f, h) + 0.25f * Step(0.8f, h);
  const float ink =
      1.0f - Smooth(0.035f, 0.035f + Max(20.0f * pixel, 0.015f), std::fabs(Frac(1.1f * h) - 0.5f));
  return Lerp(band, 0.025f, ink);
}

float ArtHearts(std::uint32_t style, Float2 p, float t, float drive, float pixel) {
  const bool cel = style >= 4;
  const std::uint32_t design = style % 4;
  float value = 0.025f + 0.045f * std::sin(2.0f * p.x + 3.0f * p.y + t);
  for (int layer = 0; layer < 3; ++layer) {
    const float k = static_cast<float>(layer);
    const float scale = 2.8f + 1.75f * k;
    float qx = p.x * scale, qy = p.y * scale;
    qy += t * (0.16f + 0.11f * k);
    qx += 2.7f * k + 0.18f * std::sin(0.6f * t + 2.0f * p.y);
    if (design == 1) qx += 0.32f * qy;                          // slanted columns
    if (design == 3) qy += 0.23f * std::sin(1.5f * qx + t);  // rippled columns
    const float s = ArtHash(std::floor(qx) + 13.0f * k, std::floor(qy) + 13.0f * k);
    Float2 local = Turn({(Frac(qx) - 0.5f) * 3.0f, (Frac(qy) - 0.5f) * 3.0f}, 0.3f * std::sin(6.28f * s + 0.4f * t));
    const float size = 0.66f + 0.21f * s + 0.10f * drive;
    local = {local.x / size, local.y / size};
    const float d = ArtHeart(local);
    const float aa = Max(4.0f * pixel * scale, 0.008f);
    const float coverage = 1.0f - Smooth(-aa, aa, d);
    const float shade = Sat(0.5f - 0.18f * local.x - 0.26f * local.y);
    float body;
    if (!cel) {
      body = 0.36f + 0.57f * shade;
      value += std::exp(-5.0f * std::fabs(d)) * (design == 2 ? 0.12f : 0.035f);
    } else {
      body = 0.37f + 0.23f * Step(0.43f, shade) + 0.23f * Step(0.70f, shade);
      const float width = design == 2 ? 0.05f : 0.015f;
      const float outline = 1.0f - Smooth(width, width + aa, std::fabs(d));
      body = Lerp(body, design == 1 || design == 3 ? 0.98f : 0.15f, outline);
    }
    value = Lerp(value, body, coverage * (0.32f + 0.27f * k));
  }
  if (design == 3) value += 0.045f * std::sin(19.0f * Len(p.x, p.y) - 1.5f * t + drive);
  return Sat(value);
}

// The cartoon surfaces' shared shapes, in cell units.
struct Cozy {
  float aa;
  float Mask(float d) const { return 1.0f - Smooth(-aa, aa, d); }
  // Two bevel steps lit from the upper left, with a dark outline.
  float Relief(float d, Float2 v, float background) const {
    const float diagonal = -v.x - v.y;
    const float shade = 0.45f + 0.19f * Smooth(-0.04f, 0.0f, diagonal) + 0.19f * Smooth(0.12f, 0.16f, diagonal);
    const float rim = 1.0f - Smooth(0.02f, 0.02f + aa, std::fabs(d));
    return Lerp(background, Lerp(shade, 0.10f, rim), Mask(d));
  }
};

float CozyBox(Float2 v, Float2 b, float r) {
  const float wx = std::fabs(v.x) - b.x + r, wy = std::fabs(v.y) - b.y + r;
  return Len(Max(wx, 0.0f), Max(wy, 0.0f)) + Min(Max(wx, wy), 0.0f) - r;
}

float Parity(float a, float b) { return std::fmod(std::fabs(a + b), 2.0f); }

}  // namespace

float CelHeight(std::uint32_t style, Float2 p, float phase, float drive) {
  const float t = 0.22f * phase, d = drive;
  const float x = p.x, y = p.y;
  switch (style) {
    case 0:  // Pastel Terraces
      return 4.0f * y + 0.65f * std::sin(3.8f * x + t) + (0.16f + 0.12f * d) * std::sin(7.0f * x - 0.7f * t + 2.0f * y);
    case 1: {  // Cloud Cushions
      float qx = 3.0f * x + 0.17f * t;
      const float qy = 3.0f * y + 0.12f * std::sin(t);
      qx += 0.34f * std::sin(2.1f * qy + t);
      return std::sin(3.1f * qx) + std::cos(3.4f * qy) + (0.32f + 0.22f * d) * std::sin(2.1f * (qx + qy) + t);
    }
    case 2: {  // Candy Melt
      const float bx = 5.0f * x + 1.2f * std::sin(5.4f * y + t);
      const float by = 4.0f * y + std::sin(0.7f * bx - 0.8f * t);
      return std::sin(bx + std::sin(by + t)) + (0.7f + 0.2f * d) * std::cos(1.3f * by - t);
    }
    case 3: {  // Comic Swell
      const float bend = y + (0.2f + 0.05f * d) * std::sin(2.8f * x - t);
      return std::sin(18.0f * bend + 3.0f * x + t) + 0.25f * std::sin(7.0f * x + 6.0f * bend - t);
    }
    case 4: {  // Midnight Facets
      const float qx = 4.2f * x + 0.12f * t, qy = 4.2f * y - 0.09f * t;
      return Max(std::fabs(Frac(qx + 0.55f * qy) - 0.5f), std::fabs(Frac(qy - 0.35f * qx) - 0.5f)) *
             (3.2f + 0.4f * d);
    }
    default: {  // Nocturne Rings
      const float qx = x - 0.15f * std::sin(0.4f * t), qy = y - 0.15f * std::cos(0.3f * t);
      const float r = Len(qx, qy);
      return std::sin(r * (19.0f + 2.0f * d) - 1.7f * t + 0.3f * std::sin(3.0f * std::atan2(qy, qx) + t));
    }
  }
}

float CelField(std::uint32_t style, Float2 p, float phase, float drive, float pixel) {
  const float h = CelHeight(style, p, phase, drive);
  // Forward differences over one plate pixel, never finer than 0.001.
  const float e = Max(pixel, 0.001f);
  const float dx = (CelHeight(style, {p.x + e, p.y}, phase, drive) - h) / e;
  const float dy = (CelHeight(style, {p.x, p.y + e}, phase, drive) - h) / e;
  const float nx = -0.12f * dx, ny = -0.12f * dy;
  const float nl = std::sqrt(nx * nx + ny * ny + 1.0f);
  const float ll = std::sqrt(0.5f * 0.5f + 0.65f * 0.65f + 1.0f);
  const float light = Sat((nx * -0.5f + ny * -0.65f + 1.0f) / (nl * ll));
  const float shade = 0.22f + 0.24f * Smooth(0.37f, 0.39f, light) + 0.25f * Smooth(0.65f, 0.67f, light) +
                      0.23f * Smooth(0.89f, 0.91f, light);
  const float c = std::fabs(Frac(0.65f * h) - 0.5f);
  const float feather = Max(0.002f, (std::fabs(dx) + std::fabs(dy)) * pixel * 0.65f);
  const float ink = 1.0f - Smooth(0.018f, 0.018f + feather, c);
  // The pastel styles draw coloured outlines; the dark styles deepen.
  float value = Lerp(shade, style <= 1 ? 0.12f : 0.025f, ink);
  if (style >= 4) value = value * value * 0.72f;
  return Sat(value);
}

float ArtField(std::uint32_t style, Float2 p, float phase, float drive, float pixel) {
  const float t = 0.24f * phase;
  if (style < 8) return ArtHearts(style, p, t, drive, pixel);
  float qx = p.x * (1.0f + 0.08f * drive), qy = p.y * (1.0f + 0.08f * drive);
  switch (style) {
    case 8: {  // Chromatic Orchard
      qx += 0.14f * std::sin(3.0f * p.y + t);
      qy += 0.14f * std::cos(3.0f * p.x - t);
      const float r = Len(qx, qy), a = std::atan2(qy, qx);
      const float h = std::sin(19.0f * r - 1.3f * t + 1.8f * std::sin(7.0f * a + t)) +
                      0.42f * std::cos(5.0f * a - 4.0f * r + t) + 0.3f * drive;
      return Sat(ArtBands(h, pixel));
    }
    case 9: {  // Watching Garden
      qx += 0.16f * std::sin(4.0f * qy + t);
      qy += 0.23f * std::sin(3.0f * qx - t);
      const float cellY = std::floor(3.1f * qy);
      const float ex = (Frac(3.1f * qx) - 0.5f) * 2.0f, ey = (Frac(3.1f * qy) - 0.5f) * 2.0f;
      const float lid = 2.2f * std::fabs(ey) + ex * ex;
      const float open = 1.0f - Smooth(0.68f, 0.73f, lid);
      const float iris = Len(ex - 0.15f * std::sin(t + cellY), ey * 1.7f);
      const float pupil = 1.0f - Smooth(0.19f + 0.035f * drive, 0.22f + 0.035f * drive, iris);
      const float eye = Lerp(0.9f, 0.28f + 0.32f * (0.5f + 0.5f * std::sin(29.0f * iris - t)),
                             1.0f - Smooth(0.4f, 0.45f, iris)) *
                        (1.0f - pupil);
      return Sat(Lerp(0.08f + 0.16f * Step(0.0f, std::sin(25.0f * qy + t)), eye, open));
    }
    case 10: {  // Melted Checkers
      const float wx = qx + 0.24f * std::sin(4.0f * qy + t), wy = qy + 0.24f * std::sin(3.0f * qx - t);
      const float k = 5.0f + 0.4f * drive;
      qx = wx * k;
      qy = wy * k;
      const float fx = Frac(qx), fy = Frac(qy);
      const float edge = Min(Min(fx, 1.0f - fx), Min(fy, 1.0f - fy));
      const float checker = std::fmod(std::fabs(std::floor(qx) + std::floor(qy)), 2.0f);
      return Sat(Lerp(0.03f, 0.22f + 0.64f * checker + 0.08f * std::sin(qy + t), Smooth(0.025f, 0.045f, edge)));
    }
    default: {  // Lunar Ink
      qx += 0.14f * std::sin(0.4f * t);
      qy += 0.14f * std::cos(0.35f * t);
      const float r = Len(qx, qy), a = std::atan2(qy, qx);
      const float h = std::sin(24.0f * r - t + 0.55f * std::sin(3.0f * a + t)) + 0.28f * std::cos(2.0f * a - t);
      const float moon = 1.0f - Smooth(0.20f, 0.205f, Len(qx - 0.24f, qy - 0.08f));
      if (moon > 0.5f) {
        const float cut = 1.0f - Smooth(0.185f, 0.19f, Len(qx - 0.31f, qy - 0.04f));
        return Lerp(0.95f, 0.04f, cut);
      }
      return Sat(ArtBands(h, pixel));
    }
  }
}

float PixelField(std::uint32_t style, Float2 p, float phase) {
  const float t = phase, x = p.x, y = p.y;
  float v = 0.0f;
  switch (style) {
    case 0: {  // Pixel Plasma
      const float qx = x + 0.12f * std::sin(0.37f * t), qy = y + 0.12f * std::cos(0.29f * t);
      v = 0.5f + 0.17f * std::sin(11.0f * qx + std::sin(7.0f * qy - t)) + 0.16f * std::cos(13.0f * qy + 0.8f * t) +
          0.15f * std::sin(19.0f * Len(qx - 0.25f, qy + 0.1f) - 0.6f * t);
      break;
    }
    case 1: {  // Copper Cascade: a later band covers an earlier one
      v = 0.07f + 0.06f * std::sin(32.0f * y + std::sin(3.0f * x + t));
      for (int i = 0; i < 6; ++i) {
        const float f = static_cast<float>(i);
        const float off = std::fabs(y - 0.38f * std::sin(0.55f * t + 1.17f * f + 0.55f * x));
        if (off < 0.058f) v = 0.25f + 0.085f * f + 0.3f * (1.0f - off / 0.058f);
      }
      break;
    }
    case 2: {  // Bitplane Tunnel: eight sectors a turn
      const float r = Max(Len(x, y), 0.018f);
      const float z = Min(22.0f, 0.8f / r);
      const float a = std::atan2(y, x) * 1.27323954f + 0.17f * t;
      const float tile = Frac((std::floor(a) + std::floor(z - t)) * 0.5f) * 2.0f;
      const float seam = Step(0.13f, Frac(a)) * Step(0.13f, Frac(z - t));
      v = (0.22f + 0.5f * tile + 0.2f * std::sin(0.5f * z - 0.3f * t)) * seam * Min(1.0f, 3.0f * r);
      break;
    }
    case 3: {  // Diskette Rotozoom
      const Float2 turned = Turn(p, 0.22f * t);
      const float k = 4.0f + 1.5f * std::sin(0.31f * t);
      const float qx = turned.x * k + 0.13f * t, qy = turned.y * k + 0.09f * t;
      const float ring = std::floor(10.0f * Max(std::fabs(Frac(qx) - 0.5f), std::fabs(Frac(qy) - 0.5f)));
      v = Frac((std::floor(qx) + std::floor(qy)) * 0.5f + 0.18f * ring + 0.12f * std::sin(0.4f * t));
      break;
    }
    case 4: {  // Raster Ribbons
      v = 0.035f + 0.04f * Step(0.5f, Frac(24.0f * y - 0.12f * t));
      for (int j = 0; j < 3; ++j) {
        const float fj = static_cast<float>(j);
        const float centre = 0.55f * (fj - 1.0f) + 0.06f * std::sin(5.0f * y + t);
        for (int k = 0; k < 4; ++k) {
          const float b = 4.0f * y + 0.7f * t + 1.4f * fj + static_cast<float>(k) * (kPi / 2.0f);
          const float x0 = 0.22f * std::sin(b), x1 = 0.22f * std::sin(b + kPi / 2.0f);
          const float at = x - centre;
          if (x1 > x0 && x0 <= at && at < x1) v = 0.25f + 0.52f * (x1 - x0) / 0.44f + 0.08f * fj;
        }
      }
      break;
    }
    case 5: {  // Dot Matrix Flight: the brightest star wins
      v = 0.025f + 0.035f * (1.0f - Min(1.0f, Len(x, y)));
      for (int i = 0; i < 4; ++i) {
        const float f = static_cast<float>(i);
        const float depth = Frac(0.13f * t + 0.25f * f);
        const float k = 22.0f / (1.0f + 5.0f * depth);
        const float qx = x * k + 17.0f * f, qy = y * k + 31.0f * f;
        const float cx = std::floor(qx), cy = std::floor(qy);
        const bool star = Frac(std::sin(cx * 19.19f + cy * 73.71f) * 1731.17f) >= 0.88f &&
                          Max(std::fabs(Frac(qx) - 0.5f), std::fabs(Frac(qy) - 0.5f)) <= 0.045f + 0.025f * depth;
        if (star) v = Max(v, 0.3f + 0.65f * depth);
      }
      break;
    }
    case 6: {  // Interlace Rings
      const float ax = 0.25f * std::sin(0.4f * t), ay = 0.2f * std::cos(0.3f * t);
      const float bx = 0.3f * std::cos(0.33f * t), by = 0.24f * std::sin(0.47f * t);
      const float w = std::sin(38.0f * Len(x - ax, y - ay) - t) + std::sin(43.0f * Len(x - bx, y - by) + 0.7f * t);
      v = 0.12f + 0.75f * Step(0.0f, w) + 0.1f * Step(1.0f, w);
      break;
    }
    default: {  // Checker Odyssey
      const float h = y + 0.12f;
      if (h > 0.012f) {
        const float z = Min(32.0f, 0.7f / h);
        const float checker = Frac((std::floor(x * z) + std::floor(z - 0.75f * t)) * 0.5f) * 2.0f;
        v = (0.16f + 0.64f * checker) * Min(1.0f, 5.0f * h);
      } else {
        v = 0.06f + 0.15f * Max(0.0f, 1.0f + 2.0f * y);
        const float sun = Len(x - 0.12f * std::sin(0.2f * t), y + 0.25f);
        if (sun < 0.2f && Frac(36.0f * y) > 0.22f) v = 0.66f + 0.3f * Max(0.0f, 1.0f - 5.0f * sun);
      }
      break;
    }
  }
  // A stepped palette of sixteen levels.
  return std::floor(Sat(v) * 15.0f + 0.5f) / 15.0f;
}

float CozyField(std::uint32_t style, Float2 p, float phase, float pixel) {
  const float t = 0.20f * phase, x = p.x, y = p.y;
  const Cozy c{Max(4.5f * pixel, 0.003f)};
  Float2 q{3.0f * x, 3.0f * y};
  Float2 cell{std::floor(q.x), std::floor(q.y)};
  Float2 v{Frac(q.x) - 0.5f, Frac(q.y) - 0.5f};
  const float cellSeed = Frac(0.3183099f * cell.x + 0.7071068f * cell.y);
  const float background = 0.15f + 0.045f * std::sin(4.0f * y + t);
  auto recell = [&] {
    cell = {std::floor(q.x), std::floor(q.y)};
    v = {Frac(q.x) - 0.5f, Frac(q.y) - 0.5f};
  };
  float value = 0.0f;
  switch (style) {
    case 0: {  // Marshmallow Parade
      q.y += 0.12f * std::sin(2.0f * q.x + t);
      recell();
      v.y += 0.09f * std::sin(1.7f * t + 1.3f * cell.x);
      const float d = CozyBox(v, {0.34f, 0.29f + 0.045f * std::sin(t + cell.x)}, 0.14f);
      value = c.Relief(d, v, background);
      const float e = Min(Len(v.x + 0.12f, (v.y + 0.02f) * 2.8f), Len(v.x - 0.12f, (v.y + 0.02f) * 2.8f));
      value = Lerp(value, 0.03f, c.Mask(e - 0.045f) * c.Mask(d));
      break;
    }
    case 1: {  // Sleepy Planets
      v = Turn(v, 0.30f + 0.15f * std::sin(t + cell.y));
      const float d = Len(v.x, v.y) - 0.235f;
      value = c.Relief(d, v, 0.055f);
      const float lid = c.Mask(std::fabs(v.y + 0.025f + 0.55f * v.x * v.x) - 0.014f) *
                        c.Mask(std::fabs(v.x) - 0.12f) * c.Mask(d);
      value = Lerp(value, 0.12f, lid);
      // The ring passes behind the sphere and in front of its lower half.
      const float ring = c.Mask(std::fabs(Len(v.x, v.y * 2.7f) - 0.38f) - 0.018f);
      value = Lerp(value, 0.90f, ring * (d > 0.0f || v.y > 0.0f ? 1.0f : 0.0f));
      break;
    }
    case 2: {  // Jellybean Jumble
      v = Turn(v, 0.28f * t + cell.x + cell.y);
      v.x += 0.075f * std::cos(9.0f * v.y);
      const float d = Len(v.x * 1.3f, v.y * 0.95f) - 0.28f;
      value = c.Relief(d, v, 0.12f + 0.16f * Smooth(-0.1f, 0.1f, std::sin(19.0f * y + 3.0f * x - t)));
      break;
    }
    case 3: {  // Wobbly Windows
      v.x += 0.035f * std::sin(3.0f * q.y + t);
      v.y += 0.045f * std::sin(3.0f * q.x - t);
      const float d = CozyBox(v, {0.36f, 0.34f}, 0.065f);
      value = c.Relief(d, v, 0.09f);
      const float mullion = c.Mask(Min(std::fabs(v.x), std::fabs(v.y)) - 0.028f);
      value = Lerp(value, 0.87f - 0.27f * Smooth(-0.1f, 0.1f, v.y), c.Mask(d + 0.09f) * (1.0f - mullion));
      break;
    }
    case 4: {  // Noodle Dance
      const float a = std::fabs(std::sin(15.0f * y + 1.7f * std::sin(4.0f * x + t)));
      const float b = std::fabs(std::sin(13.0f * x + 1.6f * std::sin(5.0f * y - t)));
      const float woven = std::sin(7.0f * x + 8.0f * y + t) >= 0.0f ? b : a;
      value = 0.10f + 0.35f * Smooth(0.18f, 0.18f + 5.0f * c.aa, a) + 0.38f * Smooth(0.40f, 0.40f + 5.0f * c.aa, woven);
      break;
    }
    case 5: {  // Bubble Tea
      const float tea = 0.70f + 0.1f * std::sin(5.0f * (y + 0.08f * std::sin(6.0f * x + t)) - 0.6f * t);
      const float d = Len(v.x, v.y - 0.08f * std::sin(t + 2.0f * cell.x)) - 0.135f;
      value = c.Relief(d, v, tea);
      const float straw = c.Mask(std::fabs(x + 0.22f * y - 0.34f) - 0.028f);
      value = Lerp(value, 0.15f + 0.75f * Smooth(-0.2f, 0.2f, std::sin(24.0f * y)), straw);
      break;
    }
    case 6: {  // Mushroom Village
      v.x += 0.06f * std::sin(t + cell.y);
      const float cap = Max(Len(v.x, v.y * 1.45f) - 0.37f, v.y - 0.015f);
      const float stalk = CozyBox({v.x, v.y - 0.18f}, {0.08f, 0.22f}, 0.055f);
      value = c.Relief(cap, v, c.Relief(stalk, v, 0.13f + 0.09f * std::sin(8.0f * y + t)));
      const float gills = c.Mask(std::fabs(v.y - 0.005f) - 0.025f) * c.Mask(std::fabs(v.x) - 0.32f);
      value = Lerp(value, 0.94f, gills);
      break;
    }
    case 7: {  // Sock Hop
      v = Turn(v, 0.25f * std::sin(1.4f * t + cell.x));
      v.y += 0.06f * std::sin(2.0f * t + cell.y);
      const float leg = CozyBox({v.x + 0.05f, v.y + 0.1f}, {0.11f, 0.22f}, 0.05f);
      const float foot = CozyBox({v.x - 0.06f, v.y - 0.16f}, {0.19f, 0.08f}, 0.07f);
      const float d = Min(leg, foot);
      value = c.Relief(d, v, 0.14f);
      value = Lerp(value, value * 0.55f + 0.31f * Smooth(-0.1f, 0.1f, std::sin(37.0f * v.y)), c.Mask(d + 0.04f));
      break;
    }
    case 8: {  // Gummy Gears: neighbouring cogs turn in opposite directions
      const float direction = Parity(cell.x, cell.y) >= 1.0f ? 1.0f : -1.0f;
      const float a = std::atan2(v.y, v.x) + 0.4f * t * direction;
      const float r = Len(v.x, v.y);
      const float gear = 0.33f + 0.04f * Smooth(-0.4f, 0.4f, std::cos(10.0f * a));
      value = c.Relief(Max(r - gear, 0.105f - r), v, 0.11f);
      break;
    }
    case 9: {  // Googly Pebbles
      const float a = std::atan2(v.y, v.x);
      const float d = Len(v.x, v.y) - (0.33f + 0.025f * std::sin(3.0f * a + 6.0f * cellSeed + 0.2f * t));
      value = c.Relief(d, v, 0.23f);
      const float gx = 0.025f * std::sin(t + 8.0f * cellSeed), gy = 0.017f * std::cos(0.7f * t);
      for (float side : {-0.11f, 0.11f}) {
        value = Lerp(value, 0.96f, c.Mask(Len(v.x - side, v.y * 0.8f) - 0.10f));
        value = Lerp(value, 0.025f, c.Mask(Len(v.x - side - gx, v.y - gy) - 0.035f));
      }
      break;
    }
    case 10: {  // Cozy Quilt
      const Float2 turned = Turn(p, kPi / 4.0f);
      const float qx = 4.0f * turned.x, qy = 4.0f * turned.y;
      const float vx = Frac(qx) - 0.5f, vy = Frac(qy) - 0.5f;
      const float pillow = std::sin(kPi * (vx + 0.5f)) * std::sin(kPi * (vy + 0.5f));
      value = 0.24f + 0.48f * Smooth(0.0f, 0.9f, pillow) * (0.9f + 0.1f * std::sin(t));
      if (0.5f - Max(std::fabs(vx), std::fabs(vy)) < 0.012f) {
        value = std::sin(48.0f * (qx + qy)) >= 0.0f ? 0.76f : 0.11f;  // dashed seams
      }
      break;
    }
    case 11: {  // Toasty Tiles
      v = Turn(v, 0.035f * std::sin(t + cell.x));
      const float d = CozyBox(v, {0.37f, 0.35f}, 0.12f);
      value = c.Relief(d, v, 0.16f);
      value = Lerp(value, 0.82f - 0.12f * Len(v.x, v.y), c.Mask(d + 0.075f));
      const float butter = CozyBox(Turn(v, 0.5f + 0.1f * std::sin(t)), {0.09f, 0.11f}, 0.018f);
      value = Lerp(value, 0.99f, c.Mask(butter));
      break;
    }
    case 12: {  // Squiggle Safari
      q.y += 0.12f * std::sin(1.5f * q.x + t);
      recell();
      const float d = Parity(cell.y, 0.0f) >= 1.0f
                          ? std::fabs(Len(v.x, v.y * 1.6f) - 0.30f) - 0.05f
                          : std::fabs(v.y - (0.8f * std::fabs(v.x) - 0.2f)) - 0.045f;
      value = c.Relief(d, v, 0.30f + 0.12f * std::sin(3.0f * q.y));
      break;
    }
    case 13: {  // Daisy Disco
      const float a = std::atan2(v.y, v.x);
      const float r = Len(v.x, v.y);
      value = c.Relief(r - (0.30f + 0.055f * std::cos(8.0f * (a + 0.2f * t))), v, 0.15f);
      value = Lerp(value, 0.19f + 0.15f * Smooth(-0.06f, 0.04f, v.y), c.Mask(r - 0.11f));
      break;
    }
    case 14: {  // Pudding Peaks, back to front
      value = 0.12f;
      for (int n = 0; n < 3; ++n) {
        const float fn = static_cast<float>(n);
        const float yy = y + 0.35f - 0.35f * fn;
        const float top = 0.11f * std::cos(x * (4.0f + fn) + t * (0.25f + 0.08f * fn)) + 0.045f * std::cos(11.0f * x - t);
        const float body = yy - top < 0.045f ? 0.14f + 0.14f * fn : 0.30f + 0.21f * fn + 0.065f * std::sin(5.0f * yy);
        value = Lerp(value, body, c.Mask(top - yy));
      }
      break;
    }
    case 15: {  // Paper Kites
      v.x += 0.065f * std::sin(t + cell.y);
      v = Turn(v, 0.14f * std::sin(t + cell.x));
      const float d = 1.2f * std::fabs(v.x) + std::fabs(v.y + 0.10f) - 0.29f;
      value = c.Relief(d, v, 0.28f);
      value = Lerp(value, 0.91f, c.Mask(d + 0.02f) * Step(0.0f, v.x));
      const float tail = c.Mask(std::fabs(v.x - 0.025f * std::sin(16.0f * v.y + t)) - 0.009f) * Step(0.2f, v.y);
      value = Lerp(value, 0.12f, tail);
      break;
    }
    case 16: {  // Sweater Weather
      const float qx = 16.0f * x + 0.15f * std::sin(3.0f * y + t), qy = 11.0f * y;
      const float vx = Frac(qx) - 0.5f, vy = Frac(qy) - 0.5f;
      const float d = std::fabs(std::fabs(vx) - (0.22f + 0.35f * vy)) - 0.072f;
      const float aa = Max(18.0f * pixel, 0.02f);
      const float yarn = 0.65f + 0.22f * Smooth(-0.04f, 0.02f, -vx - vy);
      value = Lerp(0.22f + 0.18f * Smooth(-0.1f, 0.1f, std::sin(5.0f * x + 0.3f * t)), yarn,
                   1.0f - Smooth(-aa, aa, d));
      break;
    }
    case 17: {  // Rubber Rainbows, rows offset by half a cell
      float qx = 2.0f * x;
      const float qy = 2.0f * y;
      qx += 0.5f * Parity(std::floor(qy), 0.0f);
      float vx = Frac(qx) - 0.5f, vy = Frac(qy) - 0.5f;
      vy += 0.48f + 0.07f * std::sin(t + std::floor(qx));
      const float bands = Frac(7.0f * Len(vx, vy * 0.82f));
      value = 0.12f + 0.55f * Smooth(0.10f, 0.18f, bands) + 0.22f * Smooth(0.64f, 0.69f, bands);
      break;
    }
    case 18: {  // Lava Lounge
      const float h = std::sin(6.0f * x + 1.4f * std::sin(3.0f * y + t)) + std::cos(7.0f * y - 0.45f * t) +
                      0.45f * std::sin(4.0f * x - 3.0f * y + 0.3f * t);
      value = 0.10f + 0.28f * Smooth(-0.75f, -0.67f, h) + 0.29f * Smooth(0.1f, 0.18f, h) + 0.26f * Smooth(1.12f, 1.2f, h);
      break;
    }
    default: {  // Moonlit Mobiles
      q = {2.5f * x, 2.5f * y};
      recell();
      // A swing pivoting at the cell's top edge.
      v.x -= 0.09f * std::sin(0.65f * t + 1.8f * cell.x) * (v.y + 0.5f);
      const float d = Parity(cell.x, cell.y) >= 1.0f
                          ? std::fabs(v.x) + std::fabs(v.y - 0.05f) - 0.19f
                          : Max(Len(v.x, v.y - 0.08f) - 0.245f, 0.215f - Len(v.x - 0.10f, v.y - 0.025f));
      value = c.Relief(d, v, 0.06f);
      const float wire = c.Mask(std::fabs(v.x) - 0.006f) * (1.0f - Smooth(-0.18f, -0.16f, v.y));
      value = Lerp(value, 0.65f, wire);
      break;
    }
  }
  return Sat(value);
}

Float2 PixelGridUv(Float2 uv, Float2 size) {
  const float block = Max(1.0f, std::floor(Min(size.x, size.y) / 180.0f));
  return {(std::floor(uv.x * size.x / block) + 0.5f) * block / size.x,
          (std::floor(uv.y * size.y / block) + 0.5f) * block / size.y};
}

BackdropSample BackdropPlateSample(const MetalEffect& e, Float2 uv, Float2 size) {
  const std::uint32_t variant = SlotIndex(Slot(e, 0), kBackdropLastVariant);
  if (variant < kBackdropCelFirst) return BackdropContribution(e, uv, 1.0f, size);
  const float seed = Slot(e, 4) + Slot(e, 10);
  const float phase = Slot(e, 5);
  const float pixel = 1.0f / Max(1.0f, size.y);
  const bool pixelDesign = variant >= kBackdropPixelFirst;
  // Pixel designs are framed, and take their Position coordinate, at the
  // centre of their block.
  const Float2 at = pixelDesign ? PixelGridUv(uv, size) : uv;
  BackdropSample out;
  out.point = BackdropFieldPoint(e, at, size, seed);
  float value;
  if (variant < kBackdropArtFirst) {
    value = CelField(variant - kBackdropCelFirst, out.point, phase, 0.0f, pixel);
  } else if (variant < kBackdropCozyFirst) {
    value = ArtField(variant - kBackdropArtFirst, out.point, phase, 0.0f, pixel);
  } else if (!pixelDesign) {
    value = CozyField(variant - kBackdropCozyFirst, out.point, phase, pixel);
  } else {
    value = PixelField(variant - kBackdropPixelFirst, out.point, phase);
  }
  const float raw = SlotIndex(Slot(e, 3), 2) == 2 ? value : OverlayPositionCoordinate(e, at, size.x / size.y);
  const OverlayRampSample ramp = OverlaySampleRamp(e, raw);
  out.colour = ramp.colour;
  out.alpha = ramp.alpha * Sat(Slot(e, 2) / 100.0f);
  return out;
}

}  // namespace shaders::compositor
