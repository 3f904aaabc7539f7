#include "shaders/compositor/effect_walk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "shaders/compositor/backdrop_fields.h"
#include "shaders/compositor/effect_helpers.h"
#include "shaders/compositor/layer_read.h"
#include "shaders/compositor/tests/effect_test_support.h"

namespace shaders::compositor {
namespace {

using namespace testing;

// A layer with random premultiplied content (some of it transparent, some
// with negative colour as linear sources may carry), plus bound stamp,
// particle plates, held backdrop and pyramid.
class EffectWalkTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kSize = 16;

  EffectWalkTest()
      : source_(kSize, kSize), stamp_(4, 4), plate0_(4, 4), plate3_(4, 4), held_(8, 8), level_(8, 8) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (std::uint32_t y = 0; y < kSize; ++y) {
      for (std::uint32_t x = 0; x < kSize; ++x) {
        const float a = (x + y) % 5 == 0 ? 0.0f : unit(rng);
        source_.Set(x, y, {(unit(rng) * 1.2f - 0.1f) * a, unit(rng) * a, unit(rng) * a, a});
      }
    }
    stamp_.Fill({0.3f, 0.2f, 0.1f, 0.6f});
    plate0_.Fill({0.2f, 0.1f, 0.0f, 0.4f});
    plate3_.Fill({0.0f, 0.0f, 0.5f, 0.5f});
    held_.Fill({0.8f, 0.4f, 0.2f, 0.5f});  // straight display colour and coverage
    level_.Fill({0.5f, 0.5f, 0.5f, 1.0f});
    constants_ = LinearLayer(kSize, kSize, 0);
    inputs_.constants = &constants_;
    inputs_.textures.source = source_.View();
    inputs_.textures.stamp = stamp_.View();
    inputs_.textures.particlePlates[0] = plate0_.View();
    inputs_.textures.particlePlates[3] = plate3_.View();
    inputs_.textures.heldBackdrop = held_.View();
    for (auto& level : inputs_.textures.pyramid) level = level_.View();
  }

  void Use(std::vector<MetalEffect>& records) {
    inputs_.effects = records.data();
    inputs_.recordCount = static_cast<std::uint32_t>(records.size());
    constants_.effectCount = inputs_.recordCount;
  }
  Float4 Walk(std::vector<MetalEffect> records, Float2 uv) {
    Use(records);
    return ApplyLayerEffects(inputs_, uv);
  }
  Float4 Base(Float2 uv) { return Walk({}, uv); }

  std::vector<Float2> Points(std::uint32_t count) {
    std::vector<Float2> points;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> coord(-0.1f, 1.1f);
    for (std::uint32_t i = 0; i < count; ++i) points.push_back({coord(rng), coord(rng)});
    return points;
  }

  TestTexture source_, stamp_, plate0_, plate3_, held_, level_;
  LayerConstants constants_{};
  EffectWalkInputs inputs_;
};

// A backdrop record with a two-stop ramp that shows the design's value.
MetalEffect InlineBackdrop(float variant, std::uint32_t divisor) {
  MetalEffect e = Effect(kEffectBackdrop, {{0, variant}, {2, 80.0f}, {3, 2.0f}, {5, 6.5f}, {6, 100.0f}});
  e.header[1] = divisor;
  e.gradient[2][1] = 2.0f;
  e.gradient[1][3] = 100.0f;
  e.gradient[2][0] = 100.0f;
  e.colorStops[1][0] = 50.0f;
  e.colorStops[2][0] = 1.0f;
  e.colorStops[2][1] = 1.0f;
  e.colorStops[2][2] = 0.5f;
  e.colorStops[3][0] = 50.0f;
  return e;
}

// One record of each family with settings that change the picture.
std::vector<MetalEffect> FamilyRecords() {
  std::vector<MetalEffect> records = {
      Effect(kEffectBrightnessContrast, {{0, 10.0f}, {1, 40.0f}}),
      Effect(kEffectColorAdjust, {{0, 0.5f}, {1, 20.0f}, {2, 150.0f}, {3, 30.0f}, {4, -20.0f}}),
      Effect(kEffectLumaKey, {{0, 30.0f}, {1, 10.0f}, {4, 60.0f}}),
      Effect(kEffectChromaKey, {{0, 120.0f}, {1, 40.0f}, {2, 20.0f}, {3, 50.0f}, {4, -50.0f}}),
      Effect(kEffectDropShadow, {{0, 3.0f}, {1, 45.0f}, {2, 10.0f}, {3, 80.0f}}),
      Effect(kEffectSharpen, {{0, 200.0f}}),
      Effect(kEffectLook,
             {{0, 1.0f}, {1, 1.0f}, {2, 30.0f}, {48, 1.0f}, {49, 50.0f}, {75, 100.0f}, {90, 1.0f}}),
      Effect(kEffectStamp, {{0, 2.0f}, {1, 2.0f}, {2, 8.0f}, {3, 8.0f}, {4, 100.0f}}),
      Effect(kEffectParticlePlate, {{0, 0.0f}, {1, 2.0f}}),
      Effect(kEffectStylize, {{0, 8.0f}, {1, 70.0f}, {2, 60.0f}, {3, 50.0f}, {4, 40.0f}, {6, 1.5f}}),
      Effect(kEffectOverlay, {{0, 6.0f}, {2, 80.0f}}),
      Effect(kEffectTape, {{0, 0.0f}, {1, 70.0f}, {2, 50.0f}, {3, 50.0f}, {4, 50.0f}, {6, 2.0f}}),
      Effect(kEffectLens, {{0, 3.0f}, {1, 80.0f}, {2, 60.0f}, {3, 60.0f}, {4, 60.0f}, {5, 60.0f}}),
      Effect(kEffectBackdrop, {{1, 1.0f}}),
  };
  records.back().header[2] = 1;  // held plate
  records.push_back(InlineBackdrop(4.0f, 2));
  for (std::uint32_t post = 0; post < 30; ++post) {
    const float p = post == 8 ? 200.0f : 40.0f;  // Pixelate needs cells above one source pixel
    records.push_back(Effect(kEffectPostFirst + post,
                             {{0, 100.0f}, {1, p}, {2, 30.0f}, {3, 55.0f}, {4, 45.0f}, {6, 1.5f}}));
  }
  return records;
}

TEST_F(EffectWalkTest, MixZeroReturnsTheInputAndMixHundredTheTreatedPixel) {
  const std::vector<Float2> points = Points(24);
  for (MetalEffect record : FamilyRecords()) {
    SCOPED_TRACE(record.header[0]);
    int changed = 0;
    for (Float2 uv : points) {
      const Float4 input = Base(uv);
      SetSlot(record, kEffectMixSlot, 0.0f);
      EXPECT_TRUE(Same4(Walk({record}, uv), input));
      SetSlot(record, kEffectMixSlot, std::nanf(""));
      EXPECT_TRUE(Same4(Walk({record}, uv), input));
      SetSlot(record, kEffectMixSlot, 100.0f);
      const Float4 treated = Walk({record}, uv);
      SetSlot(record, kEffectMixSlot, 250.0f);
      EXPECT_TRUE(Same4(Walk({record}, uv), treated));
      SetSlot(record, kEffectMixSlot, 25.0f);
      const Float4 quarter = Walk({record}, uv);
      EXPECT_TRUE(Close4(quarter, Mix4Reference(input, treated, 0.25f), 1e-5f));
      changed += Same4(treated, input) ? 0 : 1;
    }
    EXPECT_GT(changed, 0) << "the record changed no pixel";
  }
}

TEST_F(EffectWalkTest, SpanWalkAgreesWithTheSinglePointWalkOverHostileConstants) {
  // Every family, with slots 0 to 7 and the Mix drawn from a range that
  // includes NaN, infinities and negatives; 300 points cross span boundaries.
  std::mt19937 rng(3);
  const std::vector<Float2> points = Points(300);
  std::vector<Float4> span(points.size());
  for (MetalEffect record : FamilyRecords()) {
    for (int trial = 0; trial < 4; ++trial) {
      for (int slot = 0; slot < 8; ++slot) SetSlot(record, slot, HostileFloat(rng, 0.0f, 200.0f));
      SetSlot(record, kEffectMixSlot, HostileFloat(rng, 0.0f, 120.0f));
      MetalEffect geometry =
          Effect(kEffectTransform, {{0, HostileFloat(rng, 0.0f, 4.0f)}, {2, 90.0f}, {4, 80.0f}});
      std::vector<MetalEffect> records = {record, geometry};
      Use(records);
      ApplyLayerEffectsSpan(inputs_, false, points.data(), static_cast<std::uint32_t>(points.size()),
                            span.data());
      for (std::size_t i = 0; i < points.size(); ++i) {
        const Float4 single = ApplyLayerEffects(inputs_, points[i]);
        ASSERT_TRUE(Close4(span[i], single, 0.0f)) << "kind " << record.header[0] << " point " << i;
      }
    }
  }
}

// Plain transcriptions of the colour records, one pixel at a time.
Float4 ReferenceColour(const MetalEffect& e, Float4 dry) {
  auto slot = [&](int n) { return e.parameters[n / 4][n % 4]; };
  const float a = std::fmin(std::fmax(dry.a, 0.0f), 1.0f);
  EffectRgb c = a > 0.00001f ? EffectRgb{dry.r / a, dry.g / a, dry.b / a} : EffectRgb{dry.r, dry.g, dry.b};
  if (e.header[0] == kEffectBrightnessContrast) {
    c = {c.r + slot(0) / 100.0f, c.g + slot(0) / 100.0f, c.b + slot(0) / 100.0f};
    c = EffectContrast(c, slot(1));
  } else {
    const float exposure = std::pow(2.0f, slot(0));
    const EffectRgb wb = EffectWhiteBalance(slot(3) / 100.0f, slot(4) / 100.0f);
    c = {c.r * exposure * wb.r, c.g * exposure * wb.g, c.b * exposure * wb.b};
    c = EffectContrast(c, slot(1));
    const float l = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
    const float s = std::fmax(0.0f, slot(2) / 100.0f);
    c = {l + (c.r - l) * s, l + (c.g - l) * s, l + (c.b - l) * s};
  }
  const Float4 wet{std::fmax(c.r, 0.0f) * a, std::fmax(c.g, 0.0f) * a, std::fmax(c.b, 0.0f) * a, a};
  const float mix = std::fmin(std::fmax(slot(kEffectMixSlot) / 100.0f, 0.0f), 1.0f);
  if (mix >= 1.0f) return wet;
  if (mix <= 0.0f) return dry;
  return {dry.r + (wet.r - dry.r) * mix, dry.g + (wet.g - dry.g) * mix, dry.b + (wet.b - dry.b) * mix,
          dry.a + (wet.a - dry.a) * mix};
}

TEST_F(EffectWalkTest, ColourRecordsMatchAPlainTranscription) {
  std::mt19937 rng(5);
  const std::vector<Float2> points = Points(200);
  std::vector<Float4> span(points.size());
  for (std::uint32_t kind : {kEffectBrightnessContrast, kEffectColorAdjust}) {
    for (int trial = 0; trial < 40; ++trial) {
      MetalEffect record = Effect(kind, {});
      for (int slot = 0; slot < 5; ++slot) SetSlot(record, slot, HostileFloat(rng, 0.0f, 150.0f));
      SetSlot(record, kEffectMixSlot, HostileFloat(rng, 0.0f, 100.0f));
      std::vector<MetalEffect> records = {record};
      Use(records);
      ApplyLayerEffectsSpan(inputs_, false, points.data(), static_cast<std::uint32_t>(points.size()),
                            span.data());
      for (std::size_t i = 0; i < points.size(); ++i) {
        const Float4 expected = ReferenceColour(record, Base(points[i]));
        ASSERT_TRUE(Close4(span[i], expected, 2e-5f))
            << "kind " << kind << " trial " << trial << ": " << span[i].r << "," << span[i].g << ","
            << span[i].b << "," << span[i].a << " vs " << expected.r << "," << expected.g << "," << expected.b
            << "," << expected.a << " slots " << record.parameters[0][0] << "," << record.parameters[0][1]
            << "," << record.parameters[0][2] << "," << record.parameters[0][3] << ","
            << record.parameters[1][0] << " mix "
            << record.parameters[kEffectMixSlot / 4][kEffectMixSlot % 4];
      }
    }
  }
}

TEST_F(EffectWalkTest, GeometryRecordsMatchAPlainTranscription) {
  std::mt19937 rng(13);
  const std::vector<Float2> points = Points(150);
  std::vector<Float4> span(points.size());
  const LayerSource layer{source_.View(), {}, &constants_, MathMode::kFast};
  for (int trial = 0; trial < 40; ++trial) {
    std::vector<MetalEffect> records;
    for (int r = 0; r < 2; ++r) {
      records.push_back(Effect(kEffectTransform, {{0, HostileFloat(rng, 0.0f, 6.0f)},
                                                  {1, HostileFloat(rng, 0.0f, 6.0f)},
                                                  {2, HostileFloat(rng, 20.0f, 300.0f)},
                                                  {3, HostileFloat(rng, 0.0f, 360.0f)},
                                                  {4, HostileFloat(rng, 0.0f, 120.0f)}}));
    }
    Use(records);
    ApplyLayerEffectsSpan(inputs_, false, points.data(), static_cast<std::uint32_t>(points.size()),
                          span.data());
    for (std::size_t i = 0; i < points.size(); ++i) {
      Float2 uv = points[i];
      float opacity = 1.0f;
      for (const MetalEffect& e : records) {
        auto slot = [&](int n) { return e.parameters[n / 4][n % 4]; };
        const float x = (uv.x - 0.5f) * kSize - slot(0), y = (uv.y - 0.5f) * kSize - slot(1);
        const float angle = -slot(3) * 3.14159265358979f / 180.0f;
        const float rx = x * std::cos(angle) - y * std::sin(angle);
        const float ry = x * std::sin(angle) + y * std::cos(angle);
        const float scale = std::fmax(0.0001f, slot(2) / 100.0f);
        uv = {rx / scale / kSize + 0.5f, ry / scale / kSize + 0.5f};
        opacity *= std::fmin(std::fmax(slot(4) / 100.0f, 0.0f), 1.0f);
      }
      const Float4 read = ReadLayerLinear(layer, uv, true);
      const Float4 expected{read.r * opacity, read.g * opacity, read.b * opacity, read.a * opacity};
      ASSERT_TRUE(Close4(span[i], expected, 1e-5f))
          << "trial " << trial << " point " << i << ": " << span[i].r << "," << span[i].a << " vs "
          << expected.r << "," << expected.a;
    }
  }
}

TEST_F(EffectWalkTest, KeyersMatchAPlainTranscription) {
  std::mt19937 rng(17);
  TestTexture big(64, 48);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (std::uint32_t y = 0; y < 48; ++y)
    for (std::uint32_t x = 0; x < 64; ++x) {
      const float v = ((x / 6 + y / 5) % 3) * 0.4f + unit(rng) * 0.1f;
      // Bands of luminance and of hue, so both keyers find edges.
      big.Set(x, y, {v, ((x / 9) % 2) * 0.7f + unit(rng) * 0.1f, ((y / 7) % 2) * 0.6f, 1.0f});
    }
  inputs_.textures.source = big.View();
  constants_.sourceSize[0] = 64;
  constants_.sourceSize[1] = 48;
  const LayerSource layer{big.View(), {}, &constants_, MathMode::kFast};
  const std::vector<Float2> points = Points(120);
  std::vector<Float4> span(points.size());
  for (int trial = 0; trial < 60; ++trial) {
    const bool chroma = trial % 2 == 1;
    MetalEffect key = Effect(chroma ? kEffectChromaKey : kEffectLumaKey,
                             {{0, HostileFloat(rng, 0.0f, chroma ? 360.0f : 100.0f)},
                              {1, HostileFloat(rng, 0.0f, 40.0f)},
                              {2, HostileFloat(rng, 0.0f, 40.0f)},
                              {3, HostileFloat(rng, 0.0f, 100.0f)},
                              {4, HostileFloat(rng, 0.0f, 300.0f)}});
    SetSlot(key, kEffectMixSlot, HostileFloat(rng, 0.0f, 100.0f));
    std::vector<MetalEffect> records = {key};
    Use(records);
    ApplyLayerEffectsSpan(inputs_, false, points.data(), static_cast<std::uint32_t>(points.size()),
                          span.data());
    auto slot = [&](int n) { return key.parameters[n / 4][n % 4]; };
    auto keep = [&](Float2 at) {
      const Float4 s = StraightLayerSample(layer, at);
      float x;
      if (chroma) {
        auto unit = [](float v) { return std::fmin(std::fmax(v, 0.0f), 1.0f); };
        const float hue = EffectRgbToHsv({unit(s.r), unit(s.g), unit(s.b)}).r;
        const float turns = hue - slot(0) / 360.0f + 0.5f;
        const float distance = std::fabs(turns - std::floor(turns) - 0.5f);
        const float tolerance = std::fmax(0.0001f, slot(1) / 200.0f),
                    feather = std::fmax(0.0001f, slot(2) / 200.0f);
        x = unit((distance - tolerance) / feather);
      } else {
        const float l = 0.2126f * s.r + 0.7152f * s.g + 0.0722f * s.b;
        const float t = slot(0) / 100.0f, soft = std::fmax(0.0001f, slot(1) / 100.0f);
        x = std::fmin(std::fmax((l - (t - soft)) / (2.0f * soft), 0.0f), 1.0f);
      }
      return x * x * (3.0f - 2.0f * x);
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
      const Float2 uv = points[i];
      const Float4 dry = ReadLayerLinear(layer, uv, true);
      float matte = keep(uv);
      const float radius = slot(4) / 100.0f * 24.0f * 48.0f / 1080.0f;
      if (std::fabs(radius) >= 0.25f) {
        for (int k = 0; k < 16; ++k) {
          const float r = k < 8 ? radius : radius * 0.5f;
          const float angle = ((k % 8) + (k < 8 ? 0.0f : 0.5f)) * 45.0f * 3.14159265358979f / 180.0f;
          const float tap = keep({uv.x + std::cos(angle) * r / 64.0f, uv.y + std::sin(angle) * r / 48.0f});
          matte = radius > 0.0f ? std::fmax(matte, tap) : std::fmin(matte, tap);
        }
      }
      const float a = std::fmin(std::fmax(dry.a, 0.0f), 1.0f);
      const float ka = a * matte;
      float c[3] = {dry.r, dry.g, dry.b};
      if (a > 0.00001f) {
        for (float& v : c) v /= a;
      }
      if (chroma) {
        const float spill = std::fmin(std::fmax(slot(3) / 100.0f, 0.0f), 1.0f) * (1.0f - keep(uv));
        const float grey = (c[0] + c[1] + c[2]) / 3.0f;
        for (float& v : c) v = v + (grey - v) * spill;
      }
      const Float4 wet{std::fmax(c[0], 0.0f) * ka, std::fmax(c[1], 0.0f) * ka, std::fmax(c[2], 0.0f) * ka,
                       ka};
      const float mix = std::fmin(std::fmax(slot(kEffectMixSlot) / 100.0f, 0.0f), 1.0f);
      const Float4 expected = mix >= 1.0f ? wet : (mix > 0.0f ? Mix4Reference(dry, wet, mix) : dry);
      ASSERT_TRUE(Close4(span[i], expected, 1e-5f))
          << "trial " << trial << " point " << i << ": " << span[i].r << "," << span[i].a << " vs "
          << expected.r << "," << expected.a << " slots " << slot(0) << " " << slot(1) << " " << slot(4)
          << " " << slot(kEffectMixSlot) << " uv " << uv.x << "," << uv.y << " matte " << matte;
    }
  }
}

TEST_F(EffectWalkTest, ColourRecordsKnownValues) {
  source_.Fill({0.28f, 0.18f, 0.08f, 1.0f});
  const Float2 uv{0.5f, 0.5f};
  Float4 p = Walk({Effect(kEffectBrightnessContrast, {{1, 50.0f}})}, uv);  // factor 3 about 0.18
  EXPECT_NEAR(p.r, 0.48f, 1e-6f);
  EXPECT_NEAR(p.g, 0.18f, 1e-6f);
  EXPECT_EQ(p.b, 0.0f);                                                  // -0.12 floored at 0
  p = Walk({Effect(kEffectColorAdjust, {{0, 1.0f}, {2, 100.0f}})}, uv);  // one stop up
  EXPECT_NEAR(p.r, 0.56f, 1e-6f);
  EXPECT_NEAR(p.b, 0.16f, 1e-6f);
  p = Walk({Effect(kEffectColorAdjust, {{2, 0.0f}})}, uv);  // saturation 0: Rec. 709 grey
  const float luma = 0.2126f * 0.28f + 0.7152f * 0.18f + 0.0722f * 0.08f;
  EXPECT_NEAR(p.r, luma, 1e-6f);
  EXPECT_NEAR(p.b, luma, 1e-6f);
}

TEST_F(EffectWalkTest, GeometryComposesInOrderBeforeEveryOtherRecord) {
  // A horizontal ramp, so the read position shows in the colour.
  for (std::uint32_t y = 0; y < kSize; ++y)
    for (std::uint32_t x = 0; x < kSize; ++x) source_.Set(x, y, {x / 16.0f, y / 16.0f, 0.0f, 1.0f});
  const Float2 uv{0.5f, 0.5f};
  const MetalEffect brighten = Effect(kEffectBrightnessContrast, {{0, 10.0f}});
  const MetalEffect shift = Effect(kEffectTransform, {{0, 2.0f}, {2, 100.0f}, {4, 100.0f}});  // 2 px right
  const MetalEffect zoom = Effect(kEffectTransform, {{2, 200.0f}, {4, 50.0f}});  // twice as large
  const Float4 p = Walk({brighten, shift, zoom}, uv);
  // Shift first: pixel -2 from centre; then zoom halves it: read at centre - 1 px.
  const Float4 read = Base({0.5f - 1.0f / 16.0f, 0.5f});
  EXPECT_NEAR(p.r, (read.r + 0.1f * 1.0f) * 0.5f, 1e-6f);  // the opacity of the two records multiplies
  EXPECT_NEAR(p.a, 0.5f, 1e-6f);
  // The other order zooms first: the 2 px shift is then halved too.
  const Float4 q = Walk({brighten, zoom, shift}, uv);
  const Float4 read2 = Base({0.5f - 2.0f / 16.0f, 0.5f});
  EXPECT_NEAR(q.r, (read2.r + 0.1f) * 0.5f, 1e-6f);
  // A rotation of 90 degrees reads a vertical offset from a horizontal one.
  const Float4 turned =
      Walk({Effect(kEffectTransform, {{1, 2.0f}, {2, 100.0f}, {3, 90.0f}, {4, 100.0f}})}, uv);
  EXPECT_NEAR(turned.r, Base({0.5f - 2.0f / 16.0f, 0.5f}).r, 1e-5f);
}

TEST_F(EffectWalkTest, KeyerChokeNeverMovesTheMatteTheWrongWay) {
  TestTexture disc(64, 64);
  for (std::uint32_t y = 0; y < 64; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x) {
      const float dx = x - 31.5f, dy = y - 31.5f;
      const float v = dx * dx + dy * dy < 400.0f ? 0.9f : 0.05f;
      disc.Set(x, y, {v, v, v, 1.0f});
    }
  }
  inputs_.textures.source = disc.View();
  constants_.sourceSize[0] = constants_.sourceSize[1] = 64;
  auto alphaAt = [&](float choke, Float2 uv) {
    return Walk({Effect(kEffectLumaKey, {{0, 40.0f}, {1, 5.0f}, {4, choke}})}, uv).a;
  };
  int grown = 0, shrunk = 0;
  for (std::uint32_t y = 0; y < 64; y += 3) {
    for (std::uint32_t x = 0; x < 64; x += 3) {
      const Float2 uv{(x + 0.5f) / 64.0f, (y + 0.5f) / 64.0f};
      const float plain = alphaAt(0.0f, uv);
      const float dilated = alphaAt(100.0f, uv), eroded = alphaAt(-100.0f, uv);
      EXPECT_GE(dilated, plain);
      EXPECT_LE(eroded, plain);
      grown += dilated > plain ? 1 : 0;
      shrunk += eroded < plain ? 1 : 0;
      // Below a quarter pixel at this height the ring is not read at all.
      EXPECT_EQ(alphaAt(1.0f, uv), plain);
    }
  }
  EXPECT_GT(grown, 0);
  EXPECT_GT(shrunk, 0);
  // Matte view: opaque grey of the keyed alpha.
  const Float4 view = Walk({Effect(kEffectLumaKey, {{0, 40.0f}, {1, 5.0f}, {5, 1.0f}})}, {0.5f, 0.5f});
  EXPECT_EQ(view.a, 1.0f);
  EXPECT_NEAR(view.r, 1.0f, 1e-6f);
  const Float4 outside = Walk({Effect(kEffectLumaKey, {{0, 40.0f}, {1, 5.0f}, {5, 1.0f}})}, {0.02f, 0.02f});
  EXPECT_NEAR(outside.r, 0.0f, 1e-6f);
}

TEST_F(EffectWalkTest, DropShadowAddsCoverageAndNoColour) {
  // Left half opaque colour, right half transparent.
  for (std::uint32_t y = 0; y < kSize; ++y)
    for (std::uint32_t x = 0; x < kSize; ++x)
      source_.Set(x, y, x < 8 ? Float4{0.4f, 0.3f, 0.2f, 1.0f} : Float4{0.0f, 0.0f, 0.0f, 0.0f});
  const MetalEffect shadow = Effect(kEffectDropShadow, {{0, 6.0f}, {1, 0.0f}, {2, 0.0f}, {3, 50.0f}});
  const Float2 opaque{3.5f / 16.0f, 0.5f};
  EXPECT_TRUE(Same4(Walk({shadow}, opaque), Base(opaque)));
  // Six texels right of the edge reads the opaque half: black at half coverage.
  const Float4 cast = Walk({shadow}, {11.5f / 16.0f, 0.5f});
  EXPECT_EQ(cast.r, 0.0f);
  EXPECT_EQ(cast.g, 0.0f);
  EXPECT_NEAR(cast.a, 0.5f, 1e-6f);
  // Far from the picture there is no shadow.
  EXPECT_EQ(Walk({Effect(kEffectDropShadow, {{0, 1.0f}, {3, 100.0f}})}, {15.5f / 16.0f, 0.5f}).a, 0.0f);
}

TEST_F(EffectWalkTest, KindsWithoutABranchOnlyFloorNegativeColour) {
  source_.Fill({-0.2f, 0.3f, 0.1f, 0.5f});
  const Float2 uv{0.5f, 0.5f};
  for (std::uint32_t kind : {15u, 47u, 53u, 77u, 0xFFFFFFFFu}) {
    const Float4 p = Walk({Effect(kind, {{0, 50.0f}, {1, 50.0f}})}, uv);
    EXPECT_EQ(p.r, 0.0f) << kind;
    EXPECT_NEAR(p.g, 0.3f, 1e-7f) << kind;
    EXPECT_NEAR(p.b, 0.1f, 1e-7f) << kind;
    EXPECT_EQ(p.a, 0.5f) << kind;
  }
  // A Gaussian Blur record is skipped outright.
  EXPECT_TRUE(Same4(Walk({Effect(kEffectGaussianBlur, {})}, uv), Base(uv)));
}

TEST_F(EffectWalkTest, ParticlePlateIndexFromTheRecordIsClampedBeforeUse) {
  source_.Fill({0.0f, 0.0f, 0.0f, 0.0f});
  const Float2 uv{0.5f, 0.5f};
  struct Case {
    float index;
    bool blue;
  } cases[] = {{0.0f, false}, {3.0f, true},     {std::nanf(""), false}, {-7.0f, false},
               {1e30f, true}, {INFINITY, true}, {2.9f, false}};
  for (const Case& c : cases) {
    const Float4 p = Walk({Effect(kEffectParticlePlate, {{0, c.index}})}, uv);
    if (c.index == 2.9f) {
      EXPECT_TRUE(Same4(p, Base(uv)));  // plate 2 is unbound: nothing happens
      continue;
    }
    EXPECT_EQ(p.b > 0.0f, c.blue) << c.index;
    EXPECT_NEAR(p.a, c.blue ? 0.5f : 0.4f, 1e-6f) << c.index;
  }
  // A blend mode beyond the table acts as Normal.
  EXPECT_TRUE(Same4(Walk({Effect(kEffectParticlePlate, {{1, 1e9f}})}, uv),
                    Walk({Effect(kEffectParticlePlate, {})}, uv)));
}

TEST_F(EffectWalkTest, HeldBackdropEstablishesCoverageOrReplacesAMatte) {
  MetalEffect backdrop = Effect(kEffectBackdrop, {});
  backdrop.header[2] = 1;
  source_.Fill({0.0f, 0.0f, 0.0f, 0.0f});
  const Float2 uv{0.5f, 0.5f};
  Float4 p = Walk({backdrop}, uv);
  EXPECT_NEAR(p.a, 0.5f, 1e-6f);
  EXPECT_NEAR(p.r / p.a, SrgbDecodeReference(0.8f), 1e-5f);
  // On a solid colour matte the backdrop replaces the matte's colour.
  constants_.solidLayer = 1;
  constants_.solidColor[0] = 0.0f;
  constants_.solidColor[1] = 1.0f;
  constants_.solidColor[2] = 0.0f;
  constants_.solidColor[3] = 1.0f;
  p = Walk({backdrop}, uv);
  EXPECT_NEAR(p.a, 1.0f, 1e-6f);
  EXPECT_NEAR(p.g, 0.5f * SrgbDecodeReference(0.4f), 1e-5f);
}

TEST_F(EffectWalkTest, InlineBackdropMatchesTheHeldPlateAtThePlateResolution) {
  // A 16 x 16 layer at divisor 2 has an 8 x 8 plate, the size of the bound
  // held plate; the held route reads it at plate-cell centres unfiltered.
  const std::uint32_t mode[] = {0, 3, 9};
  for (float variant : {4.0f, 9.0f, 19.0f, 24.0f, 33.0f}) {
    for (int trial = 0; trial < 3; ++trial) {
      SCOPED_TRACE(::testing::Message() << "variant " << variant << " trial " << trial);
      MetalEffect inline_ = InlineBackdrop(variant, 2);
      SetSlot(inline_, 1, static_cast<float>(mode[trial]));
      constants_.blendInGamma = trial == 1 ? 1 : 0;
      constants_.solidLayer = 0;
      std::vector<Float4> plate(64);
      RenderBackdropPlate(inline_, 8, 8, plate.data());
      for (std::uint32_t i = 0; i < 64; ++i) held_.Set(i % 8, i / 8, plate[i]);
      MetalEffect held = inline_;
      held.header[2] = 1;
      for (std::uint32_t i = 0; i < 64; ++i) {
        const Float2 centre{(static_cast<float>(i % 8) + 0.5f) / 8.0f, (static_cast<float>(i / 8) + 0.5f) / 8.0f};
        ASSERT_TRUE(Close4(Walk({inline_}, centre), Walk({held}, centre), 1e-6f)) << "cell " << i;
      }
    }
  }
  // Inside one plate cell every point draws the same backdrop.
  source_.Fill({0.0f, 0.0f, 0.0f, 0.0f});
  constants_.blendInGamma = 0;
  const MetalEffect record = InlineBackdrop(19.0f, 4);
  const Float4 corner = Walk({record}, {0.01f, 0.01f});
  EXPECT_GT(corner.a, 0.0f);
  EXPECT_TRUE(Same4(Walk({record}, {0.24f, 0.24f}), corner));
  EXPECT_FALSE(Same4(Walk({record}, {0.26f, 0.01f}), corner));
  // Coordinates outside the layer read the edge cells; a divisor of 0 acts as 1.
  EXPECT_TRUE(Same4(Walk({record}, {-3.0f, -0.5f}), corner));
  MetalEffect fine = InlineBackdrop(19.0f, 0);
  const Float4 one = Walk({fine}, {0.5f / 16.0f, 0.5f / 16.0f});
  fine.header[1] = 1;
  EXPECT_TRUE(Same4(Walk({fine}, {0.5f / 16.0f, 0.5f / 16.0f}), one));
  // The surface designs draw only through the plate: inline they add nothing
  // but the coverage rule over a transparent layer.
  EXPECT_EQ(Walk({InlineBackdrop(60.0f, 1)}, {0.5f, 0.5f}).a, 0.0f);
}

TEST_F(EffectWalkTest, BackdropOnlyWalkSkipsEveryOtherKind) {
  MetalEffect backdrop = Effect(kEffectBackdrop, {});
  backdrop.header[2] = 1;
  std::vector<MetalEffect> records = {Effect(kEffectBrightnessContrast, {{0, 50.0f}}), backdrop};
  Use(records);
  const Float2 uv{0.3f, 0.6f};
  const Float4 only = ApplyLayerEffectsBackdropOnly(inputs_, uv);
  std::vector<MetalEffect> plain = {backdrop};
  Use(plain);
  EXPECT_TRUE(Same4(only, ApplyLayerEffects(inputs_, uv)));
}

TEST_F(EffectWalkTest, SharpenAndLookOnASolidMatteKeepTheColour) {
  constants_.solidLayer = 1;
  constants_.sourceTransfer = 0;
  constants_.solidColor[0] = 0.5f;
  constants_.solidColor[1] = 0.25f;
  constants_.solidColor[2] = 0.75f;
  constants_.solidColor[3] = 1.0f;
  const Float2 uv{0.5f, 0.5f};
  const Float4 base = Base(uv);
  EXPECT_NEAR(base.r, SrgbDecodeReference(0.5f), 1e-6f);
  EXPECT_TRUE(Close4(Walk({Effect(kEffectSharpen, {{0, 300.0f}})}, uv), base, 1e-6f));
  // A Look at its identity defaults leaves the colour.
  MetalEffect look = Effect(kEffectLook, {{4, 100.0f}, {75, 100.0f}});
  const Float4 graded = Walk({look}, uv);
  EXPECT_GT(graded.r, 0.0f);
  EXPECT_TRUE(Close4(graded, base, 1e-4f));
}

TEST_F(EffectWalkTest, RecordCountIsBoundedByTheBuffer) {
  std::vector<MetalEffect> records = {Effect(kEffectBrightnessContrast, {{0, 50.0f}})};
  Use(records);
  constants_.effectCount = 1000;  // more than were bound
  const Float2 uv{0.5f, 0.5f};
  const Float4 bounded = ApplyLayerEffects(inputs_, uv);
  EXPECT_TRUE(Close4(bounded, Walk(records, uv), 0.0f));
  inputs_.effects = nullptr;
  EXPECT_TRUE(Same4(ApplyLayerEffects(inputs_, uv), Base(uv)));
}

}  // namespace
}  // namespace shaders::compositor
