// "pictureTubePass": a curved tube face with glow, scanlines, a phosphor mask,
// tint, vignette and flicker; outside the rounded glass the set is black.

#include <cmath>
#include <string>

#include "shaders/compositor/pass_kernel_entries.h"
#include "shaders/compositor/stylised_pass_support.h"

namespace shaders::compositor::detail {
namespace {

using fx::Lerp;
using fx::Max;
using fx::Min;
using fx::Sat;

void ReadStraightAt(const KernelTexture& input, float u, float v, float* rgb) {
  float texel[4];
  SampleLinear(input, u, v, texel);
  StraightRgb(texel, rgb);
}

bool Validate(const KernelArguments& arguments, std::string* error) {
  return ValidateStylisedPass(arguments, "pictureTubePass", error);
}

void Shade(const KernelArguments& arguments, std::uint32_t x, std::uint32_t y) {
  const KernelTexture& input = arguments.textures[0];
  const AnalogTvConstants& k = *KernelConstants<AnalogTvConstants>(arguments, 0);
  const auto slot = [&](int n) { return StylisedSlot(k, n); };
  float in[4];
  ReadPixel(input, x, y, in);
  const float mix = ClampUnit(k.mix);
  const float curve = PercentControl(slot(0)), scanlines = PercentControl(slot(1)),
              glow = PercentControl(slot(2));
  const float mask = PercentControl(slot(3)), flicker = PercentControl(slot(4)),
              fringe = PercentControl(slot(5));
  const float tint = PercentControl(slot(6)), vignette = PercentControl(slot(7));
  const float phase = slot(8);
  if (!(curve + scanlines + glow + mask + flicker + fringe + tint + vignette > 0.0f) || !(mix > 0.0f)) {
    StoreTexel(arguments.textures[1], x, y, in);
    return;
  }
  const float width = static_cast<float>(k.outputSize[0]), height = static_cast<float>(k.outputSize[1]);
  const float aspect = width / height;
  const float u = (static_cast<float>(x) + 0.5f) / Max(width, 1.0f);
  const float v = (static_cast<float>(y) + 0.5f) / Max(height, 1.0f);

  float ru = u, rv = v, glass = 1.0f;
  if (curve > 0.0f) {
    const float nx = 2.0f * u - 1.0f, ny = 2.0f * v - 1.0f;
    const float bulge = (1.0f + 0.22f * curve * (nx * nx + ny * ny)) / (1.0f + 0.22f * curve);
    ru = nx * bulge / 2.0f + 0.5f;
    rv = ny * bulge / 2.0f + 0.5f;
    const float halfSize = 1.0f - 0.075f * curve, radius = 0.38f * curve;
    const float qx = std::fabs(nx) - halfSize + radius, qy = std::fabs(ny) - halfSize + radius;
    const float ox = Max(qx, 0.0f), oy = Max(qy, 0.0f);
    const float distance = std::sqrt(ox * ox + oy * oy) + Min(Max(qx, qy), 0.0f) - radius;
    const float e = 2.2f / Min(width, height);
    glass = 1.0f - fx::Smooth(-e, e, distance);
  }
  float colour[3];
  if (fringe > 0.0f) {
    const float dx = ru - 0.5f, dy = rv - 0.5f;
    const float s = fringe * std::sqrt(dx * aspect * dx * aspect + dy * dy) * 0.08f;
    float rgb[3];
    ReadStraightAt(input, ru - dx * s, rv - dy * s, rgb);
    colour[0] = rgb[0];
    ReadStraightAt(input, ru, rv, rgb);
    colour[1] = rgb[1];
    ReadStraightAt(input, ru + dx * s, rv + dy * s, rgb);
    colour[2] = rgb[2];
  } else if (curve > 0.0f) {
    ReadStraightAt(input, ru, rv, colour);
  } else {
    StraightRgb(in, colour);
  }
  if (glow > 0.0f) {
    const float pu = 1.0f / Max(width, 1.0f), pv = 1.0f / Max(height, 1.0f);
    float blur[3] = {0.0f, 0.0f, 0.0f};
    for (const float reach : {1.6f, 3.2f}) {
      const float weight = reach < 2.0f ? 0.16f : 0.08f;
      const float offsets[4][2] = {{reach, 0.0f}, {-reach, 0.0f}, {0.0f, reach}, {0.0f, -reach}};
      for (const auto& o : offsets) {
        float rgb[3];
        ReadStraightAt(input, ru + o[0] * pu, rv + o[1] * pv, rgb);
        for (int c = 0; c < 3; ++c) blur[c] += rgb[c] * weight;
      }
    }
    for (int c = 0; c < 3; ++c) colour[c] += Max(blur[c] / 0.96f - colour[c], 0.0f) * 1.65f * glow;
  }
  if (scanlines > 0.0f && (y & 1u) != 0) {
    for (float& c : colour) c *= Lerp(1.0f, 0.42f, scanlines);
  }
  if (mask > 0.0f) {
    const std::uint32_t lit = x % 3u;
    for (std::uint32_t c = 0; c < 3; ++c) colour[c] *= Lerp(1.0f, c == lit ? 1.0f : 0.55f, mask);
  }
  if (tint > 0.0f) {
    const float tube[3] = {0.90f, 0.98f, 1.12f};
    for (int c = 0; c < 3; ++c) colour[c] *= Lerp(1.0f, tube[c], tint);
  }
  if (vignette > 0.0f) {
    const float px = (u - 0.5f) * aspect, py = v - 0.5f;
    const float gain = Lerp(1.0f, Sat(1.0f - 0.72f * (px * px + py * py)), 0.8f * vignette);
    for (float& c : colour) c *= gain;
  }
  if (flicker > 0.0f) {
    const float gain =
        1.0f + 0.10f * flicker * std::sin(kTwoPi * 1.7f * phase + 1.15f) +
        0.04f * flicker * (StylisedHash3(static_cast<float>(y), std::floor(24.0f * phase), 3.0f) - 0.5f);
    for (float& c : colour) c *= gain;
  }
  // Outside the glass the pixel is opaque black, whatever the input holds.
  const float a = in[3];
  float treated[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (glass > 0.0f) {
    for (int c = 0; c < 3; ++c) treated[c] = Max(colour[c], 0.0f) * a * glass;
    treated[3] = Lerp(1.0f, a, glass);
  }
  StoreMixed(arguments.textures[1], x, y, in, treated, mix);
}

void Run(const KernelArguments& arguments, const KernelTile& tile) {
  ForEachPixel(arguments, tile, [&](std::uint32_t x, std::uint32_t y) { Shade(arguments, x, y); });
}

}  // namespace

const KernelEntry& PictureTubeEntry(MathMode) {
  static const KernelEntry entry{"pictureTubePass", &Validate, &Run};
  return entry;
}

}  // namespace shaders::compositor::detail
