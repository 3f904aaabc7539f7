#include "shaders/compositor/layer_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace shaders::compositor {
namespace {

// A 200 x 100 source shown unscaled with its centre at the centre of a
// 400 x 200 output.
LayerConstants Centred() {
  LayerConstants c{};
  c.outputSize[0] = 400;
  c.outputSize[1] = 200;
  c.sourceSize[0] = 200;
  c.sourceSize[1] = 100;
  c.position[0] = 200.0f;
  c.position[1] = 100.0f;
  c.anchor[0] = 100.0f;
  c.anchor[1] = 50.0f;
  c.inverseScale[0] = c.inverseScale[1] = 1.0f;
  c.rotationSinCos[1] = 1.0f;
  c.opacity = 1.0f;
  return c;
}

Float2 Uv(const LayerConstants& c, float px, float py) {
  return {px / static_cast<float>(c.outputSize[0]), py / static_cast<float>(c.outputSize[1])};
}

// The placement of one point with everything computed afresh, as the
// kernels placed each pixel before rows kept their terms.
LayerPlacement PlaceAfresh(const LayerConstants& c, Float2 projected) {
  LayerPlacement out;
  const Float2 d{projected.x * static_cast<float>(c.outputSize[0]) - c.position[0],
                 projected.y * static_cast<float>(c.outputSize[1]) - c.position[1]};
  const float s = c.rotationSinCos[0], k = c.rotationSinCos[1];
  out.local = {k * d.x + s * d.y, -s * d.x + k * d.y};
  Float2 local = out.local;
  if (c.borderEnabled != 0) {
    out.border = EvaluateBorder(LayerBorderSettings(c), LayerPictureRect(c), out.local);
    local = InsetBorderPoint(LayerBorderSettings(c), LayerPictureRect(c), out.local);
  }
  const Float2 raw{(local.x * c.inverseScale[0] + c.anchor[0]) / static_cast<float>(c.sourceSize[0]),
                   (local.y * c.inverseScale[1] + c.anchor[1]) / static_cast<float>(c.sourceSize[1])};
  out.inside = LayerSourceInside(c, raw, &out.sourcePosition);
  return out;
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Points walked along rows (and jumping between them, NaN rows included)
// place to the bit as each point placed afresh, across rotations, Borders,
// crops, UV transforms and hostile constants.
TEST(LayerPlacement, PlacerMatchesPlacingAfresh) {
  std::mt19937 rng(29);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  for (int layer = 0; layer < 60; ++layer) {
    LayerConstants c = Centred();
    const float angle = unit(rng) * 6.2831853f;
    c.rotationSinCos[0] = std::sin(angle);
    c.rotationSinCos[1] = std::cos(angle);
    c.inverseScale[0] = 0.3f + 2.0f * unit(rng);
    c.inverseScale[1] = layer % 9 == 0 ? kNaN : 0.3f + 2.0f * unit(rng);
    c.position[0] = 400.0f * unit(rng);
    c.position[1] = layer % 13 == 0 ? kInf : 200.0f * unit(rng);
    c.crop[0] = 0.2f * unit(rng);
    c.crop[3] = 0.2f * unit(rng);
    c.borderEnabled = layer % 2;
    c.borderInset = layer % 4 == 1;
    c.borderThickness = 8.0f * unit(rng);
    c.borderRadius = 20.0f * unit(rng);
    c.borderFeather = 2.0f * unit(rng);
    c.borderOpacity = unit(rng);
    c.borderShadowOpacity = layer % 3 == 0 ? unit(rng) : 0.0f;
    c.borderShadowBlur = 6.0f * unit(rng);
    c.uvEnabled = layer % 5 == 2;
    c.uvOffsetTile[2] = c.uvOffsetTile[3] = 2.0f;
    c.uvRotationSinCos[1] = 1.0f;
    c.uvAspect = 1.0f;
    c.uvWrap = static_cast<std::uint32_t>(layer % 4);
    LayerPlacer placer(c);
    for (int n = 0; n < 300; ++n) {
      const int row = n / 17 + (n % 50 == 49 ? 7 : 0);
      const Float2 p{(static_cast<float>(n % 17) * 23.5f + 0.5f) / 400.0f,
                     n % 97 == 96 ? kNaN : (static_cast<float>(row) * 11.0f + 0.5f) / 200.0f};
      const LayerPlacement got = placer.Place(p);
      const LayerPlacement want = PlaceAfresh(c, p);
      ASSERT_EQ(got.inside, want.inside) << layer << " " << n;
      for (auto [a, b] : {std::pair{got.local.x, want.local.x}, {got.local.y, want.local.y},
                          {got.sourcePosition.x, want.sourcePosition.x}, {got.sourcePosition.y, want.sourcePosition.y},
                          {got.border.picture, want.border.picture}, {got.border.band, want.border.band},
                          {got.border.shadow, want.border.shadow}}) {
        ASSERT_TRUE(SameBits(a, b)) << layer << " " << n << ": " << a << " vs " << b;
      }
    }
  }
}

TEST(LayerPlacement, PlacesCropsAndRotates) {
  LayerConstants c = Centred();
  LayerPlacement at = PlaceLayerPoint(c, Uv(c, 150.0f, 75.0f));
  EXPECT_TRUE(at.inside);
  EXPECT_NEAR(at.sourcePosition.x, 0.25f, 1e-6f);
  EXPECT_NEAR(at.sourcePosition.y, 0.25f, 1e-6f);
  EXPECT_FALSE(PlaceLayerPoint(c, Uv(c, 20.0f, 100.0f)).inside);  // left of the picture

  c.crop[0] = 0.5f;  // the left half cut away
  EXPECT_FALSE(PlaceLayerPoint(c, Uv(c, 150.0f, 75.0f)).inside);
  EXPECT_TRUE(PlaceLayerPoint(c, Uv(c, 250.0f, 75.0f)).inside);

  // A quarter turn: the output point right of the anchor reads below it.
  LayerConstants turned = Centred();
  turned.rotationSinCos[0] = 1.0f;
  turned.rotationSinCos[1] = 0.0f;
  const LayerPlacement r = PlaceLayerPoint(turned, Uv(turned, 220.0f, 100.0f));
  EXPECT_NEAR(r.local.x, 0.0f, 1e-4f);
  EXPECT_NEAR(r.local.y, -20.0f, 1e-4f);

  // Hostile constants place nothing.
  LayerConstants broken = Centred();
  broken.inverseScale[0] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(PlaceLayerPoint(broken, Uv(broken, 200.0f, 100.0f)).inside);
  broken = Centred();
  broken.sourceSize[0] = 0;
  EXPECT_FALSE(PlaceLayerPoint(broken, Uv(broken, 200.0f, 100.0f)).inside);
}

TEST(LayerPlacement, InsetBorderShowsThePictureInsideTheBand) {
  LayerConstants c = Centred();
  c.borderEnabled = 1;
  c.borderInset = 1;
  c.borderThickness = 20.0f;
  c.borderOpacity = 1.0f;
  // One factor, min(100/90, 50/40), on both axes: the inner edge of the band
  // (10 px in from the right edge) reads the picture's own right edge.
  const LayerPlacement inner = PlaceLayerPoint(c, Uv(c, 290.0f, 100.0f));
  EXPECT_TRUE(inner.inside);
  EXPECT_NEAR(inner.sourcePosition.x, 1.0f, 1e-4f);
  EXPECT_EQ(inner.border.band, 1.0f);
  EXPECT_EQ(inner.border.picture, 1.0f);
  const LayerPlacement middle = PlaceLayerPoint(c, Uv(c, 200.0f, 100.0f));
  EXPECT_EQ(middle.border.band, 0.0f);
}

TEST(LayerPlacement, UvTransformAndSmearStep) {
  LayerConstants c = Centred();
  c.uvEnabled = 1;
  c.uvWrap = 3;
  c.uvOffsetTile[2] = 2.0f;
  c.uvOffsetTile[3] = 2.0f;
  c.uvRotationSinCos[1] = 1.0f;
  c.uvAspect = 2.0f;
  EXPECT_TRUE(PlaceLayerPoint(c, Uv(c, 200.0f, 100.0f)).inside);
  EXPECT_FALSE(PlaceLayerPoint(c, Uv(c, 105.0f, 100.0f)).inside);  // off a transparent wrap

  // A smear of 0.1 of a 400 px output at half size covers 80 of 200 source px.
  LayerConstants half = Centred();
  half.inverseScale[0] = half.inverseScale[1] = 2.0f;
  const Float2 step = LayerSourceStep(half, {0.1f, 0.0f});
  EXPECT_NEAR(step.x, 0.4f, 1e-6f);
  EXPECT_NEAR(step.y, 0.0f, 1e-6f);
}

TEST(LayerPlacement, DestinationBandColourAndBlendOps) {
  LayerConstants c = Centred();
  const Float4 previous{0.1f, 0.2f, 0.3f, 0.4f};
  EXPECT_EQ(LayerDestination(c, previous).g, 0.2f);
  c.destinationClear = 1;
  EXPECT_EQ(LayerDestination(c, previous).a, 0.0f);
  c.destinationClear = 2;
  EXPECT_EQ(LayerDestination(c, previous).a, 1.0f);

  c.borderColorR = 2.0f;  // clamped before conversion
  c.borderColorG = 0.5f;
  c.borderColorB = std::numeric_limits<float>::quiet_NaN();
  const Float4 band = LayerBandColor(c, MathMode::kPrecise);
  EXPECT_NEAR(band.r, 1.0f, 1e-6f);
  EXPECT_NEAR(band.g, 0.2140411f, 1e-5f);  // sRGB 0.5 in linear light
  EXPECT_EQ(band.b, 0.0f);

  // Through the library's ops: Subtract 0.3 from 0.2 gives 0; Add clips at 1.
  for (MathMode mode : {MathMode::kFast, MathMode::kPrecise}) {
    const BlendColorOps ops = LayerBlendOps(mode);
    LayerPixelInput in;
    in.destination = {0.2f, 0.6f, 0.2f, 1.0f};
    in.sample = {0.3f, 0.7f, 0.3f, 1.0f};
    in.blendMode = 13;
    Float4 out;
    ASSERT_TRUE(CompositeLayerPixel(in, ops, &out));
    EXPECT_EQ(out.r, 0.0f);
    in.blendMode = 12;
    in.blendInGamma = true;
    in.outputTransfer = 0;
    ASSERT_TRUE(CompositeLayerPixel(in, ops, &out));
    EXPECT_NEAR(out.g, 1.0f, 1e-5f);
  }
}

}  // namespace
}  // namespace shaders::compositor
