#include "reelmint/engine/audio_effect_processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "reelmint/engine/tests/ffmpeg_oracle.h"
#include "reelmint/project/clip.h"
#include "reelmint/project/effect.h"
#include "reelmint/project/effect_factory.h"
#include "zo/audio/denoise_profile.h"
#include "zo/audio/denoise_settings.h"
#include "zo/audio/speech_denoise.h"
#include "zo/core/curve.h"

namespace rmt::engine {
namespace {

using rmt::project::Clip;
using rmt::project::Effect;
using rmt::project::EffectType;

constexpr long long kTicksPerSecond = 254'016'000'000LL;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Effect MakeAudioEffect(int type, uint64_t id) { return rmt::project::MakeEffect(EffectType{type}, id); }

// The named parameter, added when the effect lacks it.
zo::Curve& Param(Effect& effect, const wchar_t* name) {
  if (rmt::project::EffectParam* param = effect.Find(name)) return param->value;
  rmt::project::EffectParam added;
  added.name = name;
  effect.params.push_back(added);
  return effect.params.back().value;
}

void SetParam(Effect& effect, const wchar_t* name, double value) {
  zo::Curve& curve = Param(effect, name);
  curve = zo::Curve{};
  curve.constant = value;
}

// A de-noise effect that is idle until `strength` is raised.
Effect Denoise(uint64_t id, double strength) {
  Effect e = MakeAudioEffect(71, id);
  SetParam(e, L"Strength", strength);
  SetParam(e, L"Mode", 0);
  SetParam(e, L"Rumble Cut", 0);
  return e;
}

// Runs the processor over `samples` in blocks of `block` frames.
void RunInBlocks(AudioEffectProcessor& fx, const Clip& clip, std::vector<float>& samples, int channels,
                 int rate, int64_t block) {
  const int64_t frames = static_cast<int64_t>(samples.size()) / channels;
  for (int64_t at = 0; at < frames; at += block) {
    const int64_t n = std::min(block, frames - at);
    fx.Process(clip, AudioBlockTime{at, 1, rate}, samples.data() + at * channels, n, channels);
  }
}

struct FilterCase {
  const char* name;
  int type;
  double cutoff;
  double q;
  int rate;
  int channels;
  std::string ffmpegFilter;  // what the tool runs for the same settings
};

// The filters against ffmpeg's biquads on the same noise, processed in odd
// block sizes so that the running state must carry across blocks. A cutoff
// that is not finite or lies above 0.49 x the rate is compared with the
// cutoff it must fall back to.
TEST(AudioEffectProcessorTest, FiltersMatchFfmpegBiquads) {
  if (!testing::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is missing";
  const std::vector<FilterCase> cases = {
      {"highpass 1 kHz", 43, 1000, 0.7, 48000, 1, "highpass=f=1000:width_type=q:width=0.7"},
      {"lowpass 2 kHz Q 2 stereo", 44, 2000, 2.0, 48000, 2, "lowpass=f=2000:width_type=q:width=2"},
      {"highpass 44.1 kHz", 43, 300, 0.5, 44100, 2, "highpass=f=300:width_type=q:width=0.5"},
      {"highpass non-finite cutoff", 43, kNaN, kNaN, 48000, 1, "highpass=f=80:width_type=q:width=0.7"},
      {"lowpass non-finite cutoff", 44, kNaN, 1.0, 48000, 1, "lowpass=f=12000:width_type=q:width=1"},
      {"lowpass above 0.49 x rate", 44, 30000, 0.7, 48000, 1, "lowpass=f=23520:width_type=q:width=0.7"},
      {"Q above 10 held at 10", 44, 5000, 40, 48000, 1, "lowpass=f=5000:width_type=q:width=10"},
  };
  testing::ScratchDir dir;
  // One tool run per format makes the noise and filters a copy for every
  // case of that format.
  for (const auto& [rate, channels] : {std::pair{48000, 1}, std::pair{48000, 2}, std::pair{44100, 2}}) {
    std::string graph;
    std::vector<std::string> args = {"-f", "lavfi", "-i",
                                     "anoisesrc=d=0.25:c=white:a=0.5:seed=7:r=" + std::to_string(rate) +
                                         ",aformat=channel_layouts=" + (channels == 1 ? "mono" : "stereo")};
    std::vector<std::string> maps = {"-map", "[in]", "-f", "f32le", (dir.path() / "in.f32").string()};
    int n = 0;
    std::string splits = "[in]";
    for (size_t i = 0; i < cases.size(); ++i) {
      if (cases[i].rate != rate || cases[i].channels != channels) continue;
      const std::string k = std::to_string(i);
      splits += "[s" + k + "]";
      graph += ";[s" + k + "]" + cases[i].ffmpegFilter + "[o" + k + "]";
      maps.insert(maps.end(), {"-map", "[o" + k + "]", "-f", "f32le", (dir.path() / (k + ".f32")).string()});
      ++n;
    }
    args.insert(args.end(), {"-filter_complex", "[0]asplit=" + std::to_string(n + 1) + splits + graph});
    args.insert(args.end(), maps.begin(), maps.end());
    ASSERT_TRUE(testing::RunFfmpeg(args));
    for (size_t i = 0; i < cases.size(); ++i) {
      if (cases[i].rate == rate && cases[i].channels == channels)
        std::filesystem::copy_file(dir.path() / "in.f32", dir.path() / ("in" + std::to_string(i) + ".f32"));
    }
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const FilterCase& c = cases[i];
    SCOPED_TRACE(c.name);
    const auto in = dir.path() / ("in" + std::to_string(i) + ".f32");
    const auto out = dir.path() / (std::to_string(i) + ".f32");
    std::vector<float> samples = testing::ReadFloats(in);
    const std::vector<float> expected = testing::ReadFloats(out);
    ASSERT_FALSE(samples.empty());
    ASSERT_EQ(samples.size(), expected.size());

    Clip clip;
    clip.effects.push_back(MakeAudioEffect(c.type, 1));
    SetParam(clip.effects[0], L"Cutoff", c.cutoff);
    SetParam(clip.effects[0], L"Resonance", c.q);
    AudioEffectProcessor fx;
    RunInBlocks(fx, clip, samples, c.channels, c.rate, 997);
    EXPECT_LT(testing::ErrorDb(samples, expected), -60.0);
  }
}

// Keyed cutoffs recompute the filter per frame: a cutoff keyed to a constant
// value must give the same output as the unkeyed filter.
TEST(AudioEffectProcessorTest, KeyedFilterMatchesConstantFilter) {
  std::vector<float> a(4000), b;
  for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<float>(std::sin(i * 0.37) + 0.3 * std::sin(i * 2.1));
  b = a;
  Clip constant;
  constant.effects.push_back(MakeAudioEffect(44, 1));
  SetParam(constant.effects[0], L"Cutoff", 900);
  SetParam(constant.effects[0], L"Resonance", 0.9);
  Clip keyed = constant;
  Param(keyed.effects[0], L"Cutoff").SetKey(0, 900, zo::Interpolation::Linear);
  Param(keyed.effects[0], L"Cutoff").SetKey(kTicksPerSecond, 900, zo::Interpolation::Linear);
  AudioEffectProcessor fa, fb;
  RunInBlocks(fa, constant, a, 1, 48000, 512);
  RunInBlocks(fb, keyed, b, 1, 48000, 300);
  EXPECT_EQ(a, b);
}

TEST(AudioEffectProcessorTest, GainConstantAndKeyed) {
  Clip clip;
  clip.effects.push_back(MakeAudioEffect(42, 1));
  SetParam(clip.effects[0], L"Gain", -6.0);
  std::vector<float> s(2 * 10, 1.0f);
  AudioEffectProcessor fx;
  fx.Process(clip, {0, 1, 48000}, s.data(), 10, 2);
  for (float v : s) EXPECT_FLOAT_EQ(v, static_cast<float>(std::pow(10.0, -6.0 / 20.0)));

  // Keyed: 0 dB at sample 0 rising by 20 dB per 48000 samples (per second).
  zo::Curve& g = Param(clip.effects[0], L"Gain");
  g.SetKey(0, 0.0, zo::Interpolation::Linear);
  g.SetKey(kTicksPerSecond, 20.0, zo::Interpolation::Linear);
  std::vector<float> k(3, 1.0f);
  fx.Process(clip, {24000, 24000, 48000}, k.data(), 3, 1);
  EXPECT_FLOAT_EQ(k[0], static_cast<float>(std::pow(10.0, 0.5)));
  EXPECT_FLOAT_EQ(k[1], 10.0f);
  EXPECT_FLOAT_EQ(k[2], 10.0f);  // held after the last key
}

// Filters and the compressor keep state for eight channels; the ninth and
// tenth pass through them unchanged, while gain scales every channel.
TEST(AudioEffectProcessorTest, ChannelsBeyondEightSkipFiltersAndCompressorButNotGain) {
  Clip clip;
  clip.effects.push_back(MakeAudioEffect(43, 1));
  SetParam(clip.effects[0], L"Cutoff", 1000);
  SetParam(clip.effects[0], L"Resonance", 0.7);
  clip.effects.push_back(MakeAudioEffect(45, 2));
  SetParam(clip.effects[1], L"Threshold", -20);
  SetParam(clip.effects[1], L"Ratio", 4);
  SetParam(clip.effects[1], L"Attack", 1);
  SetParam(clip.effects[1], L"Release", 50);
  SetParam(clip.effects[1], L"Makeup", 3);
  constexpr int kChannels = 10;
  constexpr int kFrames = 64;
  std::vector<float> s(kChannels * kFrames, 0.8f);
  AudioEffectProcessor fx;
  fx.Process(clip, {0, 1, 48000}, s.data(), kFrames, kChannels);
  for (int i = 0; i < kFrames; ++i) {
    EXPECT_EQ(s[i * kChannels + 8], 0.8f);
    EXPECT_EQ(s[i * kChannels + 9], 0.8f);
  }
  EXPECT_NE(s[(kFrames - 1) * kChannels], 0.8f);

  Clip gain;
  gain.effects.push_back(MakeAudioEffect(42, 3));
  SetParam(gain.effects[0], L"Gain", 20);
  std::vector<float> g(kChannels, 0.1f);
  fx.Process(gain, {0, 1, 48000}, g.data(), 1, kChannels);
  for (float v : g) EXPECT_FLOAT_EQ(v, 1.0f);
}

struct CompressorCase {
  const char* name;
  double threshold, ratio, makeup;
  float input;
  float expected;  // after the envelope has settled
};

TEST(AudioEffectProcessorTest, CompressorSettledGain) {
  const float makeup6 = static_cast<float>(std::pow(10.0, 6.0 / 20.0));
  const std::vector<CompressorCase> cases = {
      // Ratio below 1 counts as 1: only the makeup gain is applied.
      {"ratio below 1", -20, 0.5, 6, 0.5f, 0.5f * makeup6},
      // A threshold above the signal leaves only the makeup gain.
      {"threshold above signal", 0, 4, 6, 0.5f, 0.5f * makeup6},
      // Envelope 1 at threshold 0.25 (-12 dB), ratio 2: T x (1/T)^(1/2) = 0.5.
      {"2:1 above threshold", 20 * std::log10(0.25), 2, 0, 1.0f, 0.5f},
  };
  for (const CompressorCase& c : cases) {
    SCOPED_TRACE(c.name);
    Clip clip;
    clip.effects.push_back(MakeAudioEffect(45, 1));
    Effect& e = clip.effects[0];
    SetParam(e, L"Threshold", c.threshold);
    SetParam(e, L"Ratio", c.ratio);
    SetParam(e, L"Attack", 0.1);
    SetParam(e, L"Release", 1);
    SetParam(e, L"Makeup", c.makeup);
    std::vector<float> s(2 * 4800, c.input);
    AudioEffectProcessor fx;
    RunInBlocks(fx, clip, s, 2, 48000, 480);
    EXPECT_NEAR(s[s.size() - 1], c.expected, 1e-4);
    EXPECT_NEAR(s[s.size() - 2], c.expected, 1e-4);
  }
}

struct LatencyCase {
  const char* name;
  std::vector<Effect> effects;
  int rate;
  int channels;
  int64_t expected;
};

TEST(AudioEffectProcessorTest, LatencyCountsActiveDenoisers) {
  Effect keyedIdle = Denoise(3, 0);
  Param(keyedIdle, L"Strength").SetKey(0, 0, zo::Interpolation::Linear);
  Effect disabled = Denoise(4, 50);
  disabled.enabled = false;
  Effect mode = Denoise(5, 0);
  SetParam(mode, L"Mode", 1);
  Effect rumble = Denoise(6, 0);
  SetParam(rumble, L"Rumble Cut", 0.1);
  const std::vector<LatencyCase> cases = {
      {"no effects", {}, 48000, 2, 0},
      {"idle denoiser", {Denoise(1, 0)}, 48000, 2, 0},
      {"strength raised", {Denoise(1, 40)}, 48000, 2, 512},
      {"two active", {Denoise(1, 40), Denoise(2, 100)}, 48000, 2, 1024},
      {"keyed strength at 0 counts", {keyedIdle}, 48000, 2, 512},
      {"mode isolate voice", {mode}, 48000, 2, 512},
      {"rumble cut", {rumble}, 48000, 2, 512},
      {"disabled", {disabled}, 48000, 2, 0},
      {"rate below 8000", {Denoise(1, 40)}, 7999, 2, 0},
      {"rate above 192000", {Denoise(1, 40)}, 192001, 2, 0},
      {"65 channels", {Denoise(1, 40)}, 48000, 65, 0},
      {"0 channels", {Denoise(1, 40)}, 48000, 0, 0},
  };
  for (const LatencyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Clip clip;
    clip.effects = c.effects;
    EXPECT_EQ(AudioEffectLatencyFrames(clip, c.rate, c.channels), c.expected);
  }
}

// Without a de-noiser the effect still delays its audio by 512 frames, so
// the latency the clip reports holds; an idle effect leaves samples alone.
TEST(AudioEffectProcessorTest, DenoiseWithoutDenoiserIsA512FrameDelay) {
  Clip clip;
  clip.effects.push_back(Denoise(1, 50));
  std::vector<float> s(2 * 1500, 0.0f);
  for (int i = 0; i < 1500; ++i) {
    s[2 * i] = static_cast<float>(i + 1);
    s[2 * i + 1] = -static_cast<float>(i + 1);
  }
  AudioEffectProcessor fx{AudioDenoiserFactory{}};
  RunInBlocks(fx, clip, s, 2, 48000, 333);
  for (int i = 0; i < 512; ++i) ASSERT_EQ(s[2 * i], 0.0f) << i;
  for (int i = 512; i < 1500; ++i) {
    ASSERT_EQ(s[2 * i], static_cast<float>(i - 511)) << i;
    ASSERT_EQ(s[2 * i + 1], -static_cast<float>(i - 511)) << i;
  }

  Clip idle;
  idle.effects.push_back(Denoise(1, 0));
  std::vector<float> t = {0.25f, -0.5f, 0.75f};
  fx.Process(idle, {0, 1, 48000}, t.data(), 3, 1);
  EXPECT_EQ(t, (std::vector<float>{0.25f, -0.5f, 0.75f}));
}

// A scripted de-noiser that records what it was asked to do and passes audio
// through doubled.
struct DenoiseLog {
  std::vector<bool> prepareResults;  // answers to successive Prepare calls; true once used up
  int prepares = 0;
  int profiles = 0;
  std::vector<DenoiseSettings> settings;  // at each Process call
  std::vector<long long> pieces;
};

class FakeDenoiser : public AudioDenoiser {
 public:
  explicit FakeDenoiser(DenoiseLog* log) : log_(log) {}
  bool Prepare(int, int channels, const DenoiseSettings& s) override {
    channels_ = channels;
    current_ = s;
    const size_t n = static_cast<size_t>(log_->prepares++);
    return n < log_->prepareResults.size() ? log_->prepareResults[n] : true;
  }
  void SetSettings(const DenoiseSettings& s) override { current_ = s; }
  bool SetNoiseProfile(const zo::dsp::DenoiseProfile&) override {
    ++log_->profiles;
    return true;
  }
  void Process(const float* in, float* out, long long frames) override {
    log_->settings.push_back(current_);
    log_->pieces.push_back(frames);
    for (long long i = 0; i < frames * channels_; ++i) out[i] = 2.0f * in[i];
  }

 private:
  DenoiseLog* log_;
  int channels_ = 1;
  DenoiseSettings current_;
};

AudioDenoiserFactory FakeFactory(DenoiseLog* log) {
  return [log] { return std::make_unique<FakeDenoiser>(log); };
}

// "Reduction Limit" passes as is, so keying it to the sample index shows at
// which time each grain's settings were taken.
void KeyReductionLimitToSamples(Effect& e) {
  zo::Curve& c = Param(e, L"Reduction Limit");
  c.SetKey(0, 0, zo::Interpolation::Linear);
  c.SetKey(100 * kTicksPerSecond, 4'800'000, zo::Interpolation::Linear);
}

// Two active de-noisers: the first evaluates its parameters 1024 frames ahead
// of the output, the second 512; keyed parameters are set per 256-frame
// grain, at the grain's start, also across blocks.
TEST(AudioEffectProcessorTest, KeyedDenoiseSettingsPerGrainAndLatencyAhead) {
  DenoiseLog first;
  Clip clip;
  clip.effects.push_back(Denoise(1, 50));
  clip.effects.push_back(Denoise(2, 50));
  KeyReductionLimitToSamples(clip.effects[0]);
  KeyReductionLimitToSamples(clip.effects[1]);
  AudioEffectProcessor fx(FakeFactory(&first));
  std::vector<float> s(600, 0.5f);
  fx.Process(clip, {0, 1, 48000}, s.data(), 300, 1);
  fx.Process(clip, {300, 1, 48000}, s.data() + 300, 300, 1);
  // Calls alternate per block: effect 1 pieces, then effect 2 pieces.
  const std::vector<long long> pieces = {256, 44, 256, 44, 212, 88, 212, 88};
  EXPECT_EQ(first.pieces, pieces);
  const std::vector<float> limits = {1024, 1280, 512, 768, 1280, 1536, 768, 1024};
  ASSERT_EQ(first.settings.size(), limits.size());
  for (size_t i = 0; i < limits.size(); ++i) EXPECT_FLOAT_EQ(first.settings[i].reductionLimit, limits[i]) << i;
  EXPECT_EQ(s[0], 2.0f);  // both de-noisers ran: 0.5 x 2 x 2
}

TEST(AudioEffectProcessorTest, DenoiseSettingsConversionAndNonFiniteDefaults) {
  DenoiseLog log;
  Clip clip;
  clip.effects.push_back(Denoise(1, 150));
  Effect& e = clip.effects[0];
  SetParam(e, L"Model", 1);
  SetParam(e, L"Material", 0.7);
  SetParam(e, L"Mode", 2.4);
  SetParam(e, L"Smoothing", 50);
  SetParam(e, L"Output Mix", 80);
  SetParam(e, L"Clarity", 4);
  SetParam(e, L"De-Ess", 10);
  AudioEffectProcessor fx(FakeFactory(&log));
  float x = 1.0f;
  fx.Process(clip, {0, 1, 48000}, &x, 1, 1);
  ASSERT_EQ(log.settings.size(), 1u);
  const DenoiseSettings& s = log.settings[0];
  EXPECT_FALSE(s.fullBand);
  EXPECT_FLOAT_EQ(s.strength, 1.5f);
  EXPECT_FALSE(s.voice);
  EXPECT_EQ(s.mode, 2);
  EXPECT_FLOAT_EQ(s.smoothing, 0.5f);
  EXPECT_FLOAT_EQ(s.outputMix, 0.8f);
  EXPECT_FLOAT_EQ(s.clarity, 4.0f);
  EXPECT_FLOAT_EQ(s.deEss, 0.1f);

  SetParam(e, L"Warmth", kNaN);
  fx.Process(clip, {1, 1, 48000}, &x, 1, 1);
  ASSERT_EQ(log.settings.size(), 2u);
  EXPECT_EQ(log.settings[1], DenoiseSettings{});
}

// A de-noiser that cannot prepare leaves a delay line in its place and is
// tried again on the next block; a new profile makes a new de-noiser.
TEST(AudioEffectProcessorTest, DenoisePrepareFailureRetriesAndProfileChangeRemakes) {
  DenoiseLog log;
  log.prepareResults = {false};
  Clip clip;
  clip.effects.push_back(Denoise(1, 50));
  clip.effects[0].denoiseProfile = std::make_shared<zo::dsp::DenoiseProfile>();
  AudioEffectProcessor fx(FakeFactory(&log));
  std::vector<float> s(4, 1.0f);
  fx.Process(clip, {0, 1, 48000}, s.data(), 4, 1);
  EXPECT_EQ(s, std::vector<float>(4, 0.0f));  // delayed
  EXPECT_EQ(log.prepares, 1);
  EXPECT_EQ(log.profiles, 0);
  fx.Process(clip, {4, 1, 48000}, s.data(), 4, 1);
  EXPECT_EQ(log.prepares, 2);
  EXPECT_EQ(log.profiles, 1);
  fx.Process(clip, {8, 1, 48000}, s.data(), 4, 1);
  EXPECT_EQ(log.prepares, 2);  // kept
  clip.effects[0].denoiseProfile = std::make_shared<zo::dsp::DenoiseProfile>();
  fx.Process(clip, {12, 1, 48000}, s.data(), 4, 1);
  EXPECT_EQ(log.prepares, 3);
}

// The default processor runs the framework's speech de-noiser with the
// effect's settings and noise profile: its output is that of a SpeechDenoise
// fed the same blocks, which is no plain delay.
TEST(AudioEffectProcessorTest, DefaultProcessorRunsTheSpeechDenoiser) {
  Clip clip;
  clip.effects.push_back(Denoise(1, 80));
  SetParam(clip.effects[0], L"Mode", 2);
  SetParam(clip.effects[0], L"Rumble Cut", 90);
  auto profile = std::make_shared<zo::dsp::DenoiseProfile>();
  profile->magnitudes.fill(0.2f);
  clip.effects[0].denoiseProfile = profile;

  // The settings the effect hands its de-noiser, as a scripted one sees them.
  DenoiseLog log;
  AudioEffectProcessor scripted(FakeFactory(&log));
  float x = 0.0f;
  scripted.Process(clip, {0, 1, 48000}, &x, 1, 1);
  ASSERT_EQ(log.settings.size(), 1u);
  const zo::dsp::DenoiseSettings settings = ToSpeechDenoiseSettings(log.settings[0]);
  EXPECT_EQ(settings.mode, 2);
  EXPECT_FLOAT_EQ(settings.strength, 0.8f);
  EXPECT_FLOAT_EQ(settings.rumbleCutHz, 90.0f);

  std::vector<float> in(2 * 4000);
  uint32_t state = 9;
  for (float& v : in) {
    state = state * 1664525u + 1013904223u;
    v = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
  }
  std::vector<float> got = in;
  AudioEffectProcessor fx;
  RunInBlocks(fx, clip, got, 2, 48000, 700);

  zo::dsp::SpeechDenoise direct;
  ASSERT_TRUE(direct.Prepare(48000, 2, settings));
  ASSERT_TRUE(direct.SetNoiseProfile(*profile));
  std::vector<float> want(in.size());
  for (int64_t at = 0; at < 4000; at += 700) {
    const int64_t n = std::min<int64_t>(700, 4000 - at);
    direct.Process(in.data() + at * 2, want.data() + at * 2, n);
  }
  EXPECT_EQ(got, want);
  double difference = 0;
  for (size_t i = 2 * 512; i < in.size(); ++i) difference += std::abs(got[i] - in[i - 2 * 512]);
  EXPECT_GT(difference, 1.0);
}

// Disabling an effect between two blocks discards its state, so enabling it
// again starts from silence; removed effects lose their state too.
TEST(AudioEffectProcessorTest, DisabledOrRemovedEffectsLoseTheirState) {
  Clip clip;
  clip.effects.push_back(MakeAudioEffect(44, 1));
  SetParam(clip.effects[0], L"Cutoff", 500);
  SetParam(clip.effects[0], L"Resonance", 0.7);
  AudioEffectProcessor fx;
  std::vector<float> warm(256, 1.0f);
  fx.Process(clip, {0, 1, 48000}, warm.data(), 256, 1);
  EXPECT_EQ(fx.StateCount(), 1u);
  clip.effects[0].enabled = false;
  std::vector<float> passed(8, 1.0f);
  fx.Process(clip, {256, 1, 48000}, passed.data(), 8, 1);
  EXPECT_EQ(passed, std::vector<float>(8, 1.0f));
  EXPECT_EQ(fx.StateCount(), 0u);
  clip.effects[0].enabled = true;
  std::vector<float> again(16, 1.0f), fresh(16, 1.0f);
  fx.Process(clip, {264, 1, 48000}, again.data(), 16, 1);
  AudioEffectProcessor other;
  other.Process(clip, {264, 1, 48000}, fresh.data(), 16, 1);
  EXPECT_EQ(again, fresh);

  Clip removed;
  removed.effects.push_back(MakeAudioEffect(42, 9));
  fx.Process(removed, {0, 1, 48000}, again.data(), 16, 1);
  EXPECT_EQ(fx.StateCount(), 1u);
}

TEST(AudioEffectProcessorTest, NothingHappensForDegenerateBlocks) {
  Clip clip;
  clip.effects.push_back(MakeAudioEffect(42, 1));
  SetParam(clip.effects[0], L"Gain", 20);
  AudioEffectProcessor fx;
  std::vector<float> s(4, 1.0f);
  fx.Process(clip, {0, 1, 0}, s.data(), 4, 1);
  fx.Process(clip, {0, 1, 48000}, s.data(), 0, 1);
  fx.Process(clip, {0, 1, 48000}, s.data(), 4, 0);
  fx.Process(clip, {0, 1, 48000}, nullptr, 4, 1);
  EXPECT_EQ(s, std::vector<float>(4, 1.0f));
  EXPECT_EQ(fx.StateCount(), 0u);
}

}  // namespace
}  // namespace rmt::engine
