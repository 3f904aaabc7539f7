// Chromatic Zoom, Picture Tube and Swirl Bokeh: differential tests against
// plain transcriptions, and the behaviour each control promises.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shaders/compositor/tests/stylised_reference.h"

namespace shaders::compositor {
namespace {

using testing::ParamSlot;
using testing::PassConstants;
using testing::Picture;
using testing::RunPass;
namespace ref = testing::reference;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kPi = 3.14159265359f;

void StraightAt(const Picture& p, float u, float v, float* rgb) {
  float t[4];
  ref::Linear(p, u, v, t);
  ref::Straight(t, rgb);
}

// --- Chromatic Zoom ---

void ReferenceChromaticZoom(const Picture& input, const AnalogTvConstants& k, std::uint32_t x,
                            std::uint32_t y, float* out) {
  const auto slot = [&](int n) { return k.params[n / 4][n % 4]; };
  const float* in = input.At(x, y);
  const float mix = ref::Clamp01(k.mix);
  const float amount = ref::Pct(slot(0)), fringe = ref::Pct(slot(1)), soft = ref::Pct(slot(5));
  const float grain = ref::Pct(slot(6)), vib = ref::Pct(slot(7));
  if (!(amount + fringe + soft + grain + vib > 0) || !(mix > 0)) {
    for (int c = 0; c < 4; ++c) out[c] = in[c];
    return;
  }
  const float cx = ref::Clamp01(slot(2) / 100), cy = ref::Clamp01(slot(3) / 100);
  const float power = ref::Clamp01(slot(4) / 100), phase = slot(8);
  const float W = float(k.outputSize[0]), H = float(k.outputSize[1]), aspect = W / H;
  const float u = (x + 0.5f) / W, v = (y + 0.5f) / H;
  float col[3];
  ref::Straight(in, col);
  if (amount + fringe + soft > 0) {
    const float rx = u - cx, ry = v - cy;
    const float L = std::hypot(rx * aspect, ry);
    const float dx = L > 0.00001f ? rx * aspect / L : 0, dy = L > 0.00001f ? ry / L : 0;
    const float reach = 0.42f * amount + 0.045f * fringe + 0.06f * soft;
    const float e = 1 + (3 - 1) * power;
    float sum[3] = {0, 0, 0}, total = 0;
    for (int i = 0; i < 16; ++i) {
      const float t = std::pow(i / 15.0f, e);
      const float w = soft > 0 ? ref::Lerp(1, 0.5f + 0.5f * std::cos(kPi * t), soft) : 1;
      float sx = 0, sy = 0;
      if (soft > 0 && L > 0.00001f) {
        const float px = (i % 2 ? 2.0f : -2.0f) * t * soft;  // output pixels
        sx = -dy * px / W;
        sy = dx * px / H;
      }
      float tap[3];
      const float scale[3] = {ref::Lerp(1, 0.62f, fringe), 1, ref::Lerp(1, 1.38f, fringe)};
      for (int c = 0; c < 3; ++c) {
        const float s = fringe > 0 ? scale[c] : 1;
        const float pull = std::fmax(0.0f, 1 - t * reach * s);
        float rgb[3];
        StraightAt(input, cx + rx * pull + sx, cy + ry * pull + sy, rgb);
        tap[c] = rgb[c];
      }
      for (int c = 0; c < 3; ++c) sum[c] += tap[c] * w;
      total += w;
    }
    for (int c = 0; c < 3; ++c) col[c] = sum[c] / total;
  }
  if (vib > 0) {
    const float l = ref::Luma(col);
    const float d[3] = {col[0] - l, col[1] - l, col[2] - l};
    const float boost =
        vib * (0.28f + 0.95f * ref::Clamp01(1 - std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2])));
    for (int c = 0; c < 3; ++c) col[c] = ref::Floor0(l + d[c] * (1 + boost));
  }
  if (grain > 0) {
    const float f = std::floor(24 * phase);
    const float n = ref::Hash3(x, y, f) - 0.5f, c1 = ref::Hash3(x, y, f + 17) - 0.5f,
                c2 = ref::Hash3(x, y, f + 41) - 0.5f;
    const float amp =
        0.14f * grain * ref::Lerp(0.35f, 1, ref::Clamp01(1 - std::fabs(2 * ref::Luma(col) - 1)));
    const float tint[3] = {c1, c2, -(c1 + c2) / 2};
    for (int c = 0; c < 3; ++c) col[c] = ref::Floor0(col[c] + n * amp + tint[c] * 0.35f * amp);
  }
  const float treated[4] = {col[0] * in[3], col[1] * in[3], col[2] * in[3], in[3]};
  ref::Finish(in, treated, mix, out);
}

// --- Picture Tube ---

void ReferencePictureTube(const Picture& input, const AnalogTvConstants& k, std::uint32_t x, std::uint32_t y,
                          float* out) {
  const auto slot = [&](int n) { return k.params[n / 4][n % 4]; };
  const float* in = input.At(x, y);
  const float mix = ref::Clamp01(k.mix);
  const float curve = ref::Pct(slot(0)), scan = ref::Pct(slot(1)), glow = ref::Pct(slot(2)),
              mask = ref::Pct(slot(3));
  const float flicker = ref::Pct(slot(4)), fringe = ref::Pct(slot(5)), tint = ref::Pct(slot(6)),
              vig = ref::Pct(slot(7));
  if (!(curve + scan + glow + mask + flicker + fringe + tint + vig > 0) || !(mix > 0)) {
    for (int c = 0; c < 4; ++c) out[c] = in[c];
    return;
  }
  const float phase = slot(8);
  const float W = float(k.outputSize[0]), H = float(k.outputSize[1]), aspect = W / H;
  const float u = (x + 0.5f) / W, v = (y + 0.5f) / H;
  float ru = u, rv = v, glass = 1;
  if (curve > 0) {
    const float nx = 2 * u - 1, ny = 2 * v - 1;
    const float f = (1 + 0.22f * curve * (nx * nx + ny * ny)) / (1 + 0.22f * curve);
    ru = nx * f / 2 + 0.5f;
    rv = ny * f / 2 + 0.5f;
    const float qx = std::fabs(nx) - (1 - 0.075f * curve) + 0.38f * curve;
    const float qy = std::fabs(ny) - (1 - 0.075f * curve) + 0.38f * curve;
    const float dist = std::hypot(std::fmax(qx, 0.0f), std::fmax(qy, 0.0f)) +
                       std::fmin(std::fmax(qx, qy), 0.0f) - 0.38f * curve;
    const float e = 2.2f / std::fmin(W, H);
    glass = 1 - ref::Smoothstep(-e, e, dist);
  }
  float col[3];
  if (fringe > 0) {
    const float dx = ru - 0.5f, dy = rv - 0.5f;
    const float s = fringe * std::hypot(dx * aspect, dy) * 0.08f;
    float r[3], g[3], b[3];
    StraightAt(input, ru - dx * s, rv - dy * s, r);
    StraightAt(input, ru, rv, g);
    StraightAt(input, ru + dx * s, rv + dy * s, b);
    col[0] = r[0], col[1] = g[1], col[2] = b[2];
  } else if (curve > 0) {
    StraightAt(input, ru, rv, col);
  } else {
    ref::Straight(in, col);
  }
  if (glow > 0) {
    float blur[3] = {0, 0, 0};
    const float taps[8][3] = {{1.6f, 0, 0.16f}, {-1.6f, 0, 0.16f}, {0, 1.6f, 0.16f}, {0, -1.6f, 0.16f},
                              {3.2f, 0, 0.08f}, {-3.2f, 0, 0.08f}, {0, 3.2f, 0.08f}, {0, -3.2f, 0.08f}};
    for (const auto& t : taps) {
      float rgb[3];
      StraightAt(input, ru + t[0] / W, rv + t[1] / H, rgb);
      for (int c = 0; c < 3; ++c) blur[c] += rgb[c] * t[2];
    }
    for (int c = 0; c < 3; ++c) col[c] += std::fmax(blur[c] / 0.96f - col[c], 0.0f) * 1.65f * glow;
  }
  if (scan > 0 && y % 2 == 1)
    for (float& c : col) c *= ref::Lerp(1, 0.42f, scan);
  if (mask > 0)
    for (std::uint32_t c = 0; c < 3; ++c) col[c] *= ref::Lerp(1, x % 3 == c ? 1.0f : 0.55f, mask);
  if (tint > 0) {
    const float t[3] = {0.90f, 0.98f, 1.12f};
    for (int c = 0; c < 3; ++c) col[c] *= ref::Lerp(1, t[c], tint);
  }
  if (vig > 0) {
    const float px = (u - 0.5f) * aspect, py = v - 0.5f;
    for (float& c : col) c *= ref::Lerp(1, ref::Clamp01(1 - 0.72f * (px * px + py * py)), 0.8f * vig);
  }
  if (flicker > 0) {
    const float g = 1 + 0.10f * flicker * std::sin(2 * kPi * 1.7f * phase + 1.15f) +
                    0.04f * flicker * (ref::Hash3(y, std::floor(24 * phase), 3) - 0.5f);
    for (float& c : col) c *= g;
  }
  float treated[4] = {0, 0, 0, 1};
  if (glass > 0) {
    for (int c = 0; c < 3; ++c) treated[c] = ref::Floor0(col[c]) * in[3] * glass;
    treated[3] = ref::Lerp(1, in[3], glass);
  }
  ref::Finish(in, treated, mix, out);
}

// --- Swirl Bokeh ---

void Excess(const float* rgb, float threshold, float* out) {
  const float cover = ref::Clamp01((ref::Luma(rgb) - threshold) / std::fmax(1 - threshold, 0.001f));
  for (int c = 0; c < 3; ++c) out[c] = rgb[c] * cover;
}

void ReferenceSwirlBokeh(const Picture& input, const AnalogTvConstants& k, std::uint32_t x, std::uint32_t y,
                         float* out) {
  const auto slot = [&](int n) { return k.params[n / 4][n % 4]; };
  const float* in = input.At(x, y);
  const float mix = ref::Clamp01(k.mix), size = ref::Pct(slot(0));
  if (!(size > 0) || !(mix > 0)) {
    for (int c = 0; c < 4; ++c) out[c] = in[c];
    return;
  }
  const float swirl = ref::Clamp01(slot(1) / 100), threshold = ref::Clamp01(slot(2) / 100);
  const float rotation = slot(4) * (kPi / 180);
  const float direction = std::isnan(slot(5)) ? -1.0f : std::min(std::max(slot(5) / 100, -1.0f), 1.0f);
  const float edge = ref::Clamp01(slot(6) / 100), cat = ref::Clamp01(slot(7) / 100);
  const float rings = ref::Clamp01(slot(8) / 100), fringe = ref::Clamp01(slot(9) / 100);
  const float W = float(k.outputSize[0]), H = float(k.outputSize[1]), aspect = W / H;
  const float u = (x + 0.5f) / W, v = (y + 0.5f) / H;
  const float qx = (u - 0.5f) * aspect, qy = v - 0.5f, rho = std::hypot(qx, qy);
  const float rn = rho / std::fmax(std::sqrt(aspect * aspect / 4 + 0.25f), 0.001f);
  const float radx = rho > 0.0001f ? qx / rho : 1, rady = rho > 0.0001f ? qy / rho : 0;
  const float arc = swirl > 0.001f ? ref::Smoothstep(1 - swirl, ref::Clamp01(1.35f - swirl), rn) : 0;
  const float stretch = ref::Lerp(1, 3.4f, arc), squeeze = ref::Lerp(1, 0.38f, arc), bow = 1.25f * arc;
  const float shift = 0.85f * cat * rn, R = 0.09f * size, aa = 1.25f / std::fmax(R * H, 1.0f);
  const float scale[3] = {1 + 0.18f * fringe, 1, std::fmax(1 - 0.14f * fringe, 0.55f)};
  const bool polygon = slot(3) >= 0.5f;
  const float n = polygon ? std::fmin(std::floor(slot(3) + 0.5f) + 3, 64.0f) : 0;
  float own[3], ownExcess[3];
  ref::Straight(in, own);
  Excess(own, threshold, ownExcess);
  float sum[3] = {0, 0, 0}, total = 0;
  for (int i = 0; i <= 32; ++i) {
    const float r = std::sqrt(i / 32.0f), a = i * 2.39996323f;
    const float tx = r * std::cos(a), ty = r * std::sin(a);
    float limit = 1;
    if (polygon) {
      const float sector = 6.28318530718f / n, turned = a + rotation;
      const float w = turned - sector * std::floor(turned / sector + 0.5f);
      limit = std::cos(kPi / n) / std::fmax(std::cos(w), 0.05f);
    }
    float m = ref::Clamp01((limit - r) / aa);
    if (shift > 0.001f) m *= ref::Clamp01((1 - std::hypot(tx - shift, ty)) / aa);
    const float rim = ref::Lerp(
        1, ref::Lerp(0.72f, 1.45f, ref::Smoothstep(0.58f, 1, ref::Clamp01(r / std::fmax(limit, 0.001f)))),
        edge);
    const float onion =
        ref::Lerp(1, 0.35f + 0.65f * (0.5f + 0.5f * std::cos(2 * kPi * r * (3 + 7 * rings))), rings);
    const float w = m * rim * onion;
    if (!(w > 0)) continue;
    const float lx = tx * squeeze + 0.75f * ty * ty * bow, ly = ty * stretch + ty * direction * arc * 0.95f;
    const float ox = (radx * lx - rady * ly) * R / aspect, oy = (rady * lx + radx * ly) * R;
    float ex[3];
    for (int c = 0; c < 3; ++c) {
      const float s = fringe > 0.001f ? scale[c] : 1;
      float rgb[3], e[3];
      StraightAt(input, u + ox * s, v + oy * s, rgb);
      Excess(rgb, threshold, e);
      ex[c] = e[c];
    }
    for (int c = 0; c < 3; ++c) sum[c] += ex[c] * w;
    total += w;
  }
  for (int c = 0; c < 3; ++c) {
    const float treated = (own[c] - ownExcess[c] + sum[c] / std::fmax(total, 0.0001f)) * in[3];
    out[c] = in[c] + (treated - in[c]) * mix;
  }
  out[3] = in[3] + (in[3] - in[3]) * mix;
}

// --- Differential tests ---

struct LensCase {
  const char* kernel;
  void (*reference)(const Picture&, const AnalogTvConstants&, std::uint32_t, std::uint32_t, float*);
  int controls;  // slots 0 .. controls - 1 are the controls, then the phase
  float tolerance;
};

TEST(LensPassesTest, MatchPlainTranscriptionsOverHostileConstants) {
  const LensCase cases[] = {{"chromaticZoomPass", ReferenceChromaticZoom, 8, 2e-4f},
                            {"pictureTubePass", ReferencePictureTube, 8, 2e-4f},
                            {"swirlBokehPass", ReferenceSwirlBokeh, 10, 2e-4f}};
  for (const LensCase& c : cases) {
    testing::Hostile random(51);
    for (int trial = 0; trial < 40; ++trial) {
      const std::uint32_t w = 3 + random.Index(28), h = 3 + random.Index(28);
      Picture input(w, h);
      random.FillPicture(input, -0.2f, 3.0f, trial % 5 == 0);
      AnalogTvConstants k = PassConstants(w, h);
      for (int s = 0; s < c.controls; ++s)
        ParamSlot(k, s) = random.Index(2) == 0 ? random.Any(-120, 120) : 0.0f;
      ParamSlot(k, 8) = c.controls == 8 ? random.Any(-20, 20) : ParamSlot(k, 8);
      if (c.controls == 10) {
        ParamSlot(k, 0) = random.Any(-10, 110);   // Size: mostly on
        ParamSlot(k, 3) = random.Any(-1, 8);      // Shape
        ParamSlot(k, 4) = random.Any(-360, 360);  // Rotation
      }
      k.mix = trial % 4 == 0 ? random.Any(0, 1) : 1.0f;
      EXPECT_TRUE(testing::MatchesReference(c.kernel, input, k, c.reference, c.tolerance))
          << c.kernel << " trial " << trial << testing::Describe(k, 10);
    }
  }
}

// --- Behaviour ---

TEST(LensPassesTest, RestingValuesMixZeroAndNanWriteTheInputBitForBit) {
  testing::Hostile random(6);
  Picture input(11, 7);
  random.FillPicture(input, -1.0f, 3.0f, true);
  for (const char* kernel : {"chromaticZoomPass", "pictureTubePass", "swirlBokehPass"}) {
    AnalogTvConstants k = PassConstants(11, 7);
    ParamSlot(k, 8) = 4.2f;  // a phase alone does nothing
    EXPECT_EQ(RunPass(kernel, input, k).bytes, input.bytes) << kernel;
    ParamSlot(k, 0) = kNan;
    ParamSlot(k, 1) = 40.0f;
    EXPECT_EQ(RunPass(kernel, input, k).bytes, input.bytes) << kernel;
    for (int s = 0; s < 10; ++s) ParamSlot(k, s) = random.Uniform(1, 100);
    k.mix = 0.0f;
    EXPECT_EQ(RunPass(kernel, input, k).bytes, input.bytes) << kernel;
  }
}

TEST(LensPassesTest, ChromaticZoomVibranceAloneReadsNoNeighbourAndTheCentreStays) {
  Picture input(9, 9);
  testing::Hostile random(7);
  random.FillPicture(input, 0.0f, 1.0f, false);
  for (std::uint32_t y = 0; y < 9; ++y)
    for (std::uint32_t x = 0; x < 9; ++x) input.At(x, y)[3] = 1.0f;
  AnalogTvConstants k = PassConstants(9, 9);
  ParamSlot(k, 7) = 100.0f;  // Vibrance: grey stays grey, colour per pixel only
  Picture grey = input;
  grey.Fill(0.4f, 0.4f, 0.4f, 1.0f);
  grey.At(4, 4)[0] = 0.9f;
  Picture out = RunPass("chromaticZoomPass", grey, k);
  EXPECT_EQ(out.At(3, 4)[0], 0.4f);  // the neighbour of a coloured pixel is untouched
  EXPECT_GT(out.At(4, 4)[0], 0.9f);
  // The zoom centre's own pixel is never displaced.
  ParamSlot(k, 7) = 0.0f;
  ParamSlot(k, 0) = 100.0f, ParamSlot(k, 1) = 100.0f, ParamSlot(k, 5) = 100.0f;
  ParamSlot(k, 2) = 100.0f * 4.5f / 9.0f, ParamSlot(k, 3) = 100.0f * 4.5f / 9.0f;
  out = RunPass("chromaticZoomPass", input, k);
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(out.At(4, 4)[c], input.At(4, 4)[c], 1e-6f);
  EXPECT_GT(std::fabs(out.At(0, 0)[0] - input.At(0, 0)[0]), 1e-3f);
}

TEST(LensPassesTest, PictureTubeIsOpaqueBlackOutsideTheGlass) {
  Picture input(40, 30);
  input.Fill(0.2f, 0.3f, 0.4f, 0.5f);
  input.At(0, 0)[3] = kNan;
  input.At(39, 29)[3] = 0.0f;
  AnalogTvConstants k = PassConstants(40, 30);
  ParamSlot(k, 0) = 100.0f;
  const Picture out = RunPass("pictureTubePass", input, k);
  for (auto [x, y] : {std::pair{0u, 0u}, std::pair{39u, 29u}, std::pair{1u, 0u}}) {
    const float* p = out.At(x, y);
    EXPECT_EQ(p[0], 0.0f);
    EXPECT_EQ(p[3], 1.0f) << x << "," << y;
  }
  EXPECT_NEAR(out.At(20, 15)[3], 0.5f, 1e-6f);  // the middle keeps its own alpha
  EXPECT_NEAR(out.At(20, 15)[1], 0.3f, 1e-3f);
}

TEST(LensPassesTest, SwirlBokehThresholdDecidesWhatBlooms) {
  Picture input(31, 31);
  input.Fill(0.0f, 0.0f, 0.0f, 1.0f);
  AnalogTvConstants k = PassConstants(31, 31);
  ParamSlot(k, 0) = 60.0f;
  // At Threshold 100 an SDR white pixel gives nothing; a brighter one blooms.
  ParamSlot(k, 2) = 100.0f;
  for (int c = 0; c < 3; ++c) input.At(15, 15)[c] = 1.0f;
  EXPECT_EQ(RunPass("swirlBokehPass", input, k).At(17, 15)[0], 0.0f);
  for (int c = 0; c < 3; ++c) input.At(15, 15)[c] = 4.0f;
  EXPECT_GT(RunPass("swirlBokehPass", input, k).At(17, 15)[0], 0.0f);
  // A grey 0.5 pixel keeps itself at Threshold 100; at Threshold 0 it keeps
  // half and spreads the other half over its disc.
  for (int c = 0; c < 3; ++c) input.At(15, 15)[c] = 0.5f;
  EXPECT_EQ(RunPass("swirlBokehPass", input, k).At(15, 15)[1], 0.5f);
  ParamSlot(k, 2) = 0.0f;
  const Picture spread = RunPass("swirlBokehPass", input, k);
  EXPECT_GT(spread.At(15, 15)[1], 0.25f);
  EXPECT_LT(spread.At(15, 15)[1], 0.45f);
  EXPECT_GT(spread.At(17, 15)[1], 0.0f);
}

TEST(LensPassesTest, SwirlStretchesDiscsAlongTheTangentTowardTheRim) {
  // The output pixel (52, 30) lies right of the centre, past 35 % of the way
  // to the corners: its radius points along x, its tangent along y. A disc
  // of R = 0.09 x 61 = 5.5 pixels reaches a bright half-plane when it
  // gathers that far.
  const std::uint32_t n = 61;
  AnalogTvConstants k = PassConstants(n, n);
  ParamSlot(k, 0) = 100.0f;
  ParamSlot(k, 2) = 100.0f;
  const auto lit = [&](float swirl, bool below, int distance) {
    Picture input(n, n);
    input.Fill(0.0f, 0.0f, 0.0f, 1.0f);
    for (std::uint32_t y = 0; y < n; ++y)
      for (std::uint32_t x = 0; x < n; ++x) {
        const bool bright = below ? int(y) >= 30 + distance : int(x) <= 52 - distance;
        for (int c = 0; c < 3; ++c) input.At(x, y)[c] = bright ? 50.0f : 0.0f;
      }
    ParamSlot(k, 1) = swirl;
    return RunPass("swirlBokehPass", input, k).At(52, 30)[0] > 0.0f;
  };
  // Round: about R both ways.
  EXPECT_FALSE(lit(0.0f, true, 8));
  EXPECT_TRUE(lit(0.0f, false, 4));
  // Swirl 100: 3.4 R along the tangent, 0.38 R along the radius.
  EXPECT_TRUE(lit(100.0f, true, 14));
  EXPECT_FALSE(lit(100.0f, true, 21));
  EXPECT_FALSE(lit(100.0f, false, 4));
}

}  // namespace
}  // namespace shaders::compositor
