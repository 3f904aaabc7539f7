#include "shaders/transitions/transition_prelude.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "shaders/compositor/layer_read.h"
#include "shaders/ui/half_float.h"
#include "shaders/transitions/tests/transition_test_support.h"

namespace shaders::transitions {
namespace {

using testing::BytePicture;
using testing::HalfPicture;
using testing::MakeContext;
using testing::PixelCentre;
using testing::UvOf;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

void ExpectNear4(Float4 a, Float4 b, float tolerance) {
  EXPECT_NEAR(a.r, b.r, tolerance);
  EXPECT_NEAR(a.g, b.g, tolerance);
  EXPECT_NEAR(a.b, b.b, tolerance);
  EXPECT_NEAR(a.a, b.a, tolerance);
}

TEST(TransitionPreludeTest, ScaleNeverSwitchesThePackageOff) {
  struct Case {
    float intensity;
    float scale;
  };
  const Case cases[] = {{0.0f, 0.18f}, {1.0f, 1.0f}, {-3.0f, 0.18f}, {0.5f, 0.59f}, {kNaN, 0.18f}};
  for (const Case& c : cases) {
    TransitionConstants k;
    k.intensity = c.intensity;
    EXPECT_NEAR(TransitionScale(k), c.scale, 1e-6f) << c.intensity;
    EXPECT_NEAR(TransitionAmount(k, 2.0f), 2.0f * c.scale, 1e-6f);
  }
}

TEST(TransitionPreludeTest, EnvelopesAndRotation) {
  EXPECT_FLOAT_EQ(TransitionBell(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(TransitionBell(0.5f), 1.0f);
  EXPECT_NEAR(TransitionBell(1.0f), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(TransitionBell(-2.0f), 0.0f);
  EXPECT_FLOAT_EQ(TransitionEase(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(TransitionEase(7.0f), 1.0f);
  EXPECT_FLOAT_EQ(TransitionEase(kNaN), 0.0f);
  // A quarter turn takes +x to +y in a y-up frame.
  const Float2 r = TransitionRotate({1.0f, 0.0f}, kTransitionPi / 2.0f);
  EXPECT_NEAR(r.x, 0.0f, 1e-6f);
  EXPECT_NEAR(r.y, 1.0f, 1e-6f);
}

TEST(TransitionPreludeTest, CentredCoordinatesUseTheSmallerSideAsUnit) {
  struct Case {
    float aspect;
    Float2 uv;
    Float2 centred;
  };
  const Case cases[] = {
      {0.5f, {1.0f, 1.0f}, {0.5f, 1.0f}},   // vertical frame
      {2.0f, {1.0f, 1.0f}, {1.0f, 0.5f}},   // wide frame
      {1.0f, {0.25f, 0.75f}, {-0.25f, 0.25f}},
      {0.0f, {0.5f, 0.5f}, {0.0f, 0.0f}},   // degenerate aspect stays finite
  };
  for (const Case& c : cases) {
    TransitionConstants k;
    k.aspect = c.aspect;
    const Float2 centred = TransitionCentered(k, c.uv);
    EXPECT_NEAR(centred.x, c.centred.x, 1e-6f) << c.aspect;
    EXPECT_NEAR(centred.y, c.centred.y, 1e-6f) << c.aspect;
    const Float2 back = TransitionUvFromCentered(k, centred);
    EXPECT_NEAR(back.x, c.uv.x, 1e-6f);
    EXPECT_NEAR(back.y, c.uv.y, 1e-6f);
  }
  // One unit of the smaller side across the wider axis is a shorter uv step.
  TransitionConstants wide;
  wide.aspect = 2.0f;
  const Float2 step = TransitionMinorAxisUv(wide, {1.0f, 1.0f}, 0.5f);
  EXPECT_FLOAT_EQ(step.x, 0.25f);
  EXPECT_FLOAT_EQ(step.y, 0.5f);
  TransitionConstants tall;
  tall.aspect = 0.5f;
  const Float2 tallStep = TransitionMinorAxisUv(tall, {1.0f, 1.0f}, 0.5f);
  EXPECT_FLOAT_EQ(tallStep.x, 0.5f);
  EXPECT_FLOAT_EQ(tallStep.y, 0.25f);
}

TEST(TransitionPreludeTest, MirrorUvIsIdentityInsideAndMirrorsOutside) {
  const float cases[][2] = {{0.3f, 0.3f}, {1.25f, 0.75f}, {-0.25f, 0.25f}, {2.5f, 0.5f}};
  for (const auto& c : cases) EXPECT_NEAR(TransitionMirrorUv({c[0], 0.0f}).x, c[1], 1e-6f) << c[0];
}

TEST(TransitionPreludeTest, ColourHelpers) {
  EXPECT_NEAR(TransitionLuma({1.0f, 1.0f, 1.0f, 0.0f}), 1.0f, 1e-6f);
  const Float4 straight = TransitionUnpremultiply({0.25f, 0.1f, 0.0f, 0.5f});
  EXPECT_FLOAT_EQ(straight.r, 0.5f);
  EXPECT_FLOAT_EQ(straight.g, 0.2f);
  const Float4 none = TransitionUnpremultiply({0.0005f, 0.0005f, 0.0005f, 0.0005f});
  EXPECT_EQ(none.r, 0.0f);
  // Over saturates the top's alpha, so an over-bright top hides what is under.
  const Float4 over = TransitionOver({0.5f, 0.0f, 0.0f, 1.5f}, {1.0f, 1.0f, 1.0f, 1.0f});
  EXPECT_FLOAT_EQ(over.g, 0.0f);
  const Float4 half = TransitionOver({0.25f, 0.0f, 0.0f, 0.5f}, {1.0f, 1.0f, 1.0f, 1.0f});
  ExpectNear4(half, {0.75f, 0.5f, 0.5f, 1.0f}, 1e-6f);
}

TEST(TransitionPreludeTest, Hash21IsTheCompositorsCreativeHash) {
  const Float2 points[] = {{0.0f, 0.0f}, {0.37f, 0.81f}, {12.5f, -3.25f}, {1000.0f, 77.7f}};
  for (Float2 p : points) EXPECT_EQ(TransitionHash21(p), compositor::TransitionHash(p));
}

TEST(TransitionPreludeTest, CellHashMatchesTheIntegerSteps) {
  // 24-bit results worked through the steps with arbitrary-precision integers.
  struct Case {
    Float2 value;
    std::uint32_t bits;
  };
  const Case cases[] = {
      {{0.0f, 0.0f}, 14122210u},     {{1.0f, 0.0f}, 2384364u},   {{0.0f, 1.0f}, 1448077u},
      {{-1.0f, -1.0f}, 9152629u},    {{3.25f, -7.5f}, 9285040u}, {{100.5f, 200.75f}, 8576231u},
      {{0.001f, 0.0f}, 14122210u},  // quantised to 1/256: the same cell as the origin
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TransitionCellHash(c.value), static_cast<float>(c.bits) / 16777216.0f)
        << c.value.x << ", " << c.value.y;
  }
  // Hostile values hash without undefined behaviour, inside [0, 1).
  for (float v : {kNaN, kInf, -kInf, 1e30f}) {
    const float h = TransitionCellHash({v, v});
    EXPECT_GE(h, 0.0f);
    EXPECT_LT(h, 1.0f);
  }
}

TEST(TransitionPreludeTest, ValueNoiseInterpolatesTheCornerHashes) {
  EXPECT_EQ(TransitionValueNoise({3.0f, -2.0f}), TransitionCellHash({3.0f, -2.0f}));
  // Halfway along x the quintic fade is exactly one half.
  const float a = TransitionCellHash({3.0f, -2.0f}), b = TransitionCellHash({4.0f, -2.0f});
  EXPECT_NEAR(TransitionValueNoise({3.5f, -2.0f}), (a + b) * 0.5f, 1e-6f);
  const Float2 n = TransitionNoise2({0.0f, 0.0f});
  EXPECT_EQ(n.x, TransitionValueNoise({0.0f, 0.0f}));
  EXPECT_EQ(n.y, TransitionValueNoise({37.31f, 91.17f}));
}

TEST(TransitionPreludeTest, FbmClampsItsOctaves) {
  const Float2 p{1.37f, 4.91f};
  EXPECT_EQ(TransitionFbm(p, 0), TransitionFbm(p, 1));
  EXPECT_EQ(TransitionFbm(p, -5), TransitionFbm(p, 1));
  EXPECT_EQ(TransitionFbm(p, 9), TransitionFbm(p, 4));
  EXPECT_EQ(TransitionFbm(p, 1), TransitionValueNoise(p));
  const Float2 q{p.x * 2.03f + 17.0f, p.y * 2.03f + 17.0f};
  const float two = (TransitionValueNoise(p) * 0.5f + TransitionValueNoise(q) * 0.25f) / 0.75f;
  EXPECT_NEAR(TransitionFbm(p, 2), two, 1e-6f);
  EXPECT_NE(TransitionFbm(p, 4), TransitionFbm(p, 3));
}

TEST(TransitionPreludeTest, MipLevels) {
  TransitionConstants k;
  k.outputWidth = 1920.0f;
  k.outputHeight = 1080.0f;
  EXPECT_FLOAT_EQ(TransitionMipForFootprint(k, {0.0f, 0.0f}), 0.0f);
  EXPECT_FLOAT_EQ(TransitionMipForFootprint(k, {4.0f / 1920.0f, -8.0f / 1080.0f}), 3.0f);
  EXPECT_FLOAT_EQ(TransitionMipForFootprint(k, {10.0f, 0.0f}), 8.0f);
  EXPECT_FLOAT_EQ(TransitionMipForStretch(0.5f), 0.0f);
  EXPECT_FLOAT_EQ(TransitionMipForStretch(4.0f), 2.0f);
  EXPECT_FLOAT_EQ(TransitionMipForStretch(1e9f), 6.0f);
}

struct PictureFixture {
  HalfPicture outgoing{8, 4};
  HalfPicture incoming{8, 4};
  TransitionContext trc = MakeContext(8, 4, 0.5f);
  PictureFixture() {
    outgoing.Pattern(0.2f);
    incoming.Pattern(0.9f);
    trc.textures[kTransitionOutgoingSlot] = outgoing.View();
    trc.textures[kTransitionIncomingSlot] = incoming.View();
  }
};

TEST(TransitionPreludeTest, FetchFadesOffTheFrameOnlyForVoidReads) {
  PictureFixture f;
  const TransitionConstants& k = f.trc.constants;
  // Inside, at a pixel centre, the mask is 1 and both forms read the texel.
  EXPECT_FLOAT_EQ(TransitionFrameMask(k, UvOf(f.trc, PixelCentre(0, 0))), 1.0f);
  EXPECT_FLOAT_EQ(TransitionFrameMask(k, {0.0f, 0.5f}), 0.5f);
  EXPECT_FLOAT_EQ(TransitionFrameMask(k, {1.2f, 0.5f}), 0.0f);
  const Float2 outside{1.3f, 0.6f};
  const Float4 edge = compositor::SampleLinearClamp(f.trc.textures[0], 1.0f, 0.6f);
  ExpectNear4(TransitionOutgoing(f.trc, outside, 3.0f), edge, 0.0f);
  ExpectNear4(TransitionOutgoingVoid(f.trc, outside, 0.0f), {}, 0.0f);
  // Absent sides read transparent, whatever is bound.
  f.trc.constants.hasIncoming = 0.0f;
  ExpectNear4(TransitionIncoming(f.trc, {0.5f, 0.5f}, 0.0f), {}, 0.0f);
  ExpectNear4(TransitionIncomingBoundary(f.trc, {0.5f, 0.5f}, 0.0f), {}, 0.0f);
  // A present side with nothing bound also reads transparent.
  ExpectNear4(TransitionOutgoingBoundary(f.trc, {0.5f, 0.5f}, 0.0f), {}, 0.0f);
}

TEST(TransitionPreludeTest, SamplerAgreesWithTheCompositorsOnEveryInputFormat) {
  HalfPicture half(7, 5);
  half.Pattern(0.4f);
  BytePicture bytes(7, 5);
  std::vector<std::uint32_t> words(7 * 5);
  for (std::uint32_t i = 0; i < 35; ++i) {
    bytes.Set(i % 7, i / 7, static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(i * 11),
              static_cast<std::uint8_t>(255 - i * 5), static_cast<std::uint8_t>(128 + i));
    words[i] = (i * 29u) | ((i * 97u % 1024u) << 10) | ((1023u - i * 13u) << 20) | ((i % 4u) << 30);
  }
  KernelTexture packed;
  packed.texels = reinterpret_cast<std::uint8_t*>(words.data());
  packed.width = 7;
  packed.height = 5;
  packed.rowBytes = 28;
  packed.format = zo::platform::SoftGpuPixelFormat::kBgr10A2Unorm;
  const KernelTexture textures[] = {half.View(), bytes.View(), packed};
  const float coordinates[] = {0.0f, 0.07f, 0.5f, 0.93f, 1.0f, -0.3f, 1.7f, kNaN, 1e9f};
  for (const KernelTexture& t : textures) {
    for (float u : coordinates) {
      for (float v : coordinates) {
        const Float4 ours = TransitionSampleLinear(t, u, v);
        const Float4 theirs = compositor::SampleLinearClamp(t, u, v);
        ASSERT_EQ(ours.r, theirs.r) << u << "," << v;
        ASSERT_EQ(ours.g, theirs.g) << u << "," << v;
        ASSERT_EQ(ours.b, theirs.b) << u << "," << v;
        ASSERT_EQ(ours.a, theirs.a) << u << "," << v;
      }
    }
  }
  EXPECT_EQ(TransitionSampleLinear(KernelTexture{}, 0.5f, 0.5f).a, 0.0f);
}

// Every decoding path (hardware, four-lane, scalar) must read the awkward
// halves as HalfToFloat does: signed zeros, subnormals, the largest normal,
// infinities and NaNs, blended with the same operations.
TEST(TransitionPreludeTest, HalfTexelsDecodeExactlyOnEveryPath) {
  const std::uint16_t specials[] = {0x0000, 0x8000, 0x0001, 0x83FF, 0x0400, 0x3C00, 0xBC00,
                                    0x7BFF, 0xFBFF, 0x7C00, 0xFC00, 0x7E01, 0x7C01, 0x3555};
  constexpr std::size_t kCount = sizeof(specials) / sizeof(specials[0]);
  // A 2x2 picture per pair of specials: the four texels get the pair in turn.
  for (std::size_t i = 0; i < kCount; ++i) {
    for (std::size_t j = 0; j < kCount; ++j) {
      std::uint16_t texels[16];
      for (int k = 0; k < 16; ++k) texels[k] = (k / 4 + k) % 2 == 0 ? specials[i] : specials[j];
      KernelTexture t;
      t.texels = reinterpret_cast<std::uint8_t*>(texels);
      t.width = 2;
      t.height = 2;
      t.rowBytes = 16;
      t.format = zo::platform::SoftGpuPixelFormat::kRgba16Float;
      const float fx = 0.3f, fy = 0.6f;  // u, v chosen so that the weights are these
      const Float4 ours = TransitionSampleLinear(t, (0.5f + fx) / 2.0f, (0.5f + fy) / 2.0f);
      float expected[4];
      for (int c = 0; c < 4; ++c) {
        const float a = shaders::ui::HalfToFloat(texels[c]), b = shaders::ui::HalfToFloat(texels[4 + c]);
        const float d = shaders::ui::HalfToFloat(texels[8 + c]), e = shaders::ui::HalfToFloat(texels[12 + c]);
        const float wx = (0.5f + fx) / 2.0f * 2.0f - 0.5f, wy = (0.5f + fy) / 2.0f * 2.0f - 0.5f;
        const float top = a + (b - a) * wx, bottom = d + (e - d) * wx;
        expected[c] = top + (bottom - top) * wy;
      }
      const float got[4] = {ours.r, ours.g, ours.b, ours.a};
      for (int c = 0; c < 4; ++c) {
        if (std::isnan(expected[c])) {
          ASSERT_TRUE(std::isnan(got[c])) << std::hex << specials[i] << " " << specials[j];
        } else {
          ASSERT_EQ(std::signbit(got[c]), std::signbit(expected[c])) << std::hex << specials[i] << " " << specials[j];
          ASSERT_EQ(got[c], expected[c]) << std::hex << specials[i] << " " << specials[j];
        }
      }
      // The four-lane decoder alone, texel by texel.
      for (int k = 0; k < 4; ++k) {
        const Float4 one = detail::TransitionHalfTexel(t.texels + k * 8);
        const float lanes[4] = {one.r, one.g, one.b, one.a};
#if defined(__SSE2__)
        alignas(16) float sse[4];
        _mm_store_ps(sse, detail::TransitionHalfTexelSse(t.texels + k * 8));
#endif
        for (int c = 0; c < 4; ++c) {
          const float want = shaders::ui::HalfToFloat(texels[k * 4 + c]);
          std::uint32_t wantBits, gotBits;
          std::memcpy(&wantBits, &want, 4);
          std::memcpy(&gotBits, &lanes[c], 4);
          ASSERT_EQ(gotBits, wantBits) << std::hex << texels[k * 4 + c];
#if defined(__SSE2__)
          std::memcpy(&gotBits, &sse[c], 4);
          ASSERT_EQ(gotBits, wantBits) << std::hex << texels[k * 4 + c];
#endif
        }
      }
    }
  }
}

int passValueBuilds = 0;
float DoubledProgress(const TransitionConstants& c) {
  ++passValueBuilds;
  return c.progress * 2.0f;
}

// Per-pass values follow the constant block byte for byte: a change in any
// byte (a NaN too) rebuilds them, the same block again does not.
TEST(TransitionPreludeTest, PassValuesFollowTheConstantBlock) {
  TransitionContext a, b;
  a.constants.progress = 0.25f;
  b.constants.progress = 0.25f;
  b.constants.params1.a = kNaN;
  passValueBuilds = 0;
  EXPECT_EQ((TransitionPassValues<float, &DoubledProgress>(a)), 0.5f);
  EXPECT_EQ((TransitionPassValues<float, &DoubledProgress>(a)), 0.5f);
  EXPECT_EQ(passValueBuilds, 1);
  EXPECT_EQ((TransitionPassValues<float, &DoubledProgress>(b)), 0.5f);
  EXPECT_EQ((TransitionPassValues<float, &DoubledProgress>(b)), 0.5f);  // NaN bytes compare equal
  EXPECT_EQ(passValueBuilds, 2);
  a.constants.progress = 0.75f;
  EXPECT_EQ((TransitionPassValues<float, &DoubledProgress>(a)), 1.5f);
  EXPECT_EQ(passValueBuilds, 3);
}

TEST(TransitionPreludeTest, BlurLineAndTrail) {
  PictureFixture f;
  const TransitionConstants& k = f.trc.constants;
  const KernelTexture& t = f.trc.textures[0];
  const Float2 uv{0.4f, 0.6f};
  const Float4 plain = TransitionFetch(k, t, uv, 0.0f, 1.0f);
  ExpectNear4(TransitionBlurLine(k, t, 1.0f, uv, {0.0f, 0.0f}, 1.0f), plain, 0.0f);
  ExpectNear4(TransitionTrail(k, t, 1.0f, uv, {0.0f, 0.0f}, 1.0f), plain, 0.0f);
  ExpectNear4(TransitionBlurLine(k, t, 0.0f, uv, {0.1f, 0.0f}, 1.0f), {}, 0.0f);

  // The tent: taps at uv + travel × (at − 0.5), weights 1 − |2at − 1| × 0.6.
  const Float2 travel{0.25f, -0.125f};
  Float4 tent, trail;
  float tentTotal = 0.0f, trailTotal = 0.0f;
  for (int i = 0; i < 5; ++i) {
    const float at = static_cast<float>(i) * 0.25f;
    const float wt = 1.0f - std::fabs(at * 2.0f - 1.0f) * 0.6f, wr = 1.0f - at * 0.82f;
    tent += TransitionFetch(k, t, uv + travel * (at - 0.5f), 0.0f, 1.0f) * wt;
    trail += TransitionFetch(k, t, uv + travel * at, 0.0f, 1.0f) * wr;
    tentTotal += wt;
    trailTotal += wr;
  }
  ExpectNear4(TransitionBlurLine(k, t, 1.0f, uv, travel, 1.0f), tent / tentTotal, 1e-6f);
  ExpectNear4(TransitionTrail(k, t, 1.0f, uv, travel, 1.0f), trail / trailTotal, 1e-6f);

  // Hostile travel stays finite.
  const Float4 wild = TransitionBlurLine(k, t, 1.0f, uv, {kInf, kNaN}, 0.0f);
  EXPECT_TRUE(std::isfinite(wild.r) && std::isfinite(wild.a));
}

TEST(TransitionPreludeTest, FinishTakesTheCrossfadesCoverageAndSettlesAtTheEnds) {
  HalfPicture out(4, 4), in(4, 4);
  out.Fill({0.5f, 0.0f, 0.0f, 0.5f});
  in.Fill({0.0f, 0.5f, 0.0f, 0.5f});
  TransitionContext trc = MakeContext(4, 4, 0.5f);
  trc.textures[0] = out.View();
  trc.textures[1] = in.View();
  const Float4 picture{0.0f, 0.0f, 1.0f, 1.0f};
  const Float2 uv{0.5f, 0.5f};
  // At the middle the picture is kept, its coverage cut to the crossfade's 0.5.
  ExpectNear4(TransitionFinish(trc, picture, uv), {0.0f, 0.0f, 0.5f, 0.5f}, 1e-6f);
  // At 0.04 the settle is one half: halfway between crossfade and picture.
  trc.constants.progress = 0.04f;
  const float e = TransitionEase(0.04f);
  const Float4 plain{0.5f * (1.0f - e), 0.5f * e, 0.0f, 0.5f};
  const Float4 expected = (plain + Float4{0.0f, 0.0f, 0.5f, 0.5f}) * 0.5f;
  ExpectNear4(TransitionFinish(trc, picture, uv), expected, 1e-6f);
  // At the ends it is the crossfade alone.
  trc.constants.progress = 1.0f;
  ExpectNear4(TransitionFinish(trc, picture, uv), {0.0f, 0.5f, 0.0f, 0.5f}, 1e-6f);
}

TEST(TransitionPreludeTest, EndpointReturnsTheStoredHalfTexelBitForBit) {
  HalfPicture out(5, 3);
  // Values a filtered read or a careless conversion would disturb.
  const std::uint16_t special[][4] = {
      {0x0001, 0x8000, 0x03FF, 0x3C00},  // smallest subnormal, -0, largest subnormal, 1
      {0x7BFF, 0xFBFF, 0x3555, 0x3800},  // 65504, -65504, 1/3, 0.5
      {0x7C00, 0x0400, 0xFC00, 0x0000},  // +infinity, smallest normal, -infinity, 0
  };
  for (std::uint32_t y = 0; y < 3; ++y)
    for (std::uint32_t x = 0; x < 5; ++x)
      for (int i = 0; i < 4; ++i)
        out.At(x, y)[i] = static_cast<std::uint16_t>(
            special[(x + y) % 3][i] ^ ((x * 3 + y) & 1u && (special[(x + y) % 3][i] & 0x7C00u) != 0x7C00u ? 0x0010u : 0u));
  TransitionContext trc = MakeContext(5, 3, 0.0f);
  trc.textures[0] = out.View();
  for (std::uint32_t y = 0; y < 3; ++y) {
    for (std::uint32_t x = 0; x < 5; ++x) {
      const Float2 pixel = PixelCentre(x, y);
      Float4 colour{9.0f, 9.0f, 9.0f, 9.0f};
      ASSERT_TRUE(TransitionEndpoint(trc, pixel, UvOf(trc, pixel), &colour));
      const float got[4] = {colour.r, colour.g, colour.b, colour.a};
      for (int i = 0; i < 4; ++i) EXPECT_EQ(shaders::ui::FloatToHalf(got[i]), out.At(x, y)[i]) << x << "," << y;
    }
  }
  // Progress below 0 answers the same way.
  trc.constants.progress = -0.5f;
  Float4 colour;
  EXPECT_TRUE(TransitionEndpoint(trc, PixelCentre(2, 1), UvOf(trc, PixelCentre(2, 1)), &colour));
  EXPECT_EQ(shaders::ui::FloatToHalf(colour.a), out.At(2, 1)[3]);
}

TEST(TransitionPreludeTest, EndpointOfAnotherSizeOrAnAbsentSide) {
  HalfPicture small(4, 2);
  small.Pattern(0.5f);
  BytePicture bytes(8, 4);
  bytes.Set(3, 2, 10, 20, 30, 255);
  TransitionContext trc = MakeContext(8, 4, 0.0f);
  trc.textures[0] = small.View();
  trc.textures[1] = bytes.View();
  const Float2 pixel = PixelCentre(3, 2);
  const Float2 uv = UvOf(trc, pixel);
  Float4 colour;
  ASSERT_TRUE(TransitionEndpoint(trc, pixel, uv, &colour));
  ExpectNear4(colour, compositor::SampleLinearClamp(trc.textures[0], uv.x, uv.y), 0.0f);

  // A byte picture of the output size reads its texel.
  trc.constants.progress = 1.0f;
  ASSERT_TRUE(TransitionEndpoint(trc, pixel, uv, &colour));
  ExpectNear4(colour, {10.0f / 255.0f, 20.0f / 255.0f, 30.0f / 255.0f, 1.0f}, 0.0f);
  // Without an incoming picture the last frame is transparent black.
  trc.constants.hasIncoming = 0.0f;
  ASSERT_TRUE(TransitionEndpoint(trc, pixel, uv, &colour));
  ExpectNear4(colour, {}, 0.0f);
  // Inside the span the design runs.
  trc.constants.progress = 0.5f;
  EXPECT_FALSE(TransitionEndpoint(trc, pixel, uv, &colour));
  trc.constants.progress = kNaN;
  EXPECT_FALSE(TransitionEndpoint(trc, pixel, uv, &colour));
}

}  // namespace
}  // namespace shaders::transitions
