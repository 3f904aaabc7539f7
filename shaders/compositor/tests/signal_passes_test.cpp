// Analog TV and Receiver: differential tests against plain transcriptions,
// and the behaviour each control promises.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "shaders/compositor/tests/stylised_reference.h"

namespace shaders::compositor {
namespace {

using testing::ParamSlot;
using testing::PassConstants;
using testing::Picture;
using testing::RunPass;
namespace ref = testing::reference;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

void ReadAt(const Picture& p, float u, float v, float* texel) {
  ref::Linear(p, ref::Fract(u), ref::Fract(v), texel);
}

// --- Analog TV ---

struct Signal {
  float y, c1, c2;
};

struct TvReference {
  int system;
  float lines, samples;

  Signal Encode(const float* lin) const {
    const float r = ref::SrgbEncode(lin[0]), g = ref::SrgbEncode(lin[1]), b = ref::SrgbEncode(lin[2]);
    const float y = 0.299f * r + 0.587f * g + 0.114f * b;
    if (system == 0)
      return {y, 0.595716f * r - 0.274453f * g - 0.321263f * b,
              0.211456f * r - 0.522591f * g + 0.311135f * b};
    return {y, -0.14713f * r - 0.28886f * g + 0.436f * b, 0.615f * r - 0.51499f * g - 0.10001f * b};
  }
  void Decode(Signal s, float* lin) const {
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
    for (int c = 0; c < 3; ++c) lin[c] = ref::SrgbDecode(rgb[c]);
  }
  Signal Read(const Picture& p, float u, float v, float* alpha) const {
    float t[4], rgb[3];
    ReadAt(p, u, v, t);
    ref::Straight(t, rgb);
    *alpha = ref::Clamp01(t[3]);
    return Encode(rgb);
  }
  Signal Filter(const Picture& p, float u, float v, int taps, float spacing, const float* sigma) const {
    float sum[3] = {0, 0, 0}, wsum[3] = {0, 0, 0};
    for (int k = 0; k < taps; ++k) {
      const float offset = float(k - taps / 2) * spacing;
      float a;
      const Signal s = Read(p, u + offset / samples, v, &a);
      const float val[3] = {s.y, s.c1, s.c2};
      for (int c = 0; c < 3; ++c) {
        const float z = offset / std::fmax(sigma[c], 0.001f);
        const float w = std::exp(-0.5f * z * z) * a;
        sum[c] += val[c] * w;
        wsum[c] += w;
      }
    }
    float o[3];
    for (int c = 0; c < 3; ++c) o[c] = wsum[c] > 0.00001f ? sum[c] / wsum[c] : 0.0f;
    return {o[0], o[1], o[2]};
  }
};

void Turn(float* a, float* b, float t) {
  const float x = *a, y = *b;
  *a = x * std::cos(t) - y * std::sin(t);
  *b = x * std::sin(t) + y * std::cos(t);
}

void ReferenceAnalogTv(const Picture& input, const AnalogTvConstants& k, std::uint32_t x, std::uint32_t y,
                       float* out) {
  const auto slot = [&](int n) { return k.params[n / 4][n % 4]; };
  const float* in = input.At(x, y);
  const float mix = ref::Clamp01(k.mix);
  const float signal = ref::Pct(slot(1)), snowC = ref::Pct(slot(2)), bleed = ref::Pct(slot(3));
  const float crawl = ref::Pct(slot(4)), scan = ref::Pct(slot(5)), inter = ref::Pct(slot(6));
  const float tearC = ref::Pct(slot(7)), roll = ref::SignedPct(slot(8)), ghostC = ref::Pct(slot(9));
  const float track = ref::Pct(slot(10)), driftC = ref::Pct(slot(11)), geo = ref::Pct(slot(12));
  const float bloom = ref::Pct(slot(13)), vig = ref::Pct(slot(14)), phase = slot(15);
  const float activity = (1 - signal) + snowC + bleed + crawl + scan + inter + tearC + std::fabs(roll) +
                         ghostC + track + driftC + geo + bloom + vig;
  if (!(activity > 0) || !(mix > 0)) {
    for (int c = 0; c < 4; ++c) out[c] = in[c];
    return;
  }
  const float loss = 1 - signal, l2 = loss * loss;
  const float snow = ref::Clamp01(snowC + 0.85f * l2), ghost = ref::Clamp01(ghostC + 0.70f * l2);
  const float tear = ref::Clamp01(tearC + 0.75f * l2), drift = ref::Clamp01(driftC + 0.45f * l2);
  const float sys = std::isnan(slot(0)) ? 0 : std::min(std::max(slot(0), 0.0f), 2.0f);
  TvReference tv{int(sys), sys < 1 ? 486.0f : 576.0f, sys < 1 ? 720.0f : 702.0f};
  float field = std::floor(phase * (tv.system == 0 ? 59.94f : 50.0f));
  field = field - 4096 * std::floor(field / 4096);
  const float fieldParity = ref::Parity(field), frame = std::floor(field / 2);
  const float W = float(k.outputSize[0]), H = float(k.outputSize[1]), aspect = W / H;
  const float u = (x + 0.5f) / W, v = (y + 0.5f) / H;
  float su = u, sv = v;
  if (geo > 0) {
    auto map = [&](float ox, float oy, float* mx, float* my) {
      const float r2 = ox * ox + oy * oy;
      const float f = 1 + 0.30f * geo * r2 + 0.105f * geo * r2 * r2;
      *mx = ox * f + ox * std::fabs(oy) * 0.10f * geo;
      *my = oy * f + oy * std::fabs(ox) * 0.10f * geo;
    };
    float wx, wy, cx, cy;
    map((u - 0.5f) * aspect, v - 0.5f, &wx, &wy);
    map(aspect / 2, 0.5f, &cx, &cy);
    const float over = std::fmax(std::fmax(cx / (aspect / 2), cy / 0.5f), 0.0001f);
    su = 0.5f + wx / over / aspect;
    sv = 0.5f + wy / over;
  }
  const float line = std::floor(sv * tv.lines);
  float pu = su, pv = sv, rollBar = 0, band = 0, dim = 1;
  if (roll != 0) {
    pv = sv - ref::Fract(phase * roll * 1.2f);
    const float d = std::min(ref::Fract(pv), 1 - ref::Fract(pv));
    const float h = 0.016f + 0.024f * std::fabs(roll);
    rollBar = 1 - ref::Smoothstep(0.45f * h, h, d);
    pu += rollBar * 0.07f * (ref::Hash3(line, frame, 3) - 0.5f);
  }
  if (tear > 0) {
    pu += tear * (0.010f + 0.085f * std::exp(-line / (0.10f * tv.lines))) *
          (2 * (ref::Noise1(0.7f * std::floor(line / 3) + 1.37f * frame, 7) - 0.5f) +
           0.35f * (ref::Hash3(line, frame, 19) - 0.5f));
  }
  if (track > 0) {
    const float centre = ref::Fract(0.80f - 0.035f * phase), h = 0.014f + 0.075f * track;
    band = 1 - ref::Smoothstep(0.45f * h, h, std::fabs(ref::Fract(sv - centre + 0.5f) - 0.5f));
    pu += band * track * 0.09f * (ref::Hash3(line, frame, 41) - 0.5f);
  }
  if (inter > 0 && ref::Parity(line) != fieldParity) {
    pv += 1.15f * inter / tv.lines;
    dim = 1 - 0.48f * inter;
  }
  float centre[4], col[3];
  ReadAt(input, pu, pv, centre);
  const float alpha = ref::Clamp01(centre[3]);
  ref::Straight(centre, col);
  const float sC1 = (tv.system == 0 ? 16.0f : 14.0f) * bleed + 6 * l2;
  const float sC2 = tv.system == 0 ? 32 * bleed + 10 * l2 : 14 * bleed + 6 * l2;
  const float sigma[3] = {1.4f * l2, sC1, sC2};
  const float widest = std::fmax(sigma[0], std::fmax(sigma[1], sigma[2]));
  const bool filter = widest > 0.001f;
  if (filter || drift > 0 || ghost > 0 || crawl > 0 || snow > 0 || band > 0) {
    const Signal own = filter ? tv.Filter(input, pu, pv, 9, widest / 2, sigma) : tv.Encode(col);
    Signal s = own, up{0, 0, 0};
    const bool above = tv.system != 0 && (filter || drift > 0);
    if (above) {
      float ignored;
      up = filter ? tv.Filter(input, pu, pv - 1 / tv.lines, 5, widest, sigma)
                  : tv.Read(input, pu, pv - 1 / tv.lines, &ignored);
    }
    const float lp = ref::Parity(line + field), sgn = lp == 0 ? 1.0f : -1.0f;
    if (drift > 0) {
      const float w = ref::Noise1(0.7f * phase + 0.004f * line, 11);
      if (tv.system == 0) {
        Turn(&s.c1, &s.c2, drift * (0.25f + 0.55f * ref::Clamp01(s.y)) * (0.6f + 0.8f * w));
      } else if (tv.system == 1) {
        const float th = drift * (0.30f + 0.65f * w);
        Signal o = up;
        Turn(&s.c1, &s.c2, th * sgn);
        Turn(&o.c1, &o.c2, -th * sgn);
        s.c1 = (s.c1 + o.c1) * 0.5f * (1 + 0.45f * drift * sgn);
        s.c2 = (s.c2 + o.c2) * 0.5f * (1 + 0.45f * drift * sgn);
      } else {
        const float gain = 1 + 1.6f * drift * (ref::Noise1(0.5f * phase + 0.011f * line, 23) - 0.5f);
        if (lp == 0) {
          s.c1 *= gain;
          s.c2 = up.c2;
        } else {
          s.c2 *= gain;
          s.c1 = up.c1;
        }
      }
    } else if (above && tv.system == 1) {
      s.c1 = (s.c1 + up.c1) * 0.5f;
      s.c2 = (s.c2 + up.c2) * 0.5f;
    } else if (above) {
      if (lp == 0)
        s.c2 = up.c2;
      else
        s.c1 = up.c1;
    }
    if (tv.system == 2 && above) {
      s.c1 = ref::Lerp(s.c1, (own.c1 + up.c1) * 0.5f, 0.35f);
      s.c2 = ref::Lerp(s.c2, (own.c2 + up.c2) * 0.5f, 0.35f);
    }
    if (ghost > 0) {
      const float e = 0.016f + 0.10f * ghost;
      float a1, a2;
      const Signal e1 = tv.Read(input, pu - e, pv, &a1), e2 = tv.Read(input, pu - 1.9f * e, pv, &a2);
      const float g1 = 0.70f * ghost * a1, g2 = 0.28f * ghost * a2, n = 1 + g1 + g2;
      s.y = (s.y + g1 * e1.y + g2 * e2.y) / n;
      s.c1 = (s.c1 + g1 * e1.c1 + g2 * e2.c1) / n;
      s.c2 = (s.c2 + g1 * e1.c2 + g2 * e2.c2) / n;
    }
    if (crawl > 0) {
      const float sub = pu * (tv.system == 0 ? 188.4f : 231.3f) +
                        line * (tv.system == 0   ? 0.5f
                                : tv.system == 1 ? 0.7516f
                                                 : 0.5f) +
                        field * (tv.system == 0   ? 0.75f
                                 : tv.system == 1 ? 0.625f
                                                  : 0.5f);
      float ignored;
      const float right = tv.Read(input, pu + 1 / tv.samples, pv, &ignored).y;
      const float below = tv.Read(input, pu, pv + 1 / tv.lines, &ignored).y;
      const float detail = ref::Clamp01(3 * (std::fabs(s.y - right) + std::fabs(s.y - below)) +
                                        1.6f * std::sqrt(s.c1 * s.c1 + s.c2 * s.c2));
      s.y += crawl * (tv.system == 2 ? 0.075f : 0.17f) * detail * std::sin(6.28318530718f * ref::Fract(sub));
    }
    if (band > 0) {
      const float a = band * track;
      s.y = ref::Lerp(
          s.y,
          0.45f * s.y + 0.28f + 0.55f * (ref::Hash3(std::floor(pu * tv.samples), line, frame + 61) - 0.5f),
          a);
      s.c1 *= 1 - 0.92f * a;
      s.c2 *= 1 - 0.92f * a;
    }
    if (snow > 0) {
      const float sx = pu * tv.samples, i = std::floor(sx);
      float t = sx - i;
      t = t * t * (3 - 2 * t);
      const float n = ref::Lerp(ref::Hash3(i, line, field) + ref::Hash3(i, line, field + 173),
                                ref::Hash3(i + 1, line, field) + ref::Hash3(i + 1, line, field + 173), t) -
                      1;
      s.y = ref::Lerp(s.y, 0.5f, 0.65f * snow * snow) + n * snow * (0.28f + 0.72f * snow);
      s.c1 *= 1 - 0.55f * snow;
      s.c2 *= 1 - 0.55f * snow;
    }
    s.c1 *= 1 - 0.80f * l2;
    s.c2 *= 1 - 0.80f * l2;
    tv.Decode(s, col);
  }
  if (bloom > 0) {
    float light[3] = {0, 0, 0};
    const float r = 0.005f + 0.018f * bloom;
    for (int i = 0; i < 6; ++i) {
      const float ang = (i + 0.5f) * 3.14159265359f / 3;
      float t[4], rgb[3];
      ReadAt(input, pu + std::cos(ang) * (1.8f / aspect) * r, pv + std::sin(ang) * r, t);
      ref::Straight(t, rgb);
      const float share = std::fmax(ref::Luma(rgb) - 0.55f, 0.0f) * ref::Clamp01(t[3]);
      for (int c = 0; c < 3; ++c) light[c] += rgb[c] * share;
    }
    const float tint[3] = {1.0f, 0.97f, 0.90f};
    for (int c = 0; c < 3; ++c) col[c] += light[c] * 0.70f * bloom / 6 * tint[c];
  }
  if (scan > 0) {
    const float vis = ref::Smoothstep(0.80f, 1.85f, H / tv.lines);
    const float sn = std::sin(3.14159265359f * ref::Fract(sv * tv.lines));
    const float depth = 0.92f * scan * vis;
    for (float& c : col) c *= (1 - depth * (1 - sn * sn)) / (1 - 0.35f * depth);
  }
  for (float& c : col) c *= dim * (1 - 0.92f * rollBar);
  if (vig > 0) {
    const float qx = 2 * std::fabs(su - 0.5f), qy = 2 * std::fabs(sv - 0.5f);
    const float r = std::pow(qx * qx * qx * qx + qy * qy * qy * qy, 0.25f);
    for (float& c : col) c *= 1 - 0.85f * vig * ref::Smoothstep(0.55f, 1.35f, r);
  }
  const float treated[4] = {ref::Floor0(col[0]) * alpha, ref::Floor0(col[1]) * alpha,
                            ref::Floor0(col[2]) * alpha, alpha};
  ref::Finish(in, treated, mix, out);
}

TEST(AnalogTvPassTest, MatchesAPlainTranscriptionOverHostileConstants) {
  testing::Hostile random(48);
  for (int trial = 0; trial < 80; ++trial) {
    const std::uint32_t w = 3 + random.Index(30), h = 3 + random.Index(30);
    Picture input(w, h);
    random.FillPicture(input, -0.2f, 2.5f, trial % 5 == 0);
    AnalogTvConstants k = PassConstants(w, h);
    ParamSlot(k, 0) = random.Any(-1, 3);
    ParamSlot(k, 1) = random.Any(-10, 110);
    // A few controls on at a time, so each path is seen alone and together.
    for (int s = 2; s <= 14; ++s) ParamSlot(k, s) = random.Index(3) == 0 ? random.Any(-120, 120) : 0.0f;
    ParamSlot(k, 15) = random.Any(-100, 100);
    k.mix = trial % 4 == 0 ? random.Any(0, 1) : 1.0f;
    EXPECT_TRUE(testing::MatchesReference("analogTvPass", input, k, ReferenceAnalogTv, 2e-4f))
        << "trial " << trial;
  }
}

TEST(AnalogTvPassTest, RestingValuesMixZeroAndNanWriteTheInputBitForBit) {
  testing::Hostile random(3);
  Picture input(17, 11);
  random.FillPicture(input, -1.0f, 3.0f, true);
  for (float system : {0.0f, 1.0f, 2.0f}) {
    AnalogTvConstants k = PassConstants(17, 11);
    ParamSlot(k, 0) = system;
    ParamSlot(k, 1) = 100.0f;
    ParamSlot(k, 15) = 12.3f;
    EXPECT_EQ(RunPass("analogTvPass", input, k).bytes, input.bytes) << system;
    ParamSlot(k, 5) = kNan;  // a NaN control fails the gate
    ParamSlot(k, 2) = 50.0f;
    EXPECT_EQ(RunPass("analogTvPass", input, k).bytes, input.bytes) << system;
  }
  AnalogTvConstants k = PassConstants(17, 11);
  for (int s = 0; s < 16; ++s) ParamSlot(k, s) = random.Uniform(0, 100);
  k.mix = 0.0f;
  EXPECT_EQ(RunPass("analogTvPass", input, k).bytes, input.bytes);
}

TEST(AnalogTvPassTest, AWeakSignalBringsTheFaultsInAndLosesColour) {
  Picture input(48, 36);
  input.Fill(0.6f, 0.1f, 0.1f, 1.0f);
  AnalogTvConstants k = PassConstants(48, 36);
  ParamSlot(k, 1) = 50.0f;
  ParamSlot(k, 15) = 0.5f;
  const Picture out = RunPass("analogTvPass", input, k);
  float lo = 1e9f, hi = -1e9f, red = 0, green = 0;
  for (std::uint32_t y = 0; y < 36; ++y)
    for (std::uint32_t x = 0; x < 48; ++x) {
      const float* p = out.At(x, y);
      ASSERT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]));
      lo = std::min(lo, p[1]), hi = std::max(hi, p[1]);
      red += p[0], green += p[1];
    }
  EXPECT_GT(hi - lo, 0.05f);                   // snow breaks the flat field
  EXPECT_LT(red / green, 0.6f / 0.1f * 0.7f);  // and the colour goes toward grey
}

TEST(AnalogTvPassTest, PalAveragesChromaWithTheLineAboveAndNtscNeverReadsIt) {
  // Red source lines over blue ones; the output row just below the change.
  Picture input(8, 576);
  for (std::uint32_t y = 0; y < 576; ++y)
    for (std::uint32_t x = 0; x < 8; ++x) {
      float* p = input.At(x, y);
      const bool red = y < 288;
      p[0] = red ? 0.5f : 0.05f, p[1] = 0.05f, p[2] = red ? 0.05f : 0.5f, p[3] = 1.0f;
    }
  AnalogTvConstants k = PassConstants(8, 576);
  ParamSlot(k, 1) = 100.0f;
  ParamSlot(k, 3) = 40.0f;  // Chroma Bleed, no drift
  ParamSlot(k, 0) = 1.0f;   // PAL
  Picture out = RunPass("analogTvPass", input, k);
  EXPECT_GT(out.At(4, 288)[0], 0.1f);           // red chroma carried down
  EXPECT_NEAR(out.At(4, 100)[0], 0.5f, 2e-3f);  // inside a flat field nothing moves
  ParamSlot(k, 0) = 0.0f;                       // NTSC
  out = RunPass("analogTvPass", input, k);
  EXPECT_NEAR(out.At(4, 288)[0], 0.05f, 2e-3f);
  EXPECT_NEAR(out.At(4, 288)[2], 0.5f, 2e-3f);
}

TEST(AnalogTvPassTest, FieldParityRunsOnAcrossTheWrapOf4096Fields) {
  testing::Hostile random(5);
  Picture input(16, 64);
  random.FillPicture(input, 0.0f, 1.0f, false);
  AnalogTvConstants k = PassConstants(16, 64);
  ParamSlot(k, 1) = 100.0f;
  ParamSlot(k, 6) = 100.0f;  // Interlace alone: it depends on the field's parity only
  const auto at = [&](float field) {
    ParamSlot(k, 15) = (field + 0.5f) / 59.94f;
    return RunPass("analogTvPass", input, k).bytes;
  };
  const auto odd = at(4095.0f), wrapped = at(4096.0f), even = at(4094.0f);
  EXPECT_EQ(wrapped, even);
  EXPECT_NE(wrapped, odd);
}

// --- Receiver ---

void Spin(float* rgb, float angle) {
  const float l = 0.299f * rgb[0] + 0.587f * rgb[1] + 0.114f * rgb[2];
  const double k = 1 / std::sqrt(3.0);
  const double d[3] = {rgb[0] - l, rgb[1] - l, rgb[2] - l};
  const double c = std::cos(angle), s = std::sin(angle);
  const double cross[3] = {k * (d[1] - d[2]), k * (d[2] - d[0]), k * (d[0] - d[1])};
  const double dot = k * (d[0] + d[1] + d[2]);
  for (int i = 0; i < 3; ++i) rgb[i] = float(l + d[i] * c + cross[i] * s + k * dot * (1 - c));
}

void ReferenceReceiver(const Picture& input, const AnalogTvConstants& k, std::uint32_t x, std::uint32_t y,
                       float* out) {
  const auto slot = [&](int n) { return k.params[n / 4][n % 4]; };
  const auto keepNan = [](float v, float lo, float hi) {
    return std::isnan(v) ? v : std::min(std::max(v, lo), hi);
  };
  const float* in = input.At(x, y);
  const float mix = ref::Clamp01(k.mix);
  const float signal = ref::Pct(slot(0)), V = ref::SignedPct(slot(1)), Hh = ref::SignedPct(slot(2));
  const float black = ref::Pct(slot(4)), ghost = ref::SignedPct(slot(5)), hum = ref::Pct(slot(7));
  const float headSwitch = keepNan(slot(9), 0, 8), jitter = keepNan(slot(10), 0, 3);
  const float crinkle = ref::Pct(slot(11)), clog = ref::Pct(slot(12)), track = ref::Pct(slot(13));
  const float drop = ref::Pct(slot(15));
  const float searchBars = std::isnan(slot(14)) ? kNan : std::fmax(std::round(slot(14)) - 1, 0.0f);
  const float activity = (1 - signal) + std::fabs(V) + std::fabs(Hh) + black + std::fabs(ghost) + hum +
                         headSwitch + jitter + crinkle + clog + track + searchBars + drop;
  if (!(activity > 0) || !(mix > 0)) {
    for (int c = 0; c < 4; ++c) out[c] = in[c];
    return;
  }
  const float lock = ref::Clamp01(slot(3) / 100);
  const float delay = std::isnan(slot(6)) ? 0.2f : std::min(std::max(slot(6), 0.2f), 12.0f);
  const bool captions = slot(8) > 0.5f, fix = slot(16) > 0.5f;
  const float phase = slot(17);
  const float W = float(k.outputSize[0]), H = float(k.outputSize[1]);
  const float uo = (x + 0.5f) / W, v = (y + 0.5f) / H, line = float(y);
  const float sign = V < 0 ? -1.0f : 1.0f, signH = Hh < 0 ? -1.0f : 1.0f;
  const float unlockV = ref::Clamp01((std::fabs(V) - 0.18f) / 0.82f);
  const float roll = sign * unlockV * 1.15f * phase;
  const float sv = ref::Fract(v - roll);
  const float unlockH = ref::Clamp01((std::fabs(Hh) - 0.22f) / 0.78f);
  const float walk = signH * unlockH * (0.008f * line + 0.35f * phase);
  float u = ref::Fract(uo - Hh * (1 - unlockH) * 0.04f - walk);
  const float shift = headSwitch / 52.6f;
  u = ref::Fract(u - ref::Smoothstep(0.965f, 0.995f, v) * shift -
                 std::exp(-v / std::fmax(ref::Lerp(0.28f, 0.035f, lock), 0.001f)) * shift);
  u = ref::Fract(u -
                 (jitter / 52.6f) * ((ref::Noise1(2 * phase + 0.01f * line, 3) - 0.5f) * (1 - lock) * 1.4f +
                                     (ref::Hash3(line, std::floor(24 * phase), 9) - 0.5f) * lock * 0.65f));
  const float wave = std::sin(6.28318530718f * (v + 0.07f * phase));
  u = ref::Fract(u - 0.012f * hum * wave);
  const float loss = 1 - signal, l2 = loss * loss;
  u = ref::Fract(u - l2 * (0.15f + 0.55f * lock) * (ref::Hash3(line, std::floor(8 * phase), 17) - 0.5f));
  const float cb = std::floor(18 * v);
  const float on = ref::Hash3(cb, std::floor(3 * phase), 21) >= 0.62f ? 1.0f : 0.0f;
  u = ref::Fract(u - crinkle * on * (ref::Hash3(cb, 4, std::floor(5 * phase)) - 0.5f) * 0.08f);
  const float field = std::floor(59.94f * phase);
  const bool clogged =
      ref::Parity(field) == 1 && clog >= 0.001f && ref::Hash3(std::floor(field / 2), 2, 41) <= clog;
  if (clogged) u = ref::Fract(u + (ref::Hash3(field, line, 44) - 0.5f) * 0.5f);
  const float bars = std::fmax(searchBars, 1.0f);
  if (searchBars > 0)
    u = ref::Fract(u - (ref::Hash3(std::floor(v * bars), std::floor(6 * phase), 33) - 0.5f) * 0.35f);
  float t[4], col[3];
  ReadAt(input, u, sv, t);
  const float alpha = ref::Clamp01(t[3]);
  ref::Straight(t, col);
  for (float& c : col) c = ref::Floor0(ref::Floor0(c + 0.16f * black) * (1 + 0.28f * hum * wave));
  float keep = ref::Smoothstep(0.08f, 0.50f, signal);
  const float killer = ref::Smoothstep(0.12f, 0.28f, signal) * (1 - ref::Smoothstep(0.28f, 0.48f, signal));
  if (ref::Hash3(std::floor(12 * phase), line, 51) > 0.55f) keep = ref::Clamp01(keep - 0.85f * killer);
  const float luma = ref::Luma(col);
  for (float& c : col) c = ref::Lerp(luma, c, keep);
  if (unlockH > 0.001f) {
    Spin(col, unlockH * walk * 6.28318530718f);
    for (float& c : col) c = ref::Floor0(c);
  }
  if (std::fabs(ghost) > 0.001f) {
    float et[4], echo[3];
    ReadAt(input, ref::Fract(u - delay / 52.6f), sv, et);
    ref::Straight(et, echo);
    Spin(echo, delay / 0.279f * 6.28318530718f);
    if (ghost < 0)
      for (float& c : echo) c = ref::Lerp(c, 1 - c, 0.85f);
    for (int c = 0; c < 3; ++c) col[c] = ref::Lerp(col[c], echo[c], 0.65f * std::fabs(ghost));
  }
  const float amount = clogged ? 1.0f : l2 + 0.85f * crinkle * on;
  const float grey = ref::Hash3(std::floor(uo * W), line, std::floor(30 * phase));
  for (float& c : col) c = ref::Lerp(c, grey, ref::Clamp01(amount));
  const float seam = std::fabs(v - ref::Fract(roll)), dist = std::min(seam, 1 - seam);
  const float bar = (1 - ref::Smoothstep(0.030f, 0.046f, dist)) * ref::Smoothstep(0.05f, 0.25f, unlockV);
  float blank = (0.02f + 0.55f * black) * ref::Smoothstep(0, 0.012f, dist);
  if (captions && bar > 0.6f) {
    // step(edge, x) is 0 only below the edge: a NaN steps up.
    const float dash =
        (ref::Fract(28 * uo) < 0.55f ? 0.0f : 1.0f) * (ref::Fract(40 * dist) < 0.35f ? 0.0f : 1.0f);
    blank = ref::Lerp(blank, 0.85f, 0.9f * dash);
  }
  for (float& c : col) c = ref::Lerp(c, blank, bar);
  if (unlockH >= 0.2f) {
    const float e = std::min(u, 1 - u);
    for (float& c : col) c = ref::Lerp(c, 0.02f + 0.45f * black, 1 - ref::Smoothstep(0, 0.025f, e));
  }
  if (track >= 0.001f) {
    const float centre = 1.02f - 1.05f * track, h = 0.012f + 0.07f * track;
    const float w = 1 - ref::Smoothstep(0.65f * h, h, std::fabs(v - centre));
    const float n = ref::Hash3(std::floor(90 * uo), line, std::floor(20 * phase));
    for (float& c : col) c = ref::Lerp(c, n, w);
  }
  if (searchBars > 0) {
    const float w = 1 - ref::Smoothstep(0.056f, 0.08f, ref::Fract(v * bars));
    const float n = ref::Hash3(std::floor(70 * uo), line, std::floor(15 * phase));
    for (float& c : col) c = ref::Lerp(c, n, w);
  }
  if (drop > 0.001f && ref::Hash3(std::floor(48 * u), line, std::floor(12 * phase)) > 1 - 0.35f * drop) {
    if (fix) {
      float at[4];
      ReadAt(input, u, sv - 1 / H, at);
      ref::Straight(at, col);
      if (ref::Fract(48 * uo) < 0.12f) col[0] = col[1] = col[2] = 0.92f;
    } else {
      col[0] = col[1] = col[2] = 0.92f;
    }
  }
  const float treated[4] = {ref::Floor0(col[0]) * alpha, ref::Floor0(col[1]) * alpha,
                            ref::Floor0(col[2]) * alpha, alpha};
  ref::Finish(in, treated, mix, out);
}

TEST(ReceiverPassTest, MatchesAPlainTranscriptionOverHostileConstants) {
  testing::Hostile random(50);
  for (int trial = 0; trial < 80; ++trial) {
    const std::uint32_t w = 3 + random.Index(30), h = 3 + random.Index(30);
    Picture input(w, h);
    random.FillPicture(input, -0.2f, 2.5f, trial % 5 == 0);
    AnalogTvConstants k = PassConstants(w, h);
    ParamSlot(k, 0) = random.Index(2) == 0 ? 100.0f : random.Any(-10, 110);
    for (int s = 1; s <= 16; ++s) ParamSlot(k, s) = random.Index(3) == 0 ? random.Any(-120, 120) : 0.0f;
    ParamSlot(k, 6) = random.Any(-1, 14);
    ParamSlot(k, 9) = random.Index(3) == 0 ? random.Any(-1, 10) : 0.0f;
    ParamSlot(k, 10) = random.Index(3) == 0 ? random.Any(-1, 4) : 0.0f;
    ParamSlot(k, 14) = random.Index(3) == 0 ? random.Any(-1, 6) : 0.0f;
    ParamSlot(k, 17) = random.Any(-50, 50);
    k.mix = trial % 4 == 0 ? random.Any(0, 1) : 1.0f;
    EXPECT_TRUE(testing::MatchesReference("receiverPass", input, k, ReferenceReceiver, 2e-4f))
        << "trial " << trial << testing::Describe(k, 18);
  }
}

TEST(ReceiverPassTest, RestingValuesMixZeroAndNanWriteTheInputBitForBit) {
  testing::Hostile random(4);
  Picture input(13, 9);
  random.FillPicture(input, -1.0f, 3.0f, true);
  for (float search : {0.0f, 1.0f, 1.4f, -3.0f}) {
    AnalogTvConstants k = PassConstants(13, 9);
    ParamSlot(k, 0) = 100.0f;
    ParamSlot(k, 14) = search;
    ParamSlot(k, 3) = 70.0f, ParamSlot(k, 6) = 5.0f, ParamSlot(k, 8) = 1.0f, ParamSlot(k, 16) = 1.0f;
    ParamSlot(k, 17) = 3.7f;
    EXPECT_EQ(RunPass("receiverPass", input, k).bytes, input.bytes) << search;
  }
  AnalogTvConstants k = PassConstants(13, 9);
  ParamSlot(k, 7) = kNan;
  ParamSlot(k, 1) = 100.0f;
  EXPECT_EQ(RunPass("receiverPass", input, k).bytes, input.bytes);
  for (int s = 0; s < 18; ++s) ParamSlot(k, s) = random.Uniform(0, 100);
  k.mix = 0.0f;
  EXPECT_EQ(RunPass("receiverPass", input, k).bytes, input.bytes);
}

// A picture whose rows (or columns) are grey levels, so a move shows as a
// change of level and a chroma spin changes nothing.
Picture Ramp(std::uint32_t w, std::uint32_t h, bool rows) {
  Picture p(w, h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const float level = rows ? (y + 0.5f) / h : (x + 0.5f) / w;
      float* t = p.At(x, y);
      t[0] = t[1] = t[2] = level, t[3] = 1.0f;
    }
  return p;
}

TEST(ReceiverPassTest, VerticalHoldRollsOnlyPastItsLockRange) {
  Picture input = Ramp(4, 80, true);
  AnalogTvConstants k = PassConstants(4, 80);
  ParamSlot(k, 0) = 100.0f;
  ParamSlot(k, 17) = 0.25f;
  for (float hold : {18.0f, -18.0f, 10.0f}) {
    ParamSlot(k, 1) = hold;
    EXPECT_TRUE(testing::PicturesNear(RunPass("receiverPass", input, k), input, 1e-6f)) << hold;
  }
  // 1.15 frame heights a second: a quarter second moves 23 of 80 rows.
  ParamSlot(k, 1) = 100.0f;
  Picture out = RunPass("receiverPass", input, k);
  EXPECT_NEAR(out.At(1, 40)[0], input.At(1, 17)[0], 1e-5f);
  ParamSlot(k, 1) = -100.0f;
  out = RunPass("receiverPass", input, k);
  EXPECT_NEAR(out.At(1, 40)[0], input.At(1, 63)[0], 1e-5f);
}

TEST(ReceiverPassTest, HorizontalHoldSlidesThenWalks) {
  Picture input = Ramp(125, 8, false);
  AnalogTvConstants k = PassConstants(125, 8);
  ParamSlot(k, 0) = 100.0f;
  ParamSlot(k, 2) = 20.0f;  // 0.8 % of 125 columns: one column right, no walk
  Picture out = RunPass("receiverPass", input, k);
  for (std::uint32_t y : {0u, 7u}) EXPECT_NEAR(out.At(60, y)[0], input.At(59, y)[0], 1e-5f);
  ParamSlot(k, 2) = 100.0f;  // each row one column further left than the row above
  out = RunPass("receiverPass", input, k);
  for (std::uint32_t y = 0; y < 8; ++y) EXPECT_NEAR(out.At(60, y)[0], input.At(60 - y, y)[0], 1e-5f) << y;
  ParamSlot(k, 17) = 1.0f;  // plus 35 % of the width a second, wrapping around the frame
  out = RunPass("receiverPass", input, k);
  EXPECT_NEAR(out.At(30, 0)[0], input.At(111, 0)[0], 0.01f);  // 43.75 columns back from 30
}

TEST(ReceiverPassTest, ANegativeGhostAddsAnInvertedEcho) {
  Picture input(24, 6);
  input.Fill(0.3f, 0.3f, 0.3f, 1.0f);
  AnalogTvConstants k = PassConstants(24, 6);
  ParamSlot(k, 0) = 100.0f;
  ParamSlot(k, 5) = -100.0f;
  const Picture out = RunPass("receiverPass", input, k);
  const float echo = 0.3f + (0.7f - 0.3f) * 0.85f;
  EXPECT_NEAR(out.At(11, 3)[1], 0.3f + (echo - 0.3f) * 0.65f, 1e-5f);
}

}  // namespace
}  // namespace shaders::compositor
