// Stages 8 and 9 of the look chain: the tonal and colour grade in ARRI LogC
// (EI 800), and the print response in a square-root encoding of the bounded
// picture.
#include "zo/core/look_fp.h"  // first: fixes floating-point contraction for this file

#include <cmath>

#include "zo/core/look_frame.h"
#include "zo/core/look_slots.h"

namespace zo::look::detail {
namespace {

bool On(float enable) { return enable > 0.5f; }

Vec3 ToLogC(Vec3 c) { return {LinearToLogC(c.r), LinearToLogC(c.g), LinearToLogC(c.b)}; }
Vec3 FromLogC(Vec3 c) { return {LogCToLinear(c.r), LogCToLinear(c.g), LogCToLinear(c.b)}; }

Vec3 WheelColor(float hue) { return (HueColor(hue) - 0.5f) * 2.0f; }

void Tone(const LookFrame& f, Vec3& g) {
  const float c = Clamp(f.P(slot::kContrast), -99.0f, 99.0f);
  if (c != 0.0f) {
    const float factor = (100.0f + c) / (100.0f - c);
    const float pivot = Percent01(f.P(slot::kPivot));
    g = (g - pivot) * factor + pivot;
  }
  const float fade = Percent01(f.P(slot::kFade));
  if (fade > 0.0f) g = Lerp(g, g * 0.72f + 0.16f, fade);
  const float shadows = f.P(slot::kShadows);
  const float highlights = f.P(slot::kHighlights);
  if (shadows != 0.0f || highlights != 0.0f) {
    const float level = Luma(g);
    g = g + (shadows / 100.0f * (1.0f - Smoothstep(0.15f, 0.55f, level)) * 0.25f +
             highlights / 100.0f * Smoothstep(0.45f, 0.90f, level) * 0.25f);
  }
  const float s = Percent01(f.P(slot::kShoulder));
  if (s > 0.0f) {
    const float start = Percent01(f.P(slot::kShoulderStart));
    const float range = std::max(0.001f, 1.0f - start);
    auto shoulder = [&](float x) {
      const float over = std::max(0.0f, x - start);
      const float rolled = range * (1.0f - std::exp(-over / range));
      return (x - over) + over + (rolled - over) * s;
    };
    g = {shoulder(g.r), shoulder(g.g), shoulder(g.b)};
  }
}

void Wheels(const LookFrame& f, float guard, Vec3& g) {
  const Vec3 lift = f.wheelShadow * guard * 0.18f + f.P(slot::kShadowLuma) / 100.0f * 0.15f;
  const Vec3 gain = f.wheelHighlight * guard * 0.30f + f.P(slot::kHighlightLuma) / 100.0f * 0.25f;
  g = g * (gain + 1.0f) + lift * (Splat(1.0f) - Clamp01(g));
  if (f.wheelGamma) {
    const Vec3 gamma = f.wheelMidtone * guard * 0.30f + f.P(slot::kMidtoneLuma) / 100.0f * 0.30f;
    auto mid = [](float x, float gm) { return std::pow(std::max(x, 0.0f), 1.0f / std::max(0.05f, 1.0f + gm)); };
    g = {mid(g.r, gamma.r), mid(g.g, gamma.g), mid(g.b, gamma.b)};
  }
}

void ColourStage(const LookFrame& f, float guard, Vec3& g) {
  const float shift = f.P(slot::kHueShift) / 360.0f * guard;
  if (shift != 0.0f) {
    const HsvValue hsv = RgbToHsv(Clamp01(g));
    g = HsvToRgb(Frac(hsv.h + shift), hsv.s, hsv.v);
  }
  const float a = Percent01(f.P(slot::kSplitShadow));
  const float b = Percent01(f.P(slot::kSplitHighlight));
  if (a > 0.0f || b > 0.0f) {
    const float balance = Clamp01(Luma(Clamp01(g)) + f.P(slot::kSplitBalance) / 200.0f);
    g = Lerp(g, SoftLight(Clamp01(g), HueColor(f.P(slot::kSplitShadowHue))), a * (1.0f - balance) * guard);
    g = Lerp(g, SoftLight(Clamp01(g), HueColor(f.P(slot::kSplitHighlightHue))), b * balance * guard);
  }
}

void SaturationStage(const LookFrame& f, Vec3& g) {
  const float saturation = f.P(slot::kSaturation);
  if (saturation != 100.0f) {
    const float luma = Luma(g);
    g = (g - luma) * (saturation / 100.0f) + luma;
  }
  const float v = f.P(slot::kVibrance) / 100.0f;
  if (v != 0.0f) {
    const float current = Clamp01(MaxChannel(g) - MinChannel(g));
    const float luma = Luma(g);
    g = (g - luma) * (1.0f + v * (1.0f - current)) + luma;
  }
}

float Smooth01(float t) { return t * t * (3.0f - 2.0f * t); }

void FilmStage(const LookFrame& f, Vec3& g) {
  const float curve = Percent01(f.P(slot::kFilmCurve));
  if (curve > 0.0f) {
    const Vec3 t = Clamp01(g);
    g = Lerp(g, Vec3{Smooth01(t.r), Smooth01(t.g), Smooth01(t.b)}, curve);
  }
  const float cross = Percent01(f.P(slot::kCrossProcess));
  if (cross > 0.0f) {
    const Vec3 c = Clamp01(g);
    const Vec3 target = {Smooth01(c.r), c.g + (Smooth01(c.g) - c.g) * 0.5f, 0.12f + 0.70f * c.b};
    g = Lerp(g, target, cross);
  }
  const float bleach = Percent01(f.P(slot::kBleachBypass));
  if (bleach > 0.0f) {
    const float level = Clamp01((Luma(g) - 0.5f) * 1.7f + 0.5f);
    const Vec3 c = Clamp01(g);
    auto overlay = [level](float x) {
      return x < 0.5f ? 2.0f * x * level : 1.0f - 2.0f * (1.0f - x) * (1.0f - level);
    };
    g = Lerp(g, Vec3{overlay(c.r), overlay(c.g), overlay(c.b)}, bleach);
    g = Lerp(g, Splat(Luma(g)), bleach * 0.45f);
  }
}

float IsolateWeight(const LookFrame& f, Vec3 g) {
  if (!On(f.P(slot::kColor)) || !(f.P(slot::kIsolateRange) > 0.0f)) return 0.0f;
  const HsvValue hsv = RgbToHsv(Clamp01(g));
  const float d = std::fabs(hsv.h - Clamp01(f.P(slot::kIsolateHue) / 360.0f));
  const float around = std::min(d, 1.0f - d);
  const float band = Percent01(f.P(slot::kIsolateRange)) * 0.42f;
  return (1.0f - Smoothstep(0.55f * band, band, around)) * Smoothstep(0.06f, 0.22f, hsv.s);
}

void MonoStage(const LookFrame& f, Vec3& g) {
  const float m = Percent01(f.P(slot::kMonochrome));
  if (!(m > 0.0f)) return;
  const float wr = f.P(slot::kRedWeight);
  const float wg = f.P(slot::kGreenWeight);
  const float wb = f.P(slot::kBlueWeight);
  const float sum = std::max(0.0001f, wr + wg + wb);
  const Vec3 c = Max0(g);
  const float grey = wr / sum * c.r + wg / sum * c.g + wb / sum * c.b;
  const float keep = IsolateWeight(f, g);
  g = Lerp(g, Splat(grey), m * (1.0f - keep));
}

}  // namespace

float LinearToLogC(float x) {
  x = std::max(x, 0.0f);
  if (x > 0.010591f) return 0.247190f * std::log10(5.555556f * x + 0.052272f) + 0.385537f;
  return 5.367655f * x + 0.092809f;
}

float LogCToLinear(float t) {
  if (t > 0.149658f) return (std::exp2((t - 0.385537f) / 0.247190f * 3.321928f) - 0.052272f) / 5.555556f;
  return (t - 0.092809f) / 5.367655f;
}

void PrepareGradeStages(LookFrame& f) {
  const bool basic = On(f.P(slot::kBasic));
  f.saturation = basic && (f.P(slot::kSaturation) != 100.0f || f.P(slot::kVibrance) != 0.0f);
  f.tone = On(f.P(slot::kTone)) && (f.P(slot::kContrast) != 0.0f || f.P(slot::kFade) > 0.0f ||
                                    f.P(slot::kShadows) != 0.0f || f.P(slot::kHighlights) != 0.0f ||
                                    f.P(slot::kShoulder) > 0.0f);
  f.wheelGamma = f.P(slot::kMidtoneStrength) != 0.0f || f.P(slot::kMidtoneLuma) != 0.0f;
  f.wheels = On(f.P(slot::kWheels)) &&
             (f.P(slot::kShadowStrength) != 0.0f || f.P(slot::kShadowLuma) != 0.0f || f.wheelGamma ||
              f.P(slot::kHighlightStrength) != 0.0f || f.P(slot::kHighlightLuma) != 0.0f);
  const bool color = On(f.P(slot::kColor));
  f.colour = color && (f.P(slot::kHueShift) != 0.0f || f.P(slot::kSplitShadow) > 0.0f ||
                       f.P(slot::kSplitHighlight) > 0.0f);
  const bool film = On(f.P(slot::kFilm));
  f.film = film && (f.P(slot::kFilmCurve) > 0.0f || f.P(slot::kCrossProcess) > 0.0f ||
                    f.P(slot::kBleachBypass) > 0.0f);
  f.mono = On(f.P(slot::kMono)) && f.P(slot::kMonochrome) > 0.0f;
  f.print = film && (f.P(slot::kPrintContrast) != 0.0f || f.P(slot::kColorDensity) != 0.0f ||
                     f.P(slot::kPrintTone) != 0.0f);
  f.logSpace = f.tone || f.wheels || f.colour || f.saturation || f.film || f.mono;

  f.skinProtect = Percent01(f.P(slot::kSkinProtect));
  f.skinGuard = color && (f.colour || f.wheels) && f.skinProtect > 0.0f;
  if (f.wheels) {
    f.wheelShadow = WheelColor(f.P(slot::kShadowHue)) * (f.P(slot::kShadowStrength) / 100.0f);
    f.wheelMidtone = WheelColor(f.P(slot::kMidtoneHue)) * (f.P(slot::kMidtoneStrength) / 100.0f);
    f.wheelHighlight = WheelColor(f.P(slot::kHighlightHue)) * (f.P(slot::kHighlightStrength) / 100.0f);
  }
}

void ApplyLogGrade(const LookFrame& f, LookPixel& px) {
  Vec3 g = ToLogC(px.colour);
  const float guard = f.skinGuard ? 1.0f - f.skinProtect * SkinWeight(px.input) : 1.0f;
  if (f.tone) Tone(f, g);
  if (f.wheels) Wheels(f, guard, g);
  g = Max0(g);  // the black floor stands after the wheels whether or not they ran
  if (f.colour) ColourStage(f, guard, g);
  if (f.saturation) SaturationStage(f, g);
  if (f.film) FilmStage(f, g);
  if (f.mono) MonoStage(f, g);
  px.colour = FromLogC(g);
}

void ApplyPrint(const LookFrame& f, LookPixel& px) {
  const Vec3 full = px.colour;
  const Vec3 bounded = Clamp01(full);
  Vec3 c = {std::sqrt(bounded.r), std::sqrt(bounded.g), std::sqrt(bounded.b)};
  const float d = Clamp(f.P(slot::kColorDensity) / 100.0f, -1.0f, 1.0f);
  if (d != 0.0f) {
    const float grey = Luma(c);
    const float span = MaxChannel(c) - MinChannel(c);
    const float guard = 1.0f - 0.65f * SkinWeight(bounded);
    const float green = std::max(0.0f, c.g - std::max(c.r, c.b));
    const float blue = std::max(0.0f, c.b - std::max(c.r, c.g));
    const Vec3 couple = {green * 0.10f, blue * 0.06f, -green * 0.16f};
    c = c + ((c - grey) * 0.40f - span * 0.12f + couple) * d * guard;
  }
  c = Clamp01(c);
  const float k = Clamp(f.P(slot::kPrintContrast) / 100.0f, -1.0f, 1.0f);
  if (k > 0.0f) {
    auto s = [](float x) { return x * x / std::max(0.0001f, x * x + (1.0f - x) * (1.0f - x)); };
    c = Lerp(c, Vec3{s(c.r), s(c.g), s(c.b)}, k * 0.90f);
  } else if (k < 0.0f) {
    c = Lerp(c, c * 0.87f + 0.055f, -k);
  }
  const float t = Clamp(f.P(slot::kPrintTone) / 100.0f, -1.0f, 1.0f);
  if (t != 0.0f) c = c + c * (Splat(1.0f) - c) * Vec3{0.24f, 0.02f, -0.28f} * t;
  px.colour = c * c + Max0(full - bounded);
}

}  // namespace zo::look::detail
