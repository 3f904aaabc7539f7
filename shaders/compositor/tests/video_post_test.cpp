#include "shaders/compositor/video_post.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "shaders/compositor/layer_read.h"
#include "shaders/compositor/tests/effect_test_support.h"

namespace shaders::compositor {
namespace {

using namespace testing;

class VideoPostTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kSize = 32;

  VideoPostTest() : picture_(kSize, kSize), level_(16, 16) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (std::uint32_t y = 0; y < kSize; ++y) {
      for (std::uint32_t x = 0; x < kSize; ++x) {
        const float a = unit(rng);
        picture_.Set(x, y, {unit(rng) * a, unit(rng) * a, unit(rng) * a, a});
      }
    }
    constants_ = LinearLayer(kSize, kSize, 0);
    layer_ = {picture_.View(), {}, &constants_, MathMode::kFast};
    for (auto& level : pyramid_) level = level_.View();
    context_ = {&layer_, pyramid_};
  }

  Float4 Treat(std::uint32_t kind, Float2 uv, std::initializer_list<float> slots) {
    float a[4] = {}, b[4] = {};
    int i = 0;
    for (float v : slots) (i < 4 ? a[i] : b[i - 4]) = v, ++i;
    return PostFxTreatment(context_, uv, {static_cast<float>(kSize), static_cast<float>(kSize)}, kind, a, b);
  }
  Float4 Input(Float2 uv) { return ReadLayerLinear(layer_, uv, true); }

  TestTexture picture_, level_;
  LayerConstants constants_{};
  LayerSource layer_;
  KernelTexture pyramid_[kLookPyramidLevelCount];
  PostFxContext context_;
};

TEST_F(VideoPostTest, AmountZeroReturnsTheLayerPixelForEveryKind) {
  level_.Fill({2.0f, 2.0f, 2.0f, 1.0f});  // a lit pyramid, so the optical kinds would act
  for (std::uint32_t kind = 0; kind <= kPostFxKindCount; ++kind) {
    for (float amount : {0.0f, -20.0f, std::nanf("")}) {
      for (Float2 uv : {Float2{0.5f, 0.5f}, Float2{0.1f, 0.8f}}) {
        EXPECT_TRUE(Same4(Treat(kind, uv, {amount, 60.0f, 40.0f, 30.0f, 20.0f, 0.0f, 2.0f}), Input(uv)))
            << kind;
      }
    }
  }
  // A kind beyond the table returns the pixel even at full amount.
  EXPECT_TRUE(Same4(Treat(kPostFxKindCount, {0.5f, 0.5f}, {100.0f, 50.0f}), Input({0.5f, 0.5f})));
}

TEST_F(VideoPostTest, HostileParametersNeverCrashAndEveryKindActs) {
  std::mt19937 rng(4);
  level_.Fill({1.5f, 1.0f, 0.5f, 1.0f});
  for (std::uint32_t kind = 0; kind < kPostFxKindCount; ++kind) {
    int changed = 0;
    for (int trial = 0; trial < 12; ++trial) {
      const Float2 uv{(trial % 4 + 0.3f) / 4.0f, (trial / 4 + 0.6f) / 3.0f};
      const float p = kind == 25 ? 2.0f + trial : 50.0f + trial * 7.0f;  // edge smoothing: a low threshold
      const Float4 out = Treat(kind, uv, {100.0f, p, 35.0f, 60.0f, 30.0f, 0.0f, 1.7f});
      changed += Same4(out, Input(uv)) ? 0 : 1;
      Treat(kind, uv,
            {HostileFloat(rng, 0, 100), HostileFloat(rng, 0, 500), HostileFloat(rng, 0, 500),
             HostileFloat(rng, 0, 500), HostileFloat(rng, 0, 500), 0.0f, HostileFloat(rng, 0, 9)});
    }
    EXPECT_GT(changed, 0) << "kind " << kind << " changed nothing";
  }
}

TEST_F(VideoPostTest, PosterizeWithTwoLevelsGivesTwoLevelsPerChannel) {
  picture_.Fill({0.3f, 0.02f, 0.8f, 1.0f});
  const Float4 p = Treat(1, {0.5f, 0.5f}, {100.0f, 2.0f, 0.0f});
  for (float v : {p.r, p.g, p.b}) EXPECT_TRUE(v == 0.0f || std::fabs(v - 1.0f) < 1e-6f) << v;
  EXPECT_NEAR(p.r, 1.0f, 1e-6f);  // 0.3 linear is about 0.58 on display
  EXPECT_EQ(p.g, 0.0f);
}

TEST_F(VideoPostTest, KnownDisplayAndToneValues) {
  picture_.Fill({0.5f, 0.5f, 0.5f, 0.5f});  // straight linear 1.0
  const Float2 uv{0.5f, 0.5f};
  Float4 p = Treat(11, uv, {100.0f, 0.0f, 0.0f, 1.0f});  // Reinhard with white 1: identity
  EXPECT_NEAR(p.r, 0.5f, 1e-6f);
  p = Treat(11, uv, {100.0f, 1.0f, 0.0f, 1.0f});  // Filmic at 1.0
  EXPECT_NEAR(p.g / p.a, 2.54f / 3.16f, 1e-5f);
  p = Treat(11, uv, {100.0f, 0.0f, 0.0f, 0.0f});  // a white point of 0 does not blow up
  EXPECT_TRUE(std::isfinite(p.r));
  p = Treat(18, uv, {100.0f});  // display 1.0 inverts to black
  EXPECT_EQ(p.r, 0.0f);
  EXPECT_EQ(p.a, 0.5f);
  p = Treat(2, uv, {50.0f, 10.0f, 10.0f, 50.0f, 50.0f});  // inside the vignette radius, half amount
  EXPECT_TRUE(Close4(p, Input(uv), 1e-6f));
}

TEST_F(VideoPostTest, LetterboxBarsFollowTheAspect) {
  picture_.Fill({0.5f, 0.5f, 0.5f, 1.0f});
  // A 2:1 opening on a square picture: bars top and bottom only.
  EXPECT_EQ(Treat(27, {0.5f, 0.05f}, {100.0f, 2.0f}).r, 0.0f);
  EXPECT_EQ(Treat(27, {0.5f, 0.05f}, {100.0f, 2.0f}).a, 1.0f);  // black bars keep alpha
  EXPECT_NEAR(Treat(27, {0.02f, 0.5f}, {100.0f, 2.0f}).r, 0.5f, 1e-6f);
  // Offset 100 moves the opening down by half the bar height (a quarter here).
  EXPECT_EQ(Treat(27, {0.5f, 0.3f}, {100.0f, 2.0f, 100.0f}).r, 0.0f);
  EXPECT_NEAR(Treat(27, {0.5f, 0.95f}, {100.0f, 2.0f, 100.0f}).r, 0.5f, 1e-6f);
}

TEST_F(VideoPostTest, NothingToDoReturnsTheInput) {
  const Float2 uv{0.4f, 0.6f};
  // Lens flare on a black or uniformly dark pyramid.
  level_.Fill({0.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_TRUE(Same4(Treat(12, uv, {100.0f, 0.0f, 50.0f, 50.0f, 50.0f}), Input(uv)));
  level_.Fill({0.00002f, 0.00002f, 0.00002f, 1.0f});
  EXPECT_TRUE(Same4(Treat(12, uv, {100.0f, 0.0f, 50.0f, 50.0f, 50.0f}), Input(uv)));
  // Pixelate under one source pixel, blurs and shafts with nothing to travel.
  EXPECT_TRUE(Same4(Treat(8, uv, {100.0f, 20.0f}), Input(uv)));
  for (std::uint32_t kind : {5u, 6u, 7u})
    EXPECT_TRUE(Same4(Treat(kind, uv, {100.0f, 0.0f, 50.0f, 50.0f}), Input(uv)));
  EXPECT_TRUE(Same4(Treat(13, uv, {100.0f, 50.0f, 50.0f, 0.0f}), Input(uv)));
}

TEST_F(VideoPostTest, SeparatedChannelsNeverDarkenAKeyedEdge) {
  // An opaque subject on the left, transparent on the right.
  for (std::uint32_t y = 0; y < kSize; ++y)
    for (std::uint32_t x = 0; x < kSize; ++x)
      picture_.Set(x, y, x < 16 ? Float4{0.4f, 0.4f, 0.4f, 1.0f} : Float4{});
  const Float2 edge{15.5f / kSize, 0.5f};
  for (std::uint32_t kind : {3u, 20u}) {
    const Float4 p = Treat(kind, edge, {100.0f, 100.0f, 0.0f, 0.0f, 50.0f});
    EXPECT_NEAR(p.r, 0.4f, 1e-6f) << kind;
    EXPECT_NEAR(p.b, 0.4f, 1e-6f) << kind;
    EXPECT_EQ(p.a, 1.0f) << kind;
  }
}

TEST(PostSharpen, StaysWithinTheLocalRangeAndLeavesCoverageAlone) {
  const Float4 centre{0.5f, 0.5f, 0.5f, 1.0f};
  const Float4 dark{0.1f, 0.1f, 0.1f, 1.0f}, bright{0.9f, 0.9f, 0.9f, 1.0f};
  EXPECT_TRUE(Same4(PFSharpen(centre, dark, bright, dark, bright, 0.0f), centre));
  EXPECT_TRUE(Same4(PFSharpen({0.1f, 0.1f, 0.1f, 0.0f}, dark, bright, dark, bright, 5.0f),
                    Float4{0.1f, 0.1f, 0.1f, 0.0f}));
  const Float4 up = PFSharpen(centre, dark, dark, dark, bright, 50.0f);
  EXPECT_GE(up.r, 0.1f);
  EXPECT_LE(up.r, 0.9f);
  EXPECT_GT(up.r, 0.5f);  // mostly dark neighbours: the centre is pushed up
  EXPECT_EQ(up.a, 1.0f);
  // An uncovered neighbour counts as the centre: nothing to sharpen.
  const Float4 none{0.0f, 0.0f, 0.0f, 0.0f};
  EXPECT_TRUE(Close4(PFSharpen(centre, none, none, none, none, 50.0f), centre, 0.0f));
}

}  // namespace
}  // namespace shaders::compositor
