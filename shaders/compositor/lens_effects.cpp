// The lens family: Anamorphic streaks, Swirl Lens, Mist Filter, Old Glass
// and Tilt Shift. Only Old Glass moves the read coordinate. The family works
// on premultiplied pixels in and out, because a lens that adds light or
// spreads the picture changes coverage as well as colour.

#include <cmath>

#include "shaders/compositor/effect_families.h"
#include "shaders/compositor/effect_helpers.h"
#include "shaders/compositor/effect_math.h"
#include "shaders/compositor/family_pixels.h"
#include "shaders/compositor/layer_read.h"
#include "shaders/compositor/lens_disc.h"

namespace shaders::compositor {

using namespace fx;

namespace {

constexpr std::uint32_t kLensLastVariant = 4;
constexpr float kTwoPi = 6.28318530717959f;

float Slot(const MetalEffect& e, int n) { return e.parameters[n / 4][n % 4]; }

struct Lens {
  std::uint32_t variant = 0;
  float strength = 0.0f;
  float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
  float aspect = 1.0f;
  float corner = 1.0f;  // |q| at a frame corner
};

Float4 Add(Float4 p, Float4 q) { return {p.r + q.r, p.g + q.g, p.b + q.b, p.a + q.a}; }
Float4 Times(Float4 p, float k) { return {p.r * k, p.g * k, p.b * k, p.a * k}; }

// Light added onto a premultiplied pixel: bright enough light also adds
// coverage.
Float4 LensAddLight(Float4 pixel, float r, float g, float b) {
  const float light = Sat(Max(r, Max(g, b)));
  return {pixel.r + r, pixel.g + g, pixel.b + b, Sat(pixel.a + light * (1.0f - pixel.a))};
}

Float2 LensWarp(Float2 uv, const Lens& l) {
  if (l.variant != 3) return uv;
  const float k = Clamp(l.a / 100.0f, -1.0f, 1.0f) * 0.32f * l.strength;
  // No distortion leaves the coordinate exactly as it came.
  if (k == 0.0f) return uv;
  const float qx = (uv.x - 0.5f) * l.aspect, qy = uv.y - 0.5f;
  const float corner2 = l.corner * l.corner;
  // Barrel keeps the corners in place, pincushion the nearest edge.
  const float norm = k >= 0.0f ? 1.0f : Min(l.aspect * l.aspect / 4.0f, 0.25f) / corner2;
  const float scale = (1.0f + k * (qx * qx + qy * qy) / corner2) / (1.0f + k * norm);
  return {0.5f + (uv.x - 0.5f) * scale, 0.5f + (uv.y - 0.5f) * scale};
}

Float4 Anamorphic(const LayerSource& layer, Float4 pixel, Float2 warped, Float2 pix, Float2 size,
                  const Lens& l) {
  const float threshold = Lerp(0.25f, 1.0f, l.b / 100.0f);
  const float reach = Lerp(0.07f, 0.71f, l.a / 100.0f) / l.aspect;
  const float rise = l.d / 100.0f * 6.0f / 1080.0f;
  const float jx = CreativeHash21(pix.x, pix.y), jy = CreativeHash21(pix.x + 17.0f, pix.y + 17.0f);
  float streak = 0.0f, total = 0.0f;
  for (int i = 0; i < 12; ++i) {
    const float f = (static_cast<float>(i) + jx) / 12.0f;
    const float w = (1.0f - f) * (1.0f - f);
    const float ox = f * reach, oy = (2.0f * jy - 1.0f) * rise;
    const Float4 p = ReadLayerLinear(layer, {warped.x + ox, warped.y + oy}, true);
    const Float4 n = ReadLayerLinear(layer, {warped.x - ox, warped.y - oy}, true);
    streak += (Max(Luma709(p.r, p.g, p.b) - threshold * p.a, 0.0f) +
               Max(Luma709(n.r, n.g, n.b) - threshold * n.a, 0.0f)) *
              w;
    total += 2.0f * w;
  }
  streak = streak * 2.5f / total;
  const EffectRgb hue = CreativeHue(l.c / 360.0f);
  const float k = streak * l.strength * 1.8f;
  // The base is softened along the streak before the light goes on.
  const float step = 1.5f * size.y / 1080.0f / size.x;
  const Float4 left = ReadLayerLinear(layer, {warped.x - step, warped.y}, false);
  const Float4 right = ReadLayerLinear(layer, {warped.x + step, warped.y}, false);
  const Float4 soft = Times(Add(Add(left, right), Times(pixel, 2.0f)), 0.25f);
  const Float4 base = Mix4(pixel, soft, 0.35f * l.strength);
  return LensAddLight(base, Lerp(1.0f, hue.r, 0.65f) * k, Lerp(1.0f, hue.g, 0.65f) * k,
                      Lerp(1.0f, hue.b, 0.65f) * k);
}

Float4 SwirlLens(const LayerSource& layer, Float4 pixel, Float2 warped, Float2 pix, float qx, float qy,
                 float rn, const Lens& l) {
  const float clear = l.b / 100.0f * 0.55f;
  const float length = l.a / 100.0f * 0.06f * Smooth(clear, clear + 0.45f, rn) * l.strength;
  const float vignette = 1.0f - l.c / 100.0f * Smooth(0.3f, 1.0f, rn) * 0.85f * l.strength;
  const float r = std::sqrt(qx * qx + qy * qy);
  if (!(length > 0.0f) || !(r > 0.0f)) return Times(pixel, vignette);
  const float tx = -qy / r, ty = qx / r, rx = qx / r, ry = qy / r;
  const float jitter = CreativeHash21(pix.x, pix.y) - 0.5f;
  const float spread = l.d / 100.0f * 0.5f;
  Float4 sum{};
  float total = 0.0f;
  for (int i = -8; i <= 8; ++i) {
    const float f = (static_cast<float>(i) + jitter) / 8.5f;
    const float w = 1.0f - f * f;
    const float side = static_cast<float>((i + 8) % 3 - 1) * spread;
    // Offsets are worked out in aspect-corrected units, read in uv.
    const float ox = (tx * f + rx * side) * length / l.aspect, oy = (ty * f + ry * side) * length;
    sum = Add(sum, Times(ReadLayerLinear(layer, {warped.x + ox, warped.y + oy}, false), w));
    total += w;
  }
  return Times(sum, vignette / total);
}

Float4 MistFilter(const LayerSource& layer, Float4 pixel, Float2 warped, Float2 pix, const Lens& l) {
  const float radius = Lerp(0.015f, 0.10f, l.a / 100.0f);
  const float threshold = Lerp(0.20f, 1.0f, l.b / 100.0f);
  const float turn = CreativeHash21(pix.x, pix.y) * kTwoPi;
  const float c = std::cos(turn), s = std::sin(turn);
  float br = 0.0f, bg = 0.0f, bb = 0.0f, total = 0.0f;
  for (const Float2& o : kLensDisc) {
    const float x = o.x * c - o.y * s, y = o.x * s + o.y * c;
    const float fall = 1.0f - (o.x * o.x + o.y * o.y);
    const float w = fall * fall;
    const Float4 p = ReadLayerLinear(layer, {warped.x + x * radius / l.aspect, warped.y + y * radius}, true);
    br += Max(p.r - threshold * p.a, 0.0f) * w;
    bg += Max(p.g - threshold * p.a, 0.0f) * w;
    bb += Max(p.b - threshold * p.a, 0.0f) * w;
    total += w;
  }
  const float warmth = l.d / 100.0f;
  const float k = l.strength * 1.1f / total;
  Float4 out = LensAddLight(pixel, br * Lerp(1.0f, 1.12f, warmth) * k, bg * Lerp(1.0f, 0.96f, warmth) * k,
                            bb * Lerp(1.0f, 0.80f, warmth) * k);
  const float lift = l.c / 100.0f * l.strength;
  const float keep = 1.0f - 0.22f * lift, add = 0.05f * lift * out.a;
  return {out.r * keep + add, out.g * keep + add, out.b * keep + add, out.a};
}

Float4 OldGlass(const LayerSource& layer, Float2 warped, Float2 pix, float qx, float qy, float rn,
                Float2 size, const Lens& l) {
  const Float4 centre = ReadLayerLinear(layer, warped, true);
  Float4 base = centre;
  const float radius = l.c / 100.0f * l.strength * 0.014f * Smooth(0.2f, 1.0f, rn);
  if (radius * size.y > 0.5f) {
    const float turn = CreativeHash21(pix.x, pix.y) * (kTwoPi / 8.0f);
    Float4 sum = centre;
    for (int k = 0; k < 8; ++k) {
      const float angle = static_cast<float>(k) * (kTwoPi / 8.0f) + turn;
      const Float2 at{warped.x + std::cos(angle) * radius / l.aspect, warped.y + std::sin(angle) * radius};
      sum = Add(sum, Times(ReadLayerLinear(layer, at, false), 0.75f));
    }
    base = Times(sum, 1.0f / 7.0f);
  }
  const float fringe = l.b / 100.0f * 0.012f * l.strength;
  const float fx = qx * fringe / l.aspect, fy = qy * fringe;
  const Float4 red = ReadLayerLinear(layer, {warped.x - fx, warped.y - fy}, true);
  const Float4 blue = ReadLayerLinear(layer, {warped.x + fx, warped.y + fy}, true);
  Float4 out{base.r + (red.r - centre.r), base.g, base.b + (blue.b - centre.b),
             Max(base.a, Max(red.a, blue.a))};
  const float haze = 0.55f * l.strength;
  const float keep = 1.0f - 0.16f * haze, add = 0.045f * haze * out.a;
  out = {out.r * keep + add, out.g * keep + add * 0.94f, out.b * keep + add * 0.82f, out.a};
  const float vignette = Max(0.0f, 1.0f - l.d / 100.0f * Smooth(0.4f, 1.27f, rn) * 0.9f * l.strength);
  return {out.r * Lerp(1.0f, 1.04f, l.strength) * vignette, out.g * vignette,
          out.b * Lerp(1.0f, 0.93f, l.strength) * vignette, out.a};
}

Float4 TiltShift(const LayerSource& layer, Float4 pixel, Float2 warped, Float2 pix, float qx, float qy,
                 Float2 size, const Lens& l) {
  const float angle = l.c * 3.14159265358979f / 180.0f;
  const float nx = -std::sin(angle), ny = std::cos(angle);
  const float offset = (2.0f * l.a / 100.0f - 1.0f) * 0.5f * (std::fabs(nx) * l.aspect + std::fabs(ny));
  const float half = Lerp(0.01f, 0.35f, l.b / 100.0f);
  const float d = Max(std::fabs(qx * nx + qy * ny - offset) - half, 0.0f);
  const float radius = Smooth(0.0f, Lerp(0.04f, 0.5f, l.d / 100.0f), d) * l.strength * 0.03f;
  // The focus band stays sharp to the pixel.
  if (!(radius > 0.00001f)) return pixel;
  const float turn = Frac(52.9829189f * Frac(pix.x * 0.06711056f + pix.y * 0.00583715f)) * kTwoPi;
  auto ring = [&](float t, float scale) {
    const float c = std::cos(t), s = std::sin(t);
    Float4 sum{};
    for (const Float2& o : kLensDisc) {
      const float x = (o.x * c - o.y * s) * radius * scale, y = (o.x * s + o.y * c) * radius * scale;
      sum = Add(sum, ReadLayerLinear(layer, {warped.x + x / l.aspect, warped.y + y}, false));
    }
    return sum;
  };
  Float4 sum = ring(turn, 1.0f);
  if (radius * size.y > 10.0f) return Times(Add(sum, ring(turn + 2.4f, 0.55f)), 1.0f / 48.0f);
  return Times(sum, 1.0f / 24.0f);
}

}  // namespace

void LensRecord(const MetalEffect& e, const FamilyInputs& in, std::uint32_t count, const Float2* uv,
                Float4* px) {
  Lens l;
  l.variant = SlotIndex(Slot(e, 0), kLensLastVariant);
  l.strength = Sat(Slot(e, 1) / 100.0f);
  l.a = Slot(e, 2);
  l.b = Slot(e, 3);
  l.c = Slot(e, 4);
  l.d = Slot(e, 5);
  l.aspect = in.size.x / in.size.y;
  l.corner = std::sqrt(l.aspect * l.aspect / 4.0f + 0.25f);
  ForEachPremultipliedPixel(count, px, FamilyMix(e), [&](std::uint32_t i, Float4) {
    const Float2 warped = LensWarp(uv[i], l);
    const Float2 pix{uv[i].x * in.size.x, uv[i].y * in.size.y};
    const float qx = (uv[i].x - 0.5f) * l.aspect, qy = uv[i].y - 0.5f;
    const float rn = std::sqrt(qx * qx + qy * qy) / l.corner;
    const Float4 pixel = ReadLayerLinear(*in.layer, warped, true);
    Float4 out;
    switch (l.variant) {
      case 0:
        out = Anamorphic(*in.layer, pixel, warped, pix, in.size, l);
        break;
      case 1:
        out = SwirlLens(*in.layer, pixel, warped, pix, qx, qy, rn, l);
        break;
      case 2:
        out = MistFilter(*in.layer, pixel, warped, pix, l);
        break;
      case 3:
        out = OldGlass(*in.layer, warped, pix, qx, qy, rn, in.size, l);
        break;
      default:
        out = TiltShift(*in.layer, pixel, warped, pix, qx, qy, in.size, l);
        break;
    }
    // The walk's premultiply floors colour at 0; coverage stays in 0..1.
    return Float4{Max(out.r, 0.0f), Max(out.g, 0.0f), Max(out.b, 0.0f), Sat(out.a)};
  });
}

}  // namespace shaders::compositor
