#include "reelmint/media/follow_camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "reelmint/media/stabilization_path.h"

namespace rmt::media {
namespace {

TEST(FollowCameraTest, NoValidSampleAimsAtTheCentre) {
  std::vector<FollowAimSample> out{{9, 9}};
  BuildFollowAim({}, 0.1, 0.5, out);
  EXPECT_TRUE(out.empty());
  BuildFollowAim({{0.1, 0.2, false}, {0.9, 0.9, false}}, 0.0, 1.0, out);
  ASSERT_EQ(out.size(), 2u);
  for (const auto& a : out) {
    EXPECT_EQ(a.x, 0.5);
    EXPECT_EQ(a.y, 0.5);
  }
}

TEST(FollowCameraTest, GapsHoldAndTheDeadZoneMovesOnlyPastItsEdge) {
  // Leading gap takes the first valid position; the trailing gap holds the last.
  std::vector<FollowInputSample> in{{0, 0, false}, {0.40, 0.5, true}, {0.45, 0.5, true},
                                    {0.35, 0.5, true}, {0.70, 0.5, true}, {0, 0, false}};
  std::vector<FollowAimSample> out;
  BuildFollowAim(in, 0.1, 0.0, out);
  ASSERT_EQ(out.size(), in.size());
  EXPECT_DOUBLE_EQ(out[0].x, 0.40);
  EXPECT_DOUBLE_EQ(out[1].x, 0.40);
  EXPECT_DOUBLE_EQ(out[2].x, 0.40);  // jitter inside the band leaves the aim still
  EXPECT_DOUBLE_EQ(out[3].x, 0.40);
  EXPECT_NEAR(out[4].x, 0.60, 1e-12);  // a jump of 0.3 moves the aim by 0.2
  EXPECT_NEAR(out[5].x, 0.60, 1e-12);
}

TEST(FollowCameraTest, SmoothingAveragesAStep) {
  std::vector<FollowInputSample> in;
  for (int i = 0; i < 200; ++i) in.push_back({i < 100 ? 0.2 : 0.8, 0.5, true});
  std::vector<FollowAimSample> out;
  BuildFollowAim(in, 0.0, 1.0, out);
  EXPECT_NEAR(out[0].x, 0.2, 1e-9);
  EXPECT_NEAR(out[199].x, 0.8, 1e-9);
  EXPECT_GT(out[99].x, 0.2);
  EXPECT_LT(out[99].x, 0.5);
  EXPECT_NEAR(out[99].x + out[100].x, 1.0, 1e-9);  // symmetric weights
}

TEST(FollowCameraTest, FinishKeepsTheWindowInsideTheFrame) {
  struct Case {
    double aim, zoom, offset, expected;
  } cases[] = {
      {0.9, 2.0, 0.0, 0.75}, {0.1, 2.0, 0.0, 0.25}, {0.5, 2.0, 0.5, 0.25},
      {0.6, 2.0, 0.5, 0.35}, {0.9, 0.5, 0.0, 0.5},  {0.3, 4.0, -2.0, 0.425},
  };
  for (const Case& c : cases) {
    const FollowCameraSample s = FinishFollowCamera({c.aim, c.aim}, c.zoom, c.offset, c.offset);
    EXPECT_NEAR(s.x, c.expected, 1e-12) << c.aim << " " << c.zoom << " " << c.offset;
    EXPECT_NEAR(s.y, c.expected, 1e-12);
  }
  const FollowCameraSample nan = FinishFollowCamera({0.9, 0.1}, std::nan(""), 0, 0);
  EXPECT_EQ(nan.x, 0.5);
  EXPECT_EQ(nan.y, 0.5);
}

TEST(StabilizationPathTest, WindowRadiusFollowsSmoothness) {
  StabilizationAbsolutePath ramp;
  for (int i = 0; i < 100; ++i) {
    ramp.x.push_back(static_cast<float>(i));
    ramp.y.push_back(0.0f);
  }
  StabilizationCorrectionPath out;
  // Smoothness 1: R = 31; frame 0 averages frames 0..31, middle frames 63 positions.
  BuildStabilizationCorrectionPath(ramp, 1.0, out);
  EXPECT_FLOAT_EQ(out.x[0], 0.0f - 15.5f);
  EXPECT_FLOAT_EQ(out.x[50], 0.0f);
  EXPECT_FLOAT_EQ(out.x[99], 99.0f - (68.0f + 99.0f) / 2.0f);
  // Smoothness 0.01: 1.3 rounds to R = 1.
  BuildStabilizationCorrectionPath(ramp, 0.01, out);
  EXPECT_FLOAT_EQ(out.x[0], -0.5f);
  EXPECT_FLOAT_EQ(out.x[10], 0.0f);
}

TEST(StabilizationPathTest, DegenerateInputsGiveZeros) {
  StabilizationAbsolutePath two{{1.0f, 3.0f}, {2.0f, 2.0f}};
  StabilizationAbsolutePath uneven{{1.0f, 3.0f}, {2.0f}};
  StabilizationAbsolutePath one{{5.0f}, {5.0f}};
  struct Case {
    const StabilizationAbsolutePath* path;
    double smoothness;
  } cases[] = {{&two, 0.0}, {&two, -1.0}, {&two, std::nan("")}, {&uneven, 1.0}, {&one, 1.0}};
  for (const Case& c : cases) {
    StabilizationCorrectionPath out{{7.0f}, {7.0f}};
    BuildStabilizationCorrectionPath(*c.path, c.smoothness, out);
    ASSERT_EQ(out.x.size(), c.path->x.size());
    ASSERT_EQ(out.y.size(), c.path->x.size());
    for (float v : out.x) EXPECT_EQ(v, 0.0f);
    for (float v : out.y) EXPECT_EQ(v, 0.0f);
  }
  StabilizationCorrectionPath out;
  BuildStabilizationCorrectionPath(two, 5.0, out);  // above 1 counts as 1
  EXPECT_FLOAT_EQ(out.x[0], -1.0f);
  EXPECT_FLOAT_EQ(out.x[1], 1.0f);
}

}  // namespace
}  // namespace rmt::media
