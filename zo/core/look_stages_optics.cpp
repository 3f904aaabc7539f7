// Stages 1 to 7 of the look chain: the optics and light spill read from the
// blur pyramid (focus, soften, diffusion, bloom, streaks, halation), then
// white balance and exposure in linear light.
#include "zo/core/look_fp.h"  // first: fixes floating-point contraction for this file

#include <cmath>
#include <numbers>

#include "zo/core/look_frame.h"
#include "zo/core/look_slots.h"

namespace zo::look::detail {
namespace {

bool On(float enable) { return enable > 0.5f; }

Vec3 Level(const LookFrame& f, int level, float u, float v) {
  return SampleView(f.levels[static_cast<size_t>(level)], u, v);
}

// Weighted mean of pyramid levels; levels with weight 0 are not read.
template <size_t N>
Vec3 BlendLevels(const LookFrame& f, const std::array<float, N>& weights, float u, float v) {
  Vec3 sum;
  float total = 0.0f;
  for (size_t k = 0; k < N; ++k) {
    if (weights[k] != 0.0f) sum = sum + Level(f, static_cast<int>(k), u, v) * weights[k];
    total += weights[k];
  }
  return sum / std::max(0.0001f, total);
}

// Size 0 is the half-resolution level, 50 the quarter, 100 the eighth.
Vec3 NearBlend(const LookFrame& f, float size, float u, float v) {
  const float s = Percent01(size);
  const std::array<float, 3> w = {Clamp01(1.0f - 2.0f * s), Clamp01(1.0f - std::fabs(s - 0.5f) * 2.0f),
                                  Clamp01(2.0f * s - 1.0f)};
  return BlendLevels(f, w, u, v);
}

// A fractional pyramid level from 0 to 6.
Vec3 WideBlendAtLevel(const LookFrame& f, float level, float u, float v) {
  std::array<float, kLookPyramidLevels> w;
  for (int k = 0; k < kLookPyramidLevels; ++k) {
    w[static_cast<size_t>(k)] = Clamp01(1.0f - std::fabs(level - static_cast<float>(k)));
  }
  return BlendLevels(f, w, u, v);
}

// Every level up to the size in full, a short skirt beyond it.
Vec3 BloomBlend(const LookFrame& f, float size, float u, float v) {
  const float top = Percent01(size) * 6.0f;
  std::array<float, kLookPyramidLevels> w;
  for (int k = 0; k < kLookPyramidLevels; ++k) {
    const float kf = static_cast<float>(k);
    w[static_cast<size_t>(k)] = kf <= top ? 1.0f : Clamp01(1.0f - (kf - top) * 1.6f);
  }
  return BlendLevels(f, w, u, v);
}

inline Vec3 OverThreshold(Vec3 c, float threshold) {
  return {std::max(0.0f, c.r - threshold), std::max(0.0f, c.g - threshold), std::max(0.0f, c.b - threshold)};
}

void Focus(const LookFrame& f, LookPixel& px) {
  const float ox = (px.u - 0.5f) * f.aspect;
  const float oy = px.v - 0.5f;
  const float distance = std::fabs(ox * f.focusNormalX + oy * f.focusNormalY - f.focusCentre);
  const float defocus = f.focusAmount * Smoothstep(f.focusBand, f.focusBand + f.focusFalloff, distance);
  if (defocus > 0.0f) px.colour = Lerp(px.colour, WideBlendAtLevel(f, 3.0f * defocus, px.ru, px.rv), defocus);
}

void Soften(const LookFrame& f, LookPixel& px) {
  const float amount = Percent01(f.P(slot::kSoften));
  const float detail = Percent01(f.P(slot::kSoftenDetail));
  const float skinGate = Percent01(f.P(slot::kSoftenSkin));
  const float weight = skinGate > 0.0f ? 1.0f + (SkinWeight(px.input) - 1.0f) * skinGate : 1.0f;
  const Vec3 low = NearBlend(f, f.P(slot::kSoftenRadius), px.ru, px.rv);
  const Vec3 high = px.colour - low;
  const float x = (px.u - 0.5f) * 2.0f;
  const float y = (px.v - 0.5f) * 2.0f;
  const float falloff =
      1.0f + (Smoothstep(0.08f, 1.2f, x * x + y * y) - 1.0f) * Percent01(f.P(slot::kSoftenFalloff));
  px.colour = Lerp(px.colour, low + high * detail, amount * weight * falloff);
}

void Diffusion(const LookFrame& f, LookPixel& px) {
  const float d = Percent01(f.P(slot::kDiffusion));
  const Vec3 halo = OverThreshold(NearBlend(f, f.P(slot::kDiffusionSize), px.ru, px.rv),
                                  Percent01(f.P(slot::kDiffusionThreshold)));
  px.colour = Lerp(px.colour, halo, d * 0.5f) + halo * (d * 0.35f);
}

void Bloom(const LookFrame& f, LookPixel& px) {
  const float amount = Percent01(f.P(slot::kBloom));
  const Vec3 over =
      OverThreshold(BloomBlend(f, f.P(slot::kBloomSize), px.ru, px.rv), Percent01(f.P(slot::kBloomThreshold)));
  px.colour = px.colour + over * f.bloomTint * (amount * amount * 2.4f);
}

void Streaks(const LookFrame& f, LookPixel& px) {
  const float threshold = Percent01(f.P(slot::kStreakThreshold));
  Vec3 streak;
  for (int arm = 0; arm < f.streakArms; ++arm) {
    for (const LookStreakTap& tap : f.streakTaps[static_cast<size_t>(arm)]) {
      const Vec3 ahead = OverThreshold(Level(f, tap.level, px.ru + tap.du, px.rv + tap.dv), threshold);
      const Vec3 behind = OverThreshold(Level(f, tap.level, px.ru - tap.du, px.rv - tap.dv), threshold);
      streak = streak + (ahead + behind) * tap.weight;
    }
  }
  streak = streak / static_cast<float>(f.streakArms);
  const float amount = Percent01(f.P(slot::kStreakAmount));
  px.colour = px.colour + streak * f.streakTint * (amount * amount * 3.0f);
}

void Halation(const LookFrame& f, LookPixel& px) {
  const float h = Percent01(f.P(slot::kHalationAmount));
  const Vec3 over = OverThreshold(NearBlend(f, f.P(slot::kHalationSize), px.ru, px.rv),
                                  Percent01(f.P(slot::kHalationThreshold)));
  const float e = Luma(over);
  px.colour = px.colour + Vec3{e, 0.34f * e, 0.12f * e} * (h * 2.0f);
}

}  // namespace

void PrepareOpticsStages(LookFrame& f) {
  const bool lens = On(f.P(slot::kLens));
  const bool halation = On(f.P(slot::kHalation));
  const bool basic = On(f.P(slot::kBasic));

  f.focus = f.pyramid && On(f.P(slot::kFocus)) && f.P(slot::kFocusAmount) > 0.0f;
  if (f.focus) {
    const float theta = f.P(slot::kFocusAngle) * (std::numbers::pi_v<float> / 180.0f);
    f.focusNormalX = -std::sin(theta);
    f.focusNormalY = std::cos(theta);
    const float extent = std::fabs(f.focusNormalX) * f.aspect * 0.5f + std::fabs(f.focusNormalY) * 0.5f;
    f.focusCentre = (Percent01(f.P(slot::kFocusPosition)) - 0.5f) * 2.0f * extent;
    f.focusBand = std::max(0.004f, Percent01(f.P(slot::kFocusWidth)) * extent);
    f.focusFalloff = f.focusBand * 1.15f + extent * 0.08f;
    f.focusAmount = Percent01(f.P(slot::kFocusAmount));
  }
  f.soften = f.pyramid && lens && f.P(slot::kSoften) > 0.0f;
  f.diffusion = f.pyramid && lens && Percent01(f.P(slot::kDiffusion)) > 0.0f;

  f.bloom = f.pyramid && halation && f.P(slot::kBloom) > 0.0f;
  if (f.bloom) f.bloomTint = Lerp(Splat(1.0f), HueColor(f.P(slot::kBloomTint)), Percent01(f.P(slot::kBloomColor)));

  f.streaks = f.pyramid && On(f.P(slot::kStreaks)) && f.P(slot::kStreakAmount) > 0.0f;
  if (f.streaks) {
    // Arms: floor(x + 0.5) limited to 1..4, decided in float so a NaN never
    // reaches the integer conversion.
    const float arms = std::floor(f.P(slot::kStreakArms) + 0.5f);
    f.streakArms = arms >= 4.0f ? 4 : arms >= 3.0f ? 3 : arms >= 2.0f ? 2 : 1;
    const float reach = f.safeWidth * (0.03f + Percent01(f.P(slot::kStreakLength)) * 0.40f);
    std::array<float, kLookStreakTaps + 1> d{};
    float total = 0.0f;
    for (int t = 1; t <= kLookStreakTaps; ++t) {
      const float x = static_cast<float>(t) / static_cast<float>(kLookStreakTaps);
      d[static_cast<size_t>(t)] = x * x;
      total += std::exp2(-4.2f * d[static_cast<size_t>(t)]) * (d[static_cast<size_t>(t)] - d[static_cast<size_t>(t - 1)]);
    }
    const float norm = std::max(0.0001f, 2.0f * total);
    for (int arm = 0; arm < f.streakArms; ++arm) {
      const float phi = (f.P(slot::kStreakAngle) + 180.0f * static_cast<float>(arm) / static_cast<float>(f.streakArms)) *
                        (std::numbers::pi_v<float> / 180.0f);
      const float ax = std::cos(phi);
      const float ay = std::sin(phi);
      for (int t = 1; t <= kLookStreakTaps; ++t) {
        const float dt = d[static_cast<size_t>(t)];
        const float step = dt - d[static_cast<size_t>(t - 1)];
        const float gap = step * reach;
        LookStreakTap& tap = f.streakTaps[static_cast<size_t>(arm)][static_cast<size_t>(t - 1)];
        tap.level = gap > 64.0f ? 6 : gap > 32.0f ? 5 : gap > 16.0f ? 4 : gap > 8.0f ? 3 : 2;
        tap.weight = std::exp2(-4.2f * dt) * step / norm;
        tap.du = ax * reach * dt / f.safeWidth;
        tap.dv = ay * reach * dt / f.safeHeight;
      }
    }
    f.streakTint = Lerp(Splat(1.0f), HueColor(f.P(slot::kStreakTint)), 0.45f);
  }
  f.halation = f.pyramid && halation && Percent01(f.P(slot::kHalationAmount)) > 0.0f;

  const float temperature = f.P(slot::kTemperature);
  const float tint = f.P(slot::kTint);
  const float exposure = f.P(slot::kExposure);
  f.basicLinear = basic && (temperature != 0.0f || tint != 0.0f || exposure != 0.0f);
  f.applyGains = f.basicLinear && (temperature != 0.0f || tint != 0.0f);
  if (f.applyGains) {
    const float t = temperature / 100.0f;
    const float n = tint / 100.0f;
    const Vec3 balance = {std::max(0.01f, 1.0f + 0.30f * t + 0.10f * n), std::max(0.01f, 1.0f - 0.20f * n),
                          std::max(0.01f, 1.0f - 0.30f * t + 0.10f * n)};
    f.gains = balance / std::max(0.0001f, Luma(balance));
  }
  f.applyExposure = f.basicLinear && exposure != 0.0f;
  if (f.applyExposure) f.exposureFactor = std::exp2(exposure);
}

void ApplyOpticsStages(const LookFrame& f, LookPixel& px) {
  if (f.focus) Focus(f, px);
  if (f.soften) Soften(f, px);
  if (f.diffusion) Diffusion(f, px);
  if (f.bloom) Bloom(f, px);
  if (f.streaks) Streaks(f, px);
  if (f.halation) Halation(f, px);
  if (f.applyGains) px.colour = px.colour * f.gains;
  if (f.applyExposure) px.colour = px.colour * f.exposureFactor;
}

}  // namespace zo::look::detail
