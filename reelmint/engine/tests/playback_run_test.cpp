#include "reelmint/engine/playback_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

#include "reelmint/engine/program_frame_queue.h"
#include "reelmint/engine/tests/scripted_plan_renderer.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"

namespace rmt::engine {
namespace {

using testing::FakeDevice;
using testing::RenderScript;
using testing::ScriptedPlanRenderer;
using Completed = ProgramFrameQueue::Completed;

constexpr long long kStep25 = 10'160'640'000;
constexpr long long kStep50 = 5'080'320'000;
constexpr long long kNone = std::numeric_limits<long long>::min();

TEST(PlaybackStepTest, OneStep) {
  constexpr long long kMax = std::numeric_limits<long long>::max();
  struct Case {
    const char* name;
    long long t, step;
    double rate;
    long long duration;
    bool loop;
    long long loopStart, loopEnd;
    long long expected;  // kNone: the step fails
  };
  const Case cases[] = {
      {"forward", 0, 10, 1.0, 100, false, 0, 0, 10},
      {"forward reaching the end", 90, 10, 1.0, 100, false, 0, 0, kNone},
      {"no duration never ends", 1'000'000, 10, 1.0, 0, false, 0, 0, 1'000'010},
      {"forward wraps at the loop end", 45, 10, 2.0, 100, true, 20, 50, 20},
      {"inactive loop", 45, 10, 1.0, 100, true, 50, 20, 55},
      {"backward", 25, 10, -1.0, 100, false, 0, 0, 15},
      {"backward to zero", 10, 10, -1.0, 100, false, 0, 0, 0},
      {"backward below zero", 5, 10, -1.0, 100, false, 0, 0, kNone},
      {"backward wraps below the loop start", 25, 10, -1.0, 100, true, 20, 50, 40},
      {"backward wrap never before the loop start", 25, 40, -1.0, 100, true, 20, 50, 20},
      {"overflow", kMax - 5, 10, 1.0, 0, false, 0, 0, kNone},
  };
  for (const Case& c : cases) {
    const std::optional<long long> got =
        PlaybackStepFrom(c.t, c.step, c.rate, c.duration, c.loop, c.loopStart, c.loopEnd);
    EXPECT_EQ(got.value_or(kNone), c.expected) << c.name;
  }
  EXPECT_EQ(PlaybackFrameStep({0, 1}), 8'467'200'000);
  EXPECT_EQ(PlaybackFrameStep({25, 0}), 8'467'200'000);
  EXPECT_EQ(PlaybackFrameStep({25, 1}), kStep25);
}

// A plan that shows one plain full-frame clip of `clipRate` at `speed`.
ProgramFramePlan DirectPlan(long long time, zo::Rational clipRate, zo::Rational speed, long long sourceTime) {
  ProgramFramePlan plan;
  plan.time = time;
  plan.outputWidth = plan.renderWidth = 1920;
  plan.outputHeight = plan.renderHeight = 1080;
  ProgramVideoLayerPlan& layer = plan.layers.emplace_back();
  layer.media.frameRate = clipRate;
  layer.media.width = 1920;
  layer.media.height = 1080;
  layer.clip.id = 1;
  layer.clip.rate = speed;
  layer.clip.motion.CenterIn(1920, 1080);
  layer.sourceTime = sourceTime;
  return plan;
}

TEST(PlayerHoldSpanTest, SpansOfSlowerSources) {
  const long long t = 10 * kStep50;
  // A 25 fps clip in a 50 fps sequence, at a source frame's start: one
  // sample is skipped.
  const ProgramFramePlan half = DirectPlan(t, {25, 1}, {1, 1}, 5 * kStep25);
  const std::optional<PlayerHoldSpan> span = PlayerHoldSpanOf(half, kStep50);
  ASSERT_TRUE(span);
  EXPECT_EQ(*span, (PlayerHoldSpan{t, t + kStep25}));
  EXPECT_EQ(NextPlaybackSampleAfterHold(t, *span, {50, 1}, 1.0, 0, false, 0, 0), t + kStep25);
  // Backwards the walk leaves the span at its start.
  EXPECT_EQ(NextPlaybackSampleAfterHold(t + kStep50, *span, {50, 1}, -1.0, 0, false, 0, 0), t - kStep50);

  // Halfway into a source frame the span starts half a frame earlier.
  const std::optional<PlayerHoldSpan> mid = PlayerHoldSpanOf(DirectPlan(t, {25, 1}, {1, 1}, kStep25 / 2), 0);
  ASSERT_TRUE(mid);
  EXPECT_EQ(*mid, (PlayerHoldSpan{t - kStep25 / 2, t + kStep25 / 2}));

  // A clip at half speed in a 25 fps sequence holds each frame twice as long.
  const std::optional<PlayerHoldSpan> slow = PlayerHoldSpanOf(DirectPlan(t, {25, 1}, {1, 2}, 0), kStep25);
  ASSERT_TRUE(slow);
  EXPECT_EQ(slow->end - slow->start, 20'321'280'000);
  EXPECT_EQ(NextPlaybackSampleAfterHold(t, *slow, {25, 1}, 1.0, 0, false, 0, 0), t + 2 * kStep25);

  // A 60 fps clip in a 25 fps sequence: spans shorter than the step count
  // only without a minimum.
  const ProgramFramePlan fast = DirectPlan(t, {60, 1}, {1, 1}, 0);
  EXPECT_FALSE(PlayerHoldSpanOf(fast, kStep25));
  EXPECT_TRUE(PlayerHoldSpanOf(fast, 0));
}

TEST(PlayerHoldSpanTest, SpansAreClippedAndBounded) {
  // The clip ends inside the source frame: the span ends with the clip and
  // the next sample is the first at or after the clip's end.
  ProgramFramePlan plan = DirectPlan(4 * kStep50, {25, 1}, {1, 1}, 2 * kStep25);
  plan.layers[0].clip.timelineDuration = 5 * kStep50;
  const std::optional<PlayerHoldSpan> span = PlayerHoldSpanOf(plan, 0);
  ASSERT_TRUE(span);
  EXPECT_EQ(*span, (PlayerHoldSpan{4 * kStep50, 5 * kStep50}));
  EXPECT_EQ(NextPlaybackSampleAfterHold(4 * kStep50, *span, {50, 1}, 1.0, 0, false, 0, 0), 5 * kStep50);

  // Farther than 1024 steps: no sample.
  const PlayerHoldSpan far{0, 2000 * kStep50};
  EXPECT_FALSE(NextPlaybackSampleAfterHold(0, far, {50, 1}, 1.0, 0, false, 0, 0));
  // A loop that wraps inside the span continues at its start, whether the
  // wrap comes with the first step or during the walk, in both directions.
  const long long loopStart = kStep50;
  const long long loopEnd = 4 * kStep50;
  EXPECT_EQ(NextPlaybackSampleAfterHold(loopEnd - kStep50, {0, 10 * kStep50}, {50, 1}, 1.0, 0, true,
                                        loopStart, loopEnd),
            loopStart);
  EXPECT_EQ(
      NextPlaybackSampleAfterHold(loopStart, {0, 10 * kStep50}, {50, 1}, 1.0, 0, true, loopStart, loopEnd),
      loopStart);
  EXPECT_EQ(NextPlaybackSampleAfterHold(loopEnd - kStep50, {0, 10 * kStep50}, {50, 1}, -1.0, 0, true,
                                        loopStart, loopEnd),
            loopEnd - kStep50);
  // At the sequence end there is nothing behind the span.
  EXPECT_FALSE(NextPlaybackSampleAfterHold(0, {0, 3 * kStep50}, {50, 1}, 1.0, 2 * kStep50, false, 0, 0));
}

TEST(PlayerHoldSpanTest, OnlyAPlainSingleLayerHolds) {
  struct Case {
    const char* name;
    void (*change)(ProgramFramePlan&);
  };
  const Case cases[] = {
      {"title on top", [](ProgramFramePlan& p) { p.layers.emplace_back().title = true; }},
      {"graphic", [](ProgramFramePlan& p) { p.layers.emplace_back().graphic = true; }},
      {"backdrop", [](ProgramFramePlan& p) { p.layers.emplace_back().backdrop = true; }},
      {"particle", [](ProgramFramePlan& p) { p.layers.emplace_back().particle = true; }},
      {"overlay role", [](ProgramFramePlan& p) { p.layers.emplace_back().role = ProgramLayerRole::Overlay; }},
      {"two video layers", [](ProgramFramePlan& p) { p.layers.push_back(p.layers[0]); }},
      {"auditioned Look", [](ProgramFramePlan& p) { p.previewLook.emplace(); }},
      {"auditioned title animation", [](ProgramFramePlan& p) { p.previewTitleAnimation.emplace(); }},
      {"half opacity", [](ProgramFramePlan& p) { p.layers[0].clip.opacity.constant = 50; }},
      {"no frame rate",
       [](ProgramFramePlan& p) {
         p.layers[0].media.frameRate = {0, 1};
       }},
      {"no layers", [](ProgramFramePlan& p) { p.layers.clear(); }},
  };
  ASSERT_TRUE(PlayerHoldSpanOf(DirectPlan(0, {25, 1}, {1, 1}, 0), 0));
  for (const Case& c : cases) {
    ProgramFramePlan plan = DirectPlan(0, {25, 1}, {1, 1}, 0);
    c.change(plan);
    EXPECT_FALSE(PlayerHoldSpanOf(plan, 0)) << c.name;
  }
  // The interpreted rate wins over the stream's.
  ProgramFramePlan interpreted = DirectPlan(0, {0, 1}, {1, 1}, 0);
  interpreted.layers[0].media.interpretation.frameRate = {25, 1};
  EXPECT_EQ(PlayerHoldSpanOf(interpreted, 0), (PlayerHoldSpan{0, kStep25}));
}

// A queue with a scripted render step and a project of one full-frame clip
// of `frames` sequence frames.
struct RunFixture {
  std::shared_ptr<RenderScript> script = std::make_shared<RenderScript>();
  std::unique_ptr<ProgramFrameQueue> queue;
  project::Project project;
  uint64_t sequenceId = 0;
  long long step = 0;
  std::atomic<bool> noCancel{false};

  RunFixture(zo::Rational sequenceRate, zo::Rational clipRate, int frames, size_t depth) {
    queue = std::make_unique<ProgramFrameQueue>(ProgramFrameQueue::SpeedProbe{},
                                                std::make_unique<ScriptedPlanRenderer>(script));
    queue->Configure(FakeDevice(), nullptr, ProgramFrameWorkload::Interactive);
    queue->SetPlaybackRunDepth(depth);
    step = PlaybackFrameStep(sequenceRate);
    project::MediaItem media;
    media.path = "/media/clip.mov";
    media.videoStreams = 1;
    media.width = 1920;
    media.height = 1080;
    media.frameRate = clipRate;
    media.duration = media.videoDuration = 100 * zo::kTicksPerSecond;
    const uint64_t mediaId = project.AddMedia(media, 0).id;
    project::Sequence& sequence =
        project.CreateSequence(L"S", sequenceRate, 1920, 1080, 48000, project::SequenceKind::Timeline, 0);
    project::Clip clip;
    clip.id = 1;
    clip.kind = project::ClipKind::Video;
    clip.sourceId = mediaId;
    clip.timelineDuration = clip.sourceOut = frames * step;
    clip.motion.CenterIn(1920, 1080);
    EXPECT_TRUE(sequence.EnsureUnique().videoTracks.at(0).Insert(clip));
    sequenceId = sequence.Id();
  }
  uint64_t Play(long long ticks, double rate, bool loop = false, long long loopStart = 0,
                long long loopEnd = 0) {
    ProgramPlaybackHint hint{true, rate, loop, loopStart, loopEnd};
    return queue->RequestProjectFrame(project, sequenceId, ticks, 3, false, std::nullopt, {}, 1, false, false,
                                      hint, nullptr, false, 0, std::nullopt, 0, std::nullopt);
  }
  void WaitPublished(uint64_t count) {
    while (queue->GetDiagnostics().completedRequests < count) std::this_thread::yield();
    while (queue->GetDiagnostics().activeRequestId != 0) std::this_thread::yield();
  }
  // Times of the frames taken, in frames of the sequence.
  std::vector<long long> TakeFrames(uint64_t id) {
    std::vector<long long> frames;
    for (const Completed& c : queue->TakeCompleted(100)) {
      EXPECT_EQ(c.id, id) << "every frame of a run carries the id of the request that started it";
      frames.push_back(c.ticks / step);
    }
    return frames;
  }
  // Renders a still request and returns every render time (in frames) that
  // came before it: the run has ended when nothing follows.
  std::vector<long long> FramesRenderedBeforeAStill() {
    const uint64_t still = queue->Request(ProgramFramePlan{}, true, false);
    EXPECT_TRUE(queue->WaitForCompleted(still, noCancel));
    std::lock_guard lock(script->mutex);
    std::vector<long long> frames;
    for (const auto& call : script->calls) {
      if (call.id != still) frames.push_back(call.time / step);
    }
    return frames;
  }
};

TEST(PlaybackRunTest, ForwardRunWaitsForRoomAndStopsBeforeTheEnd) {
  RunFixture f({25, 1}, {25, 1}, 10, 4);
  const uint64_t id = f.Play(0, 1.0);
  f.WaitPublished(4);
  EXPECT_EQ(f.TakeFrames(id), (std::vector<long long>{0, 1, 2, 3})) << "the run keeps at most its depth";
  f.WaitPublished(8);
  EXPECT_EQ(f.TakeFrames(id), (std::vector<long long>{4, 5, 6, 7}));
  f.WaitPublished(10);
  EXPECT_EQ(f.TakeFrames(id), (std::vector<long long>{8, 9}));
  EXPECT_EQ(f.FramesRenderedBeforeAStill(), (std::vector<long long>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(PlaybackRunTest, WaitingForAFrameMakesRoomForTheRun) {
  // An owner that collects a run's frames with WaitForCompleted frees room
  // just as TakeCompleted does: the run must go on rendering.
  RunFixture f({25, 1}, {25, 1}, 10, 2);
  const uint64_t id = f.Play(0, 1.0);
  f.WaitPublished(2);
  std::optional<Completed> first = f.queue->WaitForCompleted(id, f.noCancel);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->ticks, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (f.queue->GetDiagnostics().completedRequests < 3 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  EXPECT_EQ(f.queue->GetDiagnostics().completedRequests, 3u) << "the run was never woken";
  EXPECT_EQ(f.TakeFrames(id), (std::vector<long long>{1, 2}));
}

TEST(PlaybackRunTest, LoopsAndBackwardRuns) {
  {
    SCOPED_TRACE("forward loop");
    RunFixture f({25, 1}, {25, 1}, 10, 6);
    const uint64_t id = f.Play(3 * f.step, 1.0, true, 2 * f.step, 5 * f.step);
    f.WaitPublished(6);
    EXPECT_EQ(f.TakeFrames(id), (std::vector<long long>{3, 4, 2, 3, 4, 2}));
  }
  {
    SCOPED_TRACE("backward loop");
    RunFixture f({25, 1}, {25, 1}, 10, 5);
    const uint64_t id = f.Play(3 * f.step, -1.0, true, 2 * f.step, 5 * f.step);
    f.WaitPublished(5);
    EXPECT_EQ(f.TakeFrames(id), (std::vector<long long>{3, 2, 4, 3, 2}));
  }
  {
    SCOPED_TRACE("backward to the start");
    RunFixture f({25, 1}, {25, 1}, 10, 8);
    const uint64_t id = f.Play(3 * f.step, -1.0);
    f.WaitPublished(4);
    EXPECT_EQ(f.FramesRenderedBeforeAStill(), (std::vector<long long>{3, 2, 1, 0}));
    EXPECT_EQ(f.TakeFrames(id).size(), 4u);
  }
}

TEST(PlaybackRunTest, HoldSpansSkipSamplesAndTravelWithTheFrame) {
  // A 25 fps clip in a 50 fps sequence: every other sample is skipped.
  RunFixture f({50, 1}, {25, 1}, 8, 8);
  const uint64_t id = f.Play(0, 1.0);
  f.WaitPublished(4);
  std::vector<Completed> frames = f.queue->TakeCompleted(100);
  ASSERT_EQ(frames.size(), 4u);
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].id, id);
    EXPECT_EQ(frames[i].ticks, static_cast<long long>(2 * i) * kStep50);
    EXPECT_EQ(frames[i].holdStart, frames[i].ticks);
    EXPECT_EQ(frames[i].holdEnd, frames[i].ticks + kStep25);
  }
  EXPECT_EQ(f.FramesRenderedBeforeAStill(), (std::vector<long long>{0, 2, 4, 6}));
}

TEST(PlaybackRunTest, EndedByDepthOneCancelAndNewRequests) {
  {
    SCOPED_TRACE("depth lowered to 1 during a run");
    RunFixture f({25, 1}, {25, 1}, 100, 3);
    const uint64_t id = f.Play(0, 1.0);
    f.WaitPublished(3);
    f.queue->SetPlaybackRunDepth(1);
    EXPECT_EQ(f.TakeFrames(id), (std::vector<long long>{0, 1, 2}));
    f.WaitPublished(4);  // the run's next request sees depth 1 and ends it
    EXPECT_EQ(f.FramesRenderedBeforeAStill(), (std::vector<long long>{0, 1, 2, 3}));
  }
  {
    SCOPED_TRACE("cancel");
    RunFixture f({25, 1}, {25, 1}, 100, 2);
    f.Play(0, 1.0);
    f.WaitPublished(2);
    f.queue->CancelOutstanding();
    f.queue->TakeCompleted(100);
    EXPECT_EQ(f.FramesRenderedBeforeAStill(), (std::vector<long long>{0, 1}));
  }
  {
    SCOPED_TRACE("a depth of 1 never runs");
    RunFixture f({25, 1}, {25, 1}, 100, 1);
    f.Play(5 * f.step, 1.0);
    f.WaitPublished(1);
    f.queue->TakeCompleted(100);
    EXPECT_EQ(f.FramesRenderedBeforeAStill(), (std::vector<long long>{5}));
  }
}

}  // namespace
}  // namespace rmt::engine
