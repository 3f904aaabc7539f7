#include "zo/audio/speech_denoise_voice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace zo::dsp {
namespace {

using VoiceState = SpeechDenoise::VoiceState;
constexpr int kBins = VoiceState::kBins;

TEST(SpeechDenoiseVoiceTest, DerivedTablePerRate) {
  struct Row {
    int rate;
    int decimation, pitchWindow, minLag, maxLag, transientFrames, onsetFrames, bin150, bin4000, bin300,
        bin8000;
  };
  for (const Row& r :
       {Row{48000, 6, 256, 20, 100, 3, 3, 2, 43, 3, 85}, Row{44100, 5, 282, 22, 111, 3, 3, 2, 46, 3, 93},
        Row{96000, 12, 256, 20, 100, 5, 5, 1, 21, 2, 43},
        // The transient band ends at the Nyquist bin.
        Row{8000, 1, 256, 20, 100, 2, 1, 10, 256, 19, 256}}) {
    SCOPED_TRACE(r.rate);
    VoiceState v;
    v.Prepare(r.rate, 1);
    EXPECT_EQ(v.decimation, r.decimation);
    EXPECT_EQ(v.pitchWindow, r.pitchWindow);
    EXPECT_EQ(v.minLag, r.minLag);
    EXPECT_EQ(v.maxLag, r.maxLag);
    EXPECT_EQ(v.transientFrames, r.transientFrames);
    EXPECT_EQ(v.onsetFrames, r.onsetFrames);
    EXPECT_EQ(v.bin150, r.bin150);
    EXPECT_EQ(v.bin4000, r.bin4000);
    EXPECT_EQ(v.bin300, r.bin300);
    EXPECT_EQ(v.bin8000, r.bin8000);
    EXPECT_EQ(v.pitchHistory.size(), static_cast<size_t>(r.pitchWindow + r.maxLag));
    EXPECT_EQ(v.StorageBytes(), (15u * kBins + v.pitchHistory.size()) * sizeof(float) + 2 * sizeof(double));
  }
}

// Feeds `frames` hops of a signal (channels x 512 layout, newer half) to the
// pitch tracker.
template <typename Signal>
void FeedHops(VoiceState& v, int channels, int frames, Signal signal) {
  std::vector<float> frame(static_cast<size_t>(channels) * 512, 0.0f);
  for (int f = 0; f < frames; ++f) {
    for (int i = 0; i < 256; ++i) {
      for (int c = 0; c < channels; ++c) frame[c * 512 + 256 + i] = signal(f * 256 + i, c);
    }
    v.FeedPitch(frame.data(), channels);
  }
}

TEST(SpeechDenoiseVoiceTest, HarmonicityFindsPitchAndNotNoise) {
  VoiceState v;
  v.Prepare(48000, 2);
  EXPECT_EQ(v.Harmonicity(), 0.0f);  // silence
  FeedHops(v, 2, 20, [](int i, int) { return 0.3f * std::sin(2 * std::numbers::pi * 200.0 * i / 48000); });
  EXPECT_GT(v.Harmonicity(), 0.9f);

  v.Reset();
  uint32_t x = 1;
  FeedHops(v, 2, 20, [&](int, int) {
    x = x * 1664525u + 1013904223u;
    return static_cast<float>(x >> 8) / 8388608.0f - 1.0f;
  });
  EXPECT_LT(v.Harmonicity(), 0.35f);

  // Channels in anti-phase cancel in the mean the tracker listens to.
  v.Reset();
  FeedHops(v, 2, 20, [](int i, int c) {
    return (c == 0 ? 0.3f : -0.3f) * static_cast<float>(std::sin(2 * std::numbers::pi * 200.0 * i / 48000));
  });
  EXPECT_EQ(v.Harmonicity(), 0.0f);
}

// Speech is present for the first 0.2 s; silence then lets presence decay to
// 0, and isolate voice with full pause ducking lowers the gains by 30 dB.
// Speech-like frames answer at once but re-activate only after onsetFrames.
TEST(SpeechDenoiseVoiceTest, PresenceHangsOverThenDucksPausesAndNeedsAnOnset) {
  VoiceState v;
  v.Prepare(48000, 1);
  DenoiseSettings s;
  s.pauseDucking = 1;
  const std::vector<float> m(kBins, 0.0f);
  std::vector<float> gains(kBins, 1.0f);
  int framesActive = 0;
  for (int f = 0; f < 200; ++f) {
    std::fill(gains.begin(), gains.end(), 1.0f);
    v.Isolate(s, m.data(), nullptr, nullptr, gains.data());
    v.Advance();
    framesActive += v.active;
  }
  EXPECT_EQ(framesActive, 37);  // 0.2 s of hops at 48 kHz, rounded down
  EXPECT_LT(v.presence, 1e-3);
  const int speechBin = 20;  // 1875 Hz: speech weight 1, isolate gain 1
  EXPECT_NEAR(20 * std::log10(gains[speechBin]), -30.0, 0.1);

  EXPECT_TRUE(v.Presence(1.0, 0.9, false));
  EXPECT_FALSE(v.active);
  EXPECT_TRUE(v.Presence(1.0, 0.9, false));
  EXPECT_FALSE(v.active);
  EXPECT_TRUE(v.Presence(1.0, 0.9, false));
  EXPECT_TRUE(v.active);
  EXPECT_FALSE(v.Presence(1.0, 0.9, true));   // a transient is never speech
  EXPECT_FALSE(v.Presence(1.0, 0.1, false));  // nor an unpitched frame
}

TEST(SpeechDenoiseVoiceTest, ToneGainFollowsClarityWarmthAndAir) {
  VoiceState v;
  v.Prepare(48000, 1);
  DenoiseSettings s;
  s.clarityDb = s.warmthDb = s.airDb = 0;
  s.deEss = 0;
  s.leveling = 0;
  const std::vector<float> m(kBins, 0.0f);
  std::vector<float> gains(kBins, 1.0f);
  v.Enhance(s, m.data(), gains.data());
  EXPECT_TRUE(std::all_of(v.toneGain.begin(), v.toneGain.end(), [](float g) { return g == 1.0f; }));
  EXPECT_TRUE(std::all_of(gains.begin(), gains.end(), [](float g) { return g == 1.0f; }));

  s.clarityDb = 6;  // a bell centred on 3.5 kHz
  v.Enhance(s, m.data(), gains.data());
  const auto peak = std::max_element(v.toneGain.begin(), v.toneGain.end());
  EXPECT_NEAR(*peak, std::pow(10.0, 6.0 / 20), 0.01);
  EXPECT_NEAR((peak - v.toneGain.begin()) * 48000.0 / 512, 3500, 100);
  EXPECT_EQ(v.toneGain[0], 1.0f);

  s.warmthDb = -12;  // a low shelf: DC drops by 12 dB
  v.Enhance(s, m.data(), gains.data());
  EXPECT_NEAR(20 * std::log10(v.toneGain[0]), -12.0, 1e-3);
  v.Reset();
  EXPECT_NEAR(20 * std::log10(v.toneGain[0]), -12.0, 1e-3);  // kept across resets
}

TEST(SpeechDenoiseVoiceTest, CenterFocusLowersSideSoundInStereoOnly) {
  DenoiseSettings s;
  s.pauseDucking = 0;
  s.musicRejection = 0;
  s.centerFocus = 1;
  std::vector<float> spectrum0(1024), centre(1024), side(1024), m(kBins, 1.0f);
  for (int k = 0; k < 512; ++k) {
    spectrum0[k] = 1.0f;
    spectrum0[512 + k] = 0.5f;
    centre[k] = spectrum0[k];
    centre[512 + k] = spectrum0[512 + k];
    side[k] = -spectrum0[k];
    side[512 + k] = -spectrum0[512 + k];
  }
  struct Case {
    const char* name;
    const float* other;  // channel 1, or none for mono
    float expected;
  };
  for (const Case& c :
       {Case{"centre", centre.data(), 1.0f}, Case{"side", side.data(), 0.01f}, Case{"mono", nullptr, 1.0f}}) {
    SCOPED_TRACE(c.name);
    VoiceState v;
    v.Prepare(48000, c.other ? 2 : 1);
    std::vector<float> gains(kBins);
    for (int f = 0; f < 400; ++f) {
      std::fill(gains.begin(), gains.end(), 1.0f);
      v.Isolate(s, m.data(), c.other ? spectrum0.data() : nullptr, c.other, gains.data());
      v.Advance();
    }
    // The steady magnitude raises the floor towards it, so compare the
    // stereo ratio on top of what mono gives.
    VoiceState mono;
    mono.Prepare(48000, 1);
    std::vector<float> monoGains(kBins);
    for (int f = 0; f < 400; ++f) {
      std::fill(monoGains.begin(), monoGains.end(), 1.0f);
      mono.Isolate(s, m.data(), nullptr, nullptr, monoGains.data());
      mono.Advance();
    }
    EXPECT_NEAR(gains[30] / monoGains[30], c.expected, c.expected * 0.02);
  }
}

// A broadband hit over steady sound is held to twice each bin's earlier level
// for transientFrames frames; the latch then stops the limiting until the
// band energy falls back. Without music rejection nothing is a transient.
TEST(SpeechDenoiseVoiceTest, PercussiveHitIsLimitedForTransientFramesOnly) {
  for (float rejection : {0.6f, 0.0f}) {
    SCOPED_TRACE(rejection);
    VoiceState v;
    v.Prepare(48000, 1);
    DenoiseSettings s;
    s.musicRejection = rejection;
    const std::vector<float> steady(kBins, 1.0f), hit(kBins, 100.0f);
    std::vector<float> gains(kBins);
    const auto frame = [&](const std::vector<float>& m) {
      std::fill(gains.begin(), gains.end(), 1.0f);
      v.Isolate(s, m.data(), nullptr, nullptr, gains.data());
      v.Advance();
    };
    for (int f = 0; f < 100; ++f) frame(steady);
    std::vector<float> preTransient;
    std::vector<bool> latch;
    for (int f = 0; f < 5; ++f) {
      frame(hit);
      preTransient.push_back(v.isoPreTransient[40]);
      latch.push_back(v.transientLatch);
    }
    if (rejection > 0) {
      ASSERT_EQ(v.transientFrames, 3);
      // Held during the three transient frames, following the hit after;
      // once the band average has caught up the latch is released.
      EXPECT_NEAR(preTransient[2], 1.0f, 1e-3);
      EXPECT_GT(preTransient[3], 2.0f);
      EXPECT_EQ(latch, (std::vector<bool>{false, false, true, true, false}));
    } else {
      EXPECT_EQ(v.transientCount, 0);
      EXPECT_GT(preTransient[0], 2.0f);
    }
  }
}

TEST(SpeechDenoiseVoiceTest, RumbleFilterIsRedesignedOnlyWhenTheCutoffChanges) {
  VoiceState v;
  v.Prepare(48000, 2);
  v.rumbleState = {1, 2, 3, 4};
  v.UpdateRumble(100, 48000);  // off -> on clears the states
  EXPECT_EQ(v.rumbleState, (std::vector<double>{0, 0, 0, 0}));
  const double b0 = v.rumbleB0;
  EXPECT_GT(b0, 0.99);
  EXPECT_NEAR(v.rumbleB0 + v.rumbleB1 + v.rumbleB2, 0.0, 1e-12);  // no gain at DC
  v.rumbleState = {1, 2, 3, 4};
  v.UpdateRumble(200, 48000);  // on -> on keeps them
  EXPECT_EQ(v.rumbleState, (std::vector<double>{1, 2, 3, 4}));
  EXPECT_LT(v.rumbleB0, b0);
  v.UpdateRumble(0, 48000);
  EXPECT_EQ(v.rumbleState, (std::vector<double>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace zo::dsp
