#pragma once
// Internal helpers of the Look chain: slot numbers, clamps and colour maths.

#include <algorithm>
#include <cmath>

#include "shaders/compositor/look_chain.h"

namespace shaders::compositor::look_chain {

inline constexpr float kPi = 3.14159265358979f;

namespace slot {
inline constexpr int kBasic = 0, kExposure = 1, kTemperature = 2, kTint = 3, kSaturation = 4, kVibrance = 5;
inline constexpr int kTone = 6, kContrast = 7, kPivot = 8, kFade = 9, kShadows = 10, kHighlights = 11,
                     kShoulderStart = 12, kShoulder = 13;
inline constexpr int kWheels = 14, kShadowHue = 15, kShadowStrength = 16, kShadowLuma = 17, kMidtoneHue = 18,
                     kMidtoneStrength = 19, kMidtoneLuma = 20, kHighlightHue = 21, kHighlightStrength = 22,
                     kHighlightLuma = 23;
inline constexpr int kColor = 24, kHueShift = 25, kSkinProtect = 26, kSplitShadowHue = 27, kSplitShadow = 28,
                     kSplitHighlightHue = 29, kSplitHighlight = 30, kSplitBalance = 31, kIsolateHue = 122,
                     kIsolateRange = 123;
inline constexpr int kGradient = 32, kGradientTopHue = 33, kGradientTop = 34, kGradientBottomHue = 35,
                     kGradientBottom = 36, kGradientCenter = 37, kGradientSoftness = 38;
inline constexpr int kMono = 39, kMonochrome = 40, kRedWeight = 41, kGreenWeight = 42, kBlueWeight = 43;
inline constexpr int kFilm = 44, kFilmCurve = 45, kCrossProcess = 46, kBleachBypass = 47, kPrintContrast = 124,
                     kColorDensity = 125, kPrintTone = 126;
inline constexpr int kLens = 48, kAberrationRed = 49, kAberrationBlue = 50, kDiffusion = 51, kDiffusionSize = 52,
                     kDiffusionThreshold = 53, kClarity = 54, kSoften = 96, kSoftenRadius = 97, kSoftenDetail = 98,
                     kSoftenSkin = 99, kSoftenFalloff = 127, kSqueeze = 100, kDistortion = 101;
inline constexpr int kHalation = 55, kHalationAmount = 56, kHalationSize = 57, kHalationThreshold = 58,
                     kBloom = 105, kBloomSize = 106, kBloomThreshold = 107, kBloomTint = 108, kBloomColor = 109;
inline constexpr int kVignette = 59, kVignetteAmount = 60, kVignetteSize = 61, kVignetteSoftness = 62,
                     kVignetteRoundness = 63, kVignetteHighlights = 64;
inline constexpr int kGrain = 65, kGrainAmount = 66, kGrainSize = 67, kGrainShadows = 68, kGrainMidtones = 69,
                     kGrainHighlights = 70, kGrainChroma = 71, kPrintGrain = 91;
inline constexpr int kAge = 72, kFlicker = 73, kGateWeave = 74, kDust = 102, kScratches = 103, kAgeSeed = 104;
inline constexpr int kIntensity = 75;
inline constexpr int kCreative = 76, kPixelSize = 77, kPosterize = 78, kDither = 79, kHalftone = 80, kInk = 81,
                     kScanLines = 82, kSolarize = 83, kThermal = 84, kPaletteHue = 85, kPaletteSpread = 86,
                     kPlastic = 87;
inline constexpr int kStreaks = 110, kStreakAmount = 111, kStreakLength = 112, kStreakAngle = 113,
                     kStreakThreshold = 114, kStreakTint = 115, kStreakArms = 116;
inline constexpr int kFocus = 117, kFocusAmount = 118, kFocusPosition = 119, kFocusWidth = 120, kFocusAngle = 121;
inline constexpr int kFrameSeed = 88, kFramePhase = 89, kPyramidBuilt = 90;
}  // namespace slot

inline bool On(float enable) { return enable > 0.5f; }
inline float Frac(float x) { return x - std::floor(x); }
/// Clamp to 0..1 that sends NaN to 0.
inline float Saturate(float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float Smooth01(float t) { return t * t * (3.0f - 2.0f * t); }
inline float SmoothStepL(float a, float b, float x) {
  const float span = b - a;
  if (span == 0.0f) return 0.0f;
  return Smooth01(Saturate((x - a) / span));
}

inline LookRgb operator+(LookRgb a, LookRgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline LookRgb operator-(LookRgb a, LookRgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline LookRgb operator*(LookRgb a, LookRgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline LookRgb operator+(LookRgb a, float s) { return {a.r + s, a.g + s, a.b + s}; }
inline LookRgb operator-(LookRgb a, float s) { return {a.r - s, a.g - s, a.b - s}; }
inline LookRgb operator*(LookRgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
inline LookRgb Splat(float s) { return {s, s, s}; }
inline LookRgb Saturate(LookRgb c) { return {Saturate(c.r), Saturate(c.g), Saturate(c.b)}; }
inline LookRgb Max0(LookRgb c) { return {std::max(c.r, 0.0f), std::max(c.g, 0.0f), std::max(c.b, 0.0f)}; }
inline LookRgb Lerp(LookRgb a, LookRgb b, float t) { return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t)}; }
inline float MaxChannel(LookRgb c) { return std::max(c.r, std::max(c.g, c.b)); }
inline float MinChannel(LookRgb c) { return std::min(c.r, std::min(c.g, c.b)); }

inline LookRgb HsvToRgb(float h, float s, float v) {
  auto channel = [&](float k) {
    const float p = Saturate(std::fabs(Frac(h + k) * 6.0f - 3.0f) - 1.0f);
    return v * Lerp(1.0f, p, s);
  };
  return {channel(1.0f), channel(2.0f / 3.0f), channel(1.0f / 3.0f)};
}

struct Hsv {
  float h = 0.0f;
  float s = 0.0f;
  float v = 0.0f;
};

inline Hsv RgbToHsv(LookRgb c) {
  const float mx = MaxChannel(c);
  const float mn = MinChannel(c);
  const float d = mx - mn;
  Hsv out;
  out.v = mx;
  out.s = mx <= 1e-10f ? 0.0f : d / mx;
  if (d <= 1e-10f) return out;
  float h;
  if (c.r == mx) {
    h = (c.g - c.b) / d / 6.0f;
  } else if (c.g == mx) {
    h = ((c.b - c.r) / d + 2.0f) / 6.0f;
  } else {
    h = ((c.r - c.g) / d + 4.0f) / 6.0f;
  }
  if (h < 0.0f) h += 1.0f;
  if (h >= 1.0f) h -= 1.0f;
  out.h = h;
  return out;
}

inline float SoftLight(float base, float blend) {
  if (blend < 0.5f) return base - (1.0f - 2.0f * blend) * base * (1.0f - base);
  const float d = base < 0.25f ? ((16.0f * base - 12.0f) * base + 4.0f) * base : std::sqrt(std::max(base, 0.0f));
  return base + (2.0f * blend - 1.0f) * (d - base);
}
inline LookRgb SoftLight(LookRgb base, LookRgb blend) {
  return {SoftLight(base.r, blend.r), SoftLight(base.g, blend.g), SoftLight(base.b, blend.b)};
}

}  // namespace shaders::compositor::look_chain
