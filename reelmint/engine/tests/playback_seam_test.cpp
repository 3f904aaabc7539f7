#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "reelmint/engine/audio_output_limiter.h"
#include "reelmint/engine/playback_seam.h"

namespace rmt::engine {
namespace {

TEST(PlaybackSeamTest, RequestedRatesBecomeSessionRates) {
  struct Case {
    double requested, played;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case& c : {Case{0.1, 1.0}, Case{nan, 1.0}, Case{-0.2, 1.0}, Case{0.5, 0.5}, Case{-0.25, -0.25},
                        Case{0.999, 0.999}, Case{1.0, 1.0}, Case{2.4, 2.0}, Case{2.5, 3.0}, Case{-3.6, -4.0},
                        Case{50.0, 32.0}, Case{-1e300, -32.0}, Case{std::numeric_limits<double>::infinity(), 1.0}}) {
    EXPECT_EQ(NormalizePlaybackRate(c.requested), c.played) << c.requested;
  }
}

TEST(PlaybackSeamTest, FadesRunFromSilenceToFullOverFiveMilliseconds) {
  EXPECT_EQ(PlaybackSeamFadeFrames(48000), 240);
  EXPECT_EQ(PlaybackSeamFadeFrames(8000), 40);
  EXPECT_EQ(PlaybackSeamFadeFrames(100), 1);
  const int64_t f = 240;
  // Fade-in: the first frame is silent, the ramp rises monotonically to 1.
  EXPECT_EQ(StartFadeInGain(f, f), 0.0f);
  EXPECT_EQ(StartFadeInGain(0, f), 1.0f);
  EXPECT_NEAR(StartFadeInGain(f / 2, f), 0.5f, 1e-6);
  // Fade-out before a loop end: mirrored, reaching near silence on the last frame.
  EXPECT_EQ(LoopFadeOutGain(f, f), 1.0f);
  EXPECT_NEAR(LoopFadeOutGain(f / 2, f), 0.5f, 1e-6);
  EXPECT_LT(LoopFadeOutGain(1, f), 1e-4f);
  EXPECT_EQ(LoopFadeOutGain(-5, f), 0.0f);
  for (int64_t k = 1; k < f; ++k) {
    EXPECT_LE(StartFadeInGain(k + 1, f), StartFadeInGain(k, f));
    EXPECT_LE(LoopFadeOutGain(k - 1, f), LoopFadeOutGain(k, f));
  }
  EXPECT_EQ(LoopFadeOutGain(3, 0), 1.0f);
  EXPECT_EQ(StartFadeInGain(3, 0), 1.0f);
}

TEST(PlaybackSeamTest, GrainWindowIsARaisedCosine) {
  const int64_t length = 480;
  EXPECT_LT(GrainWindowGain(0, length), 1e-4f);
  EXPECT_LT(GrainWindowGain(length - 1, length), 1e-4f);
  EXPECT_NEAR(GrainWindowGain(length / 2, length), 1.0f, 1e-4);
  EXPECT_EQ(GrainWindowGain(-3, length), 0.0f);
  EXPECT_NEAR(GrainWindowGain(0, 1), 1.0f, 1e-6);  // a one-frame grain is its peak
}

TEST(AudioOutputLimiterTest, ClampsAndMarksClippedChannels) {
  struct Case {
    const char* name;
    std::vector<float> samples;  // stereo, interleaved
    std::vector<float> out;
    uint32_t mask;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<Case> cases = {
      {"two full-scale samples do not clip", {1.0f, 0.0f, -1.0f, 0.0f, 0.5f, 0.0f}, {1, 0, -1, 0, 0.5f, 0}, 0},
      {"the third consecutive one does", {1.5f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f}, {1, 0, -1, 0, 1, 0}, 1},
      {"a quieter sample breaks the run", {1, 0, 1, 0, 0.9f, 0, 1, 0, 1, 0}, {1, 0, 1, 0, 0.9f, 0, 1, 0, 1, 0}, 0},
      {"NaN becomes 0 and clips at once", {0.0f, nan}, {0, 0}, 2},
      {"infinity too", {-inf, 0.25f}, {0, 0.25f}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioOutputLimiter limiter;
    std::vector<float> block = c.samples;
    limiter.ProcessBlock(block.data(), static_cast<int64_t>(block.size() / 2), 2);
    EXPECT_EQ(block, c.out);
    EXPECT_EQ(limiter.ClippedChannels(), c.mask);
  }
}

TEST(AudioOutputLimiterTest, RunsSpanBlocksUntilResetAndHighChannelsAreOnlyLimited) {
  AudioOutputLimiter limiter;
  float a[] = {1.0f, 1.0f};
  limiter.ProcessBlock(a, 2, 1);
  limiter.ResetRuns();
  float b[] = {1.0f};
  limiter.ProcessBlock(b, 1, 1);
  EXPECT_EQ(limiter.ClippedChannels(), 0u);  // the reset broke the run
  float c[] = {1.0f, 1.0f};
  limiter.ProcessBlock(c, 2, 1);
  EXPECT_EQ(limiter.ClippedChannels(), 1u);  // 1 + 2 across two blocks
  limiter.ResetRuns();
  EXPECT_EQ(limiter.ClippedChannels(), 1u);  // bits stay

  AudioOutputLimiter wide;
  std::vector<float> frame(9, 0.0f);
  frame[8] = std::numeric_limits<float>::quiet_NaN();
  wide.ProcessBlock(frame.data(), 1, 9);
  EXPECT_EQ(frame[8], 0.0f);
  EXPECT_EQ(wide.ClippedChannels(), 0u);
  wide.ProcessBlock(nullptr, 4, 2);  // nothing to do
}

}  // namespace
}  // namespace rmt::engine
