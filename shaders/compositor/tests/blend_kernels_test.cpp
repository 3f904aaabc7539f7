#include "shaders/compositor/blend_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "shaders/compositor/layer_placement.h"

namespace shaders::compositor {
namespace {

// Enough of the kernel library's colour operations for the blend step.
float TestBlend(float s, float d, std::uint32_t mode) {
  switch (mode) {
    case 1: return s * d;
    case 12: return std::fmin(1.0f, s + d);
    case 13: return std::fmax(0.0f, d - s);
    default: return s;
  }
}
float TestToDisplay(float v, std::uint32_t) {
  v = v > 0.0f ? v : 0.0f;
  return v < 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}
float TestToLinear(float v, std::uint32_t) {
  v = v > 0.0f ? v : 0.0f;
  return v < 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}
const BlendColorOps kOps{&TestBlend, &TestToDisplay, &TestToLinear};

Float2 PixelUv(int x, int y, int w, int h) {
  return {(static_cast<float>(x) + 0.5f) / static_cast<float>(w), (static_cast<float>(y) + 0.5f) / static_cast<float>(h)};
}

TEST(LayerReveal, WipesShowTheirSideOnly) {
  const Float2 size{100.0f, 10.0f};
  int left = 0;
  int right = 0;
  for (int x = 0; x < 100; ++x) {
    const Float2 uv = PixelUv(x, 5, 100, 10);
    if (EvaluateReveal(kRevealFromLeft, 0.25f, uv, size).shown) {
      ++left;
      EXPECT_LT(x, 25);
    }
    if (EvaluateReveal(kRevealFromRight, 0.25f, uv, size).shown) {
      ++right;
      EXPECT_GE(x, 75);
    }
  }
  EXPECT_EQ(left, 25);
  EXPECT_EQ(right, 25);
  EXPECT_TRUE(EvaluateReveal(kRevealNone, 0.0f, {0.5f, 0.5f}, size).shown);
}

TEST(LayerReveal, CreativeRevealsDrawNothingAtStartAndEverythingAtEnd) {
  const int w = 37;
  const int h = 23;
  const Float2 size{static_cast<float>(w), static_cast<float>(h)};
  for (std::uint32_t mode = kRevealCreativeFirst; mode <= kRevealCreativeLast; ++mode) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const Float2 uv = PixelUv(x, y, w, h);
        const float value = CreativeTransitionValue(uv, size, mode - kRevealCreativeFirst);
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
        ASSERT_FALSE(EvaluateReveal(mode, 0.0f, uv, size).shown) << mode;
        const RevealResult end = EvaluateReveal(mode, 1.0f, uv, size);
        ASSERT_TRUE(end.shown) << mode;
        ASSERT_EQ(end.glow, 0.0f) << mode;
        // A NaN progress hides the layer instead of drawing it.
        ASSERT_FALSE(EvaluateReveal(mode, std::numeric_limits<float>::quiet_NaN(), uv, size).shown);
      }
    }
  }
  // Halfway some pixels glow at the edge of the sweep.
  float maxGlow = 0.0f;
  for (int x = 0; x < 200; ++x) {
    maxGlow = std::fmax(maxGlow, EvaluateReveal(kRevealCreativeFirst + 1, 0.5f, PixelUv(x, x, 200, 200), {200, 200}).glow);
  }
  EXPECT_GT(maxGlow, 0.5f);
}

TEST(LayerReveal, TransitionHashAndHue) {
  // The origin folds to (0, 0), whose product is 0; every hash lies in 0..1.
  EXPECT_EQ(TransitionHash({0.0f, 0.0f}), 0.0f);
  for (float v = -50.0f; v < 50.0f; v += 0.37f) {
    const float h = TransitionHash({v, v * 1.7f});
    ASSERT_GE(h, 0.0f);
    ASSERT_LT(h, 1.0f);
  }
  const Float4 red = TransitionHue(0.0f);
  EXPECT_FLOAT_EQ(red.r, 1.0f);
  EXPECT_FLOAT_EQ(red.g, 0.0f);
  EXPECT_FLOAT_EQ(red.b, 0.0f);
  const Float4 green = TransitionHue(1.0f / 3.0f);
  EXPECT_NEAR(green.g, 1.0f, 1e-5f);
  EXPECT_NEAR(green.r, 0.0f, 1e-5f);
}

TEST(LayerProjection, BoxTurnSplitsTheWidthBetweenFaces) {
  const Float4 none{};
  for (float x : {0.01f, 0.5f, 0.99f}) {
    const Projection out = ProjectTransition(kRevealBoxOut, 0.0f, {x, 0.3f}, none, 0);
    EXPECT_TRUE(out.visible);
    EXPECT_NEAR(out.shade, 1.0f, 1e-6f);
    EXPECT_NEAR(out.position.x, x, 1e-6f);
    EXPECT_NEAR(out.position.y, 0.3f, 1e-6f);
    EXPECT_FALSE(ProjectTransition(kRevealBoxIn, 0.0f, {x, 0.3f}, none, 0).visible);
  }
  EXPECT_TRUE(ProjectTransition(kRevealBoxOut, 0.5f, {0.49f, 0.5f}, none, 0).visible);
  EXPECT_FALSE(ProjectTransition(kRevealBoxOut, 0.5f, {0.51f, 0.5f}, none, 0).visible);
  EXPECT_TRUE(ProjectTransition(kRevealBoxIn, 0.5f, {0.51f, 0.5f}, none, 0).visible);
  EXPECT_FALSE(ProjectTransition(kRevealBoxIn, 0.5f, {0.49f, 0.5f}, none, 0).visible);
  // Half way, the outgoing face at x 0.25 reads the middle of its picture.
  EXPECT_NEAR(ProjectTransition(kRevealBoxOut, 0.5f, {0.25f, 0.5f}, none, 0).position.x, 0.5f, 1e-5f);
}

TEST(LayerProjection, SphereAndCardFlip) {
  const Float4 none{};
  EXPECT_FALSE(ProjectTransition(kRevealSphere, 0.1f, {0.0f, 0.0f}, none, 0).visible);
  const Projection centre = ProjectTransition(kRevealSphere, 0.5f, {0.5f, 0.5f}, none, 0);
  EXPECT_TRUE(centre.visible);
  EXPECT_NEAR(centre.shade, 1.0f, 1e-6f);
  const Projection done = ProjectTransition(kRevealSphere, 1.0f, {0.2f, 0.7f}, none, 0);
  EXPECT_NEAR(done.position.x, 0.2f, 1e-6f);
  EXPECT_NEAR(done.position.y, 0.7f, 1e-6f);

  EXPECT_TRUE(ProjectTransition(kRevealCardOut, 0.25f, {0.5f, 0.5f}, none, 0).visible);
  EXPECT_FALSE(ProjectTransition(kRevealCardIn, 0.25f, {0.5f, 0.5f}, none, 0).visible);
  EXPECT_TRUE(ProjectTransition(kRevealCardIn, 0.75f, {0.5f, 0.5f}, none, 0).visible);
  EXPECT_FALSE(ProjectTransition(kRevealCardOut, 0.5f, {0.5f, 0.5f}, none, 0).visible);
  // At a width of cos(pi/4) the outer columns fall off the card.
  EXPECT_FALSE(ProjectTransition(kRevealCardOut, 0.25f, {0.05f, 0.5f}, none, 0).visible);
}

TEST(LayerProjection, KineticZoomKeepsOvershoot) {
  const Float4 params{1.0f, 0.0f, 0.0f, 0.0f};
  // Zoom In, travel 1.2: scale 2.2; the read position of uv 0.5+0.22 is 0.5+0.1 after the offset.
  const Projection out = ProjectTransition(kRevealKineticOut, 1.2f, {0.72f, 0.5f}, params, 0);
  const float offsetX = 1.0f * 0.15f * 1.2f;
  EXPECT_NEAR(out.position.x, (0.72f - offsetX - 0.5f) / 2.2f + 0.5f, 1e-6f);
  EXPECT_TRUE(out.visible);
  // Slide holds the outgoing frame still; Push moves it by amount x travel.
  EXPECT_NEAR(ProjectTransition(kRevealKineticOut, 0.5f, {0.5f, 0.5f}, params, 3).position.x, 0.5f, 1e-6f);
  EXPECT_NEAR(ProjectTransition(kRevealKineticOut, 0.5f, {0.5f, 0.5f}, params, 2).position.x, 0.0f, 1e-6f);
  // 90 degrees travels up (negative y) and the smear follows the direction.
  const Float4 up{1.0f, 1.5707963f, 0.0f, 1.0f};
  const Projection moving = ProjectTransition(kRevealKineticIn, 0.5f, {0.5f, 0.5f}, up, 2);
  EXPECT_NEAR(moving.position.y, 0.5f - 0.5f, 1e-5f);
  EXPECT_NEAR(moving.smear.y, -0.30f, 1e-5f);
  // Other modes read at uv itself.
  const Projection plain = ProjectTransition(kRevealFromLeft, 0.5f, {0.3f, 0.4f}, up, 0);
  EXPECT_FLOAT_EQ(plain.position.x, 0.3f);
  EXPECT_EQ(plain.shade, 1.0f);
}

TEST(LayerUvTransform, WrapModes) {
  UvTransform mirror;
  mirror.offsetTile = {0.0f, 0.0f, 2.0f, 1.0f};
  mirror.wrap = 1;
  Float2 left;
  Float2 right;
  ASSERT_TRUE(ApplyUvTransform(mirror, {0.2f, 0.5f}, &left));
  ASSERT_TRUE(ApplyUvTransform(mirror, {0.8f, 0.5f}, &right));
  // Repeat 2 with mirroring: the right half is the left half reversed.
  EXPECT_NEAR(left.x, 1.0f - right.x, 1e-5f);
  EXPECT_NEAR(left.y, 0.5f, 1e-6f);

  UvTransform repeat = mirror;
  repeat.wrap = 0;
  ASSERT_TRUE(ApplyUvTransform(repeat, {0.2f, 0.5f}, &left));
  ASSERT_TRUE(ApplyUvTransform(repeat, {0.7f, 0.5f}, &right));
  EXPECT_NEAR(left.x, right.x, 1e-5f);

  UvTransform transparent;
  transparent.offsetTile = {0.0f, 0.0f, 2.0f, 2.0f};
  transparent.wrap = 3;
  Float2 m;
  EXPECT_FALSE(ApplyUvTransform(transparent, {0.1f, 0.5f}, &m));
  EXPECT_TRUE(ApplyUvTransform(transparent, {0.5f, 0.5f}, &m));
  UvTransform edge = transparent;
  edge.wrap = 2;
  ASSERT_TRUE(ApplyUvTransform(edge, {0.1f, 0.5f}, &m));
  EXPECT_EQ(m.x, 0.0f);

  // A quarter turn on a square maps the top middle to the right middle.
  UvTransform turn;
  turn.rotationSinCos = {1.0f, 0.0f};
  ASSERT_TRUE(ApplyUvTransform(turn, {0.5f, 0.25f}, &m));
  EXPECT_NEAR(m.x, 0.25f, 1e-5f);
  EXPECT_NEAR(m.y, 0.5f, 1e-5f);
}

TEST(LayerBorder, InsetShrinksThePictureByOneFactor) {
  BorderSettings border;
  border.inset = true;
  border.thickness = 20.0f;
  const BorderRect rect = BorderPictureRect({0, 0, 0, 0}, {200.0f, 100.0f}, {100.0f, 50.0f}, {1.0f, 1.0f});
  EXPECT_FLOAT_EQ(rect.halfExtent.x, 100.0f);
  EXPECT_FLOAT_EQ(rect.halfExtent.y, 50.0f);
  // min(100/90, 50/40) = 10/9: the point 90 px right of centre reads the picture's edge.
  const Float2 edge = InsetBorderPoint(border, rect, {90.0f, 40.0f});
  EXPECT_NEAR(edge.x, 100.0f, 1e-3f);
  EXPECT_NEAR(edge.y, 40.0f * 10.0f / 9.0f, 1e-3f);
  border.inset = false;
  EXPECT_FLOAT_EQ(InsetBorderPoint(border, rect, {90.0f, 40.0f}).x, 90.0f);
}

TEST(LayerBorder, CoveragesOfPictureBandAndShadow) {
  BorderSettings border;
  border.thickness = 10.0f;
  border.opacity = 1.0f;
  border.shadowOpacity = 0.8f;
  border.shadowBlur = 6.0f;
  const BorderRect rect{{0.0f, 0.0f}, {50.0f, 50.0f}};
  const BorderCoverage inside = EvaluateBorder(border, rect, {0.0f, 0.0f});
  EXPECT_EQ(inside.picture, 1.0f);
  EXPECT_EQ(inside.band, 0.0f);
  EXPECT_EQ(inside.shadow, 0.0f);  // a cast shadow sits only outside the picture
  const BorderCoverage onEdge = EvaluateBorder(border, rect, {52.0f, 0.0f});
  EXPECT_EQ(onEdge.picture, 0.0f);
  EXPECT_EQ(onEdge.band, 1.0f);
  // Two pixels outside a 6 px blur (sigma 2): 0.8 x the erf falloff of one axis.
  EXPECT_NEAR(onEdge.shadow, 0.8f * 0.5f * (1.0f + std::erf(-2.0f / (2.0f * std::sqrt(2.0f)))), 1e-4f);
  const BorderCoverage far = EvaluateBorder(border, rect, {200.0f, 0.0f});
  EXPECT_EQ(far.band, 0.0f);
  EXPECT_NEAR(far.shadow, 0.0f, 1e-6f);
  border.shadowInside = true;
  EXPECT_NEAR(EvaluateBorder(border, rect, {0.0f, 0.0f}).shadow, 0.0f, 1e-4f);
  EXPECT_GT(EvaluateBorder(border, rect, {49.0f, 0.0f}).shadow, 0.2f);
  // erf reference values.
  EXPECT_NEAR(ErfApprox(0.5f), 0.5204999f, 3e-7f + 1.5e-7f);
  EXPECT_NEAR(ErfApprox(-1.0f), -0.8427008f, 3e-7f + 1.5e-7f);
  // Edge coverage: hard without feather, centred smoothstep with it.
  EXPECT_EQ(EdgeCoverage(0.0f, 0.0f, 0.0f), 1.0f);
  EXPECT_EQ(EdgeCoverage(0.1f, 0.0f, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(EdgeCoverage(0.0f, 0.0f, 2.0f), 0.5f);
  EXPECT_FLOAT_EQ(RoundedBoxDistance({60.0f, 0.0f}, {50.0f, 50.0f}, 0.0f), 10.0f);
}

LayerPixelInput Opaque(Float4 dest, Float4 sample) {
  LayerPixelInput in;
  in.destination = dest;
  in.sample = sample;
  return in;
}

TEST(LayerComposite, BlendModesOverTheDestination) {
  Float4 out;
  // Normal at alpha 0.5 over an opaque destination: 0.5 S + 0.5 D.
  LayerPixelInput in = Opaque({0.2f, 0.4f, 0.6f, 1.0f}, {0.8f, 0.6f, 0.4f, 1.0f});
  in.opacity = 0.5f;
  ASSERT_TRUE(CompositeLayerPixel(in, kOps, &out));
  EXPECT_NEAR(out.r, 0.5f, 1e-6f);
  EXPECT_NEAR(out.g, 0.5f, 1e-6f);
  EXPECT_NEAR(out.a, 1.0f, 1e-6f);

  struct Case {
    std::uint32_t mode;
    float s;
    float d;
    float expected;
  };
  for (const Case& c : {Case{13, 0.3f, 0.2f, 0.0f}, Case{12, 0.7f, 0.6f, 1.0f}, Case{1, 0.5f, 0.5f, 0.25f}}) {
    LayerPixelInput blend = Opaque({c.d, c.d, c.d, 1.0f}, {c.s, c.s, c.s, 1.0f});
    blend.blendMode = c.mode;
    ASSERT_TRUE(CompositeLayerPixel(blend, kOps, &out));
    EXPECT_NEAR(out.r, c.expected, 1e-6f) << c.mode;
  }

  // Over a transparent destination the layer's own colour shows, premultiplied.
  LayerPixelInput over = Opaque({}, {0.3f, 0.3f, 0.3f, 0.5f});
  over.blendMode = 1;
  ASSERT_TRUE(CompositeLayerPixel(over, kOps, &out));
  EXPECT_NEAR(out.r, 0.3f, 1e-6f);
  EXPECT_NEAR(out.a, 0.5f, 1e-6f);

  // A transparent sample leaves the destination alone.
  EXPECT_FALSE(CompositeLayerPixel(Opaque({1, 1, 1, 1}, {0, 0, 0, 0}), kOps, &out));
  LayerPixelInput hidden = Opaque({1, 1, 1, 1}, {1, 1, 1, 1});
  hidden.opacity = 0.0f;
  EXPECT_FALSE(CompositeLayerPixel(hidden, kOps, &out));
}

TEST(LayerComposite, GammaBlendOfNormalMatchesLinearUpToTheClamp) {
  Float4 linear;
  Float4 gamma;
  LayerPixelInput in = Opaque({0.1f, 0.5f, 0.9f, 0.8f}, {0.3f, 0.05f, 0.6f, 0.7f});
  ASSERT_TRUE(CompositeLayerPixel(in, kOps, &linear));
  in.blendInGamma = true;
  ASSERT_TRUE(CompositeLayerPixel(in, kOps, &gamma));
  EXPECT_NEAR(linear.r, gamma.r, 1e-5f);
  EXPECT_NEAR(linear.g, gamma.g, 1e-5f);
  EXPECT_NEAR(linear.b, gamma.b, 1e-5f);
  EXPECT_FLOAT_EQ(linear.a, gamma.a);
}

TEST(LayerComposite, BorderBandAndShadowComposeInNormalMode) {
  Float4 out;
  // Outside the picture: only the band shows, in its own colour.
  LayerPixelInput band = Opaque({0, 0, 0, 0}, {0.5f, 0.5f, 0.5f, 1.0f});
  band.pictureCoverage = 0.0f;
  band.borderEnabled = true;
  band.border.band = 1.0f;
  band.bandColor = {1.0f, 0.0f, 0.0f, 1.0f};
  ASSERT_TRUE(CompositeLayerPixel(band, kOps, &out));
  EXPECT_FLOAT_EQ(out.r, 1.0f);
  EXPECT_FLOAT_EQ(out.g, 0.0f);
  EXPECT_FLOAT_EQ(out.a, 1.0f);
  // A cast shadow alone is black at its coverage.
  LayerPixelInput shadow = Opaque({1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1.0f});
  shadow.pictureCoverage = 0.0f;
  shadow.borderEnabled = true;
  shadow.border.shadow = 0.5f;
  ASSERT_TRUE(CompositeLayerPixel(shadow, kOps, &out));
  EXPECT_NEAR(out.r, 0.5f, 1e-6f);
  EXPECT_NEAR(out.a, 1.0f, 1e-6f);
  // An inner shadow darkens the picture.
  LayerPixelInput inner = Opaque({0, 0, 0, 1}, {0.8f, 0.8f, 0.8f, 1.0f});
  inner.borderEnabled = true;
  inner.borderShadowInside = true;
  inner.border.shadow = 0.25f;
  ASSERT_TRUE(CompositeLayerPixel(inner, kOps, &out));
  EXPECT_NEAR(out.r, 0.6f, 1e-6f);
}

TEST(LayerComposite, HostileValuesNeverStoreNaN) {
  std::mt19937 rng(7);
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), -1.0f, 0.0f, 0.5f, 1e30f};
  auto pick = [&]() {
    std::uniform_int_distribution<int> choose(0, 9);
    const int k = choose(rng);
    if (k < 7) return specials[k];
    return std::uniform_real_distribution<float>(-2.0f, 2.0f)(rng);
  };
  for (int i = 0; i < 4000; ++i) {
    LayerPixelInput in;
    in.destination = {std::fabs(pick()) < 10 ? 0.3f : 0.1f, 0.2f, 0.1f, pick()};
    in.sample = {pick(), pick(), pick(), pick()};
    in.pictureCoverage = pick();
    in.opacity = pick();
    in.blendMode = static_cast<std::uint32_t>(i % 14);
    in.blendInGamma = (i & 1) != 0;
    Float4 out;
    if (CompositeLayerPixel(in, kOps, &out)) {
      ASSERT_FALSE(std::isnan(out.r) || std::isnan(out.g) || std::isnan(out.b) || std::isnan(out.a)) << i;
      ASSERT_GE(out.a, 0.0f);
      ASSERT_LE(out.a, 1.0f);
    }
    Float4 previous{0.2f, 0.2f, 0.2f, pick()};
    if (CompositeSimplePlatePixel({pick(), pick(), pick(), pick()}, pick(), &previous)) {
      ASSERT_FALSE(std::isnan(previous.r) || std::isnan(previous.a)) << i;
    }
    const Float2 uv{pick(), pick()};
    const Projection p = ProjectTransition(43 + static_cast<std::uint32_t>(i % 7), pick(), uv, {pick(), pick(), 0, pick()},
                                           static_cast<std::uint32_t>(i % 6));
    (void)p;
    const float value = CreativeTransitionValue(uv, {pick(), pick()}, static_cast<std::uint32_t>(i % 40));
    ASSERT_TRUE(value >= 0.0f && value <= 1.0f) << i;
  }
}

// A run composited with the blend chosen once gives, bit for bit, what each
// pixel gives through the kernel library's operations one call at a time.
TEST(LayerComposite, RunMatchesPixelByPixel) {
  std::mt19937 rng(11);
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), -1.0f, 0.0f, 1.0f, 1e30f};
  std::uniform_int_distribution<int> choose(0, 11);
  std::uniform_real_distribution<float> unit(-0.25f, 1.5f);
  auto pick = [&]() {
    const int k = choose(rng);
    return k < 7 ? specials[k] : unit(rng);
  };
  constexpr std::uint32_t kCount = 37;
  for (MathMode mode : {MathMode::kFast, MathMode::kPrecise}) {
    const BlendColorOps ops = LayerBlendOps(mode);
    for (std::uint32_t blendMode = 0; blendMode <= 15; ++blendMode) {
      for (std::uint32_t variant = 0; variant < 8; ++variant) {
        LayerPixelInput pixels[kCount];
        bool keep[kCount];
        for (std::uint32_t i = 0; i < kCount; ++i) {
          LayerPixelInput& in = pixels[i];
          in.destination = {pick(), unit(rng), unit(rng), i % 5 == 0 ? pick() : unit(rng)};
          in.sample = {pick(), unit(rng), pick(), i % 3 == 0 ? pick() : unit(rng)};
          in.pictureCoverage = i % 7 == 0 ? pick() : 1.0f;
          in.opacity = i % 11 == 0 ? pick() : 0.8f;
          in.borderEnabled = (variant & 1) != 0;
          in.borderShadowInside = (i & 1) != 0;
          in.border = {unit(rng), unit(rng), unit(rng)};
          in.bandColor = {0.3f, 0.6f, 0.9f, 1.0f};
          in.glow = i % 4 == 0 ? unit(rng) : 0.0f;
          in.glowHue = {1.0f, 0.5f, 0.0f, 1.0f};
          in.shade = 0.9f;
          in.blendMode = blendMode;
          in.blendInGamma = (variant & 2) != 0;
          in.outputTransfer = (variant & 4) != 0 ? 4 : 0;
          keep[i] = i % 9 == 4;
        }
        Float4 run[kCount];
        CompositeLayerRun(pixels, keep, kCount, mode, run);
        for (std::uint32_t i = 0; i < kCount; ++i) {
          Float4 want = pixels[i].destination;
          if (!keep[i] && !CompositeLayerPixel(pixels[i], ops, &want)) want = pixels[i].destination;
          ASSERT_EQ(std::memcmp(&run[i], &want, sizeof want), 0)
              << "mode " << blendMode << " variant " << variant << " pixel " << i;
        }
      }
    }
  }
}

// Runs of plain pixels (no Border, glow or gamma blend) composite four at a
// time; every lane must give the one-pixel result's bits, whatever the
// values: NaN, infinities, signed zeros, subnormals, alphas at the 1e-5 cut.
TEST(LayerComposite, FourPixelRunsMatchPixelByPixelOnHostileValues) {
  std::mt19937 rng(23);
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                            -std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            0.0f,
                            -0.0f,
                            std::numeric_limits<float>::denorm_min(),
                            -std::numeric_limits<float>::denorm_min(),
                            1e-38f,
                            0.00001f,
                            0.5f,
                            1.0f,
                            1e30f};
  constexpr int kSpecials = sizeof specials / sizeof specials[0];
  std::uniform_int_distribution<int> choose(0, 2 * kSpecials);
  std::uniform_real_distribution<float> unit(-0.25f, 1.25f);
  auto pick = [&]() {
    const int k = choose(rng);
    return k < kSpecials ? specials[k] : unit(rng);
  };
  constexpr std::uint32_t kCount = 64;
  for (MathMode mode : {MathMode::kFast, MathMode::kPrecise}) {
    const BlendColorOps ops = LayerBlendOps(mode);
    for (std::uint32_t blendMode = 0; blendMode <= 13; ++blendMode) {
      for (int round = 0; round < 20; ++round) {
        LayerPixelInput pixels[kCount];
        bool keep[kCount];
        for (std::uint32_t i = 0; i < kCount; ++i) {
          LayerPixelInput& in = pixels[i];
          in.destination = {pick(), pick(), pick(), pick()};
          in.sample = {pick(), pick(), pick(), pick()};
          in.pictureCoverage = round % 2 == 0 ? 1.0f : pick();
          in.opacity = round % 3 == 0 ? 0.5f : pick();
          in.shade = round % 4 == 0 ? 1.0f : pick();
          in.glow = round % 5 == 0 ? -pick() : 0.0f;  // not positive: no glow
          in.blendMode = blendMode;
          // Now and then a pixel leaves the plain path or is kept.
          in.borderEnabled = round % 7 == 6 && i % 13 == 5;
          keep[i] = round % 6 == 5 && i % 11 == 3;
        }
        Float4 run[kCount];
        CompositeLayerRun(pixels, keep, kCount, mode, run);
        for (std::uint32_t i = 0; i < kCount; ++i) {
          Float4 want = pixels[i].destination;
          if (!keep[i] && !CompositeLayerPixel(pixels[i], ops, &want)) want = pixels[i].destination;
          ASSERT_EQ(std::memcmp(&run[i], &want, sizeof want), 0)
              << "mode " << blendMode << " round " << round << " pixel " << i << ": " << run[i].r << " "
              << run[i].g << " " << run[i].b << " " << run[i].a << " want " << want.r << " " << want.g << " "
              << want.b << " " << want.a;
        }
      }
    }
  }
}

TEST(SimplePlate, SourceOverInPlace) {
  Float4 pixel{0.2f, 0.2f, 0.2f, 1.0f};
  ASSERT_TRUE(CompositeSimplePlatePixel({0.4f, 0.4f, 0.4f, 0.5f}, 1.0f, &pixel));
  // Straight 0.8 at alpha 0.5 over 0.2: 0.5.
  EXPECT_NEAR(pixel.r, 0.5f, 1e-6f);
  EXPECT_NEAR(pixel.a, 1.0f, 1e-6f);
  Float4 untouched{0.1f, 0.2f, 0.3f, 0.4f};
  EXPECT_FALSE(CompositeSimplePlatePixel({1, 1, 1, 1}, 0.0f, &untouched));
  EXPECT_EQ(untouched.g, 0.2f);
  Float4 empty{};
  ASSERT_TRUE(CompositeSimplePlatePixel({-1.0f, 0.5f, 0.5f, 1.0f}, 0.5f, &empty));
  EXPECT_EQ(empty.r, 0.0f);  // floored at 0
  EXPECT_NEAR(empty.a, 0.5f, 1e-6f);
}

}  // namespace
}  // namespace shaders::compositor
