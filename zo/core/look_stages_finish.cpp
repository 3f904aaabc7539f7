// Stages 10 to 15 of the look chain, everything that sits on the formed
// picture: graduated filter, clarity, creative effects, vignette, film grain,
// and the dust and scratches of an old print.
#include "zo/core/look_fp.h"  // first: fixes floating-point contraction for this file

#include <cmath>

#include "zo/core/look_frame.h"
#include "zo/core/look_noise.h"
#include "zo/core/look_slots.h"

namespace zo::look::detail {
namespace {

bool On(float enable) { return enable > 0.5f; }

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

void Gradient(const LookFrame& f, LookPixel& px) {
  const float top = Percent01(f.P(slot::kGradientTop));
  const float bottom = Percent01(f.P(slot::kGradientBottom));
  const float centre = Clamp01(0.5f + f.P(slot::kGradientCenter) / 200.0f);
  const float softness = std::max(0.01f, Percent01(f.P(slot::kGradientSoftness)) * 0.7f);
  const float band = Smoothstep(centre - softness, centre + softness, px.v);
  Vec3 c = px.colour;
  c = Lerp(c, SoftLight(Clamp01(c), HueColor(f.P(slot::kGradientTopHue))), top * (1.0f - band));
  c = Lerp(c, SoftLight(Clamp01(c), HueColor(f.P(slot::kGradientBottomHue))), bottom * band);
  px.colour = c;
}

void Clarity(const LookFrame& f, LookPixel& px) {
  const float k = f.P(slot::kClarity) / 100.0f;
  const Vec3 blur = SampleView(f.levels[0], px.ru, px.rv);
  px.colour = px.colour + (Luma(px.colour) - Luma(blur)) * k * 0.9f;
}

// (floor(v) + a short ramp) / (levels - 1): flat plateaus joined by a ramp.
float Quantise(float v, float levels) {
  return (std::floor(v) + Smoothstep(0.35f, 0.65f, Frac(v))) / (levels - 1.0f);
}

void Creative(const LookFrame& f, LookPixel& px) {
  Vec3 c = px.colour;
  const float plastic = Percent01(f.P(slot::kPlastic));
  if (plastic > 0.0f) {
    const float detail = std::fabs(Luma(c) - Luma(px.neighbour));
    const float base = Clamp01(detail * 7.0f + Luma(c) * 0.55f);
    const float base2 = base * base;
    const float specular = base2 * base2 * base;
    c = Lerp(c, px.neighbour, plastic * 0.32f) + specular * plastic * 0.38f;
  }
  const float ink = Percent01(f.P(slot::kInk));
  if (ink > 0.0f) {
    const float edge = std::min(0.85f, std::fabs(Luma(c) - Luma(px.neighbour)) * 1.6f);
    c = c * (1.0f - edge * ink);
  }
  const float solarize = Percent01(f.P(slot::kSolarize));
  if (solarize > 0.0f) {
    const Vec3 b = Clamp01(c);
    auto fold = [](float x) { return 1.0f - std::fabs(x * 2.0f - 1.0f); };
    c = Lerp(c, Vec3{fold(b.r), fold(b.g), fold(b.b)}, solarize);
  }
  const float thermal = Percent01(f.P(slot::kThermal));
  if (thermal > 0.0f) {
    const float level = Clamp01(Luma(c));
    const float spread = 60.0f + 240.0f * Percent01(f.P(slot::kPaletteSpread));
    const float hue = f.P(slot::kPaletteHue) + (1.0f - level) * spread;
    c = Lerp(c, HueColor(hue) * (0.18f + 0.97f * std::sqrt(level)), thermal);
  }
  const float posterize = Percent01(f.P(slot::kPosterize));
  if (posterize > 0.0f) {
    const float levels = 24.0f - 21.0f * posterize;
    const Vec3 v = Clamp01(c) * (levels - 1.0f);
    c = Lerp(c, Vec3{Quantise(v.r, levels), Quantise(v.g, levels), Quantise(v.b, levels)}, posterize);
  }
  const float halftone = Percent01(f.P(slot::kHalftone));
  if (halftone > 0.0f) {
    const float cell = 3.0f + 8.0f * halftone;
    const float cx = Frac(px.u * f.width / cell) - 0.5f;
    const float cy = Frac(px.v * f.height / cell) - 0.5f;
    const float radius = 0.46f - 0.16f * halftone;
    const float dot = 1.0f - Smoothstep(radius - 0.06f, radius + 0.06f, Length(cx, cy));
    const Vec3 printed = c * dot + 0.92f * (1.0f - dot);
    c = Lerp(c, printed, halftone);
  }
  const float dither = Percent01(f.P(slot::kDither));
  if (dither > 0.0f) {
    const float levels = 16.0f - 13.0f * dither;
    const float x = std::floor(px.u * f.width);
    const float y = std::floor(px.v * f.height);
    const float pattern = (x + 3.0f * y) - std::floor((x + 3.0f * y) / 4.0f) * 4.0f;
    const float offset = (pattern + 0.5f) / 4.0f - 0.5f;
    const Vec3 v = Clamp01(c) * (levels - 1.0f) + offset + 0.5f;
    const Vec3 q = {Quantise(v.r, levels), Quantise(v.g, levels), Quantise(v.b, levels)};
    c = Lerp(c, Clamp01(q), dither);
  }
  const float scan = Percent01(f.P(slot::kScanLines));
  if (scan > 0.0f) {
    const float stripe = Frac(px.v * f.height * 0.5f) >= 0.5f ? 1.0f : 0.58f;
    c = c * (1.0f + (stripe - 1.0f) * scan);
  }
  px.colour = c;
}

void Vignette(const LookFrame& f, LookPixel& px) {
  const float a = f.P(slot::kVignetteAmount) / 100.0f;
  const float ox = (px.u - 0.5f) * (1.0f + (f.aspect - 1.0f) * f.P(slot::kVignetteRoundness) / 100.0f);
  const float oy = px.v - 0.5f;
  const float radius = Length(ox, oy) * 2.0f;
  const float inner = Percent01(f.P(slot::kVignetteSize)) * 1.2f;
  const float outer = inner + std::max(0.02f, Percent01(f.P(slot::kVignetteSoftness)) * 0.9f);
  const float edge = Smoothstep(inner, outer, radius);
  const float keep =
      1.0f + (1.0f - Smoothstep(0.5f, 1.0f, Luma(px.colour)) - 1.0f) * Percent01(f.P(slot::kVignetteHighlights));
  px.colour = px.colour * std::max(0.0f, 1.0f + a * edge * keep);
}

void Grain(const LookFrame& f, LookPixel& px) {
  const float a = Percent01(f.P(slot::kGrainAmount));
  const float level = Clamp01(Luma(px.colour));
  const float response =
      LookGrainResponse(level, f.P(slot::kGrainShadows), f.P(slot::kGrainMidtones), f.P(slot::kGrainHighlights));
  const float p = Percent01(f.P(slot::kPrintGrain));
  Vec3 standard = px.colour;
  if (p < 1.0f) {
    const std::array<float, 3> grain = LookGrainValue(px.u, px.v, f.width, f.height, f.P(slot::kGrainSize),
                                                      f.P(kLookSlotFrameSeed), f.P(slot::kGrainChroma));
    standard = standard + Vec3{grain[0], grain[1], grain[2]} * a * response * 0.14f;
  }
  if (p == 0.0f) {
    px.colour = standard;
    return;
  }
  const float cell = 0.65f + 1.4f * Percent01(f.P(slot::kGrainSize));
  const float x = px.u * f.width / cell;
  const float y = px.v * f.height / cell;
  const uint32_t seed = f.grainSeed;
  const float qx = (0.8f * x - 0.6f * y) * 1.73f;
  const float qy = (0.6f * x + 0.8f * y) * 1.73f;
  const float mono =
      (LookStableSmooth(x, y, seed, 151) - 0.5f) * 1.6f + (LookStableSmooth(qx, qy, seed, 152) - 0.5f) * 0.8f;
  const float chroma = Percent01(f.P(slot::kGrainChroma)) * 0.45f;
  Vec3 noise = Splat(mono);
  if (chroma != 0.0f) {
    // Adding chroma times zero would change nothing; skip the two draws.
    noise.r = mono + chroma * (LookStableSmooth(0.7f * x, 0.7f * y, seed, 153) - 0.5f);
    noise.b = mono + chroma * (LookStableSmooth(0.7f * x, 0.7f * y, seed, 154) - 0.5f);
  }
  const Vec3 root = Max0(px.colour);
  const Vec3 e = Max0(Vec3{std::sqrt(root.r), std::sqrt(root.g), std::sqrt(root.b)} + noise * a * response * 0.10f);
  px.colour = Lerp(standard, e * e, p);
}

void Dust(const LookFrame& f, LookPixel& px, float d) {
  const float cell = std::min(20.0f, f.safeWidth / 17.0f);
  const float cu = px.u * f.safeWidth / cell;
  const float cv = px.v * f.safeHeight / cell;
  const float fu = std::floor(cu);
  const float fv = std::floor(cv);
  const uint32_t cx = static_cast<uint32_t>(FloatToInt32(fu));
  const uint32_t cy = static_cast<uint32_t>(FloatToInt32(fv));
  const float withinU = cu - fu;
  const float withinV = cv - fv;

  const bool standing = LookStableNoise(cx, cy, f.gateSeed, 31) < 0.62f;
  const uint32_t seed = standing ? f.gateSeed + 4099u : f.gateSeed + f.dustEpoch * 7u;
  auto n = [&](uint32_t stream) { return LookStableNoise(cx, cy, seed, stream); };

  const float density = std::max(1e-6f, d * (0.12f + 0.88f * d) * 0.31f);
  const float weight = Clamp01((1.0f - n(1) / density) * 2.5f);
  if (!(weight > 0.0f)) return;
  const float placeU = n(3);
  const float placeV = n(4);
  float shape = 0.0f;
  if (n(6) < 0.38f) {
    // A fibre: a thin bent line.
    const float span = 4.0f + 9.0f * n(7);
    const float thick = 0.55f + 0.65f * n(8);
    const float margin = std::min(0.45f, span * 0.5f / cell);
    const float offU = (withinU - (margin + (1.0f - 2.0f * margin) * placeU)) * cell;
    const float offV = (withinV - (margin + (1.0f - 2.0f * margin) * placeV)) * cell;
    const float rawU = n(9) - 0.5f;
    const float rawV = n(10) - 0.5f;
    const float len = std::max(0.05f, Length(rawU, rawV));
    const float alongU = rawU / len;
    const float alongV = rawV / len;
    const float l = offU * alongU + offV * alongV;
    const float x = (offU * -alongV + offV * alongU) - (n(11) - 0.5f) * 0.42f * l * l / std::max(1.0f, span);
    const float half = span * 0.5f;
    const float run = 1.0f - Smoothstep(0.55f * half, half, std::fabs(l));
    const float wide = thick * (0.45f + 0.55f * run);
    shape = run * (1.0f - Smoothstep(0.35f * wide, wide, std::fabs(x)));
  } else {
    // A speck: a wobbly disc.
    const float radius = 0.9f + 1.9f * n(2);
    const float margin = std::min(0.45f, radius / cell);
    const float offU = (withinU - (margin + (1.0f - 2.0f * margin) * placeU)) * cell;
    const float offV = (withinV - (margin + (1.0f - 2.0f * margin) * placeV)) * cell;
    const float reach = Length(offU, offV);
    float wobble = 1.0f;
    if (reach > 0.0001f) {
      const float rawU = n(12) - 0.5f;
      const float rawV = n(13) - 0.5f;
      const float len = std::max(0.05f, Length(rawU, rawV));
      const float fc = offU / reach * (rawU / len) + offV / reach * (rawV / len);
      wobble = 1.0f + 0.30f * (2.0f * fc * fc - 1.0f) + 0.19f * (4.0f * fc * fc - 3.0f) * fc;
    }
    const float edge = radius * std::max(0.35f, wobble);
    shape = 1.0f - Smoothstep(0.42f * edge, edge, reach);
  }
  const float tone = Smoothstep(0.16f, 0.30f, n(5));
  px.colour = Lerp(px.colour, Splat(0.015f + 0.885f * tone), weight * shape * 0.70f);
}

void Scratches(const LookFrame& f, LookPixel& px, float s) {
  const float slotF = std::floor(px.u * 23.0f);
  const uint32_t slot = static_cast<uint32_t>(FloatToInt32(slotF));
  const uint32_t seed = f.scratchSeed;
  auto n = [&](uint32_t stream) { return LookStableNoise(slot, 0, seed, stream); };
  auto smooth = [&](float x, float y, uint32_t stream) { return LookStableSmooth(x, y, seed, stream); };

  const float turn = std::fmod(slotF * f.scratchStride + f.scratchOffset, 23.0f);
  const float arrival = (turn + n(13) * 0.9f) / (23.0f * 0.30f);
  const float weight = Clamp01((s - arrival) * 20.0f);
  if (!(weight > 0.0f)) return;
  const float phase = f.P(kLookSlotFramePhase);
  const float drift = (smooth(phase * 0.004f, slotF, 14) - 0.5f) * 0.12f;
  const float placeU = (slotF + 0.5f + (n(15) - 0.5f) * 0.4f + drift) / 23.0f;
  const float slack = std::min(6.0f, f.safeWidth / 23.0f * 0.07f);
  const float rowPx = px.v * f.safeHeight;
  const float meander = smooth(slotF * 13.0f, rowPx * 0.0038f + phase * 0.004f, 16);
  const float waver = smooth(slotF * 29.0f, rowPx * 0.0152f + phase * 0.004f, 17);
  const float wander = ((meander - 0.5f) * 2.0f + (waver - 0.5f) * 0.6f) * slack;
  const float width = (0.8f + 1.2f * n(18)) * (0.6f + 0.85f * waver);
  const float across = ((px.u - placeU) * f.safeWidth - wander) / width;
  const float lean = n(19) >= 0.5f ? 1.0f : -1.0f;
  const float reach = std::fabs(across) * (across * lean >= 0.0f ? 0.40f : 1.0f);
  const float shape = 1.0f - Smoothstep(0.30f, 1.0f, reach);
  const float along = 0.45f + 0.55f * smooth(slotF * 5.0f, rowPx / 64.0f + phase * 0.02f, 20);
  const float runStart = n(22) * 0.75f - 0.25f;
  const float runEnd = runStart + 0.22f + 1.38f * n(23);
  const float run = Smoothstep(runStart, runStart + 0.08f, px.v) * (1.0f - Smoothstep(runEnd - 0.08f, runEnd, px.v));
  const float tone = Smoothstep(0.10f, 0.22f, n(21));
  px.colour = Lerp(px.colour, Splat(0.02f + 0.93f * tone), weight * shape * along * run * 0.50f);
}

}  // namespace

void PrepareFinishStages(LookFrame& f) {
  f.gradient = On(f.P(slot::kGradient)) &&
               (Percent01(f.P(slot::kGradientTop)) > 0.0f || Percent01(f.P(slot::kGradientBottom)) > 0.0f);
  f.clarity = f.pyramid && On(f.P(slot::kLens)) && f.P(slot::kClarity) != 0.0f;
  f.creative = On(f.P(slot::kCreative)) &&
               (f.P(slot::kPlastic) > 0.0f || f.P(slot::kInk) > 0.0f || f.P(slot::kSolarize) > 0.0f ||
                f.P(slot::kThermal) > 0.0f || f.P(slot::kPosterize) > 0.0f || f.P(slot::kHalftone) > 0.0f ||
                f.P(slot::kDither) > 0.0f || f.P(slot::kScanLines) > 0.0f);
  f.vignette = On(f.P(slot::kVignette)) && f.P(slot::kVignetteAmount) != 0.0f;
  f.grain = On(f.P(slot::kGrain)) && Percent01(f.P(slot::kGrainAmount)) > 0.0f;
  f.gate = On(f.P(slot::kAge)) && (f.P(slot::kDust) > 0.0f || f.P(slot::kScratches) > 0.0f);

  // Seeds wrap modulo 2^32 like the hash they feed; payload values that are
  // NaN or out of range saturate instead of reaching a plain conversion.
  f.grainSeed = static_cast<uint32_t>(FloatToInt32(f.P(kLookSlotFrameSeed) * 65536.0f));
  f.gateSeed = static_cast<uint32_t>(FloatToInt32(f.P(slot::kAgeSeed))) * 3u + 11u;
  f.scratchSeed = f.gateSeed + 61u;
  f.scratchStride = std::min(22.0f, 1.0f + std::floor(LookStableNoise(0, 0, f.scratchSeed, 11) * 22.0f));
  f.scratchOffset = std::min(22.0f, std::floor(LookStableNoise(0, 0, f.scratchSeed, 12) * 23.0f));
  // The written-out reciprocal of 84 so every renderer names the same epoch.
  f.dustEpoch = static_cast<uint32_t>(FloatToInt32(std::floor(f.P(kLookSlotFramePhase) * 0.0119047619f)));
}

void ApplyFinishStages(const LookFrame& f, LookPixel& px) {
  if (f.gradient) Gradient(f, px);
  if (f.clarity) Clarity(f, px);
  if (f.creative) Creative(f, px);
  if (f.vignette) Vignette(f, px);
  if (f.grain) Grain(f, px);
  if (f.gate) {
    const float dust = Percent01(f.P(slot::kDust));
    if (dust > 0.0f) Dust(f, px, dust);
    const float scratches = Percent01(f.P(slot::kScratches));
    if (scratches > 0.0f) Scratches(f, px, scratches);
  }
}

}  // namespace zo::look::detail
