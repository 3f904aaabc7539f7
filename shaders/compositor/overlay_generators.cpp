#include "shaders/compositor/overlay_generators.h"

#include <cmath>

#include "shaders/compositor/effect_math.h"
#include "shaders/compositor/layer_read.h"
#include "shaders/compositor/look_chain.h"

namespace shaders::compositor {

using namespace fx;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;
constexpr float kDegrees = kPi / 180.0f;

float Param(const MetalEffect& e, int i) {
  const int n = kCompositeOverlaySlotGeneratorFirst + i;
  return e.parameters[n / 4][n % 4];
}
float Percent(const MetalEffect& e, int i) { return Sat(Param(e, i) / 100.0f); }
float Length2(float x, float y) { return std::sqrt(x * x + y * y); }
float Exp(float x) { return std::exp(x); }
float CellHash(float x, float y, float seed) { return CreativeCellHash21(x + seed, y + seed); }

// Film texture reads: A at p + offset, B at the quarter-turned p scaled by
// `scale` plus the swapped offset and 0.371.
struct FilmPair {
  Float4 a, b;
};
FilmPair FilmReads(const KernelTexture& film, Float2 p, float seed, float scale) {
  const float ox = Frac(seed * 0.1031f), oy = Frac(seed * 0.1733f);
  return {FilmAtlas(film, p.x + ox, p.y + oy),
          FilmAtlas(film, -p.y * scale + oy + 0.371f, p.x * scale + ox + 0.371f)};
}

OverlayGeneration FilmGrain(const KernelTexture& film, const MetalEffect& e, Float2 pixel, EffectRgb colour,
                            float frameSeed) {
  const float amount = Percent(e, 0);
  const float seed = Param(e, 7) + (Param(e, 6) >= 0.5f ? frameSeed : 0.0f);
  const EffectRgb grain = FilmTextureGrain(film, pixel, Param(e, 1), seed, Param(e, 2));
  const float response = LookChainGrainResponse(Sat(Luma709(colour.r, colour.g, colour.b)), Param(e, 3),
                                                Param(e, 4), Param(e, 5));
  OverlayGeneration g;
  g.value = Sat(0.5f + 0.85f * grain.r * amount * response);
  const float k = amount * response * 0.5f;
  g.tint = {0.0f, (grain.g - grain.r) * k, (grain.b - grain.r) * k};
  return g;
}

// |floor(v)| as an unsigned coordinate.
std::uint32_t AbsFloor(float v) { return SaturatingUint(std::fabs(std::floor(v))); }

OverlayGeneration Dither(const MetalEffect& e, Float2 pixel, float frameSeed) {
  const float seed = Param(e, 3) >= 0.5f ? frameSeed : 0.0f;
  const std::uint32_t kind = SaturatingUint(Param(e, 0));
  float pattern;
  if (kind >= 3) {
    pattern = CreativeHash21(std::floor(pixel.x) + 17.0f * seed, std::floor(pixel.y) + 17.0f * seed);
  } else {
    pattern =
        OverlayOrderedDither(AbsFloor(pixel.x + 3.0f * seed), AbsFloor(pixel.y + 3.0f * seed), kind + 1);
  }
  const float n = Max(2.0f, std::round(Param(e, 1)));
  pattern = std::floor(pattern * n) / Max(1.0f, n - 1.0f);
  OverlayGeneration g;
  g.value = Sat(Lerp(0.5f, pattern, Percent(e, 2)));
  return g;
}

OverlayGeneration Halftone(const MetalEffect& e, Float2 pixel, EffectRgb colour) {
  const float theta = Param(e, 2) * kDegrees;
  const float c = std::cos(theta), s = std::sin(theta);
  const float rx = pixel.x * c - pixel.y * s;
  const float ry = (pixel.x * s + pixel.y * c) / Max(0.1f, Param(e, 3) / 100.0f);
  const float cell = Max(2.0f, Param(e, 1));
  const float x = Frac(rx / cell) - 0.5f, y = Frac(ry / cell) - 0.5f;
  const float level = Param(e, 4) < 0.5f ? SrgbEncode(Luma709(colour.r, colour.g, colour.b)) : 0.5f;
  const float radius = Sat(1.0f - level) * 0.72f;
  const float feather = Lerp(0.22f, 0.01f, Percent(e, 5));
  float distance;
  switch (SlotIndex(Param(e, 0), 3)) {
    case 0:
      distance = Length2(x, y);
      break;
    case 1:
      distance = Length2(x, y * 1.8f);
      break;
    case 2:
      distance = Max(std::fabs(x), std::fabs(y));
      break;
    default:
      distance = std::fabs(y);
      break;
  }
  OverlayGeneration g;
  g.value = g.coverage = 1.0f - Smooth(radius - feather, radius + feather, distance);
  return g;
}

OverlayGeneration Bokeh(const MetalEffect& e, Float2 pixel, Float2 size, float phase) {
  const float aspect = size.x / size.y;
  const float cell = Lerp(420.0f, 46.0f, Percent(e, 0));
  const float sprite = Max(0.02f, Param(e, 1) / 100.0f) * 0.55f;
  const float variation = Percent(e, 2), softness = Percent(e, 3);
  const float squash = Max(0.1f, Param(e, 4) / 100.0f);
  const float turn = Param(e, 5) * kDegrees;
  const float tc = std::cos(turn), ts = std::sin(turn);
  const float driftAngle = Param(e, 7) * kDegrees;
  const float driftLength = phase * Param(e, 6) / 100.0f * 0.35f;
  const float driftX = std::cos(driftAngle) * driftLength, driftY = std::sin(driftAngle) * driftLength;
  const float seed = Param(e, 8);
  const std::uint32_t shape = SlotIndex(Param(e, 9), 2);
  const float sides = Param(e, 10);
  const float halfDiagonal = 0.5f * std::sqrt(aspect * aspect + 1.0f);

  // The search runs in the drifting field, in cells.
  const float qx = pixel.x / cell - driftX, qy = pixel.y / cell - driftY;
  const float bx = std::floor(qx), by = std::floor(qy);
  float sum = 0.0f;
  EffectRgb tint;
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      const float idx = bx + static_cast<float>(i), idy = by + static_cast<float>(j);
      const float cx = idx + CellHash(idx, idy, seed), cy = idy + CellHash(idx, idy, seed + 37.0f);
      const float roll = CellHash(idx, idy, seed + 71.0f);
      auto shaped = [&](float x, float y) { return Float2{x * tc + y * ts, (-x * ts + y * tc) / squash}; };
      const Float2 delta = shaped(qx - cx, qy - cy);
      const float radius = Max(0.02f, sprite * (1.0f - variation * roll));
      const Float2 unit{delta.x / radius, delta.y / radius};
      float d = OverlayBokehMetric(unit, shape, sides);
      // Mechanical vignetting: off-axis discs are cut into leaves.
      const float fx = ((cx + driftX) * cell / size.x - 0.5f) * aspect;
      const float fy = (cy + driftY) * cell / size.y - 0.5f;
      const float offLength = Length2(fx, fy);
      const float off = Sat(offLength / halfDiagonal);
      const float cat = off * off;
      if (cat > 0.01f && offLength > 0.0f) {
        const Float2 out = shaped(fx / offLength, fy / offLength);
        const float shift = 0.95f * cat;
        const float second =
            OverlayBokehMetric({unit.x + out.x * shift, unit.y + out.y * shift}, shape, sides) /
            (1.0f + 0.28f * cat);
        d = Max(d, second);
      }
      const float b = CellHash(idx, idy, seed + 149.0f);
      const float contribution =
          (0.10f + 2.20f * b * b * b) * Lerp(0.70f, 1.30f, roll) * OverlayBokehProfile(d, softness);
      const float warm = (CellHash(idx, idy, seed + 173.0f) - 0.5f) * 0.30f * contribution;
      tint.r += warm;
      tint.g += 0.15f * warm;
      tint.b -= warm;
      sum += contribution;
    }
  }
  OverlayGeneration g;
  g.value = g.coverage = 1.0f - Exp(-sum);
  const float k = g.coverage * 0.5f / Max(sum, 0.001f);
  g.tint = {tint.r * k, tint.g * k, tint.b * k};
  return g;
}

OverlayGeneration DustAndScratches(const KernelTexture& film, const MetalEffect& e, Float2 pixel,
                                   float phase) {
  const float specks = Percent(e, 0), scratches = Percent(e, 1), length = Percent(e, 2);
  const float thickness = Percent(e, 3), rate = 24.0f * Percent(e, 4), seed = Param(e, 5);
  const float generation = std::floor(phase * rate) + seed;
  const float scale = 256.0f * Lerp(0.4f, 1.5f, thickness);
  const Float2 p{pixel.x / scale, pixel.y / scale};
  const FilmPair reads = FilmReads(film, p, generation, 0.731f);
  const float density = 0.65f * reads.a.b + 0.35f * reads.b.b;
  const float threshold = 0.56f - 0.06f * specks;
  const float grit = Smooth(threshold, threshold + 0.16f, density) * specks;
  const float slow = std::floor(phase * rate / 16.0f) + seed;
  const float scratch =
      FilmAtlas(film, p.x + 0.137f * slow, p.y / Lerp(0.25f, 1.0f, length) + 0.071f * slow).a * scratches;
  OverlayGeneration g;
  g.value = 0.0f;
  g.coverage = Sat(0.95f * grit + 0.85f * scratch);
  return g;
}

float AngularHalfTurns(float a) {
  // |a| folded into 0..pi, in half turns.
  const float wrapped = a - kTwoPi * std::floor((a + kPi) / kTwoPi);
  return std::fabs(wrapped) / kPi;
}

float LightLeakShapeCoverage(const MetalEffect& e, std::uint32_t shape, Float2 point, Float2 dir,
                             float aspect, float phase) {
  const float width = Percent(e, 2), softness = Percent(e, 3), bloom = Percent(e, 4);
  const float spread = Percent(e, 9), reach = Percent(e, 10), density = Percent(e, 11);
  const float seed = Param(e, 12);
  const float t = phase * Param(e, 5) * 0.35f;
  const float period = 40.0f * kPi;
  const float tc = t - period * std::floor(t / period);
  const float breathe = 0.5f + 0.5f * std::sin(1.3f * tc + 0.37f * seed) * std::sin(0.7f * tc + 1.9f);
  const Float2 origin{(Param(e, 7) / 100.0f - 0.5f) * aspect, Param(e, 8) / 100.0f - 0.5f};
  const Float2 perp{-dir.y, dir.x};
  if (shape == 1) {
    auto axis = [](float p, float d, float half) {
      if (std::fabs(d) <= 0.0001f) return 1e6f;
      return ((d > 0.0f ? half : -half) - p) / d;
    };
    const float travel = Max(0.0f, Min(axis(point.x, dir.x, aspect * 0.5f), axis(point.y, dir.y, 0.5f)));
    const float across = point.x * perp.x + point.y * perp.y;
    const float n = LookChainSmoothNoise(3.0f * across + 0.4f * t, 3.7f, seed + 11.0f);
    const float m = LookChainSmoothNoise(9.0f * across - 0.25f * t, 8.1f, seed + 23.0f);
    const float d = travel / (Lerp(0.06f, 0.9f, width) * Lerp(0.7f, 1.3f, n));
    return Sat((Exp(-d * Lerp(3.0f, 0.9f, softness)) + Exp(-0.35f * d * d) * Lerp(0.15f, 0.6f, bloom)) *
               Lerp(0.55f, 1.0f, n) * Lerp(0.85f, 1.0f, m) * Lerp(0.8f, 1.0f, breathe));
  }
  if (shape == 2) {
    const Float2 centre{origin.x + std::sin(0.9f * tc + 0.1f * seed) * 0.03f,
                        origin.y + std::sin(0.6f * tc + 0.17f * seed) * 0.03f};
    const float qx = point.x - centre.x, qy = point.y - centre.y;
    const float lx = (qx * dir.x + qy * dir.y) / Lerp(1.0f, 3.5f, spread);
    const float ly = qx * perp.x + qy * perp.y;
    const float radius = Lerp(0.08f, 0.9f, reach);
    const float d = Length2(lx, ly) / radius;
    const float core = 1.0f - Smooth(0.35f - 0.3f * softness, 1.0f + 0.6f * softness, d);
    const float halo = Exp(-d * d * Lerp(4.0f, 1.0f, bloom)) * Lerp(0.3f, 0.9f, bloom);
    const float dg = Length2(point.x + 0.55f * centre.x, point.y + 0.55f * centre.y) / (0.55f * radius);
    const float ghost = Exp(-2.5f * dg * dg) * 0.35f * bloom;
    return Sat((Max(core, halo) + ghost) * Lerp(0.85f, 1.0f, breathe));
  }
  const float rx = point.x - origin.x, ry = point.y - origin.y;
  const float r = Length2(rx, ry);
  const float theta = std::atan2(ry, rx);
  const float ringScale = Lerp(1.5f, 10.0f, density);
  const float ringAngle = theta + 0.15f * tc + 0.05f * seed;
  const float ringX = std::cos(ringAngle) * ringScale, ringY = std::sin(ringAngle) * ringScale;
  const float pattern =
      Sat(0.65f * LookChainSmoothNoise(ringX, ringY, seed + 5.0f) +
          0.35f * LookChainSmoothNoise(2.3f * ringX + 17.0f, 2.3f * ringY + 17.0f, seed + 9.0f));
  const float ray = Lerp(Smooth(Lerp(0.55f, 0.2f, softness), 1.0f, pattern), pattern, 0.6f * softness);
  const float w = Lerp(0.12f, 1.25f, spread);
  const float window = 1.0f - Smooth(0.8f * w, w, AngularHalfTurns(theta - std::atan2(-dir.y, -dir.x)));
  const float extent = Lerp(0.15f, 1.6f, reach);
  return Sat((ray * Exp(-1.6f * r / extent) * window +
              Exp(-r * r / (0.12f * extent * extent)) * Lerp(0.2f, 0.8f, bloom)) *
             Lerp(0.9f, 1.0f, breathe));
}

OverlayGeneration LightLeak(const MetalEffect& e, Float2 uv, float aspect, float phase) {
  const float angle = Param(e, 0) * kDegrees;
  const Float2 dir{std::cos(angle), std::sin(angle)};
  const Float2 centred{(uv.x - 0.5f) * aspect, uv.y - 0.5f};
  const std::uint32_t shape = SlotIndex(Param(e, 6), 3);
  OverlayGeneration g;
  if (shape == 0) {
    const float width = Percent(e, 2), softness = Percent(e, 3), bloom = Percent(e, 4);
    const float along = centred.x * dir.x + centred.y * dir.y + 0.5f;
    const float drift = 0.06f * std::sin(phase * Param(e, 5) * 0.6f);
    const float distance = std::fabs(along - Param(e, 1) / 100.0f - drift) / Max(0.01f, width);
    const float core = 1.0f - Smooth(1.0f - 0.9f * softness, 1.0f + softness, distance);
    g.coverage =
        Sat(Max(core, Exp(-distance * distance * Lerp(9.0f, 1.4f, bloom)) * Lerp(0.25f, 0.9f, bloom)));
  } else {
    g.coverage = LightLeakShapeCoverage(e, shape, centred, dir, aspect, phase);
  }
  g.value = g.coverage;
  return g;
}

OverlayGeneration SoftNoise(const MetalEffect& e, Float2 uv, float aspect, float phase) {
  const std::uint32_t octaves = static_cast<std::uint32_t>(Clamp(std::round(Param(e, 0)), 1.0f, 6.0f));
  const float scale = Max(1.0f, Param(e, 1)) * 0.12f;
  const float drift = phase * Param(e, 3) / 100.0f * 0.4f;
  float x = uv.x * scale * aspect + drift, y = uv.y * scale + drift;
  const float seed = Param(e, 4);
  float sum = 0.0f, total = 0.0f, amplitude = 0.5f;
  for (std::uint32_t o = 0; o < octaves; ++o) {
    sum += LookChainSmoothNoise(x, y, seed + 13.0f * static_cast<float>(o)) * amplitude;
    total += amplitude;
    amplitude *= 0.5f;
    x *= 2.0f;
    y *= 2.0f;
  }
  const float noise = sum / total;
  OverlayGeneration g;
  g.value = Sat(Lerp(noise, Smooth(0.32f, 0.68f, noise), Percent(e, 2)));
  return g;
}

OverlayGeneration PaperTexture(const MetalEffect& e, Float2 uv, float aspect) {
  const float k = 6.0f / Max(0.25f, Param(e, 1) / 100.0f);
  const Float2 p{uv.x * aspect * k, uv.y * k};
  const std::uint32_t style = SlotIndex(Param(e, 0), 2);
  const float relief = Percent(e, 2), fiber = Percent(e, 3), crease = Percent(e, 4);
  const float light = Param(e, 5) * kDegrees;
  const std::uint32_t seed = static_cast<std::uint32_t>(SaturatingFloorInt(Param(e, 6)));
  const float here = OverlayPaperHeight(p, style, fiber, crease, seed);
  const float lit = OverlayPaperHeight({p.x + std::cos(light) * 0.02f, p.y - std::sin(light) * 0.02f}, style,
                                       fiber, crease, seed);
  OverlayGeneration g;
  g.value = Sat(0.5f + (here - lit) * 6.0f * relief + 0.12f * here);
  return g;
}

OverlayGeneration ShadowPattern(const MetalEffect& e, Float2 uv, float aspect, float phase) {
  const float softness = Percent(e, 1), spacing = Percent(e, 6), seed = Param(e, 7);
  float px = (uv.x - Param(e, 4) / 100.0f) * aspect, py = uv.y - Param(e, 5) / 100.0f;
  const float sway = Param(e, 8);
  if (sway > 0.0f) {
    const float amount = Sat(sway / 100.0f) * 0.08f;
    px += (LookChainSmoothNoise(0.4f * phase, 3.1f, seed + 5.0f) - 0.5f) * amount;
    py += (LookChainSmoothNoise(0.4f * phase, 9.7f, seed + 11.0f) - 0.5f) * amount;
  }
  const float theta = Param(e, 3) * kDegrees;
  const float c = std::cos(theta), s = std::sin(theta);
  const float scale = Max(0.25f, Param(e, 2) / 100.0f);
  const float x = (px * c - py * s) / scale, y = (px * s + py * c) / scale;
  const float soft = Lerp(0.004f, 0.09f, softness);
  float lit;
  switch (SlotIndex(Param(e, 0), 2)) {
    case 0: {
      constexpr float kPane = 0.28f;
      const float mx = std::fabs(x - kPane * std::round(x / kPane));
      const float my = std::fabs(y - kPane * std::round(y / kPane));
      const float b = Lerp(0.05f, 0.22f, spacing) * kPane * 0.5f;
      lit = Smooth(b - soft, b + soft, Min(mx, my));
      break;
    }
    case 1: {
      constexpr float kPitch = 0.12f;
      const float duty = Lerp(0.25f, 0.75f, spacing);
      lit = Smooth(-soft, soft, (std::fabs(Frac(y / kPitch) - 0.5f) - duty / 2.0f) * kPitch);
      break;
    }
    default: {
      constexpr float kCell = 0.16f;
      const float cx = x / kCell, cy = y / kCell;
      const float bx = std::floor(cx), by = std::floor(cy);
      float cover = 0.0f;
      for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
          const float idx = bx + static_cast<float>(i), idy = by + static_cast<float>(j);
          if (CellHash(idx, idy, seed) >
              1.4f * LookChainSmoothNoise(0.25f * idx + seed, 0.25f * idy + seed, 3.0f))
            continue;
          const float jx = CellHash(idx, idy, seed + 13.0f), jy = CellHash(idx, idy, seed + 53.0f);
          const float leaf = Lerp(0.5f, 1.0f, CellHash(idx, idy, seed + 91.0f)) * kCell;
          const float turn = CellHash(idx, idy, seed + 29.0f) * kTwoPi;
          const float dx = (cx - idx - jx) * kCell, dy = (cy - idy - jy) * kCell;
          const float tcs = std::cos(turn), tsn = std::sin(turn);
          const float lx = dx * tcs + dy * tsn, ly = -dx * tsn + dy * tcs;
          const float d = Length2(lx / (0.7f * leaf), ly / (0.7f * 0.45f * leaf));
          const float edge = soft / (leaf * 0.7f);
          cover = Max(cover, 1.0f - Smooth(1.0f - edge, 1.0f + edge, d));
        }
      }
      lit = 1.0f - cover;
      break;
    }
  }
  OverlayGeneration g;
  g.value = lit;
  return g;
}

}  // namespace

EffectRgb FilmTextureGrain(const KernelTexture& film, Float2 pixel, float sizePercent, float seed,
                           float chromaPercent) {
  const float cell = Lerp(0.8f, 4.0f, Sat(sizePercent / 100.0f));
  const Float2 p{pixel.x / (256.0f * cell), pixel.y / (256.0f * cell)};
  const FilmPair reads = FilmReads(film, p, seed, 1.371f);
  const float mono = (reads.a.r + reads.b.g - 1.0f) * 2.6f;
  const float c = Sat(chromaPercent / 100.0f) * 0.35f;
  return {mono + (reads.a.g - 0.5f) * c, mono, mono + (reads.b.r - 0.5f) * c};
}

float OverlayOrderedDither(std::uint32_t x, std::uint32_t y, std::uint32_t bits) {
  std::uint32_t v = 0;
  for (std::uint32_t b = bits; b-- > 0;) {
    const std::uint32_t yb = (y >> b) & 1u, xb = (x >> b) & 1u;
    v = (v << 2) | (yb << 1) | (xb ^ yb);
  }
  return static_cast<float>(v) / static_cast<float>(1u << (2 * bits));
}

float OverlayBokehMetric(Float2 d, std::uint32_t shape, float sides) {
  if (shape == 1) {
    const float n = Clamp(std::round(sides), 3.0f, 12.0f);
    const float sector = kTwoPi / n;
    const float m = Frac((std::atan2(d.y, d.x) + sector / 2.0f) / sector) * sector - sector / 2.0f;
    const float circumradius = std::sqrt(kTwoPi / (n * std::sin(sector)));
    return Length2(d.x, d.y) / (circumradius * std::cos(sector / 2.0f) / std::cos(m));
  }
  if (shape == 2) {
    const float x = d.x, y = 0.285f - d.y;
    const float lobe = y - std::sqrt(std::fabs(x));
    return std::sqrt(x * x + lobe * lobe);
  }
  return Length2(d.x, d.y);
}

float OverlayBokehProfile(float d, float softness) {
  const float feather = Lerp(0.05f, 1.0f, softness * softness);
  const float body = 1.0f - Smooth(1.0f - feather, 1.0f + 0.15f * feather, d);
  const float k = (d - (1.0f - 0.5f * feather)) / Max(0.05f, 0.45f * feather);
  const float bell = Max(0.0f, 1.0f - k * k);
  return body + bell * bell * (1.0f - softness) * 1.6f;
}

float OverlayPaperHeight(Float2 p, std::uint32_t style, float fiber, float crease, std::uint32_t seed) {
  auto ssn = [seed](float x, float y, std::uint32_t stream) {
    return LookStableSmoothNoise(x, y, seed, stream);
  };
  float h =
      ((ssn(26.0f * p.x, 3.5f * p.y, 1) - 0.5f) * 0.5f + (ssn(3.5f * p.x, 26.0f * p.y, 7) - 0.5f) * 0.35f +
       (ssn((p.x + p.y) * 12.6f, (p.y - p.x) * 12.6f, 13) - 0.5f) * 0.35f +
       (ssn(60.0f * p.x, 60.0f * p.y, 19) - 0.5f) * 0.3f) *
      fiber;
  if (style >= 1) {
    const float mottle =
        0.6f * (ssn(2.5f * p.x, 2.5f * p.y, 23) - 0.5f) + 0.4f * (ssn(7.0f * p.x, 7.0f * p.y, 29) - 0.5f);
    h += mottle * (style == 1 ? 0.9f : 0.5f);
  }
  if (style == 2) {
    const float n1 = ssn(1.1f * p.x + 31.0f, 1.1f * p.y + 31.0f, 37);
    const float n2 = ssn(1.7f * p.x + 53.0f, 1.7f * p.y + 53.0f, 41);
    const float ridge1 = 1.0f - Smooth(0.0f, 0.035f, std::fabs(n1 - 0.5f));
    const float ridge2 = 1.0f - Smooth(0.0f, 0.03f, std::fabs(n2 - 0.5f));
    h += (0.9f * ridge1 + 0.6f * ridge2) * crease * 0.6f + (n1 - 0.5f) * 0.35f * crease;
  }
  return h;
}

OverlayGeneration OverlayGenerate(const KernelTexture& film, const MetalEffect& e, std::uint32_t variant,
                                  Float2 uv, EffectRgb colour, Float2 size, float frameSeed, float phase) {
  const Float2 pixel{uv.x * size.x, uv.y * size.y};
  const float aspect = size.x / size.y;
  switch (variant < kOverlayVariantCount ? variant : kOverlayVariantCount - 1) {
    case 0:
      return FilmGrain(film, e, pixel, colour, frameSeed);
    case 1:
      return Dither(e, pixel, frameSeed);
    case 2:
      return Halftone(e, pixel, colour);
    case 3:
      return Bokeh(e, pixel, size, phase);
    case 4:
      return DustAndScratches(film, e, pixel, phase);
    case 5:
      return LightLeak(e, uv, aspect, phase);
    case 6: {
      OverlayGeneration wash;
      wash.value = 0.5f;
      return wash;
    }
    case 7:
      return SoftNoise(e, uv, aspect, phase);
    case 8:
      return PaperTexture(e, uv, aspect);
    default:
      return ShadowPattern(e, uv, aspect, phase);
  }
}

}  // namespace shaders::compositor
