// The stylize family: one of seven warps moves the read coordinate, the
// layer is read there, and one of four treatments (Ink, Retro, Neon,
// Thermal) turns the read colour into the styled one.

#include <cmath>

#include "shaders/compositor/effect_families.h"
#include "shaders/compositor/effect_helpers.h"
#include "shaders/compositor/effect_math.h"
#include "shaders/compositor/family_pixels.h"
#include "shaders/compositor/layer_read.h"

namespace shaders::compositor {

using namespace fx;

namespace {

constexpr std::uint32_t kStylizeLastVariant = 11;

float Slot(const MetalEffect& e, int n) { return e.parameters[n / 4][n % 4]; }

enum class Warp { kNone, kWave, kDrip, kPixelate, kSlice, kRipple, kSwirl };

Warp WarpOf(std::uint32_t variant) {
  static constexpr Warp kWarps[12] = {Warp::kNone,     Warp::kWave,  Warp::kDrip, Warp::kNone,
                                      Warp::kPixelate, Warp::kSlice, Warp::kNone, Warp::kRipple,
                                      Warp::kSwirl,    Warp::kNone,  Warp::kWave, Warp::kRipple};
  return kWarps[variant];
}

struct Stylize {
  std::uint32_t variant = 0;
  std::uint32_t local = 0;
  std::uint32_t treatment = 0;
  float strength = 0.0f;
  float scale = 0.0f;
  float chaos = 0.0f;
  float phase = 0.0f;
  EffectRgb tint, offTint;
};

Float2 CreativeWarp(Float2 uv, const Stylize& s, Float2 size) {
  float px = uv.x - 0.5f, py = uv.y - 0.5f;
  const float radius = Max(0.0001f, std::sqrt(px * px + py * py));
  const float amount = s.strength * Lerp(0.015f, 0.16f, Sat(s.chaos / 100.0f));
  const float frequency = Lerp(2.0f, 18.0f, Sat(s.scale / 200.0f));
  switch (WarpOf(s.variant)) {
    case Warp::kNone:
      return uv;
    case Warp::kWave:
      px += std::sin(py * frequency * 3.0f + s.phase * 7.0f) * amount * 0.5f;
      break;
    case Warp::kDrip: {
      const float fall = Sat(uv.y);
      px += std::sin(px * frequency * 6.0f + s.phase * 3.0f) * amount * 0.35f;
      py += -amount * fall * fall * 2.2f;
      break;
    }
    case Warp::kPixelate: {
      const float cell = Max(4.0f, 48.0f - s.scale * 0.18f);
      return {(std::floor(uv.x * size.x / cell) + 0.5f) * cell / size.x,
              (std::floor(uv.y * size.y / cell) + 0.5f) * cell / size.y};
    }
    case Warp::kSlice: {
      const float band = Max(3.0f, 40.0f - s.scale * 0.15f);
      const float row = std::floor(uv.y * size.y / band);
      const float tick = std::floor(s.phase * 6.0f);
      if (CreativeHash21(row, tick) >= 0.62f)
        px += (CreativeHash21(row + 13.0f, tick) - 0.5f) * amount * 1.6f;
      break;
    }
    case Warp::kRipple: {
      const float k = 1.0f + std::sin(radius * frequency * 6.0f - s.phase * 8.0f) * amount;
      px *= k;
      py *= k;
      break;
    }
    case Warp::kSwirl: {
      const float turn = (1.0f - radius) * amount * 16.0f + s.phase * 0.7f;
      const float c = std::cos(turn), sn = std::sin(turn);
      const float x = px * c - py * sn, y = px * sn + py * c;
      px = x;
      py = y;
      break;
    }
  }
  return {px + 0.5f, py + 0.5f};
}

EffectRgb ThermalRamp(float t) {
  EffectRgb c{0.02f, 0.02f, 0.10f};
  auto to = [&](EffectRgb target, float w) {
    c = {Lerp(c.r, target.r, w), Lerp(c.g, target.g, w), Lerp(c.b, target.b, w)};
  };
  to({0.10f, 0.20f, 0.85f}, Smooth(0.0f, 0.32f, t));
  to({0.85f, 0.14f, 0.62f}, Smooth(0.28f, 0.58f, t));
  to({1.0f, 0.55f, 0.06f}, Smooth(0.55f, 0.82f, t));
  to({1.0f, 0.98f, 0.86f}, Smooth(0.80f, 1.0f, t));
  return c;
}

float Quantized(float v, float steps) {
  const float q = std::floor(std::sqrt(Max(v, 0.0f)) * steps + 0.5f) / steps;
  return q * q;
}

EffectRgb CreativeTreatment(const LayerSource& layer, EffectRgb colour, Float2 uv, Float2 warped,
                            const Stylize& s, Float2 size) {
  const float lf = static_cast<float>(s.local);
  const float scale01 = Sat(s.scale / 200.0f);
  const float px = uv.x - 0.5f, py = uv.y - 0.5f;
  const float frequency = Lerp(3.0f, 22.0f, scale01);
  const float waves = 0.5f + 0.5f * std::sin((px * (3.0f + lf) + py * (7.0f + 0.7f * lf)) * frequency +
                                             s.phase * (3.0f + lf));
  const float rings = 0.5f + 0.5f * std::sin(std::sqrt(px * px + py * py) * frequency * (9.0f + lf) -
                                             s.phase * (5.0f + 0.5f * lf));
  const float noiseCell = Max(3.0f, 22.0f - s.scale * 0.08f);
  const float noiseShift = static_cast<float>(s.variant) * 17.0f + std::floor(s.phase * 6.0f);
  const float noise = CreativeHash21(std::floor(uv.x * size.x / noiseCell) + noiseShift,
                                     std::floor(uv.y * size.y / noiseCell) + noiseShift);
  const float pattern = Sat(0.5f * waves + 0.35f * rings + 0.25f * noise - 0.1f);
  const Float4 east = StraightLayerSample(layer, {warped.x + 1.0f / size.x, warped.y});
  const Float4 south = StraightLayerSample(layer, {warped.x, warped.y + 1.0f / size.y});
  auto distance = [&](const Float4& n) {
    const float r = colour.r - n.r, g = colour.g - n.g, b = colour.b - n.b;
    return std::sqrt(r * r + g * g + b * b);
  };
  const float gradient = distance(east) + distance(south);
  const float luma = Luma709(colour.r, colour.g, colour.b);
  const float k = s.strength;
  EffectRgb styled;
  switch (s.treatment) {
    case 0: {  // Ink: bands cut on sqrt(luma), so the shadows keep their steps.
      const float levels = 4.0f + 1.5f * lf + 5.0f * scale01;
      const float band = Quantized(luma, levels);
      const EffectRgb flat =
          luma < 0.0001f ? colour
                         : EffectRgb{colour.r * band / luma, colour.g * band / luma, colour.b * band / luma};
      const float edge = Sat(gradient * (2.0f + s.chaos * 0.035f));
      const float keep = 1.0f - Smooth(0.08f, 0.45f, edge) * (0.55f + 0.35f * k);
      const float band3 = band * band * band;
      const float glow = band3 * band3 * 0.18f * k;
      styled = {flat.r * keep + s.tint.r * glow, flat.g * keep + s.tint.g * glow,
                flat.b * keep + s.tint.b * glow};
      break;
    }
    case 1: {  // Retro
      const float steps = 4.0f + 1.5f * lf + 8.0f * scale01;
      const float scan = Frac(uv.y * size.y * 0.5f) < 0.48f ? 0.68f : 1.06f;
      styled = {Quantized(colour.r, steps) * scan, Quantized(colour.g, steps) * scan,
                Quantized(colour.b, steps) * scan};
      if (noise >= 0.90f + 0.09f * (1.0f - Sat(s.chaos / 100.0f))) {
        styled.r += s.offTint.r * 0.18f * k;
        styled.g += s.offTint.g * 0.18f * k;
        styled.b += s.offTint.b * 0.18f * k;
      }
      break;
    }
    case 2: {  // Neon
      const float edge = Sat(gradient * (3.0f + s.chaos * 0.05f));
      const float lit = std::pow(Smooth(0.03f, 0.40f, edge), 0.65f) * (1.4f + 1.2f * k);
      const float body = Lerp(0.22f, 0.72f, luma);
      styled = {colour.r * body + Lerp(s.tint.r, s.offTint.r, pattern) * lit,
                colour.g * body + Lerp(s.tint.g, s.offTint.g, pattern) * lit,
                colour.b * body + Lerp(s.tint.b, s.offTint.b, pattern) * lit};
      break;
    }
    default: {  // Thermal
      const EffectRgb ramp = ThermalRamp(Sat(luma * (0.85f + 0.30f * pattern)));
      const float edge = Sat(gradient * (2.5f + s.chaos * 0.04f));
      const float glow = Smooth(0.10f, 0.45f, edge) * 0.35f * k;
      styled = {Lerp(ramp.r, ramp.r * (0.35f + 1.5f * colour.r), 0.38f) + s.tint.r * glow,
                Lerp(ramp.g, ramp.g * (0.35f + 1.5f * colour.g), 0.38f) + s.tint.g * glow,
                Lerp(ramp.b, ramp.b * (0.35f + 1.5f * colour.b), 0.38f) + s.tint.b * glow};
      break;
    }
  }
  return {Lerp(colour.r, Max(styled.r, 0.0f), k), Lerp(colour.g, Max(styled.g, 0.0f), k),
          Lerp(colour.b, Max(styled.b, 0.0f), k)};
}

}  // namespace

void StylizeRecord(const MetalEffect& e, const FamilyInputs& in, std::uint32_t count, const Float2* uv,
                   Float4* px) {
  Stylize s;
  s.variant = SlotIndex(Slot(e, 0), kStylizeLastVariant);
  s.local = s.variant % 3;
  s.treatment = s.variant / 3 < 3 ? s.variant / 3 : 3;
  s.strength = Sat(Slot(e, 1) / 100.0f);
  s.scale = Slot(e, 2);
  s.chaos = Slot(e, 4);
  s.phase = Slot(e, 6) * Slot(e, 3) / 50.0f;
  s.tint = CreativeHue(Slot(e, 5) / 360.0f);
  s.offTint = CreativeHue(Slot(e, 5) / 360.0f + 0.42f);
  ForEachFamilyPixel(count, px, FamilyMix(e), [&](std::uint32_t i, Float4& out, Float4) {
    const Float2 warped = CreativeWarp(uv[i], s, in.size);
    const Float4 read = StraightOf(ReadLayerLinear(*in.layer, warped, true));
    const EffectRgb styled =
        CreativeTreatment(*in.layer, {read.r, read.g, read.b}, uv[i], warped, s, in.size);
    out = {styled.r, styled.g, styled.b, Sat(read.a)};
  });
}

}  // namespace shaders::compositor
