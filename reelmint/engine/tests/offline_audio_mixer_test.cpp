#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "reelmint/engine/audio_effect_processor.h"
#include "reelmint/engine/offline_audio_mixer.h"
#include "reelmint/engine/tests/ffmpeg_oracle.h"
#include "reelmint/project/clip.h"
#include "reelmint/project/effect.h"
#include "reelmint/project/effect_factory.h"
#include "reelmint/project/media_item.h"

namespace rmt::engine {
namespace {

using rmt::project::Clip;
using rmt::project::MediaItem;

constexpr long long kSecond = 254'016'000'000LL;
constexpr long long kMs = kSecond / 1000;

struct ClipSpec {
  int media = 0;  // index into the fixture's files
  long long startMs = 0;
  long long durationMs = 0;
  long long sourceInMs = 0;
  long long rateNum = 1, rateDen = 1;
  bool preservePitch = true;
  double gainDb = 0;
  double pan = 0;
  long long fadeInMs = 0, fadeOutMs = 0;
};

// Two stereo tone files (amplitude 1/8 per channel), 2 s each, in a scratch
// folder of the test's own.
class OfflineMix : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is missing";
    files_ = {dir_.path() / "a.wav", dir_.path() / "b.wav"};
    ASSERT_TRUE(MakeTone(files_[0], 440, 660));
    ASSERT_TRUE(MakeTone(files_[1], 300, 500));
  }

  static bool MakeTone(const std::filesystem::path& file, int left, int right) {
    return testing::RunFfmpeg({"-filter_complex",
                               "sine=f=" + std::to_string(left) + ":sample_rate=48000:d=2[l];sine=f=" +
                                   std::to_string(right) + ":sample_rate=48000:d=2[r];[l][r]amerge",
                               "-c:a", "pcm_f32le", file.string()});
  }

  AudioClipPlan MakeClip(const ClipSpec& spec, uint64_t id) const {
    AudioClipPlan p;
    p.media.id = id;
    p.media.path = files_[static_cast<size_t>(spec.media)];
    p.media.duration = 2 * kSecond;
    p.media.audioStreams = 1;
    p.media.sampleRate = 48000;
    p.media.channelCount = 2;
    Clip& c = p.clip;
    c.id = id;
    c.kind = rmt::project::ClipKind::Audio;
    c.timelineStart = spec.startMs * kMs;
    c.timelineDuration = spec.durationMs * kMs;
    c.rate = {spec.rateNum, spec.rateDen};
    c.preservePitch = spec.preservePitch;
    c.sourceIn = spec.sourceInMs * kMs;
    c.sourceOut = c.sourceIn + spec.durationMs * kMs * spec.rateNum / spec.rateDen;
    c.audio.gainDb = zo::Curve{spec.gainDb, {}};
    c.audio.pan = zo::Curve{spec.pan, {}};
    c.fadeIn = spec.fadeInMs * kMs;
    c.fadeOut = spec.fadeOutMs * kMs;
    return p;
  }

  AudioSequencePlan MakePlan(const std::vector<ClipSpec>& specs, long long durationMs) const {
    AudioSequencePlan plan;
    plan.sampleRate = 48000;
    plan.channels = 2;
    plan.duration = durationMs * kMs;
    for (size_t i = 0; i < specs.size(); ++i) plan.clips.push_back(MakeClip(specs[i], 100 + i));
    return plan;
  }

  // The whole range in blocks of `block` frames.
  static std::vector<float> RenderAll(OfflineAudioMixer& mixer, uint64_t block) {
    std::vector<float> all, buffer(block * static_cast<size_t>(mixer.Channels()));
    while (const uint64_t got = mixer.Render(buffer.data(), block)) {
      all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(got) * mixer.Channels());
    }
    return all;
  }

  std::vector<float> Oracle(const std::string& graph, long long durationMs) const {
    const auto out = dir_.path() / "expected.f32";
    EXPECT_TRUE(testing::RunFfmpeg({"-i", files_[0].string(), "-i", files_[1].string(), "-filter_complex",
                                    graph + ",apad,atrim=end_sample=" + std::to_string(durationMs * 48),
                                    "-ar", "48000", "-ac", "2", "-f", "f32le", out.string()}));
    return testing::ReadFloats(out);
  }

  testing::ScratchDir dir_;
  std::vector<std::filesystem::path> files_;
};

// The constant-power pan law: pan p% puts cos and sin of (p/100 + 1) x 45 degrees
// on the left and right channels.
std::string PanVolume(double pan) {
  const double angle = (pan / 100.0 + 1.0) * std::numbers::pi / 4.0;
  return "pan=stereo|c0=" + std::to_string(std::cos(angle)) + "*c0|c1=" + std::to_string(std::sin(angle)) + "*c1";
}

struct OracleCase {
  const char* name;
  std::vector<ClipSpec> clips;
  long long durationMs;
  std::string graph;
  double toleranceDb;
  size_t skipFrames;  // the tool's resampler settles at the edges
};

std::vector<OracleCase> OracleCases() {
  const std::string centre = PanVolume(0);
  return {
      {"TwoClipsOverlapping",
       {{0, 0, 1000, 500}, {1, 500, 1000, 0}},
       1500,
       "[0]atrim=0.5:1.5,asetpts=PTS-STARTPTS," + centre + "[x];[1]atrim=0:1,adelay=500|500," + centre +
           "[y];[x][y]amix=inputs=2:normalize=0:duration=longest",
       -80, 0},
      {"Gain", {{0, 0, 1000, 0, 1, 1, true, -6.0}}, 1000, "[0]atrim=0:1,volume=-6dB," + centre, -80, 0},
      // +24 dB takes the tone to 1.4: the mix keeps it (the tool's float
      // output does not clip either).
      {"GainAboveFullScale",
       {{0, 0, 1000, 0, 1, 1, true, 24.0}},
       1000,
       "[0]atrim=0:1,volume=24dB," + centre,
       -80,
       0},
      {"Pan", {{0, 0, 1000, 0, 1, 1, true, 0, -50}}, 1000, "[0]atrim=0:1," + PanVolume(-50), -80, 0},
      {"Fades",
       {{1, 100, 800, 0, 1, 1, true, 0, 0, 300, 300}},
       1000,
       "[1]atrim=0:0.8,afade=t=in:d=0.3,afade=t=out:st=0.5:d=0.3,adelay=100|100," + centre,
       -60,
       0},
      // Direct resampling averages where the tool's resampler filters; close
      // on these low tones, not identical.
      {"Speed2WithoutPitch",
       {{0, 0, 800, 0, 2, 1, false}},
       800,
       "[0]atrim=0:1.6,asetrate=96000,aresample=48000," + centre,
       -25,
       2000},
      {"Speed2PreservingPitch", {{0, 0, 800, 0, 2, 1, true}}, 800, "[0]atrim=0:1.6,atempo=2," + centre, -40, 0},
  };
}

void PrintTo(const OracleCase& c, std::ostream* os) { *os << c.name; }

class OfflineMixOracle : public OfflineMix, public ::testing::WithParamInterface<OracleCase> {};

TEST_P(OfflineMixOracle, MatchesTheToolOnTheSameMix) {
  const OracleCase& c = GetParam();
  OfflineAudioMixer mixer;
  ASSERT_TRUE(mixer.Open(MakePlan(c.clips, c.durationMs), nullptr, 0, 0));
  const std::vector<float> got = RenderAll(mixer, 1000);
  EXPECT_TRUE(mixer.LastError().empty()) << mixer.LastError();
  ASSERT_EQ(got.size(), static_cast<size_t>(c.durationMs * 48 * 2));
  const std::vector<float> expected = Oracle(c.graph, c.durationMs);
  ASSERT_EQ(expected.size(), got.size());
  const size_t skip = c.skipFrames * 2;
  EXPECT_LT(testing::ErrorDb(got, expected, skip, got.size() - 2 * skip), c.toleranceDb);
  float peak = 0;
  for (float v : got) peak = std::max(peak, std::abs(v));
  if (std::string(c.name) == "GainAboveFullScale") {
    EXPECT_GT(peak, 1.3f);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, OfflineMixOracle, ::testing::ValuesIn(OracleCases()),
                         [](const ::testing::TestParamInfo<OracleCase>& info) { return info.param.name; });

TEST_F(OfflineMix, NonFiniteSamplesBecomeSilence) {
  const auto nanFile = dir_.path() / "nan.wav";
  ASSERT_TRUE(testing::RunFfmpeg({"-f", "lavfi", "-i", "aevalsrc=exprs=if(eq(n\\,100)\\,0/0\\,0.25):s=48000:d=0.5",
                                  "-c:a", "pcm_f32le", nanFile.string()}));
  files_[1] = nanFile;
  OfflineAudioMixer mixer;
  ASSERT_TRUE(mixer.Open(MakePlan({{1, 0, 500, 0}}, 500), nullptr, 0, 0));
  const std::vector<float> got = RenderAll(mixer, 512);
  ASSERT_EQ(got.size(), 500u * 48 * 2);
  for (float s : got) ASSERT_TRUE(std::isfinite(s));
  // Frame 100 held the NaN; its neighbours carry the tone.
  EXPECT_EQ(got[200], 0.0f);
  EXPECT_EQ(got[201], 0.0f);
  EXPECT_NE(got[198], 0.0f);
  EXPECT_EQ(got[202], got[198]);
}

TEST_F(OfflineMix, RangesAndBlockSizes) {
  // A 60 s plan whose single clip sits at 9 s.
  AudioSequencePlan plan = MakePlan({{0, 9000, 2000, 0}}, 60000);
  {
    // An end before the start means: to the end of the plan.
    OfflineAudioMixer mixer;
    ASSERT_TRUE(mixer.Open(plan, nullptr, 10 * kSecond, 5 * kSecond));
    EXPECT_EQ(mixer.SampleRate(), 48000);
    EXPECT_EQ(mixer.Channels(), 2);
    std::vector<float> buffer(2 * 48000 * 51);
    EXPECT_EQ(mixer.Render(buffer.data(), 48000 * 51), 48000u * 50);
    EXPECT_TRUE(mixer.AtEnd());
    EXPECT_EQ(mixer.Render(buffer.data(), 10), 0u);
    // The clip's second half (9 s to 11 s) opens the range.
    EXPECT_NE(buffer[2 * 1000], 0.0f);
    EXPECT_EQ(buffer[2 * 48000 + 2 * 10], 0.0f);
  }
  {
    OfflineAudioMixer mixer;
    EXPECT_FALSE(mixer.Open(plan, nullptr, 61 * kSecond, 0));
    EXPECT_EQ(mixer.LastError(), "The export audio range is empty.");
    float sample[2];
    EXPECT_EQ(mixer.Render(sample, 1), 0u);
  }
  {
    // Block size does not change the mix: contiguous blocks never seek.
    OfflineAudioMixer one, other;
    ASSERT_TRUE(one.Open(plan, nullptr, 8 * kSecond, 12 * kSecond));
    ASSERT_TRUE(other.Open(plan, nullptr, 8 * kSecond, 12 * kSecond));
    EXPECT_EQ(RenderAll(one, 4096), RenderAll(other, 333));
  }
  {
    // Normalised format; a null buffer or zero count renders nothing.
    AudioSequencePlan odd = plan;
    odd.sampleRate = 100;
    odd.channels = 12;
    OfflineAudioMixer mixer;
    ASSERT_TRUE(mixer.Open(odd, nullptr, 0, kSecond));
    EXPECT_EQ(mixer.SampleRate(), 8000);
    EXPECT_EQ(mixer.Channels(), 8);
    EXPECT_EQ(mixer.Render(nullptr, 10), 0u);
    std::vector<float> buffer(8);
    EXPECT_EQ(mixer.Render(buffer.data(), 0), 0u);
  }
}

TEST_F(OfflineMix, AFailingClipIsSilentAndTheRestPlays) {
  AudioSequencePlan plan = MakePlan({{0, 0, 1000, 0}, {1, 0, 1000, 0}}, 1000);
  plan.clips[0].media.path = dir_.path() / "missing.wav";
  OfflineAudioMixer mixer;
  ASSERT_TRUE(mixer.Open(plan, nullptr, 0, 0));
  std::vector<float> block(2 * 480);
  ASSERT_EQ(mixer.Render(block.data(), 480), 480u);
  EXPECT_FALSE(mixer.LastError().empty());
  EXPECT_EQ(mixer.OpenDecoderCount(), 1u);  // the playing clip's only
  const std::string first = mixer.LastError();
  const std::vector<float> rest = RenderAll(mixer, 4800);
  EXPECT_EQ(mixer.LastError(), first);
  block.insert(block.end(), rest.begin(), rest.end());
  const std::vector<float> expected = Oracle("[1]atrim=0:1," + PanVolume(0), 1000);
  EXPECT_LT(testing::ErrorDb(block, expected), -80);
}

// An active de-noise effect delays by 512 frames; the mixer reads that far
// ahead after every seek, so the mix is the same with or without it, on every
// read path, from a start inside the clip. An output mix of 0 makes the
// de-noiser pass its (delayed) dry input.
TEST_F(OfflineMix, EffectLatencyIsReadAheadAfterASeek) {
  rmt::project::Effect denoise = rmt::project::MakeEffect(rmt::project::EffectType{71}, 1);
  std::erase_if(denoise.params, [](const rmt::project::EffectParam& p) {
    return p.name == L"Strength" || p.name == L"Output Mix";
  });
  rmt::project::EffectParam strength;
  strength.name = L"Strength";
  strength.value = zo::Curve{50.0, {}};
  denoise.params.push_back(strength);
  rmt::project::EffectParam mix;
  mix.name = L"Output Mix";
  mix.value = zo::Curve{0.0, {}};
  denoise.params.push_back(mix);
  struct Case {
    const char* name;
    ClipSpec spec;
  };
  for (const Case& c : {Case{"normal speed", {0, 0, 900, 0}}, Case{"speed 2 preserving pitch", {0, 0, 900, 0, 2, 1}},
                        Case{"speed 2 without pitch", {0, 0, 900, 0, 2, 1, false}}}) {
    SCOPED_TRACE(c.name);
    AudioSequencePlan plain = MakePlan({c.spec}, 1000);
    AudioSequencePlan delayed = plain;
    delayed.clips[0].clip.effects.push_back(denoise);
    ASSERT_EQ(AudioEffectLatencyFrames(delayed.clips[0].clip, 48000, 2), 512);
    OfflineAudioMixer a, b;
    ASSERT_TRUE(a.Open(plain, nullptr, 300 * kMs, 800 * kMs));
    ASSERT_TRUE(b.Open(delayed, nullptr, 300 * kMs, 800 * kMs));
    const std::vector<float> want = RenderAll(a, 1000), got = RenderAll(b, 1000);
    EXPECT_TRUE(b.LastError().empty()) << b.LastError();
    ASSERT_EQ(got.size(), want.size());
    EXPECT_LT(testing::ErrorDb(got, want), -90);
  }
}

TEST_F(OfflineMix, DecodersOpenWhileTheirClipSounds) {
  OfflineAudioMixer mixer;
  ASSERT_TRUE(mixer.Open(MakePlan({{0, 0, 500, 0}, {1, 1000, 500, 0}}, 2000), nullptr, 0, 0));
  std::vector<float> block(2 * 4800);
  std::vector<uint64_t> open;
  while (mixer.Render(block.data(), 4800) != 0) open.push_back(mixer.OpenDecoderCount());
  // 100 ms blocks: the first clip is open for 0-0.5 s and closes in the block
  // after its end; the second opens at 1 s.
  ASSERT_EQ(open.size(), 20u);
  EXPECT_EQ(open[0], 1u);
  EXPECT_EQ(open[4], 1u);
  EXPECT_EQ(open[5], 0u);
  EXPECT_EQ(open[10], 1u);
  EXPECT_EQ(open[15], 0u);
}

TEST(OfflineAudioMixerTest, ClosedMixerAndPlanWithoutClips) {
  OfflineAudioMixer mixer;
  EXPECT_EQ(mixer.SampleRate(), 48000);
  EXPECT_EQ(mixer.Channels(), 2);
  float buffer[4] = {1, 1, 1, 1};
  EXPECT_EQ(mixer.Render(buffer, 2), 0u);
  AudioSequencePlan plan;
  plan.sampleRate = 48000;
  plan.channels = 2;
  plan.duration = kSecond / 1000;
  ASSERT_TRUE(mixer.Open(plan, nullptr, 0, 0));
  std::vector<float> out(2 * 100, 1.0f);
  EXPECT_EQ(mixer.Render(out.data(), 100), 48u);
  EXPECT_TRUE(std::all_of(out.begin(), out.begin() + 96, [](float s) { return s == 0.0f; }));
  EXPECT_TRUE(mixer.LastError().empty());
}

}  // namespace
}  // namespace rmt::engine
