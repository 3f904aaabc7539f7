#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "zo/audio/band_layout.h"
#include "zo/audio/feature_sampling.h"
#include "zo/audio/feature_track.h"

namespace zo::audio {
namespace {

// A consistent track of `rows` rows whose row r holds band bytes (r + 1) x 10
// on the first channel (and 0 on the second), RMS (r + 1) x 20, peak and onset
// rising with r, and a wave that marks each segment.
FeatureTrack Ramp(size_t rows, uint32_t channels) {
  FeatureTrack t;
  t.sampleRate = 48000;
  t.channelCount = channels;
  t.frameCount = rows * 512;
  for (size_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < channels; ++c) {
      for (uint32_t b = 0; b < 64; ++b) t.bands.push_back(c == 0 ? static_cast<uint8_t>((r + 1) * 10) : 0);
      t.rms.push_back(static_cast<uint8_t>((r + 1) * 20 + c));
    }
    t.peaks.push_back(static_cast<uint8_t>(r * 25));
    t.onsets.push_back(static_cast<uint16_t>(r * 6553));
    for (int s = 0; s < 8; ++s) {
      t.wave.push_back(static_cast<int8_t>(-static_cast<int>(r) * 10 - s));
      t.wave.push_back(static_cast<int8_t>(static_cast<int>(r) * 10 + s));
    }
  }
  return t;
}

constexpr double kRow = 512.0 / 48000.0;

TEST(FeatureTrackTest, ValidityAndSize) {
  FeatureTrack t = Ramp(4, 2);
  EXPECT_TRUE(t.Valid());
  EXPECT_EQ(t.ByteSize(), 4u * 149 + sizeof(FeatureTrack));
  EXPECT_LT(t.RowAt(-1.0), 0.0);
  EXPECT_DOUBLE_EQ(t.Duration(), 4 * kRow);
  FeatureTrack broken = t;
  broken.onsets.pop_back();
  EXPECT_FALSE(broken.Valid());
  broken = t;
  broken.beatGrid.beats = {0.5, 0.5};
  EXPECT_FALSE(broken.Valid());
  broken.beatGrid.beats = {0.5, 1.0};
  broken.beatGrid.tempo = std::nan("");
  EXPECT_FALSE(broken.Valid());
}

TEST(BandLayoutTest, EdgesPositionsAndResampling) {
  const BandLayout layout = FeatureBandLayout();
  EXPECT_EQ(layout.EdgeHz(0), 30.0f);
  EXPECT_EQ(layout.EdgeHz(64), 16000.0f);
  EXPECT_EQ(layout.EdgeHz(65), 0.0);
  EXPECT_NEAR(layout.PositionOf(30.0), 0.0, 1e-12);
  EXPECT_NEAR(layout.PositionOf(16000.0), 64.0, 1e-9);
  EXPECT_LT(layout.PositionOf(20.0), 0.0);
  EXPECT_FALSE((BandLayout{0, 30, 100}.Valid()));
  EXPECT_FALSE((BandLayout{4097, 30, 100}.Valid()));
  EXPECT_FALSE((BandLayout{4, 100, 100}.Valid()));

  // Onto itself the levels stay; onto one band covering the whole range they
  // average; onto a range above the source they are 0.
  std::vector<float> source(64);
  for (size_t i = 0; i < 64; ++i) source[i] = static_cast<float>(i) / 63.0f;
  std::vector<float> same(64), one(1), above(2);
  ASSERT_TRUE(ResampleBands(source, layout, layout, same));
  for (size_t i = 0; i < 64; ++i) EXPECT_NEAR(same[i], source[i], 1e-6) << i;
  ASSERT_TRUE(ResampleBands(source, layout, BandLayout{1, 30, 16000}, one));
  EXPECT_NEAR(one[0], 0.5, 1e-6);
  ASSERT_TRUE(ResampleBands(source, layout, BandLayout{2, 17000, 18000}, above));
  EXPECT_EQ(above, (std::vector<float>{0, 0}));
  EXPECT_FALSE(ResampleBands(source, layout, layout, one));
}

TEST(BandLayoutTest, SmoothingPasses) {
  std::vector<float> scratch(5);
  const auto smooth = [&](float amount) {
    std::vector<float> v = {0, 0, 1, 0, 0};
    SmoothBands(v, amount, scratch);
    return v;
  };
  // One pass at 0.4: side weight 0.1.
  const std::vector<float> one = smooth(0.4f);
  EXPECT_NEAR(one[1], 0.1f, 1e-6);
  EXPECT_NEAR(one[2], 0.8f, 1e-6);
  // Three passes at 1 spread the peak two bands out and keep the sum.
  const std::vector<float> three = smooth(1.0f);
  EXPECT_GT(three[0], 0.0f);
  float sum = 0;
  for (float x : three) sum += x;
  EXPECT_NEAR(sum, 1.0f, 1e-5);
  std::vector<float> two = {0, 1};
  SmoothBands(two, 1.0f, scratch);
  EXPECT_EQ(two, (std::vector<float>{0, 1}));
}

TEST(FeatureSamplingTest, BandsInterpolateAndHoldAtTheEnds) {
  const FeatureTrack t = Ramp(4, 2);
  std::vector<float> bands(64);
  ASSERT_TRUE(SampleFeatureBands(t, 1.5 * kRow, bands));
  EXPECT_NEAR(bands[0], (25.0f / 255.0f) / 2.0f, 1e-6);  // rows 1 and 2, mean with a silent channel
  ASSERT_TRUE(SampleFeatureBands(t, -1.0, bands));
  EXPECT_NEAR(bands[63], (10.0f / 255.0f) / 2.0f, 1e-6);
  ASSERT_TRUE(SampleFeatureBands(t, 100.0, bands));
  EXPECT_NEAR(bands[5], (40.0f / 255.0f) / 2.0f, 1e-6);
  std::vector<float> wrong(63);
  EXPECT_FALSE(SampleFeatureBands(t, 0, wrong));
  EXPECT_FALSE(SampleFeatureBands(FeatureTrack{}, 0, bands));
}

TEST(FeatureSamplingTest, WaveSpans) {
  const FeatureTrack t = Ramp(2, 1);
  const double segment = 64.0 / 48000.0;
  std::vector<WaveSpan> spans(3);
  // Inside segment 1 of row 0; across row 0's segment 7 into row 1's segment
  // 0; past the end.
  ASSERT_TRUE(SampleFeatureWave(t, 1.25 * segment, 0.5 * segment, std::span(spans.data(), 1)));
  EXPECT_FLOAT_EQ(spans[0].minimum, -1.0f / 127.0f);
  EXPECT_FLOAT_EQ(spans[0].maximum, 1.0f / 127.0f);
  ASSERT_TRUE(SampleFeatureWave(t, 7.5 * segment, segment, std::span(spans.data(), 1)));
  EXPECT_FLOAT_EQ(spans[0].minimum, -10.0f / 127.0f);
  EXPECT_FLOAT_EQ(spans[0].maximum, 10.0f / 127.0f);
  ASSERT_TRUE(SampleFeatureWave(t, 100.0, segment, spans));
  EXPECT_EQ(spans[2].minimum, 0.0f);
  EXPECT_EQ(spans[2].maximum, 0.0f);
  EXPECT_FALSE(SampleFeatureWave(t, 0, 0, spans));
}

TEST(FeatureSamplingTest, WeightedWindow) {
  const FeatureTrack t = Ramp(20, 1);
  {
    // Exactly on row 3 with no window: row 3 unweighted.
    const FeatureSample s = SampleFeatures(t, {3 * kRow, 0, 0, false, nullptr});
    ASSERT_TRUE(s.valid);
    EXPECT_NEAR(s.bands[0], 40.0f / 255.0f, 1e-6);
    EXPECT_NEAR(s.rms, 80.0f / 255.0f, 1e-6);
    EXPECT_NEAR(s.peak, 75.0f / 255.0f, 1e-6);
    EXPECT_NEAR(s.onset, 3 * 6553 / 65535.0f, 1e-6);
    EXPECT_NEAR(s.low, s.bands[0], 1e-6);
    EXPECT_EQ(s.beat.index, -1);
  }
  {
    // Between rows with no window: nothing contributes.
    const FeatureSample s = SampleFeatures(t, {3.5 * kRow, 0, 0, false, nullptr});
    ASSERT_TRUE(s.valid);
    EXPECT_EQ(s.bands[0], 0.0f);
    EXPECT_EQ(s.rms, 0.0f);
  }
  {
    // A look-behind of 0.1 s spans 9.375 rows: at row 10 + 4.6875 the row 10
    // counts at half its value, and the louder later rows win by weight.
    const double at = (10 + 4.6875) * kRow;
    const FeatureSample s = SampleFeatures(t, {at, 0, 0.1f, true, nullptr});
    // Rows 6..14: weight 1 - (b - r)/H; the largest weight x value is row 14.
    const double b = at / kRow, H = 0.1 / kRow;
    double best = 0;
    for (int r = 6; r <= 14; ++r) best = std::max(best, (1 - (b - r) / H) * (r + 1) * 10 / 255.0);
    EXPECT_NEAR(s.bands[0], best, 1e-5);
    EXPECT_NEAR(s.channelBands[0][0], best, 1e-5);
    EXPECT_NEAR(1 - (b - 10) / H, 0.5, 1e-9);
  }
  EXPECT_FALSE(SampleFeatures(t, {std::nan(""), 0, 0, false, nullptr}).valid);
  EXPECT_FALSE(SampleFeatures(FeatureTrack{}, {0, 0, 0, false, nullptr}).valid);
}

TEST(FeatureSamplingTest, BeatContexts) {
  FeatureBeatGrid grid{120.0, 0.9, {1.0, 1.5, 2.0}};
  struct Case {
    double t;
    bool valid;
    int64_t index;
    double phase, since, until;
  };
  for (const Case& c : {Case{0.75, true, -1, 0.5, 0, 0.25}, Case{1.5, true, 1, 0, 0, 0.5},
                        Case{1.6, true, 1, 0.2, 0.1, 0.4}, Case{2.2, true, 2, 0.4, 0.2, 0.3},
                        Case{-5, true, -1, 0, 0, 6}}) {
    const BeatContext b = BeatContextAt(grid, c.t);
    EXPECT_EQ(b.valid, c.valid) << c.t;
    EXPECT_EQ(b.index, c.index) << c.t;
    EXPECT_NEAR(b.phase, c.phase, 1e-9) << c.t;
    EXPECT_NEAR(b.sinceSeconds, c.since, 1e-9) << c.t;
    EXPECT_NEAR(b.untilSeconds, c.until, 1e-9) << c.t;
  }
  grid.confidence = 0.29;
  EXPECT_FALSE(BeatContextAt(grid, 1.2).valid);
  EXPECT_EQ(BeatContextAt(grid, 1.2).index, -1);
  grid.confidence = 0.9;
  grid.beats = {1.0};
  EXPECT_FALSE(BeatContextAt(grid, 1.2).valid);
}

}  // namespace
}  // namespace zo::audio
