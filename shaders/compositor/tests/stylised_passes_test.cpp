#include <gtest/gtest.h>

#include "shaders/compositor/film_emulation_pass.h"
#include "shaders/compositor/stylised_constants.h"
#include "shaders/compositor/tests/pass_reference_sampler.h"

namespace shaders::compositor {
namespace {

using testing::Picture;
namespace ref = testing::reference;

float SrgbToLinear(float v) {
  v = ref::Floor0(v);
  return v < 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}
float LinearToSrgb(float v) {
  v = ref::Floor0(v);
  return v < 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
}

// --- Aperture ---

Picture RunAperture(Picture& input, const ApertureConstants& k) {
  Picture output(k.outputSize[0], k.outputSize[1]);
  KernelArguments arguments;
  arguments.textures[0] = input.View();
  arguments.textures[1] = output.View();
  arguments.buffers[0] = testing::Bytes(k);
  std::string error;
  EXPECT_TRUE(testing::Run("apertureLayerPass", arguments, k.outputSize[0], k.outputSize[1], &error)) << error;
  return output;
}

ApertureConstants Aperture(std::uint32_t w, std::uint32_t h, float shape, float aspect, float amount, float softness,
                           float centre) {
  ApertureConstants k{};
  k.outputSize[0] = w;
  k.outputSize[1] = h;
  k.mix = 1.0f;
  k.params0[0] = shape, k.params0[1] = aspect, k.params0[2] = amount, k.params0[3] = softness;
  k.params1[0] = centre, k.params1[1] = 1.0f, k.params1[2] = 0.5f, k.params1[3] = 0.0f;
  return k;
}

// A plain transcription of the Aperture kernel for one pixel.
void ReferenceAperture(const ApertureConstants& k, const float* picture, std::uint32_t x, std::uint32_t y, float* out) {
  const float s = std::isnan(k.params0[0] + 0.5f) ? 0.0f : std::min(std::max(k.params0[0] + 0.5f, 0.0f), 7.0f);
  const int code = int(s), shape = code & 3;
  const bool cut = (code & 4) != 0;
  const float aspect = k.params0[1] > 0.001f ? k.params0[1] : 0.001f;
  const float amount = ref::Clamp01(k.params0[2] / 100), softness = ref::Clamp01(k.params0[3] / 100);
  const float centre = ref::Clamp01(k.params1[0] / 100), mix = ref::Clamp01(k.mix);
  const float w = float(k.outputSize[0]), h = float(k.outputSize[1]);
  const bool vertical = shape == 0 || shape == 2;
  const float axis = vertical ? h : w, p = (vertical ? y : x) + 0.5f;
  float low, high;
  if (shape < 2) {
    const float closed = shape == 0 ? std::min(h, w / aspect) : std::min(w, h * aspect);
    low = amount * (axis - closed) / 2;
    high = axis - low;
  } else {
    low = centre * axis * (1 - amount);
    high = centre * axis + amount * (axis - centre * axis);
  }
  const float feather = softness * 0.25f * axis;
  const float wl = std::max(1.0f, std::min(feather, 2 * ref::Floor0(low)));
  const float wh = std::max(1.0f, std::min(feather, 2 * ref::Floor0(axis - high)));
  auto cover = [](float overlap, float width) {
    overlap = std::isnan(overlap) ? 0 : std::min(std::max(overlap, 0.0f), width);
    const float f = overlap / width;
    return f + (f * f * (3 - 2 * f) - f) * ref::Clamp01(width - 1);
  };
  const float coverage = ref::Clamp01(1 - cover(low - p + wl / 2, wl) - cover(p - high + wh / 2, wh));
  float bar[4] = {0, 0, 0, 0};
  if (!cut) {
    for (int c = 0; c < 3; ++c) bar[c] = SrgbToLinear(ref::Clamp01(k.params1[1 + c]));
    bar[3] = 1;
  }
  for (int c = 0; c < 4; ++c) {
    const float treated = coverage >= 1 ? picture[c] : bar[c] + (picture[c] - bar[c]) * coverage;
    out[c] = mix >= 1 ? treated : mix <= 0 ? picture[c] : picture[c] + (treated - picture[c]) * mix;
  }
}

TEST(AperturePassTest, MatchesAPlainTranscriptionOverHostileConstants) {
  testing::Hostile random(61);
  for (int trial = 0; trial < 60; ++trial) {
    const std::uint32_t w = 4 + random.Index(40), h = 4 + random.Index(40);
    Picture input(w, h);
    random.FillPicture(input, -0.5f, 2.0f, trial % 4 == 0);
    ApertureConstants k = Aperture(w, h, random.Any(-1, 8), random.Any(0, 4), random.Any(-10, 110),
                                   random.Any(-10, 110), random.Any(-10, 110));
    k.mix = random.Any(0, 1);
    for (int c = 1; c < 4; ++c) k.params1[c] = random.Any(-0.5f, 1.5f);
    const Picture got = RunAperture(input, k);
    Picture want(w, h);
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) ReferenceAperture(k, input.At(x, y), x, y, want.At(x, y));
    EXPECT_TRUE(testing::PicturesNear(got, want, 1e-5f)) << "trial " << trial;
  }
}

TEST(AperturePassTest, BarsFollowShapeAmountAndCut) {
  Picture input(32, 16);
  input.Fill(0.5f, 0.5f, 0.5f, 1.0f);
  // An output already wider than the target shape gets no bars.
  Picture out = RunAperture(input, Aperture(32, 16, 0, 1.5f, 100, 0, 50));
  EXPECT_EQ(out.bytes, input.bytes);
  // A letterbox to 4:1 closes 4 rows top and bottom at Amount 100.
  out = RunAperture(input, Aperture(32, 16, 0, 4.0f, 100, 0, 50));
  EXPECT_FLOAT_EQ(out.At(5, 0)[3], 1.0f);
  EXPECT_FLOAT_EQ(out.At(5, 0)[0], 1.0f);  // bar colour red 1 stays 1
  EXPECT_FLOAT_EQ(out.At(5, 3)[1], SrgbToLinear(0.5f));
  EXPECT_FLOAT_EQ(out.At(5, 4)[0], 0.5f);  // the picture
  EXPECT_FLOAT_EQ(out.At(5, 12)[0], 1.0f);
  // With Cut on, the bars are transparent.
  out = RunAperture(input, Aperture(32, 16, 4, 4.0f, 100, 0, 50));
  EXPECT_FLOAT_EQ(out.At(5, 0)[3], 0.0f);
  // A slit at Amount 0 keeps only a line at Center; at 100 the whole frame.
  out = RunAperture(input, Aperture(32, 16, 3, 1, 0, 0, 50));
  EXPECT_FLOAT_EQ(out.At(0, 8)[0], 1.0f);
  EXPECT_FLOAT_EQ(out.At(31, 8)[0], 1.0f);
  out = RunAperture(input, Aperture(32, 16, 3, 1, 100, 100, 50));
  EXPECT_EQ(out.bytes, input.bytes);
  // A bar of zero thickness leaves the edge untouched even at Softness 100.
  out = RunAperture(input, Aperture(32, 16, 0, 2.0f, 100, 100, 50));
  EXPECT_EQ(out.bytes, input.bytes);
}

TEST(AperturePassTest, MixZeroWritesTheInputBitForBit) {
  testing::Hostile random(9);
  Picture input(12, 12);
  random.FillPicture(input, -1.0f, 3.0f, true);
  ApertureConstants k = Aperture(12, 12, 0, 8.0f, 100, 30, 50);
  k.mix = 0.0f;
  EXPECT_EQ(RunAperture(input, k).bytes, input.bytes);
}

// --- Analog Finish ---

struct Cube {
  std::uint32_t n;
  Picture texels;
};

// A response cube that returns its coordinate: print = sRGB(code^2.4).
Cube IdentityCube(std::uint32_t n) {
  Cube c{n, Picture(n, n * n)};
  for (std::uint32_t b = 0; b < n; ++b)
    for (std::uint32_t g = 0; g < n; ++g)
      for (std::uint32_t r = 0; r < n; ++r) {
        float* p = c.texels.At(r, g + n * b);
        p[0] = r / float(n - 1), p[1] = g / float(n - 1), p[2] = b / float(n - 1), p[3] = 1;
      }
  return c;
}

float& Slot(FilmConstants& k, int n) { return k.params[n / 4][n % 4]; }

FilmConstants Film(std::uint32_t w, std::uint32_t h) {
  FilmConstants k{};
  k.outputSize[0] = w;
  k.outputSize[1] = h;
  k.mix = 1.0f;
  Slot(k, 7) = 1.0f;   // Contrast factor
  Slot(k, 8) = 1.0f;   // Saturation factor
  Slot(k, 10) = 1.0f;  // Gamma
  Slot(k, 11) = 1.0f;  // Output Brightness
  return k;
}

Picture RunFilm(Picture& input, Cube& cube, const FilmConstants& k) {
  Picture output(k.outputSize[0], k.outputSize[1]);
  KernelArguments arguments;
  arguments.textures[0] = input.View();
  arguments.textures[1] = output.View();
  arguments.textures[2] = cube.texels.View();
  arguments.buffers[0] = testing::Bytes(k);
  std::string error;
  EXPECT_TRUE(testing::Run("filmEmulationPass", arguments, k.outputSize[0], k.outputSize[1], &error, true)) << error;
  return output;
}

float LogC3(float x) {
  return x > 0.010591f ? 0.247190f * std::log10(5.555556f * x + 0.052272f) + 0.385537f : 5.367655f * x + 0.092809f;
}

// A plain transcription of Analog Finish with Texture Off and the project's
// own encoding: exposure, warmth, the response, process, tone and print
// controls, then the mix.
void ReferenceFilm(const FilmConstants& k, const Cube& cube, const float* in, float* out) {
  const auto slot = [&](int n) { return k.params[n / 4][n % 4]; };
  const float mix = ref::Clamp01(k.mix);
  if (!(mix > 0)) {
    for (int c = 0; c < 4; ++c) out[c] = in[c];
    return;
  }
  const float a = in[3];
  double rgb[3];
  for (int c = 0; c < 3; ++c) rgb[c] = a > 0.00001f ? in[c] / a : in[c];
  const double warm[3] = {0.006 * slot(5) + 0.002 * slot(6), -0.004 * slot(6), -0.006 * slot(5) + 0.002 * slot(6)};
  for (int c = 0; c < 3; ++c) rgb[c] *= std::pow(2.0, double(slot(4))) * std::pow(2.0, warm[c]);
  // Rec. 709 -> XYZ -> ARRI Wide Gamut 3.
  const double toXyz[3][3] = {{0.4123908, 0.3575843, 0.1804808}, {0.2126390, 0.7151687, 0.0721923}, {0.0193308, 0.1191948, 0.9505322}};
  const double toAwg[3][3] = {{1.789066, -0.482534, -0.200076}, {-0.639849, 1.396400, 0.194432}, {-0.041532, 0.082335, 0.878868}};
  double xyz[3], awg[3];
  for (int i = 0; i < 3; ++i) xyz[i] = toXyz[i][0] * rgb[0] + toXyz[i][1] * rgb[1] + toXyz[i][2] * rgb[2];
  for (int i = 0; i < 3; ++i) awg[i] = toAwg[i][0] * xyz[0] + toAwg[i][1] * xyz[1] + toAwg[i][2] * xyz[2];
  float print[3];
  for (int c = 0; c < 3; ++c) {
    // The identity cube returns the code itself (trilinear of a linear ramp).
    const float code = ref::Clamp01(LogC3(float(awg[c])));
    print[c] = LinearToSrgb(std::pow(code, 2.4f));
  }
  (void)cube;
  auto luma = [](const float* p) { return p[0] * 0.2126f + p[1] * 0.7152f + p[2] * 0.0722f; };
  const int process = std::isnan(slot(0)) ? 0 : int(std::min(std::max(std::floor(slot(0) + 0.5f), 0.0f), 2.0f));
  if (process == 1) {
    for (float& c : print) c = ref::Clamp01((c - 0.45f) * 1.2f + 0.45f);
    const float l = luma(print);
    for (float& c : print) c = l + (c - l) * 1.12f;
  } else if (process == 2) {
    const float grey = print[0] * 0.28f + print[1] * 0.62f + print[2] * 0.10f;
    for (float& c : print) c = grey;
  }
  for (float& c : print) c = (c - 0.45f) * slot(7) + 0.45f;
  const float l = luma(print);
  for (float& c : print) {
    c = l + (c - l) * slot(8);
    c += slot(9) * (1 - c);
    c = ref::Floor0(std::pow(ref::Floor0(c), 1 / std::fmax(slot(10), 0.25f))  /* max() of a GPU: NaN loses */ * slot(11));
  }
  for (int c = 0; c < 3; ++c) {
    const float treated = SrgbToLinear(print[c]) * ref::Clamp01(a);
    out[c] = mix >= 1 ? treated : in[c] + (treated - in[c]) * mix;
  }
  out[3] = mix >= 1 ? ref::Clamp01(a) : in[3] + (ref::Clamp01(a) - in[3]) * mix;
}

TEST(FilmEmulationPassTest, MatchesAPlainTranscriptionWithTextureOff) {
  testing::Hostile random(71);
  Cube cube = IdentityCube(65);
  for (int trial = 0; trial < 30; ++trial) {
    Picture input(3 + random.Index(9), 3 + random.Index(9));
    random.FillPicture(input, 0.0f, 1.5f, false);
    FilmConstants k = Film(input.width, input.height);
    Slot(k, 0) = float(random.Index(3));
    Slot(k, 4) = random.Uniform(-2, 2);
    Slot(k, 5) = random.Uniform(-50, 50);
    Slot(k, 6) = random.Uniform(-50, 50);
    Slot(k, 7) = random.Uniform(0.5f, 1.5f);
    Slot(k, 8) = random.Uniform(0, 1.5f);
    Slot(k, 9) = random.Uniform(-0.1f, 0.1f);
    Slot(k, 10) = random.Any(0, 2);
    Slot(k, 11) = random.Uniform(0.5f, 1.5f);
    k.mix = random.Uniform(0, 1.2f);
    const Picture got = RunFilm(input, cube, k);
    Picture want(input.width, input.height);
    for (std::uint32_t y = 0; y < input.height; ++y)
      for (std::uint32_t x = 0; x < input.width; ++x) ReferenceFilm(k, cube, input.At(x, y), want.At(x, y));
    EXPECT_TRUE(testing::PicturesNear(got, want, 2e-4f))
        << "trial " << trial << " process " << Slot(k, 0) << " exp " << Slot(k, 4) << " gamma " << Slot(k, 10)
        << " lift " << Slot(k, 9) << " sat " << Slot(k, 8) << " in " << input.At(0, 0)[0] << " " << input.At(0, 0)[1]
        << " " << input.At(0, 0)[2] << " " << input.At(0, 0)[3];
  }
}

TEST(FilmEmulationPassTest, MixZeroAndHostileConstants) {
  testing::Hostile random(13);
  Cube cube = IdentityCube(9);
  Picture input(10, 6);
  random.FillPicture(input, -1.0f, 3.0f, true);
  FilmConstants k = Film(10, 6);
  for (auto& v : k.params) v[0] = random.Any(-5, 5), v[1] = random.Any(-5, 5), v[2] = random.Any(-5, 5), v[3] = random.Any(-5, 5);
  k.mix = 0.0f;
  EXPECT_EQ(RunFilm(input, cube, k).bytes, input.bytes);
  for (int trial = 0; trial < 10; ++trial) {
    for (auto& v : k.params)
      for (float& s : v) s = random.Any(-100, 100);
    k.mix = random.Any(0, 1);
    RunFilm(input, cube, k);  // no crash, no sanitizer report
  }
}

TEST(FilmEmulationPassTest, TextureOffDrawsNoGrainDustFlickerHalationOrWeave) {
  Cube cube = IdentityCube(17);
  Picture input(24, 16);
  input.Fill(0.4f, 0.4f, 0.4f, 1.0f);
  input.At(12, 8)[0] = 8.0f;  // a highlight that would halate
  FilmConstants k = Film(24, 16);
  for (int slot : {13, 14, 15, 19, 20, 21}) Slot(k, slot) = 5.0f;
  const Picture plain = RunFilm(input, cube, k);
  EXPECT_EQ(plain.At(0, 0)[0], plain.At(23, 15)[0]);  // no grain or dust: flat stays flat
  EXPECT_EQ(plain.At(11, 8)[0], plain.At(0, 0)[0]);   // no halation beside the highlight
  Slot(k, 12) = 3.0f;  // Coarse texture
  const Picture textured = RunFilm(input, cube, k);
  bool differs = false;
  for (std::uint32_t x = 0; x < 24; ++x) differs |= textured.At(x, 3)[0] != textured.At(0, 3)[0];
  EXPECT_TRUE(differs);
}

TEST(FilmEmulationPassTest, ResponseStockAndHash) {
  struct Case {
    float response;
    std::uint32_t stock;
  };
  for (const Case& c : {Case{2.5f, 3}, Case{2.49f, 2}, Case{7.0f, 3}, Case{-1.0f, 0}, Case{0.5f, 1},
                        Case{std::numeric_limits<float>::infinity(), 3}, Case{-std::numeric_limits<float>::infinity(), 3},
                        Case{std::numeric_limits<float>::quiet_NaN(), 3}}) {
    EXPECT_EQ(FilmResponseStock(c.response), c.stock) << c.response;
  }
  // The hash in 32-bit wrap-around, written out.
  std::uint32_t h = 3u * 1597334677u ^ 5u * 3812015801u ^ 11u * 1013904223u;
  h = (h ^ (h >> 16)) * 2246822519u;
  h = (h ^ (h >> 13)) * 3266489917u;
  EXPECT_FLOAT_EQ(FilmHash(3, 5, 11), float((h ^ (h >> 16)) & 65535u) / 65535.0f);
  EXPECT_GE(FilmHash(1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

}  // namespace
}  // namespace shaders::compositor
