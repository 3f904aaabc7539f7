#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "shaders/compositor/effect_families.h"
#include "shaders/compositor/effect_helpers.h"
#include "shaders/compositor/effect_math.h"
#include "shaders/compositor/effect_walk.h"
#include "shaders/compositor/film_texture.h"
#include "shaders/compositor/layer_read.h"
#include "shaders/compositor/overlay_generators.h"
#include "shaders/compositor/overlay_ramp.h"
#include "shaders/compositor/tests/effect_test_support.h"

namespace shaders::compositor {
namespace {

using namespace testing;

constexpr int kGen = kCompositeOverlaySlotGeneratorFirst;

KernelTexture FilmView() {
  KernelTexture film;
  film.texels = const_cast<std::uint8_t*>(FilmTextureBgra());
  film.width = film.height = kFilmTextureSize;
  film.rowBytes = std::size_t{kFilmTextureSize} * 4;
  film.format = zo::platform::SoftGpuPixelFormat::kBgra8Unorm;
  return film;
}

// A black-to-white ramp in sRGB, opaque.
void GreyRamp(MetalEffect& e) {
  e.gradient[2][1] = 2.0f;
  e.gradient[1][3] = 100.0f;
  e.gradient[2][0] = 100.0f;
  e.colorStops[0][0] = 0.0f;
  e.colorStops[1][0] = 50.0f;
  e.colorStops[2][0] = 1.0f;
  e.colorStops[2][1] = e.colorStops[2][2] = e.colorStops[2][3] = 1.0f;
  e.colorStops[3][0] = 50.0f;
}

MetalEffect Overlay(float variant, float opacity, float source,
                    std::initializer_list<std::pair<int, float>> gen = {}) {
  MetalEffect e = Effect(kEffectOverlay, {{0, variant}, {1, 0.0f}, {2, opacity}, {3, source}});
  for (const auto& [i, v] : gen) SetSlot(e, kGen + i, v);
  GreyRamp(e);
  return e;
}

class OverlayEffectTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kW = 48, kH = 32;

  OverlayEffectTest() : source_(kW, kH) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (std::uint32_t y = 0; y < kH; ++y) {
      for (std::uint32_t x = 0; x < kW; ++x) {
        const float a = (x * 7 + y) % 11 == 0 ? 0.0f : unit(rng);
        source_.Set(x, y, {(unit(rng) * 1.2f - 0.1f) * a, unit(rng) * a, unit(rng) * a, a});
      }
    }
    constants_ = LinearLayer(kW, kH, 0);
    inputs_.constants = &constants_;
    inputs_.textures.source = source_.View();
    inputs_.textures.film = FilmView();
  }

  std::vector<Float4> Run(const std::vector<MetalEffect>& records, const std::vector<Float2>& points) {
    inputs_.effects = records.data();
    inputs_.recordCount = static_cast<std::uint32_t>(records.size());
    constants_.effectCount = inputs_.recordCount;
    std::vector<Float4> out(points.size());
    ApplyLayerEffectsSpan(inputs_, false, points.data(), static_cast<std::uint32_t>(points.size()),
                          out.data());
    return out;
  }
  std::vector<Float2> Grid() const {
    std::vector<Float2> points;
    for (std::uint32_t y = 0; y < kH; ++y)
      for (std::uint32_t x = 0; x < kW; ++x) points.push_back({(x + 0.5f) / kW, (y + 0.5f) / kH});
    return points;
  }

  TestTexture source_;
  LayerConstants constants_{};
  EffectWalkInputs inputs_;
};

// Plain transcription of the overlay record around a generator result.
Float4 ReferenceOverlay(const MetalEffect& e, Float4 dry, Float2 uv, Float2 size, bool gamma,
                        const KernelTexture& film) {
  auto slot = [&](int n) { return e.parameters[n / 4][n % 4]; };
  const float a = std::fmin(std::fmax(dry.a, 0.0f), 1.0f);
  float c[3] = {dry.r, dry.g, dry.b};
  if (a > 0.00001f)
    for (float& v : c) v /= a;
  const std::uint32_t variant = fx::SlotIndex(slot(0), 9);
  const OverlayGeneration g =
      OverlayGenerate(film, e, variant, uv, {c[0], c[1], c[2]}, size, slot(4), slot(5));
  const std::uint32_t source = fx::SlotIndex(slot(3), 2);
  float raw = g.value;
  if (source == 0) raw = OverlayPositionCoordinate(e, uv, size.x / size.y);
  if (source == 1) {
    const float l = std::fmax(0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2], 0.0f);
    raw = l < 0.0031308f ? 12.92f * l : 1.055f * std::pow(l, 1.0f / 2.4f) - 0.055f;
  }
  const float t = OverlayNormalizeCoordinate(e, raw);
  const EffectRgb ramp = OverlayDecodeStop(OverlaySampleColorCoords(e, t), e.gradient[2][3]);
  const float tint[3] = {g.tint.r, g.tint.g, g.tint.b};
  const float rampRgb[3] = {ramp.r, ramp.g, ramp.b};
  const float opacity = std::isnan(slot(2)) ? 0.0f : std::fmin(std::fmax(slot(2) / 100.0f, 0.0f), 1.0f);
  const float alpha = OverlaySampleAlpha(e, t) * g.coverage * opacity * a;
  const float noise = e.gradient[0][3] > 0.5f
                          ? (CreativeHash21(uv.x * size.x + slot(4), uv.y * size.y + slot(4)) - 0.5f) / 255.0f
                          : 0.0f;
  const std::uint32_t mode = fx::SaturatingUint(slot(1));
  float out[3];
  for (int k = 0; k < 3; ++k) {
    const float overlay = rampRgb[k] + tint[k] + noise;
    const float base = std::fmax(c[k], 0.0f);
    float result;
    if (gamma) {
      const float blended = BlendColor(overlay, fx::SrgbEncode(base), mode);
      result = fx::SrgbDecode(std::isnan(blended) ? 0.0f : std::fmin(std::fmax(blended, 0.0f), 1.0f));
    } else {
      result = BlendColor(fx::SrgbDecode(overlay), base, mode);
    }
    out[k] = std::fmax(c[k] + (result - c[k]) * alpha, 0.0f) * a;
  }
  const Float4 wet{out[0], out[1], out[2], a};
  const float mix = std::isnan(slot(94)) ? 0.0f : std::fmin(std::fmax(slot(94) / 100.0f, 0.0f), 1.0f);
  if (mix >= 1.0f) return wet;
  if (mix <= 0.0f) return dry;
  return Mix4Reference(dry, wet, mix);
}

TEST_F(OverlayEffectTest, RecordMatchesAPlainTranscriptionAndNeverChangesCoverage) {
  std::mt19937 rng(21);
  const std::vector<Float2> points = Grid();
  const LayerSource layer{source_.View(), {}, &constants_, MathMode::kFast};
  for (std::uint32_t variant = 0; variant < 10; ++variant) {
    for (int trial = 0; trial < 4; ++trial) {
      for (bool gamma : {false, true}) {
        constants_.blendInGamma = gamma ? 1 : 0;
        MetalEffect e = Overlay(static_cast<float>(variant), HostileFloat(rng, 0.0f, 120.0f),
                                static_cast<float>(trial % 3));
        SetSlot(e, 1, static_cast<float>(trial * 3 % 14));
        SetSlot(e, 4, HostileFloat(rng, 0.0f, 50.0f));
        SetSlot(e, 5, HostileFloat(rng, 0.0f, 20.0f));
        for (int k = 0; k < 16; ++k) SetSlot(e, kGen + k, HostileFloat(rng, 0.0f, 100.0f));
        SetSlot(e, kEffectMixSlot, trial == 0 ? 100.0f : HostileFloat(rng, 0.0f, 100.0f));
        e.gradient[0][0] = static_cast<float>(trial % 5);
        e.gradient[0][1] = static_cast<float>(trial % 3);
        e.gradient[0][3] = trial % 2 == 0 ? 1.0f : 0.0f;
        const std::vector<Float4> got = Run({e}, points);
        for (std::size_t i = 0; i < points.size(); ++i) {
          const Float4 dry = ReadLayerLinear(layer, points[i], true);
          const Float4 expected = ReferenceOverlay(e, dry, points[i], {kW, kH}, gamma, inputs_.textures.film);
          ASSERT_TRUE(Close4(got[i], expected, 2e-5f))
              << "variant " << variant << " trial " << trial << " point " << i << ": " << got[i].r << " vs "
              << expected.r;
          // The overlay changes colour and never coverage.
          ASSERT_EQ(got[i].a, dry.a);
        }
      }
    }
  }
}

TEST_F(OverlayEffectTest, KeyedHoleIsLeftAlone) {
  source_.Fill({0.0f, 0.0f, 0.0f, 0.0f});
  const std::vector<Float2> points = Grid();
  for (std::uint32_t variant = 0; variant < 10; ++variant) {
    // A white ramp at full opacity and a Screen blend would light any pixel.
    MetalEffect e = Overlay(static_cast<float>(variant), 100.0f, 2.0f, {{0, 100.0f}, {1, 50.0f}});
    SetSlot(e, 1, 2.0f);
    e.colorStops[1][1] = e.colorStops[1][2] = e.colorStops[1][3] = 1.0f;
    for (const Float4& p : Run({e}, points)) ASSERT_TRUE(Same4(p, Float4{})) << variant;
  }
}

TEST_F(OverlayEffectTest, SamePhaseAndSeedGiveSamePixels) {
  const std::vector<Float2> points = Grid();
  for (std::uint32_t variant = 0; variant < 10; ++variant) {
    MetalEffect e = Overlay(static_cast<float>(variant), 80.0f, 2.0f,
                            {{0, 60.0f},
                             {1, 40.0f},
                             {2, 30.0f},
                             {3, 50.0f},
                             {4, 20.0f},
                             {5, 30.0f},
                             {6, 1.0f},
                             {7, 3.0f},
                             {8, 2.0f}});
    SetSlot(e, 4, 17.0f);
    SetSlot(e, 5, 3.25f);
    const std::vector<Float4> first = Run({e}, points);
    const std::vector<Float4> second = Run({e}, points);
    for (std::size_t i = 0; i < points.size(); ++i) ASSERT_TRUE(Same4(first[i], second[i])) << variant;
  }
}

TEST_F(OverlayEffectTest, FilmGrainFreezesWithAnimateOffAndFollowsItsSeed) {
  source_.Fill({0.4f, 0.4f, 0.4f, 1.0f});
  const std::vector<Float2> points = Grid();
  auto grain = [&](float animate, float seed, float frameSeed) {
    MetalEffect e = Overlay(
        0.0f, 100.0f, 2.0f,
        {{0, 80.0f}, {1, 20.0f}, {2, 0.0f}, {3, 100.0f}, {4, 100.0f}, {5, 100.0f}, {6, animate}, {7, seed}});
    SetSlot(e, 1, 3.0f);  // Overlay blend: mid-grey grain leaves the picture alone
    SetSlot(e, 4, frameSeed);
    return Run({e}, points);
  };
  auto same = [](const std::vector<Float4>& a, const std::vector<Float4>& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!Same4(a[i], b[i])) return false;
    return true;
  };
  EXPECT_TRUE(same(grain(0.0f, 5.0f, 1.0f), grain(0.0f, 5.0f, 9.0f)));
  EXPECT_FALSE(same(grain(1.0f, 5.0f, 1.0f), grain(1.0f, 5.0f, 9.0f)));
  EXPECT_FALSE(same(grain(0.0f, 5.0f, 1.0f), grain(0.0f, 6.0f, 1.0f)));
}

TEST(OverlayGenerators, DitherLevelsAndPeriod) {
  MetalEffect e{};
  auto set = [&](int i, float v) { SetSlot(e, kGen + i, v); };
  set(0, 2.0f);    // 8 x 8 matrix
  set(1, 2.0f);    // two levels
  set(2, 100.0f);  // full amount
  const KernelTexture film;
  std::vector<float> seen;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const Float2 uv{(x + 0.5f) / 64.0f, (y + 0.5f) / 64.0f};
      const float v = OverlayGenerate(film, e, 1, uv, {}, {64, 64}, 0.0f, 0.0f).value;
      ASSERT_TRUE(v == 0.0f || v == 1.0f) << v;
      const Float2 next{uv.x + 8.0f / 64.0f, uv.y + 8.0f / 64.0f};
      ASSERT_EQ(OverlayGenerate(film, e, 1, next, {}, {64, 64}, 0.0f, 0.0f).value, v);
    }
  }
  // The ordered matrix holds every threshold once.
  for (std::uint32_t bits = 1; bits <= 3; ++bits) {
    const std::uint32_t n = 1u << bits;
    std::vector<int> hits(n * n, 0);
    for (std::uint32_t y = 0; y < n; ++y)
      for (std::uint32_t x = 0; x < n; ++x)
        ++hits[static_cast<std::size_t>(OverlayOrderedDither(x, y, bits) * n * n)];
    for (int h : hits) EXPECT_EQ(h, 1);
  }
  EXPECT_EQ(OverlayOrderedDither(1, 0, 1), 0.25f);
  EXPECT_EQ(OverlayOrderedDither(1, 1, 1), 0.5f);
}

TEST(OverlayGenerators, BokehShapesAndMechanicalVignetting) {
  // Metrics are 1 on the outline: circle radius 1; a polygon's vertex at its
  // circumradius; the heart is closed and finite.
  EXPECT_NEAR(OverlayBokehMetric({0.6f, 0.8f}, 0, 6.0f), 1.0f, 1e-6f);
  for (float sides : {3.0f, 6.0f, 12.0f, 40.0f, NAN}) {
    const float n = std::isnan(sides) ? 3.0f : std::fmin(sides, 12.0f);
    const float s = 6.2831853f / n;
    const float circumradius = std::sqrt(6.2831853f / (n * std::sin(s)));
    EXPECT_NEAR(OverlayBokehMetric({circumradius, 0.0f}, 1, sides), 1.0f / std::cos(s / 2.0f), 1e-4f)
        << sides;
  }
  EXPECT_TRUE(std::isfinite(OverlayBokehMetric({0.3f, -0.2f}, 2, 0.0f)));
  EXPECT_GT(OverlayBokehProfile(0.5f, 0.0f), OverlayBokehProfile(1.5f, 0.0f));

  // A dense field of lights covers the frame centre, and the leaves cut
  // towards the corners never make a light brighter than its disc.
  MetalEffect e{};
  auto set = [&](int i, float v) { SetSlot(e, kGen + i, v); };
  set(0, 100.0f);  // densest grid
  set(1, 40.0f);
  set(4, 100.0f);
  const KernelTexture film;
  float centre = 0.0f;
  for (int k = 0; k < 400; ++k) {
    const float f = (k % 20) / 20.0f * 0.08f, g = (k / 20) / 20.0f * 0.08f;
    const OverlayGeneration here =
        OverlayGenerate(film, e, 3, {0.46f + f, 0.46f + g}, {}, {1920, 1080}, 0, 0);
    EXPECT_GE(here.coverage, 0.0f);
    EXPECT_LT(here.coverage, 1.0f);
    EXPECT_EQ(here.value, here.coverage);
    centre += here.coverage;
  }
  EXPECT_GT(centre, 0.0f);
}

}  // namespace
}  // namespace shaders::compositor
