// "receiverPass": a tuner's and a tape deck's timing faults on straight
// linear colour. The Receiver's lines are the output rows.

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

constexpr float kActiveLine = 52.6f;         // microseconds
constexpr float kSubcarrierPeriod = 0.279f;  // microseconds

// Turns the colour's difference from its Rec. 601 luma about the grey axis
// by `angle` (Rodrigues' rotation).
void SpinChroma(float* rgb, float angle) {
  const float luma = 0.299f * rgb[0] + 0.587f * rgb[1] + 0.114f * rgb[2];
  const float d[3] = {rgb[0] - luma, rgb[1] - luma, rgb[2] - luma};
  const float k = 0.57735026919f;
  const float cs = std::cos(angle), sn = std::sin(angle);
  const float cross[3] = {k * (d[1] - d[2]), k * (d[2] - d[0]), k * (d[0] - d[1])};
  const float along = k * (d[0] + d[1] + d[2]) * (1.0f - cs);
  for (int i = 0; i < 3; ++i) rgb[i] = luma + d[i] * cs + cross[i] * sn + k * along;
}

inline float Sign(float v) { return v < 0.0f ? -1.0f : 1.0f; }

bool Validate(const KernelArguments& arguments, std::string* error) {
  return ValidateStylisedPass(arguments, "receiverPass", error);
}

void Shade(const KernelArguments& arguments, std::uint32_t x, std::uint32_t y) {
  const KernelTexture& input = arguments.textures[0];
  const AnalogTvConstants& k = *KernelConstants<AnalogTvConstants>(arguments, 0);
  const auto slot = [&](int n) { return StylisedSlot(k, n); };
  float in[4];
  ReadPixel(input, x, y, in);
  const float mix = ClampUnit(k.mix);
  const float signal = PercentControl(slot(0)), vHold = SignedControl(slot(1)),
              hHold = SignedControl(slot(2));
  const float blackLevel = PercentControl(slot(4)), ghost = SignedControl(slot(5)),
              hum = PercentControl(slot(7));
  const float headSwitch = ClampKeepNan(slot(9), 0.0f, 8.0f), jitter = ClampKeepNan(slot(10), 0.0f, 3.0f);
  const float crinkle = PercentControl(slot(11)), headClog = PercentControl(slot(12));
  const float tracking = PercentControl(slot(13)), dropouts = PercentControl(slot(15));
  const float searchRaw = std::round(slot(14)) - 1.0f;
  const float searchBars = searchRaw != searchRaw ? searchRaw : Max(searchRaw, 0.0f);
  const float activity = (1.0f - signal) + std::fabs(vHold) + std::fabs(hHold) + blackLevel +
                         std::fabs(ghost) + hum + headSwitch + jitter + crinkle + headClog + tracking +
                         searchBars + dropouts;
  if (!(activity > 0.0f) || !(mix > 0.0f)) {
    StoreTexel(arguments.textures[1], x, y, in);
    return;
  }
  const float lockSpeed = Sat(slot(3) / 100.0f);
  const float ghostDelay = fx::Clamp(slot(6), 0.2f, 12.0f);
  const bool captions = slot(8) > 0.5f, dropoutFix = slot(16) > 0.5f;
  const float phase = slot(17);

  const float width = static_cast<float>(k.outputSize[0]), height = static_cast<float>(k.outputSize[1]);
  const float uOut = (static_cast<float>(x) + 0.5f) / Max(width, 1.0f);
  const float v = (static_cast<float>(y) + 0.5f) / Max(height, 1.0f);
  const float scanline = static_cast<float>(y);

  // Vertical hold: past +-18 the picture rolls.
  const float unlockV = Sat((std::fabs(vHold) - 0.18f) / 0.82f);
  const float roll = Sign(vHold) * unlockV * 1.15f * phase;
  const float sourceV = Frac(v - roll);
  // Horizontal hold: a slide while locked, a walk once lost.
  const float unlockH = Sat((std::fabs(hHold) - 0.22f) / 0.78f);
  const float slide = hHold * (1.0f - unlockH) * 0.04f;
  const float walk = Sign(hHold) * unlockH * (0.008f * scanline + 0.35f * phase);
  float u = Frac(uOut - slide - walk);
  // Head switching: a hook at the bottom and a flag at the top.
  const float shift = headSwitch / kActiveLine;
  const float flag = std::exp(-v / Max(Lerp(0.28f, 0.035f, lockSpeed), 0.001f)) * shift;
  u = Frac(u - Smooth(0.965f, 0.995f, v) * shift - flag);
  // Jitter: slow wander while the lock is slow, line noise once it is fast.
  const float wander =
      (StylisedSmoothNoise(2.0f * phase + 0.01f * scanline, 3.0f) - 0.5f) * (1.0f - lockSpeed) * 1.4f;
  const float lineNoise =
      (StylisedHash3(scanline, std::floor(24.0f * phase), 9.0f) - 0.5f) * lockSpeed * 0.65f;
  u = Frac(u - (jitter / kActiveLine) * (wander + lineNoise));
  // Hum.
  const float wave = std::sin(kTwoPi * (v + 0.07f * phase));
  u = Frac(u - 0.012f * hum * wave);
  // Signal breakup.
  const float loss = 1.0f - signal, l2 = loss * loss;
  u = Frac(u - l2 * (0.15f + 0.55f * lockSpeed) *
                   (StylisedHash3(scanline, std::floor(8.0f * phase), 17.0f) - 0.5f));
  // Crinkle: bands of the tape that wrinkle.
  const float crinkleBand = std::floor(18.0f * v);
  const float crinkleOn = StylisedHash3(crinkleBand, std::floor(3.0f * phase), 21.0f) >= 0.62f ? 1.0f : 0.0f;
  u = Frac(u -
           crinkle * crinkleOn * (StylisedHash3(crinkleBand, 4.0f, std::floor(5.0f * phase)) - 0.5f) * 0.08f);
  // Head clog: whole odd fields lose the picture.
  const float field = std::floor(59.94f * phase);
  const bool clogged = StylisedParity(field) == 1.0f && headClog >= 0.001f &&
                       StylisedHash3(std::floor(field / 2.0f), 2.0f, 41.0f) <= headClog;
  if (clogged) u = Frac(u + (StylisedHash3(field, scanline, 44.0f) - 0.5f) * 0.5f);
  // Search: the picture breaks into bars.
  const float bars = Max(searchBars, 1.0f);
  if (searchBars > 0.0f) {
    u = Frac(u - (StylisedHash3(std::floor(v * bars), std::floor(6.0f * phase), 33.0f) - 0.5f) * 0.35f);
  }

  float texel[4], colour[3];
  ReadWrapped(input, u, sourceV, texel);
  const float alpha = Sat(texel[3]);
  StraightRgb(texel, colour);
  for (float& c : colour) c = Max(c + 0.16f * blackLevel, 0.0f);
  for (float& c : colour) c = Max(c * (1.0f + 0.28f * hum * wave), 0.0f);

  // Colour killer: a weak signal goes grey, flickering on and off per line.
  float keep = Smooth(0.08f, 0.50f, signal);
  const float killer = Smooth(0.12f, 0.28f, signal) * (1.0f - Smooth(0.28f, 0.48f, signal));
  if (StylisedHash3(std::floor(12.0f * phase), scanline, 51.0f) > 0.55f) keep = Sat(keep - 0.85f * killer);
  const float luma = fx::Luma709(colour[0], colour[1], colour[2]);
  for (float& c : colour) c = Lerp(luma, c, keep);

  if (unlockH > 0.001f) {
    SpinChroma(colour, unlockH * walk * kTwoPi);
    for (float& c : colour) c = Max(c, 0.0f);
  }
  if (std::fabs(ghost) > 0.001f) {
    float echoTexel[4], echo[3];
    ReadWrapped(input, Frac(u - ghostDelay / kActiveLine), sourceV, echoTexel);
    StraightRgb(echoTexel, echo);
    SpinChroma(echo, ghostDelay / kSubcarrierPeriod * kTwoPi);
    if (ghost < 0.0f) {
      for (float& c : echo) c = Lerp(c, 1.0f - c, 0.85f);
    }
    for (int i = 0; i < 3; ++i) colour[i] = Lerp(colour[i], echo[i], 0.65f * std::fabs(ghost));
  }
  // Snow.
  const float snowAmount = clogged ? 1.0f : l2 + 0.85f * crinkle * crinkleOn;
  const float grey = StylisedHash3(std::floor(uOut * width), scanline, std::floor(30.0f * phase));
  for (float& c : colour) c = Lerp(c, grey, Sat(snowAmount));
  // Vertical blanking at the roll seam, with the caption line in it.
  {
    const float seam = std::fabs(v - Frac(roll));
    const float dist = Min(seam, 1.0f - seam);
    const float bar = (1.0f - Smooth(0.030f, 0.046f, dist)) * Smooth(0.05f, 0.25f, unlockV);
    float blank = (0.02f + 0.55f * blackLevel) * Smooth(0.0f, 0.012f, dist);
    if (captions && bar > 0.6f) {
      blank = Lerp(blank, 0.85f,
                   0.9f * fx::Step(0.55f, Frac(28.0f * uOut)) * fx::Step(0.35f, Frac(40.0f * dist)));
    }
    for (float& c : colour) c = Lerp(c, blank, bar);
  }
  if (unlockH >= 0.2f) {
    const float e = Min(u, 1.0f - u);
    for (float& c : colour) c = Lerp(c, 0.02f + 0.45f * blackLevel, 1.0f - Smooth(0.0f, 0.025f, e));
  }
  if (tracking >= 0.001f) {
    const float centre = 1.02f - 1.05f * tracking, h = 0.012f + 0.07f * tracking;
    const float weight = 1.0f - Smooth(0.65f * h, h, std::fabs(v - centre));
    const float noise = StylisedHash3(std::floor(90.0f * uOut), scanline, std::floor(20.0f * phase));
    for (float& c : colour) c = Lerp(c, noise, weight);
  }
  if (searchBars > 0.0f) {
    const float along = Frac(v * bars);
    const float weight = 1.0f - Smooth(0.056f, 0.08f, along);
    const float noise = StylisedHash3(std::floor(70.0f * uOut), scanline, std::floor(15.0f * phase));
    for (float& c : colour) c = Lerp(c, noise, weight);
  }
  if (dropouts > 0.001f &&
      StylisedHash3(std::floor(48.0f * u), scanline, std::floor(12.0f * phase)) > 1.0f - 0.35f * dropouts) {
    if (dropoutFix) {
      float aboveTexel[4];
      ReadWrapped(input, u, sourceV - 1.0f / Max(height, 1.0f), aboveTexel);
      StraightRgb(aboveTexel, colour);
      if (Frac(48.0f * uOut) < 0.12f) colour[0] = colour[1] = colour[2] = 0.92f;
    } else {
      colour[0] = colour[1] = colour[2] = 0.92f;
    }
  }
  const float treated[4] = {Max(colour[0], 0.0f) * alpha, Max(colour[1], 0.0f) * alpha,
                            Max(colour[2], 0.0f) * alpha, alpha};
  StoreMixed(arguments.textures[1], x, y, in, treated, mix);
}

void Run(const KernelArguments& arguments, const KernelTile& tile) {
  ForEachPixel(arguments, tile, [&](std::uint32_t x, std::uint32_t y) { Shade(arguments, x, y); });
}

}  // namespace

const KernelEntry& ReceiverEntry(MathMode) {
  static const KernelEntry entry{"receiverPass", &Validate, &Run};
  return entry;
}

}  // namespace shaders::compositor::detail
