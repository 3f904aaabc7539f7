#include "zo/core/easing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace zo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr KineticEase kAllEases[] = {KineticEase::Linear,  KineticEase::Smooth,     KineticEase::EaseOut,
                                     KineticEase::EaseIn,  KineticEase::Anticipate, KineticEase::Overshoot};

TEST(EasingTest, KineticEaseValues) {
  EXPECT_EQ(ApplyKineticEase(-0.5, KineticEase::Linear), 0.0);
  EXPECT_EQ(ApplyKineticEase(1.5, KineticEase::Linear), 1.0);
  EXPECT_EQ(ApplyKineticEase(0.5, KineticEase::Smooth), 0.5);
  EXPECT_NEAR(ApplyKineticEase(0.2, KineticEase::Anticipate), -0.0464, 1e-4);
  EXPECT_NEAR(ApplyKineticEase(0.8, KineticEase::Overshoot), 1.0464, 1e-4);
  EXPECT_NEAR(ApplyKineticEase(0.5, KineticEase::EaseOut), 0.875, 1e-12);
  EXPECT_NEAR(ApplyKineticEase(0.5, KineticEase::EaseIn), 0.125, 1e-12);
  EXPECT_EQ(ApplyKineticEase(0.3, static_cast<KineticEase>(7)), ApplyKineticEase(0.3, KineticEase::Smooth));
  EXPECT_EQ(ApplyKineticEase(0.3, static_cast<KineticEase>(-1)), ApplyKineticEase(0.3, KineticEase::Smooth));
  for (KineticEase e : kAllEases) {
    EXPECT_NEAR(ApplyKineticEase(0.0, e), 0.0, 1e-12);
    EXPECT_NEAR(ApplyKineticEase(1.0, e), 1.0, 1e-12);
    EXPECT_EQ(ApplyKineticEase(kNaN, e), ApplyKineticEase(0.0, e));  // NaN progress is the start
  }
}

TEST(EasingTest, KineticEaseVelocityMatchesValueSlope) {
  for (KineticEase e : kAllEases) {
    EXPECT_EQ(ApplyKineticEaseVelocity(0.0, e), 0.0);
    EXPECT_EQ(ApplyKineticEaseVelocity(1.0, e), 0.0);
    EXPECT_EQ(ApplyKineticEaseVelocity(-3.0, e), 0.0);
    EXPECT_EQ(ApplyKineticEaseVelocity(kNaN, e), 0.0);
    for (double p : {0.1, 0.37, 0.5, 0.9}) {
      const double h = 1e-6;
      const double numeric = (ApplyKineticEase(p + h, e) - ApplyKineticEase(p - h, e)) / (2 * h);
      EXPECT_NEAR(ApplyKineticEaseVelocity(p, e), numeric, 1e-4) << static_cast<int>(e) << " " << p;
    }
  }
  EXPECT_EQ(ApplyKineticEaseVelocity(0.5, KineticEase::Linear), 1.0);
  EXPECT_EQ(ApplyKineticEaseVelocity(0.5, KineticEase::Smooth), 1.5);
  EXPECT_EQ(ApplyKineticEaseVelocity(0.5, static_cast<KineticEase>(9)), 1.5);
}

TEST(EasingTest, NamesAndTokens) {
  bool ok = false;
  EXPECT_EQ(KineticEaseFromToken("ease_in", &ok), KineticEase::EaseIn);
  EXPECT_TRUE(ok);
  EXPECT_EQ(KineticEaseFromToken("ease-out", &ok), KineticEase::EaseOut);
  EXPECT_TRUE(ok);
  for (const char* bad : {"Linear", "ease", "ease-in-", "", "linear ", "easeXin"}) {
    ok = true;
    EXPECT_EQ(KineticEaseFromToken(bad, &ok), KineticEase::Smooth) << bad;
    EXPECT_FALSE(ok) << bad;
  }
  ok = true;
  EXPECT_EQ(KineticEaseFromToken(nullptr, &ok), KineticEase::Smooth);
  EXPECT_FALSE(ok);
  EXPECT_EQ(KineticEaseFromToken("overshoot", nullptr), KineticEase::Overshoot);

  EXPECT_STREQ(KineticEaseToken(static_cast<KineticEase>(7)), "smooth");
  EXPECT_STREQ(KineticEaseName(static_cast<KineticEase>(7)), L"Smooth");
  EXPECT_STREQ(KineticEaseName(KineticEase::EaseOut), L"Ease Out");
  for (KineticEase e : kAllEases) {
    EXPECT_EQ(KineticEaseFromToken(KineticEaseToken(e), &ok), e);
    EXPECT_TRUE(ok);
  }
}

TEST(EasingTest, CubicEase) {
  const CubicEase linear{0, 0, 1, 1};
  for (double p : {0.0, 0.1, 0.25, 0.5, 0.9, 1.0}) EXPECT_NEAR(linear.Apply(p), p, 1e-7);
  EXPECT_NEAR(CubicEase({0.42f, 0, 0.58f, 1}).Apply(0.5), 0.5, 1e-6);

  const CubicEase dip{0.5f, -0.5f, 0.5f, 1.5f};
  EXPECT_LT(dip.Apply(0.1), 0.0);
  EXPECT_GT(dip.Apply(0.9), 1.0);
  EXPECT_EQ(dip.Apply(-1), 0.0);
  EXPECT_EQ(dip.Apply(2), 1.0);
  EXPECT_EQ(dip.Apply(kNaN), 0.0);

  // x1 = 2 is used as 1.
  EXPECT_EQ(CubicEase({2, 0.2f, 0.5f, 0.8f}).Apply(0.3), CubicEase({1, 0.2f, 0.5f, 0.8f}).Apply(0.3));
  EXPECT_EQ(CubicEase({0.2f, 0.2f, -4, 0.8f}).Apply(0.3), CubicEase({0.2f, 0.2f, 0, 0.8f}).Apply(0.3));

  // The solver lands on x(t) = p for curves where Newton stalls on a flat x.
  const CubicEase steep{1, 0, 0, 1};
  for (double p = 0.01; p < 1.0; p += 0.07) {
    const double y = steep.Apply(p);
    EXPECT_GE(y, 0.0);
    EXPECT_LE(y, 1.0);
  }
  EXPECT_NEAR(steep.Apply(0.5), 0.5, 1e-6);
}

TEST(EasingTest, CubicVelocity) {
  const CubicEase ease{0.42f, 0, 0.58f, 1};
  EXPECT_EQ(ease.Velocity(0), 0.0);
  EXPECT_EQ(ease.Velocity(1), 0.0);
  EXPECT_EQ(ease.Velocity(kNaN), 0.0);
  for (double p : {0.2, 0.5, 0.8}) {
    const double h = 1e-5;
    EXPECT_NEAR(ease.Velocity(p), (ease.Apply(p + h) - ease.Apply(p - h)) / (2 * h), 1e-3) << p;
  }
  // x'(0.5) vanishes for (1, 0, 0, 1): the slope is capped, with y's sign.
  EXPECT_EQ(CubicEase({1, 0, 0, 1}).Velocity(0.5), 1e6);
  EXPECT_EQ(CubicEase({1, 2, 0, 0}).Velocity(0.5), -1e6);
}

TEST(EasingTest, SpringClampsItsParameters) {
  const Spring zeroDamping{0.5f, 0.0f};
  const Spring minDamping{0.5f, 0.1f};
  const Spring zeroResponse{0.0f, 1.0f};
  const Spring minResponse{0.02f, 1.0f};
  const Spring nanSpring{std::nanf(""), std::nanf("")};
  const Spring lowest{0.02f, 0.1f};
  for (double t : {0.01, 0.1, 0.7}) {
    EXPECT_EQ(zeroDamping.At(t, 1, 0, 0), minDamping.At(t, 1, 0, 0));
    EXPECT_EQ(zeroResponse.At(t, 1, 0, 0), minResponse.At(t, 1, 0, 0));
    EXPECT_EQ(nanSpring.At(t, 1, 0, 0), lowest.At(t, 1, 0, 0));
    EXPECT_EQ(Spring({50, 9}).At(t, 1, 0, 0), Spring({10, 5}).At(t, 1, 0, 0));
  }
  // At 0.02 s (single precision) the angular frequency is 2π / 0.02f.
  const double omega = 314.15927238098624;
  EXPECT_NEAR(minResponse.At(0.01, 1, 0, 0), (1 + omega * 0.01) * std::exp(-omega * 0.01), 1e-12);
}

TEST(EasingTest, SpringMotion) {
  const Spring springs[] = {{0.5f, 0.3f}, {0.4f, 1.0f}, {0.6f, 2.5f}};
  for (const Spring& s : springs) {
    EXPECT_EQ(s.At(0, 3, 7, 50), 3.0);
    EXPECT_EQ(s.At(-1, 3, 7, 50), 3.0);
    EXPECT_EQ(s.VelocityAt(0, 3, 7, 50), 50.0);
    EXPECT_EQ(s.At(0.3, 7, 7, 0), 7.0);
    EXPECT_EQ(s.VelocityAt(0.3, 7, 7, 0), 0.0);
    // Continuous at the start and the velocity is the position's derivative.
    EXPECT_NEAR(s.At(1e-9, 3, 7, 50), 3.0, 1e-6);
    EXPECT_NEAR(s.VelocityAt(1e-9, 3, 7, 50), 50.0, 1e-3);
    for (double t : {0.05, 0.2, 0.6}) {
      const double h = 1e-6;
      const double numeric = (s.At(t + h, 3, 7, 50) - s.At(t - h, 3, 7, 50)) / (2 * h);
      EXPECT_NEAR(s.VelocityAt(t, 3, 7, 50), numeric, 1e-4 * (1 + std::fabs(numeric))) << t;
    }
    EXPECT_NEAR(s.At(30, 3, 7, 50), 7.0, 1e-9);
  }
}

TEST(EasingTest, SpringSettleTime) {
  const Spring springs[] = {{0.5f, 0.3f}, {0.4f, 1.0f}, {0.6f, 2.5f}, {0.3f, 0.9999f}};
  for (const Spring& s : springs) {
    EXPECT_EQ(s.SettleTime(5, 5, 0, 0.01), 0.0);
    for (double tolerance : {0.01, 0.001}) {
      const double settle = s.SettleTime(0, 1, 2, tolerance);
      ASSERT_GT(settle, 0.0);
      ASSERT_LE(settle, 10.0);
      // From the settle time on, the motion stays within the tolerance.
      for (double t = settle; t < settle + 3; t += 0.001) {
        ASSERT_LE(std::fabs(s.At(t, 0, 1, 2) - 1), tolerance) << t;
      }
    }
    EXPECT_DOUBLE_EQ(s.SettleTime(0, 1, 2, 0), s.SettleTime(0, 1, 2, 1e-6));
    EXPECT_DOUBLE_EQ(s.SettleTime(0, 1, 2, -4), s.SettleTime(0, 1, 2, 1e-6));
  }
  // A slow, nearly undamped spring is capped at 10 seconds.
  EXPECT_EQ(Spring({10, 0.1f}).SettleTime(0, 1000, 0, 1e-6), 10.0);
  // Within the tolerance from the start: settled at once.
  EXPECT_EQ(Spring({0.5f, 0.3f}).SettleTime(1.0, 1.005, 0, 0.01), 0.0);
  // A motion that is not a number never yields a NaN duration, which a caller
  // would turn into an undefined end tick.
  for (const Spring& s : {Spring{0.5f, 0.3f}, Spring{0.5f, 1.0f}, Spring{0.5f, 2.0f}}) {
    for (const double settle : {s.SettleTime(kNaN, 1, 0, 0.01), s.SettleTime(0, 1, kNaN, 0.01),
                                s.SettleTime(0, kNaN, 0, 0.01), s.SettleTime(0, 1, 0, kNaN)}) {
      EXPECT_GE(settle, 0.0);
      EXPECT_LE(settle, 10.0);
    }
  }
}

// A critically damped spring that starts within the tolerance of its target
// but is kicked away by its velocity swings out past the tolerance and back:
// it has not settled at once. Only a kick too small to leave the tolerance
// settles at once.
TEST(EasingTest, CriticalSpringKickedFromItsTargetTakesTimeToSettle) {
  const Spring critical{0.4f, 1.0f};
  const double tolerance = 0.01;
  for (const double from : {0.0, 1.005, 0.995}) {
    for (const double velocity : {50.0, -20.0}) {
      double peak = 0;
      for (double t = 0; t < 2; t += 0.001) peak = std::max(peak, std::fabs(critical.At(t, from, 1, velocity) - 1));
      ASSERT_GT(peak, tolerance);
      const double settle = critical.SettleTime(from, 1, velocity, tolerance);
      ASSERT_GT(settle, 0.0) << from << " " << velocity;
      ASSERT_LE(settle, 10.0);
      for (double t = settle; t < settle + 3; t += 0.001) {
        ASSERT_LE(std::fabs(critical.At(t, from, 1, velocity) - 1), tolerance) << from << " " << velocity << " " << t;
      }
    }
  }
  // Envelope peak 1e-4 / (ω·e), far inside the tolerance.
  EXPECT_EQ(critical.SettleTime(1, 1, 1e-4, tolerance), 0.0);
  EXPECT_EQ(critical.SettleTime(1.001, 1, 1e-4, tolerance), 0.0);
}

}  // namespace
}  // namespace zo
