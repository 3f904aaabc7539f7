#include "reelmint/engine/audio_playback_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "reelmint/engine/audio_plan.h"
#include "reelmint/engine/playback_seam.h"
#include "reelmint/engine/tests/fake_audio_device.h"
#include "reelmint/engine/tests/ffmpeg_oracle.h"
#include "reelmint/media/audio_decoder.h"
#include "reelmint/project/effect.h"
#include "reelmint/project/effect_factory.h"
#include "reelmint/project/project.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"
#include "zo/audio/audio_device.h"
#include "zo/core/tick_time.h"

namespace rmt::engine {
namespace {

using rmt::project::Clip;
using rmt::project::MediaItem;
using testing::FakeAudioDevice;
using testing::FakeDeviceState;
using WorkerPass = AudioPlaybackEngine::WorkerPass;

constexpr int kRate = 48000;
constexpr long long kSecond = zo::kTicksPerSecond;
constexpr long long kTicksPerFrame = kSecond / kRate;

// Sample n of the test medium.
float Ramp(double n) { return static_cast<float>(n / 65536.0); }

long long FrameTicks(long long frames) { return frames * kTicksPerFrame; }

// A manual engine on a fake device, playing a mono 48 kHz float WAV of one
// second whose sample n holds n / 65536 (exact in float), so every heard
// sample tells which timeline frame it came from.
class PlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is missing";
    ramp_ = dir_.path() / "ramp.wav";
    ASSERT_TRUE(testing::RunFfmpeg({"-f", "lavfi", "-i", "aevalsrc=exprs=n/65536:s=48000:d=1", "-c:a", "pcm_f32le",
                                    ramp_.string()}));
    engine_ = std::make_unique<AudioPlaybackEngine>(std::make_unique<FakeAudioDevice>(device_),
                                                    AudioPlaybackEngine::ManualWorker{});
  }

  MediaItem Media(const std::filesystem::path& path) const {
    MediaItem m;
    m.id = 1;
    m.path = path;
    m.duration = kSecond;
    m.audioStreams = 1;
    m.sampleRate = kRate;
    m.channelCount = 1;
    return m;
  }

  static Clip Sound(uint64_t id, long long startFrame, long long frames, long long sourceInFrame) {
    Clip c;
    c.id = id;
    c.kind = rmt::project::ClipKind::Audio;
    c.sourceId = 1;
    c.streamIndex = -1;
    c.timelineStart = FrameTicks(startFrame);
    c.timelineDuration = FrameTicks(frames);
    c.sourceIn = FrameTicks(sourceInFrame);
    c.sourceOut = FrameTicks(sourceInFrame + frames);
    return c;
  }

  AudioSequencePlan Plan(std::vector<Clip> clips, std::vector<std::filesystem::path> paths = {}) const {
    AudioSequencePlan plan{kRate, 1, kSecond, {}, {}};
    for (size_t i = 0; i < clips.size(); ++i) {
      AudioClipPlan c;
      c.media = Media(i < paths.size() ? paths[i] : ramp_);
      c.clip = std::move(clips[i]);
      plan.clips.push_back(std::move(c));
    }
    return plan;
  }
  AudioSequencePlan WholeRamp() const { return Plan({Sound(7, 0, kRate, 0)}); }

  // Runs worker passes until the worker would sleep.
  WorkerPass Settle() {
    for (int i = 0; i < 100000; ++i) {
      const WorkerPass pass = engine_->RunWorkerPass();
      if (pass != WorkerPass::Worked) return pass;
    }
    ADD_FAILURE() << "the worker never settled";
    return WorkerPass::Exited;
  }

  // Plays until the session ends (or `limit` frames were pulled).
  std::vector<float> PlayOut(uint64_t limit = 4 * kRate) {
    uint64_t pulled = 0;
    while (pulled < limit) {
      Settle();
      if (!engine_->Running()) break;
      device_->Pump(512);
      pulled += 512;
    }
    Settle();
    return device_->Heard();
  }

  testing::ScratchDir dir_;
  std::filesystem::path ramp_;
  std::shared_ptr<FakeDeviceState> device_ = std::make_shared<FakeDeviceState>();
  std::unique_ptr<AudioPlaybackEngine> engine_;
};

TEST_F(PlaybackTest, PlaysThePlanFromTheStartExactlyAndEnds) {
  engine_->Start(WholeRamp(), 0);
  EXPECT_FALSE(engine_->Idle());
  Settle();
  ASSERT_TRUE(engine_->Running());
  EXPECT_EQ(device_->sampleRate, kRate);
  EXPECT_EQ(device_->channels, 1);
  EXPECT_EQ(engine_->RunningGeneration(), engine_->RequestGeneration());
  EXPECT_EQ(engine_->WantedGeneration(), 0u);
  ASSERT_NE(engine_->ActiveOutput(), nullptr);
  EXPECT_EQ(engine_->ActiveOutput()->id, "fake-default");

  device_->Pump(1000);
  EXPECT_EQ(engine_->PositionTicks(), FrameTicks(1000));  // from the device clock

  const std::vector<float> heard = PlayOut();
  ASSERT_GE(heard.size(), static_cast<size_t>(kRate));
  for (int i = 0; i < kRate; ++i) ASSERT_EQ(heard[i], Ramp(i)) << i;  // no fade-in at frame 0
  for (size_t i = kRate; i < heard.size(); ++i) ASSERT_EQ(heard[i], 0.0f);
  EXPECT_FALSE(engine_->Running());
  EXPECT_TRUE(engine_->Idle());
  EXPECT_EQ(engine_->ActiveOutput(), nullptr);
  EXPECT_EQ(engine_->Underruns(), 0);  // the silence after the end is no underrun
  EXPECT_FALSE(engine_->TakeError().has_value());
}

TEST_F(PlaybackTest, StartingInsideTheRangeFadesInAndCountsFromTheStart) {
  engine_->Start(WholeRamp(), kSecond / 2);
  Settle();
  device_->Pump(100);
  EXPECT_EQ(engine_->PositionTicks(), kSecond / 2 + FrameTicks(100));
  const std::vector<float> heard = PlayOut();
  ASSERT_GE(heard.size(), 24000u);
  EXPECT_EQ(heard[0], 0.0f);
  EXPECT_NEAR(heard[120], 0.5f * Ramp(24120), 1e-6);
  for (int i = 1; i < 240; ++i) EXPECT_LT(heard[i], Ramp(24000 + i)) << i;
  for (int i = 240; i < 24000; ++i) ASSERT_EQ(heard[i], Ramp(24000 + i)) << i;
}

TEST_F(PlaybackTest, NothingPlaysForEmptyRangesAndNoErrorIsRaised) {
  struct Case {
    const char* name;
    std::function<void(AudioPlaybackEngine&, AudioSequencePlan)> start;
  };
  const std::vector<Case> cases = {
      {"start at the end", [](auto& e, auto plan) { e.Start(std::move(plan), kSecond); }},
      {"start past the end", [](auto& e, auto plan) { e.Start(std::move(plan), 5 * kSecond); }},
      {"empty loop", [](auto& e, auto plan) { e.StartLooping(std::move(plan), 0, kSecond / 4, kSecond / 4); }},
      {"reversed loop", [](auto& e, auto plan) { e.StartLooping(std::move(plan), 0, kSecond / 2, kSecond / 4); }},
      {"backwards from 0", [](auto& e, auto plan) { e.StartAtRate(std::move(plan), 0, -1.0); }},
      {"no clips", [](auto& e, auto plan) {
         plan.clips.clear();
         e.Start(std::move(plan), 0);
       }},
      {"no duration", [](auto& e, auto plan) {
         plan.duration = 0;
         e.Start(std::move(plan), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.start(*engine_, WholeRamp());
    Settle();
    EXPECT_FALSE(engine_->Running());
    EXPECT_TRUE(engine_->Idle());
    EXPECT_EQ(engine_->WantedGeneration(), 0u);
    EXPECT_FALSE(engine_->TakeError().has_value());
  }
  EXPECT_EQ(device_->startCalls, 0);
}

TEST_F(PlaybackTest, LoopWrapsWithoutAClickAndThePositionWraps) {
  // Loop [0.25 s, 0.5 s): 12000 frames from frame 12000.
  engine_->StartLooping(WholeRamp(), kSecond / 4, kSecond / 4, kSecond / 2);
  Settle();
  ASSERT_TRUE(engine_->Running());
  uint64_t pulled = 0;
  while (pulled < 12100) {
    device_->Pump(100);
    pulled += 100;
    Settle();
  }
  EXPECT_EQ(engine_->PositionTicks(), FrameTicks(12100));  // wrapped to the loop start + 100
  while (pulled < 30000) {
    device_->Pump(500);
    pulled += 500;
    Settle();
  }
  EXPECT_TRUE(engine_->Running());  // a loop never ends by itself
  const std::vector<float> heard = device_->Heard();
  ASSERT_GE(heard.size(), 30000u);
  for (int i = 0; i < 11760; ++i) ASSERT_EQ(heard[i], Ramp(12000 + i)) << i;  // no fade-in at the loop start
  EXPECT_LT(heard[11999], 1e-4f);                                            // faded out before the wrap
  EXPECT_EQ(heard[12000], 0.0f);                                             // and in after it
  for (int i = 12240; i < 23760; ++i) ASSERT_EQ(heard[i], Ramp(i)) << i;     // second lap: frames 12240..
  // No step between neighbouring samples around either wrap is larger than
  // the fades allow (the ramp itself jumps by 0.18 there).
  for (int wrap : {12000, 24000}) {
    for (int i = wrap - 300; i < wrap + 300; ++i) ASSERT_LT(std::fabs(heard[i + 1] - heard[i]), 0.005f) << i;
  }
  engine_->Stop();
  Settle();
  EXPECT_FALSE(engine_->Running());
  EXPECT_EQ(engine_->WantedGeneration(), 0u);
}

TEST_F(PlaybackTest, LoopsAtOtherRatesWrapWithoutAClick) {
  for (const double rate : {2.0, -2.0, 3.0}) {
    SCOPED_TRACE(rate);
    device_->heard.clear();
    engine_->StartLoopingAtRate(WholeRamp(), kSecond / 4, kSecond / 4, kSecond / 2, rate);
    uint64_t pulled = 0;
    while (pulled < 20000) {  // more than three laps of 12000 / |rate| frames
      Settle();
      device_->Pump(500);
      pulled += 500;
      const long long position = engine_->PositionTicks();
      ASSERT_GE(position, kSecond / 4);
      ASSERT_LE(position, kSecond / 2);
    }
    ASSERT_TRUE(engine_->Running());
    const std::vector<float> heard = device_->Heard();
    ASSERT_EQ(heard.size(), 20000u);
    float peak = 0.0f;
    for (size_t i = 1; i < heard.size(); ++i) {
      ASSERT_LT(std::fabs(heard[i] - heard[i - 1]), 0.005f) << i;
      peak = std::max(peak, heard[i]);
    }
    EXPECT_GT(peak, 0.3f);
    engine_->Stop();
    Settle();
  }
}

TEST_F(PlaybackTest, SlowLoopsFlushTheTempoStageAndStartItAgain) {
  // Half speed over a 6000-frame loop: about 12000 output frames a lap.
  engine_->StartLoopingAtRate(WholeRamp(), kSecond / 4, kSecond / 4, kSecond / 4 + FrameTicks(6000), 0.5);
  uint64_t pulled = 0;
  while (pulled < 48000) {
    Settle();
    device_->Pump(500);
    pulled += 500;
  }
  ASSERT_TRUE(engine_->Running());
  const std::vector<float> heard = device_->Heard();
  ASSERT_EQ(heard.size(), 48000u);
  // Every stretch of a quarter lap carries sound: the stage was restarted
  // after each wrap instead of running dry.
  for (size_t from = 0; from + 3000 <= heard.size(); from += 3000) {
    float peak = 0.0f;
    for (size_t i = from; i < from + 3000; ++i) peak = std::max(peak, std::fabs(heard[i]));
    EXPECT_GT(peak, 0.1f) << from;
  }
  EXPECT_EQ(engine_->Underruns(), 0);
  EXPECT_FALSE(engine_->TakeError().has_value());
}

TEST_F(PlaybackTest, BackwardsAtRateTwoStepsDownToTheStartBound) {
  engine_->StartAtRate(WholeRamp(), kSecond / 2, -2.0);
  const std::vector<float> heard = PlayOut();
  ASSERT_GE(heard.size(), 12000u);
  EXPECT_EQ(heard[0], 0.0f);  // started inside the range: fade-in
  // Output frame j samples timeline frame 23999 - 2j, averaging the two
  // source frames it spans.
  for (int j = 240; j < 12000; ++j) ASSERT_NEAR(heard[j], Ramp(23999 - 2 * j - 0.5), 1e-6) << j;
  for (size_t j = 12000; j < heard.size(); ++j) ASSERT_EQ(heard[j], 0.0f) << j;
  EXPECT_FALSE(engine_->Running());
}

TEST_F(PlaybackTest, HalfSpeedStretchesThroughTheTempoStageAndEnds) {
  engine_->StartAtRate(WholeRamp(), 3 * kSecond / 4, 0.5);  // 12000 timeline frames
  const std::vector<float> heard = PlayOut();
  EXPECT_FALSE(engine_->Running());
  size_t last = 0;
  for (size_t i = 0; i < heard.size(); ++i) {
    if (heard[i] != 0.0f) last = i;
  }
  EXPECT_NEAR(static_cast<double>(last), 24000.0, 1200.0);  // about twice as long
  EXPECT_FALSE(engine_->TakeError().has_value());
}

TEST_F(PlaybackTest, ScrubGrainsAreWindowedAndBounded) {
  struct Case {
    const char* name;
    long long time, grain;
    int64_t first, length;
  };
  for (const Case& c : {Case{"10 ms at 0.5 s", kSecond / 2, kSecond / 100, 23760, 480},
                        Case{"at time 0", 0, kSecond / 100, 0, 480}, Case{"0 ticks", kSecond / 2, 0, 24000, 1},
                        Case{"longer than the plan", kSecond / 2, 3 * kSecond, 0, kRate}}) {
    SCOPED_TRACE(c.name);
    device_->heard.clear();
    engine_->StartScrubGrain(WholeRamp(), c.time, c.grain);
    const std::vector<float> heard = PlayOut();
    ASSERT_GE(heard.size(), static_cast<size_t>(c.length));
    for (int64_t i = 0; i < c.length; ++i) {
      ASSERT_NEAR(heard[i], Ramp(c.first + i) * GrainWindowGain(i, c.length), 1e-6) << i;
    }
    for (size_t i = c.length; i < heard.size(); ++i) ASSERT_EQ(heard[i], 0.0f);
    if (c.length > 1) {
      EXPECT_LT(heard[0], 1e-4f);
      EXPECT_LT(heard[c.length - 1], 1e-4f);
    }
  }
}

TEST_F(PlaybackTest, AFailingFileStaysSilentAndReportsOnce) {
  const std::filesystem::path missing = dir_.path() / "missing.wav";
  engine_->Start(Plan({Sound(1, 0, kRate, 0), Sound(2, 0, kRate, 0)}, {ramp_, missing}), 0);
  const std::vector<float> heard = PlayOut();
  ASSERT_GE(heard.size(), static_cast<size_t>(kRate));
  for (int i = 0; i < kRate; ++i) ASSERT_EQ(heard[i], Ramp(i)) << i;
  bool fromDevice = true;
  const auto error = engine_->TakeError(&fromDevice);
  ASSERT_TRUE(error.has_value());
  EXPECT_FALSE(error->empty());
  EXPECT_FALSE(fromDevice);
  EXPECT_FALSE(engine_->TakeError().has_value());
}

TEST_F(PlaybackTest, ANewerRequestSupersedesAndHidesOlderErrors) {
  const std::filesystem::path missing = dir_.path() / "missing.wav";
  engine_->Start(Plan({Sound(1, 0, kRate, 0)}, {missing}), 0);
  Settle();  // plays silence and has an error of its own
  engine_->Start(WholeRamp(), kSecond / 2);
  engine_->Start(WholeRamp(), 0);  // replaces the pending one
  EXPECT_FALSE(engine_->TakeError().has_value());
  const std::vector<float> heard = PlayOut();
  EXPECT_EQ(device_->startCalls, 2);
  // The second request plays, from frame 0 rather than from 0.5 s.
  ASSERT_GE(heard.size(), static_cast<size_t>(kRate));
  for (int i = 0; i < kRate; ++i) ASSERT_EQ(heard[i], Ramp(i)) << i;
  EXPECT_GE(engine_->GetDiagnostics().supersededSessions, 1u);
  EXPECT_FALSE(engine_->TakeError().has_value());
}

TEST_F(PlaybackTest, DeviceFailuresAreReportedWithTheirSentences) {
  struct Case {
    const char* name;
    std::function<void(FakeDeviceState&, AudioPlaybackEngine&)> script;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"start fails without text", [](auto& d, auto&) { d.failNextStart = true; },
       "The audio output could not be opened."},
      {"start fails with text",
       [](auto& d, auto&) {
         d.failNextStart = true;
         d.startError = "The sound server refused the stream.";
       },
       "The sound server refused the stream."},
      {"another output opened",
       [](auto& d, auto& e) {
         e.SetPreferredDevice("wanted");
         d.openedId = "other";
       },
       "The selected audio output could not be opened."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.script(*device_, *engine_);
    engine_->Start(WholeRamp(), 0);
    Settle();
    EXPECT_FALSE(engine_->Running());
    bool fromDevice = true;
    EXPECT_EQ(engine_->TakeError(&fromDevice).value_or("none"), c.error);
    EXPECT_FALSE(fromDevice);
  }
  // The named output is asked for, and reported once it opens.
  device_->openedId.reset();
  engine_->Start(WholeRamp(), 0);
  Settle();
  ASSERT_TRUE(engine_->Running());
  EXPECT_EQ(device_->preferred, "wanted");
  EXPECT_EQ(engine_->ActiveOutput()->id, "wanted");
}

TEST_F(PlaybackTest, ADeviceThatStopsEndsTheSessionWithOneDeviceError) {
  for (const auto& [reason, expected] :
       std::vector<std::pair<std::string, std::string>>{
           {"The output was unplugged.", "The output was unplugged. Reconnect the device and press Play to try again."},
           {"", "The audio output device stopped. Reconnect the device and press Play to try again."}}) {
    engine_->Start(WholeRamp(), 0);
    Settle();
    ASSERT_TRUE(engine_->Running());
    device_->Pump(2000);
    device_->Unplug(reason);
    Settle();
    EXPECT_FALSE(engine_->Running());
    bool fromDevice = false;
    EXPECT_EQ(engine_->TakeError(&fromDevice).value_or("none"), expected);
    EXPECT_TRUE(fromDevice);
    EXPECT_FALSE(engine_->TakeError().has_value());
    EXPECT_EQ(engine_->PositionTicks(), FrameTicks(2000));  // holds where it stopped
  }
  // A later start opens the device again.
  engine_->Start(WholeRamp(), 0);
  Settle();
  EXPECT_TRUE(engine_->Running());
  EXPECT_EQ(device_->startCalls, 3);
}

TEST_F(PlaybackTest, DecodersAreReusedAndReleasedWhenIdle) {
  engine_->Start(WholeRamp(), 0);
  PlayOut();
  EXPECT_EQ(engine_->RetainedDecoderCount(), 1u);
  engine_->Start(WholeRamp(), kSecond / 2);
  Settle();
  AudioPlaybackDiagnostics d = engine_->GetDiagnostics();
  EXPECT_EQ(d.reusedDecoders, 1u);
  EXPECT_EQ(d.decoderOpenAttempts, 1u);
  EXPECT_EQ(d.openAttemptsAtStart, 1u);
  engine_->Stop();
  Settle();
  EXPECT_EQ(engine_->RetainedDecoderCount(), 1u);
  EXPECT_EQ(engine_->RunWorkerPass(), WorkerPass::Waiting);
  EXPECT_EQ(engine_->RunWorkerPass(true), WorkerPass::Worked);  // five idle seconds passed
  EXPECT_EQ(engine_->RetainedDecoderCount(), 0u);
}

TEST_F(PlaybackTest, ReleasingAFileInUseSilencesItsClipAndFreesIt) {
  engine_->ReleaseDecodersForPath({});
  EXPECT_TRUE(engine_->IdleForPath({}));
  EXPECT_EQ(engine_->RunWorkerPass(), WorkerPass::Waiting);

  engine_->Start(WholeRamp(), 0);
  EXPECT_EQ(engine_->RunWorkerPass(), WorkerPass::Worked);  // started with the prefill only
  ASSERT_TRUE(engine_->Running());
  engine_->ReleaseDecodersForPath(ramp_);
  EXPECT_FALSE(engine_->IdleForPath(ramp_));
  EXPECT_TRUE(engine_->IdleForPath(dir_.path() / "other.wav"));
  Settle();
  EXPECT_TRUE(engine_->IdleForPath(ramp_));
  const size_t queued = device_->Heard().size() + 2 * kRate / 5 + 1024;  // what the ring may still hold
  const std::vector<float> heard = PlayOut();
  ASSERT_GE(heard.size(), static_cast<size_t>(kRate));
  for (size_t i = queued; i < heard.size(); ++i) ASSERT_EQ(heard[i], 0.0f) << i;
  EXPECT_FALSE(engine_->TakeError().has_value());
  EXPECT_EQ(engine_->RetainedDecoderCount(), 0u);  // closed, so nothing to keep

  // A kept decoder of the file goes too.
  engine_->Start(WholeRamp(), 0);
  PlayOut();
  EXPECT_EQ(engine_->RetainedDecoderCount(), 1u);
  engine_->ReleaseDecodersForPath(ramp_);
  Settle();
  EXPECT_EQ(engine_->RetainedDecoderCount(), 0u);
}

// An active de-noise effect: 512 frames of latency; an output mix of 0 passes
// the delayed dry input.
rmt::project::Effect Denoise() {
  rmt::project::Effect e = rmt::project::MakeEffect(rmt::project::EffectType{71}, 99);
  const auto set = [&](const wchar_t* name, double value) {
    rmt::project::EffectParam* p = e.Find(name);
    if (p == nullptr) {
      e.params.emplace_back();
      p = &e.params.back();
      p->name = name;
    }
    p->value = zo::Curve{};
    p->value.constant = value;
  };
  set(L"Strength", 50);
  set(L"Mode", 0);
  set(L"Rumble Cut", 0);
  set(L"Output Mix", 0);
  return e;
}

TEST_F(PlaybackTest, EffectLatencyIsAbsorbedAfterASeek) {
  Clip clip = Sound(7, 0, kRate, 0);
  clip.effects.push_back(Denoise());
  engine_->Start(Plan({clip}), kSecond / 2);
  const std::vector<float> heard = PlayOut();
  ASSERT_GE(heard.size(), 24000u);
  for (int i = 240; i < 23000; ++i) ASSERT_EQ(heard[i], Ramp(24000 + i)) << i;
}

TEST_F(PlaybackTest, SpeedChangedClipsAndCrossfadesMixInARateOneSession) {
  // A 2x varispeed clip over the first quarter second, then a cut with a
  // zero-length crossfade between two plain clips.
  Clip fast = Sound(1, 0, 12000, 0);
  fast.rate = {2, 1};
  fast.preservePitch = false;
  fast.sourceOut = FrameTicks(24000);
  AudioSequencePlan plan = Plan({fast, Sound(2, 12000, 12000, 12000), Sound(3, 24000, 24000, 24000)});
  rmt::project::Transition cut;
  cut.id = 50;
  cut.type = rmt::project::TransitionType{55};
  cut.cutPoint = FrameTicks(24000);
  cut.duration = 0;
  cut.outgoingClipId = 2;
  cut.incomingClipId = 3;
  plan.transitions.push_back(cut);
  engine_->Start(std::move(plan), 0);
  const std::vector<float> heard = PlayOut();
  ASSERT_GE(heard.size(), static_cast<size_t>(kRate));
  for (int i = 0; i < 12000; ++i) ASSERT_NEAR(heard[i], Ramp(2 * i + 0.5), 1e-6) << i;
  for (int i = 12000; i < kRate; ++i) ASSERT_NEAR(heard[i], Ramp(i), 1e-7) << i;
}

TEST_F(PlaybackTest, LiveMixPatchesReachTheMix) {
  zo::Curve gain;
  gain.constant = 20.0 * std::log10(0.5);
  zo::Curve pan;
  ASSERT_TRUE(engine_->PublishLiveMix(7, gain, pan, 0, 0));
  engine_->Start(WholeRamp(), 0);  // the plan forms keep the patches
  const std::vector<float> heard = PlayOut();
  for (int i = 0; i < kRate; i += 97) ASSERT_NEAR(heard[i], 0.5f * Ramp(i), 1e-6) << i;
  EXPECT_GT(engine_->GetDiagnostics().liveMixHits, 0u);
}

TEST_F(PlaybackTest, ProjectRequestsBuildTheirPlanOnTheWorker) {
  rmt::project::Project project;
  MediaItem item = Media(ramp_);
  item.id = 0;
  const uint64_t media = project.AddMedia(item, 0).id;
  rmt::project::Sequence& s =
      project.CreateSequence(L"S", {25, 1}, 320, 240, kRate, rmt::project::SequenceKind::Timeline, 0);
  Clip clip = Sound(5, 0, kRate / 2, 0);
  clip.sourceId = media;
  ASSERT_TRUE(s.EnsureUnique().audioTracks.at(0).Insert(clip));
  const uint64_t sequenceId = s.Id();

  engine_->StartProject(project, sequenceId + 1000, 0, false);
  Settle();
  EXPECT_EQ(engine_->TakeError().value_or("none"), "The requested audio sequence no longer exists.");

  engine_->StartProject(project, sequenceId, 0, false);
  const std::vector<float> heard = PlayOut();
  EXPECT_EQ(device_->startCalls, 1);
  float peak = 0.0f;
  for (float v : heard) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.1f);
  EXPECT_FALSE(engine_->TakeError().has_value());
}

TEST_F(PlaybackTest, CompressedMediaPlaysWhatItsDecoderReadsAfterASeek) {
  const std::filesystem::path m4a = dir_.path() / "tone.m4a";
  ASSERT_TRUE(testing::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1", "-c:a",
                                  "aac", m4a.string()}));
  // The decoder on its own (checked against the ffmpeg tool by the media
  // tests), from 0.5 s.
  rmt::media::AudioDecoder decoder;
  ASSERT_TRUE(decoder.Open(m4a, -1, kRate, 1, nullptr, {})) << decoder.LastError();
  ASSERT_TRUE(decoder.Seek(kSecond / 2));
  std::vector<float> expected(20000);
  ASSERT_EQ(decoder.ReadFrames(expected.data(), 20000), 20000);

  engine_->Start(Plan({Sound(7, 0, kRate, 0)}, {m4a}), kSecond / 2);
  const std::vector<float> heard = PlayOut();
  ASSERT_GE(heard.size(), 20000u);
  // After the 5 ms fade-in, the very same samples.
  for (int i = 240; i < 20000; ++i) ASSERT_EQ(heard[i], expected[i]) << i;
  EXPECT_GT(*std::max_element(heard.begin(), heard.end()), 0.1f);  // the tone is at 1/8
}

// The real worker thread against the fake device pumped from this thread
// (run under the thread sanitizer too).
TEST_F(PlaybackTest, ThreadedWorkerPlaysTheSameSamples) {
  auto state = std::make_shared<FakeDeviceState>();
  {
    AudioPlaybackEngine engine(std::make_unique<FakeAudioDevice>(state));
    engine.Start(WholeRamp(), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool started = false;
    while (std::chrono::steady_clock::now() < deadline) {
      (void)engine.PositionTicks();
      (void)engine.GetDiagnostics();
      (void)engine.TakeError();
      if (engine.Running()) started = true;
      if (started && engine.Idle()) break;
      if (state->Pump(256, true) == 0) std::this_thread::yield();
    }
    EXPECT_TRUE(started);
    EXPECT_TRUE(engine.Idle());
    engine.Start(WholeRamp(), 0);  // destroyed while playing
  }
  const std::vector<float> heard = state->Heard();
  ASSERT_GE(heard.size(), static_cast<size_t>(kRate));
  for (int i = 0; i < kRate; ++i) ASSERT_EQ(heard[i], Ramp(i)) << i;
}

}  // namespace
}  // namespace rmt::engine
