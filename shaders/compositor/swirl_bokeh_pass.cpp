// "swirlBokehPass": the swirling, cat-eyed out-of-focus highlights of a
// vintage lens, gathered over a golden-angle disc on straight colour.

#include <cmath>
#include <string>

#include "shaders/compositor/pass_kernel_entries.h"
#include "shaders/compositor/stylised_pass_support.h"

namespace shaders::compositor::detail {
namespace {

using fx::Lerp;
using fx::Max;
using fx::Sat;
using fx::Smooth;

// Most sides a polygonal aperture gets; beyond it the disc is round anyway.
constexpr float kMostSides = 64.0f;

// The share of a colour above the threshold: all of it at luma 1 past it.
void Excess(const float* rgb, float threshold, float* out) {
  const float cover = Sat((fx::Luma709(rgb[0], rgb[1], rgb[2]) - threshold) / Max(1.0f - threshold, 0.001f));
  for (int c = 0; c < 3; ++c) out[c] = rgb[c] * cover;
}

void ExcessAt(const KernelTexture& input, float u, float v, float threshold, float* out) {
  float texel[4], rgb[3];
  SampleLinear(input, u, v, texel);
  StraightRgb(texel, rgb);
  Excess(rgb, threshold, out);
}

bool Validate(const KernelArguments& arguments, std::string* error) {
  return ValidateStylisedPass(arguments, "swirlBokehPass", error);
}

void Shade(const KernelArguments& arguments, std::uint32_t x, std::uint32_t y) {
  const KernelTexture& input = arguments.textures[0];
  const AnalogTvConstants& k = *KernelConstants<AnalogTvConstants>(arguments, 0);
  const auto slot = [&](int n) { return StylisedSlot(k, n); };
  float in[4];
  ReadPixel(input, x, y, in);
  const float mix = ClampUnit(k.mix);
  const float size = PercentControl(slot(0));
  if (!(size > 0.0f) || !(mix > 0.0f)) {
    StoreTexel(arguments.textures[1], x, y, in);
    return;
  }
  const float swirl = Sat(slot(1) / 100.0f), threshold = Sat(slot(2) / 100.0f);
  const float shape = slot(3), rotation = slot(4) * (kPi / 180.0f);
  const float direction = fx::Clamp(slot(5) / 100.0f, -1.0f, 1.0f), edge = Sat(slot(6) / 100.0f);
  const float catEye = Sat(slot(7) / 100.0f), rings = Sat(slot(8) / 100.0f), fringe = Sat(slot(9) / 100.0f);
  const float width = static_cast<float>(k.outputSize[0]), height = static_cast<float>(k.outputSize[1]);
  const float aspect = width / height;
  const float u = (static_cast<float>(x) + 0.5f) / Max(width, 1.0f);
  const float v = (static_cast<float>(y) + 0.5f) / Max(height, 1.0f);

  // Where the pixel lies in the frame.
  const float qx = (u - 0.5f) * aspect, qy = v - 0.5f;
  const float rho = std::sqrt(qx * qx + qy * qy);
  const float corner = std::sqrt(aspect * aspect / 4.0f + 0.25f);
  const float rn = rho / Max(corner, 0.001f);
  const float radialX = rho > 0.0001f ? qx / rho : 1.0f, radialY = rho > 0.0001f ? qy / rho : 0.0f;
  const float tangentX = -radialY, tangentY = radialX;

  // The disc's shape here: stretched along the tangent toward the rim.
  const float arc = swirl > 0.001f ? Smooth(1.0f - swirl, Sat(1.35f - swirl), rn) : 0.0f;
  const float stretch = Lerp(1.0f, 3.4f, arc), squeeze = Lerp(1.0f, 0.38f, arc), bow = 1.25f * arc;
  const float shift = 0.85f * catEye * rn;
  const float radius = 0.09f * size;
  const float aa = 1.25f / Max(radius * height, 1.0f);
  const float redScale = 1.0f + 0.18f * fringe, blueScale = Max(1.0f - 0.14f * fringe, 0.55f);
  const bool polygon = shape >= 0.5f;
  const float sides = polygon ? fx::Min(std::floor(shape + 0.5f) + 3.0f, kMostSides) : 0.0f;
  const float sector = polygon ? kTwoPi / sides : 0.0f;
  const float apothem = polygon ? std::cos(kPi / sides) : 1.0f;

  float own[3], ownExcess[3];
  StraightRgb(in, own);
  Excess(own, threshold, ownExcess);
  float sum[3] = {0.0f, 0.0f, 0.0f}, total = 0.0f;
  for (int i = 0; i <= 32; ++i) {
    const float r = std::sqrt(static_cast<float>(i) / 32.0f);
    const float angle = static_cast<float>(i) * 2.39996323f;
    const float tx = r * std::cos(angle), ty = r * std::sin(angle);
    float limit = 1.0f;
    if (polygon) {
      const float a = angle + rotation;
      const float w = a - sector * std::floor(a / sector + 0.5f);
      limit = apothem / Max(std::cos(w), 0.05f);
    }
    float maskValue = Sat((limit - r) / aa);
    if (shift > 0.001f) {
      const float ex = tx - shift;
      maskValue *= Sat((1.0f - std::sqrt(ex * ex + ty * ty)) / aa);
    }
    const float rim = Lerp(1.0f, Lerp(0.72f, 1.45f, Smooth(0.58f, 1.0f, Sat(r / Max(limit, 0.001f)))), edge);
    const float onion =
        Lerp(1.0f, 0.35f + 0.65f * (0.5f + 0.5f * std::cos(kTwoPi * r * (3.0f + 7.0f * rings))), rings);
    const float weight = maskValue * rim * onion;
    if (!(weight > 0.0f)) continue;
    const float along = ty;
    const float lx = tx * squeeze + 0.75f * along * along * bow;
    const float ly = along * stretch + along * direction * arc * 0.95f;
    const float ox = (radialX * lx + tangentX * ly) * radius / aspect;
    const float oy = (radialY * lx + tangentY * ly) * radius;
    float excess[3];
    if (fringe > 0.001f) {
      float channel[3];
      ExcessAt(input, u + ox * redScale, v + oy * redScale, threshold, channel);
      excess[0] = channel[0];
      ExcessAt(input, u + ox, v + oy, threshold, channel);
      excess[1] = channel[1];
      ExcessAt(input, u + ox * blueScale, v + oy * blueScale, threshold, channel);
      excess[2] = channel[2];
    } else {
      ExcessAt(input, u + ox, v + oy, threshold, excess);
    }
    for (int c = 0; c < 3; ++c) sum[c] += excess[c] * weight;
    total += weight;
  }
  const float a = in[3];
  float treated[4];
  for (int c = 0; c < 3; ++c) treated[c] = (own[c] - ownExcess[c] + sum[c] / Max(total, 0.0001f)) * a;
  treated[3] = a;
  float out[4];
  for (int c = 0; c < 4; ++c) out[c] = Lerp(in[c], treated[c], mix);
  StoreTexel(arguments.textures[1], x, y, out);
}

void Run(const KernelArguments& arguments, const KernelTile& tile) {
  ForEachPixel(arguments, tile, [&](std::uint32_t x, std::uint32_t y) { Shade(arguments, x, y); });
}

}  // namespace

const KernelEntry& SwirlBokehEntry(MathMode) {
  static const KernelEntry entry{"swirlBokehPass", &Validate, &Run};
  return entry;
}

}  // namespace shaders::compositor::detail
