#include "zo/audio/speech_denoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <tuple>
#include <utility>
#include <vector>

namespace zo::dsp {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Deterministic uniform noise in [-amplitude, amplitude).
std::vector<float> Noise(size_t count, float amplitude, uint32_t seed) {
  std::vector<float> out(count);
  uint32_t x = seed;
  for (float& v : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    v = amplitude * (static_cast<float>(x >> 8) / 8388608.0f - 1.0f);
  }
  return out;
}

std::vector<float> Sine(size_t frames, int channels, double hz, float amplitude, int rate) {
  std::vector<float> out(frames * channels);
  for (size_t i = 0; i < frames; ++i) {
    const float v = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * i / rate));
    for (int c = 0; c < channels; ++c) out[i * channels + c] = v;
  }
  return out;
}

// Streams `input` through `d` in chunks cycling through `chunks`.
std::vector<float> Stream(SpeechDenoise& d, const std::vector<float>& input,
                          std::vector<int64_t> chunks = {4096}) {
  const int n = d.Channels();
  const int64_t frames = static_cast<int64_t>(input.size()) / n;
  std::vector<float> out(input.size(), -7.0f);
  int64_t at = 0;
  for (size_t i = 0; at < frames; ++i) {
    const int64_t take = std::min(chunks[i % chunks.size()], frames - at);
    EXPECT_EQ(d.Process(input.data() + at * n, out.data() + at * n, take), take);
    at += take;
  }
  return out;
}

DenoiseSettings Mode(int mode) {
  DenoiseSettings s;
  s.mode = mode;
  return s;
}

TEST(SpeechDenoiseTest, PrepareRefusesUnusableFormatsAndKeepsTheOldState) {
  SpeechDenoise d;
  float x = 1.0f;
  EXPECT_EQ(d.Process(&x, &x, 1), 0);  // not prepared
  EXPECT_EQ(d.LatencyFrames(), 0);
  EXPECT_EQ(d.PreparedStorageBytes(), 0u);
  ASSERT_TRUE(d.Prepare(48000, 2, DenoiseSettings{}));
  const uint64_t stereoBytes = d.PreparedStorageBytes();
  EXPECT_GT(stereoBytes, 0u);

  DenoiseSettings nan;
  nan.warmthDb = kNaN;
  struct Case {
    const char* name;
    int rate, channels;
    DenoiseSettings settings;
  };
  for (const Case& c :
       {Case{"rate 7999", 7999, 1, {}}, Case{"rate 192001", 192001, 1, {}}, Case{"0 channels", 48000, 0, {}},
        Case{"65 channels", 48000, 65, {}}, Case{"NaN setting", 44100, 1, nan}}) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(d.Prepare(c.rate, c.channels, c.settings));
    EXPECT_EQ(d.SampleRate(), 48000);
    EXPECT_EQ(d.Channels(), 2);
  }
  EXPECT_EQ(d.PreparedStorageBytes(), stereoBytes);
  for (const auto& [rate, channels] : {std::pair{8000, 1}, {192000, 64}}) {
    EXPECT_TRUE(d.Prepare(rate, channels, DenoiseSettings{}));
  }
  EXPECT_GT(d.PreparedStorageBytes(), stereoBytes);  // 64 channels hold more
  EXPECT_EQ(d.Process(nullptr, &x, 1), 0);
  EXPECT_EQ(d.Process(&x, nullptr, 1), 0);
  EXPECT_EQ(d.Process(&x, &x, 0), 0);
}

TEST(SpeechDenoiseTest, SettingsAreClampedAndNonFiniteOnesIgnored) {
  SpeechDenoise d;
  DenoiseSettings wild;
  wild.strength = 3;
  wild.mode = 7;
  wild.sensitivityDb = -20;
  wild.rumbleCutHz = 500;
  wild.musicRejection = 1.5f;
  ASSERT_TRUE(d.Prepare(48000, 1, wild));
  EXPECT_EQ(d.Settings(), ClampDenoiseSettings(wild));
  EXPECT_EQ(d.Settings().strength, 2.0f);
  EXPECT_EQ(d.Settings().mode, 0);
  DenoiseSettings bad;
  bad.airDb = kInf;
  d.SetSettings(bad);
  EXPECT_EQ(d.Settings(), ClampDenoiseSettings(wild));
  d.SetSettings(Mode(2));
  EXPECT_EQ(d.Settings(), Mode(2));
}

// With strength 0 every gain is 1 and the window pair reconstructs the input:
// the output is the input delayed by exactly 512 frames, the first 512 silent.
TEST(SpeechDenoiseTest, StrengthZeroIsThe512FrameDelay) {
  for (int channels : {1, 2, 3}) {
    SCOPED_TRACE(channels);
    DenoiseSettings s;
    s.strength = 0;
    SpeechDenoise d;
    ASSERT_TRUE(d.Prepare(44100, channels, s));
    EXPECT_EQ(d.LatencyFrames(), 512);
    const int64_t frames = 3000;
    std::vector<float> in = Noise(frames * channels, 0.5f, 99 + channels);
    in[0] = 0.9f;  // an impulse in channel 0 at frame 0
    const std::vector<float> out = Stream(d, in, {333});
    for (int64_t t = 0; t < 512 * channels; ++t) ASSERT_NEAR(out[t], 0.0f, 1e-6) << t;
    for (int64_t t = 512; t < frames; ++t) {
      for (int c = 0; c < channels; ++c) {
        ASSERT_NEAR(out[t * channels + c], in[(t - 512) * channels + c], 1e-5) << t << " " << c;
      }
    }
  }
}

// Any chunking, including in place, gives the samples of one call; two
// denoisers with the same input, settings and profile agree bit for bit.
TEST(SpeechDenoiseTest, OutputIsDeterministicAndIndependentOfChunking) {
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    DenoiseSettings s = Mode(mode);
    s.smoothing = 0.5f;
    s.rumbleCutHz = 80;
    const int64_t frames = 6000;
    std::vector<float> in = Noise(frames * 2, 0.05f, 7);
    const std::vector<float> tone = Sine(frames, 2, 220, 0.3f, 48000);
    for (size_t i = 0; i < in.size(); ++i) in[i] += tone[i];

    DenoiseProfile profile;
    profile.magnitudes.fill(0.5f);
    SpeechDenoise whole, pieces, inPlace;
    for (SpeechDenoise* d : {&whole, &pieces, &inPlace}) {
      ASSERT_TRUE(d->Prepare(48000, 2, s));
      ASSERT_TRUE(d->SetNoiseProfile(profile));
    }
    const std::vector<float> a = Stream(whole, in, {frames});
    const std::vector<float> b = Stream(pieces, in, {1, 255, 700, 13, 256, 4000});
    std::vector<float> c = in;
    for (int64_t at = 0; at < frames; at += 97) {
      const int64_t take = std::min<int64_t>(97, frames - at);
      inPlace.Process(c.data() + at * 2, c.data() + at * 2, take);
    }
    ASSERT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    ASSERT_EQ(std::memcmp(a.data(), c.data(), a.size() * sizeof(float)), 0);
    EXPECT_EQ(whole.NoiseProfile(), pieces.NoiseProfile());

    // Reset returns to the just-prepared state (the profile is discarded).
    SpeechDenoise fresh;
    ASSERT_TRUE(fresh.Prepare(48000, 2, s));
    whole.Reset();
    const std::vector<float> again = Stream(whole, in);
    const std::vector<float> once = Stream(fresh, in);
    ASSERT_EQ(std::memcmp(again.data(), once.data(), again.size() * sizeof(float)), 0);
  }
}

struct ToneFit {
  double toneAmplitude;
  double residualPower;
};

// Least-squares fit of a sine at `hz` over a whole number of cycles; what the
// sine does not explain is the residual noise.
ToneFit FitTone(const float* y, size_t count, double hz, int rate) {
  double s = 0, c = 0, power = 0;
  for (size_t i = 0; i < count; ++i) {
    const double a = 2 * std::numbers::pi * hz * i / rate;
    s += y[i] * std::sin(a);
    c += y[i] * std::cos(a);
    power += static_cast<double>(y[i]) * y[i];
  }
  s *= 2.0 / count;
  c *= 2.0 / count;
  const double amplitude = std::hypot(s, c);
  return {amplitude, power / count - amplitude * amplitude / 2};
}

double Db(double ratio) { return 10 * std::log10(ratio); }

// A 1 kHz tone 17 dB above white noise (per-bin SNR about 40 dB). The noise
// estimate settles where falls of 0.1 balance rises of 0.05, at 0.76 of the
// bins' RMS magnitude; with the 1.5x over-estimate the Wiener-like gain
// snr/(1.2 + snr) then takes 6.3 dB off Rayleigh-distributed noise bins at
// strength 1 and 20.6 dB at strength 2 (the gain to the fourth power, above
// the full-band voice floor 0.08 = −21.9 dB). The presence lift gives white
// noise back 1.0 dB, and at strength 2 the steep gain curve leaks some noise
// through time aliasing: at least 4.5 dB and 12 dB are expected. The tone's
// bins have an SNR near 100, so their gain stays above 0.98 (−0.2 dB), and
// the lift adds under 0.01 dB at 1 kHz.
TEST(SpeechDenoiseTest, ToneInWhiteNoiseKeepsItsLevelWhileTheNoiseDrops) {
  const int rate = 48000;
  const size_t frames = 3 * rate;
  const double toneHz = 1000;
  const float toneAmplitude = 0.25f;
  const std::vector<float> noise = Noise(frames, 0.1f, 2024);
  std::vector<float> in = Sine(frames, 1, toneHz, toneAmplitude, rate);
  for (size_t i = 0; i < frames; ++i) in[i] += noise[i];

  // Measure over the last 1.5 s (1500 whole cycles), after the estimate has
  // settled; the output is delayed, the noise is stationary.
  const size_t from = frames / 2;
  const size_t count = frames - from;
  double noisePower = 0;
  for (size_t i = from - 512; i < frames - 512; ++i) noisePower += static_cast<double>(noise[i]) * noise[i];
  noisePower /= count;

  struct Case {
    float strength;
    double minimumReductionDb;
  };
  for (const Case& c : {Case{1.0f, 4.5}, Case{2.0f, 12.0}}) {
    SCOPED_TRACE(c.strength);
    DenoiseSettings s;
    s.strength = c.strength;
    SpeechDenoise d;
    ASSERT_TRUE(d.Prepare(rate, 1, s));
    const std::vector<float> out = Stream(d, in, {480});
    const ToneFit fit = FitTone(out.data() + from, count, toneHz, rate);
    EXPECT_NEAR(20 * std::log10(fit.toneAmplitude / toneAmplitude), 0.0, 0.5);
    const double reduction = -Db(fit.residualPower / noisePower);
    EXPECT_GE(reduction, c.minimumReductionDb);
    EXPECT_LE(reduction, 21.9);  // never below the gain floor
  }
}

TEST(SpeechDenoiseTest, SilenceStaysExactlySilentInEveryMode) {
  for (int mode : {0, 1, 2}) {
    for (int channels : {1, 2}) {
      SCOPED_TRACE(mode * 10 + channels);
      DenoiseSettings s = Mode(mode);
      s.rumbleCutHz = 100;
      s.smoothing = 1;
      SpeechDenoise d;
      ASSERT_TRUE(d.Prepare(48000, channels, s));
      const std::vector<float> out = Stream(d, std::vector<float>(48000 * channels, 0.0f), {1000});
      ASSERT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
    }
  }
}

// A NaN or infinite sample is taken as silence: the output equals that of the
// same input with the sample set to 0 and stays finite, in every mode and with
// the gain smoothing and rumble filter that would otherwise carry it forever.
TEST(SpeechDenoiseTest, NonFiniteSamplesAreTakenAsSilence) {
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    DenoiseSettings s = Mode(mode);
    s.smoothing = 0.8f;
    s.rumbleCutHz = 120;
    std::vector<float> clean = Noise(2 * 5000, 0.2f, 5);
    clean[2 * 700] = 0.0f;
    clean[2 * 1900 + 1] = 0.0f;
    std::vector<float> dirty = clean;
    dirty[2 * 700] = kNaN;
    dirty[2 * 1900 + 1] = -kInf;
    SpeechDenoise a, b;
    ASSERT_TRUE(a.Prepare(48000, 2, s));
    ASSERT_TRUE(b.Prepare(48000, 2, s));
    const std::vector<float> want = Stream(a, clean);
    const std::vector<float> got = Stream(b, dirty);
    ASSERT_EQ(std::memcmp(want.data(), got.data(), want.size() * sizeof(float)), 0);
    ASSERT_TRUE(std::all_of(got.begin(), got.end(), [](float v) { return std::isfinite(v); }));
  }
}

TEST(SpeechDenoiseTest, NoiseProfilesAreCheckedAndResampledToTheRate) {
  SpeechDenoise d;
  DenoiseProfile good;
  good.sampleRate = 24000;
  for (int k = 0; k < kDenoiseProfileBins; ++k) good.magnitudes[k] = static_cast<float>(k + 1);
  EXPECT_FALSE(d.SetNoiseProfile(good));  // not prepared
  EXPECT_EQ(d.NoiseProfile(), (DenoiseProfile{0, {}}));
  ASSERT_TRUE(d.Prepare(48000, 1, DenoiseSettings{}));
  const DenoiseProfile before = d.NoiseProfile();
  EXPECT_EQ(before.sampleRate, 48000);
  EXPECT_EQ(before.magnitudes[100], 1e-6f);

  struct Bad {
    const char* name;
    int bin;
    float value;
    int rate;
  };
  for (const Bad& b :
       {Bad{"negative", 3, -0.5f, 24000}, Bad{"2,000,000", 256, 2e6f, 24000}, Bad{"NaN", 0, kNaN, 24000},
        Bad{"infinite", 9, kInf, 24000}, Bad{"rate 7999", 0, 1, 7999}, Bad{"rate 384001", 0, 1, 384001}}) {
    SCOPED_TRACE(b.name);
    DenoiseProfile p = good;
    p.magnitudes[b.bin] = b.value;
    p.sampleRate = b.rate;
    EXPECT_FALSE(d.SetNoiseProfile(p));
    EXPECT_EQ(d.NoiseProfile(), before);
  }

  // 24 kHz into 48 kHz: bin k reads profile bin 2k up to 127, the last value
  // at 128, and 1e-6 above.
  ASSERT_TRUE(d.SetNoiseProfile(good));
  const DenoiseProfile mapped = d.NoiseProfile();
  for (int k = 0; k <= 127; ++k) ASSERT_EQ(mapped.magnitudes[k], good.magnitudes[2 * k]) << k;
  EXPECT_EQ(mapped.magnitudes[128], good.magnitudes[256]);
  for (int k = 129; k < kDenoiseProfileBins; ++k) ASSERT_EQ(mapped.magnitudes[k], 1e-6f) << k;

  // 96 kHz into 48 kHz interpolates half-way between neighbours.
  good.sampleRate = 96000;
  ASSERT_TRUE(d.SetNoiseProfile(good));
  EXPECT_FLOAT_EQ(d.NoiseProfile().magnitudes[3], 2.5f);  // between bins 1 and 2
  EXPECT_FLOAT_EQ(d.NoiseProfile().magnitudes[256], 129.0f);
  // Preparing again discards it.
  ASSERT_TRUE(d.Prepare(48000, 1, DenoiseSettings{}));
  EXPECT_EQ(d.NoiseProfile(), before);
}

// A profile learned from steady noise, handed to a fresh denoiser, removes
// that noise from its first frames on instead of after the estimate settles.
TEST(SpeechDenoiseTest, LearnedProfileTakesEffectAtOnce) {
  const std::vector<float> noise = Noise(48000, 0.1f, 31);
  SpeechDenoise learner;
  ASSERT_TRUE(learner.Prepare(48000, 1, DenoiseSettings{}));
  Stream(learner, noise);
  const DenoiseProfile learned = learner.NoiseProfile();
  EXPECT_GT(learned.magnitudes[100], 0.1f);

  // The cold denoiser's estimate starts at 1e-6 and needs many frames to
  // rise; compare the first 2048 frames after the delay.
  const std::vector<float> fresh = Noise(2560, 0.1f, 77);
  SpeechDenoise cold, warm;
  ASSERT_TRUE(cold.Prepare(48000, 1, DenoiseSettings{}));
  ASSERT_TRUE(warm.Prepare(48000, 1, DenoiseSettings{}));
  ASSERT_TRUE(warm.SetNoiseProfile(learned));
  const auto energy = [](const std::vector<float>& v) {
    double e = 0;
    for (size_t i = 512; i < v.size(); ++i) e += static_cast<double>(v[i]) * v[i];
    return e;
  };
  EXPECT_LT(Db(energy(Stream(warm, fresh)) / energy(Stream(cold, fresh))), -3.0);
}

TEST(SpeechDenoiseTest, ProcessBufferLinesUpWithItsInput) {
  const std::vector<float> in = Noise(2 * 100, 0.3f, 3);
  DenoiseSettings identity;
  identity.strength = 0;
  std::vector<float> buffer = in;
  SpeechDenoise::ProcessBuffer(buffer, 2, 48000, identity);
  for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(buffer[i], in[i], 1e-5) << i;

  // With real processing it equals the streamed output shifted by 512 frames.
  std::vector<float> longer = Noise(2 * 3000, 0.3f, 4);
  std::vector<float> padded = longer;
  padded.resize(longer.size() + 2 * 512, 0.0f);
  SpeechDenoise d;
  ASSERT_TRUE(d.Prepare(48000, 2, Mode(2)));
  const std::vector<float> streamed = Stream(d, padded);
  SpeechDenoise::ProcessBuffer(longer, 2, 48000, Mode(2));
  ASSERT_EQ(std::memcmp(longer.data(), streamed.data() + 2 * 512, longer.size() * sizeof(float)), 0);

  // Nothing happens for degenerate buffers or formats.
  std::vector<float> one = {0.5f};
  SpeechDenoise::ProcessBuffer(one, 2, 48000, identity);  // less than a frame
  SpeechDenoise::ProcessBuffer(one, 0, 48000, identity);
  SpeechDenoise::ProcessBuffer(one, 1, 4000, DenoiseSettings{});
  EXPECT_EQ(one, std::vector<float>{0.5f});
}

// The rumble filter is a 12 dB/octave high-pass: 30 Hz under a 200 Hz cutoff
// loses over 30 dB, 2 kHz passes within 0.1 dB.
TEST(SpeechDenoiseTest, RumbleCutRemovesLowFrequencies) {
  const int rate = 48000;
  DenoiseSettings s;
  s.strength = 0;
  s.rumbleCutHz = 200;
  for (const auto& [hz, lowDb, highDb] : {std::tuple{30.0, -99.0, -30.0}, {2000.0, -0.1, 0.1}}) {
    SCOPED_TRACE(hz);
    SpeechDenoise d;
    ASSERT_TRUE(d.Prepare(rate, 1, s));
    const std::vector<float> out = Stream(d, Sine(rate, 1, hz, 0.5f, rate));
    const ToneFit fit = FitTone(out.data() + rate / 2, rate / 2, hz, rate);
    const double db = 20 * std::log10(fit.toneAmplitude / 0.5);
    EXPECT_GT(db, lowDb);
    EXPECT_LT(db, highDb);
  }
}

// A DC signal through a 400 Hz rumble cut leaves a wet output near 0; moving
// the mix from 1 to 0 fades linearly to the dry input over one hop.
TEST(SpeechDenoiseTest, OutputMixChangeFadesOverOneHop) {
  DenoiseSettings s;
  s.strength = 0;
  s.rumbleCutHz = 400;
  SpeechDenoise d;
  ASSERT_TRUE(d.Prepare(48000, 1, s));
  std::vector<float> block(256, 1.0f), out(256);
  for (int i = 0; i < 40; ++i) d.Process(block.data(), out.data(), 256);
  EXPECT_NEAR(out[255], 0.0f, 1e-4);
  s.outputMix = 0;
  d.SetSettings(s);
  d.Process(block.data(), out.data(), 256);  // this hop's frame uses the new mix
  d.Process(block.data(), out.data(), 256);  // ...and is read out one hop later
  for (int k = 0; k < 256; ++k) ASSERT_NEAR(out[k], (k + 1) / 256.0f, 1e-4) << k;
  d.Process(block.data(), out.data(), 256);
  for (int k = 0; k < 256; ++k) ASSERT_EQ(out[k], 1.0f) << k;
}

}  // namespace
}  // namespace zo::dsp
