// Shared math, predicates, read side and blur weights of the Look chain.
#include <algorithm>
#include <cmath>

#include "shaders/compositor/look_chain.h"
#include "shaders/compositor/look_chain_util.h"

namespace shaders::compositor {

using namespace look_chain;

float LookLuma(LookRgb c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

float LookChainHashNoise(float x, float y, float seed) {
  float vx = Frac(x * 0.1031f);
  float vy = Frac(y * 0.1030f);
  float vz = Frac(seed * 0.0973f);
  // v += dot(v, v.yzx + 33.33)
  const float d = vx * (vy + 33.33f) + vy * (vz + 33.33f) + vz * (vx + 33.33f);
  vx += d;
  vy += d;
  vz += d;
  return Frac((vx + vy) * vz);
}

float LookChainSmoothNoise(float x, float y, float seed) {
  const float cx = std::floor(x);
  const float cy = std::floor(y);
  const float wx = Smooth01(x - cx);
  const float wy = Smooth01(y - cy);
  const float a = LookChainHashNoise(cx, cy, seed);
  const float b = LookChainHashNoise(cx + 1.0f, cy, seed);
  const float c = LookChainHashNoise(cx, cy + 1.0f, seed);
  const float e = LookChainHashNoise(cx + 1.0f, cy + 1.0f, seed);
  return Lerp(Lerp(a, b, wx), Lerp(c, e, wx), wy);
}

std::uint32_t LookStableHashBits(std::uint32_t x, std::uint32_t y, std::uint32_t z, std::uint32_t w) {
  std::uint32_t h = 0x8DA6B343u * x + 0xD8163841u * y + 0xCB1AB31Fu * z + 0x9E3779B9u * w;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

float LookStableHashNoise(std::uint32_t x, std::uint32_t y, std::uint32_t seed, std::uint32_t stream) {
  return static_cast<float>(LookStableHashBits(x, y, seed, stream) & 0xFFFFFFu) * (1.0f / 16777216.0f);
}

std::int32_t LookSaturatingInt(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0f) return 2147483647;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<std::int32_t>(v);
}

float LookStableSmoothNoise(float x, float y, std::uint32_t seed, std::uint32_t stream) {
  const float fx = std::floor(x);
  const float fy = std::floor(y);
  const std::uint32_t cx = static_cast<std::uint32_t>(LookSaturatingInt(fx));
  const std::uint32_t cy = static_cast<std::uint32_t>(LookSaturatingInt(fy));
  const float wx = Smooth01(x - fx);
  const float wy = Smooth01(y - fy);
  const float a = LookStableHashNoise(cx, cy, seed, stream);
  const float b = LookStableHashNoise(cx + 1u, cy, seed, stream);
  const float c = LookStableHashNoise(cx, cy + 1u, seed, stream);
  const float e = LookStableHashNoise(cx + 1u, cy + 1u, seed, stream);
  return Lerp(Lerp(a, b, wx), Lerp(c, e, wx), wy);
}

float LookLinearToLogC(float x) {
  x = std::max(x, 0.0f);
  if (x < 0.010591f) return 5.367655f * x + 0.092809f;
  return 0.247190f * std::log10(5.555556f * x + 0.052272f) + 0.385537f;
}

float LookLogCToLinear(float t) {
  if (t < 0.149658f) return (t - 0.092809f) / 5.367655f;
  return (std::exp2((t - 0.385537f) / 0.247190f * 3.321928095f) - 0.052272f) / 5.555556f;
}

LookRgb LookHueColor(float degrees) { return HsvToRgb(Frac(degrees / 360.0f), 1.0f, 1.0f); }

float LookSkinWeight(LookRgb c) {
  const Hsv hsv = RgbToHsv(Saturate(c));
  const float distance = std::fabs(Frac(hsv.h - 0.07f + 0.5f) - 0.5f) * 2.0f;
  return (1.0f - SmoothStepL(0.06f, 0.22f, distance)) * SmoothStepL(0.10f, 0.30f, hsv.s);
}

LookRgb LookChainGrainValue(float u, float v, float width, float height, float sizePercent, float frameSeed,
                            float chromaPercent) {
  const float cell = Lerp(0.8f, 4.0f, Saturate(sizePercent / 100.0f));
  const float gx = u * width / cell;
  const float gy = v * height / cell;
  const std::uint32_t seed = static_cast<std::uint32_t>(LookSaturatingInt(frameSeed * 65536.0f));
  auto ssn = [seed](float x, float y, std::uint32_t stream) { return LookStableSmoothNoise(x, y, seed, stream); };
  const float coarse = ssn(gx, gy, 1) - ssn(gx + 0.5f, gy + 0.5f, 1);
  const float fx = gx * 2.17f + 37.0f;
  const float fy = gy * 2.17f + 37.0f;
  const float fine = ssn(fx, fy, 17) - ssn(fx - 0.5f, fy + 0.5f, 17);
  const float clump = 1.0f + 0.86f * (ssn(0.13f * gx + 109.0f, 0.13f * gy + 109.0f, 89) - 0.5f);
  const float mono = (coarse + fine) * clump * 1.309f;
  LookRgb out{mono, mono, mono};
  const float chroma = Saturate(chromaPercent / 100.0f);
  if (chroma > 0.0f) {
    out.r += (ssn(0.58f * gx + 13.0f, 0.58f * gy + 13.0f, 131) - 0.5f) * 1.15f * chroma;
    out.b += (ssn(0.58f * gx + 29.0f, 0.58f * gy + 29.0f, 191) - 0.5f) * 1.15f * chroma;
  }
  return out;
}

float LookChainGrainResponse(float level, float shadowsPercent, float midtonesPercent, float highlightsPercent) {
  const float shadow = 1.0f - SmoothStepL(0.0f, 0.35f, level);
  const float highlight = SmoothStepL(0.55f, 1.0f, level);
  const float mid = std::max(0.0f, 1.0f - shadow - highlight);
  const float response = shadow * Saturate(shadowsPercent / 100.0f) + mid * Saturate(midtonesPercent / 100.0f) +
                         highlight * Saturate(highlightsPercent / 100.0f);
  return response * SmoothStepL(0.0f, 0.05f, level) * (1.0f - SmoothStepL(0.95f, 1.0f, level));
}

// Predicates ---------------------------------------------------------------

bool LookBasicLinearActive(LookChainPayload p) {
  return On(p[slot::kBasic]) && (p[slot::kTemperature] != 0.0f || p[slot::kTint] != 0.0f || p[slot::kExposure] != 0.0f);
}
bool LookSaturationActive(LookChainPayload p) {
  return On(p[slot::kBasic]) && (p[slot::kSaturation] != 100.0f || p[slot::kVibrance] != 0.0f);
}
bool LookToneActive(LookChainPayload p) {
  return On(p[slot::kTone]) && (p[slot::kContrast] != 0.0f || p[slot::kFade] > 0.0f || p[slot::kShadows] != 0.0f ||
                                p[slot::kHighlights] != 0.0f || p[slot::kShoulder] > 0.0f);
}
bool LookWheelsActive(LookChainPayload p) {
  return On(p[slot::kWheels]) &&
         (p[slot::kShadowStrength] != 0.0f || p[slot::kShadowLuma] != 0.0f || p[slot::kMidtoneStrength] != 0.0f ||
          p[slot::kMidtoneLuma] != 0.0f || p[slot::kHighlightStrength] != 0.0f || p[slot::kHighlightLuma] != 0.0f);
}
bool LookColorActive(LookChainPayload p) {
  return On(p[slot::kColor]) &&
         (p[slot::kHueShift] != 0.0f || p[slot::kSplitShadow] > 0.0f || p[slot::kSplitHighlight] > 0.0f);
}
bool LookFilmActive(LookChainPayload p) {
  return On(p[slot::kFilm]) &&
         (p[slot::kFilmCurve] > 0.0f || p[slot::kCrossProcess] > 0.0f || p[slot::kBleachBypass] > 0.0f);
}
bool LookMonoActive(LookChainPayload p) { return On(p[slot::kMono]) && p[slot::kMonochrome] > 0.0f; }
bool LookSoftenActive(LookChainPayload p) { return On(p[slot::kLens]) && p[slot::kSoften] > 0.0f; }
bool LookGlassWarpActive(LookChainPayload p) {
  return On(p[slot::kLens]) && (p[slot::kSqueeze] != 0.0f || p[slot::kDistortion] != 0.0f);
}
bool LookBloomActive(LookChainPayload p) { return On(p[slot::kHalation]) && p[slot::kBloom] > 0.0f; }
bool LookStreakActive(LookChainPayload p) { return On(p[slot::kStreaks]) && p[slot::kStreakAmount] > 0.0f; }
bool LookFocusActive(LookChainPayload p) { return On(p[slot::kFocus]) && p[slot::kFocusAmount] > 0.0f; }
bool LookGateActive(LookChainPayload p) {
  return On(p[slot::kAge]) && (p[slot::kDust] > 0.0f || p[slot::kScratches] > 0.0f);
}
bool LookNeedsLogSpace(LookChainPayload p) {
  return LookToneActive(p) || LookWheelsActive(p) || LookColorActive(p) || LookSaturationActive(p) ||
         LookFilmActive(p) || LookMonoActive(p);
}
bool LookPyramidBuilt(LookChainPayload p) { return p[slot::kPyramidBuilt] > 0.5f; }

// Read side ------------------------------------------------------------------

LookUv LookGlassUv(LookChainPayload p, LookUv uv, float width, float height) {
  if (!LookGlassWarpActive(p)) return uv;
  const float aspect = width / std::max(1.0f, height);
  float ox = uv.u - 0.5f;
  float oy = uv.v - 0.5f;
  const float fx = ox * aspect;
  const float r2 = (fx * fx + oy * oy) / std::max(0.0001f, aspect * aspect * 0.25f + 0.25f);
  const float distortion = 1.0f + p[slot::kDistortion] / 100.0f * 0.12f * r2;
  const float e = 2.0f * ox;
  const float squeeze = 1.0f - p[slot::kSqueeze] / 100.0f * (0.15f + 0.15f * e * e);
  ox *= distortion;
  oy *= distortion;
  ox *= squeeze;
  return {0.5f + ox, 0.5f + oy};
}

LookUv LookWeaveDrift(LookChainPayload p) {
  if (!On(p[slot::kAge])) return {};
  const float weave = Saturate(p[slot::kGateWeave] / 100.0f);
  if (!(weave > 0.0f)) return {};
  const float phase = p[slot::kFramePhase];
  return {(LookChainSmoothNoise(0.3f * phase, 11.0f, 5.0f) - 0.5f) * weave * 6.0f,
          (LookChainSmoothNoise(0.3f * phase, 29.0f, 9.0f) - 0.5f) * weave * 6.0f};
}

LookUv LookCreativeUv(LookChainPayload p, LookUv uv, float width, float height) {
  if (!On(p[slot::kCreative]) || !(p[slot::kPixelSize] >= 1.0f)) return uv;
  const float cell = std::max(1.0f, std::floor(p[slot::kPixelSize] + 0.5f));
  auto snap = [cell](float r, float size) {
    const float pixel = std::max(0.0f, r * size - 0.5f);
    float c = std::floor(pixel / cell);
    // One correction step: a quotient a bit low must not put a pixel on a
    // cell boundary back into the previous cell.
    if ((c + 1.0f) * cell <= pixel) c += 1.0f;
    return Saturate((c * cell + std::floor(cell * 0.5f) + 0.5f) / size);
  };
  return {snap(uv.u, width), snap(uv.v, height)};
}

float LookAberrationRedAmount(LookChainPayload p) {
  return On(p[slot::kLens]) ? p[slot::kAberrationRed] / 100.0f : 0.0f;
}
float LookAberrationBlueAmount(LookChainPayload p) {
  return On(p[slot::kLens]) ? p[slot::kAberrationBlue] / 100.0f : 0.0f;
}
LookUv LookAberrationUv(LookUv readUv, float amount) {
  return {readUv.u + (readUv.u - 0.5f) * amount * 0.04f, readUv.v + (readUv.v - 0.5f) * amount * 0.04f};
}

// Blur inputs -------------------------------------------------------------------

namespace {

LookLevelWeights Normalized(LookLevelWeights w) {
  float total = 0.0f;
  for (float v : w.w) total += v;
  total = std::max(0.0001f, total);
  for (float& v : w.w) v /= total;
  return w;
}

}  // namespace

LookLevelWeights LookPyramidBlendWeights(float sizePercent) {
  const float s = Saturate(sizePercent / 100.0f);
  LookLevelWeights w;
  w.w[0] = Saturate(1.0f - 2.0f * s);
  w.w[1] = Saturate(1.0f - 2.0f * std::fabs(s - 0.5f));
  w.w[2] = Saturate(2.0f * s - 1.0f);
  return Normalized(w);
}

LookLevelWeights LookPyramidBlendWideWeights(float sizePercent) {
  const float level = Saturate(sizePercent / 100.0f) * 6.0f;
  LookLevelWeights w;
  for (int i = 0; i < kLookPyramidLevelCount; ++i) w.w[i] = Saturate(1.0f - std::fabs(level - static_cast<float>(i)));
  return Normalized(w);
}

LookLevelWeights LookPyramidBloomWeights(float sizePercent) {
  const float top = Saturate(sizePercent / 100.0f) * 6.0f;
  LookLevelWeights w;
  for (int i = 0; i < kLookPyramidLevelCount; ++i) {
    const float k = static_cast<float>(i);
    w.w[i] = k <= top ? 1.0f : Saturate(1.0f - 1.6f * (k - top));
  }
  return Normalized(w);
}

float LookFocusDefocus(LookChainPayload p, LookUv uv, float width, float height) {
  if (!LookFocusActive(p)) return 0.0f;
  const float aspect = width / std::max(1.0f, height);
  const float theta = p[slot::kFocusAngle] * (kPi / 180.0f);
  const float nx = -std::sin(theta);
  const float ny = std::cos(theta);
  const float extent = 0.5f * (std::fabs(nx) * aspect + std::fabs(ny));
  const float centre = (Saturate(p[slot::kFocusPosition] / 100.0f) - 0.5f) * 2.0f * extent;
  const float distance = std::fabs((uv.u - 0.5f) * aspect * nx + (uv.v - 0.5f) * ny - centre);
  const float band = std::max(0.004f, Saturate(p[slot::kFocusWidth] / 100.0f) * extent);
  const float falloff = 1.15f * band + 0.08f * extent;
  return Saturate(p[slot::kFocusAmount] / 100.0f) * SmoothStepL(band, band + falloff, distance);
}

float LookFocusBlurSize(LookChainPayload p, LookUv uv, float width, float height) {
  return LookFocusDefocus(p, uv, width, height) * 50.0f;
}

int LookStreakArmCount(LookChainPayload p) {
  // Decided in float so a NaN never reaches an integer conversion.
  const float arms = std::floor(p[slot::kStreakArms] + 0.5f);
  return arms >= 4.0f ? 4 : arms >= 3.0f ? 3 : arms >= 2.0f ? 2 : 1;
}

LookUv LookStreakAxis(LookChainPayload p, int arm) {
  const int arms = LookStreakArmCount(p);
  const float phi =
      (p[slot::kStreakAngle] + 180.0f * static_cast<float>(arm) / static_cast<float>(arms)) * (kPi / 180.0f);
  return {std::cos(phi), std::sin(phi)};
}

namespace {

float TapDistance(int tap) {
  const float x = static_cast<float>(tap) / static_cast<float>(kLookStreakTapCount);
  return x * x;
}

float StreakReach(LookChainPayload p, float width) {
  return width * (0.03f + Saturate(p[slot::kStreakLength] / 100.0f) * 0.40f);
}

}  // namespace

float LookStreakTapOffset(LookChainPayload p, float width, int tap) { return TapDistance(tap) * StreakReach(p, width); }

float LookStreakTapWeight(int tap) {
  const float d = TapDistance(tap);
  return std::exp2(-4.2f * d) * (d - TapDistance(tap - 1));
}

int LookStreakTapLevel(LookChainPayload p, float width, int tap) {
  const float gap = (TapDistance(tap) - TapDistance(tap - 1)) * StreakReach(p, width);
  return gap > 64.0f ? 6 : gap > 32.0f ? 5 : gap > 16.0f ? 4 : gap > 8.0f ? 3 : 2;
}

LookRgb LookStreakSource(LookChainPayload p, LookRgb colour) {
  const float t = Saturate(p[slot::kStreakThreshold] / 100.0f);
  return {std::max(0.0f, colour.r - t), std::max(0.0f, colour.g - t), std::max(0.0f, colour.b - t)};
}

float LookStreakWeightTotal() {
  float total = 0.0f;
  for (int t = 1; t <= kLookStreakTapCount; ++t) total += LookStreakTapWeight(t);
  return total;
}

}  // namespace shaders::compositor
