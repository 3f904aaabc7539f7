#include "shaders/compositor/layer_look.h"

#include "shaders/compositor/layer_read.h"
#include "shaders/compositor/look_chain_util.h"

namespace shaders::compositor {

using namespace look_chain;

namespace {

LookRgb Rgb(Float4 p) { return {p.r, p.g, p.b}; }
LookRgb Scaled(LookRgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }
LookRgb Sum(LookRgb a, LookRgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

// A pyramid level at a clamped coordinate, as straight colour.
LookRgb LevelStraight(const KernelTexture& level, LookUv at) {
  Float4 p = SampleLinearClamp(level, look_chain::Saturate(at.u), look_chain::Saturate(at.v));
  if (p.a > 0.00001f) return {p.r / p.a, p.g / p.a, p.b / p.a};
  return Rgb(p);
}

LookRgb Weighted(const LookRgb* levels, const LookLevelWeights& w) {
  LookRgb sum;
  for (int i = 0; i < kLookPyramidLevelCount; ++i) sum = Sum(sum, Scaled(levels[i], w.w[i]));
  return sum;
}

}  // namespace

LookRgb LayerLookPixel(const LayerSource& layer, const KernelTexture* pyramid, LookChainPayload p, Float2 uv,
                       Float2 size, LookRgb incoming) {
  const float width = size.x, height = size.y;
  const LookUv own{uv.x, uv.y};
  LookUv glass = LookGlassUv(p, own, width, height);
  const LookUv drift = LookWeaveDrift(p);
  glass.u += drift.u / width;
  glass.v += drift.v / height;
  const LookUv read = LookCreativeUv(p, glass, width, height);

  auto straightAt = [&](LookUv at) { return StraightLayerSample(layer, {at.u, at.v}); };
  LookRgb colour = Rgb(straightAt(read));
  const float red = LookAberrationRedAmount(p);
  if (red != 0.0f) colour.r = straightAt(LookAberrationUv(read, red)).r;
  const float blue = LookAberrationBlueAmount(p);
  if (blue != 0.0f) colour.b = straightAt(LookAberrationUv(read, blue)).b;

  LookBlurInputs blur;
  blur.creative = colour;
  if (On(p[slot::kCreative]) && (p[slot::kInk] > 0.0f || p[slot::kPlastic] > 0.0f)) {
    const float tx = 1.0f / width, ty = 1.0f / height;
    LookRgb cross = Sum(Sum(Rgb(straightAt({read.u - tx, read.v})), Rgb(straightAt({read.u + tx, read.v}))),
                        Sum(Rgb(straightAt({read.u, read.v - ty})), Rgb(straightAt({read.u, read.v + ty}))));
    blur.creative = Scaled(cross, 0.25f);
  }

  if (pyramid != nullptr && LookPyramidBuilt(p)) {
    LookRgb levels[kLookPyramidLevelCount];
    for (int i = 0; i < kLookPyramidLevelCount; ++i) levels[i] = LevelStraight(pyramid[i], read);
    blur.clarity = levels[0];
    blur.diffusion = Weighted(levels, LookPyramidBlendWeights(p[slot::kDiffusionSize]));
    blur.halation = Weighted(levels, LookPyramidBlendWeights(p[slot::kHalationSize]));
    blur.soften = Weighted(levels, LookPyramidBlendWeights(p[slot::kSoftenRadius]));
    blur.bloom = Weighted(levels, LookPyramidBloomWeights(p[slot::kBloomSize]));
    blur.focus = Weighted(levels, LookPyramidBlendWideWeights(LookFocusBlurSize(p, own, width, height)));
    if (LookStreakActive(p)) {
      const int arms = LookStreakArmCount(p);
      LookRgb streak;
      for (int arm = 0; arm < arms; ++arm) {
        const LookUv axis = LookStreakAxis(p, arm);
        for (int tap = 1; tap <= kLookStreakTapCount; ++tap) {
          const float offset = LookStreakTapOffset(p, width, tap);
          const KernelTexture& level = pyramid[LookStreakTapLevel(p, width, tap)];
          const LookUv step{axis.u * offset / width, axis.v * offset / height};
          const LookRgb ahead = LookStreakSource(p, LevelStraight(level, {read.u + step.u, read.v + step.v}));
          const LookRgb behind =
              LookStreakSource(p, LevelStraight(level, {read.u - step.u, read.v - step.v}));
          streak = Sum(streak, Scaled(Sum(ahead, behind), LookStreakTapWeight(tap)));
        }
      }
      const float total = static_cast<float>(arms) * std::fmax(0.0001f, 2.0f * LookStreakWeightTotal());
      blur.streak = Scaled(streak, 1.0f / total);
    }
  }
  return LookChainCore(p, colour, incoming, own, width, height, blur);
}

}  // namespace shaders::compositor
