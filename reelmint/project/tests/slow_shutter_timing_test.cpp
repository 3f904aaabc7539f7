#include "reelmint/project/slow_shutter_timing.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace rmt::project {
namespace {

constexpr long long F = 1000;  // one source frame in ticks

std::vector<long long> Collect(long long time, long long duration, long long first, long long last, int count,
                               bool hold, int capacity = 16) {
  long long out[16] = {};
  const int n = CollectSlowShutterSampleTimes(time, duration, first, last, count, hold, out, capacity);
  return std::vector<long long>(out, out + n);
}

TEST(SlowShutterTimingTest, FrameCount) {
  struct Case {
    int shutter;
    double fps;
    int expected;
  };
  const Case cases[] = {
      {2, 30, 4},    // 3.75 rounds up
      {0, 24, 1},    // 0.8 rounds to 1
      {5, 60, 16},   // capped
      {-3, 0.5, 1},  // index 0 at 30 fps
      {9, 30, 16},   // index 5
      {3, 30, 8},    // 7.5 rounds half away from zero
      {1, std::numeric_limits<double>::quiet_NaN(), 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SlowShutterFrameCount(c.shutter, c.fps), c.expected) << c.shutter << " " << c.fps;
}

TEST(SlowShutterTimingTest, RollWindowEndsAtTheFrameAndClampsAtTheStart) {
  EXPECT_EQ(Collect(10 * F, F, 0, 100 * F, 4, false), (std::vector<long long>{7 * F, 8 * F, 9 * F, 10 * F}));
  EXPECT_EQ(Collect(1 * F, F, 0, 100 * F, 4, false), (std::vector<long long>{0, 1 * F}));
  // The end of the source bounds the window too.
  EXPECT_EQ(Collect(10 * F, F, 9 * F, 9 * F + 500, 4, false), (std::vector<long long>{9 * F, 9 * F + 500}));
}

TEST(SlowShutterTimingTest, HoldGivesOneBlockTheSameSamples) {
  const std::vector<long long> block{4 * F, 5 * F, 6 * F, 7 * F};
  for (long long t : {4 * F, 5 * F + 10, 7 * F + F - 1})
    EXPECT_EQ(Collect(t, F, 0, 100 * F, 4, true), block) << t;
  EXPECT_EQ(Collect(8 * F, F, 0, 100 * F, 4, true).front(), 8 * F);
}

TEST(SlowShutterTimingTest, GuardedInputs) {
  EXPECT_EQ(Collect(5 * F, 0, 0, 100 * F, 4, false), (std::vector<long long>{5 * F}));
  EXPECT_EQ(Collect(5 * F, F, 0, 100 * F, 1, false), (std::vector<long long>{5 * F}));
  EXPECT_EQ(Collect(-5, F, 0, 100 * F, 1, false), (std::vector<long long>{0}));
  EXPECT_EQ(Collect(500 * F, 0, 0, 100 * F, 4, false), (std::vector<long long>{100 * F}));
  EXPECT_EQ(Collect(20 * F, F, 0, 100 * F, 8, false, 3).size(), 3u);
  long long out[1];
  EXPECT_EQ(CollectSlowShutterSampleTimes(5 * F, F, 0, 100 * F, 4, false, nullptr, 16), 0);
  EXPECT_EQ(CollectSlowShutterSampleTimes(5 * F, F, 0, 100 * F, 4, false, out, 0), 0);
  // Times near the ends of the tick range do not wrap.
  const long long big = std::numeric_limits<long long>::max();
  EXPECT_EQ(Collect(big - 1, big / 2, 0, big, 4, false).back(), big - 1);
}

}  // namespace
}  // namespace rmt::project
