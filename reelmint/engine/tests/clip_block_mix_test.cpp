#include "reelmint/engine/clip_block_mix.h"

#include <gtest/gtest.h>

#include <vector>

#include "reelmint/engine/audio_transitions.h"
#include "reelmint/project/clip.h"
#include "zo/core/tick_time.h"

namespace rmt::engine {
namespace {

using rmt::project::Clip;
using rmt::project::MediaAudioChannels;

constexpr int kRate = 48000;
constexpr long long kSecond = zo::kTicksPerSecond;

Clip TenSecondClip() {
  Clip c;
  c.id = 5;
  c.kind = rmt::project::ClipKind::Audio;
  c.timelineDuration = 10 * kSecond;
  c.sourceOut = 10 * kSecond;
  return c;
}

struct Block {
  std::vector<float> source;
  std::vector<float> bus;
  AudioClipMixJob job;

  Block(const Clip& clip, int channels, uint64_t frames, long long position = 0) {
    source.assign(frames * static_cast<uint64_t>(channels), 1.0f);
    bus.assign(source.size(), 0.0f);
    job.clip = &clip;
    job.source = source.data();
    job.bus = bus.data();
    job.frames = frames;
    job.channels = channels;
    job.position = position;
    job.sampleRate = kRate;
  }
  std::vector<float> Mix(bool perFrame) {
    std::fill(bus.begin(), bus.end(), 0.0f);
    perFrame ? MixAudioClipBlockPerFrame(job) : MixAudioClipBlock(job);
    return bus;
  }
};

TEST(AudioPanLaw, Table) {
  struct Case {
    double pan;
    float left, right;
  } cases[] = {{0, 0.70710677f, 0.70710677f}, {-100, 1, 0}, {100, 0, 1}, {-250, 1, 0}, {400, 0, 1}};
  for (const Case& c : cases) {
    const auto g = AudioPanGainsFor(c.pan);
    EXPECT_NEAR(g.first, c.left, 1e-6) << c.pan;
    EXPECT_NEAR(g.second, c.right, 1e-6) << c.pan;
  }
}

TEST(ClipBlockMix, ChannelLayoutsPanAndLevels) {
  Clip clip = TenSecondClip();
  {
    Block b(clip, 2, 4);
    const auto bus = b.Mix(false);
    EXPECT_NEAR(bus[0], 0.70710677f, 1e-6);
    EXPECT_NEAR(bus[1], 0.70710677f, 1e-6);
  }
  clip.audio.pan.constant = -100;
  {
    Block b(clip, 2, 4);
    const auto bus = b.Mix(false);
    EXPECT_EQ(bus[0], 1.0f);
    EXPECT_EQ(bus[1], 0.0f);
  }
  // Mono ignores pan and takes only the first channel level.
  clip.audio.channelLevels = {0.5, 0.25};
  {
    Block b(clip, 1, 4);
    EXPECT_EQ(b.Mix(false)[3], 0.5f);
  }
  // 5.1 pans only 0 and 1; a short level vector leaves the rest at full.
  clip.audio.pan.constant = 0;
  clip.audio.gainDb.constant = -6.0;
  {
    Block b(clip, 6, 2);
    for (bool perFrame : {false, true}) {
      const auto bus = b.Mix(perFrame);
      const float w = 0.5011872f;
      EXPECT_NEAR(bus[6 + 0], w * 0.5f * 0.70710677f, 1e-6);
      EXPECT_NEAR(bus[6 + 1], w * 0.25f * 0.70710677f, 1e-6);
      for (int j = 2; j < 6; ++j) EXPECT_NEAR(bus[6 + j], w, 1e-6) << j;
    }
  }
}

TEST(ClipBlockMix, ShortcutMatchesPerFrameAndFadesRamp) {
  Clip clip = TenSecondClip();
  clip.fadeOut = kSecond;
  clip.audio.gainDb.constant = 3.0;
  clip.audio.channelLevels = {0.9};
  // A block inside the clip takes the shortcut; one ending in the fade-out
  // does not, and both agree with the per-frame path sample for sample.
  for (long long position : {0LL, 9LL * kRate - 100, 10LL * kRate - 100}) {
    Block b(clip, 2, 200, position);
    EXPECT_EQ(b.Mix(false), b.Mix(true)) << position;
  }
  Block end(clip, 1, 200, 10LL * kRate - 100);
  const auto bus = end.Mix(false);
  const float level = 1.4125376f * 0.9f;
  EXPECT_NEAR(bus[0], level * 100.0f / kRate, 1e-5);   // 100 samples before the end
  EXPECT_NEAR(bus[99], level * 1.0f / kRate, 1e-5);
  EXPECT_EQ(bus[150], 0.0f);  // past the clip end
  clip.fadeOutBeyond = kSecond / 2;  // the ramp reaches 0 half a second later
  EXPECT_NEAR(end.Mix(false)[99], level * (1.0f + kRate / 2) / kRate, 1e-5);
}

TEST(ClipBlockMix, TransitionAndSampleRateBelowOne) {
  Clip clip = TenSecondClip();
  rmt::project::Transition t;
  t.type = static_cast<rmt::project::TransitionType>(56);
  t.cutPoint = 0;
  t.duration = 2 * kSecond;
  t.alignment = rmt::project::TransitionAlignment::StartAtCut;
  t.incomingClipId = clip.id;
  const ActiveAudioTransitions active = FindActiveAudioTransitions({&t, 1}, clip.id, 0, 10 * kSecond);
  Block b(clip, 1, 1, kRate / 2);
  b.job.transitions = &active;
  EXPECT_NEAR(b.Mix(false)[0], 0.25f, 1e-6);
  // No rate: every curve, fade and crossfade is read at tick 0, where the
  // incoming side is still silent.
  b.job.sampleRate = 0;
  EXPECT_EQ(b.Mix(false)[0], 0.0f);
  clip.audio.gainDb.SetKey(0, -6.0206, zo::Interpolation::Linear);
  clip.audio.gainDb.SetKey(kSecond, 0.0, zo::Interpolation::Linear);
  b.job.transitions = nullptr;
  EXPECT_NEAR(b.Mix(true)[0], 0.5f, 1e-5);
}

TEST(ClipBlockMix, OverlayOnOwnClipAndOnNestingClip) {
  Clip clip = TenSecondClip();
  OverlayScratch scratch;
  scratch.gainStorage.constant = 6.0206;
  scratch.panStorage.constant = 100;
  scratch.gain = &scratch.gainStorage;
  scratch.pan = &scratch.panStorage;
  scratch.fadeIn = 10 * kSecond;  // the patch's fades replace the clip's
  {
    Block b(clip, 2, 1, 5 * kRate);
    b.job.overlay = &scratch;
    const auto bus = b.Mix(false);
    EXPECT_NEAR(bus[0], 0.0f, 1e-6);
    EXPECT_NEAR(bus[1], 2.0f * 0.5f, 1e-4);
  }
  // A patch on the nesting clip at +6 dB over its stored level raises the
  // clip by 6 dB and keeps the clip's own pan and fades.
  zo::Curve stored;
  stored.constant = -3.0;
  scratch.gainStorage.constant = 3.0206;
  {
    Block b(clip, 2, 1, 5 * kRate);
    b.job.overlay = &scratch;
    b.job.outerClipId = 77;
    b.job.outerGain = &stored;
    auto bus = b.Mix(false);
    EXPECT_NEAR(bus[0], 2.0f * 0.70710677f, 1e-4);
    // With keys the ratio is evaluated per frame at the nesting clip's time.
    stored.SetKey(0, -3.0, zo::Interpolation::Linear);
    b.job.outerStart = 4 * kSecond;
    bus = b.Mix(false);
    EXPECT_NEAR(bus[1], 2.0f * 0.70710677f, 1e-4);
    // A patch without a level curve gives no outer ratio.
    scratch.gain = nullptr;
    bus = b.Mix(false);
    EXPECT_NEAR(bus[1], 0.70710677f, 1e-6);
  }
}

TEST(ClipBlockMix, NothingForInvalidJobs) {
  Clip clip = TenSecondClip();
  Block b(clip, 2, 4);
  b.job.channels = 0;
  EXPECT_EQ(b.Mix(false), std::vector<float>(8, 0.0f));
  b.job.channels = 2;
  b.job.clip = nullptr;
  EXPECT_EQ(b.Mix(true), std::vector<float>(8, 0.0f));
}

TEST(AudioChannelInterpretation, Table) {
  struct Case {
    MediaAudioChannels mode;
    std::vector<float> in;
    int channels;
    std::vector<float> out;
  } cases[] = {
      {MediaAudioChannels::Mono, {1, 0}, 2, {0.5f, 0.5f}},
      {MediaAudioChannels::Left, {1, 2, 3}, 3, {1, 1, 1}},
      {MediaAudioChannels::Right, {1, 2, 3}, 3, {2, 2, 2}},
      {MediaAudioChannels::Right, {1, 4}, 1, {1, 4}},
      {MediaAudioChannels::Stereo, {1, 2}, 2, {1, 2}},
      {MediaAudioChannels::Source, {1, 2}, 2, {1, 2}},
      {static_cast<MediaAudioChannels>(9), {7, 2}, 2, {7, 7}},
  };
  for (auto& c : cases) {
    std::vector<float> buf = c.in;
    ApplyAudioChannelInterpretation(c.mode, buf.data(), buf.size() / static_cast<size_t>(c.channels), c.channels);
    EXPECT_EQ(buf, c.out) << static_cast<int>(c.mode);
  }
}

}  // namespace
}  // namespace rmt::engine
