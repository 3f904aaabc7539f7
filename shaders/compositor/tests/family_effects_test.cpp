// The stylize, tape and lens records against plain scalar transcriptions of
// their formulas, over random constants that include NaN, infinities and
// negatives, plus the behaviours their users rely on.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "shaders/compositor/effect_families.h"
#include "shaders/compositor/effect_helpers.h"
#include "shaders/compositor/effect_walk.h"
#include "shaders/compositor/film_texture.h"
#include "shaders/compositor/layer_read.h"
#include "shaders/compositor/lens_disc.h"
#include "shaders/compositor/look_chain.h"
#include "shaders/compositor/overlay_generators.h"
#include "shaders/compositor/tests/effect_test_support.h"

namespace shaders::compositor {
namespace {

using namespace testing;

// Scalar helpers of the transcriptions, written with the C library.
float cl(float v, float lo, float hi) { return std::fmin(std::fmax(v, lo), hi); }
float sat(float v) { return cl(v, 0.0f, 1.0f); }
float mixf(float a, float b, float t) { return a + (b - a) * t; }
float sstep(float a, float b, float x) {
  const float t = sat((x - a) / (b - a));
  return t * t * (3.0f - 2.0f * t);
}
float fractf(float v) { return v - std::floor(v); }
float luma(const float* c) { return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]; }
float luma601(const float* c) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; }
std::uint32_t variantOf(float v, std::uint32_t last) {
  if (!(v > 0.0f)) return 0;
  return v >= static_cast<float>(last) ? last : static_cast<std::uint32_t>(v);
}
float slotOf(const MetalEffect& e, int n) { return e.parameters[n / 4][n % 4]; }

KernelTexture FilmView() {
  KernelTexture film;
  film.texels = const_cast<std::uint8_t*>(FilmTextureBgra());
  film.width = film.height = kFilmTextureSize;
  film.rowBytes = std::size_t{kFilmTextureSize} * 4;
  film.format = zo::platform::SoftGpuPixelFormat::kBgra8Unorm;
  return film;
}

struct Ctx {
  LayerSource layer;
  KernelTexture film;
  float w = 1.0f, h = 1.0f;
  void straight(float u, float v, float* out) const {
    const Float4 s = StraightLayerSample(layer, {u, v});
    out[0] = s.r, out[1] = s.g, out[2] = s.b;
  }
};

Float4 Finish(const MetalEffect& e, Float4 dry, Float4 wet) {
  const float m = sat(slotOf(e, kEffectMixSlot) / 100.0f);
  if (m >= 1.0f) return wet;
  if (!(m > 0.0f)) return dry;
  return Mix4Reference(dry, wet, m);
}
Float4 PremultiplyRef(const float* c, float a) {
  return {std::fmax(c[0], 0.0f) * a, std::fmax(c[1], 0.0f) * a, std::fmax(c[2], 0.0f) * a, a};
}
void readStraight(const Ctx& x, float u, float v, float* c, float* a) {
  const Float4 p = ReadLayerLinear(x.layer, {u, v}, true);
  *a = sat(p.a);
  if (p.a > 0.00001f) {
    c[0] = p.r / p.a, c[1] = p.g / p.a, c[2] = p.b / p.a;
  } else {
    c[0] = p.r, c[1] = p.g, c[2] = p.b;
  }
}

// ---- Stylize -------------------------------------------------------------

Float4 StylizeReference(const MetalEffect& e, const Ctx& x, Float2 uv, Float4 dry) {
  const std::uint32_t variant = variantOf(slotOf(e, 0), 11);
  const float k = sat(slotOf(e, 1) / 100.0f), scale = slotOf(e, 2), chaos = slotOf(e, 4), hue = slotOf(e, 5);
  const float phase = slotOf(e, 6) * slotOf(e, 3) / 50.0f;
  // Warp.
  float px = uv.x - 0.5f, py = uv.y - 0.5f;
  const float radius = std::fmax(0.0001f, std::sqrt(px * px + py * py));
  const float amount = k * mixf(0.015f, 0.16f, sat(chaos / 100.0f));
  const float freq = mixf(2.0f, 18.0f, sat(scale / 200.0f));
  float wu = uv.x, wv = uv.y;
  switch (variant) {
    case 1:
    case 10:
      wu = px + std::sin(py * freq * 3.0f + phase * 7.0f) * amount * 0.5f + 0.5f;
      break;
    case 2:
      wu = px + std::sin(px * freq * 6.0f + phase * 3.0f) * amount * 0.35f + 0.5f;
      wv = py - amount * sat(uv.y) * sat(uv.y) * 2.2f + 0.5f;
      break;
    case 4: {
      const float cell = std::fmax(4.0f, 48.0f - scale * 0.18f);
      wu = (std::floor(uv.x * x.w / cell) + 0.5f) * cell / x.w;
      wv = (std::floor(uv.y * x.h / cell) + 0.5f) * cell / x.h;
      break;
    }
    case 5: {
      const float band = std::fmax(3.0f, 40.0f - scale * 0.15f);
      const float row = std::floor(uv.y * x.h / band), tick = std::floor(phase * 6.0f);
      if (CreativeHash21(row, tick) >= 0.62f)
        wu = px + (CreativeHash21(row + 13.0f, tick) - 0.5f) * amount * 1.6f + 0.5f;
      break;
    }
    case 7:
    case 11: {
      const float f = 1.0f + std::sin(radius * freq * 6.0f - phase * 8.0f) * amount;
      wu = px * f + 0.5f, wv = py * f + 0.5f;
      break;
    }
    case 8: {
      const float t = (1.0f - radius) * amount * 16.0f + phase * 0.7f;
      wu = px * std::cos(t) - py * std::sin(t) + 0.5f;
      wv = px * std::sin(t) + py * std::cos(t) + 0.5f;
      break;
    }
    default:
      break;
  }
  float c[3], a;
  readStraight(x, wu, wv, c, &a);
  // Treatment.
  const float local = static_cast<float>(variant % 3);
  const std::uint32_t treatment = variant / 3 > 3 ? 3 : variant / 3;
  const float s01 = sat(scale / 200.0f);
  const float tf = mixf(3.0f, 22.0f, s01);
  const float waves = 0.5f + 0.5f * std::sin((px * (3.0f + local) + py * (7.0f + 0.7f * local)) * tf +
                                             phase * (3.0f + local));
  const float rings = 0.5f + 0.5f * std::sin(std::sqrt(px * px + py * py) * tf * (9.0f + local) -
                                             phase * (5.0f + 0.5f * local));
  const float nc = std::fmax(3.0f, 22.0f - scale * 0.08f);
  const float shift = static_cast<float>(variant) * 17.0f + std::floor(phase * 6.0f);
  const float noise =
      CreativeHash21(std::floor(uv.x * x.w / nc) + shift, std::floor(uv.y * x.h / nc) + shift);
  const float pattern = sat(0.5f * waves + 0.35f * rings + 0.25f * noise - 0.1f);
  const EffectRgb tint = CreativeHue(hue / 360.0f), off = CreativeHue(hue / 360.0f + 0.42f);
  const float ti[3] = {tint.r, tint.g, tint.b}, of[3] = {off.r, off.g, off.b};
  float east[3], south[3];
  x.straight(wu + 1.0f / x.w, wv, east);
  x.straight(wu, wv + 1.0f / x.h, south);
  float de = 0.0f, ds = 0.0f;
  for (int i = 0; i < 3; ++i)
    de += (c[i] - east[i]) * (c[i] - east[i]), ds += (c[i] - south[i]) * (c[i] - south[i]);
  const float gradient = std::sqrt(de) + std::sqrt(ds);
  const float l = luma(c);
  float styled[3];
  if (treatment == 0) {
    const float levels = 4.0f + 1.5f * local + 5.0f * s01;
    float band = std::floor(std::sqrt(std::fmax(l, 0.0f)) * levels + 0.5f) / levels;
    band *= band;
    const float edge = sat(gradient * (2.0f + chaos * 0.035f));
    const float keep = 1.0f - sstep(0.08f, 0.45f, edge) * (0.55f + 0.35f * k);
    for (int i = 0; i < 3; ++i) {
      const float flat = l < 0.0001f ? c[i] : c[i] * band / l;
      styled[i] = flat * keep + ti[i] * std::pow(band, 6.0f) * 0.18f * k;
    }
  } else if (treatment == 1) {
    const float steps = 4.0f + 1.5f * local + 8.0f * s01;
    const float scan = fractf(uv.y * x.h * 0.5f) < 0.48f ? 0.68f : 1.06f;
    const bool speck = noise >= 0.90f + 0.09f * (1.0f - sat(chaos / 100.0f));
    for (int i = 0; i < 3; ++i) {
      const float q = std::floor(std::sqrt(std::fmax(c[i], 0.0f)) * steps + 0.5f) / steps;
      styled[i] = q * q * scan + (speck ? of[i] * 0.18f * k : 0.0f);
    }
  } else if (treatment == 2) {
    const float edge = sat(gradient * (3.0f + chaos * 0.05f));
    const float lit = std::pow(sstep(0.03f, 0.40f, edge), 0.65f);
    for (int i = 0; i < 3; ++i)
      styled[i] = c[i] * mixf(0.22f, 0.72f, l) + mixf(ti[i], of[i], pattern) * lit * (1.4f + 1.2f * k);
  } else {
    const float t = sat(l * (0.85f + 0.30f * pattern));
    const float stops[5][3] = {{0.02f, 0.02f, 0.10f},
                               {0.10f, 0.20f, 0.85f},
                               {0.85f, 0.14f, 0.62f},
                               {1.0f, 0.55f, 0.06f},
                               {1.0f, 0.98f, 0.86f}};
    const float w[4] = {sstep(0.0f, 0.32f, t), sstep(0.28f, 0.58f, t), sstep(0.55f, 0.82f, t),
                        sstep(0.80f, 1.0f, t)};
    const float edge = sat(gradient * (2.5f + chaos * 0.04f));
    for (int i = 0; i < 3; ++i) {
      float r = stops[0][i];
      for (int s = 0; s < 4; ++s) r = mixf(r, stops[s + 1][i], w[s]);
      styled[i] = mixf(r, r * (0.35f + 1.5f * c[i]), 0.38f) + ti[i] * sstep(0.10f, 0.45f, edge) * 0.35f * k;
    }
  }
  float out[3];
  for (int i = 0; i < 3; ++i) out[i] = mixf(c[i], std::fmax(styled[i], 0.0f), k);
  return Finish(e, dry, PremultiplyRef(out, a));
}

// ---- Tape ----------------------------------------------------------------

void crossBlur(const Ctx& x, const float* centre, float u, float v, float dx, float dy, float* out) {
  float l[3], r[3], up[3], dn[3];
  x.straight(u - dx, v, l);
  x.straight(u + dx, v, r);
  x.straight(u, v - dy, up);
  x.straight(u, v + dy, dn);
  for (int i = 0; i < 3; ++i) out[i] = (centre[i] + l[i] + r[i] + up[i] + dn[i]) / 5.0f;
}

Float4 TapeReference(const MetalEffect& e, const Ctx& x, Float2 uv, Float4 dry) {
  const std::uint32_t variant = variantOf(slotOf(e, 0), 4);
  const float k = sat(slotOf(e, 1) / 100.0f), k1 = slotOf(e, 2), k2 = slotOf(e, 3), k3 = slotOf(e, 4);
  const float phase = slotOf(e, 6);
  float wu = uv.x, wv = uv.y;
  if (variant == 0) {
    const float jitter = CreativeHash21(std::floor(uv.y * 288.0f), std::floor(phase * 24.0f)) - 0.5f;
    const float tear = CreativeHash21(std::floor(phase * 3.0f), 7.3f) >= 0.97f ? 1.0f : 0.0f;
    wu += (jitter * 0.085f + tear * 0.14f) * (k1 / 100.0f * k);
    wv += std::sin(phase * 1.7f) * 0.0040f * (k1 / 100.0f * k);
  } else if (variant == 1) {
    const float weave = k * 0.0035f, frame = std::floor(phase * 24.0f);
    wu += std::sin(2.3f * phase) * weave + (CreativeHash21(frame, 1.0f) - 0.5f) * weave * 0.6f;
    wv += std::cos(1.9f * phase) * weave + (CreativeHash21(frame, 2.0f) - 0.5f) * weave * 0.6f;
  } else if (variant == 4) {
    const float px = uv.x - 0.5f, py = uv.y - 0.5f, f = 1.0f + (px * px + py * py) * 0.22f * k;
    wu = 0.5f + px * f, wv = 0.5f + py * f;
  }
  float c[3], a;
  readStraight(x, wu, wv, c, &a);
  const float pu = uv.x * x.w / 256.0f, pv = uv.y * x.h / 256.0f;
  const float dx = uv.x - 0.5f, dy = uv.y - 0.5f, r2 = dx * dx + dy * dy;
  if (variant == 0) {
    float left[3];
    x.straight(wu - k2 / 100.0f * 0.040f * k, wv, left);
    const float boost = mixf(1.0f, 1.45f, k), l = luma601(c), ll = luma601(left);
    for (int i = 0; i < 3; ++i) c[i] = l + (left[i] - ll) * boost;
    float blur[3];
    crossBlur(x, c, wu, wv, 1.5f / x.w, 1.5f / x.h, blur);
    const float frame = std::floor(phase * 24.0f);
    const float n =
        (FilmAtlas(x.film, pu + frame * 0.1031f, pv + frame * 0.1733f).r - 0.5f) * k3 / 100.0f * 0.70f * k;
    const float bar =
        sstep(0.86f, 0.90f, uv.y) * sstep(1.02f, 0.96f, uv.y) * sat(k1 / 55.0f) * (0.5f + 0.5f * k);
    const float snow = CreativeHash21(uv.x * 90.0f, std::floor(phase * 18.0f)) * 0.28f;
    const float cast[3] = {1.10f, 0.90f, 1.14f};
    for (int i = 0; i < 3; ++i) {
      float v = mixf(c[i], blur[i], k2 / 100.0f * 0.85f * k) + n;
      v = mixf(v, v * 0.06f + snow, bar);
      c[i] = v * cast[i];
    }
  } else if (variant == 1) {
    const float grain = sat(k1 / 100.0f), flick = sat(k2 / 100.0f), specks = sat(k3 / 100.0f);
    float blur[3];
    crossBlur(x, c, wu, wv, 1.0f / x.w, 1.0f / x.h, blur);
    for (int i = 0; i < 3; ++i) c[i] = mixf(c[i], blur[i], 0.32f * k);
    float l = luma(c);
    for (int i = 0; i < 3; ++i) c[i] = mixf(c[i], l, 0.22f * k);
    const float gains[3] = {1.10f, 0.96f, 0.72f}, sepia[3] = {0.48f, 0.37f, 0.22f};
    for (int i = 0; i < 3; ++i)
      c[i] = ((c[i] - 0.5f) * mixf(1.0f, 0.82f, k) + 0.5f + 0.055f * k) * mixf(1.0f, gains[i], 0.80f * k);
    l = luma(c) * 1.05f;
    for (int i = 0; i < 3; ++i) c[i] = mixf(c[i], sepia[i] * l, 0.26f * k);
    const float frame = std::floor(phase * 24.0f);
    const float f = 1.0f + ((CreativeHash21(frame, 3.3f) - 0.5f) * 0.32f +
                            0.5f * std::sin(5.1f * phase) * std::sin(2.3f * phase) * 0.12f) *
                               flick;
    for (float& v : c) v *= f;
    const EffectRgb g = FilmTextureGrain(x.film, {uv.x * x.w, uv.y * x.h}, 40.0f, frame, 10.0f);
    const float resp = LookChainGrainResponse(luma(c), 65.0f, 100.0f, 38.0f) * grain * 0.50f;
    c[0] += g.r * resp, c[1] += g.g * resp, c[2] += g.b * resp;
    const float gen = std::floor(phase * 12.0f);
    const Float4 A = FilmAtlas(x.film, pu + fractf(gen * 0.1031f), pv + fractf(gen * 0.1733f));
    const Float4 B = FilmAtlas(x.film, -pv * 0.731f + gen * 0.071f, pu * 0.731f + gen * 0.071f);
    const float marks = specks * (0.40f + 0.60f * k);
    const float dust = sstep(0.58f - 0.35f * marks, 0.80f - 0.35f * marks, 0.65f * A.b + 0.35f * B.b) * marks;
    const float vig = mixf(1.0f, sat(1.0f - r2 * 2.15f), 0.62f * k);
    for (float& v : c) v = (v * (1.0f - 0.85f * dust) + B.a * marks * (0.18f + 0.22f * v)) * vig;
  } else if (variant == 2) {
    const float t = phase * (0.25f + k2 / 400.0f);
    const float cx = mixf(0.12f, 0.88f, 0.5f + 0.5f * std::sin(1.1f * t)),
                cy = mixf(0.04f, 0.42f, 0.5f + 0.5f * std::cos(0.9f * t));
    const float material = FilmAtlas(x.film, uv.x * 2.3f + t * 0.031f, uv.y * 2.3f + t * 0.019f).b;
    const float d = std::sqrt((uv.x - cx) * 1.5f * (uv.x - cx) * 1.5f + (uv.y - cy) * (uv.y - cy));
    const float blob =
        sstep(0.0f, 1.0f,
              sat(1.0f - (d + (material - 0.5f) * 0.18f) / std::fmax(0.40f + k1 / 100.0f * 0.28f, 0.05f)));
    const float heat = k3 / 100.0f * (0.35f + 0.65f * k);
    const float warm[3] = {1.32f, 0.78f, 0.42f}, hot[3] = {1.15f, 0.38f, 0.05f},
                core[3] = {1.0f, 0.82f, 0.35f};
    for (int i = 0; i < 3; ++i) {
      float v = mixf(c[i], c[i] * warm[i], 0.42f * k);
      v = mixf(v, std::fmax(v, hot[i] * (0.6f + heat)), blob * (0.38f + 0.62f * k));
      c[i] = v + blob * blob * heat * 0.9f * core[i];
    }
  } else if (variant == 3) {
    const float cast[3] = {0.18f, 1.35f, 0.22f};
    const float frame = std::floor(phase * 24.0f);
    const float g =
        (FilmAtlas(x.film, pu + frame * 0.137f, pv + frame * 0.071f).g - 0.5f) * k2 / 100.0f * 0.22f;
    const float vig = mixf(1.0f, sat(1.0f - r2 * mixf(1.6f, 3.4f, k3 / 100.0f)), 0.85f * k);
    const float scan = mixf(1.0f, 0.92f + 0.08f * std::sin(uv.y * 620.0f), 0.4f * k);
    for (int i = 0; i < 3; ++i) c[i] = (c[i] * cast[i] + g) * (0.75f + k1 / 200.0f) * vig * scan;
  } else {
    const float f = k1 / 100.0f * 0.01f * k;
    float red[3], blue[3];
    x.straight(wu + dx * f, wv + dy * f, red);
    x.straight(wu - dx * f, wv - dy * f, blue);
    c[0] = red[0], c[2] = blue[2];
    const float punch = k3 / 100.0f * k, l = luma601(c);
    const float vig = mixf(1.0f, sat(1.0f - r2 * mixf(1.8f, 3.6f, k2 / 100.0f)), 0.75f * k);
    const float tint[3] = {1.06f, 1.0f, 0.92f};
    for (int i = 0; i < 3; ++i) {
      const float s = mixf(l, c[i], 1.0f + 0.45f * punch);
      c[i] = ((s - 0.5f) * (1.0f + 0.55f * punch) + 0.5f) * vig * tint[i];
    }
  }
  for (float& v : c) v = std::fmax(v, 0.0f);
  return Finish(e, dry, PremultiplyRef(c, a));
}

// ---- Lens ----------------------------------------------------------------

Float4 LensReference(const MetalEffect& e, const Ctx& x, Float2 uv, Float4 dry) {
  const std::uint32_t variant = variantOf(slotOf(e, 0), 4);
  const float k = sat(slotOf(e, 1) / 100.0f), A = slotOf(e, 2), B = slotOf(e, 3), C = slotOf(e, 4),
              D = slotOf(e, 5);
  const float aspect = x.w / x.h, corner = std::sqrt(aspect * aspect / 4.0f + 0.25f);
  const float qx = (uv.x - 0.5f) * aspect, qy = uv.y - 0.5f, rn = std::sqrt(qx * qx + qy * qy) / corner;
  const float pxx = uv.x * x.w, pxy = uv.y * x.h;
  float wu = uv.x, wv = uv.y;
  const float kk = cl(A / 100.0f, -1.0f, 1.0f) * 0.32f * k;
  if (variant == 3 && kk != 0.0f) {
    const float norm = kk >= 0.0f ? 1.0f : std::fmin(aspect * aspect / 4.0f, 0.25f) / (corner * corner);
    const float s = (1.0f + kk * (qx * qx + qy * qy) / (corner * corner)) / (1.0f + kk * norm);
    wu = 0.5f + (uv.x - 0.5f) * s, wv = 0.5f + (uv.y - 0.5f) * s;
  }
  auto read = [&](float u, float v, bool outside) { return ReadLayerLinear(x.layer, {u, v}, outside); };
  auto addLight = [](Float4 p, float r, float g, float b) {
    return Float4{p.r + r, p.g + g, p.b + b, sat(p.a + sat(std::fmax(r, std::fmax(g, b))) * (1.0f - p.a))};
  };
  const Float4 pixel = read(wu, wv, true);
  Float4 out = pixel;
  if (variant == 0) {
    const float th = mixf(0.25f, 1.0f, B / 100.0f), reach = mixf(0.07f, 0.71f, A / 100.0f) / aspect,
                rise = D / 100.0f * 6.0f / 1080.0f;
    const float jx = CreativeHash21(pxx, pxy), jy = CreativeHash21(pxx + 17.0f, pxy + 17.0f);
    float streak = 0.0f, total = 0.0f;
    for (int i = 0; i < 12; ++i) {
      const float f = (i + jx) / 12.0f, w = (1.0f - f) * (1.0f - f);
      const Float4 p = read(wu + f * reach, wv + (2.0f * jy - 1.0f) * rise, true);
      const Float4 n = read(wu - f * reach, wv - (2.0f * jy - 1.0f) * rise, true);
      streak += (std::fmax(0.2126f * p.r + 0.7152f * p.g + 0.0722f * p.b - th * p.a, 0.0f) +
                 std::fmax(0.2126f * n.r + 0.7152f * n.g + 0.0722f * n.b - th * n.a, 0.0f)) *
                w;
      total += 2.0f * w;
    }
    const float lightK = streak * 2.5f / total * k * 1.8f;
    const EffectRgb hue = CreativeHue(C / 360.0f);
    const float step = 1.5f * x.h / 1080.0f / x.w;
    const Float4 l = read(wu - step, wv, false), r = read(wu + step, wv, false);
    const Float4 soft{(l.r + r.r + 2.0f * pixel.r) * 0.25f, (l.g + r.g + 2.0f * pixel.g) * 0.25f,
                      (l.b + r.b + 2.0f * pixel.b) * 0.25f, (l.a + r.a + 2.0f * pixel.a) * 0.25f};
    out = addLight(Mix4Reference(pixel, soft, 0.35f * k), mixf(1.0f, hue.r, 0.65f) * lightK,
                   mixf(1.0f, hue.g, 0.65f) * lightK, mixf(1.0f, hue.b, 0.65f) * lightK);
  } else if (variant == 1) {
    const float clear = B / 100.0f * 0.55f;
    const float len = A / 100.0f * 0.06f * sstep(clear, clear + 0.45f, rn) * k;
    const float vig = 1.0f - C / 100.0f * sstep(0.3f, 1.0f, rn) * 0.85f * k;
    const float r = std::sqrt(qx * qx + qy * qy);
    if (!(len > 0.0f) || !(r > 0.0f)) {
      out = {pixel.r * vig, pixel.g * vig, pixel.b * vig, pixel.a * vig};
    } else {
      const float jitter = CreativeHash21(pxx, pxy) - 0.5f;
      Float4 sum{};
      float total = 0.0f;
      for (int i = -8; i <= 8; ++i) {
        const float f = (i + jitter) / 8.5f, w = 1.0f - f * f,
                    side = static_cast<float>((i + 8) % 3 - 1) * D / 100.0f * 0.5f;
        const float ox = (-qy / r * f + qx / r * side) * len, oy = (qx / r * f + qy / r * side) * len;
        const Float4 p = read(wu + ox / aspect, wv + oy, false);
        sum = {sum.r + p.r * w, sum.g + p.g * w, sum.b + p.b * w, sum.a + p.a * w};
        total += w;
      }
      const float m = vig / total;
      out = {sum.r * m, sum.g * m, sum.b * m, sum.a * m};
    }
  } else if (variant == 2) {
    const float radius = mixf(0.015f, 0.10f, A / 100.0f), th = mixf(0.20f, 1.0f, B / 100.0f);
    const float turn = CreativeHash21(pxx, pxy) * 6.28318530717959f;
    float b[3] = {0, 0, 0}, total = 0.0f;
    for (const Float2& o : kLensDisc) {
      const float ox = o.x * std::cos(turn) - o.y * std::sin(turn),
                  oy = o.x * std::sin(turn) + o.y * std::cos(turn);
      const float w = (1.0f - (o.x * o.x + o.y * o.y)) * (1.0f - (o.x * o.x + o.y * o.y));
      const Float4 p = read(wu + ox * radius / aspect, wv + oy * radius, true);
      b[0] += std::fmax(p.r - th * p.a, 0.0f) * w, b[1] += std::fmax(p.g - th * p.a, 0.0f) * w,
          b[2] += std::fmax(p.b - th * p.a, 0.0f) * w;
      total += w;
    }
    const float warm[3] = {1.12f, 0.96f, 0.80f};
    float light[3];
    for (int i = 0; i < 3; ++i) light[i] = b[i] * mixf(1.0f, warm[i], D / 100.0f) * (k * 1.1f / total);
    out = addLight(pixel, light[0], light[1], light[2]);
    const float lift = C / 100.0f * k;
    out = {out.r * (1.0f - 0.22f * lift) + 0.05f * lift * out.a,
           out.g * (1.0f - 0.22f * lift) + 0.05f * lift * out.a,
           out.b * (1.0f - 0.22f * lift) + 0.05f * lift * out.a, out.a};
  } else if (variant == 3) {
    const float radius = C / 100.0f * k * 0.014f * sstep(0.2f, 1.0f, rn);
    Float4 base = pixel;
    if (radius * x.h > 0.5f) {
      const float turn = CreativeHash21(pxx, pxy) * 6.28318530717959f / 8.0f;
      base = pixel;
      for (int t = 0; t < 8; ++t) {
        const float ang = t * 6.28318530717959f / 8.0f + turn;
        const Float4 p = read(wu + std::cos(ang) * radius / aspect, wv + std::sin(ang) * radius, false);
        base = {base.r + 0.75f * p.r, base.g + 0.75f * p.g, base.b + 0.75f * p.b, base.a + 0.75f * p.a};
      }
      base = {base.r / 7.0f, base.g / 7.0f, base.b / 7.0f, base.a / 7.0f};
    }
    const float fr = B / 100.0f * 0.012f * k;
    const Float4 red = read(wu - qx * fr / aspect, wv - qy * fr, true),
                 blue = read(wu + qx * fr / aspect, wv + qy * fr, true);
    out = {base.r + red.r - pixel.r, base.g, base.b + blue.b - pixel.b,
           std::fmax(base.a, std::fmax(red.a, blue.a))};
    const float haze = 0.55f * k,
                vig = std::fmax(0.0f, 1.0f - D / 100.0f * sstep(0.4f, 1.27f, rn) * 0.9f * k);
    const float tint[3] = {1.0f, 0.94f, 0.82f}, warm[3] = {1.04f, 1.0f, 0.93f};
    float* ch[3] = {&out.r, &out.g, &out.b};
    for (int i = 0; i < 3; ++i)
      *ch[i] =
          (*ch[i] * (1.0f - 0.16f * haze) + 0.045f * haze * out.a * tint[i]) * mixf(1.0f, warm[i], k) * vig;
  } else {
    const float ang = C * 3.14159265358979f / 180.0f, nx = -std::sin(ang), ny = std::cos(ang);
    const float off = (2.0f * A / 100.0f - 1.0f) * 0.5f * (std::fabs(nx) * aspect + std::fabs(ny));
    const float d = std::fmax(std::fabs(qx * nx + qy * ny - off) - mixf(0.01f, 0.35f, B / 100.0f), 0.0f);
    const float radius = sstep(0.0f, mixf(0.04f, 0.5f, D / 100.0f), d) * k * 0.03f;
    if (radius > 0.00001f) {
      const float turn =
          fractf(52.9829189f * fractf(pxx * 0.06711056f + pxy * 0.00583715f)) * 6.28318530717959f;
      const int rings = radius * x.h > 10.0f ? 2 : 1;
      Float4 sum{};
      for (int ring = 0; ring < rings; ++ring) {
        const float t = turn + 2.4f * ring, s = ring == 0 ? 1.0f : 0.55f;
        for (const Float2& o : kLensDisc) {
          const float ox = (o.x * std::cos(t) - o.y * std::sin(t)) * radius * s,
                      oy = (o.x * std::sin(t) + o.y * std::cos(t)) * radius * s;
          const Float4 p = read(wu + ox / aspect, wv + oy, false);
          sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b, sum.a + p.a};
        }
      }
      const float n = 24.0f * rings;
      out = {sum.r / n, sum.g / n, sum.b / n, sum.a / n};
    }
  }
  const Float4 wet{std::fmax(out.r, 0.0f), std::fmax(out.g, 0.0f), std::fmax(out.b, 0.0f), sat(out.a)};
  return Finish(e, dry, wet);
}

// ---- Fixture -------------------------------------------------------------

class FamilyEffectsTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kW = 40, kH = 24;

  FamilyEffectsTest() : source_(kW, kH) {
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (std::uint32_t y = 0; y < kH; ++y) {
      for (std::uint32_t x = 0; x < kW; ++x) {
        const float a = (x + 3 * y) % 7 == 0 ? 0.0f : unit(rng);
        // Some highlights above 1 so that the lens thresholds find light.
        const float hi = (x * y) % 5 == 0 ? 3.0f : 1.0f;
        source_.Set(x, y, {(unit(rng) * 1.2f - 0.1f) * a * hi, unit(rng) * a * hi, unit(rng) * a, a});
      }
    }
    constants_ = LinearLayer(kW, kH, 0);
    inputs_.constants = &constants_;
    inputs_.textures.source = source_.View();
    inputs_.textures.film = FilmView();
    ctx_.layer = {source_.View(), {}, &constants_, MathMode::kFast};
    ctx_.film = inputs_.textures.film;
    ctx_.w = kW;
    ctx_.h = kH;
  }

  std::vector<Float4> Run(const MetalEffect& e, const std::vector<Float2>& points) {
    inputs_.effects = &e;
    inputs_.recordCount = 1;
    constants_.effectCount = 1;
    std::vector<Float4> out(points.size());
    ApplyLayerEffectsSpan(inputs_, false, points.data(), static_cast<std::uint32_t>(points.size()),
                          out.data());
    return out;
  }
  Float4 Dry(Float2 uv) const { return ReadLayerLinear(ctx_.layer, uv, true); }
  std::vector<Float2> Points(std::uint32_t n, std::uint32_t seed) const {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> coord(-0.05f, 1.05f);
    std::vector<Float2> p;
    for (std::uint32_t i = 0; i < n; ++i) p.push_back({coord(rng), coord(rng)});
    return p;
  }

  template <typename Reference>
  void Differential(std::uint32_t kind, std::uint32_t variants, int knobs, float knobMax, Reference reference,
                    float tolerance) {
    std::mt19937 rng(kind * 7 + 1);
    const std::vector<Float2> points = Points(120, kind);
    for (std::uint32_t variant = 0; variant < variants + 2; ++variant) {
      for (int trial = 0; trial < 12; ++trial) {
        // The same picture taken as a large frame: pixel-sized terms (cells,
        // blur radii in pixels) then take their other paths.
        const bool large = trial % 2 == 1;
        constants_.sourceSize[0] = large ? 20 * kW : kW;
        constants_.sourceSize[1] = large ? 20 * kH : kH;
        ctx_.w = static_cast<float>(constants_.sourceSize[0]);
        ctx_.h = static_cast<float>(constants_.sourceSize[1]);
        MetalEffect e = Effect(kind, {{0, static_cast<float>(variant)}});
        if (variant == variants + 1) SetSlot(e, 0, HostileFloat(rng, 0.0f, 40.0f));
        // Early trials in range so that the treatments' paths are taken.
        for (int s = 1; s <= knobs; ++s)
          SetSlot(e, s,
                  trial < 4 ? std::uniform_real_distribution<float>(0.0f, knobMax)(rng)
                            : HostileFloat(rng, 0.0f, knobMax));
        SetSlot(e, 6, kind == kEffectLens ? 0.0f : HostileFloat(rng, 0.0f, 30.0f));
        SetSlot(e, kEffectMixSlot, trial == 0 ? 100.0f : HostileFloat(rng, 0.0f, 100.0f));
        const std::vector<Float4> got = Run(e, points);
        for (std::size_t i = 0; i < points.size(); ++i) {
          const Float4 want = reference(e, ctx_, points[i], Dry(points[i]));
          ASSERT_TRUE(Close4(got[i], want, tolerance))
              << "kind " << kind << " variant " << variant << " trial " << trial << " point " << i << ": "
              << got[i].r << "," << got[i].g << "," << got[i].b << "," << got[i].a << " vs " << want.r << ","
              << want.g << "," << want.b << "," << want.a;
        }
      }
    }
  }

  TestTexture source_;
  LayerConstants constants_{};
  EffectWalkInputs inputs_;
  Ctx ctx_;
};

TEST_F(FamilyEffectsTest, StylizeMatchesAPlainTranscription) {
  Differential(kEffectStylize, 12, 5, 200.0f, StylizeReference, 2e-5f);
}

TEST_F(FamilyEffectsTest, TapeMatchesAPlainTranscription) {
  Differential(kEffectTape, 5, 5, 100.0f, TapeReference, 2e-5f);
}

TEST_F(FamilyEffectsTest, LensMatchesAPlainTranscription) {
  Differential(kEffectLens, 5, 5, 100.0f, LensReference, 2e-5f);
}

TEST_F(FamilyEffectsTest, VariantsBeyondTheTablesDrawTheLastOne) {
  const std::vector<Float2> points = Points(60, 3);
  const struct {
    std::uint32_t kind;
    float last;
  } families[] = {{kEffectStylize, 11.0f}, {kEffectTape, 4.0f}, {kEffectLens, 4.0f}};
  for (const auto& f : families) {
    MetalEffect last =
        Effect(f.kind, {{0, f.last}, {1, 80.0f}, {2, 60.0f}, {3, 40.0f}, {4, 70.0f}, {5, 50.0f}, {6, 2.5f}});
    const std::vector<Float4> want = Run(last, points);
    for (float beyond : {f.last + 1.0f, 1e9f, INFINITY}) {
      MetalEffect e = last;
      SetSlot(e, 0, beyond);
      const std::vector<Float4> got = Run(e, points);
      for (std::size_t i = 0; i < points.size(); ++i)
        ASSERT_TRUE(Same4(got[i], want[i])) << f.kind << " " << beyond;
    }
  }
}

TEST_F(FamilyEffectsTest, SamePhaseGivesSamePixels) {
  const std::vector<Float2> points = Points(200, 8);
  for (std::uint32_t kind : {kEffectStylize, kEffectTape}) {
    for (float variant = 0.0f; variant < (kind == kEffectStylize ? 12.0f : 5.0f); variant += 1.0f) {
      const MetalEffect e =
          Effect(kind, {{0, variant}, {1, 60.0f}, {2, 80.0f}, {3, 50.0f}, {4, 60.0f}, {5, 30.0f}, {6, 7.3f}});
      const std::vector<Float4> first = Run(e, points);
      const std::vector<Float4> again = Run(e, points);
      for (std::size_t i = 0; i < points.size(); ++i) ASSERT_TRUE(Same4(first[i], again[i]));
    }
  }
  // The VHS tear is a function of the phase: a phase that tears moves the
  // picture sideways by a fixed share of the frame, every time.
  float tearing = -1.0f;
  for (int n = 0; n < 3000 && tearing < 0.0f; ++n)
    if (CreativeHash21(static_cast<float>(n), 7.3f) >= 0.97f) tearing = (n + 0.5f) / 3.0f;
  ASSERT_GE(tearing, 0.0f);
  source_.Fill({0.0f, 0.0f, 0.0f, 1.0f});
  for (std::uint32_t x = kW / 2; x < kW; ++x)
    for (std::uint32_t y = 0; y < kH; ++y) source_.Set(x, y, {1.0f, 1.0f, 1.0f, 1.0f});
  float steady = -1.0f;
  for (int n = 0; n < 3000 && steady < 0.0f; ++n)
    if (CreativeHash21(static_cast<float>(n), 7.3f) < 0.97f) steady = (n + 0.5f) / 3.0f;
  // A point well left of the edge reads black unless the line tears: line
  // jitter alone moves it at most 0.0425 of the width, a tear at least 0.0975.
  const std::vector<Float2> probe = {{0.43f, 0.3f}};
  MetalEffect vhs = Effect(kEffectTape, {{0, 0.0f}, {1, 100.0f}, {2, 100.0f}, {6, tearing}});
  EXPECT_NEAR(Run(vhs, probe)[0].g, 0.9f, 1e-6f);
  SetSlot(vhs, 6, steady);
  EXPECT_EQ(Run(vhs, probe)[0].g, 0.0f);
}

TEST_F(FamilyEffectsTest, LensAtAmountZeroReturnsTheLayerPixel) {
  std::mt19937 rng(12);
  const std::vector<Float2> points = Points(150, 12);
  for (float variant = 0.0f; variant < 5.0f; variant += 1.0f) {
    MetalEffect e = Effect(kEffectLens, {{0, variant}, {1, 0.0f}});
    for (int s = 2; s <= 5; ++s) SetSlot(e, s, std::uniform_real_distribution<float>(-50.0f, 150.0f)(rng));
    const std::vector<Float4> got = Run(e, points);
    for (std::size_t i = 0; i < points.size(); ++i) {
      const Float4 p = Dry(points[i]);
      const Float4 floored{std::fmax(p.r, 0.0f), std::fmax(p.g, 0.0f), std::fmax(p.b, 0.0f), p.a};
      ASSERT_TRUE(Same4(got[i], floored))
          << variant << " " << i << ": " << got[i].r << "," << got[i].g << "," << got[i].b << "," << got[i].a
          << " vs " << floored.r << "," << floored.g << "," << floored.b << "," << floored.a;
    }
  }
}

TEST_F(FamilyEffectsTest, StylizeAtIntensityZeroStillWarpsWhereTheWarpIgnoresIt) {
  // Pixel Grid at Scale 0 reads 48-pixel cell centres; on a 40 x 24 layer
  // the whole frame is one cell, so every point reads the cell's centre.
  std::vector<Float2> points;
  for (int i = 0; i < 50; ++i) points.push_back({(i % 10 + 0.5f) / 10.0f, (i / 10 + 0.5f) / 5.0f});
  const Float4 centre = Dry({24.0f / kW, 24.0f / kH});
  MetalEffect grid = Effect(kEffectStylize, {{0, 4.0f}, {1, 0.0f}, {2, 0.0f}});
  for (const Float4& p : Run(grid, points)) {
    const Float4 floored{std::fmax(centre.r, 0.0f), std::fmax(centre.g, 0.0f), std::fmax(centre.b, 0.0f),
                         centre.a};
    ASSERT_TRUE(Close4(p, floored, 1e-6f));
  }
  // Never cells below 4 pixels, whatever the Scale.
  SetSlot(grid, 2, 1e6f);
  const std::vector<Float4> tiny = Run(grid, {{0.1f / kW, 0.1f / kH}, {3.9f / kW, 3.9f / kH}});
  EXPECT_TRUE(Same4(tiny[0], tiny[1]));
  // Prism Spin turns the picture by phase x 0.7 radians about the centre.
  const float phase = 0.5f;
  MetalEffect spin = Effect(kEffectStylize, {{0, 8.0f}, {1, 0.0f}, {3, 50.0f}, {6, phase}});
  const float t = phase * 0.7f;
  const Float2 at{0.5f + 0.2f, 0.5f + 0.1f};
  const Float2 from{0.5f + 0.2f * std::cos(t) - 0.1f * std::sin(t),
                    0.5f + 0.2f * std::sin(t) + 0.1f * std::cos(t)};
  const Float4 want = Dry(from);
  EXPECT_TRUE(Close4(Run(spin, {at})[0],
                     {std::fmax(want.r, 0.0f), std::fmax(want.g, 0.0f), std::fmax(want.b, 0.0f), want.a},
                     1e-5f));
}

TEST_F(FamilyEffectsTest, TapeAtAmountZeroKeepsItsUnscaledTerms) {
  source_.Fill({0.5f, 0.5f, 0.5f, 1.0f});
  const Float2 uv{0.3f, 0.4f};
  // VHS keeps its colour cast.
  const Float4 vhs = Run(Effect(kEffectTape, {{0, 0.0f}, {1, 0.0f}}), {uv})[0];
  EXPECT_NEAR(vhs.r, 0.55f, 1e-6f);
  EXPECT_NEAR(vhs.g, 0.45f, 1e-6f);
  EXPECT_NEAR(vhs.b, 0.57f, 1e-6f);
  // Night Scope keeps its green cast and its glow.
  const Float4 night = Run(Effect(kEffectTape, {{0, 3.0f}, {1, 0.0f}, {2, 50.0f}}), {uv})[0];
  EXPECT_NEAR(night.g, 0.5f * 1.35f * 1.0f, 1e-6f);
  EXPECT_NEAR(night.r, 0.5f * 0.18f, 1e-6f);
  // VHS at Amount 0 still draws the tracking bar at half strength.
  const Float2 bar{0.3f, 0.93f};
  const Float4 plain = Run(Effect(kEffectTape, {{0, 0.0f}, {1, 0.0f}, {2, 0.0f}}), {bar})[0];
  const Float4 tracked = Run(Effect(kEffectTape, {{0, 0.0f}, {1, 0.0f}, {2, 100.0f}}), {bar})[0];
  EXPECT_FALSE(Same4(plain, tracked));
}

TEST_F(FamilyEffectsTest, LensGeometryKeepsWhatItPromises) {
  const std::vector<Float2> points = Points(80, 6);
  // Old Glass with no distortion does not move the picture: with every
  // other knob off it is the plain read.
  const std::vector<Float4> still = Run(Effect(kEffectLens, {{0, 3.0f}, {1, 0.0f}, {2, 0.0f}}), points);
  const std::vector<Float4> zero =
      Run(Effect(kEffectLens, {{0, 3.0f}, {1, 100.0f}, {2, 0.0f}, {3, 0.0f}, {4, 0.0f}, {5, 0.0f}}), points);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const float haze = 0.55f;
    EXPECT_NEAR(zero[i].a, still[i].a, 1e-6f);
    EXPECT_NEAR(zero[i].g, still[i].g * (1.0f - 0.16f * haze) + 0.045f * haze * still[i].a * 0.94f, 1e-5f);
  }
  // Full barrel keeps the corners where they were and pulls the centre in.
  source_.Fill({0.0f, 0.0f, 0.0f, 1.0f});
  source_.Set(0, 0, {1.0f, 1.0f, 1.0f, 1.0f});
  const MetalEffect barrel = Effect(kEffectLens, {{0, 3.0f}, {1, 100.0f}, {2, 100.0f}});
  EXPECT_GT(Run(barrel, {{0.5f / kW, 0.5f / kH}})[0].g, 0.5f);
  // Tilt Shift leaves the focus band sharp to the pixel, and Swirl Lens its
  // clear centre.
  const Float2 mid{0.5f, 0.5f};
  const Float4 plain = Dry(mid);
  EXPECT_TRUE(
      Same4(Run(Effect(kEffectLens, {{0, 4.0f}, {1, 100.0f}, {2, 50.0f}, {3, 20.0f}, {5, 50.0f}}), {mid})[0],
            plain));
  EXPECT_TRUE(
      Same4(Run(Effect(kEffectLens, {{0, 1.0f}, {1, 100.0f}, {2, 100.0f}, {3, 50.0f}}), {{0.52f, 0.51f}})[0],
            Dry({0.52f, 0.51f})));
}

}  // namespace
}  // namespace shaders::compositor
