// LookChainCore: the sections of a Look in the order light takes through the
// gate and the lens, onto the emulsion and through the grade.
#include <algorithm>
#include <cmath>

#include "shaders/compositor/look_chain.h"
#include "shaders/compositor/look_chain_util.h"

namespace shaders::compositor {

using namespace look_chain;

namespace {

struct Frame {
  LookChainPayload p;
  LookUv uv;
  float width = 1.0f;
  float height = 1.0f;
  float aspect = 1.0f;
};

LookRgb OverThreshold(LookRgb c, float threshold) {
  return {std::max(0.0f, c.r - threshold), std::max(0.0f, c.g - threshold), std::max(0.0f, c.b - threshold)};
}

LookRgb WhiteBalanceGains(float temperature, float tint) {
  const LookRgb balance{std::max(0.01f, 1.0f + 0.30f * temperature + 0.10f * tint), std::max(0.01f, 1.0f - 0.20f * tint),
                        std::max(0.01f, 1.0f - 0.30f * temperature + 0.10f * tint)};
  return balance * (1.0f / std::max(0.0001f, LookLuma(balance)));
}

LookRgb LookSectionFocus(const Frame& f, LookRgb c, LookRgb focus) {
  const float defocus = LookFocusDefocus(f.p, f.uv, f.width, f.height);
  return defocus > 0.0f ? Lerp(c, focus, defocus) : c;
}

LookRgb LookSectionSoften(const Frame& f, LookRgb c, LookRgb original, LookRgb blur) {
  const LookChainPayload& p = f.p;
  const float amount = Saturate(p[slot::kSoften] / 100.0f);
  const float detail = Saturate(p[slot::kSoftenDetail] / 100.0f);
  const float gate = Saturate(p[slot::kSoftenSkin] / 100.0f);
  const float weight = gate > 0.0f ? Lerp(1.0f, LookSkinWeight(original), gate) : 1.0f;
  const float x = (f.uv.u - 0.5f) * 2.0f;
  const float y = (f.uv.v - 0.5f) * 2.0f;
  const float falloff = Lerp(1.0f, SmoothStepL(0.08f, 1.2f, x * x + y * y), Saturate(p[slot::kSoftenFalloff] / 100.0f));
  return Lerp(c, blur + (c - blur) * detail, amount * weight * falloff);
}

LookRgb LookSectionDiffusion(const Frame& f, LookRgb c, LookRgb blur) {
  const float d = Saturate(f.p[slot::kDiffusion] / 100.0f);
  const LookRgb halo = OverThreshold(blur, Saturate(f.p[slot::kDiffusionThreshold] / 100.0f));
  return Lerp(c, halo, 0.5f * d) + halo * (0.35f * d);
}

LookRgb LookSectionBloom(const Frame& f, LookRgb c, LookRgb blur) {
  const LookRgb over = OverThreshold(blur, Saturate(f.p[slot::kBloomThreshold] / 100.0f));
  const LookRgb tint = Lerp(Splat(1.0f), LookHueColor(f.p[slot::kBloomTint]), Saturate(f.p[slot::kBloomColor] / 100.0f));
  const float amount = Saturate(f.p[slot::kBloom] / 100.0f);
  return c + over * tint * (amount * amount * 2.4f);
}

LookRgb LookSectionStreaks(const Frame& f, LookRgb c, LookRgb streak) {
  const LookRgb tint = Lerp(Splat(1.0f), LookHueColor(f.p[slot::kStreakTint]), 0.45f);
  const float amount = Saturate(f.p[slot::kStreakAmount] / 100.0f);
  return c + streak * tint * (amount * amount * 3.0f);
}

LookRgb LookSectionHalation(const Frame& f, LookRgb c, LookRgb blur) {
  const float h = Saturate(f.p[slot::kHalationAmount] / 100.0f);
  const float e = LookLuma(OverThreshold(blur, Saturate(f.p[slot::kHalationThreshold] / 100.0f)));
  return c + LookRgb{e, 0.34f * e, 0.12f * e} * (2.0f * h);
}

LookRgb LookSectionBasicLinear(const Frame& f, LookRgb c) {
  const float temperature = f.p[slot::kTemperature];
  const float tint = f.p[slot::kTint];
  if (temperature != 0.0f || tint != 0.0f) c = c * WhiteBalanceGains(temperature / 100.0f, tint / 100.0f);
  if (f.p[slot::kExposure] != 0.0f) c = c * std::exp2(f.p[slot::kExposure]);
  return c;
}

LookRgb LookSectionFlicker(const Frame& f, LookRgb c) {
  const float flicker = Saturate(f.p[slot::kFlicker] / 100.0f);
  const float noise = LookChainHashNoise(f.p[slot::kFramePhase], 1.7f, 11.0f);
  return c * std::exp2((noise - 0.5f) * flicker * 0.35f);
}

LookRgb LookSectionToneLogC(const Frame& f, LookRgb g) {
  const LookChainPayload& p = f.p;
  const float c = std::clamp(p[slot::kContrast], -99.0f, 99.0f);
  if (c != 0.0f) {
    const float pivot = Saturate(p[slot::kPivot] / 100.0f);
    g = (g - pivot) * ((100.0f + c) / (100.0f - c)) + pivot;
  }
  const float fade = Saturate(p[slot::kFade] / 100.0f);
  if (fade > 0.0f) g = Lerp(g, g * 0.72f + 0.16f, fade);
  if (p[slot::kShadows] != 0.0f || p[slot::kHighlights] != 0.0f) {
    const float level = LookLuma(g);
    g = g + (p[slot::kShadows] / 100.0f * (1.0f - SmoothStepL(0.15f, 0.55f, level)) * 0.25f +
             p[slot::kHighlights] / 100.0f * SmoothStepL(0.45f, 0.90f, level) * 0.25f);
  }
  const float s = Saturate(p[slot::kShoulder] / 100.0f);
  if (s > 0.0f) {
    const float start = Saturate(p[slot::kShoulderStart] / 100.0f);
    const float range = std::max(0.001f, 1.0f - start);
    auto shoulder = [&](float x) {
      const float over = std::max(0.0f, x - start);
      return x - over + Lerp(over, range * (1.0f - std::exp(-over / range)), s);
    };
    g = {shoulder(g.r), shoulder(g.g), shoulder(g.b)};
  }
  return g;
}

LookRgb WheelTerm(float hue, float strength) { return (LookHueColor(hue) - 0.5f) * (2.0f * strength / 100.0f); }

LookRgb LookSectionWheelsLogC(const Frame& f, LookRgb g, float guard) {
  const LookChainPayload& p = f.p;
  const LookRgb lift =
      WheelTerm(p[slot::kShadowHue], p[slot::kShadowStrength]) * (guard * 0.18f) + p[slot::kShadowLuma] / 100.0f * 0.15f;
  const LookRgb gain = WheelTerm(p[slot::kHighlightHue], p[slot::kHighlightStrength]) * (guard * 0.30f) +
                       p[slot::kHighlightLuma] / 100.0f * 0.25f;
  g = g * (gain + 1.0f) + lift * (Splat(1.0f) - Saturate(g));
  if (p[slot::kMidtoneStrength] != 0.0f || p[slot::kMidtoneLuma] != 0.0f) {
    const LookRgb gamma = WheelTerm(p[slot::kMidtoneHue], p[slot::kMidtoneStrength]) * (guard * 0.30f) +
                          p[slot::kMidtoneLuma] / 100.0f * 0.30f;
    auto mid = [](float x, float gm) { return std::pow(std::max(x, 0.0f), 1.0f / std::max(0.05f, 1.0f + gm)); };
    g = {mid(g.r, gamma.r), mid(g.g, gamma.g), mid(g.b, gamma.b)};
  }
  return g;
}

LookRgb LookSectionColorLogC(const Frame& f, LookRgb g, float guard) {
  const LookChainPayload& p = f.p;
  const float shift = p[slot::kHueShift] / 360.0f * guard;
  if (shift != 0.0f) {
    const Hsv hsv = RgbToHsv(Saturate(g));
    g = HsvToRgb(Frac(hsv.h + shift), hsv.s, hsv.v);
  }
  const float a = Saturate(p[slot::kSplitShadow] / 100.0f);
  const float b = Saturate(p[slot::kSplitHighlight] / 100.0f);
  if (a > 0.0f || b > 0.0f) {
    const float balance = Saturate(LookLuma(Saturate(g)) + p[slot::kSplitBalance] / 200.0f);
    g = Lerp(g, SoftLight(Saturate(g), LookHueColor(p[slot::kSplitShadowHue])), a * (1.0f - balance) * guard);
    g = Lerp(g, SoftLight(Saturate(g), LookHueColor(p[slot::kSplitHighlightHue])), b * balance * guard);
  }
  return g;
}

LookRgb LookSectionSaturationLogC(const Frame& f, LookRgb g) {
  const float saturation = f.p[slot::kSaturation];
  if (saturation != 100.0f) g = Lerp(Splat(LookLuma(g)), g, saturation / 100.0f);
  const float v = f.p[slot::kVibrance] / 100.0f;
  if (v != 0.0f) {
    const float current = Saturate(MaxChannel(g) - MinChannel(g));
    g = Lerp(Splat(LookLuma(g)), g, 1.0f + v * (1.0f - current));
  }
  return g;
}

LookRgb LookSectionFilmLogC(const Frame& f, LookRgb g) {
  const LookChainPayload& p = f.p;
  const float curve = Saturate(p[slot::kFilmCurve] / 100.0f);
  if (curve > 0.0f) {
    const LookRgb t = Saturate(g);
    g = Lerp(g, LookRgb{Smooth01(t.r), Smooth01(t.g), Smooth01(t.b)}, curve);
  }
  const float cross = Saturate(p[slot::kCrossProcess] / 100.0f);
  if (cross > 0.0f) {
    const LookRgb c = Saturate(g);
    g = Lerp(g, LookRgb{Smooth01(c.r), Lerp(c.g, Smooth01(c.g), 0.5f), 0.12f + 0.70f * c.b}, cross);
  }
  const float bleach = Saturate(p[slot::kBleachBypass] / 100.0f);
  if (bleach > 0.0f) {
    const float level = Saturate((LookLuma(g) - 0.5f) * 1.7f + 0.5f);
    const LookRgb c = Saturate(g);
    auto overlay = [level](float x) { return x < 0.5f ? 2.0f * x * level : 1.0f - 2.0f * (1.0f - x) * (1.0f - level); };
    g = Lerp(g, LookRgb{overlay(c.r), overlay(c.g), overlay(c.b)}, bleach);
    g = Lerp(g, Splat(LookLuma(g)), 0.45f * bleach);
  }
  return g;
}

float LookIsolateWeight(const Frame& f, LookRgb g) {
  const LookChainPayload& p = f.p;
  if (!On(p[slot::kColor]) || !(p[slot::kIsolateRange] > 0.0f)) return 0.0f;
  const Hsv hsv = RgbToHsv(Saturate(g));
  const float d = std::fabs(hsv.h - Saturate(p[slot::kIsolateHue] / 360.0f));
  const float around = std::min(d, 1.0f - d);
  const float band = Saturate(p[slot::kIsolateRange] / 100.0f) * 0.42f;
  return (1.0f - SmoothStepL(0.55f * band, band, around)) * SmoothStepL(0.06f, 0.22f, hsv.s);
}

LookRgb LookSectionMonoLogC(const Frame& f, LookRgb g) {
  const LookChainPayload& p = f.p;
  const float m = Saturate(p[slot::kMonochrome] / 100.0f);
  const float sum = std::max(0.0001f, p[slot::kRedWeight] + p[slot::kGreenWeight] + p[slot::kBlueWeight]);
  const LookRgb c = Max0(g);
  const float grey =
      p[slot::kRedWeight] / sum * c.r + p[slot::kGreenWeight] / sum * c.g + p[slot::kBlueWeight] / sum * c.b;
  return Lerp(g, Splat(grey), m * (1.0f - LookIsolateWeight(f, g)));
}

LookRgb LookSectionPrint(const Frame& f, LookRgb colour) {
  const LookChainPayload& p = f.p;
  const LookRgb bounded = Saturate(colour);
  LookRgb c{std::sqrt(bounded.r), std::sqrt(bounded.g), std::sqrt(bounded.b)};
  const float density = std::clamp(p[slot::kColorDensity] / 100.0f, -1.0f, 1.0f);
  if (density != 0.0f) {
    const float span = MaxChannel(c) - MinChannel(c);
    const float gr = std::max(0.0f, c.g - std::max(c.r, c.b));
    const float bl = std::max(0.0f, c.b - std::max(c.r, c.g));
    const LookRgb couple{0.10f * gr, 0.06f * bl, -0.16f * gr};
    c = c + ((c - LookLuma(c)) * 0.40f - span * 0.12f + couple) * (density * (1.0f - 0.65f * LookSkinWeight(bounded)));
  }
  c = Saturate(c);
  const float contrast = std::clamp(p[slot::kPrintContrast] / 100.0f, -1.0f, 1.0f);
  if (contrast > 0.0f) {
    auto s = [](float x) { return x * x / std::max(0.0001f, x * x + (1.0f - x) * (1.0f - x)); };
    c = Lerp(c, LookRgb{s(c.r), s(c.g), s(c.b)}, 0.90f * contrast);
  } else if (contrast < 0.0f) {
    c = Lerp(c, c * 0.87f + 0.055f, -contrast);
  }
  const float tone = std::clamp(p[slot::kPrintTone] / 100.0f, -1.0f, 1.0f);
  if (tone != 0.0f) c = c + c * (Splat(1.0f) - c) * LookRgb{0.24f, 0.02f, -0.28f} * tone;
  return c * c + Max0(colour - bounded);
}

LookRgb LookSectionGradient(const Frame& f, LookRgb c) {
  const LookChainPayload& p = f.p;
  const float top = Saturate(p[slot::kGradientTop] / 100.0f);
  const float bottom = Saturate(p[slot::kGradientBottom] / 100.0f);
  const float centre = Saturate(0.5f + p[slot::kGradientCenter] / 200.0f);
  const float softness = std::max(0.01f, Saturate(p[slot::kGradientSoftness] / 100.0f) * 0.7f);
  const float band = SmoothStepL(centre - softness, centre + softness, f.uv.v);
  c = Lerp(c, SoftLight(Saturate(c), LookHueColor(p[slot::kGradientTopHue])), top * (1.0f - band));
  return Lerp(c, SoftLight(Saturate(c), LookHueColor(p[slot::kGradientBottomHue])), bottom * band);
}

LookRgb LookSectionClarity(const Frame& f, LookRgb c, LookRgb level0) {
  return c + (LookLuma(c) - LookLuma(level0)) * (f.p[slot::kClarity] / 100.0f * 0.9f);
}

float Quantise(float v, float levels) { return (std::floor(v) + SmoothStepL(0.35f, 0.65f, Frac(v))) / (levels - 1.0f); }

LookRgb LookSectionCreative(const Frame& f, LookRgb c, LookRgb blur) {
  const LookChainPayload& p = f.p;
  const float plastic = Saturate(p[slot::kPlastic] / 100.0f);
  if (plastic > 0.0f) {
    const float luma = LookLuma(c);
    const float base = Saturate(7.0f * std::fabs(luma - LookLuma(blur)) + 0.55f * luma);
    const float specular = base * base * base * base * base;
    c = Lerp(c, blur, 0.32f * plastic) + 0.38f * plastic * specular;
  }
  const float ink = Saturate(p[slot::kInk] / 100.0f);
  if (ink > 0.0f) c = c * (1.0f - ink * std::min(0.85f, 1.6f * std::fabs(LookLuma(c) - LookLuma(blur))));
  const float solarize = Saturate(p[slot::kSolarize] / 100.0f);
  if (solarize > 0.0f) {
    const LookRgb b = Saturate(c);
    auto fold = [](float x) { return 1.0f - std::fabs(2.0f * x - 1.0f); };
    c = Lerp(c, LookRgb{fold(b.r), fold(b.g), fold(b.b)}, solarize);
  }
  const float thermal = Saturate(p[slot::kThermal] / 100.0f);
  if (thermal > 0.0f) {
    const float level = Saturate(LookLuma(c));
    const float hue = p[slot::kPaletteHue] + (1.0f - level) * Lerp(60.0f, 300.0f, Saturate(p[slot::kPaletteSpread] / 100.0f));
    c = Lerp(c, LookHueColor(hue) * Lerp(0.18f, 1.15f, std::sqrt(level)), thermal);
  }
  const float posterize = Saturate(p[slot::kPosterize] / 100.0f);
  if (posterize > 0.0f) {
    const float n = Lerp(24.0f, 3.0f, posterize);
    const LookRgb q = Saturate(c) * (n - 1.0f);
    c = Lerp(c, LookRgb{Quantise(q.r, n), Quantise(q.g, n), Quantise(q.b, n)}, posterize);
  }
  const float halftone = Saturate(p[slot::kHalftone] / 100.0f);
  if (halftone > 0.0f) {
    const float cell = Lerp(3.0f, 11.0f, halftone);
    const float cx = Frac(f.uv.u * f.width / cell) - 0.5f;
    const float cy = Frac(f.uv.v * f.height / cell) - 0.5f;
    const float r = Lerp(0.46f, 0.30f, halftone);
    const float dot = 1.0f - SmoothStepL(r - 0.06f, r + 0.06f, std::sqrt(cx * cx + cy * cy));
    c = Lerp(c, c * dot + 0.92f * (1.0f - dot), halftone);
  }
  const float dither = Saturate(p[slot::kDither] / 100.0f);
  if (dither > 0.0f) {
    const float n = Lerp(16.0f, 3.0f, dither);
    const float x = std::floor(f.uv.u * f.width);
    const float y = std::floor(f.uv.v * f.height);
    const float k = x + 3.0f * y;
    const float pattern = k - std::floor(k / 4.0f) * 4.0f;
    const float offset = (pattern + 0.5f) / 4.0f - 0.5f;
    const LookRgb q = Saturate(c) * (n - 1.0f) + (offset + 0.5f);
    c = Lerp(c, Saturate(LookRgb{Quantise(q.r, n), Quantise(q.g, n), Quantise(q.b, n)}), dither);
  }
  const float scan = Saturate(p[slot::kScanLines] / 100.0f);
  if (scan > 0.0f && Frac(f.uv.v * f.height * 0.5f) < 0.5f) c = c * Lerp(1.0f, 0.58f, scan);
  return c;
}

LookRgb LookSectionVignette(const Frame& f, LookRgb c) {
  const LookChainPayload& p = f.p;
  const float ox = (f.uv.u - 0.5f) * Lerp(1.0f, f.aspect, p[slot::kVignetteRoundness] / 100.0f);
  const float oy = f.uv.v - 0.5f;
  const float r = 2.0f * std::sqrt(ox * ox + oy * oy);
  const float inner = Saturate(p[slot::kVignetteSize] / 100.0f) * 1.2f;
  const float outer = inner + std::max(0.02f, Saturate(p[slot::kVignetteSoftness] / 100.0f) * 0.9f);
  const float keep = Lerp(1.0f, 1.0f - SmoothStepL(0.5f, 1.0f, LookLuma(c)), Saturate(p[slot::kVignetteHighlights] / 100.0f));
  return c * std::max(0.0f, 1.0f + p[slot::kVignetteAmount] / 100.0f * SmoothStepL(inner, outer, r) * keep);
}

std::uint32_t LookGrainSeed(float frameSeed) {
  return static_cast<std::uint32_t>(LookSaturatingInt(frameSeed * 65536.0f));
}

LookRgb LookSectionGrain(const Frame& f, LookRgb c) {
  const LookChainPayload& p = f.p;
  const float amount = Saturate(p[slot::kGrainAmount] / 100.0f);
  const float response =
      LookChainGrainResponse(Saturate(LookLuma(c)), p[slot::kGrainShadows], p[slot::kGrainMidtones], p[slot::kGrainHighlights]);
  const float print = Saturate(p[slot::kPrintGrain] / 100.0f);
  LookRgb classic = c;
  if (print < 1.0f) {
    const LookRgb grain = LookChainGrainValue(f.uv.u, f.uv.v, f.width, f.height, p[slot::kGrainSize],
                                              p[slot::kFrameSeed], p[slot::kGrainChroma]);
    classic = classic + grain * (amount * response * 0.14f);
  }
  if (!(print > 0.0f)) return classic;
  const float cell = Lerp(0.65f, 2.05f, Saturate(p[slot::kGrainSize] / 100.0f));
  const float x = f.uv.u * f.width / cell;
  const float y = f.uv.v * f.height / cell;
  // The print grain uses the same integer frame seed as the classic grain.
  const std::uint32_t seed = LookGrainSeed(p[slot::kFrameSeed]);
  const float qx = (0.8f * x - 0.6f * y) * 1.73f;
  const float qy = (0.6f * x + 0.8f * y) * 1.73f;
  const float mono = 1.6f * (LookStableSmoothNoise(x, y, seed, 151) - 0.5f) +
                     0.8f * (LookStableSmoothNoise(qx, qy, seed, 152) - 0.5f);
  const float chroma = Saturate(p[slot::kGrainChroma] / 100.0f) * 0.45f;
  LookRgb noise = Splat(mono);
  if (chroma != 0.0f) {
    noise.r += chroma * (LookStableSmoothNoise(0.7f * x, 0.7f * y, seed, 153) - 0.5f);
    noise.b += chroma * (LookStableSmoothNoise(0.7f * x, 0.7f * y, seed, 154) - 0.5f);
  }
  const LookRgb root = Max0(c);
  const LookRgb e =
      Max0(LookRgb{std::sqrt(root.r), std::sqrt(root.g), std::sqrt(root.b)} + noise * (amount * response * 0.10f));
  return Lerp(classic, e * e, print);
}

LookRgb GateDust(const Frame& f, LookRgb colour, float d, std::uint32_t gateSeed) {
  const float width = std::max(1.0f, f.width);
  const float height = std::max(1.0f, f.height);
  const float cell = std::min(20.0f, width / 17.0f);
  const float cu = f.uv.u * width / cell;
  const float cv = f.uv.v * height / cell;
  const float fu = std::floor(cu);
  const float fv = std::floor(cv);
  const std::uint32_t cx = static_cast<std::uint32_t>(LookSaturatingInt(fu));
  const std::uint32_t cy = static_cast<std::uint32_t>(LookSaturatingInt(fv));
  const bool standing = LookStableHashNoise(cx, cy, gateSeed, 31) < 0.62f;
  const std::uint32_t epoch =
      static_cast<std::uint32_t>(LookSaturatingInt(std::floor(f.p[slot::kFramePhase] * 0.0119047619f)));
  const std::uint32_t seed = standing ? gateSeed + 4099u : gateSeed + 7u * epoch;
  auto n = [&](std::uint32_t stream) { return LookStableHashNoise(cx, cy, seed, stream); };
  const float density = std::max(1e-6f, d * (0.12f + 0.88f * d) * 0.31f);
  const float weight = Saturate((1.0f - n(1) / density) * 2.5f);
  if (!(weight > 0.0f)) return colour;
  const float withinU = cu - fu;
  const float withinV = cv - fv;
  float shape;
  if (n(6) < 0.38f) {
    const float span = Lerp(4.0f, 13.0f, n(7));
    const float thick = Lerp(0.55f, 1.20f, n(8));
    const float margin = std::min(0.45f, span * 0.5f / cell);
    const float offU = (withinU - (margin + (1.0f - 2.0f * margin) * n(3))) * cell;
    const float offV = (withinV - (margin + (1.0f - 2.0f * margin) * n(4))) * cell;
    const float rawU = n(9) - 0.5f;
    const float rawV = n(10) - 0.5f;
    const float len = std::max(0.05f, std::sqrt(rawU * rawU + rawV * rawV));
    const float au = rawU / len;
    const float av = rawV / len;
    const float along = offU * au + offV * av;
    const float across = (offV * au - offU * av) - (n(11) - 0.5f) * 0.42f * along * along / std::max(1.0f, span);
    const float half = span * 0.5f;
    const float run = 1.0f - SmoothStepL(0.55f * half, half, std::fabs(along));
    const float w = thick * (0.45f + 0.55f * run);
    shape = run * (1.0f - SmoothStepL(0.35f * w, w, std::fabs(across)));
  } else {
    const float radius = Lerp(0.9f, 2.8f, n(2));
    const float margin = std::min(0.45f, radius / cell);
    const float offU = (withinU - (margin + (1.0f - 2.0f * margin) * n(3))) * cell;
    const float offV = (withinV - (margin + (1.0f - 2.0f * margin) * n(4))) * cell;
    const float reach = std::sqrt(offU * offU + offV * offV);
    float wobble = 1.0f;
    if (reach > 0.0001f) {
      const float rawU = n(12) - 0.5f;
      const float rawV = n(13) - 0.5f;
      const float len = std::max(0.05f, std::sqrt(rawU * rawU + rawV * rawV));
      const float cosPhi = offU / reach * (rawU / len) + offV / reach * (rawV / len);
      // cos 2phi and cos 3phi through the Chebyshev identities.
      wobble = 1.0f + 0.30f * (2.0f * cosPhi * cosPhi - 1.0f) + 0.19f * (4.0f * cosPhi * cosPhi - 3.0f) * cosPhi;
    }
    const float edge = radius * std::max(0.35f, wobble);
    shape = 1.0f - SmoothStepL(0.42f * edge, edge, reach);
  }
  const float grey = Lerp(0.015f, 0.90f, SmoothStepL(0.16f, 0.30f, n(5)));
  return Lerp(colour, Splat(grey), weight * shape * 0.70f);
}

LookRgb GateScratches(const Frame& f, LookRgb colour, float s, std::uint32_t gateSeed) {
  const float width = std::max(1.0f, f.width);
  const float height = std::max(1.0f, f.height);
  const float phase = f.p[slot::kFramePhase];
  const std::uint32_t seed = gateSeed + 61u;
  const float slotF = std::floor(f.uv.u * 23.0f);
  const std::uint32_t lane = static_cast<std::uint32_t>(LookSaturatingInt(slotF));
  auto n = [&](std::uint32_t stream) { return LookStableHashNoise(lane, 0, seed, stream); };
  auto ssn = [&](float x, float y, std::uint32_t stream) { return LookStableSmoothNoise(x, y, seed, stream); };
  const float stride = std::min(22.0f, 1.0f + std::floor(LookStableHashNoise(0, 0, seed, 11) * 22.0f));
  const float offset = std::min(22.0f, std::floor(LookStableHashNoise(0, 0, seed, 12) * 23.0f));
  const float turn = std::fmod(slotF * stride + offset, 23.0f);
  const float arrival = (turn + 0.9f * n(13)) / (23.0f * 0.30f);
  const float weight = Saturate((s - arrival) * 20.0f);
  if (!(weight > 0.0f)) return colour;
  const float drift = (ssn(0.004f * phase, slotF, 14) - 0.5f) * 0.12f;
  const float centre = (slotF + 0.5f + 0.4f * (n(15) - 0.5f) + drift) / 23.0f;
  const float slack = std::min(6.0f, width / 23.0f * 0.07f);
  const float row = f.uv.v * height;
  const float meander = ssn(13.0f * slotF, row * 0.0038f + 0.004f * phase, 16);
  const float waver = ssn(29.0f * slotF, row * 0.0152f + 0.004f * phase, 17);
  const float wander = (2.0f * (meander - 0.5f) + 0.6f * (waver - 0.5f)) * slack;
  const float hairWidth = Lerp(0.8f, 2.0f, n(18)) * Lerp(0.6f, 1.45f, waver);
  const float across = ((f.uv.u - centre) * width - wander) / hairWidth;
  const float lean = n(19) >= 0.5f ? 1.0f : -1.0f;
  const float reach = std::fabs(across) * (across * lean >= 0.0f ? 0.40f : 1.0f);
  const float shape = 1.0f - SmoothStepL(0.30f, 1.0f, reach);
  const float along = 0.45f + 0.55f * ssn(5.0f * slotF, row / 64.0f + 0.02f * phase, 20);
  const float start = 0.75f * n(22) - 0.25f;
  const float end = start + Lerp(0.22f, 1.60f, n(23));
  const float run = SmoothStepL(start, start + 0.08f, f.uv.v) * (1.0f - SmoothStepL(end - 0.08f, end, f.uv.v));
  const float grey = Lerp(0.02f, 0.95f, SmoothStepL(0.10f, 0.22f, n(21)));
  return Lerp(colour, Splat(grey), weight * shape * along * run * 0.50f);
}

LookRgb LookSectionGate(const Frame& f, LookRgb c) {
  const std::uint32_t gateSeed = static_cast<std::uint32_t>(LookSaturatingInt(f.p[slot::kAgeSeed])) * 3u + 11u;
  const float dust = Saturate(f.p[slot::kDust] / 100.0f);
  if (dust > 0.0f) c = GateDust(f, c, dust, gateSeed);
  const float scratches = Saturate(f.p[slot::kScratches] / 100.0f);
  if (scratches > 0.0f) c = GateScratches(f, c, scratches, gateSeed);
  return c;
}

LookRgb LookIntensityMix(const Frame& f, LookRgb original, LookRgb c) {
  return Lerp(original, c, Saturate(f.p[slot::kIntensity] / 100.0f));
}

}  // namespace

LookRgb LookChainCore(LookChainPayload p, LookRgb colour, LookRgb original, LookUv uv, float width, float height,
                      const LookBlurInputs& blur) {
  Frame f{p, uv, width, height, width / std::max(1.0f, height)};
  const bool pyramid = LookPyramidBuilt(p);
  const bool lens = On(p[slot::kLens]);
  LookRgb c = colour;

  if (pyramid && LookFocusActive(p)) c = LookSectionFocus(f, c, blur.focus);
  if (pyramid && LookSoftenActive(p)) c = LookSectionSoften(f, c, original, blur.soften);
  if (pyramid && lens && Saturate(p[slot::kDiffusion] / 100.0f) > 0.0f) c = LookSectionDiffusion(f, c, blur.diffusion);
  if (pyramid && LookBloomActive(p)) c = LookSectionBloom(f, c, blur.bloom);
  if (pyramid && LookStreakActive(p)) c = LookSectionStreaks(f, c, blur.streak);
  if (pyramid && On(p[slot::kHalation]) && Saturate(p[slot::kHalationAmount] / 100.0f) > 0.0f) {
    c = LookSectionHalation(f, c, blur.halation);
  }
  if (LookBasicLinearActive(p)) c = LookSectionBasicLinear(f, c);
  if (On(p[slot::kAge]) && p[slot::kFlicker] > 0.0f) c = LookSectionFlicker(f, c);

  if (LookNeedsLogSpace(p)) {
    LookRgb g{LookLinearToLogC(c.r), LookLinearToLogC(c.g), LookLinearToLogC(c.b)};
    const bool wheels = LookWheelsActive(p);
    const bool colourActive = LookColorActive(p);
    const float skinProtect = Saturate(p[slot::kSkinProtect] / 100.0f);
    const float guard = On(p[slot::kColor]) && (wheels || colourActive) && skinProtect > 0.0f
                            ? 1.0f - LookSkinWeight(original) * skinProtect
                            : 1.0f;
    if (LookToneActive(p)) g = LookSectionToneLogC(f, g);
    if (wheels) g = LookSectionWheelsLogC(f, g, guard);
    g = Max0(g);
    if (colourActive) g = LookSectionColorLogC(f, g, guard);
    if (LookSaturationActive(p)) g = LookSectionSaturationLogC(f, g);
    if (LookFilmActive(p)) g = LookSectionFilmLogC(f, g);
    if (LookMonoActive(p)) g = LookSectionMonoLogC(f, g);
    c = {LookLogCToLinear(g.r), LookLogCToLinear(g.g), LookLogCToLinear(g.b)};
  }

  if (On(p[slot::kFilm]) &&
      (p[slot::kPrintContrast] != 0.0f || p[slot::kColorDensity] != 0.0f || p[slot::kPrintTone] != 0.0f)) {
    c = LookSectionPrint(f, c);
  }
  if (On(p[slot::kGradient]) && (Saturate(p[slot::kGradientTop] / 100.0f) > 0.0f ||
                                 Saturate(p[slot::kGradientBottom] / 100.0f) > 0.0f)) {
    c = LookSectionGradient(f, c);
  }
  if (pyramid && lens && p[slot::kClarity] != 0.0f) c = LookSectionClarity(f, c, blur.clarity);
  if (On(p[slot::kCreative]) &&
      (p[slot::kPlastic] > 0.0f || p[slot::kInk] > 0.0f || p[slot::kSolarize] > 0.0f || p[slot::kThermal] > 0.0f ||
       p[slot::kPosterize] > 0.0f || p[slot::kHalftone] > 0.0f || p[slot::kDither] > 0.0f ||
       p[slot::kScanLines] > 0.0f)) {
    c = LookSectionCreative(f, c, blur.creative);
  }
  if (On(p[slot::kVignette]) && p[slot::kVignetteAmount] != 0.0f) c = LookSectionVignette(f, c);
  if (On(p[slot::kGrain]) && Saturate(p[slot::kGrainAmount] / 100.0f) > 0.0f) c = LookSectionGrain(f, c);
  if (LookGateActive(p)) c = LookSectionGate(f, c);
  return LookIntensityMix(f, original, c);
}

}  // namespace shaders::compositor
