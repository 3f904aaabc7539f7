// The tape family: VHS, Old Film, Film Burn, Night Scope and Toy Camera. A
// warp moves the read coordinate (tracking jitter, gate weave, barrel), the
// layer is read there, and the treatment imitates the medium. Everything
// that moves follows the phase in slot 6.

#include <cmath>

#include "shaders/compositor/effect_families.h"
#include "shaders/compositor/effect_helpers.h"
#include "shaders/compositor/effect_math.h"
#include "shaders/compositor/family_pixels.h"
#include "shaders/compositor/layer_read.h"
#include "shaders/compositor/look_chain.h"
#include "shaders/compositor/overlay_generators.h"

namespace shaders::compositor {

using namespace fx;

namespace {

constexpr std::uint32_t kTapeLastVariant = 4;

float Slot(const MetalEffect& e, int n) { return e.parameters[n / 4][n % 4]; }
float Luma601(EffectRgb c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
float Luma(EffectRgb c) { return Luma709(c.r, c.g, c.b); }
EffectRgb Straight(const LayerSource& layer, float u, float v) {
  const Float4 s = StraightLayerSample(layer, {u, v});
  return {s.r, s.g, s.b};
}
EffectRgb MixRgb(EffectRgb a, EffectRgb b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t)};
}
EffectRgb Scale(EffectRgb a, EffectRgb k) { return {a.r * k.r, a.g * k.g, a.b * k.b}; }
EffectRgb Scale(EffectRgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
EffectRgb Add(EffectRgb a, float k) { return {a.r + k, a.g + k, a.b + k}; }

struct Tape {
  std::uint32_t variant = 0;
  float strength = 0.0f;
  float knob1 = 0.0f, knob2 = 0.0f, knob3 = 0.0f;
  float phase = 0.0f;
};

Float2 TapeWarp(Float2 uv, const Tape& t) {
  switch (t.variant) {
    case 0: {  // VHS tracking jitter and an occasional tear
      const float line = std::floor(uv.y * 288.0f);
      const float jitter = CreativeHash21(line, std::floor(t.phase * 24.0f)) - 0.5f;
      const float tear = CreativeHash21(std::floor(t.phase * 3.0f), 7.3f) >= 0.97f ? 1.0f : 0.0f;
      const float tracking = t.knob1 / 100.0f * t.strength;
      return {uv.x + (jitter * 0.085f + tear * 0.14f) * tracking,
              uv.y + std::sin(t.phase * 1.7f) * 0.0040f * tracking};
    }
    case 1: {  // gate weave
      const float weave = t.strength * 0.0035f;
      const float frame = std::floor(t.phase * 24.0f);
      return {uv.x + std::sin(2.3f * t.phase) * weave + (CreativeHash21(frame, 1.0f) - 0.5f) * weave * 0.6f,
              uv.y + std::cos(1.9f * t.phase) * weave + (CreativeHash21(frame, 2.0f) - 0.5f) * weave * 0.6f};
    }
    case 4: {  // barrel
      const float px = uv.x - 0.5f, py = uv.y - 0.5f;
      const float k = 1.0f + (px * px + py * py) * 0.22f * t.strength;
      return {0.5f + px * k, 0.5f + py * k};
    }
    default:
      return uv;
  }
}

EffectRgb CrossBlur(const LayerSource& layer, EffectRgb centre, Float2 at, float dx, float dy) {
  const EffectRgb l = Straight(layer, at.x - dx, at.y), r = Straight(layer, at.x + dx, at.y);
  const EffectRgb u = Straight(layer, at.x, at.y - dy), d = Straight(layer, at.x, at.y + dy);
  return {(centre.r + l.r + r.r + u.r + d.r) / 5.0f, (centre.g + l.g + r.g + u.g + d.g) / 5.0f,
          (centre.b + l.b + r.b + u.b + d.b) / 5.0f};
}

EffectRgb Vhs(const LayerSource& layer, const KernelTexture& film, EffectRgb c, Float2 uv, Float2 warped,
              Float2 size, const Tape& t) {
  const float softness = t.knob2 / 100.0f;
  // Luma stays; chroma comes from a read smeared to the left, boosted.
  const float smear = softness * 0.040f * t.strength;
  const EffectRgb left = Straight(layer, warped.x - smear, warped.y);
  const float boost = Lerp(1.0f, 1.45f, t.strength);
  const float luma = Luma601(c), leftLuma = Luma601(left);
  c = {luma + (left.r - leftLuma) * boost, luma + (left.g - leftLuma) * boost,
       luma + (left.b - leftLuma) * boost};
  c = MixRgb(c, CrossBlur(layer, c, warped, 1.5f / size.x, 1.5f / size.y), softness * 0.85f * t.strength);
  const float frame = std::floor(t.phase * 24.0f);
  const float grain =
      FilmAtlas(film, uv.x * size.x / 256.0f + frame * 0.1031f, uv.y * size.y / 256.0f + frame * 0.1733f).r -
      0.5f;
  c = Add(c, grain * t.knob3 / 100.0f * 0.70f * t.strength);
  const float bar = Smooth(0.86f, 0.90f, uv.y) * Smooth(1.02f, 0.96f, uv.y);
  const float barWeight = bar * Sat(t.knob1 / 55.0f) * (0.5f + 0.5f * t.strength);
  const float snow = CreativeHash21(uv.x * 90.0f, std::floor(t.phase * 18.0f)) * 0.28f;
  c = MixRgb(c, Add(Scale(c, 0.06f), snow), barWeight);
  return Scale(c, EffectRgb{1.10f, 0.90f, 1.14f});
}

EffectRgb OldFilmTreatment(const LayerSource& layer, const KernelTexture& film, EffectRgb c, Float2 uv,
                           Float2 warped, Float2 size, const Tape& t) {
  const float grainAmount = Sat(t.knob1 / 100.0f), flicker = Sat(t.knob2 / 100.0f),
              specks = Sat(t.knob3 / 100.0f);
  const float k = t.strength;
  c = MixRgb(c, CrossBlur(layer, c, warped, 1.0f / size.x, 1.0f / size.y), 0.32f * k);
  c = MixRgb(c, EffectRgb{Luma(c), Luma(c), Luma(c)}, 0.22f * k);
  const float contrast = Lerp(1.0f, 0.82f, k);
  c = {(c.r - 0.5f) * contrast + 0.5f + 0.055f * k, (c.g - 0.5f) * contrast + 0.5f + 0.055f * k,
       (c.b - 0.5f) * contrast + 0.5f + 0.055f * k};
  c = Scale(c, MixRgb({1.0f, 1.0f, 1.0f}, {1.10f, 0.96f, 0.72f}, 0.80f * k));
  const float sepiaLuma = Luma(c) * 1.05f;
  c = MixRgb(c, EffectRgb{0.48f * sepiaLuma, 0.37f * sepiaLuma, 0.22f * sepiaLuma}, 0.26f * k);
  const float frame = std::floor(t.phase * 24.0f);
  c = Scale(c, 1.0f + ((CreativeHash21(frame, 3.3f) - 0.5f) * 0.32f +
                       (0.5f * std::sin(5.1f * t.phase) * std::sin(2.3f * t.phase)) * 0.12f) *
                          flicker);
  const Float2 pixel{uv.x * size.x, uv.y * size.y};
  const EffectRgb grain = FilmTextureGrain(film, pixel, 40.0f, frame, 10.0f);
  const float response = LookChainGrainResponse(Luma(c), 65.0f, 100.0f, 38.0f);
  const float g = grainAmount * 0.50f * response;
  c = {c.r + grain.r * g, c.g + grain.g * g, c.b + grain.b * g};
  // Dust and scratches, a new generation twelve times a second.
  const float generation = std::floor(t.phase * 12.0f);
  const float pu = pixel.x / 256.0f, pv = pixel.y / 256.0f;
  const Float4 a = FilmAtlas(film, pu + Frac(generation * 0.1031f), pv + Frac(generation * 0.1733f));
  const Float4 b = FilmAtlas(film, -pv * 0.731f + generation * 0.071f, pu * 0.731f + generation * 0.071f);
  const float marks = specks * (0.40f + 0.60f * k);
  const float density = 0.65f * a.b + 0.35f * b.b;
  const float dust = Smooth(0.58f - 0.35f * marks, 0.80f - 0.35f * marks, density) * marks;
  const float scratch = b.a * marks;
  c = {c.r * (1.0f - 0.85f * dust) + scratch * (0.18f + 0.22f * c.r),
       c.g * (1.0f - 0.85f * dust) + scratch * (0.18f + 0.22f * c.g),
       c.b * (1.0f - 0.85f * dust) + scratch * (0.18f + 0.22f * c.b)};
  const float dx = uv.x - 0.5f, dy = uv.y - 0.5f;
  const float vignette = Sat(1.0f - (dx * dx + dy * dy) * 2.15f);
  return Scale(c, Lerp(1.0f, vignette, 0.62f * k));
}

EffectRgb FilmBurn(const KernelTexture& film, EffectRgb c, Float2 uv, const Tape& t) {
  const float time = t.phase * (0.25f + t.knob2 / 400.0f);
  const float cx = Lerp(0.12f, 0.88f, 0.5f + 0.5f * std::sin(1.1f * time));
  const float cy = Lerp(0.04f, 0.42f, 0.5f + 0.5f * std::cos(0.9f * time));
  const float material = FilmAtlas(film, uv.x * 2.3f + time * 0.031f, uv.y * 2.3f + time * 0.019f).b;
  const float dx = (uv.x - cx) * 1.5f, dy = uv.y - cy;
  const float reach = Max(0.40f + t.knob1 / 100.0f * 0.28f, 0.05f);
  const float blob =
      Smooth(0.0f, 1.0f, Sat(1.0f - (std::sqrt(dx * dx + dy * dy) + (material - 0.5f) * 0.18f) / reach));
  const float heat = t.knob3 / 100.0f * (0.35f + 0.65f * t.strength);
  c = MixRgb(c, Scale(c, EffectRgb{1.32f, 0.78f, 0.42f}), 0.42f * t.strength);
  const float glow = 0.6f + heat;
  const EffectRgb lifted{Max(c.r, 1.15f * glow), Max(c.g, 0.38f * glow), Max(c.b, 0.05f * glow)};
  c = MixRgb(c, lifted, blob * (0.38f + 0.62f * t.strength));
  const float core = blob * blob * heat * 0.9f;
  return {c.r + 1.0f * core, c.g + 0.82f * core, c.b + 0.35f * core};
}

EffectRgb NightScope(const KernelTexture& film, EffectRgb c, Float2 uv, Float2 size, const Tape& t) {
  c = Scale(c, EffectRgb{0.18f, 1.35f, 0.22f});
  const float frame = std::floor(t.phase * 24.0f);
  const float grain =
      FilmAtlas(film, uv.x * size.x / 256.0f + frame * 0.137f, uv.y * size.y / 256.0f + frame * 0.071f).g -
      0.5f;
  c = Add(c, grain * t.knob2 / 100.0f * 0.22f);
  c = Scale(c, 0.75f + t.knob1 / 200.0f);
  const float dx = uv.x - 0.5f, dy = uv.y - 0.5f;
  const float vignette = Sat(1.0f - (dx * dx + dy * dy) * Lerp(1.6f, 3.4f, t.knob3 / 100.0f));
  c = Scale(c, Lerp(1.0f, vignette, 0.85f * t.strength));
  return Scale(c, Lerp(1.0f, 0.92f + 0.08f * std::sin(uv.y * 620.0f), 0.4f * t.strength));
}

EffectRgb ToyCamera(const LayerSource& layer, EffectRgb c, Float2 uv, Float2 warped, const Tape& t) {
  const float px = uv.x - 0.5f, py = uv.y - 0.5f;
  const float f = t.knob1 / 100.0f * 0.01f * t.strength;
  c.r = Straight(layer, warped.x + px * f, warped.y + py * f).r;
  c.b = Straight(layer, warped.x - px * f, warped.y - py * f).b;
  const float punch = t.knob3 / 100.0f * t.strength;
  const float luma = Luma601(c);
  c = MixRgb({luma, luma, luma}, c, 1.0f + 0.45f * punch);
  const float contrast = 1.0f + 0.55f * punch;
  c = {(c.r - 0.5f) * contrast + 0.5f, (c.g - 0.5f) * contrast + 0.5f, (c.b - 0.5f) * contrast + 0.5f};
  const float vignette = Sat(1.0f - (px * px + py * py) * Lerp(1.8f, 3.6f, t.knob2 / 100.0f));
  c = Scale(c, Lerp(1.0f, vignette, 0.75f * t.strength));
  return Scale(c, EffectRgb{1.06f, 1.0f, 0.92f});
}

}  // namespace

void TapeRecord(const MetalEffect& e, const FamilyInputs& in, std::uint32_t count, const Float2* uv,
                Float4* px) {
  Tape t;
  t.variant = SlotIndex(Slot(e, 0), kTapeLastVariant);
  t.strength = Sat(Slot(e, 1) / 100.0f);
  t.knob1 = Slot(e, 2);
  t.knob2 = Slot(e, 3);
  t.knob3 = Slot(e, 4);
  t.phase = Slot(e, 6);
  ForEachFamilyPixel(count, px, FamilyMix(e), [&](std::uint32_t i, Float4& out, Float4) {
    const Float2 warped = TapeWarp(uv[i], t);
    const Float4 read = StraightOf(ReadLayerLinear(*in.layer, warped, true));
    EffectRgb c{read.r, read.g, read.b};
    switch (t.variant) {
      case 0:
        c = Vhs(*in.layer, in.film, c, uv[i], warped, in.size, t);
        break;
      case 1:
        c = OldFilmTreatment(*in.layer, in.film, c, uv[i], warped, in.size, t);
        break;
      case 2:
        c = FilmBurn(in.film, c, uv[i], t);
        break;
      case 3:
        c = NightScope(in.film, c, uv[i], in.size, t);
        break;
      default:
        c = ToyCamera(*in.layer, c, uv[i], warped, t);
        break;
    }
    out = {Max(c.r, 0.0f), Max(c.g, 0.0f), Max(c.b, 0.0f), Sat(read.a)};
  });
}

}  // namespace shaders::compositor
