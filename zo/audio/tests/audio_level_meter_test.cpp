#include "zo/audio/audio_level_meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "zo/audio/meter_ballistics.h"

namespace zo::audio {
namespace {

TEST(AudioLevelMeter, KeepsTheHighestPeakUntilTaken) {
  AudioLevelMeter meter;
  meter.Reset(2);
  const float a[] = {0.5f, -0.25f, -0.1f, 0.2f};
  const float b[] = {0.3f, 0.1f, -0.2f, -0.4f};
  meter.PublishInterleaved(a, 2);
  meter.PublishInterleaved(b, 2);
  AudioLevels levels = meter.Take();
  EXPECT_EQ(levels.channels, 2);
  EXPECT_FLOAT_EQ(levels.peaks[0], 0.5f);
  EXPECT_FLOAT_EQ(levels.peaks[1], 0.4f);
  levels = meter.Take();
  EXPECT_EQ(levels.peaks[0], 0.0f);
  EXPECT_EQ(levels.peaks[1], 0.0f);
}

TEST(AudioLevelMeter, PlanarNanAndDisabledInput) {
  AudioLevelMeter meter;
  meter.Reset(3);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float left[] = {nan, -0.7f, nan};
  const float right[] = {0.1f, nan, 0.05f};
  const float* planes[] = {left, nullptr, right};
  meter.PublishPlanar(planes, 3);
  const AudioLevels levels = meter.Take();
  EXPECT_FLOAT_EQ(levels.peaks[0], 0.7f);
  EXPECT_EQ(levels.peaks[1], 0.0f);
  EXPECT_FLOAT_EQ(levels.peaks[2], 0.1f);
  EXPECT_EQ(levels.peaks[3], 0.0f);

  meter.Reset(0);
  const float loud[] = {1.0f};
  meter.PublishInterleaved(loud, 1);
  EXPECT_EQ(meter.Take().channels, 0);
  meter.Reset(40);
  EXPECT_EQ(meter.Take().channels, kAudioLevelMaxChannels);
}

// Peaks published on one thread while another takes are neither lost nor
// reported twice: every block's peak is seen by exactly one take.
TEST(AudioLevelMeter, EveryPeakReachesExactlyOneTake) {
  AudioLevelMeter meter;
  meter.Reset(1);
  constexpr int kBlocks = 20000;
  std::atomic<bool> done{false};
  std::thread audio([&] {
    for (int i = 1; i <= kBlocks; ++i) {
      const float sample = static_cast<float>(i);
      meter.PublishInterleaved(&sample, 1);
    }
    done.store(true);
  });
  // Blocks rise steadily, so each take returns the last block published before
  // it; the maxima must be strictly increasing and end with the last block.
  float last = 0.0f;
  bool increasing = true;
  for (;;) {
    const bool finished = done.load();
    const float peak = meter.Take().peaks[0];
    if (peak != 0.0f) {
      increasing = increasing && peak > last;
      last = peak;
    }
    if (finished) break;
  }
  audio.join();
  last = std::max(last, meter.Take().peaks[0]);
  EXPECT_TRUE(increasing);
  EXPECT_EQ(last, static_cast<float>(kBlocks));
}

TEST(MeterChannelState, FallsWithTheMeterBallistics) {
  const MeterBallistics ballistics{36.0f, 12.0f, 1.5};
  MeterChannelState state{1.0f, 1.0f, 1.0};
  EXPECT_TRUE(state.Advance(0.5, ballistics, 60));
  EXPECT_NEAR(state.level, std::pow(10.0f, -18.0f / 20.0f), 1e-6);
  EXPECT_EQ(state.peak, 1.0f) << "held";
  EXPECT_DOUBLE_EQ(state.hold, 0.5);

  // The hold runs out half-way through the next step; the peak falls for the rest.
  EXPECT_TRUE(state.Advance(1.0, ballistics, 60));
  EXPECT_DOUBLE_EQ(state.hold, 0.0);
  EXPECT_NEAR(state.peak, std::pow(10.0f, -6.0f / 20.0f), 1e-6);
  EXPECT_NEAR(state.level, std::pow(10.0f, -54.0f / 20.0f), 1e-6);
}

TEST(MeterChannelState, FloorOverloadAndInvalidSteps) {
  const MeterBallistics ballistics{36.0f, 12.0f, 1.5};
  MeterChannelState quiet{0.0005f, 0.0f, 0.0};
  EXPECT_TRUE(quiet.Advance(0.01, ballistics, 60));
  EXPECT_EQ(quiet.level, 0.0f);

  MeterChannelState hot{4.0f, 4.0f, 0.0};
  hot.Advance(1.0 / 36.0, ballistics, 60);  // 1 dB below full scale at most
  EXPECT_LE(hot.level, 1.0f);
  EXPECT_NEAR(hot.level, std::pow(10.0f, -1.0f / 20.0f), 1e-5);
  EXPECT_LE(hot.peak, 1.0f);
  EXPECT_GE(hot.peak, hot.level);

  for (double step : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    MeterChannelState state{0.5f, 0.8f, 0.0};
    EXPECT_FALSE(state.Advance(step, ballistics, 60)) << step;
    EXPECT_EQ(state.level, 0.5f);
    EXPECT_EQ(state.peak, 0.8f);
  }
}

}  // namespace
}  // namespace zo::audio
