#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "reelmint/engine/visualization_input.h"
#include "reelmint/project/gradient.h"
#include "zo/audio/feature_track.h"

namespace rmt::engine {
namespace {

using rmt::gfx::VisualizationInput;
using rmt::gfx::VisualizationRamp;
using rmt::project::VisualizationSettings;
using rmt::project::VisualizationStyle;

constexpr double kRow = 512.0 / 48000.0;

// Mono track of `rows` rows; row r has every band byte and the RMS byte at
// (r % 200) + 10 and a 120 bpm grid from 0.5 s on.
zo::audio::FeatureTrack MakeTrack(size_t rows) {
  zo::audio::FeatureTrack t;
  t.sampleRate = 48000;
  t.channelCount = 1;
  t.bandReference = 1.0f;
  t.bandPeak = 1.0f;
  for (size_t r = 0; r < rows; ++r) {
    const auto v = static_cast<uint8_t>(r % 200 + 10);
    t.bands.insert(t.bands.end(), 64, v);
    t.rms.push_back(v);
    t.peaks.push_back(v);
    t.onsets.push_back(0);
    t.wave.insert(t.wave.end(), 16, 0);
  }
  t.beatGrid.tempo = 120;
  t.beatGrid.confidence = 1;
  for (int j = 0; j < 20; ++j) t.beatGrid.beats.push_back(0.5 + 0.5 * j);
  return t;
}

// Settings that pass the 64 feature bands through unchanged.
VisualizationSettings PlainSettings() {
  VisualizationSettings s;
  s.bands = 64;
  s.lowFrequency = 30;
  s.highFrequency = 16000;
  s.smoothing = 0;
  s.attack = 0.001;
  s.release = 0.001;
  return s;
}

VisualizationInput Build(const zo::audio::FeatureTrack* track, const VisualizationSettings& settings,
                         double audioSeconds, double animationSeconds = 0, int32_t waveSpans = 0) {
  VisualizationSampleRequest request;
  request.settings = settings;
  request.audioSeconds = audioSeconds;
  request.animationSeconds = animationSeconds;
  request.waveSpans = waveSpans;
  return BuildVisualizationInput(track, request, VisualizationRamp::Neutral());
}

TEST(VisualizationInputTest, RampBaking) {
  const VisualizationRamp neutral = BakeVisualizationRamp(rmt::project::Gradient{}, 0);
  EXPECT_FLOAT_EQ(neutral.entries[255][0], 1.0f);
  EXPECT_FLOAT_EQ(neutral.entries[255][1], 0.85f);
  EXPECT_FLOAT_EQ(neutral.entries[255][2], 0.65f);
  EXPECT_FLOAT_EQ(neutral.entries[0][2], 1.0f);

  rmt::project::Gradient gradient;
  gradient.space = zo::color::GradientSpace::Srgb;
  rmt::project::GradientColorStop black, white;
  black.id = 1;
  white.id = 2;
  white.offset = zo::Curve{100.0, {}};
  white.red = white.green = white.blue = zo::Curve{1.0, {}};
  gradient.colorStops = {black, white};
  const VisualizationRamp ramp = BakeVisualizationRamp(gradient, 0);
  EXPECT_NEAR(ramp.entries[0][0], 0.0f, 1e-6);
  EXPECT_NEAR(ramp.entries[51][1], 0.2f, 1e-6);
  EXPECT_NEAR(ramp.entries[255][2], 1.0f, 1e-6);
  EXPECT_NEAR(ramp.entries[128][3], 1.0f, 1e-6);
}

TEST(VisualizationInputTest, BandsLevelsAndNorm) {
  zo::audio::FeatureTrack track = MakeTrack(100);
  VisualizationSettings settings = PlainSettings();
  settings.sensitivity = 2;
  // Row 30 holds 40/255; the norm (band reference 1) leaves the gain at 2.
  VisualizationInput in = Build(&track, settings, 30 * kRow);
  EXPECT_FALSE(in.resting);
  ASSERT_EQ(in.bands.size(), 64u);
  EXPECT_NEAR(in.bands[10], 80.0 / 255.0, 1e-5);
  EXPECT_NEAR(in.level, 80.0 / 255.0, 1e-5);
  EXPECT_NEAR(in.loudness, 80.0 / 255.0, 1e-5);
  EXPECT_NEAR(in.mid, 80.0 / 255.0, 1e-5);
  EXPECT_TRUE(in.peakBands.empty());
  EXPECT_TRUE(in.history.empty());
  EXPECT_TRUE(in.wave.empty());
  // A quiet track (both statistics at most 0.05) uses a norm of 1, not its own.
  track.bandReference = 0.04f;
  track.bandPeak = 0.05f;
  in = Build(&track, settings, 30 * kRow);
  EXPECT_NEAR(in.bands[10], 80.0 / 255.0, 1e-5);
  // A louder reference scales down: 0.5 doubles the gain again.
  track.bandReference = 0.5f;
  in = Build(&track, settings, 30 * kRow);
  EXPECT_NEAR(in.level, 160.0 / 255.0, 1e-5);

  // Band counts are held to 1..512.
  for (auto [asked, got] : {std::pair{0, 1u}, std::pair{1000, 512u}}) {
    VisualizationSettings s = PlainSettings();
    s.bands = asked;
    EXPECT_EQ(Build(&track, s, 0).bands.size(), got);
    EXPECT_EQ(Build(nullptr, s, 0).bands.size(), got);
  }
}

TEST(VisualizationInputTest, TimeSmoothingWeighsEarlierSamples) {
  const zo::audio::FeatureTrack track = MakeTrack(100);
  VisualizationSettings settings = PlainSettings();
  const double t = 60 * kRow;  // the smoothing step is exactly 4 rows
  const auto expected = [&](double seconds) {
    const int n = std::clamp(static_cast<int>(std::ceil(seconds * 3 / (4 * kRow))), 1, 12);
    double sum = 0, weights = 0;
    for (int i = 0; i < n; ++i) {
      const double w = std::exp(-i * 4 * kRow / seconds);
      sum += w * (60 - 4 * i + 10) / 255.0;
      weights += w;
    }
    return sum / weights;
  };
  struct Case {
    double seconds;
    double value;
  };
  for (const Case& c : {Case{0.0005, 70.0 / 255.0}, Case{0.01, 70.0 / 255.0}, Case{1.0, expected(1.0)},
                        Case{0.1, expected(0.1)}}) {
    settings.timeSmoothing = c.seconds;
    EXPECT_NEAR(Build(&track, settings, t).bands[3], c.value, 1e-5) << c.seconds;
  }

  // Frequency blend mixes in the sample 0.08 s (7.5 rows) earlier; with
  // windows of 0.001 s only rows exactly on the time count, so a time on a row
  // blends with nothing there.
  settings.timeSmoothing = 0;
  settings.frequencyBlend = 0.5;
  settings.attack = settings.release = 0.01;  // a row either side
  const double at = 60 * kRow;
  const double earlier = (at - 0.08) / kRow;  // 52.5: rows 52 and 53 at their weights
  const double h = 0.01 / kRow;
  const double e = std::max((1 - (earlier - 52) / h) * 62, (1 - (53 - earlier) / h) * 63) / 255.0;
  EXPECT_NEAR(Build(&track, settings, at).bands[0], 70.0 / 255.0 + (e - 70.0 / 255.0) * 0.5, 1e-5);
}

TEST(VisualizationInputTest, BeatsCountedInCooldownStrides) {
  const zo::audio::FeatureTrack track = MakeTrack(600);  // 6.4 s
  VisualizationSettings settings = PlainSettings();
  struct Case {
    double cooldown, t;
    int64_t index;
    double since, phase, until;
    std::vector<int64_t> recent;
    std::vector<float> ages;
  };
  // Beats at 0.5 + 0.5 j: 5.1 s is 0.1 s after beat 9.
  for (const Case& c :
       {Case{0, 5.1, 9, 0.1, 0.2, 0.4, {9, 8, 7, 6}, {0.1f, 0.6f, 1.1f, 1.6f}},
        Case{1.2, 5.1, 9, 0.1, 0.2, 1.4, {9, 6, 3, 0}, {0.1f, 1.6f, 3.1f, 4.6f}},
        Case{1.2, 5.6, 9, 0.6, 1.2, 0.9, {9, 6, 3, 0}, {0.6f, 2.1f, 3.6f, 5.1f}},
        Case{0, 1.6, 2, 0.1, 0.2, 0.4, {2, 1, 0}, {0.1f, 0.6f, 1.1f}}}) {
    SCOPED_TRACE(c.t);
    settings.beatCooldown = c.cooldown;
    const VisualizationInput in = Build(&track, settings, c.t);
    EXPECT_TRUE(in.beat);
    EXPECT_DOUBLE_EQ(in.beatPeriod, 0.5);
    EXPECT_EQ(in.beatIndex, c.index);
    EXPECT_NEAR(in.sinceBeat, c.since, 1e-9);
    EXPECT_NEAR(in.beatPhase, c.phase, 1e-9);
    EXPECT_NEAR(in.untilBeat, c.until, 1e-9);
    EXPECT_EQ(in.recentBeatIndices, c.recent);
    ASSERT_EQ(in.recentBeatAges.size(), c.ages.size());
    for (size_t i = 0; i < c.ages.size(); ++i) EXPECT_NEAR(in.recentBeatAges[i], c.ages[i], 1e-5);
  }
  // Before the first beat nothing is counted.
  const VisualizationInput before = Build(&track, settings, 0.2);
  EXPECT_FALSE(before.beat);
  EXPECT_EQ(before.beatIndex, -1);
  EXPECT_TRUE(before.recentBeatIndices.empty());
  // A grid given by the caller replaces the track's (and its period).
  zo::audio::FeatureBeatGrid grid{60, 1, {0.0, 1.0, 2.0, 3.0}};
  VisualizationSampleRequest request;
  request.settings = settings;
  request.audioSeconds = 2.25;
  request.beatGrid = &grid;
  const VisualizationInput own = BuildVisualizationInput(&track, request, VisualizationRamp::Neutral());
  EXPECT_EQ(own.beatIndex, 2);
  EXPECT_DOUBLE_EQ(own.beatPeriod, 1.0);
  EXPECT_NEAR(own.beatPhase, 0.25, 1e-9);
}

TEST(VisualizationInputTest, HistoryPeaksChannelsAndWave) {
  zo::audio::FeatureTrack track = MakeTrack(400);
  VisualizationSettings settings = PlainSettings();
  settings.style = VisualizationStyle{5};  // terrain: history rows
  settings.depth = 4;
  settings.peakHold = true;
  settings.peakFall = 0.1;
  const VisualizationInput in = Build(&track, settings, 190.25 * kRow);
  ASSERT_EQ(in.history.size(), 4u * 64);
  // Row i samples 0.4 s x i back (37.5 rows each), interpolated.
  for (int i = 0; i < 4; ++i) {
    const double p = 190.25 - i * 37.5;
    EXPECT_NEAR(in.history[static_cast<size_t>(i) * 64 + 7], (std::floor(p) + 10 + (p - std::floor(p))) / 255.0,
                1e-5)
        << i;
  }
  // Peak hold looks back 0.1 s (9.375 rows) only; the ramp rises, so the
  // row just before the time wins at its weight.
  ASSERT_EQ(in.peakBands.size(), 64u);
  EXPECT_NEAR(in.peakBands[0], (1 - 0.25 / 9.375) * 200.0 / 255.0, 1e-5);

  // Per-channel bands need two channels, "Left and Right" and a style that
  // draws them.
  settings = PlainSettings();
  settings.channels = 1;
  EXPECT_TRUE(Build(&track, settings, 0).leftBands.empty());  // a mono track
  EXPECT_EQ(Build(nullptr, settings, 0).leftBands.size(), 64u);

  // Scroll: 10,000 spans asked, 4096 given, playhead at 0.5 x 4095 rounded up.
  settings.style = VisualizationStyle{2};
  for (const zo::audio::FeatureTrack* t : {static_cast<const zo::audio::FeatureTrack*>(&track),
                                           static_cast<const zo::audio::FeatureTrack*>(nullptr)}) {
    const VisualizationInput scroll = Build(t, settings, 1.0, 0, 10000);
    EXPECT_EQ(scroll.wave.size(), 4096u);
    EXPECT_EQ(scroll.wavePlayhead, 2048);
  }
  track.wave.assign(track.wave.size(), 100);
  settings.sensitivity = 2;
  const VisualizationInput loud = Build(&track, settings, 1.0, 0, 8);
  EXPECT_EQ(loud.wavePlayhead, 4);  // 3.5 rounds away from zero
  EXPECT_FLOAT_EQ(loud.wave[4].maximum, 1.0f);  // 2 x 100/127 clamped
  EXPECT_FLOAT_EQ(loud.wave[0].maximum, 0.0f);  // 2 s before the track starts
}

TEST(VisualizationInputTest, RestingAnimation) {
  VisualizationSettings settings;
  settings.speed = 0;
  const VisualizationInput a = Build(nullptr, settings, 0, 1.0);
  const VisualizationInput b = Build(nullptr, settings, 0, 7.5);
  EXPECT_TRUE(a.resting);
  EXPECT_EQ(a.bands, b.bands);
  EXPECT_EQ(a.bands.size(), 48u);
  EXPECT_DOUBLE_EQ(a.animationSeconds, 1.0);
  EXPECT_EQ(a.onset, 0.0f);
  EXPECT_EQ(a.beatIndex, -1);
  EXPECT_DOUBLE_EQ(a.beatPeriod, 0.5);

  // One band at time 0: sway 0, swell 0.6 + 0.4 sin 1.1, tilt 1, and the
  // three waves at their midpoints.
  settings.bands = 1;
  const VisualizationInput one = Build(nullptr, settings, 0, 0);
  const double band = (0.6 + 0.4 * std::sin(1.1)) * 0.46 * (0.24 + 0.21 + 0.1 + 0.07);
  ASSERT_EQ(one.bands.size(), 1u);
  EXPECT_NEAR(one.bands[0], band, 1e-6);
  EXPECT_NEAR(one.low, band * 1.15, 1e-6);
  EXPECT_NEAR(one.level, band * 1.25, 1e-6);
  EXPECT_NEAR(one.loudness, band * 1.25 * 1.4, 1e-6);
  EXPECT_EQ(one.mid, 0.0f);
  EXPECT_EQ(one.high, 0.0f);

  // An empty track rests too; peak hold is at least the bands.
  settings = VisualizationSettings{};
  settings.peakHold = true;
  zo::audio::FeatureTrack empty;
  empty.sampleRate = 48000;
  empty.channelCount = 1;
  const VisualizationInput rest = Build(&empty, settings, 0, 3.0);
  EXPECT_TRUE(rest.resting);
  ASSERT_EQ(rest.peakBands.size(), rest.bands.size());
  for (size_t i = 0; i < rest.bands.size(); ++i) EXPECT_GE(rest.peakBands[i], rest.bands[i]);
}

}  // namespace
}  // namespace rmt::engine
