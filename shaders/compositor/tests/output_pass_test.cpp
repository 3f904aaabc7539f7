#include "shaders/compositor/output_pass.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "shaders/compositor/compositor_constants.h"
#include "shaders/compositor/tests/pass_reference_sampler.h"

namespace shaders::compositor {
namespace {

using testing::Picture;
namespace ref = testing::reference;

float& Slot(MetalEffect& e, int n) { return e.parameters[n / 4][n % 4]; }

Picture RunEffect(Picture& working, MetalEffect& effect, std::uint32_t w, std::uint32_t h) {
  Picture output(w, h);
  KernelArguments arguments;
  arguments.textures[0] = working.View();
  arguments.textures[1] = output.View();
  arguments.buffers[0] = testing::Bytes(effect);
  std::string error;
  EXPECT_TRUE(testing::Run("outputEffectPass", arguments, w, h, &error)) << error;
  return output;
}

// --- A plain transcription of Tone Mapping and SDR Conform ---

float Shoulder(float v, float k) {
  v = ref::Floor0(v);
  k = ref::Clamp01(k);
  if (v <= k) return v;
  if (k >= 0.9999f) return std::min(v, 1.0f);
  if (std::isinf(v)) return 1.0f;
  return k + (v - k) / (1 + (v - k) / (1 - k));
}
float Luma(const float* c) { return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]; }
float ClampNanLow(float v, float lo, float hi) { return std::isnan(v) ? lo : std::min(std::max(v, lo), hi); }
void ByLevel(float* c, float level, float knee) {
  for (int i = 0; i < 3; ++i) c[i] = ref::Floor0(c[i]);
  if (!(level > 0.000001f)) return;
  const float s = Shoulder(level, knee) / level;
  for (int i = 0; i < 3; ++i) c[i] *= s;
}

void ReferenceTreat(const MetalEffect& e, float* c) {
  const auto slot = [&](int n) { return e.parameters[n / 4][n % 4]; };
  if (e.header[0] == kToneMappingType) {
    const float gain = std::pow(2.0f, ClampNanLow(slot(0), -10, 10));
    for (int i = 0; i < 3; ++i) c[i] *= gain;
    const float knee = ref::Clamp01(slot(2) / 100);
    float level = ref::Floor0(Luma(c));
    const float method = slot(3);
    if (method >= 0.5f && method < 1.5f) {
      for (int i = 0; i < 3; ++i) c[i] = Shoulder(c[i], knee);
    } else {
      if (method >= 1.5f) level = std::fmax(ref::Floor0(c[0]), std::fmax(ref::Floor0(c[1]), ref::Floor0(c[2])));
      ByLevel(c, level, knee);
    }
    float highlight = 0;
    if (level > knee) {
      if (knee >= 1) {
        highlight = 1;
      } else {
        const float t = ref::Clamp01((level - knee) / (1 - knee));
        highlight = t * t * (3 - 2 * t);
      }
    }
    const float s = ref::Clamp01(slot(1) / 100);
    const float keep = 1 + (s - 1) * highlight;
    const float l = Luma(c);
    for (int i = 0; i < 3; ++i) c[i] = l + (c[i] - l) * keep;
  } else if (e.header[0] == kSdrConformType) {
    const float gain = std::pow(2.0f, ClampNanLow(slot(0), -100, 100) / 50);
    const float v = ClampNanLow(ClampNanLow(slot(1), -100, 100), -99, 99);
    const float factor = (100 + v) / (100 - v);
    for (int i = 0; i < 3; ++i) c[i] = (c[i] * gain - 0.18f) * factor + 0.18f;
    const float soft = ref::Clamp01(slot(2) / 100);
    if (soft <= 0.0001f) {
      for (int i = 0; i < 3; ++i) c[i] = ref::Clamp01(c[i]);
    } else {
      ByLevel(c, ref::Floor0(Luma(c)), 1 - 0.8f * soft);
    }
  } else {
    return;
  }
  const float m = std::fmax(c[0], std::fmax(c[1], c[2]));
  if (m > 1) {
    for (int i = 0; i < 3; ++i) c[i] /= m;
  }
}

TEST(OutputEffectPassTest, ToneMappingAndConformMatchAPlainTranscription) {
  testing::Hostile random(21);
  for (int trial = 0; trial < 60; ++trial) {
    Picture working(6 + random.Index(9), 4 + random.Index(9));
    random.FillPicture(working, -0.5f, 6.0f, trial % 3 == 0);
    MetalEffect effect{};
    effect.header[0] = trial % 3 == 2 ? 7 : (trial % 2 == 0 ? kToneMappingType : kSdrConformType);
    Slot(effect, 0) = random.Any(-20.0f, 20.0f);
    Slot(effect, 1) = random.Any(-150.0f, 150.0f);
    Slot(effect, 2) = random.Any(-10.0f, 110.0f);
    Slot(effect, 3) = random.Any(-1.0f, 3.0f);
    const Picture got = RunEffect(working, effect, working.width, working.height);
    Picture want(working.width, working.height);
    for (std::uint32_t y = 0; y < working.height; ++y)
      for (std::uint32_t x = 0; x < working.width; ++x) {
        const float* p = working.At(x, y);
        const float a = ref::Clamp01(p[3]);
        float c[3];
        for (int i = 0; i < 3; ++i) c[i] = a > 0.00001f ? p[i] / a : p[i];
        ReferenceTreat(effect, c);
        for (int i = 0; i < 3; ++i) want.At(x, y)[i] = ref::Floor0(c[i]) * a;
        want.At(x, y)[3] = a;
      }
    EXPECT_TRUE(testing::PicturesNear(got, want, 2e-5f)) << "trial " << trial;
    for (std::size_t i = 0; i < got.bytes.size() / 4; ++i) {
      float v;
      std::memcpy(&v, got.bytes.data() + i * 4, 4);
      ASSERT_FALSE(std::isnan(v)) << "trial " << trial;  // the output never carries NaN
    }
  }
}

TEST(OutputEffectPassTest, ToneMappingKnownValues) {
  struct Case {
    float method, knee, input, expected;
  };
  // Knee 0, method 0: a grey of level 1 becomes 0.5. Method 1, knee 50 %:
  // a channel of 2 becomes 0.5 + 1.5 / (1 + 3) = 0.875.
  for (const Case& c : {Case{0, 0, 1.0f, 0.5f}, Case{1, 50, 2.0f, 0.875f}, Case{2, 0, 1.0f, 0.5f}}) {
    Picture working(1, 1);
    working.Fill(c.input, c.input, c.input, 1.0f);
    MetalEffect effect{};
    effect.header[0] = kToneMappingType;
    Slot(effect, 2) = c.knee;
    Slot(effect, 3) = c.method;
    const Picture out = RunEffect(working, effect, 1, 1);
    EXPECT_NEAR(out.At(0, 0)[0], c.expected, 1e-6f) << c.method;
    EXPECT_NEAR(out.At(0, 0)[2], c.expected, 1e-6f) << c.method;
  }
}

TEST(OutputEffectPassTest, SdrConformBrightnessDoublesTheLinearColour) {
  Picture working(1, 1);
  working.Fill(0.1f, 0.2f, 0.3f, 0.5f);  // premultiplied: straight 0.2, 0.4, 0.6
  MetalEffect effect{};
  effect.header[0] = kSdrConformType;
  Slot(effect, 0) = 50.0f;
  const Picture out = RunEffect(working, effect, 1, 1);
  EXPECT_NEAR(out.At(0, 0)[0], 0.4f * 0.5f, 1e-6f);
  EXPECT_NEAR(out.At(0, 0)[1], 0.8f * 0.5f, 1e-6f);
  EXPECT_NEAR(out.At(0, 0)[2], 1.0f * 0.5f, 1e-6f);  // 1.2 clamped
  EXPECT_FLOAT_EQ(out.At(0, 0)[3], 0.5f);
}

TEST(OutputEffectPassTest, ALookAtItsDefaultsChangesNothing) {
  testing::Hostile random(5);
  Picture working(12, 8);
  random.FillPicture(working, 0.0f, 1.0f, false);
  for (std::uint32_t y = 0; y < 8; ++y)
    for (std::uint32_t x = 0; x < 12; ++x) working.At(x, y)[3] = 1.0f;
  MetalEffect effect{};
  effect.header[0] = kOutputLookType;
  // The section enables and the identity defaults the chain relies on.
  const std::pair<int, float> defaults[] = {
      {0, 1},  {4, 100}, {6, 1},  {8, 43.5f}, {12, 45}, {14, 1},  {15, 210}, {18, 210}, {21, 40},
      {24, 1}, {27, 210}, {29, 45}, {32, 1},  {33, 210}, {35, 30}, {38, 50}, {39, 1},  {41, 30},
      {42, 59}, {43, 11}, {44, 1},  {48, 1},  {52, 50},  {55, 1},  {57, 50}, {58, 70}, {59, 1},
      {61, 60}, {62, 50}, {65, 1},  {67, 50}, {68, 60},  {69, 100}, {70, 40}, {71, 20}, {72, 1},
      {75, 100}, {76, 1}, {86, 50}, {97, 50}, {98, 45},  {99, 70}, {106, 55}, {107, 32}, {108, 40},
      {110, 1}, {112, 45}, {114, 62}, {115, 205}, {116, 1}, {117, 1}, {119, 50}, {120, 35}};
  for (const auto& [slot, value] : defaults) Slot(effect, slot) = value;
  const Picture out = RunEffect(working, effect, 12, 8);
  EXPECT_TRUE(testing::PicturesNear(out, working, 1e-5f));
}

// --- Output LUT ---

struct Table {
  std::uint32_t n;
  Picture texels;  // n x n*n
};

Table MakeTable(std::uint32_t n, const std::function<std::array<float, 3>(float, float, float)>& f) {
  Table t{n, Picture(n, n * n)};
  for (std::uint32_t b = 0; b < n; ++b)
    for (std::uint32_t g = 0; g < n; ++g)
      for (std::uint32_t r = 0; r < n; ++r) {
        const auto v = f(r / float(n - 1), g / float(n - 1), b / float(n - 1));
        float* p = t.texels.At(r, g + n * b);
        p[0] = v[0], p[1] = v[1], p[2] = v[2], p[3] = 1;
      }
  return t;
}

Picture RunLut(Picture& working, Table& table, const MetalLutConstants& k) {
  Picture output(working.width, working.height);
  KernelArguments arguments;
  arguments.textures[0] = working.View();
  arguments.textures[1] = output.View();
  arguments.textures[2] = table.texels.View();
  arguments.buffers[0] = testing::Bytes(k);
  std::string error;
  EXPECT_TRUE(testing::Run("outputLutPass", arguments, working.width, working.height, &error)) << error;
  return output;
}

MetalLutConstants Domain(float lo, float hi, std::uint32_t n) {
  MetalLutConstants k{};
  for (int c = 0; c < 3; ++c) {
    k.domainMinAndSize[c] = lo;
    k.domainScale[c] = 1.0f / (hi - lo);
  }
  k.domainMinAndSize[3] = float(n);
  return k;
}

// Tetrahedral interpolation written out from its six cases.
void ReferenceTetrahedral(const Table& t, const MetalLutConstants& k, const float* colour, float* out) {
  const std::uint32_t n = t.n;
  long i0[3], i1[3];
  float f[3];
  for (int c = 0; c < 3; ++c) {
    const float p = ref::Clamp01((colour[c] - k.domainMinAndSize[c]) * k.domainScale[c]) * (n - 1);
    i0[c] = std::min<long>(long(std::floor(p)), n - 1);
    i1[c] = std::min<long>(i0[c] + 1, n - 1);
    f[c] = p - std::floor(p);
  }
  auto v = [&](int r, int g, int b, int c) {
    return t.texels.At(std::uint32_t(r ? i1[0] : i0[0]), std::uint32_t((g ? i1[1] : i0[1]) + n * (b ? i1[2] : i0[2])))[c];
  };
  const float x = f[0], y = f[1], z = f[2];
  for (int c = 0; c < 3; ++c) {
    const float c000 = v(0, 0, 0, c), c111 = v(1, 1, 1, c);
    float r;
    if (x >= y && y >= z) r = c000 + x * (v(1, 0, 0, c) - c000) + y * (v(1, 1, 0, c) - v(1, 0, 0, c)) + z * (c111 - v(1, 1, 0, c));
    else if (x >= z && z > y) r = c000 + x * (v(1, 0, 0, c) - c000) + z * (v(1, 0, 1, c) - v(1, 0, 0, c)) + y * (c111 - v(1, 0, 1, c));
    else if (z > x && x >= y) r = c000 + z * (v(0, 0, 1, c) - c000) + x * (v(1, 0, 1, c) - v(0, 0, 1, c)) + y * (c111 - v(1, 0, 1, c));
    else if (z >= y && y > x) r = c000 + z * (v(0, 0, 1, c) - c000) + y * (v(0, 1, 1, c) - v(0, 0, 1, c)) + x * (c111 - v(0, 1, 1, c));
    else if (y > z && z >= x) r = c000 + y * (v(0, 1, 0, c) - c000) + z * (v(0, 1, 1, c) - v(0, 1, 0, c)) + x * (c111 - v(0, 1, 1, c));
    else r = c000 + y * (v(0, 1, 0, c) - c000) + x * (v(1, 1, 0, c) - v(0, 1, 0, c)) + z * (c111 - v(1, 1, 0, c));
    out[c] = r;
  }
}

TEST(OutputLutPassTest, MatchesTetrahedralInterpolationOverHostileInput) {
  testing::Hostile random(8);
  for (int trial = 0; trial < 12; ++trial) {
    const std::uint32_t n = 2 + random.Index(8);
    testing::Hostile values(100 + trial);
    Table table = MakeTable(n, [&](float, float, float) {
      return std::array<float, 3>{values.Uniform(0, 1), values.Uniform(0, 1), values.Uniform(0, 1)};
    });
    Picture working(17, 9);
    random.FillPicture(working, -0.5f, 2.5f, trial % 2 == 0);
    const MetalLutConstants k = Domain(trial % 3 == 0 ? -0.25f : 0.0f, trial % 4 == 0 ? 2.0f : 1.0f, n);
    const Picture got = RunLut(working, table, k);
    Picture want(working.width, working.height);
    for (std::uint32_t y = 0; y < working.height; ++y)
      for (std::uint32_t x = 0; x < working.width; ++x) {
        const float* p = working.At(x, y);
        const float a = ref::Clamp01(p[3]);
        float c[3], o[3];
        for (int i = 0; i < 3; ++i) c[i] = a > 0.00001f ? p[i] / a : p[i];
        ReferenceTetrahedral(table, k, c, o);
        for (int i = 0; i < 3; ++i) want.At(x, y)[i] = ref::Floor0(o[i]) * a;
        want.At(x, y)[3] = a;
      }
    EXPECT_TRUE(testing::PicturesNear(got, want, 1e-5f)) << "trial " << trial;
  }
}

TEST(OutputLutPassTest, DomainAndSeparableTables) {
  // A table whose domain is 0 to 2 reads a colour of 1.0 at its middle.
  Table ramp = MakeTable(5, [](float r, float g, float b) { return std::array<float, 3>{r, g, b}; });
  Picture working(1, 1);
  working.Fill(1.0f, 1.0f, 1.0f, 1.0f);
  Picture out = RunLut(working, ramp, Domain(0.0f, 2.0f, 5));
  EXPECT_FLOAT_EQ(out.At(0, 0)[0], 0.5f);
  // A 1D table expanded per axis interpolates each channel linearly.
  Table curve = MakeTable(3, [](float r, float g, float b) {
    auto f = [](float v) { return v * v; };
    return std::array<float, 3>{f(r), f(g), f(b)};
  });
  working.Fill(0.25f, 0.6f, 0.9f, 1.0f);
  out = RunLut(working, curve, Domain(0.0f, 1.0f, 3));
  EXPECT_NEAR(out.At(0, 0)[0], 0.125f, 1e-6f);             // between 0 and 0.25
  EXPECT_NEAR(out.At(0, 0)[1], 0.25f + 0.2f * 0.75f, 1e-6f);
  EXPECT_NEAR(out.At(0, 0)[2], 0.25f + 0.8f * 0.75f, 1e-6f);
}

TEST(OutputLutPassTest, ASizeLargerThanTheBoundTableNeverReadsOutsideIt) {
  Table table = MakeTable(3, [](float r, float g, float b) { return std::array<float, 3>{r, g, b}; });
  Picture working(2, 1);
  working.Fill(1.0f, 1.0f, 1.0f, 1.0f);
  for (float n : {65.0f, 1e30f, std::numeric_limits<float>::quiet_NaN(), -4.0f}) {
    MetalLutConstants k = Domain(0.0f, 1.0f, 3);
    k.domainMinAndSize[3] = n;
    const Picture out = RunLut(working, table, k);  // ASan catches an over-read
    EXPECT_LE(out.At(0, 0)[0], 1.0f);
  }
}

}  // namespace
}  // namespace shaders::compositor
