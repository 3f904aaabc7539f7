#include <gtest/gtest.h>

#include <cmath>

#include "shaders/transitions/tests/transition_test_support.h"
#include "shaders/transitions/transition_fragment.h"
#include "shaders/transitions/transition_prelude_legacy.h"

namespace shaders::transitions {
namespace {

using testing::HalfPicture;
using testing::MakeContext;
using testing::PixelCentre;
using testing::UvOf;

void ExpectNear4(Float4 a, Float4 b, float tolerance, const char* what = "") {
  EXPECT_NEAR(a.r, b.r, tolerance) << what;
  EXPECT_NEAR(a.g, b.g, tolerance) << what;
  EXPECT_NEAR(a.b, b.b, tolerance) << what;
  EXPECT_NEAR(a.a, b.a, tolerance) << what;
}

// Two flat pictures, so every read is the fill colour.
struct Flat {
  HalfPicture out{16, 8}, in{16, 8};
  Float4 a{0.5f, 0.25f, 0.0f, 1.0f}, b{0.0f, 0.125f, 0.75f, 0.75f};
  TransitionContext trc;
  explicit Flat(float progress) : trc(MakeContext(16, 8, progress)) {
    out.Fill(a);
    in.Fill(b);
    trc.textures[0] = out.View();
    trc.textures[1] = in.View();
  }
  Float4 At(TransitionFragment f, std::uint32_t x, std::uint32_t y) const {
    const Float2 pixel = PixelCentre(x, y);
    return f(trc, pixel, UvOf(trc, pixel));
  }
};

TEST(TransitionDissolveTest, PlainCurvesAndTheOpticalLift) {
  const TransitionFragment dissolve = FindTransitionFragment("dissolve");
  ASSERT_NE(dissolve, nullptr);
  struct Case {
    float curve, progress, weight;
  };
  const Case cases[] = {{0.0f, 0.5f, 0.5f}, {0.0f, 0.2f, 0.2f}, {1.0f, 0.2f, 0.2f * 0.2f * (3.0f - 0.4f)},
                        {1.0f, 0.5f, 0.5f}};
  for (const Case& c : cases) {
    Flat f(c.progress);
    f.trc.constants.params0 = {c.curve, 0.0f, 0.0f, 0.5f};  // Hold acts only through the dip
    ExpectNear4(f.At(dissolve, 3, 4), tr::Mix(f.a, f.b, c.weight), 1e-6f);
  }
  // Optical: the overlap is lifted by 1 + 0.18 × bell × min alpha, alpha kept.
  Flat f(0.5f);
  f.trc.constants.params0 = {2.0f, 0.0f, 0.0f, 0.0f};
  const Float4 mixed = tr::Mix(f.a, f.b, 0.5f);
  const float lift = 1.0f + 0.18f * 0.75f;
  ExpectNear4(f.At(dissolve, 0, 0), {mixed.r * lift, mixed.g * lift, mixed.b * lift, mixed.a}, 1e-6f);
}

TEST(TransitionDissolveTest, DipHoldsTheGreyAtTheMiddle) {
  const TransitionFragment dissolve = FindTransitionFragment("dissolve");
  Flat f(0.5f);
  // Full dip to white with a long hold: in the middle only the grey shows,
  // at the crossfade's coverage.
  f.trc.constants.params0 = {0.0f, 1.0f, 1.0f, 1.0f};
  const float coverage = tr::Mix(f.a.a, f.b.a, 0.5f);
  ExpectNear4(f.At(dissolve, 5, 5), {coverage, coverage, coverage, coverage}, 1e-6f);
  // At intensity 0 the dip amount is 0.18: 18 % of the way to the grey.
  f.trc.constants.intensity = 0.0f;
  const Float4 plain = tr::Mix(f.a, f.b, 0.5f);
  ExpectNear4(f.At(dissolve, 5, 5), tr::Mix(plain, {coverage, coverage, coverage, coverage}, 0.18f), 1e-6f);
}

TEST(TransitionWipeTest, LinearEdgeCrossesTheCentreAtHalfway) {
  const TransitionFragment wipe = FindTransitionFragment("wipe");
  ASSERT_NE(wipe, nullptr);
  Flat f(0.5f);
  f.trc.constants.params0 = {0.0f, 0.0f, 0.0f, 0.0f};  // linear, angle 0, no softness
  // The incoming picture enters from the left; at the middle the edge is at
  // the centre line, half a texel soft.
  ExpectNear4(f.At(wipe, 7, 3), f.b, 1e-6f, "left of centre");
  ExpectNear4(f.At(wipe, 8, 3), f.a, 1e-6f, "right of centre");
  // Early on only the far left has changed; an angle of 180° enters from the right.
  Flat early(0.3f);
  early.trc.constants.params0 = {0.0f, 0.0f, 0.0f, 0.0f};
  ExpectNear4(early.At(wipe, 0, 3), early.b, 1e-6f);
  ExpectNear4(early.At(wipe, 12, 3), early.a, 1e-6f);
  early.trc.constants.params0.g = kTransitionPi;
  ExpectNear4(early.At(wipe, 15, 3), early.b, 1e-6f);
  ExpectNear4(early.At(wipe, 2, 3), early.a, 1e-6f);
}

TEST(TransitionWipeTest, ZeroSoftnessStillHasAHalfTexelEdge) {
  const TransitionFragment wipe = FindTransitionFragment("wipe");
  Flat f(0.5f);
  f.trc.constants.params0 = {0.0f, 0.0f, 0.0f, 0.0f};
  // A point exactly on the edge is half and half.
  const Float2 uv{0.5f, 0.5f};
  ExpectNear4(wipe(f.trc, {8.0f, 4.0f}, uv), tr::Mix(f.a, f.b, 0.5f), 1e-6f);
  // A quarter texel off the edge is still blended (a hard edge would not be).
  const float quarter = 0.25f / 16.0f;
  const Float4 near = wipe(f.trc, {8.0f, 4.0f}, {0.5f - quarter * 0.5f, 0.5f});
  EXPECT_GT(near.b, f.a.b + 0.05f);
  EXPECT_LT(near.b, f.b.b - 0.05f);
}

TEST(TransitionWipeTest, ClockStartsAtTwelveAndSweepsClockwise) {
  const TransitionFragment wipe = FindTransitionFragment("wipe");
  Flat f(0.3f);  // eased 0.216 of a turn: from twelve to about half past two
  f.trc.constants.params0 = {3.0f, 0.0f, 0.0f, 0.0f};
  const Float2 upperRight{0.75f, 0.25f}, upperLeft{0.25f, 0.25f}, lowerRight{0.75f, 0.9f};
  ExpectNear4(wipe(f.trc, {12.0f, 2.0f}, upperRight), f.b, 1e-6f, "one o'clock");
  ExpectNear4(wipe(f.trc, {4.0f, 2.0f}, upperLeft), f.a, 1e-6f, "eleven o'clock");
  ExpectNear4(wipe(f.trc, {12.0f, 7.0f}, lowerRight), f.a, 1e-6f, "five o'clock");
  // An angle of 90° starts the hand at three o'clock.
  f.trc.constants.params0.g = kTransitionPi / 2.0f;
  ExpectNear4(wipe(f.trc, {12.0f, 7.0f}, lowerRight), f.b, 1e-6f, "five o'clock from three");
  ExpectNear4(wipe(f.trc, {12.0f, 2.0f}, upperRight), f.a, 1e-6f, "one o'clock from three");
}

TEST(TransitionWipeTest, BorderIsDrawnAtTheCoverageAlreadyThere) {
  const TransitionFragment wipe = FindTransitionFragment("wipe");
  Flat f(0.5f);
  // Linear, wide white border: on the edge the band is full.
  f.trc.constants.params0 = {0.0f, 0.0f, 0.0f, 0.05f};
  f.trc.constants.params1 = {1.0f, 0.0f, 0.0f, 0.0f};
  const Float4 onEdge = wipe(f.trc, {8.0f, 4.0f}, {0.5f, 0.5f});
  const float coverage = tr::Mix(f.a.a, f.b.a, 0.5f);
  ExpectNear4(onEdge, {coverage, coverage, coverage, coverage}, 1e-5f);
  // Black border.
  f.trc.constants.params1.r = 0.0f;
  ExpectNear4(wipe(f.trc, {8.0f, 4.0f}, {0.5f, 0.5f}), {0.0f, 0.0f, 0.0f, coverage}, 1e-5f);
}

TEST(TransitionColorBridgeTest, OutgoingOnlyDipsThroughItsBoundaryColour) {
  const TransitionFragment bridge = FindTransitionFragment("colorBridge");
  ASSERT_NE(bridge, nullptr);
  HalfPicture out(16, 8), boundary(16, 8);
  const Float4 a{0.375f, 0.1875f, 0.125f, 1.0f};
  out.Fill(a);
  boundary.Fill({0.0625f, 0.3125f, 0.625f, 0.5f});  // straight (0.125, 0.625, 1.25)
  auto render = [&](float intensity) {
    TransitionContext trc = MakeContext(16, 8, 0.5f);
    trc.constants.intensity = intensity;
    trc.constants.hasIncoming = 0.0f;
    trc.textures[0] = out.View();
    trc.textures[2] = boundary.View();
    trc.constants.params0 = {1.0f, 1.0f, 0.0f, 0.0f};  // Hold 100 %, Saturation 100 %
    return bridge(trc, {4.5f, 4.5f}, {4.5f / 16.0f, 4.5f / 8.0f});
  };
  // At the middle the bridge holds 78 %; the rest is the outgoing half.
  const float coverage = 0.5f;
  const Float4 bridged = a * (0.22f * 0.5f) + Float4{0.125f * coverage, 0.625f * coverage, 1.25f * coverage, coverage} * 0.78f;
  ExpectNear4(render(1.0f), bridged, 1e-5f);
  // At intensity 0 the hold still leaves the middle on the bridge; 18 % of it shows.
  const Float4 plain = a * 0.5f;
  ExpectNear4(render(0.0f), tr::Mix(plain, bridged, 0.18f), 1e-5f);
}

TEST(TransitionLumaDissolveTest, OrderChoosesWhetherDarksOrHighlightsGoFirst) {
  const TransitionFragment luma = FindTransitionFragment("lumaDissolve");
  ASSERT_NE(luma, nullptr);
  HalfPicture out(16, 8), in(16, 8);
  for (std::uint32_t y = 0; y < 8; ++y)
    for (std::uint32_t x = 0; x < 16; ++x) out.Set(x, y, x < 8 ? Float4{1.0f, 1.0f, 1.0f, 1.0f} : Float4{0.01f, 0.01f, 0.01f, 1.0f});
  in.Fill({0.0f, 0.0f, 1.0f, 1.0f});
  for (const float order : {0.0f, 1.0f}) {
    TransitionContext trc = MakeContext(16, 8, 0.35f);
    trc.textures[0] = out.View();
    trc.textures[1] = in.View();
    trc.constants.params0 = {order, 0.1f, 0.0f, 0.0f};
    const Float4 onBright = luma(trc, PixelCentre(2, 4), UvOf(trc, PixelCentre(2, 4)));
    const Float4 onDark = luma(trc, PixelCentre(13, 4), UvOf(trc, PixelCentre(13, 4)));
    // The incoming picture is pure blue: its share is the blue channel.
    if (order == 1.0f) {
      EXPECT_GT(onBright.b - onBright.r, 0.9f);
      EXPECT_LT(onDark.b, 0.1f);
    } else {
      EXPECT_LT(onBright.b - onBright.r, 0.1f);
      EXPECT_GT(onDark.b, 0.9f);
    }
  }
}

TEST(TransitionMeltTest, OnlyTheIncomingPictureRisesIntoPlace) {
  const TransitionFragment melt = FindTransitionFragment("melt");
  ASSERT_NE(melt, nullptr);
  HalfPicture picture(16, 16);
  picture.Fill({0.3f, 0.3f, 0.3f, 1.0f});
  struct Case {
    bool outgoing;
    float progress;
  };
  // Melting away at 0.3 and rising in at 0.7 have the same geometry: the
  // column has left the top of the frame and still covers its bottom.
  for (const Case& c : {Case{true, 0.3f}, Case{false, 0.7f}}) {
    TransitionContext trc = MakeContext(16, 16, c.progress);
    trc.textures[0] = picture.View();
    trc.textures[1] = picture.View();
    trc.constants.hasOutgoing = c.outgoing ? 1.0f : 0.0f;
    trc.constants.hasIncoming = c.outgoing ? 0.0f : 1.0f;
    trc.constants.params0 = {0.0f, 0.0f, 0.0f, 0.0f};
    const Float4 top = melt(trc, PixelCentre(8, 0), UvOf(trc, PixelCentre(8, 0)));
    const Float4 bottom = melt(trc, PixelCentre(8, 15), UvOf(trc, PixelCentre(8, 15)));
    EXPECT_NEAR(top.a, 0.0f, 1e-6f) << c.outgoing;
    EXPECT_GT(bottom.a, 0.5f) << c.outgoing;
  }
}

TEST(TransitionShapeBandTest, BandsLeadTheRevealInOrder) {
  const TransitionFragment shapeBand = FindTransitionFragment("shapeBand");
  ASSERT_NE(shapeBand, nullptr);
  HalfPicture out(32, 16), in(32, 16);
  const Float4 a{0.5f, 0.25f, 0.0f, 1.0f}, b{0.0f, 0.125f, 0.75f, 0.5f};
  out.Fill(a);
  in.Fill(b);
  TransitionContext trc = MakeContext(32, 16, 0.5f);
  trc.textures[0] = out.View();
  trc.textures[1] = in.View();
  // Slide to the right, bands 0.1 of the frame height, palette 1.
  trc.constants.params0 = {0.0f, 0.0f, 2.0f, 0.1f};
  trc.constants.params1 = {0.0f, 1.0f, 0.0f, 0.0f};
  const float coverage = 0.75f;
  auto at = [&](std::uint32_t x) { return shapeBand(trc, PixelCentre(x, 8), UvOf(trc, PixelCentre(x, 8))); };
  ExpectNear4(at(15), b, 1e-6f, "behind the edge");
  ExpectNear4(at(16), {0.0116f * coverage, 0.0144f * coverage, 0.0194f * coverage, coverage}, 1e-6f, "inner band");
  ExpectNear4(at(18), {0.9131f * coverage, 0.8879f * coverage, 0.8228f * coverage, coverage}, 1e-6f, "outer band");
  ExpectNear4(at(22), a, 1e-6f, "ahead of the bands");
}

TEST(TransitionShapeBandTest, CountIsClampedToTwoThroughTwentyFour) {
  const TransitionFragment shapeBand = FindTransitionFragment("shapeBand");
  HalfPicture out(16, 8), in(16, 8);
  out.Pattern(0.2f);
  in.Pattern(0.7f);
  for (const float shape : {1.0f, 2.0f, 6.0f, 10.0f, 14.0f, 16.0f, 18.0f, 19.0f}) {
    for (const auto& pair : {std::pair{1.0f, 2.0f}, std::pair{40.0f, 24.0f}}) {
      TransitionContext trc = MakeContext(16, 8, 0.45f);
      trc.textures[0] = out.View();
      trc.textures[1] = in.View();
      trc.constants.params1 = {0.004f, 0.0f, 0.5f, 0.0f};
      for (std::uint32_t y = 0; y < 8; ++y) {
        for (std::uint32_t x = 0; x < 16; ++x) {
          const Float2 pixel = PixelCentre(x, y);
          trc.constants.params0 = {shape, 0.3f, pair.first, 0.02f};
          const Float4 clamped = shapeBand(trc, pixel, UvOf(trc, pixel));
          trc.constants.params0 = {shape, 0.3f, pair.second, 0.02f};
          const Float4 plain = shapeBand(trc, pixel, UvOf(trc, pixel));
          ASSERT_EQ(clamped.r, plain.r) << shape << " count " << pair.first;
          ASSERT_EQ(clamped.a, plain.a) << shape << " count " << pair.first;
        }
      }
    }
  }
}

}  // namespace
}  // namespace shaders::transitions
