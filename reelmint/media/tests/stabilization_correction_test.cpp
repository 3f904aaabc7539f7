#include "reelmint/media/stabilization_correction.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace rmt::media {
namespace {

struct Path {
  std::vector<float> x;
  std::vector<float> y;
};

constexpr long long kFrame25 = 254'016'000'000LL / 25;

TEST(StabilizationCorrection, InterpolatesBetweenFramesAndHoldsTheEnds) {
  const Path path{{0.0f, 0.1f, -0.2f}, {1.0f, 0.0f, 0.5f}};
  const zo::Rational rate{25, 1};
  const struct {
    long long ticks;
    double strength;
    float dx;
    float dy;
  } rows[] = {
      {0, 1.0, 0.0f, 1.0f},
      {kFrame25 / 2, 1.0, 0.05f, 0.5f},
      {kFrame25 + kFrame25 / 4, 1.0, 0.025f, 0.125f},
      {kFrame25 / 2, 0.5, 0.025f, 0.25f},
      {kFrame25 / 2, 3.0, 0.05f, 0.5f},    // strength clamped to 1
      {100 * kFrame25, 1.0, -0.2f, 0.5f},  // past the last frame: the last sample
      {-kFrame25, 1.0, 0.0f, 1.0f},        // before the first: the first sample
  };
  for (const auto& row : rows) {
    const auto [dx, dy] = SampleStabilizationCorrection(path, rate, row.ticks, row.strength);
    EXPECT_NEAR(dx, row.dx, 1e-6) << row.ticks;
    EXPECT_NEAR(dy, row.dy, 1e-6) << row.ticks;
  }
}

TEST(StabilizationCorrection, GivesNoCorrectionWithoutAUsablePathRateOrStrength) {
  const Path path{{0.3f, 0.3f}, {0.3f, 0.3f}};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    Path path;
    zo::Rational rate;
    double strength;
  } rows[] = {
      {{{0.3f}, {0.3f}}, {25, 1}, 1.0},        // one entry
      {{{0.3f, 0.3f}, {0.3f}}, {25, 1}, 1.0},  // lengths differ
      {path, {0, 1}, 1.0},                     // no rate
      {path, {25, 0}, 1.0},
      {path, {25, 1}, 0.0},  // no strength
      {path, {25, 1}, -1.0},
      {path, {25, 1}, nan},
      {path, {1'000'000'000'000'000LL, 1}, 1.0},  // a frame shorter than a tick
  };
  for (const auto& row : rows) {
    const auto [dx, dy] = SampleStabilizationCorrection(row.path, row.rate, kFrame25, row.strength);
    EXPECT_EQ(dx, 0.0f);
    EXPECT_EQ(dy, 0.0f);
  }
}

}  // namespace
}  // namespace rmt::media
