// "chromaticZoomPass": a radial zoom blur with colour fringing, then vibrance
// and grain, on straight colour.

#include <cmath>
#include <string>

#include "shaders/compositor/pass_kernel_entries.h"
#include "shaders/compositor/stylised_pass_support.h"

namespace shaders::compositor::detail {
namespace {

using fx::Lerp;
using fx::Max;
using fx::Sat;

bool Validate(const KernelArguments& arguments, std::string* error) {
  return ValidateStylisedPass(arguments, "chromaticZoomPass", error);
}

void Shade(const KernelArguments& arguments, std::uint32_t x, std::uint32_t y) {
  const KernelTexture& input = arguments.textures[0];
  const AnalogTvConstants& k = *KernelConstants<AnalogTvConstants>(arguments, 0);
  const auto slot = [&](int n) { return StylisedSlot(k, n); };
  float in[4];
  ReadPixel(input, x, y, in);
  const float mix = ClampUnit(k.mix);
  const float amount = PercentControl(slot(0)), fringe = PercentControl(slot(1));
  const float softness = PercentControl(slot(5)), grain = PercentControl(slot(6));
  const float vibrance = PercentControl(slot(7));
  if (!(amount + fringe + softness + grain + vibrance > 0.0f) || !(mix > 0.0f)) {
    StoreTexel(arguments.textures[1], x, y, in);
    return;
  }
  const float centreX = Sat(slot(2) / 100.0f), centreY = Sat(slot(3) / 100.0f);
  const float power = Sat(slot(4) / 100.0f), phase = slot(8);
  const float width = static_cast<float>(k.outputSize[0]), height = static_cast<float>(k.outputSize[1]);
  const float aspect = width / height;
  const float u = (static_cast<float>(x) + 0.5f) / Max(width, 1.0f);
  const float v = (static_cast<float>(y) + 0.5f) / Max(height, 1.0f);

  float colour[3];
  StraightRgb(in, colour);
  if (amount + fringe + softness > 0.0f) {
    const float rayX = u - centreX, rayY = v - centreY;
    const float ax = rayX * aspect, ay = rayY;
    const float length = std::sqrt(ax * ax + ay * ay);
    const float dx = length > 0.00001f ? ax / length : 0.0f, dy = length > 0.00001f ? ay / length : 0.0f;
    const float px = -dy, py = dx;
    const float reach = 0.42f * amount + 0.045f * fringe + 0.06f * softness;
    const float exponent = Lerp(1.0f, 3.0f, power);
    const float scales[3] = {Lerp(1.0f, 0.62f, fringe), 1.0f, Lerp(1.0f, 1.38f, fringe)};
    float sum[3] = {0.0f, 0.0f, 0.0f}, total = 0.0f;
    for (int tap = 0; tap < 16; ++tap) {
      const float t = std::pow(static_cast<float>(tap) / 15.0f, exponent);
      const float weight = softness > 0.0f ? Lerp(1.0f, 0.5f + 0.5f * std::cos(kPi * t), softness) : 1.0f;
      float sideX = 0.0f, sideY = 0.0f;
      if (softness > 0.0f && length > 0.00001f) {
        const float pixels = (tap % 2 == 1 ? 2.0f : -2.0f) * t * softness;
        sideX = px * pixels / height / aspect;
        sideY = py * pixels / height;
      }
      float rgb[3];
      for (int c = 0; c < (fringe > 0.0f ? 3 : 1); ++c) {
        const float scale = fringe > 0.0f ? scales[c] : 1.0f;
        const float pull = Max(0.0f, 1.0f - t * reach * scale);
        float texel[4], straight[3];
        SampleLinear(input, centreX + rayX * pull + sideX, centreY + rayY * pull + sideY, texel);
        StraightRgb(texel, straight);
        if (fringe > 0.0f) {
          rgb[c] = straight[c];
        } else {
          rgb[0] = straight[0], rgb[1] = straight[1], rgb[2] = straight[2];
        }
      }
      for (int c = 0; c < 3; ++c) sum[c] += rgb[c] * weight;
      total += weight;
    }
    for (int c = 0; c < 3; ++c) colour[c] = sum[c] / total;
  }
  if (vibrance > 0.0f) {
    const float luma = fx::Luma709(colour[0], colour[1], colour[2]);
    const float d[3] = {colour[0] - luma, colour[1] - luma, colour[2] - luma};
    const float spread = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float boost = vibrance * (0.28f + 0.95f * Sat(1.0f - spread));
    for (int c = 0; c < 3; ++c) colour[c] = Max(luma + d[c] * (1.0f + boost), 0.0f);
  }
  if (grain > 0.0f) {
    const float fx0 = static_cast<float>(x), fy0 = static_cast<float>(y), frame = std::floor(24.0f * phase);
    const float n = StylisedHash3(fx0, fy0, frame) - 0.5f;
    const float c1 = StylisedHash3(fx0, fy0, frame + 17.0f) - 0.5f;
    const float c2 = StylisedHash3(fx0, fy0, frame + 41.0f) - 0.5f;
    const float luma = fx::Luma709(colour[0], colour[1], colour[2]);
    const float amp = 0.14f * grain * Lerp(0.35f, 1.0f, Sat(1.0f - std::fabs(2.0f * luma - 1.0f)));
    const float tint[3] = {c1, c2, -(c1 + c2) / 2.0f};
    for (int c = 0; c < 3; ++c) colour[c] = Max(colour[c] + n * amp + tint[c] * 0.35f * amp, 0.0f);
  }
  const float a = in[3];
  const float treated[4] = {colour[0] * a, colour[1] * a, colour[2] * a, a};
  StoreMixed(arguments.textures[1], x, y, in, treated, mix);
}

void Run(const KernelArguments& arguments, const KernelTile& tile) {
  ForEachPixel(arguments, tile, [&](std::uint32_t x, std::uint32_t y) { Shade(arguments, x, y); });
}

}  // namespace

const KernelEntry& ChromaticZoomEntry(MathMode) {
  static const KernelEntry entry{"chromaticZoomPass", &Validate, &Run};
  return entry;
}

}  // namespace shaders::compositor::detail
