// The overlay generators against plain scalar transcriptions of their
// formulas over random parameters that include NaN, infinities and negatives.

#include "shaders/compositor/overlay_generators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "shaders/compositor/film_texture.h"
#include "shaders/compositor/layer_read.h"
#include "shaders/compositor/look_chain.h"
#include "shaders/compositor/tests/effect_test_support.h"

namespace shaders::compositor {
namespace {

using namespace testing;

constexpr float kPi = 3.14159265358979f;

float sat(float v) { return std::fmin(std::fmax(v, 0.0f), 1.0f); }
float mixf(float a, float b, float t) { return a + (b - a) * t; }
float sstep(float a, float b, float x) {
  const float t = sat((x - a) / (b - a));
  return t * t * (3.0f - 2.0f * t);
}
float fractf(float v) { return v - std::floor(v); }
float len(float x, float y) { return std::sqrt(x * x + y * y); }
std::uint32_t idx(float v, std::uint32_t last) {
  if (!(v > 0.0f)) return 0;
  return v >= static_cast<float>(last) ? last : static_cast<std::uint32_t>(v);
}
float cellHash(float x, float y, float seed) { return CreativeCellHash21(x + seed, y + seed); }
// |floor(v)| as a matrix coordinate, saturating; NaN gives 0.
std::uint32_t coordinate(float v) {
  const float a = std::fabs(std::floor(v));
  if (!(a == a)) return 0;
  return a >= 4294967040.0f ? 0xFFFFFFFFu : static_cast<std::uint32_t>(a);
}

KernelTexture FilmView() {
  KernelTexture film;
  film.texels = const_cast<std::uint8_t*>(FilmTextureBgra());
  film.width = film.height = kFilmTextureSize;
  film.rowBytes = std::size_t{kFilmTextureSize} * 4;
  film.format = zo::platform::SoftGpuPixelFormat::kBgra8Unorm;
  return film;
}

OverlayGeneration Reference(const KernelTexture& film, const MetalEffect& e, std::uint32_t variant, Float2 uv,
                            EffectRgb colour, Float2 size, float frameSeed, float phase) {
  auto P = [&](int i) {
    const int n = kCompositeOverlaySlotGeneratorFirst + i;
    return e.parameters[n / 4][n % 4];
  };
  auto pc = [&](int i) { return sat(P(i) / 100.0f); };
  const float px = uv.x * size.x, py = uv.y * size.y, aspect = size.x / size.y;
  const float l = 0.2126f * colour.r + 0.7152f * colour.g + 0.0722f * colour.b;
  OverlayGeneration g;
  switch (variant > 9 ? 9 : variant) {
    case 0: {
      const float seed = P(7) + (P(6) >= 0.5f ? frameSeed : 0.0f);
      const float cell = mixf(0.8f, 4.0f, sat(P(1) / 100.0f));
      const float qx = px / (256.0f * cell), qy = py / (256.0f * cell);
      const float ox = fractf(seed * 0.1031f), oy = fractf(seed * 0.1733f);
      const Float4 A = FilmAtlas(film, qx + ox, qy + oy);
      const Float4 B = FilmAtlas(film, -qy * 1.371f + oy + 0.371f, qx * 1.371f + ox + 0.371f);
      const float mono = (A.r + B.g - 1.0f) * 2.6f, c = sat(P(2) / 100.0f) * 0.35f;
      const float gr = mono + (A.g - 0.5f) * c, gb = mono + (B.r - 0.5f) * c;
      const float response = LookChainGrainResponse(sat(l), P(3), P(4), P(5));
      g.value = sat(0.5f + 0.85f * gr * pc(0) * response);
      g.tint = {0.0f, (mono - gr) * pc(0) * response * 0.5f, (gb - gr) * pc(0) * response * 0.5f};
      break;
    }
    case 1: {
      const float seed = P(3) >= 0.5f ? frameSeed : 0.0f;
      const float kindF = P(0);
      float pattern;
      if (kindF >= 3.0f) {
        pattern = CreativeHash21(std::floor(px) + 17.0f * seed, std::floor(py) + 17.0f * seed);
      } else {
        const std::uint32_t bits = (kindF >= 1.0f ? static_cast<std::uint32_t>(kindF) : 0u) + 1u;
        const std::uint32_t x = coordinate(px + 3.0f * seed), y = coordinate(py + 3.0f * seed);
        std::uint32_t v = 0;
        for (int b = static_cast<int>(bits) - 1; b >= 0; --b)
          v = v * 4 + ((y >> b) & 1u) * 2 + (((x >> b) & 1u) ^ ((y >> b) & 1u));
        pattern = static_cast<float>(v) / std::pow(4.0f, static_cast<float>(bits));
      }
      const float n = std::fmax(2.0f, std::round(P(1)));
      pattern = std::floor(pattern * n) / std::fmax(1.0f, n - 1.0f);
      g.value = sat(mixf(0.5f, pattern, pc(2)));
      break;
    }
    case 2: {
      const float t = P(2) * (kPi / 180.0f);
      const float rx = px * std::cos(t) - py * std::sin(t);
      const float ry = (px * std::sin(t) + py * std::cos(t)) / std::fmax(0.1f, P(3) / 100.0f);
      const float cell = std::fmax(2.0f, P(1));
      const float x = fractf(rx / cell) - 0.5f, y = fractf(ry / cell) - 0.5f;
      const float lv = std::fmax(l, 0.0f);
      const float level =
          P(4) < 0.5f ? (lv < 0.0031308f ? 12.92f * lv : 1.055f * std::pow(lv, 1.0f / 2.4f) - 0.055f) : 0.5f;
      const float radius = sat(1.0f - level) * 0.72f, feather = mixf(0.22f, 0.01f, pc(5));
      const std::uint32_t shape = idx(P(0), 3);
      const float d = shape == 0   ? len(x, y)
                      : shape == 1 ? len(x, y * 1.8f)
                      : shape == 2 ? std::fmax(std::fabs(x), std::fabs(y))
                                   : std::fabs(y);
      g.value = g.coverage = 1.0f - sstep(radius - feather, radius + feather, d);
      break;
    }
    case 4: {
      const float rate = 24.0f * pc(4), seed = P(5);
      const float gen = std::floor(phase * rate) + seed;
      const float s = 256.0f * mixf(0.4f, 1.5f, pc(3));
      const float qx = px / s, qy = py / s, ox = fractf(gen * 0.1031f), oy = fractf(gen * 0.1733f);
      const Float4 A = FilmAtlas(film, qx + ox, qy + oy);
      const Float4 B = FilmAtlas(film, -qy * 0.731f + oy + 0.371f, qx * 0.731f + ox + 0.371f);
      const float th = 0.56f - 0.06f * pc(0);
      const float grit = sstep(th, th + 0.16f, 0.65f * A.b + 0.35f * B.b) * pc(0);
      const float slow = std::floor(phase * rate / 16.0f) + seed;
      const float scratch =
          FilmAtlas(film, qx + 0.137f * slow, qy / mixf(0.25f, 1.0f, pc(2)) + 0.071f * slow).a * pc(1);
      g.value = 0.0f;
      g.coverage = sat(0.95f * grit + 0.85f * scratch);
      break;
    }
    case 6:
      g.value = 0.5f;
      break;
    case 7: {
      const int octaves = static_cast<int>(std::fmin(std::fmax(std::round(P(0)), 1.0f), 6.0f));
      const float sc = std::fmax(1.0f, P(1)) * 0.12f, drift = phase * P(3) / 100.0f * 0.4f;
      float x = uv.x * sc * aspect + drift, y = uv.y * sc + drift, sum = 0.0f, total = 0.0f, amp = 0.5f;
      for (int o = 0; o < octaves; ++o) {
        sum += LookChainSmoothNoise(x, y, P(4) + 13.0f * o) * amp;
        total += amp;
        amp *= 0.5f;
        x *= 2.0f;
        y *= 2.0f;
      }
      const float n = sum / total;
      g.value = sat(mixf(n, sstep(0.32f, 0.68f, n), pc(2)));
      break;
    }
    case 8: {
      const float k = 6.0f / std::fmax(0.25f, P(1) / 100.0f);
      const std::uint32_t style = idx(P(0), 2);
      const float seedF = std::floor(P(6));
      const std::uint32_t seed = !(seedF == seedF)        ? 0u
                                 : seedF >= 2147483520.0f ? 2147483647u
                                 : seedF <= -2147483648.0f
                                     ? 0x80000000u
                                     : static_cast<std::uint32_t>(static_cast<std::int32_t>(seedF));
      auto height = [&](float x, float y) {
        auto n = [&](float a, float b, std::uint32_t s) {
          return LookStableSmoothNoise(a, b, seed, s) - 0.5f;
        };
        float h = (n(26 * x, 3.5f * y, 1) * 0.5f + n(3.5f * x, 26 * y, 7) * 0.35f +
                   n((x + y) * 12.6f, (y - x) * 12.6f, 13) * 0.35f + n(60 * x, 60 * y, 19) * 0.3f) *
                  pc(3);
        if (style > 0)
          h += (0.6f * n(2.5f * x, 2.5f * y, 23) + 0.4f * n(7 * x, 7 * y, 29)) * (style == 1 ? 0.9f : 0.5f);
        if (style == 2) {
          const float n1 = n(1.1f * x + 31, 1.1f * y + 31, 37) + 0.5f,
                      n2 = n(1.7f * x + 53, 1.7f * y + 53, 41) + 0.5f;
          h += (0.9f * (1 - sstep(0, 0.035f, std::fabs(n1 - 0.5f))) +
                0.6f * (1 - sstep(0, 0.03f, std::fabs(n2 - 0.5f)))) *
                   pc(4) * 0.6f +
               (n1 - 0.5f) * 0.35f * pc(4);
        }
        return h;
      };
      const float x = uv.x * aspect * k, y = uv.y * k, a = P(5) * (kPi / 180.0f);
      const float here = height(x, y);
      g.value = sat(0.5f + (here - height(x + std::cos(a) * 0.02f, y - std::sin(a) * 0.02f)) * 6.0f * pc(2) +
                    0.12f * here);
      break;
    }
    case 3: {
      const float cell = mixf(420.0f, 46.0f, pc(0)), sprite = std::fmax(0.02f, P(1) / 100.0f) * 0.55f;
      const float var = pc(2), soft = pc(3), squash = std::fmax(0.1f, P(4) / 100.0f);
      const float rot = P(5) * (kPi / 180.0f), da = P(7) * (kPi / 180.0f), dl = phase * P(6) / 100.0f * 0.35f;
      const float dx = std::cos(da) * dl, dy = std::sin(da) * dl, seed = P(8);
      const std::uint32_t shape = idx(P(9), 2);
      const float qx = px / cell - dx, qy = py / cell - dy;
      auto metric = [&](float x, float y) {
        if (shape == 1) {
          const float n = std::fmin(std::fmax(std::round(P(10)), 3.0f), 12.0f), sec = 2.0f * kPi / n;
          const float m = fractf((std::atan2(y, x) + sec / 2.0f) / sec) * sec - sec / 2.0f;
          return len(x, y) /
                 (std::sqrt(2.0f * kPi / (n * std::sin(sec))) * std::cos(sec / 2.0f) / std::cos(m));
        }
        if (shape == 2) return len(x, 0.285f - y - std::sqrt(std::fabs(x)));
        return len(x, y);
      };
      auto turn = [&](float x, float y, float* ox, float* oy) {
        *ox = x * std::cos(rot) + y * std::sin(rot);
        *oy = (-x * std::sin(rot) + y * std::cos(rot)) / squash;
      };
      float sum = 0.0f, tr = 0.0f, tg = 0.0f, tb = 0.0f;
      for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
          const float ix = std::floor(qx) + i, iy = std::floor(qy) + j;
          const float cx = ix + cellHash(ix, iy, seed), cy = iy + cellHash(ix, iy, seed + 37.0f);
          const float roll = cellHash(ix, iy, seed + 71.0f);
          float ux, uy;
          turn(qx - cx, qy - cy, &ux, &uy);
          const float r = std::fmax(0.02f, sprite * (1.0f - var * roll));
          ux /= r, uy /= r;
          float d = metric(ux, uy);
          const float fx = ((cx + dx) * cell / size.x - 0.5f) * aspect, fy = (cy + dy) * cell / size.y - 0.5f;
          const float fl = len(fx, fy), cat = sat(fl / (0.5f * std::sqrt(aspect * aspect + 1.0f))) *
                                              sat(fl / (0.5f * std::sqrt(aspect * aspect + 1.0f)));
          if (cat > 0.01f && fl > 0.0f) {
            float ox, oy;
            turn(fx / fl, fy / fl, &ox, &oy);
            d = std::fmax(d, metric(ux + ox * 0.95f * cat, uy + oy * 0.95f * cat) / (1.0f + 0.28f * cat));
          }
          const float b = cellHash(ix, iy, seed + 149.0f);
          const float feather = mixf(0.05f, 1.0f, soft * soft);
          const float bell = std::fmax(
              0.0f, 1.0f - std::pow((d - (1.0f - 0.5f * feather)) / std::fmax(0.05f, 0.45f * feather), 2.0f));
          const float profile =
              1.0f - sstep(1.0f - feather, 1.0f + 0.15f * feather, d) + bell * bell * (1.0f - soft) * 1.6f;
          const float c = (0.10f + 2.20f * b * b * b) * mixf(0.70f, 1.30f, roll) * profile;
          const float warm = cellHash(ix, iy, seed + 173.0f) - 0.5f;
          tr += warm * 0.30f * c, tg += 0.15f * warm * 0.30f * c, tb -= warm * 0.30f * c;
          sum += c;
        }
      }
      g.value = g.coverage = 1.0f - std::exp(-sum);
      const float k = g.coverage * 0.5f / std::fmax(sum, 0.001f);
      g.tint = {tr * k, tg * k, tb * k};
      break;
    }
    case 5: {
      const float ang = P(0) * (kPi / 180.0f), dxn = std::cos(ang), dyn = std::sin(ang);
      const float cx = (uv.x - 0.5f) * aspect, cy = uv.y - 0.5f;
      const float width = pc(2), soft = pc(3), bloom = pc(4), spread = pc(9), reach = pc(10), dens = pc(11),
                  seed = P(12);
      const std::uint32_t shape = idx(P(6), 3);
      if (shape == 0) {
        const float dist =
            std::fabs(cx * dxn + cy * dyn + 0.5f - P(1) / 100.0f - 0.06f * std::sin(phase * P(5) * 0.6f)) /
            std::fmax(0.01f, width);
        g.coverage =
            sat(std::fmax(1.0f - sstep(1.0f - 0.9f * soft, 1.0f + soft, dist),
                          std::exp(-dist * dist * mixf(9.0f, 1.4f, bloom)) * mixf(0.25f, 0.9f, bloom)));
      } else {
        const float t = phase * P(5) * 0.35f, tc = t - 40.0f * kPi * std::floor(t / (40.0f * kPi));
        const float breathe = 0.5f + 0.5f * std::sin(1.3f * tc + 0.37f * seed) * std::sin(0.7f * tc + 1.9f);
        const float ox = (P(7) / 100.0f - 0.5f) * aspect, oy = P(8) / 100.0f - 0.5f;
        const float qx = -dyn, qy = dxn;
        if (shape == 1) {
          const float tx =
              std::fabs(dxn) <= 0.0001f ? 1e6f : ((dxn > 0 ? aspect / 2 : -aspect / 2) - cx) / dxn;
          const float ty = std::fabs(dyn) <= 0.0001f ? 1e6f : ((dyn > 0 ? 0.5f : -0.5f) - cy) / dyn;
          const float travel = std::fmax(0.0f, std::fmin(tx, ty)), across = cx * qx + cy * qy;
          const float n = LookChainSmoothNoise(3 * across + 0.4f * t, 3.7f, seed + 11),
                      m = LookChainSmoothNoise(9 * across - 0.25f * t, 8.1f, seed + 23);
          const float d = travel / (mixf(0.06f, 0.9f, width) * mixf(0.7f, 1.3f, n));
          g.coverage = sat(
              (std::exp(-d * mixf(3.0f, 0.9f, soft)) + std::exp(-0.35f * d * d) * mixf(0.15f, 0.6f, bloom)) *
              mixf(0.55f, 1.0f, n) * mixf(0.85f, 1.0f, m) * mixf(0.8f, 1.0f, breathe));
        } else if (shape == 2) {
          const float ex = ox + std::sin(0.9f * tc + 0.1f * seed) * 0.03f,
                      ey = oy + std::sin(0.6f * tc + 0.17f * seed) * 0.03f;
          const float rx = cx - ex, ry = cy - ey, rad = mixf(0.08f, 0.9f, reach);
          const float d = len((rx * dxn + ry * dyn) / mixf(1.0f, 3.5f, spread), rx * qx + ry * qy) / rad;
          const float core = 1.0f - sstep(0.35f - 0.3f * soft, 1.0f + 0.6f * soft, d);
          const float halo = std::exp(-d * d * mixf(4.0f, 1.0f, bloom)) * mixf(0.3f, 0.9f, bloom);
          const float dg = len(cx + 0.55f * ex, cy + 0.55f * ey) / (0.55f * rad);
          g.coverage = sat((std::fmax(core, halo) + std::exp(-2.5f * dg * dg) * 0.35f * bloom) *
                           mixf(0.85f, 1.0f, breathe));
        } else {
          const float rx = cx - ox, ry = cy - oy, r = len(rx, ry), th = std::atan2(ry, rx);
          const float sc = mixf(1.5f, 10.0f, dens), ra = th + 0.15f * tc + 0.05f * seed;
          const float ux = std::cos(ra) * sc, uy = std::sin(ra) * sc;
          const float pat = sat(0.65f * LookChainSmoothNoise(ux, uy, seed + 5) +
                                0.35f * LookChainSmoothNoise(2.3f * ux + 17, 2.3f * uy + 17, seed + 9));
          const float ray = mixf(sstep(mixf(0.55f, 0.2f, soft), 1.0f, pat), pat, 0.6f * soft);
          float delta = th - std::atan2(-dyn, -dxn);
          delta -= 2.0f * kPi * std::floor((delta + kPi) / (2.0f * kPi));
          const float w = mixf(0.12f, 1.25f, spread),
                      window = 1.0f - sstep(0.8f * w, w, std::fabs(delta) / kPi);
          const float ext = mixf(0.15f, 1.6f, reach);
          g.coverage = sat((ray * std::exp(-1.6f * r / ext) * window +
                            std::exp(-r * r / (0.12f * ext * ext)) * mixf(0.2f, 0.8f, bloom)) *
                           mixf(0.9f, 1.0f, breathe));
        }
      }
      g.value = g.coverage;
      break;
    }
    case 9: {
      float x0 = (uv.x - P(4) / 100.0f) * aspect, y0 = uv.y - P(5) / 100.0f;
      const float seed = P(7), soft = mixf(0.004f, 0.09f, pc(1)), spacing = pc(6);
      if (P(8) > 0.0f) {
        x0 += (LookChainSmoothNoise(0.4f * phase, 3.1f, seed + 5) - 0.5f) * sat(P(8) / 100.0f) * 0.08f;
        y0 += (LookChainSmoothNoise(0.4f * phase, 9.7f, seed + 11) - 0.5f) * sat(P(8) / 100.0f) * 0.08f;
      }
      const float a = P(3) * (kPi / 180.0f), sc = std::fmax(0.25f, P(2) / 100.0f);
      const float x = (x0 * std::cos(a) - y0 * std::sin(a)) / sc,
                  y = (x0 * std::sin(a) + y0 * std::cos(a)) / sc;
      const std::uint32_t pattern = idx(P(0), 2);
      if (pattern == 0) {
        const float b = mixf(0.05f, 0.22f, spacing) * 0.28f * 0.5f;
        const float d = std::fmin(std::fabs(x - 0.28f * std::round(x / 0.28f)),
                                  std::fabs(y - 0.28f * std::round(y / 0.28f)));
        g.value = sstep(b - soft, b + soft, d);
      } else if (pattern == 1) {
        g.value = sstep(-soft, soft,
                        (std::fabs(fractf(y / 0.12f) - 0.5f) - mixf(0.25f, 0.75f, spacing) / 2.0f) * 0.12f);
      } else {
        float cover = 0.0f;
        for (int j = -1; j <= 1; ++j) {
          for (int i = -1; i <= 1; ++i) {
            const float ix = std::floor(x / 0.16f) + i, iy = std::floor(y / 0.16f) + j;
            if (cellHash(ix, iy, seed) >
                1.4f * LookChainSmoothNoise(0.25f * ix + seed, 0.25f * iy + seed, 3.0f))
              continue;
            const float s = mixf(0.5f, 1.0f, cellHash(ix, iy, seed + 91)) * 0.16f,
                        t = cellHash(ix, iy, seed + 29) * 2.0f * kPi;
            const float dx = (x / 0.16f - ix - cellHash(ix, iy, seed + 13)) * 0.16f,
                        dy = (y / 0.16f - iy - cellHash(ix, iy, seed + 53)) * 0.16f;
            const float lx = dx * std::cos(t) + dy * std::sin(t), ly = -dx * std::sin(t) + dy * std::cos(t);
            const float e = soft / (s * 0.7f);
            cover =
                std::fmax(cover, 1.0f - sstep(1.0f - e, 1.0f + e, len(lx / (0.7f * s), ly / (0.315f * s))));
          }
        }
        g.value = 1.0f - cover;
      }
      break;
    }
    default:
      break;
  }
  return g;
}

TEST(OverlayGenerators, MatchPlainTranscriptions) {
  std::mt19937 rng(77);
  std::uniform_real_distribution<float> coord(-0.1f, 1.1f);
  const KernelTexture film = FilmView();
  const Float2 size{96.0f, 54.0f};
  for (std::uint32_t variant = 0; variant < 12; ++variant) {
    for (int trial = 0; trial < 40; ++trial) {
      MetalEffect e{};
      for (int k = 0; k < 16; ++k) {
        const int n = kCompositeOverlaySlotGeneratorFirst + k;
        e.parameters[n / 4][n % 4] = trial < 10 ? std::uniform_real_distribution<float>(0.0f, 100.0f)(rng)
                                                : HostileFloat(rng, 0.0f, 100.0f);
      }
      // Each discrete selector (dither kind, halftone and bokeh shape, leak
      // shape, paper style, shadow pattern) takes every value in turn.
      auto select = [&](int i, int values) {
        const int n = kCompositeOverlaySlotGeneratorFirst + i;
        if (trial % 3 != 2) e.parameters[n / 4][n % 4] = static_cast<float>(trial % values);
      };
      if (variant == 1) select(0, 5);
      if (variant == 2) select(0, 4);
      if (variant == 3) select(9, 3);
      if (variant == 5) select(6, 4);
      if (variant == 8) select(0, 3);
      if (variant == 9) select(0, 3);
      const float frameSeed = HostileFloat(rng, 0.0f, 40.0f), phase = HostileFloat(rng, 0.0f, 20.0f);
      for (int p = 0; p < 30; ++p) {
        const Float2 uv{coord(rng), coord(rng)};
        const EffectRgb colour{HostileFloat(rng, 0.0f, 1.5f), coord(rng), coord(rng)};
        const OverlayGeneration got = OverlayGenerate(film, e, variant, uv, colour, size, frameSeed, phase);
        const OverlayGeneration want = Reference(film, e, variant, uv, colour, size, frameSeed, phase);
        ASSERT_TRUE(Close(got.value, want.value, 2e-5f))
            << variant << " " << trial << ": " << got.value << " vs " << want.value;
        ASSERT_TRUE(Close(got.coverage, want.coverage, 2e-5f)) << variant << " " << trial;
        ASSERT_TRUE(Close(got.tint.r, want.tint.r, 2e-5f) && Close(got.tint.g, want.tint.g, 2e-5f) &&
                    Close(got.tint.b, want.tint.b, 2e-5f))
            << variant << " " << trial << ": " << got.tint.g << " vs " << want.tint.g;
      }
    }
  }
}

}  // namespace
}  // namespace shaders::compositor
