#include <gtest/gtest.h>

#include "shaders/transitions/tests/transition_test_support.h"
#include "shaders/transitions/transition_fragment.h"

namespace shaders::transitions {
namespace {

using testing::HalfPicture;
using testing::MakeContext;
using testing::PixelCentre;
using testing::UvOf;

// With glow, texture and the treatments at 0 the burns are plain reveals:
// halfway through, the side the front left behind shows the incoming picture
// and the side ahead still the outgoing one.
TEST(TransitionEditorialTest, BurnFrontsTravelInTheirDirection) {
  struct Case {
    const char* id;
    float style;
  };
  const Case cases[] = {{"silverBurn", 2.0f}, {"paperBurn", 0.0f}, {"filmBurn", 1.0f}, {"plasticBurn", 2.0f}};
  HalfPicture out(32, 16), in(32, 16);
  const Float4 a{0.5f, 0.25f, 0.0f, 1.0f}, b{0.0f, 0.125f, 0.75f, 0.75f};
  out.Fill(a);
  in.Fill(b);
  for (const Case& c : cases) {
    const TransitionFragment fragment = FindTransitionFragment(c.id);
    ASSERT_NE(fragment, nullptr) << c.id;
    for (const float direction : {0.0f, 180.0f}) {
      TransitionContext trc = MakeContext(32, 16, 0.5f);
      trc.textures[0] = out.View();
      trc.textures[1] = in.View();
      trc.constants.params0 = {0.0f, 0.0f, 0.0f, c.style};
      trc.constants.params1 = {0.0f, direction, 100.0f, 0.0f};
      const Float2 left = PixelCentre(0, 8), right = PixelCentre(31, 8);
      const Float4 l = fragment(trc, left, UvOf(trc, left)), r = fragment(trc, right, UvOf(trc, right));
      const Float4 behind = direction == 0.0f ? l : r, ahead = direction == 0.0f ? r : l;
      EXPECT_NEAR(behind.b, b.b, 1e-6f) << c.id << " " << direction;
      EXPECT_NEAR(behind.a, b.a, 1e-6f) << c.id << " " << direction;
      EXPECT_NEAR(ahead.r, a.r, 1e-6f) << c.id << " " << direction;
      EXPECT_NEAR(ahead.a, a.a, 1e-6f) << c.id << " " << direction;
    }
  }
}

// Glow is light added at the picture's coverage: where the outgoing picture
// is transparent and the incoming one has not arrived, nothing is lit.
TEST(TransitionEditorialTest, GlowLightsOnlyWhatIsCovered) {
  HalfPicture out(32, 16), in(32, 16);
  for (std::uint32_t y = 0; y < 16; ++y)
    for (std::uint32_t x = 0; x < 32; ++x) out.Set(x, y, x < 16 ? Float4{0.2f, 0.2f, 0.2f, 1.0f} : Float4{});
  const char* ids[] = {"silverBurn", "raySweep", "paperBurn", "phosphorVeil", "archiveGate"};
  const float styles[] = {2.0f, 3.0f, 0.0f, 2.0f, 3.0f};
  for (int i = 0; i < 5; ++i) {
    TransitionContext trc = MakeContext(32, 16, 0.5f);
    trc.textures[0] = out.View();
    trc.textures[1] = in.View();
    trc.constants.hasIncoming = 0.0f;
    trc.constants.params0 = {50.0f, 50.0f, 100.0f, styles[i]};
    trc.constants.params1 = {100.0f, 100.0f, 100.0f, 100.0f};
    for (std::uint32_t y = 0; y < 16; ++y) {
      for (std::uint32_t x = 0; x < 32; ++x) {
        const Float2 pixel = PixelCentre(x, y);
        const Float4 got = FindTransitionFragment(ids[i])(trc, pixel, UvOf(trc, pixel));
        if (x >= 18) {
          ASSERT_NEAR(got.a, 0.0f, 1e-6f) << ids[i] << " at " << x << "," << y;
          ASSERT_NEAR(got.r + got.g + got.b, 0.0f, 1e-6f) << ids[i] << " at " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace shaders::transitions
