#include "reelmint/exporting/gpu_render_telemetry.h"

#include <gtest/gtest.h>

#include <atomic>

namespace rmt::exporting {
namespace {

using Stage = GpuRenderTelemetry::Stage;

// A clock the test moves by hand, in microseconds.
struct ManualClock {
  std::atomic<int64_t> micros{1'000'000};
  GpuRenderTelemetry::NowFunction Function() {
    return [this] { return GpuRenderTelemetry::Clock::time_point(std::chrono::microseconds(micros.load())); };
  }
  void Advance(int64_t us) { micros += us; }
};

TEST(GpuRenderTelemetryTest, FrameStagesAndOtherMatchHandFigures) {
  ManualClock clock;
  GpuRenderTelemetry t(clock.Function());
  t.BeginRun(2);
  clock.Advance(10);
  t.BeginFrame();
  {
    GpuRenderTelemetry::ScopedStage yield(t, Stage::Yield);
    clock.Advance(100);
  }
  {
    GpuRenderTelemetry::ScopedStage await(t, Stage::AwaitFrame);
    clock.Advance(300);
    const GpuRenderTelemetry::Snapshot during = t.Get();
    EXPECT_TRUE(during.inStage);
    EXPECT_EQ(during.currentStage, 1);
    EXPECT_EQ(during.currentStageMicros, 300u);
  }
  {
    GpuRenderTelemetry::ScopedStage encode(t, Stage::Encode);
    clock.Advance(200);
  }
  clock.Advance(400);
  t.EndFrame(0, 2);

  const GpuRenderTelemetry::Snapshot s = t.Get();
  EXPECT_TRUE(s.active);
  EXPECT_TRUE(s.running);
  EXPECT_EQ(s.tier, 2);
  EXPECT_FALSE(s.inStage);
  EXPECT_EQ(s.currentStageMicros, 0u);
  EXPECT_EQ(s.runMicros, 1010u);
  EXPECT_EQ(s.stages[0].totalMicros, 100u);
  EXPECT_EQ(s.stages[1].totalMicros, 300u);
  EXPECT_EQ(s.stages[2].totalMicros, 200u);
  EXPECT_EQ(s.stages[3].count, 0u);
  EXPECT_EQ(s.stages[4].totalMicros, 400u);
  EXPECT_EQ(s.stages[4].count, 1u);
  EXPECT_EQ(s.MeasuredMicros(), 1000u);
  EXPECT_DOUBLE_EQ(s.StageFraction(Stage::AwaitFrame), 0.3);
  EXPECT_DOUBLE_EQ(s.StageFraction(Stage::Other), 0.4);
  EXPECT_EQ(s.framesEnded, 1u);
  EXPECT_EQ(s.lastInFlight, 2u);
  EXPECT_EQ(s.largestInFlight, 2u);
  EXPECT_EQ(s.frameMicrosMedian, 1000u);
  EXPECT_EQ(s.awaitFrameMicrosLargest, 300u);

  const auto history = t.History();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].frameMicros, 1000u);
  EXPECT_EQ(history[0].stageMicros, (std::array<uint32_t, 4>{100, 300, 200, 0}));
  EXPECT_EQ(history[0].otherMicros, 400u);

  clock.Advance(90);
  t.EndRun();
  clock.Advance(5000);
  const GpuRenderTelemetry::Snapshot after = t.Get();
  EXPECT_FALSE(after.running);
  EXPECT_EQ(after.runMicros, 1100u);  // frozen at EndRun
}

TEST(GpuRenderTelemetryTest, StagesLongerThanTheFrameLeaveNoOther) {
  ManualClock clock;
  GpuRenderTelemetry t(clock.Function());
  t.BeginRun(3);
  GpuRenderTelemetry::ScopedStage await(t, Stage::AwaitFrame);  // opened before the frame
  clock.Advance(100);
  t.BeginFrame();
  clock.Advance(200);
  await.Stop();
  t.EndFrame(0, 1);
  const auto history = t.History();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].frameMicros, 200u);
  EXPECT_EQ(history[0].stageMicros[1], 300u);
  EXPECT_EQ(history[0].otherMicros, 0u);
}

TEST(GpuRenderTelemetryTest, ExplicitStopRecordsOnce) {
  ManualClock clock;
  GpuRenderTelemetry t(clock.Function());
  t.BeginRun(3);
  {
    GpuRenderTelemetry::ScopedStage audio(t, Stage::Audio);
    clock.Advance(50);
    audio.Stop();
    clock.Advance(1000);
    audio.Stop();
  }
  const GpuRenderTelemetry::Snapshot s = t.Get();
  EXPECT_EQ(s.stages[3].count, 1u);
  EXPECT_EQ(s.stages[3].totalMicros, 50u);
  // A scoped "other" stage records nothing: the rest of a frame is what EndFrame leaves over.
  { GpuRenderTelemetry::ScopedStage other(t, Stage::Other); }
  EXPECT_EQ(t.Get().stages[4].count, 0u);
}

TEST(GpuRenderTelemetryTest, HistoryKeepsTheLast256OldestFirst) {
  ManualClock clock;
  GpuRenderTelemetry t(clock.Function());
  t.BeginRun(3);
  for (int64_t i = 0; i < 300; ++i) {
    t.BeginFrame();
    clock.Advance(i + 1);
    t.EndFrame(i, static_cast<uint32_t>(i % 5));
  }
  const auto history = t.History();
  ASSERT_EQ(history.size(), 256u);
  for (size_t i = 0; i < history.size(); ++i) EXPECT_EQ(history[i].frameIndex, static_cast<int64_t>(44 + i));
  const GpuRenderTelemetry::Snapshot s = t.Get();
  EXPECT_EQ(s.historyCount, 256u);
  EXPECT_EQ(s.framesEnded, 300u);
  EXPECT_EQ(s.largestInFlight, 4u);
  EXPECT_EQ(s.frameMicrosLargest, 300u);
  // Frames of 45..300 us: 256 values, median 172 + (173 - 172) / 2 = 172; rank ceil(243.2) = 244 -> 288.
  EXPECT_EQ(s.frameMicrosMedian, 172u);
  EXPECT_EQ(s.frameMicrosP95, 288u);

  t.BeginRun(3);  // a new run forgets the old one
  EXPECT_TRUE(t.History().empty());
  EXPECT_EQ(t.Get().framesEnded, 0u);
}

TEST(GpuRenderTelemetryTest, PercentilesOfShortHistories) {
  struct Case {
    std::vector<int64_t> frames;
    uint32_t median, p95, largest;
  };
  const Case cases[] = {
      {{}, 0, 0, 0},
      {{70}, 70, 70, 70},
      {{100, 301}, 200, 301, 301},
      {{5, 1, 3}, 3, 5, 5},
  };
  for (const Case& c : cases) {
    ManualClock clock;
    GpuRenderTelemetry t(clock.Function());
    t.BeginRun(3);
    for (int64_t us : c.frames) {
      t.BeginFrame();
      clock.Advance(us);
      t.EndFrame(0, 0);
    }
    const GpuRenderTelemetry::Snapshot s = t.Get();
    EXPECT_EQ(s.frameMicrosMedian, c.median) << c.frames.size();
    EXPECT_EQ(s.frameMicrosP95, c.p95) << c.frames.size();
    EXPECT_EQ(s.frameMicrosLargest, c.largest) << c.frames.size();
  }
}

TEST(GpuRenderTelemetryTest, FreshRunAndDefaults) {
  ManualClock clock;
  GpuRenderTelemetry t(clock.Function());
  const GpuRenderTelemetry::Snapshot idle = t.Get();
  EXPECT_FALSE(idle.active);
  EXPECT_EQ(idle.tier, 3);
  EXPECT_EQ(idle.currentStage, 4);
  EXPECT_EQ(idle.runMicros, 0u);

  t.BeginRun(1);
  clock.Advance(500);
  const GpuRenderTelemetry::Snapshot s = t.Get();
  for (int i = 0; i < GpuRenderTelemetry::kStageCount; ++i)
    EXPECT_EQ(s.StageFraction(static_cast<Stage>(i)), 0.0);
  EXPECT_EQ(s.runMicros, 500u);
  // EndFrame without an open frame changes nothing.
  t.EndFrame(7, 3);
  EXPECT_EQ(t.Get().framesEnded, 0u);

  EXPECT_EQ(GpuRenderTelemetry::StageName(Stage::AwaitFrame), "await_frame");
  EXPECT_EQ(GpuRenderTelemetry::StageName(static_cast<Stage>(9)), "unknown");
}

TEST(GpuRenderTelemetryTest, EncodeOverlapNeedsExactlyOneFrameAhead) {
  GpuRenderTelemetry t;
  t.BeginRun(3);
  t.CountFrameSubmitted();  // frame 0
  t.CountFrameCompleted();
  t.CountFrameSubmitted();  // frame 1 rendering while frame 0 waits for the encoder
  EXPECT_TRUE(t.CountEncodeOverlapIfActive());
  t.CountFrameSubmitted();  // two frames ahead of the encoder
  EXPECT_FALSE(t.CountEncodeOverlapIfActive());
  EXPECT_EQ(t.Get().encodeOverlaps, 1u);
}

TEST(GpuRenderTelemetryTest, EncodeSplitAndRenderStages) {
  GpuRenderTelemetry t;
  t.BeginRun(3);
  t.RecordEncodeSplit(1, 2, 3, 4, 5, true, false);
  t.RecordEncodeSplit(10, 20, 30, 40, 50, true, true);
  RenderStageCounters counters;
  counters.decodeMicros = 11;
  counters.compositeMicros = 33;
  t.ObserveRenderStages(counters);
  t.RecordStage(Stage::Other, 7);
  const GpuRenderTelemetry::Snapshot s = t.Get();
  EXPECT_EQ(s.convertToYuvMicros, 11u);
  EXPECT_EQ(s.sendAndDrainMicros, 22u);
  EXPECT_EQ(s.readbackMicros, 33u);
  EXPECT_EQ(s.colorConvertMicros, 44u);
  EXPECT_EQ(s.hardwareUploadMicros, 55u);
  EXPECT_EQ(s.gpuNv12Conversions, 2u);
  EXPECT_EQ(s.gpuP010Conversions, 1u);
  EXPECT_TRUE(s.renderStagesObserved);
  EXPECT_EQ(s.renderStageCounters.decodeMicros, 11u);
  EXPECT_EQ(s.renderStageCounters.compositeMicros, 33u);
  EXPECT_EQ(s.stages[4].totalMicros, 7u);
}

}  // namespace
}  // namespace rmt::exporting
