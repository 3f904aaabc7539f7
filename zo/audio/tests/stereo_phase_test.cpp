#include "zo/audio/stereo_phase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "zo/audio/audio_sample_snapshot.h"

namespace zo::audio {
namespace {

std::vector<float> Stereo(float leftSign, float rightSign) {
  std::vector<float> out;
  for (int i = 0; i < 64; ++i) {
    const float s = std::sin(static_cast<float>(i) * 0.3f);
    out.push_back(leftSign * s);
    out.push_back(rightSign * s);
  }
  return out;
}

TEST(StereoPhase, CorrelationAndMidSide) {
  const auto same = Stereo(1, 1);
  StereoPhaseResult r = AnalyzeStereoPhase(same.data(), 64, 2);
  EXPECT_TRUE(r.valid);
  EXPECT_FLOAT_EQ(r.correlation, 1.0f);
  EXPECT_EQ(r.sideLevel, 0.0f);
  EXPECT_GT(r.midLevel, 0.0f);

  const auto opposite = Stereo(1, -1);
  r = AnalyzeStereoPhase(opposite.data(), 64, 2);
  EXPECT_TRUE(r.valid);
  EXPECT_FLOAT_EQ(r.correlation, -1.0f);
  EXPECT_EQ(r.midLevel, 0.0f);

  // One silent side: no correlation can be formed, but the levels still can.
  const auto leftOnly = Stereo(1, 0);
  r = AnalyzeStereoPhase(leftOnly.data(), 64, 2);
  EXPECT_TRUE(r.valid);
  EXPECT_EQ(r.correlation, 0.0f);
  EXPECT_FLOAT_EQ(r.midLevel, r.sideLevel);
}

TEST(StereoPhase, InvalidInputsAndSkippedFrames) {
  const std::vector<float> zeros(128, 0.0f);
  EXPECT_FALSE(AnalyzeStereoPhase(zeros.data(), 64, 2).valid);
  EXPECT_FALSE(AnalyzeStereoPhase(nullptr, 64, 2).valid);
  EXPECT_FALSE(AnalyzeStereoPhase(zeros.data(), 0, 2).valid);
  EXPECT_FALSE(AnalyzeStereoPhase(zeros.data(), 64, 0).valid);

  // The non-finite frame is skipped but counts in the RMS divisor; the third
  // channel is ignored.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float frames[] = {1.0f, 1.0f, 9.0f, nan, 1.0f, 9.0f};
  const StereoPhaseResult r = AnalyzeStereoPhase(frames, 2, 3);
  EXPECT_TRUE(r.valid);
  EXPECT_FLOAT_EQ(r.correlation, 1.0f);
  EXPECT_FLOAT_EQ(r.midLevel, std::sqrt(0.5f));
}

TEST(StereoPhase, WindowForm) {
  AudioSampleSnapshot snapshot;
  const float mono[] = {0.5f, -0.25f, 0.1f};
  ASSERT_TRUE(snapshot.PublishInterleaved(mono, 3, 1));
  AudioSampleWindow window;
  ASSERT_TRUE(snapshot.ReadLatest(window));
  const StereoPhaseResult r = AnalyzeStereoPhase(window);
  EXPECT_TRUE(r.valid);
  EXPECT_FLOAT_EQ(r.correlation, 1.0f);
  EXPECT_EQ(r.sideLevel, 0.0f);

  window.sequence = 0;
  EXPECT_FALSE(AnalyzeStereoPhase(window).valid);
  window.sequence = 1;
  window.channels = 3;
  EXPECT_FALSE(AnalyzeStereoPhase(window).valid);
}

}  // namespace
}  // namespace zo::audio
