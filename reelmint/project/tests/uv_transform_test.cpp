#include "reelmint/project/uv_transform.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "zo/core/tick_time.h"

namespace rmt::project {
namespace {

constexpr long long kSecond = zo::kTicksPerSecond;

TEST(UvTransformTest, IntegrateCurve) {
  EXPECT_DOUBLE_EQ(IntegrateCurve(zo::Curve{50, {}}, 0, kSecond), 50);
  EXPECT_EQ(IntegrateCurve(zo::Curve{50, {}}, kSecond, kSecond), 0);
  EXPECT_EQ(IntegrateCurve(zo::Curve{50, {}}, kSecond, 0), 0);

  // A ramp from 0 to 10 over the first second, then held at 10.
  zo::Curve ramp;
  ramp.SetKey(0, 0, zo::Interpolation::Linear);
  ramp.SetKey(kSecond, 10, zo::Interpolation::Linear);
  EXPECT_NEAR(IntegrateCurve(ramp, 0, 2 * kSecond), 15, 1e-9);
  EXPECT_NEAR(IntegrateCurve(ramp, -kSecond, kSecond / 2), 1.25, 1e-9);

  // The widest range neither overflows a tick nor loses the keys.
  const double wide = IntegrateCurve(ramp, LLONG_MIN, LLONG_MAX);
  EXPECT_TRUE(std::isfinite(wide));
  EXPECT_GT(wide, 0);
}

TEST(UvTransformTest, EvaluateSample) {
  UvTransform uv;
  uv.wrap = UvWrap::Mirror;
  uv.velocityU = zo::Curve{10, {}};
  uv.tileV = zo::Curve{3, {}};
  UvSample s = EvaluateUvTransform(uv, 2 * kSecond);
  EXPECT_EQ(s.uOffset, 0);  // disabled: the identity, wrap kept
  EXPECT_EQ(s.tileV, 1);
  EXPECT_EQ(s.wrap, UvWrap::Mirror);

  uv.enabled = true;
  uv.offsetV = zo::Curve{25, {}};
  s = EvaluateUvTransform(uv, 2 * kSecond);
  EXPECT_NEAR(s.uOffset, 0.2, 1e-12);
  EXPECT_NEAR(s.vOffset, 0.25, 1e-12);
  EXPECT_EQ(s.tileU, 1);
  EXPECT_EQ(s.tileV, 3);
  s = EvaluateUvTransform(uv, -kSecond);  // before the clip: time 0
  EXPECT_EQ(s.uOffset, 0);
}

TEST(UvTransformTest, ApplyWrapsAndRotates) {
  UvSample s;
  const struct {
    UvWrap wrap;
    double u, expectU;
    bool outside;
  } cases[] = {
      {UvWrap::Mirror, 1.25, 0.75, false},
      {UvWrap::Mirror, -0.25, 0.25, false},
      {UvWrap::Repeat, 1.25, 0.25, false},
      {UvWrap::Repeat, -0.25, 0.75, false},
      {UvWrap::Edge, 1.25, 1.0, false},
      {UvWrap::Edge, -0.25, 0.0, false},
      {UvWrap::Transparent, 1.25, 1.25, true},
      {UvWrap::Transparent, 1.0, 1.0, false},
      {static_cast<UvWrap>(8), 1.25, 0.25, false},
  };
  for (const auto& c : cases) {
    s.wrap = c.wrap;
    const UvCoordinate out = ApplyUvTransform(s, 1, c.u, 0.5);
    EXPECT_DOUBLE_EQ(out.u, c.expectU) << static_cast<int>(c.wrap) << " " << c.u;
    EXPECT_EQ(out.outside, c.outside);
  }

  s = UvSample{};
  s.wrap = UvWrap::Transparent;
  s.uOffset = 0.1;
  s.tileU = 2;
  UvCoordinate out = ApplyUvTransform(s, 1, 0.75, 0.5);
  EXPECT_NEAR(out.u, (0.75 - 0.5 - 0.1) * 2 + 0.5, 1e-12);

  s = UvSample{};
  s.wrap = UvWrap::Transparent;
  s.rotation = 90;
  out = ApplyUvTransform(s, 1, 0.75, 0.5);
  EXPECT_NEAR(out.u, 0.5, 1e-12);
  EXPECT_NEAR(out.v, 0.25, 1e-12);
  out = ApplyUvTransform(s, 2, 0.75, 0.5);  // a wide texture turns in its own proportions
  EXPECT_NEAR(out.u, 0.5, 1e-12);
  EXPECT_NEAR(out.v, 0.0, 1e-12);
  EXPECT_EQ(ApplyUvTransform(s, 0, 0.75, 0.5).v, ApplyUvTransform(s, 1, 0.75, 0.5).v);
}

TEST(UvTransformTest, NonFiniteCoordinatesStayUsable) {
  UvSample s;
  s.tileU = INFINITY;  // 0 x infinity at the centre gives NaN
  for (const UvWrap wrap : {UvWrap::Repeat, UvWrap::Mirror, UvWrap::Edge}) {
    s.wrap = wrap;
    const UvCoordinate out = ApplyUvTransform(s, 1, 0.5, 0.5);
    EXPECT_EQ(out.u, 0) << static_cast<int>(wrap);
    EXPECT_FALSE(out.outside);
  }
  s.wrap = UvWrap::Edge;
  EXPECT_EQ(ApplyUvTransform(s, 1, 0.75, 0.5).u, 1);
  s.wrap = UvWrap::Transparent;
  EXPECT_TRUE(ApplyUvTransform(s, 1, 0.5, 0.5).outside);
}

}  // namespace
}  // namespace rmt::project
