// "outputEffectPass" and "outputLutPass".

#include "shaders/compositor/output_pass.h"

#include <cmath>
#include <string>

#include "shaders/compositor/blur_sampler.h"
#include "shaders/compositor/look_chain.h"
#include "shaders/compositor/pass_kernel_entries.h"

namespace shaders::compositor {

float OutputShoulder(float v, float knee) {
  v = FloorZero(v);
  const float k = ClampUnit(knee);
  if (v <= k) return v;
  if (k >= 0.9999f) return v < 1.0f ? v : 1.0f;
  if (std::isinf(v)) return 1.0f;
  return k + (v - k) / (1.0f + (v - k) / (1.0f - k));
}

namespace detail {
namespace {

constexpr float kLumaR = 0.2126f, kLumaG = 0.7152f, kLumaB = 0.0722f;

inline float Luma709(const float* c) { return c[0] * kLumaR + c[1] * kLumaG + c[2] * kLumaB; }

// Clamp to lo..hi that sends NaN to lo.
inline float ClampRange(float v, float lo, float hi) { return v > lo ? (v < hi ? v : hi) : lo; }

inline float SmoothStep01(float e0, float e1, float x) {
  if (!(e1 > e0)) return x > e0 ? 1.0f : 0.0f;
  const float t = ClampUnit((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}

// Shoulder applied by a level: the colour floored at 0, scaled by
// shoulder(level) / level.
inline void ShoulderByLevel(float* c, float level, float knee) {
  for (int i = 0; i < 3; ++i) c[i] = FloorZero(c[i]);
  if (!(level > 0.000001f)) return;
  const float scale = OutputShoulder(level, knee) / level;
  for (int i = 0; i < 3; ++i) c[i] *= scale;
}

inline float MaxChannel(const float* c) { return std::fmax(c[0], std::fmax(c[1], c[2])); }

inline float Slot(const MetalEffect& e, int n) { return e.parameters[n / 4][n % 4]; }

template <MathMode M>
void ToneMap(const MetalEffect& e, float* c) {
  const float gain = detail::Pow<M>(2.0f, ClampRange(Slot(e, 0), -10.0f, 10.0f));
  for (int i = 0; i < 3; ++i) c[i] *= gain;
  const float knee = ClampUnit(Slot(e, 2) / 100.0f);
  const float method = Slot(e, 3);
  float floored[3] = {FloorZero(c[0]), FloorZero(c[1]), FloorZero(c[2])};
  float level = FloorZero(Luma709(c));
  if (method >= 0.5f && method < 1.5f) {
    for (int i = 0; i < 3; ++i) c[i] = OutputShoulder(c[i], knee);
  } else {
    if (method >= 1.5f) level = MaxChannel(floored);
    ShoulderByLevel(c, level, knee);
  }
  const float highlight = level <= knee ? 0.0f : SmoothStep01(knee, 1.0f, level);
  const float s = ClampUnit(Slot(e, 1) / 100.0f);
  const float keep = 1.0f + (s - 1.0f) * highlight;
  const float luma = Luma709(c);
  for (int i = 0; i < 3; ++i) c[i] = luma + (c[i] - luma) * keep;
}

template <MathMode M>
void SdrConform(const MetalEffect& e, float* c) {
  const float gain = detail::Pow<M>(2.0f, ClampRange(Slot(e, 0), -100.0f, 100.0f) / 50.0f);
  const float v = ClampRange(ClampRange(Slot(e, 1), -100.0f, 100.0f), -99.0f, 99.0f);
  const float factor = (100.0f + v) / (100.0f - v);
  for (int i = 0; i < 3; ++i) c[i] = (c[i] * gain - 0.18f) * factor + 0.18f;
  const float softness = ClampUnit(Slot(e, 2) / 100.0f);
  if (softness <= 0.0001f) {
    for (int i = 0; i < 3; ++i) c[i] = ClampUnit(c[i]);
  } else {
    ShoulderByLevel(c, FloorZero(Luma709(c)), 1.0f - 0.8f * softness);
  }
}

// A colour whose largest channel exceeds 1 is divided by it, keeping hue.
inline void KeepHue(float* c) {
  const float m = MaxChannel(c);
  if (m > 1.0f) {
    for (int i = 0; i < 3; ++i) c[i] /= m;
  }
}

inline void Straight(const float* texel, float* straight, float* alpha) {
  const float a = ClampUnit(texel[3]);
  for (int i = 0; i < 3; ++i) straight[i] = a > 0.00001f ? texel[i] / a : texel[i];
  *alpha = a;
}

inline void ReadStraight(const KernelTexture& t, float u, float v, float* straight) {
  float texel[4], a;
  SampleLinear(t, ClampUnit(u), ClampUnit(v), texel);
  Straight(texel, straight, &a);
}

inline LookRgb ToRgb(const float* c) { return {c[0], c[1], c[2]}; }

LookRgb ReadLevel(const KernelTexture& level, LookUv uv) {
  float c[3];
  ReadStraight(level, uv.u, uv.v, c);
  return ToRgb(c);
}

LookRgb Weighted(const LookRgb* levels, const LookLevelWeights& w) {
  LookRgb sum;
  for (int i = 0; i < kLookPyramidLevelCount; ++i) {
    if (w.w[i] == 0.0f) continue;
    sum.r += levels[i].r * w.w[i];
    sum.g += levels[i].g * w.w[i];
    sum.b += levels[i].b * w.w[i];
  }
  return sum;
}

// The output arm of the Look chain: the read coordinate, the re-reads, the
// blur inputs from the pyramid and the chain's core treatment.
void OutputLook(const KernelArguments& arguments, const MetalEffect& e, float u, float v, float* c) {
  const KernelTexture& working = arguments.textures[0];
  const LookChainPayload p{&e.parameters[0][0]};
  const float w = static_cast<float>(working.width), h = static_cast<float>(working.height);
  const LookUv own{u, v};
  LookUv read = LookGlassUv(p, own, w, h);
  const LookUv drift = LookWeaveDrift(p);
  read.u += drift.u / w;
  read.v += drift.v / h;
  read = LookCreativeUv(p, read, w, h);
  const LookRgb original = ToRgb(c);
  float colour[3];
  ReadStraight(working, read.u, read.v, colour);
  const float redAmount = LookAberrationRedAmount(p), blueAmount = LookAberrationBlueAmount(p);
  if (redAmount != 0.0f || blueAmount != 0.0f) {
    float shifted[3];
    const LookUv r = LookAberrationUv(read, redAmount);
    ReadStraight(working, r.u, r.v, shifted);
    colour[0] = shifted[0];
    const LookUv b = LookAberrationUv(read, blueAmount);
    ReadStraight(working, b.u, b.v, shifted);
    colour[2] = shifted[2];
  }
  LookBlurInputs blur;
  // Creative on (slot 76) with Ink (81) or Plastic (87): the four-texel cross.
  if (p[76] > 0.5f && (p[81] > 0.0f || p[87] > 0.0f)) {
    const float offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    LookRgb sum;
    for (const auto& o : offsets) {
      float n[3];
      ReadStraight(working, read.u + o[0] / w, read.v + o[1] / h, n);
      sum.r += n[0] * 0.25f;
      sum.g += n[1] * 0.25f;
      sum.b += n[2] * 0.25f;
    }
    blur.creative = sum;
  } else {
    blur.creative = ToRgb(colour);
  }
  bool haveLevels = LookPyramidBuilt(p);
  for (int i = 0; i < kLookPyramidLevelCount && haveLevels; ++i) haveLevels = Usable(arguments.textures[2 + i]);
  if (haveLevels) {
    LookRgb levels[kLookPyramidLevelCount];
    for (int i = 0; i < kLookPyramidLevelCount; ++i) levels[i] = ReadLevel(arguments.textures[2 + i], read);
    blur.diffusion = Weighted(levels, LookPyramidBlendWeights(p[52]));
    blur.halation = Weighted(levels, LookPyramidBlendWeights(p[57]));
    blur.clarity = levels[0];
    blur.soften = Weighted(levels, LookPyramidBlendWeights(p[97]));
    blur.bloom = Weighted(levels, LookPyramidBloomWeights(p[106]));
    blur.focus = Weighted(levels, LookPyramidBlendWideWeights(LookFocusBlurSize(p, own, w, h)));
    if (LookStreakActive(p)) {
      const int arms = LookStreakArmCount(p);
      LookRgb sum;
      for (int a = 0; a < arms; ++a) {
        const LookUv axis = LookStreakAxis(p, a);
        for (int t = 1; t <= kLookStreakTapCount; ++t) {
          const float d = LookStreakTapOffset(p, w, t);
          const float weight = LookStreakTapWeight(t);
          const KernelTexture& level = arguments.textures[2 + LookStreakTapLevel(p, w, t)];
          const float du = axis.u * d / w, dv = axis.v * d / h;
          const LookRgb ahead = LookStreakSource(p, ReadLevel(level, {read.u + du, read.v + dv}));
          const LookRgb behind = LookStreakSource(p, ReadLevel(level, {read.u - du, read.v - dv}));
          sum.r += (ahead.r + behind.r) * weight;
          sum.g += (ahead.g + behind.g) * weight;
          sum.b += (ahead.b + behind.b) * weight;
        }
      }
      const float norm = static_cast<float>(arms) * std::fmax(0.0001f, 2.0f * LookStreakWeightTotal());
      blur.streak = {sum.r / norm, sum.g / norm, sum.b / norm};
    }
  }
  const LookRgb graded = LookChainCore(p, ToRgb(colour), original, own, w, h, blur);
  c[0] = graded.r;
  c[1] = graded.g;
  c[2] = graded.b;
}

bool ValidateEffect(const KernelArguments& arguments, std::string* error) {
  if (!Usable(arguments.textures[0]) || !Usable(arguments.textures[1])) {
    *error = "outputEffectPass needs a working surface and an output texture.";
    return false;
  }
  if (KernelConstants<MetalEffect>(arguments, 0) == nullptr) {
    *error = "outputEffectPass needs its effect record.";
    return false;
  }
  return true;
}

template <MathMode M>
void RunEffect(const KernelArguments& arguments, const KernelTile& tile) {
  const KernelTexture& working = arguments.textures[0];
  const KernelTexture& output = arguments.textures[1];
  const MetalEffect& effect = *KernelConstants<MetalEffect>(arguments, 0);
  const std::uint32_t type = effect.header[0];
  std::uint32_t x1, y1;
  if (!ClipTile(tile, output.width, output.height, &x1, &y1)) return;
  const float outW = static_cast<float>(output.width), outH = static_cast<float>(output.height);
  for (std::uint32_t y = tile.y0; y < y1; ++y) {
    const float v = (static_cast<float>(y) + 0.5f) / outH;
    for (std::uint32_t x = tile.x0; x < x1; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / outW;
      float texel[4], c[3], alpha;
      SampleLinear(working, u, v, texel);
      Straight(texel, c, &alpha);
      switch (type) {
        case kOutputLookType:
          OutputLook(arguments, effect, u, v, c);
          break;
        case kToneMappingType:
          ToneMap<M>(effect, c);
          KeepHue(c);
          break;
        case kSdrConformType:
          SdrConform<M>(effect, c);
          KeepHue(c);
          break;
        default:
          break;
      }
      const float out[4] = {FloorZero(c[0]) * alpha, FloorZero(c[1]) * alpha, FloorZero(c[2]) * alpha, alpha};
      StoreTexel(output, x, y, out);
    }
  }
}

// The table's points per axis: the constant's n, limited to what the bound
// texture holds (n x n*n texels), so a wrong constant never reads outside.
inline std::uint32_t LutPoints(const KernelTexture& table, float n) {
  std::uint32_t points = 1;
  if (n >= 2.0f) points = n < 65536.0f ? static_cast<std::uint32_t>(n) : 65536u;
  if (points > table.width) points = table.width;
  std::uint64_t side = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(table.height)));
  while (side * side > table.height) --side;
  while ((side + 1) * (side + 1) <= table.height) ++side;
  if (points > side) points = static_cast<std::uint32_t>(side);
  return points > 0 ? points : 1;
}

bool ValidateLut(const KernelArguments& arguments, std::string* error) {
  if (!Usable(arguments.textures[0]) || !Usable(arguments.textures[1]) || !Usable(arguments.textures[2])) {
    *error = "outputLutPass needs a working surface, an output texture and a lookup table.";
    return false;
  }
  if (KernelConstants<MetalLutConstants>(arguments, 0) == nullptr) {
    *error = "outputLutPass needs its table constants.";
    return false;
  }
  return true;
}

void RunLut(const KernelArguments& arguments, const KernelTile& tile) {
  const KernelTexture& working = arguments.textures[0];
  const KernelTexture& output = arguments.textures[1];
  const KernelTexture& table = arguments.textures[2];
  const MetalLutConstants& k = *KernelConstants<MetalLutConstants>(arguments, 0);
  const std::uint32_t n = LutPoints(table, k.domainMinAndSize[3]);
  const float last = static_cast<float>(n - 1);
  std::uint32_t x1, y1;
  if (!ClipTile(tile, output.width, output.height, &x1, &y1)) return;
  const bool direct = working.width == output.width && working.height == output.height;
  const float outW = static_cast<float>(output.width), outH = static_cast<float>(output.height);
  for (std::uint32_t y = tile.y0; y < y1; ++y) {
    for (std::uint32_t x = tile.x0; x < x1; ++x) {
      float texel[4], c[3], alpha;
      if (direct) {
        LoadTexel(working, x, y, texel);
      } else {
        SampleLinear(working, (static_cast<float>(x) + 0.5f) / outW, (static_cast<float>(y) + 0.5f) / outH, texel);
      }
      Straight(texel, c, &alpha);
      std::uint32_t i0[3], i1[3];
      float f[3];
      for (int ch = 0; ch < 3; ++ch) {
        const float p = ClampUnit((c[ch] - k.domainMinAndSize[ch]) * k.domainScale[ch]) * last;
        const float base = std::floor(p);
        i0[ch] = static_cast<std::uint32_t>(base);
        if (i0[ch] > n - 1) i0[ch] = n - 1;
        i1[ch] = i0[ch] + 1 < n ? i0[ch] + 1 : n - 1;
        f[ch] = p - base;
      }
      const auto corner = [&](bool r, bool g, bool b, float* out) {
        LoadTexel(table, r ? i1[0] : i0[0], (g ? i1[1] : i0[1]) + n * (b ? i1[2] : i0[2]), out);
      };
      float c000[4], c111[4], s1[4], s2[4];
      corner(false, false, false, c000);
      corner(true, true, true, c111);
      const float fx = f[0], fy = f[1], fz = f[2];
      float w1, w2, w3;
      if (fx >= fy && fy >= fz) {
        corner(true, false, false, s1);
        corner(true, true, false, s2);
        w1 = fx, w2 = fy, w3 = fz;
      } else if (fx >= fz && fz > fy) {
        corner(true, false, false, s1);
        corner(true, false, true, s2);
        w1 = fx, w2 = fz, w3 = fy;
      } else if (fz > fx && fx >= fy) {
        corner(false, false, true, s1);
        corner(true, false, true, s2);
        w1 = fz, w2 = fx, w3 = fy;
      } else if (fz >= fy && fy > fx) {
        corner(false, false, true, s1);
        corner(false, true, true, s2);
        w1 = fz, w2 = fy, w3 = fx;
      } else if (fy > fz && fz >= fx) {
        corner(false, true, false, s1);
        corner(false, true, true, s2);
        w1 = fy, w2 = fz, w3 = fx;
      } else {
        corner(false, true, false, s1);
        corner(true, true, false, s2);
        w1 = fy, w2 = fx, w3 = fz;
      }
      float out[4];
      for (int ch = 0; ch < 3; ++ch) {
        const float value = c000[ch] + w1 * (s1[ch] - c000[ch]) + w2 * (s2[ch] - s1[ch]) + w3 * (c111[ch] - s2[ch]);
        out[ch] = FloorZero(value) * alpha;
      }
      out[3] = alpha;
      StoreTexel(output, x, y, out);
    }
  }
}

}  // namespace

const KernelEntry& OutputEffectEntry(MathMode mode) {
  static const KernelEntry fast{"outputEffectPass", &ValidateEffect, &RunEffect<MathMode::kFast>};
  static const KernelEntry precise{"outputEffectPass", &ValidateEffect, &RunEffect<MathMode::kPrecise>};
  return mode == MathMode::kPrecise ? precise : fast;
}

const KernelEntry& OutputLutEntry() {
  static const KernelEntry entry{"outputLutPass", &ValidateLut, &RunLut};
  return entry;
}

}  // namespace detail
}  // namespace shaders::compositor
