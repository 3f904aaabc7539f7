#include "reelmint/project/time_effect_timing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "zo/core/curve.h"
#include "zo/core/tick_time.h"

namespace rmt::project {
namespace {

constexpr long long S = zo::kTicksPerSecond;

TEST(TimeEffectTimingTest, StepRateHoldFrames) {
  struct Case {
    double fps, rate;
    int expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {30, 8, 4}, {24, 8, 3}, {25, 8, 3}, {0, 8, 3}, {30, 45, 1}, {30, 0.5, 30},
      {nan, 8, 3},  // no frame rate: 24
      {30, nan, 30},  // no rate: 1
      {inf, 8, std::numeric_limits<int>::max()},
      {30, inf, 1},
      {nan, nan, 24},
  };
  for (const Case& k : cases) EXPECT_EQ(StepRateHoldFrames(k.fps, k.rate), k.expected) << k.fps << " " << k.rate;
}

TEST(TimeEffectTimingTest, StepRateSnapsToTheStartOfItsHold) {
  const long long frame = 1000;
  EXPECT_EQ(StepRateHeldTime(0, frame, 3), 0);
  EXPECT_EQ(StepRateHeldTime(2999, frame, 3), 0);
  EXPECT_EQ(StepRateHeldTime(4500, frame, 3), 3000);
  EXPECT_EQ(StepRateHeldTime(-50, frame, 3), 0);
  EXPECT_EQ(StepRateHeldTime(4500, frame, 1), 4500);
  EXPECT_EQ(StepRateHeldTime(4500, 0, 3), 4500);
  EXPECT_EQ(StepRateHeldTime(std::numeric_limits<long long>::max(), 1, 2),
            std::numeric_limits<long long>::max() - 1);
}

TEST(TimeEffectTimingTest, FrameHoldPicksTheKeyBeforeOrAfter) {
  zo::Curve holds;
  holds.SetKey(1 * S, 0, zo::Interpolation::Hold);
  holds.SetKey(3 * S, 0, zo::Interpolation::Hold);
  const long long d = 5 * S;
  EXPECT_EQ(FrameHoldHeldTime(S / 2, d, false, holds), 0);
  EXPECT_EQ(FrameHoldHeldTime(S / 2, d, true, holds), S);
  EXPECT_EQ(FrameHoldHeldTime(2 * S, d, false, holds), S);
  EXPECT_EQ(FrameHoldHeldTime(2 * S, d, true, holds), 3 * S);
  EXPECT_EQ(FrameHoldHeldTime(3 * S, d, false, holds), 3 * S);
  EXPECT_EQ(FrameHoldHeldTime(3 * S, d, true, holds), 3 * S);
  EXPECT_EQ(FrameHoldHeldTime(4 * S, d, false, holds), 3 * S);
  EXPECT_EQ(FrameHoldHeldTime(4 * S, d, true, holds), d - 1);
  EXPECT_EQ(FrameHoldHeldTime(-S, d, true, holds), S);  // negative counts as 0

  holds.SetKey(7 * S, 0, zo::Interpolation::Hold);  // beyond the clip: held inside
  EXPECT_EQ(FrameHoldHeldTime(8 * S, d, false, holds), d - 1);
  EXPECT_EQ(FrameHoldHeldTime(4 * S, d, true, holds), d - 1);

  const zo::Curve none;
  EXPECT_EQ(FrameHoldHeldTime(2 * S, d, false, none), 0);
  EXPECT_EQ(FrameHoldHeldTime(2 * S, d, true, none), d - 1);
  EXPECT_EQ(FrameHoldHeldTime(2 * S, 0, true, none), 0);
}

}  // namespace
}  // namespace rmt::project
