#include "reelmint/exporting/export_queue.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "reelmint/exporting/export_request.h"
#include "reelmint/exporting/tests/scratch_dir.h"
#include "zo/platform/durable_file.h"

namespace rmt::exporting {
namespace {

namespace fs = std::filesystem;

// A one-shot signal between the test and the scripted run.
class Gate {
 public:
  void Open() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    cv_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

ExportRequest Request(const fs::path& output, uint64_t sequenceId = 1) {
  ExportRequest r;
  r.sequenceId = sequenceId;
  r.outputPath = output;
  return r;
}

ExportQueue::Completed Succeeded(const ExportRequest& request) {
  ExportQueue::Completed record;
  record.ok = true;
  record.outputPath = request.outputPath;
  record.elapsedSeconds = 2.5;
  return record;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ExportQueueTest, RefusesIncompleteRequestsAndChangesNothing) {
  ExportQueue queue([](ExportRequest r, ExportQueue&) { return Succeeded(r); });
  EXPECT_FALSE(queue.Start(ExportRequest{}));  // sequence id 0
  EXPECT_FALSE(queue.Start(Request("/out/a.mp4", 0)));
  EXPECT_FALSE(queue.Start(Request("")));
  queue.WaitUntilIdle();
  EXPECT_FALSE(queue.Running());
  EXPECT_TRUE(queue.TakeCompleted().empty());
}

TEST(ExportQueueTest, WithoutARunEveryExportFailsPlainly) {
  ExportQueue queue;
  ASSERT_TRUE(queue.Start(Request("/out/a.mp4")));
  queue.WaitUntilIdle();
  const std::vector<ExportQueue::Completed> done = queue.TakeCompleted();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_FALSE(done[0].ok);
  EXPECT_FALSE(done[0].canceled);
  EXPECT_EQ(done[0].error, "Exporting is not available in this build.");
  EXPECT_EQ(done[0].outputPath, fs::path("/out/a.mp4"));
  EXPECT_EQ(queue.Progress(), 0.0);
}

TEST(ExportQueueTest, OneRunAtATimeRecordsInOrder) {
  Gate entered, release;
  ExportQueue queue([&](ExportRequest r, ExportQueue&) {
    if (r.outputPath == "/out/a.mp4") {
      entered.Open();
      release.Wait();
    }
    return Succeeded(r);
  });
  ASSERT_TRUE(queue.Start(Request("/out/a.mp4")));
  entered.Wait();
  EXPECT_TRUE(queue.Running());
  EXPECT_FALSE(queue.Start(Request("/out/b.mp4")));  // refused while running
  release.Open();
  queue.WaitUntilIdle();
  ASSERT_TRUE(queue.Start(Request("/out/b.mp4")));
  queue.WaitUntilIdle();
  ASSERT_TRUE(queue.Start(Request("/out/c.mp4")));
  queue.WaitUntilIdle();

  const std::vector<ExportQueue::Completed> done = queue.TakeCompleted();
  ASSERT_EQ(done.size(), 3u);
  EXPECT_EQ(done[0].outputPath, fs::path("/out/a.mp4"));
  EXPECT_EQ(done[1].outputPath, fs::path("/out/b.mp4"));
  EXPECT_EQ(done[2].outputPath, fs::path("/out/c.mp4"));
  EXPECT_TRUE(queue.TakeCompleted().empty());
  EXPECT_EQ(queue.Progress(), 1.0);
  EXPECT_EQ(queue.ElapsedSeconds(), 2.5);
}

// The record must be there the moment the queue reads as idle, also for a
// caller that starts waiting while the worker is wrapping up.
TEST(ExportQueueTest, IdleAlwaysComesWithTheRecord) {
  ExportQueue queue([](ExportRequest r, ExportQueue&) { return Succeeded(r); });
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(queue.Start(Request("/out/a.mp4")));
    queue.WaitUntilIdle();
    ASSERT_EQ(queue.TakeCompleted().size(), 1u) << "round " << i;
  }
}

TEST(ExportQueueTest, NotRunningAfterARunMeansTheRecordIsThere) {
  std::atomic<int> began{0};
  ExportQueue queue([&](ExportRequest r, ExportQueue&) {
    began.fetch_add(1);
    return Succeeded(r);
  });
  for (int i = 1; i <= 300; ++i) {
    ASSERT_TRUE(queue.Start(Request("/out/a.mp4")));
    while (began.load() < i) std::this_thread::yield();
    while (queue.Running()) std::this_thread::yield();
    ASSERT_EQ(queue.TakeCompleted().size(), 1u) << "round " << i;
  }
}

TEST(ExportQueueTest, WaiterBlockedDuringARunWakesWithTheRecord) {
  Gate entered, release;
  ExportQueue queue([&](ExportRequest r, ExportQueue&) {
    entered.Open();
    release.Wait();
    return Succeeded(r);
  });
  ASSERT_TRUE(queue.Start(Request("/out/a.mp4")));
  entered.Wait();
  size_t seen = 0;
  std::thread waiter([&] {
    queue.WaitUntilIdle();
    seen = queue.TakeCompleted().size();
  });
  release.Open();
  waiter.join();
  EXPECT_EQ(seen, 1u);
}

TEST(ExportQueueTest, CancelLeavesTheExistingOutputUntouched) {
  const fs::path dir = testing::ScratchDir("export-queue");
  const fs::path output = dir / "movie.mp4";
  { std::ofstream(output, std::ios::binary) << "the earlier export"; }

  Gate writing, cancelled;
  ExportQueue queue([&](ExportRequest r, ExportQueue& q) {
    ExportQueue::Completed record;
    record.outputPath = r.outputPath;
    const zo::platform::AtomicFileWriteResult outcome =
        zo::platform::CreateFileAtomicallyDetailed(r.outputPath, [&](const fs::path& staging) {
          { std::ofstream(staging, std::ios::binary) << "half a new"; }
          writing.Open();
          cancelled.Wait();
          return !q.CancelRequested();
        });
    if (outcome != zo::platform::AtomicFileWriteResult::Ok && q.CancelRequested()) {
      record.canceled = true;
      record.error = "Export canceled.";
    }
    record.ok = outcome == zo::platform::AtomicFileWriteResult::Ok;
    return record;
  });
  ASSERT_TRUE(queue.Start(Request(output)));
  writing.Wait();
  queue.Cancel();
  cancelled.Open();
  queue.WaitUntilIdle();

  const std::vector<ExportQueue::Completed> done = queue.TakeCompleted();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_FALSE(done[0].ok);
  EXPECT_TRUE(done[0].canceled);
  EXPECT_EQ(done[0].error, "Export canceled.");
  EXPECT_EQ(ReadAll(output), "the earlier export");
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path(), output);
  EXPECT_EQ(queue.Progress(), 0.0);
}

TEST(ExportQueueTest, CancelBeforeStartDoesNotReachTheNextRun) {
  bool sawCancel = true;
  ExportQueue queue([&](ExportRequest r, ExportQueue& q) {
    sawCancel = q.CancelRequested();
    return Succeeded(r);
  });
  queue.Cancel();
  ASSERT_TRUE(queue.Start(Request("/out/a.mp4")));
  queue.WaitUntilIdle();
  EXPECT_FALSE(sawCancel);
}

TEST(ExportQueueTest, DestroyingDuringARunCancelsAndWaitsForIt) {
  Gate entered;
  std::atomic<bool> finished{false};
  {
    ExportQueue queue([&](ExportRequest r, ExportQueue& q) {
      entered.Open();
      while (!q.CancelRequested()) std::this_thread::yield();
      finished.store(true);
      ExportQueue::Completed record;
      record.outputPath = r.outputPath;
      record.canceled = true;
      return record;
    });
    ASSERT_TRUE(queue.Start(Request("/out/a.mp4")));
    entered.Wait();
  }
  EXPECT_TRUE(finished.load());
}

TEST(ExportQueueTest, ProgressRisesAndStartResetsIt) {
  Gate steps[3];
  Gate reported[3];
  Gate finish;
  ExportQueue queue([&](ExportRequest r, ExportQueue& q) {
    const double values[3] = {0.25, 0.5, 0.75};
    for (int i = 0; i < 3; ++i) {
      steps[i].Wait();
      q.SetProgress(values[i]);
      q.SetElapsedSeconds(i + 1.0);
      q.SetEstimatedRemainingSeconds(3.0 - i);
      reported[i].Open();
    }
    finish.Wait();
    return Succeeded(r);
  });
  ASSERT_TRUE(queue.Start(Request("/out/a.mp4")));
  double last = queue.Progress();
  EXPECT_EQ(last, 0.0);
  for (int i = 0; i < 3; ++i) {
    steps[i].Open();
    reported[i].Wait();
    EXPECT_GT(queue.Progress(), last);
    last = queue.Progress();
    EXPECT_EQ(queue.ElapsedSeconds(), i + 1.0);
    EXPECT_EQ(queue.EstimatedRemainingSeconds(), 3.0 - i);
  }
  finish.Open();
  queue.WaitUntilIdle();
  EXPECT_EQ(queue.Progress(), 1.0);
  EXPECT_EQ(queue.EstimatedRemainingSeconds(), 0.0);

  // The next Start begins from zero again.
  Gate hold;
  ExportQueue second([&](ExportRequest r, ExportQueue&) {
    hold.Wait();
    return Succeeded(r);
  });
  ASSERT_TRUE(second.Start(Request("/out/a.mp4")));
  EXPECT_EQ(second.Progress(), 0.0);
  hold.Open();
  second.WaitUntilIdle();
}

TEST(ExportQueueTest, StatusCarriesPassesActivityAndTelemetry) {
  Gate published, release;
  ExportQueue queue([&](ExportRequest r, ExportQueue& q) {
    q.UpdateStatus([](ExportQueueStatus& s) {
      s.activity = L"Analyzing Loudness";
      s.passCount = 3;
    });
    published.Open();
    release.Wait();
    return Succeeded(r);
  });
  ExportRequest twoPass = Request("/out/a.mp4");
  twoPass.videoRateControl = rmt::media::VideoRateControl::TwoPassVariable;
  ASSERT_TRUE(queue.Start(std::move(twoPass)));
  EXPECT_EQ(queue.Status().pass, 1);
  published.Wait();
  const ExportQueueStatus during = queue.Status();
  EXPECT_EQ(during.activity, L"Analyzing Loudness");
  EXPECT_EQ(during.pass, 1);
  EXPECT_EQ(during.passCount, 3);
  EXPECT_TRUE(during.telemetry.running);
  EXPECT_EQ(during.telemetry.tier, 3);
  release.Open();
  queue.WaitUntilIdle();
  EXPECT_FALSE(queue.Status().telemetry.running);

  // A two-pass request written as an image sequence has one pass; Start
  // also forgets the previous run's activity.
  Gate hold;
  ExportQueue held([&](ExportRequest r, ExportQueue&) {
    hold.Wait();
    return Succeeded(r);
  });
  ExportRequest sequence = Request("/out/f_0001.png");
  sequence.videoRateControl = rmt::media::VideoRateControl::TwoPassVariable;
  sequence.exportAsSequence = true;
  ASSERT_TRUE(held.Start(std::move(sequence)));
  EXPECT_EQ(held.Status().passCount, 1);
  EXPECT_TRUE(held.Status().activity.empty());
  hold.Open();
  held.WaitUntilIdle();
}

TEST(ExportQueueTest, PreviewFramesFollowTheFlag) {
  Gate first, disable, second;
  ExportQueue queue([&](ExportRequest r, ExportQueue& q) {
    ExportQueue::PreviewFrame frame;
    frame.frameIndex = 0;
    frame.frameCount = 2;
    q.PublishPreviewFrame(frame);
    first.Open();
    disable.Wait();
    frame.frameIndex = 1;
    q.PublishPreviewFrame(frame);
    second.Open();
    return Succeeded(r);
  });
  queue.SetPreviewEnabled(true);
  ASSERT_TRUE(queue.Start(Request("/out/a.mp4")));
  first.Wait();
  EXPECT_EQ(queue.PreviewCounter(), 1u);
  queue.SetPreviewEnabled(false);  // drops the frame held
  EXPECT_FALSE(queue.TakePreviewFrame().has_value());
  disable.Open();
  second.Wait();
  queue.WaitUntilIdle();
  EXPECT_FALSE(queue.TakePreviewFrame().has_value());
  EXPECT_EQ(queue.PreviewCounter(), 1u);

  queue.SetPreviewEnabled(true);
  ASSERT_TRUE(queue.Start(Request("/out/b.mp4")));
  queue.WaitUntilIdle();
  const std::optional<ExportQueue::PreviewFrame> latest = queue.TakePreviewFrame();
  ASSERT_TRUE(latest.has_value());
  EXPECT_EQ(latest->frameIndex, 1);  // overwritten, not queued
  EXPECT_FALSE(queue.TakePreviewFrame().has_value());
  EXPECT_EQ(queue.PreviewCounter(), 2u);  // reset by Start, then two frames
}

TEST(ExportQueueTest, MissingFrameIsCanceledOnlyForACancelledWait) {
  struct Case {
    uint64_t requestId;
    bool cancel;
    bool canceled;
    const char* error;
  };
  const Case cases[] = {
      {0, false, false, "The export frame could not be requested."},
      {0, true, false, "The export frame could not be requested."},
      {7, true, true, "Export canceled."},
      {7, false, false, "The export compositor returned no frame."},
  };
  for (const Case& c : cases) {
    const ExportQueue::MissingFrame m = ExportQueue::MissingFrameOutcome(c.requestId, c.cancel);
    EXPECT_EQ(m.canceled, c.canceled) << c.requestId << c.cancel;
    EXPECT_EQ(m.error, c.error) << c.requestId << c.cancel;
  }
}

// Every way a run ends (success, failure, cancellation) withdraws the want
// the worker registered for it.
TEST(ExportQueueTest, GovernorWantLastsExactlyAsLongAsTheRun) {
  using rmt::media::MediaWorkTier;
  enum class End { Success, Failure, Cancel };
  for (const End end : {End::Success, End::Failure, End::Cancel}) {
    SCOPED_TRACE(static_cast<int>(end));
    rmt::media::MediaWorkGovernor governor([] { return uint64_t{0}; });
    Gate entered, release;
    bool wantedDuringRun = false;
    bool mayRunDuringRun = false;
    int32_t telemetryTier = -1;
    ExportQueue queue([&](ExportRequest r, ExportQueue& q) {
      wantedDuringRun = governor.Wants(MediaWorkTier::ForegroundExport);
      mayRunDuringRun = q.MayRunWork();
      telemetryTier = q.Telemetry().Get().tier;
      entered.Open();
      if (end == End::Cancel) {
        while (!q.CancelRequested()) std::this_thread::yield();
      } else {
        release.Wait();
      }
      ExportQueue::Completed record = Succeeded(r);
      record.ok = end == End::Success;
      record.canceled = end == End::Cancel;
      if (end != End::Success) record.error = end == End::Cancel ? "Export canceled." : "It failed.";
      return record;
    });
    queue.SetWorkGovernor(&governor, MediaWorkTier::ForegroundExport);
    EXPECT_FALSE(governor.Wants(MediaWorkTier::ForegroundExport));  // only a run announces the tier
    ASSERT_TRUE(queue.Start(Request("/out/a.mp4")));
    entered.Wait();
    if (end == End::Cancel) queue.Cancel();
    release.Open();
    queue.WaitUntilIdle();
    EXPECT_TRUE(wantedDuringRun);
    EXPECT_TRUE(mayRunDuringRun);
    EXPECT_EQ(telemetryTier, 0);
    EXPECT_FALSE(governor.Wants(MediaWorkTier::ForegroundExport));
    EXPECT_EQ(governor.ActiveTier(), std::nullopt);
    EXPECT_EQ(queue.TakeCompleted().size(), 1u);
  }
}

TEST(ExportQueueTest, ChangingTheGovernorDuringARunMovesTheWant) {
  using rmt::media::MediaWorkTier;
  rmt::media::MediaWorkGovernor first([] { return uint64_t{0}; });
  rmt::media::MediaWorkGovernor second([] { return uint64_t{0}; });
  Gate entered, moved, release;
  bool mayRunAfterMove = false;
  ExportQueue queue([&](ExportRequest r, ExportQueue& q) {
    entered.Open();
    moved.Wait();
    mayRunAfterMove = q.MayRunWork();
    release.Wait();
    return Succeeded(r);
  });
  // Without a governor the run is never held back.
  EXPECT_TRUE(queue.MayRunWork());
  queue.SetWorkGovernor(&first, MediaWorkTier::BackgroundExport);
  ASSERT_TRUE(queue.Start(Request("/out/a.mp4")));
  entered.Wait();
  EXPECT_TRUE(first.Wants(MediaWorkTier::BackgroundExport));

  // Playback on the new governor outranks the export: the run must wait.
  second.SetWants(MediaWorkTier::Playback, true);
  queue.SetWorkGovernor(&second, MediaWorkTier::SequencePreviewRender);
  EXPECT_FALSE(first.Wants(MediaWorkTier::BackgroundExport));
  EXPECT_TRUE(second.Wants(MediaWorkTier::SequencePreviewRender));
  moved.Open();
  release.Open();
  queue.WaitUntilIdle();
  EXPECT_FALSE(mayRunAfterMove);
  EXPECT_FALSE(second.Wants(MediaWorkTier::SequencePreviewRender));
  EXPECT_TRUE(second.Wants(MediaWorkTier::Playback));  // another producer's want stays

  // Set while idle, the governor is only stored.
  queue.SetWorkGovernor(&first, MediaWorkTier::OptimizeMedia);
  EXPECT_EQ(first.ActiveTier(), std::nullopt);
}

}  // namespace
}  // namespace rmt::exporting
