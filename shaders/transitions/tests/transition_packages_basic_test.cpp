// Rules every Editorial, built-in and basic legacy fragment keeps: exact
// endpoints, finite output for hostile lanes, empty frames staying empty.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "shaders/transitions/tests/transition_test_support.h"
#include "shaders/transitions/transition_fragment.h"

namespace shaders::transitions {
namespace {

using shaders::transitions::testing::HalfPicture;
using shaders::transitions::testing::MakeContext;
using shaders::transitions::testing::PixelCentre;
using shaders::transitions::testing::UvOf;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr std::uint32_t kWidth = 8, kHeight = 6;

struct Named {
  std::string_view id;
  TransitionFragment fragment;
};

constexpr std::string_view kFamilyIds[] = {
    "glassSlide",     "paperBurn",      "filmBurn",    "plasticBurn",      "dvSplice",     "tapeHandoff",
    "phosphorVeil",   "archiveGate",    "projectorAdvance", "glassDissolve", "silverBurn",  "raySweep",
    "builtinSpatial", "builtinKinetic", "dissolve",    "wipe",             "shapeBand",    "chromaBloom",
    "colorBridge",    "heatPass",       "kaleidoscopeFold", "lumaDissolve", "melt"};

// The family's ids that have a fragment (read without the package table, so
// that building the test list runs before any other static initialiser).
std::vector<std::string> BasicIds() {
  std::vector<std::string> all;
  for (std::string_view id : kFamilyIds) {
    if (detail::FindBasicPackageFragment(id) != nullptr) all.emplace_back(id);
  }
  return all;
}

class TransitionBasicPackageRulesTest : public ::testing::TestWithParam<std::string> {
 protected:
  Named Package() const { return {GetParam(), detail::FindBasicPackageFragment(GetParam())}; }
};

// Lane sets that reach every variant and style and every hostile value.
std::vector<std::vector<float>> LaneSets() {
  std::vector<std::vector<float>> sets;
  for (float v : {0.0f, 0.5f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 19.0f, 100.0f, 360.0f, -1.0f, -250.0f, 1e6f, kNaN, kInf,
                  -kInf})
    sets.push_back(std::vector<float>(8, v));
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> value(-20.0f, 120.0f);
  std::uniform_int_distribution<int> style(0, 5);
  for (int i = 0; i < 12; ++i) {
    std::vector<float> lanes(8);
    for (float& lane : lanes) lane = value(rng);
    lanes[0] = static_cast<float>(style(rng));
    lanes[3] = static_cast<float>(style(rng));
    sets.push_back(lanes);
  }
  return sets;
}

void ApplyLanes(TransitionContext& trc, const std::vector<float>& lanes) {
  trc.constants.params0 = {lanes[0], lanes[1], lanes[2], lanes[3]};
  trc.constants.params1 = {lanes[4], lanes[5], lanes[6], lanes[7]};
}

struct Pictures {
  HalfPicture outgoing{kWidth, kHeight}, incoming{kWidth, kHeight};
  HalfPicture outgoingBoundary{kWidth, kHeight}, incomingBoundary{kWidth, kHeight};
  Pictures() {
    outgoing.Pattern(0.1f);
    incoming.Pattern(0.8f);
    outgoingBoundary.Pattern(0.3f);
    incomingBoundary.Pattern(0.6f);
  }
  void Bind(TransitionContext& trc) {
    trc.textures[kTransitionOutgoingSlot] = outgoing.View();
    trc.textures[kTransitionIncomingSlot] = incoming.View();
    trc.textures[kTransitionOutgoingBoundarySlot] = outgoingBoundary.View();
    trc.textures[kTransitionIncomingBoundarySlot] = incomingBoundary.View();
  }
};

TEST(TransitionBasicPackagesTest, EveryIdOfTheFamilyHasAFragment) {
  for (std::string_view id : kFamilyIds) {
    EXPECT_NE(detail::FindBasicPackageFragment(id), nullptr) << id;
    EXPECT_EQ(FindTransitionFragment(id), detail::FindBasicPackageFragment(id)) << id;
  }
  EXPECT_EQ(detail::FindBasicPackageFragment("catchCut"), nullptr);
  EXPECT_EQ(detail::FindBasicPackageFragment(""), nullptr);
}

TEST_P(TransitionBasicPackageRulesTest, EndpointsReturnTheStoredTexelsWhateverTheLanes) {
  Pictures pictures;
  const auto sets = LaneSets();
  const Named named = Package();
  {
    for (const float progress : {0.0f, -0.25f, 1.0f, 3.0f}) {
      const HalfPicture& expected = progress <= 0.0f ? pictures.outgoing : pictures.incoming;
      for (const auto& lanes : sets) {
        TransitionContext trc = MakeContext(kWidth, kHeight, progress);
        pictures.Bind(trc);
        ApplyLanes(trc, lanes);
        for (std::uint32_t y = 0; y < kHeight; ++y) {
          for (std::uint32_t x = 0; x < kWidth; ++x) {
            const Float2 pixel = PixelCentre(x, y);
            const Float4 got = named.fragment(trc, pixel, UvOf(trc, pixel));
            const float values[4] = {got.r, got.g, got.b, got.a};
            const std::uint16_t* stored = const_cast<HalfPicture&>(expected).At(x, y);
            for (int i = 0; i < 4; ++i) {
              ASSERT_EQ(shaders::ui::FloatToHalf(values[i]), stored[i])
                  << named.id << " progress " << progress << " lane " << lanes[0] << " at " << x << "," << y;
            }
          }
        }
      }
    }
  }
}

bool Finite(Float4 v) {
  return std::isfinite(v.r) && std::isfinite(v.g) && std::isfinite(v.b) && std::isfinite(v.a);
}

TEST_P(TransitionBasicPackageRulesTest, HostileLanesGiveFiniteColours) {
  Pictures pictures;
  const auto sets = LaneSets();
  const Named named = Package();
  {
    for (const float progress : {0.003f, 0.3f, 0.5f, 0.77f, 0.999f}) {
      for (int sides = 1; sides <= 3; ++sides) {
        for (const auto& lanes : sets) {
          TransitionContext trc = MakeContext(kWidth, kHeight, progress);
          pictures.Bind(trc);
          trc.constants.hasOutgoing = (sides & 1) ? 1.0f : 0.0f;
          trc.constants.hasIncoming = (sides & 2) ? 1.0f : 0.0f;
          trc.constants.seed = 0.37f;
          ApplyLanes(trc, lanes);
          for (std::uint32_t y = 0; y < kHeight; ++y) {
            for (std::uint32_t x = 0; x < kWidth; ++x) {
              const Float2 pixel = PixelCentre(x, y);
              const Float4 got = named.fragment(trc, pixel, UvOf(trc, pixel));
              ASSERT_TRUE(Finite(got)) << named.id << " progress " << progress << " sides " << sides << " lanes "
                                       << lanes[0] << "," << lanes[1] << "," << lanes[4] << " at " << x << "," << y;
            }
          }
        }
      }
    }
  }
}

TEST_P(TransitionBasicPackageRulesTest, HostileIntensityGivesFiniteColours) {
  Pictures pictures;
  const auto sets = LaneSets();
  const Named named = Package();
  for (const float intensity : {kInf, -kInf, kNaN, 1e30f, -5.0f}) {
    for (const float progress : {0.3f, 0.5f}) {
      for (std::size_t s = 0; s < 16; ++s) {
        TransitionContext trc = MakeContext(kWidth, kHeight, progress);
        pictures.Bind(trc);
        trc.constants.intensity = intensity;
        ApplyLanes(trc, sets[s]);
        for (std::uint32_t y = 0; y < kHeight; ++y) {
          for (std::uint32_t x = 0; x < kWidth; ++x) {
            const Float2 pixel = PixelCentre(x, y);
            ASSERT_TRUE(Finite(named.fragment(trc, pixel, UvOf(trc, pixel))))
                << named.id << " intensity " << intensity << " set " << s << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

// Ordinary settings of each package's lanes: Editorial lanes arrive in
// percent and degrees, the others already scaled.
std::vector<float> OrdinaryLanes(std::string_view id, float variant) {
  const bool editorial = std::string_view("glassSlide paperBurn filmBurn plasticBurn dvSplice tapeHandoff "
                                          "phosphorVeil archiveGate projectorAdvance glassDissolve silverBurn raySweep")
                             .find(id) != std::string_view::npos;
  if (editorial) return {30.0f, 40.0f, 60.0f, variant, 50.0f, 80.0f, 60.0f, 40.0f};
  if (id == "wipe") return {variant, 0.5f, 0.02f, 0.01f, 1.0f, 0.0f, 0.0f, 0.0f};
  if (id == "shapeBand") return {variant, 0.5f, 6.0f, 0.02f, 0.01f, 2.0f, 0.5f, 0.0f};
  if (id == "builtinSpatial") return {variant, 0.5f, 0.5f, 0.5f, 0.2f, 0.4f, 0.6f, 0.0f};
  return {variant, 0.4f, 0.3f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f};
}

// The design flows into the endpoint values: a hair inside the span the
// picture is already (nearly) the clip it starts or ends on.
TEST_P(TransitionBasicPackageRulesTest, PictureFlowsIntoTheEndpoints) {
  Pictures pictures;
  const Named named = Package();
  for (const float variant : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 19.0f}) {
    for (const float progress : {0.0005f, 0.9995f}) {
      TransitionContext trc = MakeContext(kWidth, kHeight, progress);
      pictures.Bind(trc);
      ApplyLanes(trc, OrdinaryLanes(named.id, variant));
      if (named.id == "builtinKinetic") trc.constants.params1.r = progress;
      HalfPicture& expected = progress < 0.5f ? pictures.outgoing : pictures.incoming;
      for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
          const Float2 pixel = PixelCentre(x, y);
          const Float4 got = named.fragment(trc, pixel, UvOf(trc, pixel));
          const float values[4] = {got.r, got.g, got.b, got.a};
          for (int i = 0; i < 4; ++i) {
            ASSERT_NEAR(values[i], shaders::ui::HalfToFloat(expected.At(x, y)[i]), 0.02f)
                << named.id << " variant " << variant << " progress " << progress << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

TEST_P(TransitionBasicPackageRulesTest, TransparentPicturesStayEmpty) {
  HalfPicture empty(kWidth, kHeight);  // all zero: transparent black
  const auto sets = LaneSets();
  const Named named = Package();
  {
    for (const float progress : {0.2f, 0.5f, 0.8f}) {
      for (std::size_t s = 0; s < sets.size(); ++s) {
        TransitionContext trc = MakeContext(kWidth, kHeight, progress);
        for (std::size_t slot = 0; slot < 4; ++slot) trc.textures[slot] = empty.View();
        trc.constants.seed = 0.61f;
        ApplyLanes(trc, sets[s]);
        for (std::uint32_t y = 0; y < kHeight; ++y) {
          for (std::uint32_t x = 0; x < kWidth; ++x) {
            const Float2 pixel = PixelCentre(x, y);
            const Float4 got = named.fragment(trc, pixel, UvOf(trc, pixel));
            ASSERT_NEAR(got.a, 0.0f, 1e-6f) << named.id << " progress " << progress << " set " << s;
            ASSERT_NEAR(got.r + got.g + got.b, 0.0f, 1e-6f) << named.id << " progress " << progress << " set " << s;
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Packages, TransitionBasicPackageRulesTest, ::testing::ValuesIn(BasicIds()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace shaders::transitions
