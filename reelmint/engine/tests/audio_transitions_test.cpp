#include "reelmint/engine/audio_transitions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "zo/core/tick_time.h"

namespace rmt::engine {
namespace {

using rmt::project::Clip;
using rmt::project::Transition;
using rmt::project::TransitionAlignment;
using rmt::project::TransitionType;

constexpr long long kSecond = zo::kTicksPerSecond;

Transition Crossfade(int type, long long cut, long long duration, uint64_t out, uint64_t in,
                     TransitionAlignment alignment = TransitionAlignment::Centered) {
  Transition t;
  t.type = static_cast<TransitionType>(type);
  t.cutPoint = cut;
  t.duration = duration;
  t.alignment = alignment;
  t.outgoingClipId = out;
  t.incomingClipId = in;
  return t;
}

float GainAt(const Transition& t, uint64_t clipId, long long tick) {
  ActiveAudioTransitions active;
  active.items[0] = &t;
  active.count = 1;
  return EvaluateAudioTransitionGain(active, clipId, tick);
}

TEST(AudioTransitionGain, CurvesAtKnownPoints) {
  const Transition power = Crossfade(55, kSecond, kSecond, 1, 2);
  const Transition linear = Crossfade(56, kSecond, kSecond, 1, 2);
  const long long start = power.Start();
  struct Case {
    const Transition* t;
    uint64_t clip;
    long long tick;
    float expected;
  } cases[] = {
      {&power, 1, start, 1.0f},
      {&power, 2, start, 0.0f},
      {&power, 1, start + kSecond / 2, 0.70710677f},
      {&power, 2, start + kSecond / 2, 0.70710677f},
      {&linear, 1, start + kSecond / 4, 0.75f},
      {&linear, 2, start + kSecond / 4, 0.25f},
      {&linear, 1, start + kSecond, 0.0f},
      {&linear, 7, start + kSecond / 4, 0.25f},  // any other clip counts as incoming
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(GainAt(*c.t, c.clip, c.tick), c.expected, 1e-6) << c.clip << " @" << c.tick;
  }
  Transition other = Crossfade(3, kSecond, kSecond, 1, 2);
  EXPECT_EQ(GainAt(other, 1, start + kSecond / 2), 1.0f);
}

TEST(AudioTransitionGain, ZeroLengthTransitionDoesNotMute) {
  const Transition t = Crossfade(56, kSecond, 0, 1, 2);
  EXPECT_EQ(GainAt(t, 1, kSecond + 10), 1.0f);
  EXPECT_EQ(GainAt(t, 2, kSecond - 10), 1.0f);
  const Transition p = Crossfade(55, kSecond, 0, 1, 2);
  EXPECT_EQ(GainAt(p, 1, kSecond), 1.0f);
}

TEST(AudioTransitionFind, TakesFirstTwoOverlappingAndMultipliesThem) {
  // Clip 2 runs 1 s..3 s with a crossfade at each end, and a third one that
  // also names it.
  const std::vector<Transition> list = {
      Crossfade(56, kSecond, kSecond, 1, 2),
      Crossfade(56, 3 * kSecond, kSecond, 2, 3),
      Crossfade(56, 2 * kSecond, 4 * kSecond, 9, 2),
      Crossfade(56, 9 * kSecond, kSecond, 4, 5),
  };
  const auto none = FindActiveAudioTransitions({}, 2, 0, 10 * kSecond);
  EXPECT_EQ(none.count, 0);
  const auto far = FindActiveAudioTransitions(list, 4, 0, 8 * kSecond);
  EXPECT_EQ(far.count, 0);
  const auto both = FindActiveAudioTransitions(list, 2, 0, 10 * kSecond);
  ASSERT_EQ(both.count, 2);
  EXPECT_EQ(both.items[0], &list[0]);
  EXPECT_EQ(both.items[1], &list[1]);
  // Range end is exclusive: a block ending where the second starts sees one.
  const auto first = FindActiveAudioTransitions(list, 2, 0, list[1].Start());
  ASSERT_EQ(first.count, 2);  // the long third one overlaps too
  EXPECT_EQ(first.items[1], &list[2]);

  // Two overlapping fades on one clip multiply.
  const std::vector<Transition> overlap = {Crossfade(56, kSecond, 2 * kSecond, 1, 2),
                                           Crossfade(56, 2 * kSecond, 2 * kSecond, 2, 3)};
  const auto active = FindActiveAudioTransitions(overlap, 2, 0, 4 * kSecond);
  ASSERT_EQ(active.count, 2);
  const long long t = 3 * kSecond / 2;  // 75 % into the first (incoming), 25 % into the second
  EXPECT_NEAR(EvaluateAudioTransitionGain(active, 2, t), 0.75f * 0.75f, 1e-6);
}

Clip AudioClip(uint64_t id, long long start, long long duration, long long sourceIn) {
  Clip c;
  c.id = id;
  c.kind = rmt::project::ClipKind::Audio;
  c.timelineStart = start;
  c.timelineDuration = duration;
  c.sourceIn = sourceIn;
  c.sourceOut = sourceIn + duration;
  return c;
}

TEST(AudioTransitionDecodeClip, WidensWithinHandles) {
  const std::vector<Transition> list = {Crossfade(55, 10 * kSecond, 2 * kSecond, 1, 2)};
  // Outgoing clip whose source ends at the media end: no tail handle.
  const Clip out = AudioClip(1, 0, 10 * kSecond, 5 * kSecond);
  const Clip outDecode = BuildAudioTransitionDecodeClip(out, 15 * kSecond, list);
  EXPECT_EQ(outDecode.timelineStart, 0);
  EXPECT_EQ(outDecode.timelineDuration, 10 * kSecond);
  EXPECT_EQ(outDecode.sourceOut, 15 * kSecond);

  // Same clip with spare media: the tail grows by the second half of the fade.
  const Clip outLong = BuildAudioTransitionDecodeClip(out, 60 * kSecond, list);
  EXPECT_EQ(outLong.timelineDuration, 11 * kSecond);
  EXPECT_EQ(outLong.sourceOut, 16 * kSecond);

  // Incoming clip with half a second of head handle: limited to it.
  const Clip in = AudioClip(2, 10 * kSecond, 5 * kSecond, kSecond / 2);
  const Clip inDecode = BuildAudioTransitionDecodeClip(in, 60 * kSecond, list);
  EXPECT_EQ(inDecode.timelineStart, 10 * kSecond - kSecond / 2);
  EXPECT_EQ(inDecode.sourceIn, 0);
  EXPECT_EQ(inDecode.timelineDuration, 5 * kSecond + kSecond / 2);
  EXPECT_EQ(inDecode.audio.gainDb.constant, 0.0);
}

TEST(AudioTransitionDecodeClip, UnknownMediaLengthKeepsSync) {
  const std::vector<Transition> list = {Crossfade(55, 10 * kSecond, 4 * kSecond, 1, 2)};
  // Unknown length: the tail is extended by the whole need, unlimited.
  const Clip out = AudioClip(1, 0, 10 * kSecond, 5 * kSecond);
  const Clip outDecode = BuildAudioTransitionDecodeClip(out, 0, list);
  EXPECT_EQ(outDecode.timelineDuration, 12 * kSecond);
  EXPECT_EQ(outDecode.sourceOut, 17 * kSecond);
  // The head still ends at source tick 0: moving the clip back by more than
  // its source head would play its sound early.
  const Clip in = AudioClip(2, 10 * kSecond, 5 * kSecond, kSecond);
  const Clip inDecode = BuildAudioTransitionDecodeClip(in, -1, list);
  EXPECT_EQ(inDecode.sourceIn, 0);
  EXPECT_EQ(inDecode.timelineStart, 9 * kSecond);
  EXPECT_EQ(inDecode.timelineStart - in.timelineStart, inDecode.sourceIn - in.sourceIn);
}

// Compares the crossfade curves with ffmpeg's acrossfade on the same input:
// a constant 0.5 fading out against silence, and silence against 0.5 fading
// in, at 48 kHz with half a second of overlap.
class FfmpegCrossfade : public ::testing::Test {
 protected:
  static std::vector<float> Render(const std::string& curve, bool outgoing) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("xfade_" + std::to_string(::getpid()) + "_" + curve + (outgoing ? "_o" : "_i"));
    std::filesystem::create_directories(dir);
    const auto raw = dir / "out.raw";
    const std::string a = outgoing ? "0.5" : "0";
    const std::string b = outgoing ? "0" : "0.5";
    const std::string cmd = "ffmpeg -nostdin -v error -y -f lavfi -i aevalsrc=" + a +
                            ":d=1:s=48000 -f lavfi -i aevalsrc=" + b +
                            ":d=1:s=48000 -filter_complex \"[0][1]acrossfade=d=0.5:c1=" + curve + ":c2=" +
                            curve + "\" -f f32le -ac 1 '" + raw.string() + "' 2>/dev/null";
    std::vector<float> samples;
    if (std::system(cmd.c_str()) == 0) {
      std::ifstream in(raw, std::ios::binary);
      in.seekg(0, std::ios::end);
      samples.resize(static_cast<size_t>(in.tellg()) / sizeof(float));
      in.seekg(0);
      in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 4));
    }
    std::filesystem::remove_all(dir);
    return samples;
  }
};

TEST_F(FfmpegCrossfade, MatchesAcrossfadeWithinTolerance) {
  if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "ffmpeg is not installed; the crossfade comparison needs the ffmpeg command";
  }
  constexpr int kRate = 48000;
  constexpr int kOverlap = kRate / 2;
  constexpr int kFadeStart = kRate - kOverlap;  // in the output
  const Transition t = Crossfade(0, kSecond, kSecond / 2, 1, 2, TransitionAlignment::EndAtCut);
  struct Case {
    int type;
    const char* curve;
    bool outgoing;
    double progress;
    double toleranceDb;
  } cases[] = {
      {55, "qsin", true, 0.1, 0.02},  {55, "qsin", true, 0.5, 0.02},  {55, "qsin", true, 0.9, 0.05},
      {55, "qsin", false, 0.1, 0.05}, {55, "qsin", false, 0.5, 0.02}, {55, "qsin", false, 0.9, 0.02},
      {56, "tri", true, 0.25, 0.02},  {56, "tri", true, 0.75, 0.02},  {56, "tri", false, 0.25, 0.02},
      {56, "tri", false, 0.75, 0.02},
  };
  std::map<std::string, std::vector<float>> renders;  // one ffmpeg run per curve and side
  for (const Case& c : cases) {
    const std::string key = std::string(c.curve) + (c.outgoing ? "o" : "i");
    if (renders.count(key) == 0) renders[key] = Render(c.curve, c.outgoing);
    const auto& samples = renders[key];
    ASSERT_GE(samples.size(), static_cast<size_t>(kRate)) << c.curve;
    Transition typed = t;
    typed.type = static_cast<TransitionType>(c.type);
    const int offset = static_cast<int>(c.progress * kOverlap);
    const long long tick = typed.Start() + zo::detail::MulDivRound(offset, kSecond, kRate);
    const double ours = 0.5 * GainAt(typed, c.outgoing ? 1 : 2, tick);
    const double theirs = samples[static_cast<size_t>(kFadeStart + offset)];
    ASSERT_GT(theirs, 0.0);
    EXPECT_NEAR(20.0 * std::log10(ours / theirs), 0.0, c.toleranceDb)
        << c.curve << (c.outgoing ? " out " : " in ") << c.progress;
  }
}

}  // namespace
}  // namespace rmt::engine
