#include "zo/audio/peak_pyramid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace zo::audio {
namespace {

std::vector<float> Noise(uint64_t samples, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  std::vector<float> s(samples);
  for (float& v : s) v = dist(rng);
  return s;
}

// The bin straight from the samples, for comparison.
PeakBin Reference(const std::vector<float>& s, uint32_t channels, uint64_t first, uint64_t last, uint32_t c) {
  PeakBin bin{std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 0};
  double sum = 0;
  for (uint64_t f = first; f < last; ++f) {
    float v = s[f * channels + c];
    if (!std::isfinite(v)) v = 0;
    bin.min = std::min(bin.min, v);
    bin.max = std::max(bin.max, v);
    sum += double{v} * v;
  }
  bin.rms = static_cast<float>(std::sqrt(sum / static_cast<double>(last - first)));
  return bin;
}

void ExpectMatchesSamples(const PeakPyramid& p, const std::vector<float>& s) {
  for (std::size_t l = 0; l < p.levels.size(); ++l) {
    const uint64_t stride = p.levels[l].framesPerBin;
    ASSERT_EQ(p.BinCount(l), (p.frameCount + stride - 1) / stride);
    for (uint64_t b = 0; b < p.BinCount(l); ++b) {
      for (uint32_t c = 0; c < p.channels; ++c) {
        const PeakBin want = Reference(s, p.channels, b * stride, std::min(p.frameCount, (b + 1) * stride), c);
        const PeakBin* got = p.At(l, b, c);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->min, want.min) << "level " << l << " bin " << b << " channel " << c;
        EXPECT_EQ(got->max, want.max);
        EXPECT_NEAR(got->rms, want.rms, 1e-6f);
      }
    }
  }
}

TEST(PeakPyramid, DefaultStridesOverAMillionFrames) {
  const std::vector<float> s = Noise(1000000, 1);
  const PeakPyramid p = BuildPeakPyramid(s.data(), 1000000, 48000, 1, kDefaultPeakStrides);
  ASSERT_EQ(p.levels.size(), 3u);
  EXPECT_EQ(p.BinCount(0), 3907u);
  EXPECT_EQ(p.BinCount(1), 245u);
  EXPECT_EQ(p.BinCount(2), 16u);
  EXPECT_TRUE(p.complete);
  EXPECT_TRUE(ValidPyramid(p));
}

// Every channel count goes through the right path (lanes for 1, 2, 4, 8;
// per frame otherwise), and the chained and accumulated builds agree.
TEST(PeakPyramid, BinsMatchTheSamplesForAnyChannelCount) {
  for (uint32_t channels : {1u, 2u, 3u, 4u, 5u, 8u, 9u}) {
    SCOPED_TRACE(channels);
    const uint64_t frames = 5000 + channels;  // the last bins are partial
    const std::vector<float> s = Noise(frames * channels, channels);
    const std::array<uint32_t, 3> chain = {16, 64, 1024};
    const PeakPyramid chained = BuildPeakPyramid(s.data(), frames, 44100, channels, chain);
    ExpectMatchesSamples(chained, s);
    PeakAccumulator accumulator(44100, channels, chain);
    // Odd block sizes so that blocks end inside bins.
    for (uint64_t done = 0; done < frames;) {
      const uint64_t n = std::min<uint64_t>(37 + done % 91, frames - done);
      accumulator.AppendInterleaved(s.data() + done * channels, n);
      done += n;
    }
    const PeakPyramid accumulated = accumulator.Snapshot(true);
    ExpectMatchesSamples(accumulated, s);
  }
}

TEST(PeakPyramid, StridesThatAreNotAChain) {
  const std::vector<float> s = Noise(10000, 3);
  const std::array<uint32_t, 2> not_chain = {256, 1000};
  const PeakPyramid p = BuildPeakPyramid(s.data(), 10000, 48000, 1, not_chain);
  ASSERT_EQ(p.levels.size(), 2u);
  EXPECT_EQ(p.BinCount(1), 10u);
  ExpectMatchesSamples(p, s);

  const std::array<uint32_t, 2> decreasing = {4096, 256};
  PeakAccumulator accumulator(48000, 1, decreasing);
  EXPECT_EQ(accumulator.Snapshot(false).levels.size(), 1u);
  EXPECT_EQ(accumulator.Snapshot(false).levels[0].framesPerBin, 4096u);

  const std::array<uint32_t, 2> zeros = {0, 0};
  const PeakPyramid ones = BuildPeakPyramid(s.data(), 3, 0, 0, zeros);
  ASSERT_EQ(ones.levels.size(), 1u);
  EXPECT_EQ(ones.levels[0].framesPerBin, 1u);
  EXPECT_EQ(ones.sampleRate, 1u);
  EXPECT_EQ(ones.channels, 1u);
  EXPECT_EQ(ones.BinCount(0), 3u);
  EXPECT_EQ(BuildPeakPyramid(s.data(), 5, 48000, 1, {}).BinCount(0), 5u);
}

TEST(PeakPyramid, NonFiniteSamplesCountAsSilence) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> s = {inf, 0.5f, nan, 0.25f, -inf, 0.5f, 0.75f, 0.5f};  // stereo
  const std::array<uint32_t, 1> stride = {4};
  const PeakPyramid p = BuildPeakPyramid(s.data(), 4, 48000, 2, stride);
  EXPECT_EQ(p.At(0, 0, 0)->min, 0.0f);
  EXPECT_EQ(p.At(0, 0, 0)->max, 0.75f);
  EXPECT_FLOAT_EQ(p.At(0, 0, 0)->rms, 0.375f);
  EXPECT_EQ(p.At(0, 0, 1)->min, 0.25f);
  EXPECT_TRUE(ValidPyramid(p));
}

TEST(PeakPyramid, SnapshotDuringAScan) {
  std::vector<float> s(300, 0.0f);
  for (std::size_t i = 256; i < 300; ++i) s[i] = 0.5f;
  const std::array<uint32_t, 1> stride = {256};
  PeakAccumulator accumulator(48000, 1, stride);
  accumulator.AppendInterleaved(s.data(), 300);
  accumulator.AppendInterleaved(nullptr, 10);
  const PeakPyramid p = accumulator.Snapshot(false);
  EXPECT_FALSE(p.complete);
  EXPECT_EQ(p.frameCount, 300u);
  ASSERT_EQ(p.BinCount(0), 2u);
  EXPECT_EQ(p.At(0, 1, 0)->rms, 0.5f);  // over its 44 frames, not 256
  EXPECT_TRUE(ValidPyramid(p));
  // Snapshots do not disturb the scan.
  accumulator.AppendInterleaved(s.data(), 212);
  EXPECT_EQ(accumulator.Snapshot(true).BinCount(0), 2u);
  EXPECT_EQ(accumulator.Snapshot(true).At(0, 1, 0)->rms, 0.5f * std::sqrt(44.0f / 256.0f));
}

TEST(PeakPyramid, Accessors) {
  const std::vector<float> s = Noise(200000, 4);
  const PeakPyramid p = BuildPeakPyramid(s.data(), 100000, 50000, 2, kDefaultPeakStrides);
  EXPECT_EQ(p.LevelFor(100), 0u);
  EXPECT_EQ(p.LevelFor(5000), 1u);
  EXPECT_EQ(p.LevelFor(1e9), 2u);
  EXPECT_EQ(p.LevelFor(std::nan("")), 0u);
  EXPECT_EQ(p.FramesPerBin(1), 4096.0);
  EXPECT_EQ(p.FramesPerBin(99), 65536.0);
  EXPECT_DOUBLE_EQ(p.SecondsPerBin(0), 256.0 / 50000);
  EXPECT_EQ(p.BinForFrame(5000, 1), 1u);
  EXPECT_EQ(p.BinForFrame(5000, 99), 0u);
  EXPECT_EQ(p.AtFrame(99999, 0, 1), p.At(0, 390, 1));
  EXPECT_NE(p.AtFrame(99999, 0, 1), nullptr);
  EXPECT_EQ(p.AtFrame(100000, 0, 0), nullptr);
  EXPECT_EQ(p.AtFrame(0, 3, 0), nullptr);
  EXPECT_EQ(p.AtFrame(0, 0, 2), nullptr);
  EXPECT_EQ(p.At(0, 391, 0), nullptr);
  EXPECT_EQ(p.BinCount(3), 0u);
  EXPECT_FALSE(p.Empty());

  const PeakPyramid none;
  EXPECT_TRUE(none.Empty());
  EXPECT_EQ(none.FramesPerBin(0), 0.0);
  EXPECT_EQ(none.SecondsPerBin(0), 0.0);
  EXPECT_EQ(none.BinForFrame(10, 0), 0u);
  EXPECT_EQ(none.LevelFor(1e9), 0u);
  EXPECT_EQ(none.BinCount(0), 0u);
}

TEST(PeakPyramid, Validity) {
  const PeakPyramid empty_source = BuildPeakPyramid(nullptr, 0, 48000, 2, kDefaultPeakStrides);
  EXPECT_TRUE(ValidPyramid(empty_source));
  EXPECT_TRUE(empty_source.Empty());

  const std::vector<float> s = Noise(1000, 5);
  const PeakPyramid good = BuildPeakPyramid(s.data(), 1000, 48000, 1, kDefaultPeakStrides);
  ASSERT_TRUE(ValidPyramid(good));
  struct Case {
    const char* name;
    void (*spoil)(PeakPyramid&);
  } cases[] = {
      {"33 levels", [](PeakPyramid& p) {
         p.levels.clear();
         for (uint32_t i = 1; i <= 33; ++i) p.levels.push_back({i, std::vector<PeakBin>((1000 + i - 1) / i)});
       }},
      {"bin count off by one", [](PeakPyramid& p) { p.levels[1].bins.pop_back(); }},
      {"strides out of order", [](PeakPyramid& p) { std::swap(p.levels[0], p.levels[1]); }},
      {"min above max", [](PeakPyramid& p) { p.levels[0].bins[0] = {1, 0, 0}; }},
      {"negative rms", [](PeakPyramid& p) { p.levels[0].bins[0].rms = -1; }},
      {"not a number", [](PeakPyramid& p) { p.levels[0].bins[0].max = std::nanf(""); }},
      {"no channels", [](PeakPyramid& p) { p.channels = 0; }},
      {"rate 768001", [](PeakPyramid& p) { p.sampleRate = 768001; }},
      {"no levels", [](PeakPyramid& p) { p.levels.clear(); }},
  };
  for (const Case& c : cases) {
    PeakPyramid p = good;
    c.spoil(p);
    EXPECT_FALSE(ValidPyramid(p)) << c.name;
  }
}

}  // namespace
}  // namespace zo::audio
