#include "reelmint/engine/prefetch_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "reelmint/engine/layer_decoding.h"
#include "reelmint/engine/tests/ffmpeg_oracle.h"
#include "reelmint/engine/tests/scripted_plan_renderer.h"
#include "reelmint/media/decoder_pool.h"
#include "reelmint/media/intermediate_cache.h"
#include "reelmint/media/media_probe.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"
#include "zo/ui/graphics_device.h"

namespace rmt::engine {
namespace {

using Position = ProgramFrameQueue::PrefetchDecoderPosition;
constexpr long long kSecond = zo::kTicksPerSecond;
constexpr long long kNoTime = ProgramFrameQueue::kNoTime;

ProgramPrefetchTarget Target(uint64_t clipId, const char* path, long long planTime, long long sourceTime,
                             long long clipEnd) {
  ProgramPrefetchTarget target;
  target.clipId = clipId;
  target.media.path = path;
  target.planTime = planTime;
  target.sourceTime = sourceTime;
  target.clipEnd = clipEnd;
  target.planClipIds = {clipId};
  return target;
}

TEST(PrefetchCoverTest, WhichDecoderReachesATarget) {
  const long long tolerance = kSecond / 2;
  // Clip 2 continues clip 1 in the same file: at the cut (1 s) it shows
  // source 3 s. Clip 1's decoder stands at source 2.4 s at time 0.4 s and
  // plays on to its end at 1 s, reaching 3 s.
  const ProgramPrefetchTarget target = Target(2, "/m/a.mov", kSecond, 3 * kSecond, 2 * kSecond);
  const Position onward{1, "/m/a.mov", 2 * kSecond + 4 * kSecond / 10, kSecond, 4 * kSecond / 10};
  struct Case {
    const char* name;
    Position position;
    long long now;
    int expected;
  };
  Position otherFile = onward;
  otherFile.path = "/m/b.mov";
  Position endsAfterCut = onward;
  endsAfterCut.until = kSecond + 1;
  Position unknown = onward;
  unknown.position = kNoTime;
  Position standing = onward;  // does not advance: stands 0.6 s short
  standing.atTime = kNoTime;
  Position sameClip{2, "/m/z.mov", kNoTime, 0, kNoTime};
  const Case cases[] = {
      {"decodes onward into the target", onward, 4 * kSecond / 10, 0},
      {"the playhead moved on: 0.1 s of onward decoding left", onward, 9 * kSecond / 10, 0},
      {"another file", otherFile, 4 * kSecond / 10, -1},
      {"its clip ends after the cut", endsAfterCut, 4 * kSecond / 10, -1},
      {"unknown position", unknown, 4 * kSecond / 10, -1},
      {"standing decoder short of the target", standing, 4 * kSecond / 10, -1},
      {"the clip already has a decoder", sameClip, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrefetchCoverFor(target, {c.position}, c.now, tolerance), c.expected) << c.name;
  }
  // A standing decoder within one tolerance before the target covers it.
  Position near = standing;
  near.position = 3 * kSecond - tolerance;
  EXPECT_EQ(PrefetchCoverFor(target, {standing, near}, 0, tolerance), 1);
  // A decoder still needed by the plan at the cut is not free.
  ProgramPrefetchTarget busy = target;
  busy.planClipIds = {1, 2};
  EXPECT_EQ(PrefetchCoverFor(busy, {onward}, 4 * kSecond / 10, tolerance), -1);

  const Position advanced = AdvancePrefetchPosition(onward, target);
  EXPECT_EQ(advanced.key, 2u);
  EXPECT_EQ(advanced.path, onward.path);
  EXPECT_EQ(advanced.position, 4 * kSecond);  // source 3 s plus the 1 s to the clip's end
  EXPECT_EQ(advanced.until, 2 * kSecond);
  EXPECT_EQ(advanced.atTime, kNoTime);
}

TEST(PrefetchHorizonTest, ScalesWithOpenCostAndRate) {
  struct Case {
    const char* name;
    uint64_t workerUs, workerOpens, prefetchUs, prefetchOpens;
    double rate;
    double seconds;
  };
  const Case cases[] = {
      {"cheap decoders at 2x", 0, 0, 0, 0, 2.0, 3.0},
      {"rate 0.005 counts as 1", 0, 0, 0, 0, 0.005, 1.5},
      {"reverse", 0, 0, 0, 0, -1.0, 1.5},
      {"not a rate", 0, 0, 0, 0, std::nan(""), 1.5},
      {"slow worker opens", 1'000'000, 1, 0, 0, 1.0, 3.0},
      {"slower prefetch opens win", 1'000'000, 1, 4'000'000, 2, 1.0, 6.0},
      {"never beyond 8 s", 10'000'000, 1, 0, 0, 4.0, 8.0},
      {"never below 0.5 s", 0, 0, 0, 0, 0.2, 0.5},
  };
  for (const Case& c : cases) {
    const long long ticks =
        PrefetchHorizonTicks(c.workerUs, c.workerOpens, c.prefetchUs, c.prefetchOpens, c.rate);
    EXPECT_EQ(ticks, static_cast<long long>(c.seconds * kSecond)) << c.name;
  }
}

TEST(PrefetchBudgetTest, CountAndMemoryLimits) {
  EXPECT_FALSE(PrefetchBudgetExhausted(0, 0, 2'000'000'000))
      << "the first decoder is opened whatever its size";
  EXPECT_TRUE(PrefetchBudgetExhausted(1, 402'653'184, 0));
  EXPECT_TRUE(PrefetchBudgetExhausted(1, 400'000'000, 3'000'000));
  EXPECT_FALSE(PrefetchBudgetExhausted(1, 400'000'000, 2'653'184));
  EXPECT_FALSE(PrefetchBudgetExhausted(7, 0, 0));
  EXPECT_TRUE(PrefetchBudgetExhausted(8, 0, 0));
  // The estimate of an absurd picture size must not wrap the sum around.
  EXPECT_TRUE(PrefetchBudgetExhausted(1, 1'000'000, UINT64_MAX - 10));
}

std::unique_ptr<ProgramFrameQueue> ScriptedQueue(std::shared_ptr<testing::RenderScript> script) {
  return std::make_unique<ProgramFrameQueue>(
      ProgramFrameQueue::SpeedProbe{}, std::make_unique<testing::ScriptedPlanRenderer>(std::move(script)));
}

TEST(PrefetchThreadTest, RetirementTakesAtMostEightAndOnlyWhileEnabled) {
  auto queue = ScriptedQueue(std::make_shared<testing::RenderScript>());
  auto decoders = [] {
    ProgramFrameQueue::DecoderList list;
    for (int i = 0; i < 10; ++i) list.push_back(std::make_unique<LayerDecoderState>());
    return list;
  };
  ProgramFrameQueue::DecoderList off = decoders();
  queue->DeferDecoderRetirement(off);
  EXPECT_EQ(off.size(), 10u) << "nothing is taken while prefetch is off";

  queue->EnablePrefetch(true);
  queue->EnablePrefetch(false);
  ProgramFrameQueue::DecoderList disabled = decoders();
  queue->DeferDecoderRetirement(disabled);
  EXPECT_EQ(disabled.size(), 10u);
  queue->PostPrefetchWork({});  // dropped
  queue->CancelPrefetch(true);  // nothing to do

  queue->EnablePrefetch(true);
  ProgramFrameQueue::DecoderList list = decoders();
  LayerDecoderState* ninth = list[8].get();
  queue->DeferDecoderRetirement(list);
  ASSERT_EQ(list.size(), 2u) << "the caller keeps what does not fit";
  EXPECT_EQ(list[0].get(), ninth);
  queue.reset();  // stops the prefetch thread promptly with work still listed
}

// Two clips of different files on one track: 0 to 1 s and 1 s to 2 s.
class PrefetchPriming : public ::testing::Test {
 protected:
  // The two files are made once for the suite.
  static void SetUpTestSuite() {
    if (!testing::HaveFfmpeg()) return;
    scratch_ = new testing::ScratchDir();
    items_ = new std::vector<project::MediaItem>();
    for (const char* name : {"a.mp4", "b.mp4"}) {
      const std::filesystem::path file = scratch_->path() / name;
      if (!testing::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=2", "-c:v", "libx264",
                               "-pix_fmt", "yuv420p", file.string()})) {
        return;
      }
      const media::MediaProbeResult probed = media::ProbeMedia(file);
      if (!probed.Succeeded()) return;
      items_->push_back(probed.item);
    }
  }
  static void TearDownTestSuite() {
    delete items_;
    items_ = nullptr;
    delete scratch_;
    scratch_ = nullptr;
  }

  void SetUp() override {
    if (!testing::HaveFfmpeg()) GTEST_SKIP() << "the ffmpeg tool is missing";
    ASSERT_TRUE(items_ && items_->size() == 2) << "the test media could not be made";
    for (const project::MediaItem& item : *items_) mediaIds_.push_back(project_.AddMedia(item, 0).id);
    project::Sequence& sequence =
        project_.CreateSequence(L"S", {25, 1}, 64, 48, 48000, project::SequenceKind::Timeline, 0);
    for (int i = 0; i < 2; ++i) {
      project::Clip clip;
      clip.id = 11 + i;
      clip.kind = project::ClipKind::Video;
      clip.sourceId = mediaIds_[i];
      clip.timelineStart = i * kSecond;
      clip.timelineDuration = kSecond;
      clip.sourceOut = kSecond;
      clip.motion.CenterIn(64, 48);
      ASSERT_TRUE(sequence.EnsureUnique().videoTracks.at(0).Insert(clip));
    }
    sequenceId_ = sequence.Id();
    device_ = zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
    ASSERT_TRUE(device_);
  }

  // Spins until `done` holds, for at most ten seconds.
  template <typename Done>
  static bool Eventually(const Done& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::yield();
    }
    return true;
  }

  ProgramFrameQueue::PrefetchWork Work(long long time) {
    ProgramFrameQueue::PrefetchWork work;
    work.project = project_;
    work.sequenceId = sequenceId_;
    work.time = time;
    work.hint.playing = true;
    return work;
  }

  static inline testing::ScratchDir* scratch_ = nullptr;
  static inline std::vector<project::MediaItem>* items_ = nullptr;
  project::Project project_;
  std::vector<uint64_t> mediaIds_;
  uint64_t sequenceId_ = 0;
  std::shared_ptr<zo::ui::GraphicsDevice> device_;
};

TEST_F(PrefetchPriming, PrimesTheClipAfterTheCutAndTheWorkerAdoptsIt) {
  auto script = std::make_shared<testing::RenderScript>();
  script->exposeDecoders = true;
  auto queue = ScriptedQueue(script);
  queue->Configure(device_, nullptr, ProgramFrameWorkload::Interactive);
  std::atomic<bool> noCancel{false};
  // The worker takes up the device with its first request; a device change
  // discards whatever was primed for the old one.
  ASSERT_TRUE(queue->WaitForCompleted(queue->Request(ProgramFramePlan{}, false, false), noCancel));
  queue->EnablePrefetch(true);

  queue->PostPrefetchWork(Work(kSecond / 2));
  ASSERT_TRUE(Eventually([&] { return queue->PrefetchedDecoderCount() == 1; }));
  const ProgramFrameQueue::Diagnostics d = queue->GetDiagnostics();
  EXPECT_EQ(d.prefetchOpens, 1u);
  EXPECT_EQ(d.prefetchCovered, 0u);

  // The same work again: the primed decoder covers its own clip.
  queue->PostPrefetchWork(Work(kSecond / 2));
  ASSERT_TRUE(Eventually([&] { return queue->GetDiagnostics().prefetchCovered == 1; }));
  EXPECT_EQ(queue->GetDiagnostics().prefetchOpens, 1u);

  // A playing request at the cut adopts it before rendering.
  ProgramPlaybackHint hint;
  hint.playing = true;
  const uint64_t id =
      queue->RequestProjectFrame(project_, sequenceId_, kSecond, 1, false, std::nullopt, {}, 1, false, false,
                                 hint, nullptr, false, 0, std::nullopt, 0, std::nullopt);
  ASSERT_TRUE(queue->WaitForCompleted(id, noCancel));
  EXPECT_EQ(queue->GetDiagnostics().prefetchAdoptions, 1u);
  EXPECT_EQ(queue->PrefetchedDecoderCount(), 0u);
  {
    std::lock_guard lock(script->mutex);
    EXPECT_EQ(script->primaryKeys.back(), (std::vector<uint64_t>{12}));
  }
  // A request that does not use the adopted decoder retires it.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(queue->WaitForCompleted(queue->Request(ProgramFramePlan{}, true, false), noCancel));
  }
  std::lock_guard lock(script->mutex);
  EXPECT_TRUE(script->primaryKeys.back().empty());
}

TEST_F(PrefetchPriming, AStillRequestParksPrimedDecodersADeviceChangeDropsThem) {
  auto script = std::make_shared<testing::RenderScript>();
  script->exposeDecoders = true;
  auto queue = ScriptedQueue(script);
  media::DecoderPool pool;
  pool.SetBudgetBytes(1u << 30);
  queue->SetDecoderPool(&pool);
  queue->Configure(device_, nullptr, ProgramFrameWorkload::Interactive);
  std::atomic<bool> noCancel{false};
  ASSERT_TRUE(queue->WaitForCompleted(queue->Request(ProgramFramePlan{}, false, false), noCancel));
  queue->EnablePrefetch(true);
  queue->PostPrefetchWork(Work(kSecond / 2));
  ASSERT_TRUE(Eventually([&] { return queue->PrefetchedDecoderCount() == 1; }));

  // Another device: the primed decoder belongs to the old one and is
  // dropped without parking.
  auto other = zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
  queue->Configure(other, nullptr, ProgramFrameWorkload::Interactive);
  ProgramPlaybackHint playing;
  playing.playing = true;
  ASSERT_TRUE(queue->WaitForCompleted(
      queue->RequestProjectFrame(project_, sequenceId_, kSecond / 4, 1, false, std::nullopt, {}, 1, false,
                                 false, playing, nullptr, false, 0, std::nullopt, 0, std::nullopt),
      noCancel));
  EXPECT_EQ(queue->GetDiagnostics().prefetchParks, 0u);
  EXPECT_EQ(pool.GetStats().parked, 0u);
  ASSERT_TRUE(Eventually([&] { return queue->PrefetchedDecoderCount() == 1; }))
      << "primed again for the new device";

  // A still request parks what was primed.
  ASSERT_TRUE(queue->WaitForCompleted(
      queue->RequestProjectFrame(project_, sequenceId_, kSecond / 4, 1, false, std::nullopt, {}, 1, false,
                                 false, {}, nullptr, false, 0, std::nullopt, 0, std::nullopt),
      noCancel));
  EXPECT_EQ(queue->PrefetchedDecoderCount(), 0u);
  EXPECT_EQ(queue->GetDiagnostics().prefetchAdoptions, 0u);
  EXPECT_EQ(queue->GetDiagnostics().prefetchParks, 1u);
  EXPECT_EQ(pool.GetStats().parked, 1u);
  queue.reset();  // before the pool
}

TEST_F(PrefetchPriming, ADecoderPrimedWhileTheDeviceChangesIsNeverParked) {
  // The device changes while the prefetch thread is still opening a decoder
  // for the old one: that decoder must not reach the pool either.
  auto script = std::make_shared<testing::RenderScript>();
  script->exposeDecoders = true;
  auto queue = ScriptedQueue(script);
  media::DecoderPool pool;
  pool.SetBudgetBytes(1u << 30);
  queue->SetDecoderPool(&pool);
  queue->Configure(device_, nullptr, ProgramFrameWorkload::Interactive);
  std::atomic<bool> noCancel{false};
  ASSERT_TRUE(queue->WaitForCompleted(queue->Request(ProgramFramePlan{}, false, false), noCancel));
  queue->EnablePrefetch(true);

  auto other = zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
  queue->PostPrefetchWork(Work(kSecond / 2));
  ASSERT_TRUE(Eventually([&] { return !queue->PrefetchWorkPending(); }));  // the pass has begun
  queue->Configure(other, nullptr, ProgramFrameWorkload::Interactive);
  ProgramPlaybackHint playing;
  playing.playing = true;
  ASSERT_TRUE(queue->WaitForCompleted(
      queue->RequestProjectFrame(project_, sequenceId_, kSecond / 4, 1, false, std::nullopt, {}, 1, false,
                                 false, playing, nullptr, false, 0, std::nullopt, 0, std::nullopt),
      noCancel));
  ASSERT_TRUE(Eventually([&] { return queue->PrefetchedDecoderCount() == 1; }))
      << "primed again for the new device";
  EXPECT_EQ(queue->GetDiagnostics().prefetchParks, 0u);
  EXPECT_EQ(pool.GetStats().parked, 0u);
  queue.reset();  // before the pool
}

TEST_F(PrefetchPriming, APassWarmsTheFilesUnderThePlayhead) {
  auto script = std::make_shared<testing::RenderScript>();
  auto queue = ScriptedQueue(script);
  media::IntermediateCache cache(64u << 20);
  queue->Configure(device_, &cache, ProgramFrameWorkload::Interactive);
  queue->EnablePrefetch(true);
  queue->PostPrefetchWork(Work(kSecond / 2));
  // The first clip lies under the playhead; the second is only primed.
  EXPECT_TRUE(Eventually([&] { return cache.Contains((*items_)[0].path); }));
  EXPECT_TRUE(Eventually([&] { return queue->PrefetchedDecoderCount() == 1; }));
  queue.reset();  // before the cache
}

}  // namespace
}  // namespace rmt::engine
