#include "shaders/compositor/effect_walk.h"

#include <cmath>

#include "shaders/compositor/backdrop_fields.h"
#include "shaders/compositor/effect_families.h"
#include "shaders/compositor/effect_helpers.h"
#include "shaders/compositor/effect_math.h"
#include "shaders/compositor/layer_look.h"
#include "shaders/compositor/layer_read.h"
#include "shaders/compositor/texel_io.h"
#include "shaders/compositor/video_post.h"

namespace shaders::compositor {

using namespace fx;

namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;

float Slot(const MetalEffect& e, int n) { return e.parameters[n / 4][n % 4]; }

// Mix back toward the effect's input: 1 keeps the treated pixel exactly, 0
// (and NaN) returns the input exactly.
Float4 MixBack(Float4 dry, Float4 treated, float mix) {
  if (mix >= 1.0f) return treated;
  if (!(mix > 0.0f)) return dry;
  return Mix4(dry, treated, mix);
}

float MixOf(const MetalEffect& e) { return Sat(Slot(e, kEffectMixSlot) / 100.0f); }

struct Walk {
  const EffectWalkInputs& in;
  LayerSource layer;
  Float2 size;   // the layer's source size, at least one pixel
  Float2 texel;  // one source pixel in coordinate units
  PostFxContext post;
};

// How a branch finished: kStraight leaves straight colour for the common
// premultiply; kWritten has written the premultiplied pixel itself.
enum class Outcome { kStraight, kWritten };

// One record over the span: each pixel's input is kept as the dry value and
// unpremultiplied, the branch treats it, and the result is premultiplied
// (colour floored at 0) and mixed back toward the dry value.
template <typename Branch>
void ForEachPixel(std::uint32_t count, Float4* pixels, float mix, Branch&& branch) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const Float4 dry = pixels[i];
    const float a = Sat(dry.a);
    Float4 s = a > 0.00001f ? Float4{dry.r / a, dry.g / a, dry.b / a, a} : Float4{dry.r, dry.g, dry.b, a};
    Float4 written;
    const Outcome outcome = branch(i, s, dry, written);
    pixels[i] = MixBack(dry, outcome == Outcome::kWritten ? written : Premultiplied(s), mix);
  }
}

// A record kind without a branch in this walk leaves the colour as it came; the epilogue still runs.
Outcome UnbuiltFamily(Float4& /*straight*/) { return Outcome::kStraight; }

void GeometryRecord(const MetalEffect& e, const Walk& w, std::uint32_t count, Float2* uv, float* opacity) {
  const float theta = Slot(e, 3) * kDegrees;
  const float c = std::cos(theta), s = std::sin(theta);
  const float scale = Max(0.0001f, Slot(e, 2) / 100.0f);
  const float shiftX = Slot(e, 0), shiftY = Slot(e, 1);
  const float recordOpacity = Sat(Slot(e, 4) / 100.0f);
  for (std::uint32_t i = 0; i < count; ++i) {
    const float x = (uv[i].x - 0.5f) * w.size.x - shiftX;
    const float y = (uv[i].y - 0.5f) * w.size.y - shiftY;
    // Rotation by minus the record's angle.
    const float rx = x * c + y * s;
    const float ry = -x * s + y * c;
    uv[i] = {rx / scale / w.size.x + 0.5f, ry / scale / w.size.y + 0.5f};
    opacity[i] *= recordOpacity;
  }
}

void BrightnessContrast(const MetalEffect& e, std::uint32_t count, Float4* px) {
  const float offset = Slot(e, 0) / 100.0f;
  const float v = Clamp(Slot(e, 1), -99.0f, 99.0f);
  const float factor = (100.0f + v) / (100.0f - v);
  ForEachPixel(count, px, MixOf(e), [&](std::uint32_t, Float4& s, Float4, Float4&) {
    s.r = (s.r + offset - 0.18f) * factor + 0.18f;
    s.g = (s.g + offset - 0.18f) * factor + 0.18f;
    s.b = (s.b + offset - 0.18f) * factor + 0.18f;
    return Outcome::kStraight;
  });
}

void ColorAdjust(const MetalEffect& e, std::uint32_t count, Float4* px) {
  const float exposure = std::exp2(Slot(e, 0));
  const EffectRgb wb = EffectWhiteBalance(Slot(e, 3) / 100.0f, Slot(e, 4) / 100.0f);
  // Exposure and white balance multiply in turn, never folded into one gain:
  // a fold overflows where the formula's order stays finite.
  const float v = Clamp(Slot(e, 1), -99.0f, 99.0f);
  const float factor = (100.0f + v) / (100.0f - v);
  const float saturation = Max(0.0f, Slot(e, 2) / 100.0f);
  ForEachPixel(count, px, MixOf(e), [&](std::uint32_t, Float4& s, Float4, Float4&) {
    const float r = (s.r * exposure * wb.r - 0.18f) * factor + 0.18f;
    const float g = (s.g * exposure * wb.g - 0.18f) * factor + 0.18f;
    const float b = (s.b * exposure * wb.b - 0.18f) * factor + 0.18f;
    const float l = Luma709(r, g, b);
    s.r = Lerp(l, r, saturation);
    s.g = Lerp(l, g, saturation);
    s.b = Lerp(l, b, saturation);
    return Outcome::kStraight;
  });
}

struct KeyerSettings {
  bool chroma = false;
  float threshold = 0.0f, softness = 0.0f;             // luma
  float hue = 0.0f, tolerance = 0.0f, feather = 0.0f;  // chroma
};

float KeyerKeepAt(const Walk& w, const KeyerSettings& k, Float2 at) {
  const Float4 s = StraightLayerSample(w.layer, at);
  // Smoothsteps over a known width: an infinite threshold from a project file
  // must not turn the edge width into inf - inf.
  auto ramp = [](float x) { return x * x * (3.0f - 2.0f * x); };
  if (!k.chroma) {
    return ramp(Sat((Luma709(s.r, s.g, s.b) - (k.threshold - k.softness)) / (2.0f * k.softness)));
  }
  const float hue = EffectRgbToHsv({Sat(s.r), Sat(s.g), Sat(s.b)}).r;
  const float distance = std::fabs(Frac(hue - k.hue + 0.5f) - 0.5f);
  return ramp(Sat((distance - k.tolerance) / k.feather));
}

void Keyer(const MetalEffect& e, bool chroma, const Walk& w, std::uint32_t count, const Float2* uv,
           Float4* px) {
  KeyerSettings k;
  k.chroma = chroma;
  if (chroma) {
    k.hue = Slot(e, 0) / 360.0f;
    k.tolerance = Max(0.0001f, Slot(e, 1) / 200.0f);
    k.feather = Max(0.0001f, Slot(e, 2) / 200.0f);
  } else {
    k.threshold = Slot(e, 0) / 100.0f;
    k.softness = Max(0.0001f, Slot(e, 1) / 100.0f);
  }
  // The choke radius follows the layer height, so 1080p and 4K agree.
  const float radius = Slot(e, 4) / 100.0f * 24.0f * w.size.y / 1080.0f;
  const bool choke = std::fabs(radius) >= 0.25f;  // NaN: no choke
  const float spillAmount = Sat(Slot(e, 3) / 100.0f);
  const bool matteView = Slot(e, 5) >= 0.5f;
  Float2 ring[16];
  for (int t = 0; t < 8; ++t) {
    const float outer = static_cast<float>(t) * 45.0f * kDegrees;
    const float inner = (static_cast<float>(t) + 0.5f) * 45.0f * kDegrees;
    ring[t] = {std::cos(outer) * radius * w.texel.x, std::sin(outer) * radius * w.texel.y};
    ring[8 + t] = {std::cos(inner) * radius * 0.5f * w.texel.x, std::sin(inner) * radius * 0.5f * w.texel.y};
  }
  ForEachPixel(count, px, MixOf(e), [&](std::uint32_t i, Float4& s, Float4, Float4& written) {
    const float measured = KeyerKeepAt(w, k, uv[i]);
    float matte = measured;
    if (choke) {
      for (const Float2& o : ring) {
        const float tap = KeyerKeepAt(w, k, {uv[i].x + o.x, uv[i].y + o.y});
        matte = radius > 0.0f ? Max(matte, tap) : Min(matte, tap);
      }
    }
    s.a *= matte;
    if (chroma) {
      const float spill = spillAmount * (1.0f - measured);
      const float grey = (s.r + s.g + s.b) / 3.0f;
      s.r = Lerp(s.r, grey, spill);
      s.g = Lerp(s.g, grey, spill);
      s.b = Lerp(s.b, grey, spill);
    }
    if (matteView) {
      written = {s.a, s.a, s.a, 1.0f};
      return Outcome::kWritten;
    }
    return Outcome::kStraight;
  });
}

void DropShadow(const MetalEffect& e, const Walk& w, std::uint32_t count, const Float2* uv, Float4* px) {
  const float theta = Slot(e, 1) * kDegrees;
  const Float2 offset{std::cos(theta) * Slot(e, 0) * w.texel.x, std::sin(theta) * Slot(e, 0) * w.texel.y};
  const Float2 step{Slot(e, 2) * 0.04f * w.texel.x, Slot(e, 2) * 0.04f * w.texel.y};
  const float strength = Sat(Slot(e, 3) / 100.0f);
  auto alphaAt = [&](float x, float y) { return ReadLayerLinear(w.layer, {x, y}, true).a; };
  ForEachPixel(count, px, MixOf(e), [&](std::uint32_t i, Float4&, Float4 dry, Float4& written) {
    const float x = uv[i].x - offset.x, y = uv[i].y - offset.y;
    const float shadow = (0.36f * alphaAt(x, y) + 0.16f * (alphaAt(x - step.x, y) + alphaAt(x + step.x, y) +
                                                           alphaAt(x, y - step.y) + alphaAt(x, y + step.y))) *
                         strength;
    const float a = Sat(dry.a);
    // Coverage behind the picture, no colour: the premultiplied colour stays.
    written = {dry.r, dry.g, dry.b, a + shadow * (1.0f - a)};
    return Outcome::kWritten;
  });
}

Float4 UnpackPremultiplied(Float4 p) {
  const float a = Sat(p.a);
  if (a > 0.00001f) return {p.r / a, p.g / a, p.b / a, a};
  return {p.r, p.g, p.b, a};
}

void Sharpen(const MetalEffect& e, const Walk& w, std::uint32_t count, const Float2* uv, Float4* px) {
  const float amount = Max(0.0f, Slot(e, 0) / 100.0f);
  ForEachPixel(count, px, MixOf(e), [&](std::uint32_t i, Float4& s, Float4 dry, Float4&) {
    const Float2 p = uv[i];
    const Float4 n = ReadLayerLinear(w.layer, {p.x, p.y - w.texel.y}, true);
    const Float4 so = ReadLayerLinear(w.layer, {p.x, p.y + w.texel.y}, true);
    const Float4 we = ReadLayerLinear(w.layer, {p.x - w.texel.x, p.y}, true);
    const Float4 ea = ReadLayerLinear(w.layer, {p.x + w.texel.x, p.y}, true);
    s = UnpackPremultiplied(PFSharpen(dry, n, so, we, ea, amount));
    return Outcome::kStraight;
  });
}

void Stamp(const MetalEffect& e, const Walk& w, std::uint32_t count, const Float2* uv, Float4* px) {
  const KernelTexture& stamp = w.in.textures.stamp;
  const bool bound = detail::Usable(stamp);
  const Float2 origin{Slot(e, 0), Slot(e, 1)};
  const Float2 extent{Max(1.0f, Slot(e, 2)), Max(1.0f, Slot(e, 3))};
  const float opacity = Sat(Slot(e, 4) / 100.0f);
  ForEachPixel(count, px, MixOf(e), [&](std::uint32_t i, Float4& s, Float4, Float4&) {
    if (!bound) return Outcome::kStraight;
    const float su = (uv[i].x * w.size.x - origin.x) / extent.x;
    const float sv = (uv[i].y * w.size.y - origin.y) / extent.y;
    if (!(su >= 0.0f && su <= 1.0f && sv >= 0.0f && sv <= 1.0f)) return Outcome::kStraight;
    const Float4 read = SampleLinearZero(stamp, su, sv);
    const float cover = read.a * opacity;
    const Float4 straight = StraightOf(read);
    const float outA = cover + s.a * (1.0f - cover);
    if (!(outA > 0.00001f)) return Outcome::kStraight;
    s.r = (SrgbDecode(straight.r) * cover + s.r * s.a * (1.0f - cover)) / outA;
    s.g = (SrgbDecode(straight.g) * cover + s.g * s.a * (1.0f - cover)) / outA;
    s.b = (SrgbDecode(straight.b) * cover + s.b * s.a * (1.0f - cover)) / outA;
    s.a = outA;
    return Outcome::kStraight;
  });
}

// Porter-Duff source-over with a blend term: `top` (linear, coverage t) over
// `base` (coverage a), `blended` the blend mode's colour.
float OverWithBlend(float top, float t, float base, float a, float blended, float outA) {
  return ((1.0f - a) * top * t + (1.0f - t) * base * a + t * a * blended) / outA;
}

void ParticlePlate(const MetalEffect& e, const Walk& w, std::uint32_t count, const Float2* uv, Float4* px) {
  // Slots come from project files: the index is clamped before it selects a plate.
  const KernelTexture& plate = w.in.textures.particlePlates[SlotIndex(Slot(e, 0), kParticlePlateCount - 1)];
  const bool bound = detail::Usable(plate);
  const std::uint32_t mode = SaturatingUint(Slot(e, 1));
  ForEachPixel(count, px, MixOf(e), [&](std::uint32_t i, Float4& s, Float4, Float4&) {
    if (!bound) return Outcome::kStraight;
    const Float4 read = SampleLinearClamp(plate, Sat(uv[i].x), Sat(uv[i].y));
    const float p = read.a;
    if (!(p > 0.00001f)) return Outcome::kStraight;
    const float outA = p + s.a * (1.0f - p);
    float* channel[3] = {&s.r, &s.g, &s.b};
    const float plateRgb[3] = {read.r / p, read.g / p, read.b / p};
    for (int c = 0; c < 3; ++c) {
      const float top = SrgbDecode(Sat(plateRgb[c]));
      const float base = Max(*channel[c], 0.0f);
      *channel[c] = OverWithBlend(top, p, base, s.a, BlendColor(top, base, mode), outA);
    }
    s.a = outA;
    return Outcome::kStraight;
  });
}

// The backdrop's blend over the layer: `display` is the backdrop's clamped
// display colour, `cover` its alpha; `s` is the layer's straight pixel.
Float4 BackdropOver(const float display[3], float cover, Float4 s, std::uint32_t mode, bool gamma, bool solid) {
  const float outA = cover + s.a * (1.0f - cover);
  const float colour[3] = {s.r, s.g, s.b};
  float out[3];
  for (int c = 0; c < 3; ++c) {
    // A backdrop on a colour matte replaces the matte.
    const float base = solid ? 0.0f : Max(colour[c], 0.0f);
    const float linear = SrgbDecode(display[c]);
    const float result = gamma ? SrgbDecode(Sat(BlendColor(display[c], SrgbEncode(base), mode)))
                               : BlendColor(linear, base, mode);
    out[c] = outA > 0.00001f ? OverWithBlend(linear, cover, base, s.a, result, outA) : 0.0f;
  }
  return {out[0], out[1], out[2], outA};
}

void Backdrop(const MetalEffect& e, const Walk& w, std::uint32_t count, const Float2* uv, Float4* px) {
  const KernelTexture& held = w.in.textures.heldBackdrop;
  const bool heldRoute = e.header[2] != 0 && detail::Usable(held);
  const std::uint32_t mode = SaturatingUint(Slot(e, 1));
  const bool gamma = w.in.constants->blendInGamma != 0;
  const bool solid = w.in.constants->solidLayer != 0;
  // The inline route draws at the plate's reduced resolution: the layer size
  // divided by the plate divisor, rounded up.
  const float divisor = Max(1.0f, static_cast<float>(e.header[1]));
  const Float2 plate{Max(1.0f, std::ceil(w.size.x / divisor)), Max(1.0f, std::ceil(w.size.y / divisor))};
  ForEachPixel(count, px, MixOf(e), [&](std::uint32_t i, Float4& s, Float4, Float4& written) {
    if (heldRoute) {
      const Float4 texel = SampleLinearClamp(held, Sat(uv[i].x), Sat(uv[i].y));
      const float display[3] = {texel.r, texel.g, texel.b};
      written = Premultiplied(BackdropOver(display, texel.a, s, mode, gamma, solid));
      return Outcome::kWritten;
    }
    // Read at the centre of the plate cell holding the coordinate, as the
    // plate kernel draws it.
    const Float2 cell{
        (Clamp(std::floor(uv[i].x * plate.x), 0.0f, plate.x - 1.0f) + 0.5f) / plate.x,
        (Clamp(std::floor(uv[i].y * plate.y), 0.0f, plate.y - 1.0f) + 0.5f) / plate.y};
    const BackdropSample b = BackdropContribution(e, cell, 1.0f, plate);
    const float display[3] = {Sat(b.colour.r), Sat(b.colour.g), Sat(b.colour.b)};
    s = BackdropOver(display, b.alpha, s, mode, gamma, solid);
    return Outcome::kStraight;
  });
}

void Look(const MetalEffect& e, const Walk& w, std::uint32_t count, const Float2* uv, Float4* px) {
  const LookChainPayload payload{&e.parameters[0][0]};
  ForEachPixel(count, px, MixOf(e), [&](std::uint32_t i, Float4& s, Float4, Float4&) {
    const LookRgb graded =
        LayerLookPixel(w.layer, w.in.textures.pyramid.data(), payload, uv[i], w.size, {s.r, s.g, s.b});
    s.r = graded.r;
    s.g = graded.g;
    s.b = graded.b;
    return Outcome::kStraight;
  });
}

void PostProcessing(const MetalEffect& e, const Walk& w, std::uint32_t count, const Float2* uv, Float4* px) {
  // A post-processing effect at Mix 0 reads nothing at all.
  if (!(Slot(e, kEffectMixSlot) > 0.0f)) return;
  const std::uint32_t kind = e.header[0] - kEffectPostFirst;
  ForEachPixel(count, px, MixOf(e), [&](std::uint32_t i, Float4& s, Float4, Float4&) {
    s = UnpackPremultiplied(PostFxTreatment(w.post, uv[i], w.size, kind, e.parameters[0], e.parameters[1]));
    return Outcome::kStraight;
  });
}

void NoBranch(const MetalEffect& e, std::uint32_t count, Float4* px) {
  ForEachPixel(count, px, MixOf(e),
               [](std::uint32_t, Float4& s, Float4, Float4&) { return UnbuiltFamily(s); });
}

template <bool kBackdropOnly>
void WalkSpan(const EffectWalkInputs& in, const Float2* points, std::uint32_t count, Float4* out) {
  const LayerConstants& constants = *in.constants;
  Walk w{in,
         {in.textures.source, in.textures.adjacent, in.constants, in.mode},
         {Max(1.0f, static_cast<float>(constants.sourceSize[0])),
          Max(1.0f, static_cast<float>(constants.sourceSize[1]))},
         {},
         {}};
  w.texel = {1.0f / w.size.x, 1.0f / w.size.y};
  w.post = {&w.layer, in.textures.pyramid.data()};
  const std::uint32_t records =
      in.effects == nullptr
          ? 0
          : (constants.effectCount < in.recordCount ? constants.effectCount : in.recordCount);

  Float2 uv[kEffectWalkSpan];
  float opacity[kEffectWalkSpan];
  for (std::uint32_t i = 0; i < count; ++i) {
    uv[i] = points[i];
    opacity[i] = 1.0f;
  }
  // Geometry applies before every other record, wherever it stands.
  for (std::uint32_t r = 0; r < records; ++r) {
    if (in.effects[r].header[0] == kEffectTransform) GeometryRecord(in.effects[r], w, count, uv, opacity);
  }
  ReadLayerLinearSpan(w.layer, uv, count, true, out);
  for (std::uint32_t i = 0; i < count; ++i) {
    const Float4 p = out[i];
    out[i] = {p.r * opacity[i], p.g * opacity[i], p.b * opacity[i], p.a * opacity[i]};
  }
  for (std::uint32_t r = 0; r < records; ++r) {
    const MetalEffect& e = in.effects[r];
    const std::uint32_t kind = e.header[0];
    if (kind == kEffectTransform || kind == kEffectGaussianBlur) continue;
    if constexpr (kBackdropOnly) {
      if (kind == kEffectBackdrop) Backdrop(e, w, count, uv, out);
      continue;
    }
    switch (kind) {
      case kEffectBrightnessContrast:
        BrightnessContrast(e, count, out);
        break;
      case kEffectColorAdjust:
        ColorAdjust(e, count, out);
        break;
      case kEffectLumaKey:
      case kEffectChromaKey:
        Keyer(e, kind == kEffectChromaKey, w, count, uv, out);
        break;
      case kEffectDropShadow:
        DropShadow(e, w, count, uv, out);
        break;
      case kEffectSharpen:
        Sharpen(e, w, count, uv, out);
        break;
      case kEffectLook:
        Look(e, w, count, uv, out);
        break;
      case kEffectStamp:
        Stamp(e, w, count, uv, out);
        break;
      case kEffectParticlePlate:
        ParticlePlate(e, w, count, uv, out);
        break;
      case kEffectBackdrop:
        Backdrop(e, w, count, uv, out);
        break;
      case kEffectStylize:
        StylizeRecord(e, {&w.layer, w.size, w.in.textures.film}, count, uv, out);
        break;
      case kEffectTape:
        TapeRecord(e, {&w.layer, w.size, w.in.textures.film}, count, uv, out);
        break;
      case kEffectLens:
        LensRecord(e, {&w.layer, w.size, w.in.textures.film}, count, uv, out);
        break;
      case kEffectOverlay:
        OverlayRecord(e, {&w.layer, w.size, w.in.textures.film}, count, uv, out);
        break;
      default:
        if (kind >= kEffectPostFirst && kind <= kEffectPostLast) {
          PostProcessing(e, w, count, uv, out);
        } else {
          // Kinds with no branch at all.
          NoBranch(e, count, out);
        }
        break;
    }
  }
}

}  // namespace

void ApplyLayerEffectsSpan(const EffectWalkInputs& inputs, bool backdropOnly, const Float2* uv,
                           std::uint32_t count, Float4* out) {
  if (inputs.constants == nullptr) {
    for (std::uint32_t i = 0; i < count; ++i) out[i] = {};
    return;
  }
  for (std::uint32_t start = 0; start < count; start += kEffectWalkSpan) {
    const std::uint32_t n = count - start < kEffectWalkSpan ? count - start : kEffectWalkSpan;
    if (backdropOnly) {
      WalkSpan<true>(inputs, uv + start, n, out + start);
    } else {
      WalkSpan<false>(inputs, uv + start, n, out + start);
    }
  }
}

Float4 ApplyLayerEffects(const EffectWalkInputs& inputs, Float2 uv) {
  Float4 out;
  ApplyLayerEffectsSpan(inputs, false, &uv, 1, &out);
  return out;
}

Float4 ApplyLayerEffectsBackdropOnly(const EffectWalkInputs& inputs, Float2 uv) {
  Float4 out;
  ApplyLayerEffectsSpan(inputs, true, &uv, 1, &out);
  return out;
}

}  // namespace shaders::compositor
