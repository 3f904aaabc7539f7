// The analog, optical, cinematic and elastic kinetic package fragments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "shaders/transitions/transition_fragment.h"
#include "shaders/ui/half_float.h"

namespace shaders::transitions {
namespace {

constexpr std::string_view kKineticIds[] = {
    "springPush",  "glideSweep",     "scaleRelay",  "scaleRetreat", "elasticArc", "tiltDissolve",
    "stretchFlow", "squeezeRelease", "rippleDrift", "lensDrift",    "cornerLift", "ribbonFlow",
    "focusPull",   "veilSweep",      "contourFlow", "frameBloom",   "prismSweep", "sliceCascade",
};
constexpr std::string_view kCinematicIds[] = {
    "catchCut",       "dualCanvas",  "exposureSlam", "panelSpread",  "freezeBeat",    "corridorFold",
    "thresholdShift", "bureauStamp", "stutterCut",   "rewindBridge", "facetFracture", "lightBurn",
    "doublePlate",    "spiralGate",  "strandDraw",   "chapterSmash", "safeCircle",    "fogFront",
    "horrorFlash",    "timefall",    "snapshotHold", "concreteIris", "timeSkip",
};
constexpr std::string_view kAnalogIds[] = {
    "channelChange", "crtCollapse",  "uhfDialSpin", "verticalRoll", "signalDropout", "degaussSwap",
    "slideCarousel", "lensRevolver", "gateFlare",   "imageCircle",  "filterSlide",   "anamorphicPull",
};

std::vector<std::string_view> FamilyIds() {
  std::vector<std::string_view> ids;
  for (std::string_view id : kKineticIds) ids.push_back(id);
  for (std::string_view id : kCinematicIds) ids.push_back(id);
  for (std::string_view id : kAnalogIds) ids.push_back(id);
  return ids;
}

constexpr std::uint32_t kWidth = 16;
constexpr std::uint32_t kHeight = 12;

// An RGBA16Float picture owned by the test.
struct Picture {
  std::vector<std::uint16_t> halves;
  KernelTexture texture;

  Picture(std::uint32_t width, std::uint32_t height,
          float (*value)(std::uint32_t x, std::uint32_t y, int channel)) {
    halves.resize(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        for (int c = 0; c < 4; ++c) {
          halves[(std::size_t{y} * width + x) * 4 + c] = shaders::ui::FloatToHalf(value(x, y, c));
        }
      }
    }
    texture.texels = reinterpret_cast<std::uint8_t*>(halves.data());
    texture.width = width;
    texture.height = height;
    texture.rowBytes = std::size_t{width} * 8;
    texture.format = zo::platform::SoftGpuPixelFormat::kRgba16Float;
  }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
};

// Premultiplied gradients with partial coverage, different per picture.
float OutgoingValue(std::uint32_t x, std::uint32_t y, int c) {
  const float alpha = 0.6f + 0.4f * static_cast<float>((x + y) % 3) / 2.0f;
  if (c == 3) return alpha;
  const float straight = c == 0 ? x / 15.0f : (c == 1 ? y / 11.0f : 0.8f);
  return straight * alpha * 1.7f;  // some values above 1, as linear light allows
}
float IncomingValue(std::uint32_t x, std::uint32_t y, int c) {
  const float alpha = (x * 7 + y * 3) % 5 == 0 ? 0.3f : 1.0f;
  if (c == 3) return alpha;
  const float straight = c == 0 ? 0.2f + 0.05f * y : (c == 1 ? 0.9f - 0.04f * x : 0.5f);
  return straight * alpha;
}
float BoundaryValue(std::uint32_t x, std::uint32_t y, int c) { return c == 3 ? 1.0f : 0.1f * ((x ^ y) % 7); }
float Transparent(std::uint32_t, std::uint32_t, int) { return 0.0f; }
float NotANumber(std::uint32_t, std::uint32_t, int) { return std::numeric_limits<float>::quiet_NaN(); }

struct Scene {
  Picture outgoing{kWidth, kHeight, OutgoingValue};
  Picture incoming{kWidth, kHeight, IncomingValue};
  Picture outgoingBoundary{kWidth, kHeight, BoundaryValue};
  Picture incomingBoundary{kWidth / 2, kHeight / 2, BoundaryValue};

  TransitionContext Context(float progress) const {
    TransitionContext ctx;
    ctx.constants.progress = progress;
    ctx.constants.intensity = 1.0f;
    ctx.constants.aspect = static_cast<float>(kWidth) / static_cast<float>(kHeight);
    ctx.constants.seed = 0.37f;
    ctx.constants.params0 = {0.5f, 0.5f, 0.5f, 0.5f};
    ctx.constants.params1 = {0.5f, 0.5f, 0.5f, 0.5f};
    ctx.constants.hasOutgoing = 1.0f;
    ctx.constants.hasIncoming = 1.0f;
    ctx.constants.outputWidth = static_cast<float>(kWidth);
    ctx.constants.outputHeight = static_cast<float>(kHeight);
    ctx.textures[kTransitionOutgoingSlot] = outgoing.texture;
    ctx.textures[kTransitionIncomingSlot] = incoming.texture;
    ctx.textures[kTransitionOutgoingBoundarySlot] = outgoingBoundary.texture;
    ctx.textures[kTransitionIncomingBoundarySlot] = incomingBoundary.texture;
    return ctx;
  }
};

Float4 Shade(TransitionFragment fragment, const TransitionContext& ctx, std::uint32_t x, std::uint32_t y) {
  const Float2 position{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
  return fragment(ctx, position,
                  {position.x / static_cast<float>(kWidth), position.y / static_cast<float>(kHeight)});
}

std::uint16_t StoredHalf(const Picture& picture, std::uint32_t x, std::uint32_t y, int c) {
  return picture.halves[(std::size_t{y} * picture.texture.width + x) * 4 + c];
}

bool Finite(Float4 c) {
  return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

// Kinetic lanes as the program fills them: curves of the progress.
void FillKineticCurves(TransitionContext& ctx, float p) {
  const float e = std::fmin(std::fmax(p, 0.0f), 1.0f), r = 1.0f - e, k = 0.5f;
  ctx.constants.params1 = {e * e * (3.0f - 2.0f * e), r * r * ((1.0f + 1.7f * k) * r - 1.7f * k),
                           e * e * (3.0f - 2.0f * e), 16.0f * e * e * r * r};
}

TEST(TransitionPackageFamilies, EveryIdOfTheFamiliesHasAFragment) {
  for (std::string_view id : FamilyIds()) {
    EXPECT_NE(FindTransitionFragment(id), nullptr) << id;
  }
  EXPECT_EQ(detail::FindCinematicPackageFragment("dissolve"), nullptr);
  EXPECT_EQ(detail::FindAnalogPackageFragment("springPush"), nullptr);
}

TEST(TransitionPackageFamilies, EndpointsReturnTheStoredTexelsEvenWithExtremeLanes) {
  const Scene scene;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Float4 lanes[] = {{0.5f, 0.5f, 0.5f, 0.5f}, {nan, inf, -inf, 1e30f}, {-7.0f, -1e9f, 40.0f, nan}};
  for (std::string_view id : FamilyIds()) {
    const TransitionFragment fragment = FindTransitionFragment(id);
    if (fragment == nullptr) continue;
    for (const Float4& lane : lanes) {
      for (const float progress : {0.0f, -0.5f, 1.0f, 3.0f}) {
        TransitionContext ctx = scene.Context(progress);
        ctx.constants.params0 = lane;
        ctx.constants.params1 = lane;
        ctx.constants.intensity = lane.g;
        const Picture& expected = progress <= 0.0f ? scene.outgoing : scene.incoming;
        for (std::uint32_t y = 0; y < kHeight; y += 3) {
          for (std::uint32_t x = 0; x < kWidth; x += 2) {
            const Float4 c = Shade(fragment, ctx, x, y);
            const float got[4] = {c.r, c.g, c.b, c.a};
            for (int ch = 0; ch < 4; ++ch) {
              ASSERT_EQ(shaders::ui::FloatToHalf(got[ch]), StoredHalf(expected, x, y, ch))
                  << id << " progress " << progress << " at " << x << "," << y << " channel " << ch;
            }
          }
        }
      }
    }
  }
}

TEST(TransitionPackageFamilies, OutputStaysFiniteForHostileLanesAndIntensity) {
  const Scene scene;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    Float4 params0;
    Float4 params1;
    float intensity;
  };
  const Case cases[] = {
      {{nan, nan, nan, nan}, {nan, nan, nan, nan}, nan},
      {{inf, inf, inf, inf}, {inf, inf, inf, inf}, inf},
      {{-inf, -inf, -inf, -inf}, {-inf, -inf, -inf, -inf}, -inf},
      {{-3.0f, -50.0f, -0.5f, -1.0f}, {-2.0f, -9.0f, -1.0f, -4.0f}, -1.0f},
      {{1e30f, 3e7f, 1e9f, 1e12f}, {1e20f, 1e8f, 7e5f, 1e15f}, 1e30f},
      {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f},
  };
  for (std::string_view id : FamilyIds()) {
    const TransitionFragment fragment = FindTransitionFragment(id);
    if (fragment == nullptr) continue;
    for (const Case& c : cases) {
      for (const float progress : {0.003f, 0.31f, 0.5f, 0.77f, 0.999f}) {
        TransitionContext ctx = scene.Context(progress);
        ctx.constants.params0 = c.params0;
        ctx.constants.params1 = c.params1;
        ctx.constants.intensity = c.intensity;
        for (std::uint32_t y = 0; y < kHeight; ++y) {
          for (std::uint32_t x = y % 2; x < kWidth; x += 2) {  // every other pixel, edges included
            ASSERT_TRUE(Finite(Shade(fragment, ctx, x, y)))
                << id << " progress " << progress << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(TransitionPackageFamilies, ATransparentPairStaysTransparent) {
  const Picture empty{kWidth, kHeight, Transparent};
  Scene scene;
  for (std::string_view id : FamilyIds()) {
    const TransitionFragment fragment = FindTransitionFragment(id);
    if (fragment == nullptr) continue;
    for (const float progress : {0.1f, 0.45f, 0.5f, 0.62f, 0.9f}) {
      TransitionContext ctx = scene.Context(progress);
      for (std::size_t slot = 0; slot < 4; ++slot) ctx.textures[slot] = empty.texture;
      ctx.constants.params0 = {1.0f, 1.0f, 1.0f, 1.0f};
      FillKineticCurves(ctx, progress);
      for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
          const Float4 c = Shade(fragment, ctx, x, y);
          ASSERT_EQ(c.a, 0.0f) << id << " progress " << progress << " at " << x << "," << y;
          ASSERT_EQ(c.r, 0.0f) << id << " progress " << progress << " at " << x << "," << y;
          ASSERT_EQ(c.g, 0.0f) << id;
          ASSERT_EQ(c.b, 0.0f) << id;
        }
      }
    }
  }
}

// ---- Elastic kinetic ----

TEST(TransitionKineticPackages, ASoloPictureKeepsItsSilhouetteOverTransparency) {
  Scene scene;
  // Packages that slide the outgoing picture far along the travel.
  for (std::string_view id : {"springPush", "glideSweep", "rippleDrift", "ribbonFlow"}) {
    const TransitionFragment fragment = FindTransitionFragment(id);
    ASSERT_NE(fragment, nullptr);
    TransitionContext ctx = scene.Context(0.5f);
    ctx.constants.params0 = {0.0f, 2.0f, 0.5f, 0.2f};  // travel right, large amount
    FillKineticCurves(ctx, 0.5f);
    ctx.constants.params1.b = 0.0f;  // only the outgoing picture weighs
    // Moved right, the picture leaves nothing in the left column; a mirrored
    // read would show a reflected copy there.
    ctx.constants.hasIncoming = 0.0f;
    EXPECT_EQ(Shade(fragment, ctx, 0, kHeight / 2).a, 0.0f) << id;
    ctx.constants.hasIncoming = 1.0f;
    EXPECT_GT(Shade(fragment, ctx, 0, kHeight / 2).a, 0.5f) << id;
  }
}

TEST(TransitionKineticPackages, FocusPullNeverReadsTheIncomingPictureBeforeItsOverlap) {
  Scene scene;
  const Picture poison{kWidth, kHeight, NotANumber};
  const TransitionFragment fragment = FindTransitionFragment("focusPull");
  ASSERT_NE(fragment, nullptr);
  for (const float softness : {0.0f, 1.0f}) {
    const float start = 0.42f - 0.015f * softness;
    for (const float progress : {0.05f, 0.3f, start - 0.001f}) {
      TransitionContext ctx = scene.Context(progress);
      ctx.textures[kTransitionIncomingSlot] = poison.texture;
      ctx.constants.params0 = {0.3f, 1.5f, 0.5f, softness};
      FillKineticCurves(ctx, progress);
      for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
          ASSERT_TRUE(Finite(Shade(fragment, ctx, x, y))) << progress << " at " << x << "," << y;
        }
      }
    }
    TransitionContext ctx = scene.Context(start + 0.03f);
    ctx.textures[kTransitionIncomingSlot] = poison.texture;
    FillKineticCurves(ctx, start + 0.03f);
    EXPECT_FALSE(Finite(Shade(fragment, ctx, 5, 5)));  // the overlap has begun
  }
}

TEST(TransitionKineticPackages, SliceCascadeStaggersItsBandsEvenAtAmountZero) {
  Scene scene;
  const TransitionFragment fragment = FindTransitionFragment("sliceCascade");
  ASSERT_NE(fragment, nullptr);
  // Travel right: bands run across the travel, so the top and bottom rows lie
  // in the first and last band and their clocks differ by four staggers.
  TransitionContext ctx = scene.Context(0.5f);
  ctx.constants.params0 = {0.0f, 0.0f, 0.0f, 0.0f};
  FillKineticCurves(ctx, 0.5f);
  // The reveal of the first band (clock ahead) covers more columns.
  int revealedTop = 0, revealedBottom = 0;
  for (std::uint32_t x = 0; x < kWidth; ++x) {
    const Float4 top = Shade(fragment, ctx, x, 0);
    const Float4 bottom = Shade(fragment, ctx, x, kHeight - 1);
    const Float4 in0 = Shade(FindTransitionFragment("sliceCascade"), scene.Context(1.0f), x, 0);
    const Float4 in1 = Shade(FindTransitionFragment("sliceCascade"), scene.Context(1.0f), x, kHeight - 1);
    revealedTop += std::fabs(top.g - in0.g) < 1e-3f;
    revealedBottom += std::fabs(bottom.g - in1.g) < 1e-3f;
  }
  EXPECT_NE(revealedTop, revealedBottom);
}

// ---- Cinematic ----

TEST(TransitionCinematicPackages, ASoloOutgoingPictureLeavesAsItWouldHaveArrived) {
  Scene scene;
  for (std::string_view id : {"dualCanvas", "bureauStamp"}) {
    const TransitionFragment fragment = FindTransitionFragment(id);
    ASSERT_NE(fragment, nullptr);
    // Early in the span the outgoing picture is still (nearly) the whole
    // frame; late it is a small card and most of the frame is empty.
    TransitionContext ctx = scene.Context(0.02f);
    ctx.constants.hasIncoming = 0.0f;
    const Float4 early = Shade(fragment, ctx, 2, 2);
    EXPECT_NEAR(early.a, shaders::ui::HalfToFloat(StoredHalf(scene.outgoing, 2, 2, 3)), 0.05f) << id;
    ctx.constants.progress = 0.9f;
    EXPECT_EQ(Shade(fragment, ctx, 2, 2).a, 0.0f) << id;
    // The incoming picture alone arrives the other way round.
    ctx = scene.Context(0.9f);
    ctx.constants.hasOutgoing = 0.0f;
    EXPECT_GT(Shade(fragment, ctx, 2, 2).a, 0.0f) << id;
  }
}

TEST(TransitionCinematicPackages, TimeSkipChangesItsCutOnlyOnTheSteps) {
  Scene scene;
  const TransitionFragment fragment = FindTransitionFragment("timeSkip");
  ASSERT_NE(fragment, nullptr);
  const auto at = [&](float progress) {
    TransitionContext ctx = scene.Context(progress);
    ctx.textures[kTransitionOutgoingBoundarySlot] = scene.outgoing.texture;  // planned frames equal the clips
    ctx.textures[kTransitionIncomingBoundarySlot] = scene.incoming.texture;
    ctx.constants.params0 = {4.0f, 0.0f, 0.0f, 0.0f};
    return Shade(fragment, ctx, 7, 5);
  };
  // Past each step's dip (16 % of the step), the picture holds until the next step.
  const Float4 held = at(0.30f);
  for (const float p : {0.35f, 0.40f, 0.49f}) {
    const Float4 c = at(p);
    EXPECT_FLOAT_EQ(c.g, held.g) << p;
    EXPECT_FLOAT_EQ(c.a, held.a) << p;
  }
  EXPECT_NE(at(0.55f).g, held.g);
}

TEST(TransitionCinematicPackages, ChapterSmashLettersTheCardAtMidSpan) {
  // On a 1920 x 1080 output the card holds at mid-span: the rule is red, the
  // inside of the chapter number lettered, the dark ink elsewhere.
  const Picture white{64, 36, [](std::uint32_t, std::uint32_t, int) { return 1.0f; }};
  const TransitionFragment fragment = FindTransitionFragment("chapterSmash");
  ASSERT_NE(fragment, nullptr);
  TransitionContext ctx;
  ctx.constants.progress = 0.5f;
  ctx.constants.intensity = 1.0f;
  ctx.constants.aspect = 16.0f / 9.0f;
  ctx.constants.hasOutgoing = ctx.constants.hasIncoming = 1.0f;
  ctx.constants.outputWidth = 1920.0f;
  ctx.constants.outputHeight = 1080.0f;
  ctx.textures[0] = ctx.textures[1] = white.texture;
  const auto shade = [&](float x, float y) { return fragment(ctx, {x, y}, {x / 1920.0f, y / 1080.0f}); };
  const Float4 rule = shade(960.5f, 623.5f);
  EXPECT_GT(rule.r, 0.5f);
  EXPECT_LT(rule.g, 0.1f);
  const Float4 stroke = shade(802.0f + 11.0f, 500.5f);  // the left stroke of "0"
  EXPECT_GT(stroke.g, 0.8f);
  const Float4 hole = shade(802.0f + 77.0f, 490.5f);  // inside the "0"
  EXPECT_LT(hole.g, 0.01f);
  EXPECT_FLOAT_EQ(hole.a, 1.0f);
  const Float4 strip = shade(960.5f, 20.5f);  // the top strip repeats the picture at 18 %
  EXPECT_NEAR(strip.g, 0.18f, 1e-4f);
}

// ---- Analog and optical ----

float Opaque(std::uint32_t x, std::uint32_t y, int c) {
  return c == 3 ? 1.0f : OutgoingValue(x, y, c) / 1.7f;
}
float OpaqueIncoming(std::uint32_t x, std::uint32_t y, int c) {
  return c == 3 ? 1.0f : IncomingValue(x, y, c);
}

// Runs `fragment` over the frame with two lane sets and reports whether every
// pixel agrees.
bool SamePicture(TransitionFragment fragment, TransitionContext ctx, Float4 params0, Float4 otherParams0) {
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      ctx.constants.params0 = params0;
      const Float4 first = Shade(fragment, ctx, x, y);
      ctx.constants.params0 = otherParams0;
      const Float4 second = Shade(fragment, ctx, x, y);
      if (first.r != second.r || first.g != second.g || first.b != second.b || first.a != second.a)
        return false;
    }
  }
  return true;
}

TEST(TransitionAnalogPackages, CountsAndHandoversAreHeldToTheirRanges) {
  Scene scene;
  struct Case {
    std::string_view id;
    Float4 lanes;
    Float4 equivalent;
    Float4 different;
  };
  const Case cases[] = {
      // The channel change hands over at 0.05..0.95 of the span.
      {"channelChange", {0.5f, 0.5f, 0.5f, 0.02f}, {0.5f, 0.5f, 0.5f, 0.05f}, {0.5f, 0.5f, 0.5f, 0.3f}},
      {"channelChange", {0.5f, 0.5f, 0.5f, 0.99f}, {0.5f, 0.5f, 0.5f, 0.95f}, {0.5f, 0.5f, 0.5f, 0.7f}},
      // The lens wheel turns one to eight lenses.
      {"lensRevolver", {0.5f, 0.5f, 0.0f, 0.0f}, {0.5f, 0.5f, 1.0f, 0.0f}, {0.5f, 0.5f, 3.0f, 0.0f}},
      {"lensRevolver", {0.5f, 0.5f, 20.0f, 0.0f}, {0.5f, 0.5f, 8.0f, 0.0f}, {0.5f, 0.5f, 5.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    const TransitionFragment fragment = FindTransitionFragment(c.id);
    ASSERT_NE(fragment, nullptr);
    for (const float progress : {0.2f, 0.5f, 0.62f, 0.83f, 0.97f}) {
      const TransitionContext ctx = scene.Context(progress);
      EXPECT_TRUE(SamePicture(fragment, ctx, c.lanes, c.equivalent)) << c.id << " at " << progress;
    }
    bool differs = false;
    for (const float progress : {0.2f, 0.5f, 0.62f, 0.83f, 0.97f}) {
      differs = differs || !SamePicture(fragment, scene.Context(progress), c.lanes, c.different);
    }
    EXPECT_TRUE(differs) << c.id;
  }
}

TEST(TransitionAnalogPackages, LensRevolverShowsTheSeatedLensFirstAndTheNextOneLast) {
  Scene scene;
  const TransitionFragment fragment = FindTransitionFragment("lensRevolver");
  ASSERT_NE(fragment, nullptr);
  // One click: early in the span the seated (outgoing) lens fills the middle,
  // late the arriving (incoming) one does, although both are frame-sized.
  TransitionContext ctx = scene.Context(0.1f);
  ctx.constants.params0 = {0.0f, 0.0f, 1.0f, 0.0f};
  const Float4 early = Shade(fragment, ctx, kWidth / 2, kHeight / 2);
  ctx.constants.progress = 0.9f;
  const Float4 late = Shade(fragment, ctx, kWidth / 2, kHeight / 2);
  const float outgoingBlue = shaders::ui::HalfToFloat(StoredHalf(scene.outgoing, kWidth / 2, kHeight / 2, 2));
  const float incomingBlue = shaders::ui::HalfToFloat(StoredHalf(scene.incoming, kWidth / 2, kHeight / 2, 2));
  EXPECT_GT(std::fabs(early.b - incomingBlue), std::fabs(early.b - outgoingBlue) + 0.05f);
  EXPECT_GT(std::fabs(late.b - outgoingBlue), std::fabs(late.b - incomingBlue) + 0.05f);
}

TEST(TransitionAnalogPackages, CrtCollapseStillCollapsesAtIntensityZero) {
  const Picture outgoing{kWidth, kHeight, Opaque};
  const Picture incoming{kWidth, kHeight, OpaqueIncoming};
  Scene scene;
  const TransitionFragment fragment = FindTransitionFragment("crtCollapse");
  ASSERT_NE(fragment, nullptr);
  TransitionContext ctx = scene.Context(0.45f);
  ctx.textures[kTransitionOutgoingSlot] = outgoing.texture;
  ctx.textures[kTransitionIncomingSlot] = incoming.texture;
  ctx.constants.intensity = 0.0f;
  ctx.constants.params0 = {0.5f, 0.5f, 0.5f, 0.5f};
  // Near the hand-over the raster is a thin line: rows away from the middle
  // show no picture.
  const Float4 top = Shade(fragment, ctx, kWidth / 2, 1);
  EXPECT_LT(top.g, 0.02f);
  EXPECT_GT(shaders::ui::HalfToFloat(StoredHalf(outgoing, kWidth / 2, 1, 1)), 0.05f);
}

TEST(TransitionAnalogPackages, SignalDropoutWithFullSnapLocksAfterEightPercentOfTheTail) {
  const Picture outgoing{kWidth, kHeight, Opaque};
  const Picture incoming{kWidth, kHeight, OpaqueIncoming};
  Scene scene;
  const TransitionFragment fragment = FindTransitionFragment("signalDropout");
  ASSERT_NE(fragment, nullptr);
  TransitionContext ctx = scene.Context(0.72f + 0.28f * 0.085f);
  ctx.textures[kTransitionOutgoingSlot] = outgoing.texture;
  ctx.textures[kTransitionIncomingSlot] = incoming.texture;
  for (std::uint32_t y = 0; y < kHeight; y += 3) {
    for (std::uint32_t x = 0; x < kWidth; x += 3) {
      ctx.constants.params0 = {0.5f, 0.5f, 1.0f, 1.0f};
      const Float4 locked = Shade(fragment, ctx, x, y);
      EXPECT_NEAR(locked.g, shaders::ui::HalfToFloat(StoredHalf(incoming, x, y, 1)), 1e-5f) << x << "," << y;
      EXPECT_NEAR(locked.a, 1.0f, 1e-6f);
    }
  }
  // A softer snap still shows snow there.
  ctx.constants.params0 = {0.5f, 0.5f, 1.0f, 0.5f};
  bool snowy = false;
  for (std::uint32_t x = 0; x < kWidth; ++x) {
    snowy = snowy || std::fabs(Shade(fragment, ctx, x, 4).g -
                               shaders::ui::HalfToFloat(StoredHalf(incoming, x, 4, 1))) > 1e-3f;
  }
  EXPECT_TRUE(snowy);
}

TEST(TransitionAnalogPackages, UhfDialSpinWithOneStationCutsThroughOneBandOfSnow) {
  const Picture outgoing{kWidth, kHeight, Opaque};
  const Picture incoming{kWidth, kHeight, OpaqueIncoming};
  Scene scene;
  const TransitionFragment fragment = FindTransitionFragment("uhfDialSpin");
  ASSERT_NE(fragment, nullptr);
  const auto at = [&](float progress) {
    TransitionContext ctx = scene.Context(progress);
    ctx.textures[kTransitionOutgoingSlot] = outgoing.texture;
    ctx.textures[kTransitionIncomingSlot] = incoming.texture;
    ctx.constants.params0 = {1.0f, 0.0f, 1.0f, 1.0f};  // one station, no ghost, full snow
    return Shade(fragment, ctx, 5, 6);
  };
  // Outside the click the picture is a station that is never detuned (red
  // and blue come back exactly; green is rebuilt from the chroma pair);
  // inside it, snow.
  for (int channel : {0, 2}) {
    const float before[4] = {at(0.3f).r, at(0.3f).g, at(0.3f).b, at(0.3f).a};
    const float after[4] = {at(0.9f).r, at(0.9f).g, at(0.9f).b, at(0.9f).a};
    EXPECT_NEAR(before[channel], shaders::ui::HalfToFloat(StoredHalf(outgoing, 5, 6, channel)), 1e-5f);
    EXPECT_NEAR(after[channel], shaders::ui::HalfToFloat(StoredHalf(incoming, 5, 6, channel)), 1e-5f);
  }
  int snowy = 0;
  for (float p = 0.55f; p < 0.75f; p += 0.01f) {
    const Float4 c = at(p);
    snowy += std::fabs(c.g - c.b) < 0.05f && std::fabs(c.r - c.g) < 0.05f;  // grey static
  }
  EXPECT_GT(snowy, 3);
}

}  // namespace
}  // namespace shaders::transitions
