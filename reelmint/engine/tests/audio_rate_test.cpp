#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "reelmint/engine/audio_rate_reader.h"
#include "reelmint/engine/audio_tempo_processor.h"
#include "reelmint/engine/clip_block_mix.h"
#include "reelmint/engine/tests/ffmpeg_oracle.h"
#include "reelmint/media/audio_decoder.h"
#include "reelmint/project/clip.h"
#include "reelmint/project/media_item.h"

namespace rmt::engine {
namespace {

using rmt::project::Clip;
using rmt::project::MediaAudioChannels;

constexpr long long kTicksPerSample = 254'016'000'000LL / 48000;

// A mono 48 kHz float WAV whose sample n holds n / 65536 (exact in float).
class RampMedia : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is missing";
    ramp_ = dir_.path() / "ramp.wav";
    ASSERT_TRUE(testing::RunFfmpeg({"-f", "lavfi", "-i", "aevalsrc=exprs=n/65536:s=48000:d=1", "-c:a",
                                    "pcm_f32le", ramp_.string()}));
    ASSERT_TRUE(decoder_.Open(ramp_, -1, 48000, 1, nullptr, {})) << decoder_.LastError();
  }

  static Clip MakeClip(long long num, long long den, bool reverse, long long startSample,
                       long long durationSamples, long long sourceInSample, long long sourceOutSample) {
    Clip clip;
    clip.rate = {num, den};
    clip.reverse = reverse;
    clip.timelineStart = startSample * kTicksPerSample;
    clip.timelineDuration = durationSamples * kTicksPerSample;
    clip.sourceIn = sourceInSample * kTicksPerSample;
    clip.sourceOut = sourceOutSample * kTicksPerSample;
    return clip;
  }

  testing::ScratchDir dir_;
  std::filesystem::path ramp_;
  rmt::media::AudioDecoder decoder_;
};

float Ramp(double n) { return static_cast<float>(n / 65536.0); }

struct RateCase {
  const char* name;
  Clip clip;
  int64_t position, step, readAhead;
  std::vector<float> expected;
  AudioRateWindow window;
};

TEST_F(RampMedia, DirectResamplingTable) {
  const std::vector<RateCase> cases = {
      // Speed 2: each frame is the mean of two source samples.
      {"speed 2", MakeClip(2, 1, false, 0, 1000, 100, 2100), 0, 1, 0,
       {Ramp(100.5), Ramp(102.5), Ramp(104.5), Ramp(106.5)}, {0, 3, 0, 3}},
      // Speed 1/2: frames alternate between samples and their midpoints.
      {"speed 0.5", MakeClip(1, 2, false, 0, 1000, 100, 600), 0, 1, 0,
       {Ramp(100), Ramp(100.5), Ramp(101), Ramp(101.5)}, {0, 3, 0, 3}},
      // Reversed, read forwards: walks the source back from sourceOut - 1.
      {"reversed", MakeClip(1, 1, true, 0, 1000, 100, 1100), 0, 1, 0,
       {Ramp(1099), Ramp(1098), Ramp(1097), Ramp(1096)}, {0, 3, 0, 3}},
      // Frames before the clip start and past its end stay silent.
      {"clip edges", MakeClip(1, 1, false, 2, 3, 100, 200), 0, 1, 0,
       {0, 0, Ramp(100), Ramp(101), Ramp(102), 0}, {2, 4, 2, 4}},
      // Read ahead: the audio comes from 2 samples later.
      {"read ahead", MakeClip(1, 1, false, 0, 1000, 100, 1100), 0, 1, 2,
       {Ramp(102), Ramp(103), Ramp(104)}, {0, 2, 0, 2}},
      // Scrubbing backwards at step -2 through a forward clip averages
      // backwards spans.
      {"step -2", MakeClip(1, 1, false, 0, 1000, 100, 1100), 10, -2, 0,
       {Ramp(109.5), Ramp(107.5), Ramp(105.5)}, {0, 2, 6, 10}},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> out(c.expected.size(), -9.0f), source;
    std::vector<double> positions;
    AudioRateWindow window;
    std::string error = "stale";
    ASSERT_TRUE(SampleAudioClipAtRate(decoder_, MediaAudioChannels::Source, c.clip, 48000, 1, c.position, c.step,
                                      static_cast<int64_t>(out.size()), out.data(), source, positions, window,
                                      error, c.readAhead));
    EXPECT_TRUE(error.empty());
    for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-7) << i;
    EXPECT_EQ(window.first, c.window.first);
    EXPECT_EQ(window.last, c.window.last);
    EXPECT_EQ(window.startPosition, c.window.startPosition);
    EXPECT_EQ(window.endPosition, c.window.endPosition);
  }
}

TEST_F(RampMedia, NoFramesInsideTheClipLeaveSilenceAndAnEmptyWindow) {
  const Clip clip = MakeClip(1, 1, false, 100, 10, 0, 10);
  std::vector<float> out(4, 1.0f), source;
  std::vector<double> positions;
  AudioRateWindow window{1, 2, 3, 4};
  std::string error;
  ASSERT_TRUE(SampleAudioClipAtRate(decoder_, MediaAudioChannels::Source, clip, 48000, 1, 0, 1, 4, out.data(),
                                    source, positions, window, error, 0));
  EXPECT_EQ(out, std::vector<float>(4, 0.0f));
  EXPECT_EQ(window.first, -1);
  EXPECT_EQ(window.last, -1);
}

TEST(AudioRateTest, NeedsPitchPreservingTempo) {
  struct Case {
    bool preserve;
    long long num, den;
    bool expected;
  };
  for (const Case& c : {Case{true, 2, 1, true}, Case{true, 1, 1, false}, Case{true, 0, 1, false},
                        Case{true, 3, 0, false}, Case{false, 2, 1, false}, Case{true, 2, 2, false}}) {
    Clip clip;
    clip.preservePitch = c.preserve;
    clip.rate = {c.num, c.den};
    EXPECT_EQ(NeedsPitchPreservingTempo(clip), c.expected) << c.num << "/" << c.den;
  }
}

TEST(AudioRateTest, ChannelUse) {
  std::vector<float> mono = {1, 0, 0.5f, 0.5f};
  ApplyAudioChannelInterpretation(MediaAudioChannels::Mono, mono.data(), 2, 2);
  EXPECT_EQ(mono, (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
  std::vector<float> left = {1, 2, 3}, right = {1, 2, 3}, one = {7};
  ApplyAudioChannelInterpretation(MediaAudioChannels::Left, left.data(), 1, 3);
  ApplyAudioChannelInterpretation(MediaAudioChannels::Right, right.data(), 1, 3);
  ApplyAudioChannelInterpretation(MediaAudioChannels::Right, one.data(), 1, 1);
  EXPECT_EQ(left, (std::vector<float>{1, 1, 1}));
  EXPECT_EQ(right, (std::vector<float>{2, 2, 2}));
  EXPECT_EQ(one, (std::vector<float>{7}));
}

// Varispeed against ffmpeg's asetrate (played faster, then resampled back to
// the output rate) on a low tone, where averaging and the tool's resampler
// must agree closely.
TEST(AudioRateTest, VarispeedMatchesAsetrate) {
  if (!testing::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is missing";
  testing::ScratchDir dir;
  const auto tone = dir.path() / "tone.wav";
  ASSERT_TRUE(testing::RunFfmpeg({"-f", "lavfi", "-i", "sine=f=150:sample_rate=48000:d=2", "-c:a", "pcm_f32le",
                                  tone.string()}));
  struct Case {
    long long num, den;
    const char* rate;  // asetrate for the speed
  };
  for (const Case& c : {Case{2, 1, "96000"}, Case{1, 2, "24000"}, Case{3, 2, "72000"}}) {
    SCOPED_TRACE(c.rate);
    const auto out = dir.path() / "out.f32";
    ASSERT_TRUE(testing::RunFfmpeg({"-i", tone.string(), "-af",
                                    std::string("asetrate=") + c.rate + ",aresample=48000", "-f", "f32le",
                                    out.string()}));
    const std::vector<float> expected = testing::ReadFloats(out);
    rmt::media::AudioDecoder decoder;
    ASSERT_TRUE(decoder.Open(tone, -1, 48000, 1, nullptr, {}));
    Clip clip;
    clip.rate = {c.num, c.den};
    clip.sourceIn = 0;
    clip.sourceOut = 2 * 254'016'000'000LL;
    clip.timelineDuration = clip.sourceOut * c.den / c.num;
    const int64_t frames = 48000 * 2 * c.den / c.num - 200;
    std::vector<float> got(static_cast<size_t>(frames)), source;
    std::vector<double> positions;
    AudioRateWindow window;
    std::string error;
    for (int64_t at = 0; at < frames; at += 1000) {
      const int64_t n = std::min<int64_t>(1000, frames - at);
      ASSERT_TRUE(SampleAudioClipAtRate(decoder, MediaAudioChannels::Source, clip, 48000, 1, at, 1, n,
                                        got.data() + at, source, positions, window, error, 0))
          << error;
    }
    // The tool's resampler delays by a few samples at most; skip the edges.
    EXPECT_LT(testing::ErrorDb(got, expected, 2000, static_cast<size_t>(frames) - 4000), -30.0);
  }
}

TEST(AudioTempoTest, StageFactors) {
  struct Case {
    double speed;
    std::vector<double> factors;
  };
  for (const Case& c : {Case{3.0, {2.0, 1.5}}, Case{0.25, {0.5, 0.5}}, Case{1.0, {}}, Case{1.5, {1.5}},
                        Case{8.0, {2.0, 2.0, 2.0}}, Case{0.3, {0.5, 0.6}}}) {
    const std::vector<double> got = TempoStageFactors(c.speed);
    ASSERT_EQ(got.size(), c.factors.size()) << c.speed;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.factors[i], 1e-12) << c.speed;
  }
}

TEST(AudioTempoTest, ConfigureRefusesSpeedsOutOfRange) {
  AudioTempoProcessor tempo;
  for (double speed : {0.005, 100.5, std::nan(""), 0.0}) {
    std::string error;
    EXPECT_FALSE(tempo.Configure(48000, 2, speed, error)) << speed;
    EXPECT_EQ(error, "Pitch-preserving audio speed must be between 1% and 10000%.");
  }
  std::string error;
  EXPECT_TRUE(tempo.Configure(48000, 2, 1.0, error)) << error;
  EXPECT_TRUE(tempo.Matches(48000, 2, 1.0 + 1e-8));
  EXPECT_FALSE(tempo.Matches(48000, 1, 1.0));
  ASSERT_TRUE(tempo.Finish(error));
  const float frame[2] = {0, 0};
  EXPECT_FALSE(tempo.Push(frame, 1, error));
  EXPECT_EQ(error, "Pitch-preserving audio was submitted after its input ended.");
}

// Pitch-preserving playback against ffmpeg's atempo chain on the same tone;
// reads that continue keep the graph, a jump restarts it.
TEST(AudioTempoTest, ReaderMatchesAtempoAndContinuesItsGraph) {
  if (!testing::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is missing";
  testing::ScratchDir dir;
  const auto tone = dir.path() / "tone.wav";
  ASSERT_TRUE(testing::RunFfmpeg({"-f", "lavfi", "-i",
                                  "aevalsrc=exprs=0.4*sin(2*PI*220*t)+0.2*sin(2*PI*660*t):s=48000:d=2", "-c:a",
                                  "pcm_f32le", tone.string()}));
  struct Case {
    long long num, den;
    const char* chain;
  };
  for (const Case& c : {Case{3, 2, "atempo=1.5"}, Case{3, 1, "atempo=2,atempo=1.5"}, Case{1, 2, "atempo=0.5"}}) {
    SCOPED_TRACE(c.chain);
    const auto out = dir.path() / "out.f32";
    ASSERT_TRUE(testing::RunFfmpeg({"-i", tone.string(), "-af", c.chain, "-f", "f32le", out.string()}));
    const std::vector<float> expected = testing::ReadFloats(out);
    rmt::media::AudioDecoder decoder;
    ASSERT_TRUE(decoder.Open(tone, -1, 48000, 1, nullptr, {}));
    Clip clip;
    clip.rate = {c.num, c.den};
    clip.sourceOut = 2 * 254'016'000'000LL;
    clip.timelineDuration = clip.sourceOut * c.den / c.num;
    const int64_t frames = static_cast<int64_t>(expected.size()) - 2000;
    std::vector<float> got(static_cast<size_t>(frames)), scratch;
    AudioTempoReader reader;
    std::string error;
    for (int64_t at = 0; at < frames; at += 777) {
      const int64_t n = std::min<int64_t>(777, frames - at);
      ASSERT_TRUE(reader.Read(decoder, MediaAudioChannels::Source, clip, 48000, 1, at, n, got.data() + at,
                              scratch, error))
          << error;
    }
    EXPECT_EQ(reader.Restarts(), 1);
    EXPECT_LT(testing::ErrorDb(got, expected, 0, static_cast<size_t>(frames)), -40.0);
    std::vector<float> jump(10);
    ASSERT_TRUE(reader.Read(decoder, MediaAudioChannels::Source, clip, 48000, 1, 5, 10, jump.data(), scratch, error));
    EXPECT_EQ(reader.Restarts(), 2);
  }
}

TEST(AudioTempoTest, EmptySourceRangeIsRefused) {
  rmt::media::AudioDecoder decoder;
  Clip clip;
  clip.rate = {2, 1};
  std::vector<float> out(4), scratch;
  std::string error;
  AudioTempoReader reader;
  EXPECT_FALSE(reader.Read(decoder, MediaAudioChannels::Source, clip, 48000, 1, 0, 4, out.data(), scratch, error));
  EXPECT_EQ(error, "The clip source range is empty.");
}

}  // namespace
}  // namespace rmt::engine
