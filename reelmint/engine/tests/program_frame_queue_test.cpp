#include "reelmint/engine/program_frame_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "reelmint/engine/program_plan_renderer.h"
#include "reelmint/engine/tests/scripted_plan_renderer.h"
#include "zo/ui/graphics_device.h"

namespace rmt::engine {
namespace {

using testing::FakeDevice;
using testing::RenderScript;
using testing::ScriptedPlanRenderer;
using testing::TestFrame;
using Completed = ProgramFrameQueue::Completed;

constexpr long long kSecond = 254'016'000'000;

// A plan with one plain layer at `time`, so the render step runs.
ProgramFramePlan OneLayerPlan(long long time, zo::Rational rate = {25, 1}) {
  ProgramFramePlan plan;
  plan.sequenceId = 7;
  plan.time = time;
  plan.frameRate = rate;
  plan.layers.emplace_back();
  return plan;
}

struct QueueFixture {
  std::shared_ptr<RenderScript> script = std::make_shared<RenderScript>();
  std::unique_ptr<ProgramFrameQueue> queue;
  std::atomic<bool> noCancel{false};

  explicit QueueFixture(bool withDevice = true) {
    queue = std::make_unique<ProgramFrameQueue>(ProgramFrameQueue::SpeedProbe{},
                                                std::make_unique<ScriptedPlanRenderer>(script));
    if (withDevice) queue->Configure(FakeDevice(), nullptr, ProgramFrameWorkload::Interactive);
  }
  // Spins until `count` requests were published and the worker is idle
  // again. The worker marks its request active before it counts it and
  // clears the mark under the queue mutex while it appends the record, so
  // once the count is seen, a cleared mark means the record is in the list.
  void WaitPublished(uint64_t count) {
    while (queue->GetDiagnostics().completedRequests < count) std::this_thread::yield();
    while (queue->GetDiagnostics().activeRequestId != 0) std::this_thread::yield();
  }
  std::optional<Completed> Wait(uint64_t id) { return queue->WaitForCompleted(id, noCancel); }
  std::vector<long long> RenderedTimes() {
    std::lock_guard lock(script->mutex);
    std::vector<long long> times;
    for (const auto& call : script->calls) times.push_back(call.time);
    return times;
  }
};

TEST(ProgramFrameQueueTest, RapidRequestsCompleteOnlyTheLast) {
  QueueFixture f;
  f.script->holdCall = 0;  // hold the first render until the gate opens
  const uint64_t first = f.queue->Request(OneLayerPlan(0), false, false);
  f.script->WaitForCalls(1);
  uint64_t last = 0;
  for (int i = 1; i <= 10; ++i) last = f.queue->Request(OneLayerPlan(i * kSecond), false, false);
  EXPECT_EQ(f.queue->GetDiagnostics().pendingRequest, 1u);
  f.script->OpenGate();

  std::optional<Completed> done = f.Wait(last);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->ticks, 10 * kSecond);
  EXPECT_TRUE(done->frame);
  EXPECT_EQ(f.RenderedTimes(), (std::vector<long long>{0, 10 * kSecond}));
  EXPECT_TRUE(f.queue->TakeCompleted(100).empty()) << "nothing but the last request may complete";
  // The held request is abandoned once; the nine never taken are not counted.
  EXPECT_EQ(f.queue->GetDiagnostics().supersededRequests, 1u);
  EXPECT_FALSE(f.Wait(first));
}

TEST(ProgramFrameQueueTest, RequestDuringSlowRenderSupersedesItOnce) {
  // The render step either notices the supersession itself or finishes its
  // picture anyway; in both cases the old request ends without a result.
  for (bool rendererNotices : {true, false}) {
    SCOPED_TRACE(rendererNotices ? "render step reports it" : "worker checks after render");
    QueueFixture f;
    f.script->holdCall = 0;
    f.script->holdUntilSuperseded = rendererNotices;
    f.queue->Request(OneLayerPlan(0), false, false);
    f.script->WaitForCalls(1);
    EXPECT_NE(f.queue->GetDiagnostics().activeRequestId, 0u);
    const uint64_t next = f.queue->Request(OneLayerPlan(kSecond), false, false);
    if (!rendererNotices) f.script->OpenGate();

    std::optional<Completed> done = f.Wait(next);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->ticks, kSecond);
    EXPECT_TRUE(f.queue->TakeCompleted(10).empty());
    const ProgramFrameQueue::Diagnostics d = f.queue->GetDiagnostics();
    EXPECT_EQ(d.supersededRequests, 1u);
    EXPECT_EQ(d.completedRequests, 1u);
    EXPECT_EQ(d.activeRequestId, 0u);
  }
}

TEST(ProgramFrameQueueTest, DestructorStopsMidRenderAndDestroysWorkerStateOnTheWorker) {
  QueueFixture f;
  f.script->holdCall = 0;
  f.script->holdUntilSuperseded = true;  // the gate never opens
  f.queue->Request(OneLayerPlan(0), false, false);
  f.script->WaitForCalls(1);
  f.queue.reset();  // must return although the render never finishes on its own
  std::lock_guard lock(f.script->mutex);
  EXPECT_TRUE(f.script->destroyed);
  EXPECT_NE(f.script->destroyedOn, std::this_thread::get_id());
}

TEST(ProgramFrameQueueTest, WaitingNeverReturnsAProvisionalPictureAsFinal) {
  QueueFixture f;
  f.script->holdCall = 1;  // hold the final render after the provisional one is out
  f.script->answer = [](const ProgramFramePlan&, WorkerRenderEnvironment&, size_t index) {
    RenderedPlan result;
    result.frame = TestFrame(index == 0 ? 4 : 16, 8);
    result.provisional = index == 0;
    return result;
  };
  const uint64_t id = f.queue->Request(OneLayerPlan(0), true, false);
  f.script->WaitForCalls(2);  // the provisional picture is in the list now
  std::jthread opener([&] { f.script->OpenGate(); });

  std::optional<Completed> done = f.Wait(id);
  ASSERT_TRUE(done);
  EXPECT_FALSE(done->followUp);
  ASSERT_TRUE(done->frame);
  EXPECT_EQ(done->frame->width, 16);
  EXPECT_TRUE(f.queue->TakeCompleted(10).empty())
      << "the provisional picture was consumed with the final one";
  std::lock_guard lock(f.script->mutex);
  EXPECT_TRUE(f.script->calls[0].allowProvisionalComposite);
  EXPECT_FALSE(f.script->calls[1].allowProvisionalComposite);
}

TEST(ProgramFrameQueueTest, ProvisionalPictureArrivesBeforeTheFinalOne) {
  QueueFixture f;
  f.script->answer = [](const ProgramFramePlan&, WorkerRenderEnvironment&, size_t index) {
    RenderedPlan result;
    result.frame = TestFrame(index == 0 ? 4 : 16, 8);
    result.provisional = index == 0;
    return result;
  };
  const uint64_t id = f.queue->Request(OneLayerPlan(0), true, false);
  f.WaitPublished(1);
  std::vector<Completed> all = f.queue->TakeCompleted(10);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].id, id);
  EXPECT_TRUE(all[0].followUp);
  EXPECT_EQ(all[0].frame->width, 4);
  EXPECT_EQ(all[1].id, id);
  EXPECT_FALSE(all[1].followUp);
  EXPECT_EQ(all[1].frame->width, 16);
}

TEST(ProgramFrameQueueTest, ProvisionalAnswerIsFollowedByAFinalPassOfTheSameId) {
  QueueFixture f;
  f.script->answer = [](const ProgramFramePlan&, WorkerRenderEnvironment& env, size_t) {
    RenderedPlan result;
    result.frame = TestFrame(16, 8);
    result.provisionalAnswer = !env.request->followUpPass;
    return result;
  };
  const uint64_t id = f.queue->Request(OneLayerPlan(0), false, false);
  std::optional<Completed> done = f.Wait(id);
  ASSERT_TRUE(done);
  EXPECT_FALSE(done->followUp);
  std::lock_guard lock(f.script->mutex);
  ASSERT_EQ(f.script->calls.size(), 2u);
  EXPECT_FALSE(f.script->calls[0].followUpPass);
  EXPECT_TRUE(f.script->calls[1].followUpPass);
  EXPECT_EQ(f.script->calls[1].id, id);
}

TEST(ProgramFrameQueueTest, IdsStrictlyIncreaseAcrossKindsAndCancels) {
  QueueFixture f;
  project::Project project;
  std::vector<uint64_t> ids;
  ids.push_back(f.queue->Request(ProgramFramePlan{}, false, false));
  ids.push_back(f.queue->RequestProjectFrame(project, 1, 0, 0, false, std::nullopt, {}, 1, false, false, {},
                                             nullptr, false, 0, std::nullopt, 0, std::nullopt));
  f.queue->CancelOutstanding();
  ids.push_back(f.queue->Request(ProgramFramePlan{}, false, false));
  ids.push_back(f.queue->Request(ProgramFramePlan{}, false, false));
  EXPECT_GT(ids[0], 0u);
  for (size_t i = 1; i < ids.size(); ++i) EXPECT_GT(ids[i], ids[i - 1]);
  EXPECT_EQ(ids[2], ids[1] + 2) << "a cancel uses up one id";
  EXPECT_FALSE(f.Wait(0));
}

TEST(ProgramFrameQueueTest, CancelOutstandingDropsPendingWork) {
  QueueFixture f;
  f.script->holdCall = 0;
  f.queue->Request(OneLayerPlan(0), false, false);
  f.script->WaitForCalls(1);
  const uint64_t dropped = f.queue->Request(OneLayerPlan(kSecond), false, false);
  f.queue->CancelOutstanding();
  EXPECT_FALSE(f.Wait(dropped)) << "a cancelled request can no longer come";
  EXPECT_EQ(f.queue->GetDiagnostics().pendingRequest, 0u);
  f.script->OpenGate();

  const uint64_t after = f.queue->Request(OneLayerPlan(2 * kSecond), false, false);
  ASSERT_TRUE(f.Wait(after));
  EXPECT_EQ(f.RenderedTimes(), (std::vector<long long>{0, 2 * kSecond}));
  EXPECT_TRUE(f.queue->TakeCompleted(10).empty());
}

TEST(ProgramFrameQueueTest, FinishedFramesOutliveNewerRequestsAndCancels) {
  QueueFixture f;
  const uint64_t first = f.queue->Request(OneLayerPlan(0), false, false);
  f.WaitPublished(1);
  f.queue->Request(OneLayerPlan(kSecond), false, false);
  f.queue->CancelOutstanding();
  std::optional<Completed> done = f.Wait(first);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->ticks, 0);
}

TEST(ProgramFrameQueueTest, OutcomesWithoutAPicture) {
  struct Case {
    const char* name;
    bool device;
    bool layers;
    bool alwaysComposite;
    bool readback;
    bool readbackWorks;
    const char* error;
    bool frame;
    size_t renderCalls;
  };
  const Case cases[] = {
      {"no device", false, true, true, false, true, "No shared GPU is configured for Program playback.",
       false, 0},
      {"empty plan", true, false, false, false, true, "", false, 0},
      {"empty plan composited", true, false, true, false, true, "", true, 1},
      {"read-back fails", true, true, false, true, false,
       "The composed frame could not be copied from the GPU.", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QueueFixture f(c.device);
    f.script->readbackWorks = c.readbackWorks;
    ProgramFramePlan plan = c.layers ? OneLayerPlan(3 * kSecond) : ProgramFramePlan{};
    plan.requestTag = 42;
    const uint64_t id = f.queue->Request(std::move(plan), c.alwaysComposite, c.readback);
    std::optional<Completed> done = f.Wait(id);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->error, c.error);
    EXPECT_EQ(done->frame.has_value(), c.frame);
    EXPECT_EQ(done->revision, 42u);
    EXPECT_EQ(f.RenderedTimes().size(), c.renderCalls);
  }
}

TEST(ProgramFrameQueueTest, ReadBackAttachesPixelsAndFramesLastOneSequenceFrame) {
  struct Case {
    zo::Rational rate;
    long long duration;
  };
  for (const Case& c :
       {Case{{25, 1}, 10'160'640'000}, Case{{30000, 1001}, 8'475'667'200}, Case{{0, 1}, 8'467'200'000}}) {
    QueueFixture f;
    const uint64_t id = f.queue->Request(OneLayerPlan(0, c.rate), false, true);
    std::optional<Completed> done = f.Wait(id);
    ASSERT_TRUE(done && done->frame);
    EXPECT_EQ(done->frame->duration, c.duration);
    ASSERT_TRUE(done->frame->pixels);
    EXPECT_EQ(done->frame->pixels->size(), 16u * 8u * 4u);
    EXPECT_EQ(done->frame->rowBytes, 64);
  }
}

TEST(ProgramFrameQueueTest, DefaultRendererCompositesOnTheSharedDevice) {
  ProgramFrameQueue queue;
  queue.Configure(zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {}), nullptr, ProgramFrameWorkload::Batch);
  std::atomic<bool> noCancel{false};
  ProgramFramePlan plan = OneLayerPlan(0);
  plan.outputWidth = plan.renderWidth = 8;
  plan.outputHeight = plan.renderHeight = 4;
  plan.layers[0].solid = true;
  plan.layers[0].solidColor = zo::Color{1, 0, 0, 1};
  const uint64_t id = queue.Request(plan, true, true);
  std::optional<Completed> done = queue.WaitForCompleted(id, noCancel);
  ASSERT_TRUE(done);
  ASSERT_TRUE(done->frame) << done->error;
  EXPECT_EQ(done->frame->width, 8);
  EXPECT_EQ(done->frame->height, 4);
  ASSERT_TRUE(done->frame->pixels);  // read back: the request asked for CPU pixels
  const std::vector<uint8_t>& bgra = *done->frame->pixels;
  ASSERT_GE(bgra.size(), 4u);
  EXPECT_EQ((std::vector<uint8_t>{bgra[0], bgra[1], bgra[2], bgra[3]}), (std::vector<uint8_t>{0, 0, 255, 255}));
}

TEST(ProgramFrameQueueTest, WithoutADeviceTheDefaultRendererSaysSo) {
  ProgramFrameQueue queue;
  std::atomic<bool> noCancel{false};
  const uint64_t id = queue.Request(OneLayerPlan(0), true, false);
  std::optional<Completed> done = queue.WaitForCompleted(id, noCancel);
  ASSERT_TRUE(done);
  EXPECT_FALSE(done->frame);
  EXPECT_FALSE(done->error.empty());
}

TEST(ProgramFrameQueueTest, ProjectRequests) {
  QueueFixture f;
  project::Project project;
  const uint64_t sequence =
      project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, project::SequenceKind::Timeline, 0).Id();
  auto post = [&](uint64_t sequenceId, long long ticks, bool playing, bool readback) {
    ProgramPlaybackHint hint;
    hint.playing = playing;
    return f.queue->RequestProjectFrame(project, sequenceId, ticks, 9, false, std::nullopt, {}, 1, readback,
                                        true, hint, nullptr, false, 0, std::nullopt, 0, std::nullopt);
  };

  // A deleted sequence: the request's own sequence, time and revision.
  std::optional<Completed> missing = f.Wait(post(sequence + 100, 5 * kSecond, false, false));
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->error, "The requested sequence no longer exists.");
  EXPECT_EQ(missing->sequenceId, sequence + 100);
  EXPECT_EQ(missing->ticks, 5 * kSecond);
  EXPECT_EQ(missing->revision, 9u);
  EXPECT_FALSE(missing->frame);

  // Jump distances: playing and read-back requests reset the last position.
  std::vector<long long> jumps;
  for (auto [ticks, playing, readback] :
       {std::tuple{kSecond, true, false}, std::tuple{2 * kSecond, false, false},
        std::tuple{5 * kSecond, false, false}, std::tuple{kSecond, false, true},
        std::tuple{3 * kSecond, false, false}, std::tuple{kSecond, false, false}}) {
    std::optional<Completed> done = f.Wait(post(sequence, ticks, playing, readback));
    ASSERT_TRUE(done);
    EXPECT_EQ(done->error, "");
    EXPECT_EQ(done->revision, 9u);
    std::lock_guard lock(f.script->mutex);
    jumps.push_back(f.script->calls.back().jumpTicks);
  }
  EXPECT_EQ(jumps, (std::vector<long long>{0, 0, 3 * kSecond, 0, 0, -2 * kSecond}));
}

TEST(ProgramFrameQueueTest, ProjectPlansCarryTheRequestsOverrides) {
  QueueFixture f;
  project::Project project;
  project::MediaItem media;
  media.path = "/media/clip.mov";
  media.videoStreams = 1;
  media.width = 1920;
  media.height = 1080;
  media.frameRate = {25, 1};
  media.duration = media.videoDuration = 20 * kSecond;
  const uint64_t mediaId = project.AddMedia(media, 0).id;
  project::Sequence& sequence =
      project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, project::SequenceKind::Timeline, 0);
  auto clip = [](uint64_t id, project::ClipKind kind, uint64_t source) {
    project::Clip c;
    c.id = id;
    c.kind = kind;
    c.sourceId = source;
    c.timelineDuration = c.sourceOut = 4 * kSecond;
    c.motion.CenterIn(1920, 1080);
    return c;
  };
  auto& tracks = sequence.EnsureUnique().videoTracks;
  while (tracks.size() < 2) tracks.emplace_back();
  ASSERT_TRUE(tracks[0].Insert(clip(1, project::ClipKind::Video, mediaId)));
  ASSERT_TRUE(tracks[1].Insert(clip(2, project::ClipKind::Title, 0)));
  const uint64_t sequenceId = sequence.Id();

  ProgramFramePlan seen;
  f.script->answer = [&](const ProgramFramePlan& plan, WorkerRenderEnvironment&, size_t) {
    seen = plan;  // read by the test after the request completed
    RenderedPlan result;
    result.frame = TestFrame(16, 8);
    return result;
  };
  f.queue->SetCutoutViewClips({1});
  f.queue->SetPreviewBypassEffect(2, 55);
  project::TitleAnimation animation;
  animation.enabled = true;
  const uint64_t id =
      f.queue->RequestProjectFrame(project, sequenceId, kSecond, 31, false, std::nullopt, {}, 1, false, false,
                                   {}, nullptr, false, 0, animation, 2, project::ColorTransfer::Pq);
  ASSERT_TRUE(f.Wait(id));
  ASSERT_EQ(seen.layers.size(), 2u);
  EXPECT_EQ(seen.requestTag, 31u);
  EXPECT_EQ(seen.outputTransfer, project::ColorTransfer::Pq);
  const ProgramVideoLayerPlan& video = seen.layers[0].clip.id == 1 ? seen.layers[0] : seen.layers[1];
  const ProgramVideoLayerPlan& title = seen.layers[0].clip.id == 1 ? seen.layers[1] : seen.layers[0];
  EXPECT_TRUE(video.effectPreviewFlags.honorPreviewView);
  EXPECT_EQ(video.effectPreviewFlags.hiddenEffectId, 0u);
  EXPECT_FALSE(title.effectPreviewFlags.honorPreviewView);
  EXPECT_EQ(title.effectPreviewFlags.hiddenEffectId, 55u);
  ASSERT_TRUE(title.title);
  EXPECT_TRUE(title.clip.title.animation.enabled);
  EXPECT_EQ(seen.previewTitleClipId, 2u);
}

TEST(ProgramFrameQueueTest, WaitForAReplacedRequestEndsAtOnce) {
  QueueFixture f;
  f.script->holdCall = 0;
  f.script->holdUntilSuperseded = true;
  const uint64_t first = f.queue->Request(OneLayerPlan(0), false, false);
  f.script->WaitForCalls(1);
  std::jthread replacer([&] { f.queue->Request(OneLayerPlan(kSecond), false, false); });
  EXPECT_FALSE(f.Wait(first));  // returns once the newer request is admitted
}

TEST(ProgramFrameQueueTest, PlaybackPreparation) {
  QueueFixture f;
  f.queue->SetPlaybackRunDepth(0);  // becomes 1: one frame makes it ready
  f.script->holdCall = 0;           // the frame is held until the state is read
  project::Project project;
  const uint64_t sequence =
      project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, project::SequenceKind::Timeline, 0).Id();
  ProgramPlaybackHint hint;
  hint.playing = true;
  hint.rate = 2.0;
  const uint64_t id =
      f.queue->RequestProjectFrame(project, sequence, kSecond, 3, false, std::nullopt, {}, 1, false, true,
                                   hint, nullptr, false, 0, std::nullopt, 0, std::nullopt);
  f.script->WaitForCalls(1);
  EXPECT_EQ(f.queue->GetPlaybackPreparation(id).state, ProgramFrameQueue::PreparationState::Preparing);
  f.script->OpenGate();
  ASSERT_TRUE(f.Wait(id));
  ProgramFrameQueue::PlaybackPreparation p = f.queue->GetPlaybackPreparation(id);
  EXPECT_EQ(p.state, ProgramFrameQueue::PreparationState::Ready);
  EXPECT_EQ(p.requestId, id);
  EXPECT_EQ(p.startTicks, kSecond);
  EXPECT_EQ(p.targetTicks, kSecond + 10'160'640'000);
  EXPECT_EQ(p.readyThroughTicks, kSecond + 10'160'640'000);

  EXPECT_EQ(f.queue->GetPlaybackPreparation(0).state, ProgramFrameQueue::PreparationState::None);
  EXPECT_EQ(f.queue->GetPlaybackPreparation(id - 1).state, ProgramFrameQueue::PreparationState::None);
  f.queue->CancelOutstanding();
  p = f.queue->GetPlaybackPreparation(id);
  EXPECT_EQ(p.state, ProgramFrameQueue::PreparationState::None);
  EXPECT_EQ(p.requestId, 0u);
  EXPECT_EQ(p.targetTicks, 0);
}

TEST(ProgramFrameQueueTest, TakeCompletedTakesABoundedPrefixInOrder) {
  QueueFixture f;
  // One request leaves three records: a provisional picture, a final one
  // answered provisionally, and the final one of the follow-up pass.
  f.script->answer = [](const ProgramFramePlan&, WorkerRenderEnvironment& env, size_t index) {
    RenderedPlan result;
    result.frame = TestFrame(static_cast<int32_t>(index) + 1, 8);
    result.provisional = index == 0;
    result.provisionalAnswer = index == 1 && !env.request->followUpPass;
    return result;
  };
  const uint64_t id = f.queue->Request(OneLayerPlan(0), false, false);
  f.script->WaitForCalls(3);
  f.WaitPublished(2);

  EXPECT_TRUE(f.queue->TakeCompleted(0).empty());
  std::vector<Completed> two = f.queue->TakeCompleted(2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].frame->width, 1);
  EXPECT_TRUE(two[0].followUp);
  EXPECT_EQ(two[1].frame->width, 2);
  EXPECT_TRUE(two[1].followUp);
  std::vector<Completed> rest = f.queue->TakeCompleted(50);
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].id, id);
  EXPECT_EQ(rest[0].frame->width, 3);
  EXPECT_FALSE(rest[0].followUp);
}

TEST(ProgramFrameQueueTest, WaitEndsOnCancelFlag) {
  QueueFixture f;
  f.script->holdCall = 0;
  f.script->holdUntilSuperseded = true;
  const uint64_t id = f.queue->Request(OneLayerPlan(0), false, false);
  std::atomic<bool> cancel{true};
  EXPECT_FALSE(f.queue->WaitForCompleted(id, cancel));
}

TEST(ProgramFrameQueueTest, DeviceChangesReachTheRendererWithTheNextRequest) {
  QueueFixture f(false);
  ASSERT_EQ(f.Wait(f.queue->Request(OneLayerPlan(0), false, false))->error,
            "No shared GPU is configured for Program playback.");
  std::shared_ptr<zo::ui::GraphicsDevice> device = FakeDevice();
  f.queue->Configure(device, nullptr, ProgramFrameWorkload::Interactive);
  ASSERT_TRUE(f.Wait(f.queue->Request(OneLayerPlan(0), false, false))->frame);
  ASSERT_TRUE(f.Wait(f.queue->Request(OneLayerPlan(0), false, false))->frame);
  std::lock_guard lock(f.script->mutex);
  ASSERT_EQ(f.script->configuredDevices.size(), 1u) << "an unchanged device is configured once";
  EXPECT_EQ(f.script->configuredDevices[0], device);
}

TEST(ProgramFrameQueueTest, StageTimingsSaturateTheLastValues) {
  QueueFixture f;
  ProgramFrameQueue::StageTimings t;
  t.openUs = 5'000'000'000;
  t.decodeUs = 7;
  t.decoderOpens = 2;
  f.queue->PublishStageTimings(t, 9);
  f.queue->PublishStageTimings(t, 11);
  const ProgramFrameQueue::Diagnostics d = f.queue->GetDiagnostics();
  EXPECT_EQ(d.completedRequests, 2u);
  EXPECT_EQ(d.openUsTotal, 10'000'000'000u);
  EXPECT_EQ(d.openUsLast, 4'294'967'295u);
  EXPECT_EQ(d.decodeUsLast, 7u);
  EXPECT_EQ(d.decoderOpens, 4u);
  EXPECT_EQ(d.requestUsTotal, 20u);
  EXPECT_EQ(d.requestUsLast, 11u);
}

}  // namespace
}  // namespace rmt::engine
