#include <gtest/gtest.h>

#include "shaders/transitions/tests/transition_test_support.h"
#include "shaders/transitions/transition_fragment.h"
#include "shaders/transitions/transition_prelude.h"

namespace shaders::transitions {
namespace {

using testing::HalfPicture;
using testing::MakeContext;
using testing::PixelCentre;
using testing::UvOf;

struct Halfway {
  HalfPicture out{32, 16}, in{32, 16};
  Float4 a{0.5f, 0.25f, 0.0f, 1.0f}, b{0.0f, 0.125f, 0.75f, 0.75f};
  TransitionContext trc = MakeContext(32, 16, 0.5f);
  Halfway() {
    out.Fill(a);
    in.Fill(b);
    trc.textures[0] = out.View();
    trc.textures[1] = in.View();
  }
  Float4 At(const char* id, std::uint32_t x, std::uint32_t y) const {
    const Float2 pixel = PixelCentre(x, y);
    return FindTransitionFragment(id)(trc, pixel, UvOf(trc, pixel));
  }
};

void ExpectColour(Float4 got, Float4 want, const char* what, float tolerance = 1e-5f) {
  EXPECT_NEAR(got.r, want.r, tolerance) << what;
  EXPECT_NEAR(got.g, want.g, tolerance) << what;
  EXPECT_NEAR(got.b, want.b, tolerance) << what;
  EXPECT_NEAR(got.a, want.a, tolerance) << what;
}

TEST(TransitionBuiltinSpatialTest, SplitSeamAndLensCircleAtHalfway) {
  Halfway split;
  split.trc.constants.params0 = {0.0f, 1.0f, 0.0f, 0.0f};  // split, perspective, no shading
  ExpectColour(split.At("builtinSpatial", 3, 8), split.a, "split: left of the seam");
  ExpectColour(split.At("builtinSpatial", 28, 8), split.b, "split: right of the seam");

  Halfway lens;
  lens.trc.constants.params0 = {1.0f, 1.0f, 0.0f, 0.0f};
  lens.trc.constants.params1 = {0.0f, 0.5f, 0.5f, 0.0f};  // centred circle
  // Half a texel off the centre the rim darkening is still tiny.
  ExpectColour(lens.At("builtinSpatial", 16, 8), lens.b, "lens: centre", 1e-3f);
  ExpectColour(lens.At("builtinSpatial", 0, 0), lens.a, "lens: corner");
}

TEST(TransitionBuiltinKineticTest, PushHandsOverAlongItsDirection) {
  struct Case {
    float degrees;
    std::uint32_t inX, outX;
  };
  // 0° moves right, so the incoming picture arrives on the left; 180° the reverse.
  for (const Case& c : {Case{0.0f, 2, 29}, Case{180.0f, 29, 2}}) {
    Halfway push;
    push.trc.constants.params0 = {2.0f, 1.0f, c.degrees * kTransitionPi / 180.0f, 0.0f};
    push.trc.constants.params1 = {0.5f, 0.0f, 0.0f, 0.0f};
    ExpectColour(push.At("builtinKinetic", c.inX, 8), push.b, "incoming side");
    ExpectColour(push.At("builtinKinetic", c.outX, 8), push.a, "outgoing side");
  }
}

}  // namespace
}  // namespace shaders::transitions
