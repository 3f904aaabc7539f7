// "analogTvPass": the picture carried through a composite video signal and an
// analog set. The raster, band limits and decoder artefacts work on
// display-encoded values; the tube stage on linear light.

#include <cmath>
#include <string>

#include "shaders/compositor/pass_kernel_entries.h"
#include "shaders/compositor/stylised_pass_support.h"

namespace shaders::compositor::detail {
namespace {

using fx::Frac;
using fx::Lerp;
using fx::Max;
using fx::Min;
using fx::Sat;
using fx::Smooth;

struct TvSystem {
  std::uint32_t code;  // 0 NTSC, 1 PAL, 2 SECAM
  float lines, samples, fieldRate;
};

struct Yc {
  float y, c1, c2;
};

// sRGB-encoded straight colour to (Y, C1, C2) of the system.
Yc Encode(std::uint32_t system, const float* linear) {
  const float r = fx::SrgbEncode(linear[0]), g = fx::SrgbEncode(linear[1]), b = fx::SrgbEncode(linear[2]);
  const float y = 0.299f * r + 0.587f * g + 0.114f * b;
  if (system == 0) {
    return {y, 0.595716f * r - 0.274453f * g - 0.321263f * b, 0.211456f * r - 0.522591f * g + 0.311135f * b};
  }
  return {y, -0.14713f * r - 0.28886f * g + 0.436f * b, 0.615f * r - 0.51499f * g - 0.10001f * b};
}

// (Y, C1, C2) back to linear light.
void Decode(std::uint32_t system, const Yc& s, float* linear) {
  float rgb[3];
  if (system == 0) {
    rgb[0] = s.y + 0.9563f * s.c1 + 0.6210f * s.c2;
    rgb[1] = s.y - 0.2721f * s.c1 - 0.6474f * s.c2;
    rgb[2] = s.y - 1.1070f * s.c1 + 1.7046f * s.c2;
  } else {
    rgb[0] = s.y + 1.13983f * s.c2;
    rgb[1] = s.y - 0.39465f * s.c1 - 0.58060f * s.c2;
    rgb[2] = s.y + 2.03211f * s.c1;
  }
  for (int i = 0; i < 3; ++i) linear[i] = fx::SrgbDecode(rgb[i]);
}

// The encoding of the straight colour read (wrapped) at (u, v), and its
// saturated alpha.
Yc ReadSignal(const KernelTexture& input, std::uint32_t system, float u, float v, float* alpha) {
  float texel[4], rgb[3];
  ReadWrapped(input, u, v, texel);
  StraightRgb(texel, rgb);
  *alpha = Sat(texel[3]);
  return Encode(system, rgb);
}

// A line filtered by `taps` taps around u, `spacing` signal samples apart,
// with one Gaussian weight set per component; each tap's weight is scaled by
// its alpha, so a transparent neighbour abstains.
Yc FilterLine(const KernelTexture& input, const TvSystem& s, float u, float v, int taps, float spacing,
              const float* sigma) {
  float sum[3] = {0.0f, 0.0f, 0.0f}, weight[3] = {0.0f, 0.0f, 0.0f};
  const int half = taps / 2;
  for (int k = 0; k < taps; ++k) {
    const float offset = static_cast<float>(k - half) * spacing;
    float alpha;
    const Yc tap = ReadSignal(input, s.code, u + offset / s.samples, v, &alpha);
    const float values[3] = {tap.y, tap.c1, tap.c2};
    for (int c = 0; c < 3; ++c) {
      const float z = offset / Max(sigma[c], 0.001f);
      const float w = std::exp(-0.5f * z * z) * alpha;
      sum[c] += values[c] * w;
      weight[c] += w;
    }
  }
  float out[3];
  for (int c = 0; c < 3; ++c) out[c] = weight[c] > 0.00001f ? sum[c] / weight[c] : 0.0f;
  return {out[0], out[1], out[2]};
}

void Rotate(float* c1, float* c2, float theta) {
  const float cs = std::cos(theta), sn = std::sin(theta);
  const float a = *c1, b = *c2;
  *c1 = a * cs - b * sn;
  *c2 = a * sn + b * cs;
}

// What the signal stage needs of the raster and the controls.
struct SignalFaults {
  float l2, bleed, drift, ghost, dotCrawl, snow, band, tracking, phase;
  float line, field, frame, pu, pv;
};

// The signal stage: the line is encoded, band-limited, decoded with the
// system's artefacts and the weak signal's faults, and decoded back to
// linear light into `colour` (which holds the centre read's straight colour).
void SignalStage(const KernelTexture& input, const TvSystem& s, const SignalFaults& f, float* colour) {
  const float l2 = f.l2, bleed = f.bleed, drift = f.drift, ghost = f.ghost, dotCrawl = f.dotCrawl;
  const float snow = f.snow, band = f.band, tracking = f.tracking, phase = f.phase;
  const float line = f.line, field = f.field, frame = f.frame, pu = f.pu, pv = f.pv;
  const float sigma[3] = {1.4f * l2, (s.code == 0 ? 16.0f : 14.0f) * bleed + 6.0f * l2,
                          s.code == 0 ? 32.0f * bleed + 10.0f * l2 : 14.0f * bleed + 6.0f * l2};
  const float widest = Max(sigma[0], Max(sigma[1], sigma[2]));
  const bool filtered = widest > 0.001f;
  if (filtered || drift > 0.0f || ghost > 0.0f || dotCrawl > 0.0f || snow > 0.0f || band > 0.0f) {
    const float spacing = widest / 2.0f;
    Yc own = filtered ? FilterLine(input, s, pu, pv, 9, spacing, sigma) : Encode(s.code, colour);
    Yc yc = own;
    const bool readAbove = s.code != 0 && (filtered || drift > 0.0f);
    Yc above{0.0f, 0.0f, 0.0f};
    if (readAbove) {
      const float va = pv - 1.0f / s.lines;
      if (filtered) {
        above = FilterLine(input, s, pu, va, 5, 2.0f * spacing, sigma);
      } else {
        float ignored;
        above = ReadSignal(input, s.code, pu, va, &ignored);
      }
    }
    const float linePhase = StylisedParity(line + field);
    const float sign = linePhase == 0.0f ? 1.0f : -1.0f;
    if (drift > 0.0f) {
      const float w = StylisedSmoothNoise(0.7f * phase + 0.004f * line, 11.0f);
      if (s.code == 0) {
        Rotate(&yc.c1, &yc.c2, drift * (0.25f + 0.55f * Sat(yc.y)) * (0.6f + 0.8f * w));
      } else if (s.code == 1) {
        const float theta = drift * (0.30f + 0.65f * w);
        Yc other = above;
        Rotate(&yc.c1, &yc.c2, theta * sign);
        Rotate(&other.c1, &other.c2, -theta * sign);
        const float gain = 1.0f + 0.45f * drift * sign;
        yc.c1 = (yc.c1 + other.c1) * 0.5f * gain;
        yc.c2 = (yc.c2 + other.c2) * 0.5f * gain;
      } else {
        const float gain =
            1.0f + 1.6f * drift * (StylisedSmoothNoise(0.5f * phase + 0.011f * line, 23.0f) - 0.5f);
        if (linePhase == 0.0f) {
          yc.c1 *= gain;
          yc.c2 = above.c2;
        } else {
          yc.c2 *= gain;
          yc.c1 = above.c1;
        }
      }
    } else if (readAbove) {
      if (s.code == 1) {
        yc.c1 = (yc.c1 + above.c1) * 0.5f;
        yc.c2 = (yc.c2 + above.c2) * 0.5f;
      } else if (linePhase == 0.0f) {
        yc.c2 = above.c2;
      } else {
        yc.c1 = above.c1;
      }
    }
    if (s.code == 2 && readAbove) {
      yc.c1 = Lerp(yc.c1, (own.c1 + above.c1) * 0.5f, 0.35f);
      yc.c2 = Lerp(yc.c2, (own.c2 + above.c2) * 0.5f, 0.35f);
    }
    if (ghost > 0.0f) {
      const float e = 0.016f + 0.10f * ghost;
      float a1, a2;
      const Yc echo1 = ReadSignal(input, s.code, pu - e, pv, &a1);
      const Yc echo2 = ReadSignal(input, s.code, pu - 1.9f * e, pv, &a2);
      const float g1 = 0.70f * ghost * a1, g2 = 0.28f * ghost * a2;
      const float norm = 1.0f + g1 + g2;
      yc.y = (yc.y + g1 * echo1.y + g2 * echo2.y) / norm;
      yc.c1 = (yc.c1 + g1 * echo1.c1 + g2 * echo2.c1) / norm;
      yc.c2 = (yc.c2 + g1 * echo1.c2 + g2 * echo2.c2) / norm;
    }
    if (dotCrawl > 0.0f) {
      const float perSample = s.code == 0 ? 188.4f : 231.3f;
      const float perLine = s.code == 0 ? 0.5f : s.code == 1 ? 0.7516f : 0.5f;
      const float perField = s.code == 0 ? 0.75f : s.code == 1 ? 0.625f : 0.5f;
      const float subcarrier = pu * perSample + line * perLine + field * perField;
      const float strength = s.code == 2 ? 0.075f : 0.17f;
      float ignored;
      const float right = ReadSignal(input, s.code, pu + 1.0f / s.samples, pv, &ignored).y;
      const float below = ReadSignal(input, s.code, pu, pv + 1.0f / s.lines, &ignored).y;
      const float detail = Sat(3.0f * (std::fabs(yc.y - right) + std::fabs(yc.y - below)) +
                               1.6f * std::sqrt(yc.c1 * yc.c1 + yc.c2 * yc.c2));
      yc.y += dotCrawl * strength * detail * std::sin(kTwoPi * Frac(subcarrier));
    }
    if (band > 0.0f) {
      const float a = band * tracking;
      const float noise = StylisedHash3(std::floor(pu * s.samples), line, frame + 61.0f) - 0.5f;
      yc.y = Lerp(yc.y, 0.45f * yc.y + 0.28f + 0.55f * noise, a);
      yc.c1 *= 1.0f - 0.92f * a;
      yc.c2 *= 1.0f - 0.92f * a;
    }
    if (snow > 0.0f) {
      const float sx = pu * s.samples, cell = std::floor(sx);
      float t = sx - cell;
      t = t * t * (3.0f - 2.0f * t);
      const float n0 = StylisedHash3(cell, line, field) + StylisedHash3(cell, line, field + 173.0f);
      const float n1 =
          StylisedHash3(cell + 1.0f, line, field) + StylisedHash3(cell + 1.0f, line, field + 173.0f);
      const float n = Lerp(n0, n1, t) - 1.0f;
      yc.y = Lerp(yc.y, 0.5f, 0.65f * snow * snow) + n * snow * (0.28f + 0.72f * snow);
      yc.c1 *= 1.0f - 0.55f * snow;
      yc.c2 *= 1.0f - 0.55f * snow;
    }
    yc.c1 *= 1.0f - 0.80f * l2;
    yc.c2 *= 1.0f - 0.80f * l2;
    Decode(s.code, yc, colour);
  }
}

bool Validate(const KernelArguments& arguments, std::string* error) {
  return ValidateStylisedPass(arguments, "analogTvPass", error);
}

void Shade(const KernelArguments& arguments, std::uint32_t x, std::uint32_t y) {
  const KernelTexture& input = arguments.textures[0];
  const AnalogTvConstants& k = *KernelConstants<AnalogTvConstants>(arguments, 0);
  const auto slot = [&](int n) { return StylisedSlot(k, n); };
  float in[4];
  ReadPixel(input, x, y, in);
  const float mix = ClampUnit(k.mix);
  const float signal = PercentControl(slot(1)), snowControl = PercentControl(slot(2));
  const float bleed = PercentControl(slot(3)), dotCrawl = PercentControl(slot(4));
  const float scanlines = PercentControl(slot(5)), interlace = PercentControl(slot(6));
  const float syncTear = PercentControl(slot(7)), roll = SignedControl(slot(8));
  const float ghosting = PercentControl(slot(9)), tracking = PercentControl(slot(10));
  const float colorDrift = PercentControl(slot(11)), geometry = PercentControl(slot(12));
  const float bloom = PercentControl(slot(13)), vignette = PercentControl(slot(14));
  const float phase = slot(15);
  const float activity = (1.0f - signal) + snowControl + bleed + dotCrawl + scanlines + interlace + syncTear +
                         std::fabs(roll) + ghosting + tracking + colorDrift + geometry + bloom + vignette;
  if (!(activity > 0.0f) || !(mix > 0.0f)) {
    StoreTexel(arguments.textures[1], x, y, in);
    return;
  }
  // Signal is the master control: a weak signal brings the faults in.
  const float loss = 1.0f - signal, l2 = loss * loss;
  const float snow = Sat(snowControl + 0.85f * l2), ghost = Sat(ghosting + 0.70f * l2);
  const float tear = Sat(syncTear + 0.75f * l2), drift = Sat(colorDrift + 0.45f * l2);

  TvSystem s;
  s.code = fx::SlotIndex(slot(0), 2);
  s.lines = s.code == 0 ? 486.0f : 576.0f;
  s.samples = s.code == 0 ? 720.0f : 702.0f;
  s.fieldRate = s.code == 0 ? 59.94f : 50.0f;
  float field = std::floor(phase * s.fieldRate);
  field -= 4096.0f * std::floor(field / 4096.0f);
  const float fieldParity = StylisedParity(field), frame = std::floor(field / 2.0f);

  const float width = static_cast<float>(k.outputSize[0]), height = static_cast<float>(k.outputSize[1]);
  const float aspect = width / height;
  const float u = (static_cast<float>(x) + 0.5f) / Max(width, 1.0f);
  const float v = (static_cast<float>(y) + 0.5f) / Max(height, 1.0f);

  // The tube face's geometry, scaled so its corner lands on the source corner.
  float su = u, sv = v;
  if (geometry > 0.0f) {
    const auto warp = [&](float ox, float oy, float* wx, float* wy) {
      const float r2 = ox * ox + oy * oy;
      const float radial = 1.0f + 0.30f * geometry * r2 + 0.105f * geometry * r2 * r2;
      *wx = ox * radial + ox * std::fabs(oy) * 0.10f * geometry;
      *wy = oy * radial + oy * std::fabs(ox) * 0.10f * geometry;
    };
    float wx, wy, cx, cy;
    warp((u - 0.5f) * aspect, v - 0.5f, &wx, &wy);
    warp(aspect / 2.0f, 0.5f, &cx, &cy);
    const float overscan = Max(Max(cx / (aspect / 2.0f), cy / 0.5f), 0.0001f);
    su = 0.5f + wx / overscan / aspect;
    sv = 0.5f + wy / overscan;
  }
  const float line = std::floor(sv * s.lines);

  // Source displacements.
  float pu = su, pv = sv, rollBar = 0.0f, band = 0.0f, dim = 1.0f;
  if (roll != 0.0f) {
    pv = sv - Frac(phase * roll * 1.2f);
    const float f = Frac(pv);
    const float d = Min(f, 1.0f - f);
    const float h = 0.016f + 0.024f * std::fabs(roll);
    rollBar = 1.0f - Smooth(0.45f * h, h, d);
    pu += rollBar * 0.07f * (StylisedHash3(line, frame, 3.0f) - 0.5f);
  }
  if (tear > 0.0f) {
    const float topWeight = 0.010f + 0.085f * std::exp(-line / (0.10f * s.lines));
    const float wobble =
        2.0f * (StylisedSmoothNoise(0.7f * std::floor(line / 3.0f) + 1.37f * frame, 7.0f) - 0.5f) +
        0.35f * (StylisedHash3(line, frame, 19.0f) - 0.5f);
    pu += tear * topWeight * wobble;
  }
  if (tracking > 0.0f) {
    const float centre = Frac(0.80f - 0.035f * phase);
    const float h = 0.014f + 0.075f * tracking;
    band = 1.0f - Smooth(0.45f * h, h, std::fabs(Frac(sv - centre + 0.5f) - 0.5f));
    pu += band * tracking * 0.09f * (StylisedHash3(line, frame, 41.0f) - 0.5f);
  }
  if (interlace > 0.0f && StylisedParity(line) != fieldParity) {
    pv += 1.15f * interlace / s.lines;
    dim = 1.0f - 0.48f * interlace;
  }

  float centreTexel[4], colour[3];
  ReadWrapped(input, pu, pv, centreTexel);
  const float alpha = Sat(centreTexel[3]);
  StraightRgb(centreTexel, colour);

  SignalStage(input, s,
              {l2, bleed, drift, ghost, dotCrawl, snow, band, tracking, phase, line, field, frame, pu, pv},
              colour);

  // The tube.
  if (bloom > 0.0f) {
    const float reach = 0.005f + 0.018f * bloom;
    float light[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 6; ++i) {
      const float angle = (static_cast<float>(i) + 0.5f) * (kPi / 3.0f);
      float texel[4], rgb[3];
      ReadWrapped(input, pu + std::cos(angle) * (1.8f / aspect) * reach, pv + std::sin(angle) * reach, texel);
      StraightRgb(texel, rgb);
      const float share = Max(fx::Luma709(rgb[0], rgb[1], rgb[2]) - 0.55f, 0.0f) * Sat(texel[3]);
      for (int c = 0; c < 3; ++c) light[c] += rgb[c] * share;
    }
    const float tintOf[3] = {1.0f, 0.97f, 0.90f};
    for (int c = 0; c < 3; ++c) colour[c] += light[c] * 0.70f * bloom / 6.0f * tintOf[c];
  }
  if (scanlines > 0.0f) {
    const float visible = Smooth(0.80f, 1.85f, height / s.lines);
    const float wave = std::sin(kPi * Frac(sv * s.lines));
    const float profile = wave * wave;
    const float depth = 0.92f * scanlines * visible;
    const float gain = (1.0f - depth * (1.0f - profile)) / (1.0f - 0.35f * depth);
    for (float& c : colour) c *= gain;
  }
  const float shade = dim * (1.0f - 0.92f * rollBar);
  for (float& c : colour) c *= shade;
  if (vignette > 0.0f) {
    const float qx = 2.0f * std::fabs(su - 0.5f), qy = 2.0f * std::fabs(sv - 0.5f);
    const float r = std::sqrt(std::sqrt(qx * qx * qx * qx + qy * qy * qy * qy));
    const float gain = 1.0f - 0.85f * vignette * Smooth(0.55f, 1.35f, r);
    for (float& c : colour) c *= gain;
  }
  const float treated[4] = {Max(colour[0], 0.0f) * alpha, Max(colour[1], 0.0f) * alpha,
                            Max(colour[2], 0.0f) * alpha, alpha};
  StoreMixed(arguments.textures[1], x, y, in, treated, mix);
}

void Run(const KernelArguments& arguments, const KernelTile& tile) {
  ForEachPixel(arguments, tile, [&](std::uint32_t x, std::uint32_t y) { Shade(arguments, x, y); });
}

}  // namespace

const KernelEntry& AnalogTvEntry(MathMode) {
  static const KernelEntry entry{"analogTvPass", &Validate, &Run};
  return entry;
}

}  // namespace shaders::compositor::detail
