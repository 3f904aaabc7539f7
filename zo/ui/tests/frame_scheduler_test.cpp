#include "zo/ui/frame_scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "zo/ui/render_recorder.h"

namespace zo::ui::render {
namespace {

TEST(FrameSchedulerTest, SlotCountIsClamped) {
  EXPECT_EQ(FrameScheduler(0).SlotCount(), 2u);
  EXPECT_EQ(FrameScheduler(1).SlotCount(), 2u);
  EXPECT_EQ(FrameScheduler(3).SlotCount(), 3u);
  EXPECT_EQ(FrameScheduler(20).SlotCount(), 8u);
}

TEST(FrameSchedulerTest, SlotsMoveThroughTheirStates) {
  FrameScheduler scheduler(2);
  EXPECT_TRUE(scheduler.IsIdle());
  DisplayList* first = scheduler.BeginFrame();
  DisplayList* second = scheduler.BeginFrame();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(scheduler.BeginFrame(), nullptr);  // both recording: dropped
  EXPECT_EQ(scheduler.FramesDropped(), 1u);
  EXPECT_EQ(scheduler.AcquireForSubmit(), nullptr);  // nothing sealed yet

  first->AddRect(Rect{0, 0, 1, 1}, 0xFF000000u);
  scheduler.EndFrame(second);  // sealed out of order
  scheduler.EndFrame(first);
  EXPECT_TRUE(first->sealed);
  scheduler.EndFrame(first);  // no longer recording: ignored
  scheduler.EndFrame(nullptr);
  EXPECT_EQ(scheduler.AcquireForSubmit(), first);  // oldest serial first
  EXPECT_EQ(scheduler.AcquireForSubmit(), second);
  EXPECT_EQ(scheduler.BuffersInFlight(), 2u);
  scheduler.ReleaseSubmitted(first);
  scheduler.ReleaseSubmitted(first);  // already free
  EXPECT_EQ(scheduler.BuffersInFlight(), 1u);

  DisplayList* again = scheduler.BeginFrame();
  EXPECT_EQ(again, first);
  EXPECT_TRUE(again->commands.empty());  // cleared for the new frame
  scheduler.ReleaseSubmitted(again);     // recording, not submitted: left alone
  EXPECT_EQ(scheduler.Find(again)->state, FrameScheduler::kRecording);
  EXPECT_EQ(scheduler.Find(nullptr), nullptr);
  EXPECT_EQ(scheduler.FramesRecorded(), 3u);
  EXPECT_EQ(scheduler.FramesSubmitted(), 2u);
  EXPECT_FALSE(scheduler.IsIdle());
}

// A recording thread and a submitting thread share the scheduler: each frame
// is submitted exactly once and in order.
TEST(FrameSchedulerTest, RecorderAndSubmitterOnTwoThreads) {
  FrameScheduler scheduler(3);
  constexpr int kFrames = 2000;
  std::atomic<int> submitted{0};
  std::thread submitter([&] {
    float last = -1;
    while (submitted.load() < kFrames) {
      DisplayList* list = scheduler.AcquireForSubmit();
      if (list == nullptr) {
        std::this_thread::yield();
        continue;
      }
      EXPECT_GT(list->commands[0].rect[0], last);
      last = list->commands[0].rect[0];
      scheduler.ReleaseSubmitted(list);
      submitted.fetch_add(1);
    }
  });
  int recorded = 0;
  while (recorded < kFrames) {
    DisplayList* list = scheduler.BeginFrame();
    if (list == nullptr) {
      std::this_thread::yield();
      continue;
    }
    list->AddRect(Rect{static_cast<float>(recorded), 0, 1, 1}, 0xFF000000u);
    scheduler.EndFrame(list);
    ++recorded;
  }
  submitter.join();
  EXPECT_EQ(scheduler.FramesSubmitted(), static_cast<std::uint64_t>(kFrames));
  EXPECT_TRUE(scheduler.IsIdle());
}

TEST(RenderRecorderTest, CullsWhatCannotShow) {
  DisplayList list;
  RenderRecorder recorder(&list);
  recorder.PushClip(Rect{0, 0, 100, 100});
  const Color ink{1, 1, 1, 1};
  recorder.FillRect(Rect{0, 0, 0, 10}, ink);      // empty
  recorder.FillRect(Rect{100, 0, 10, 10}, ink);   // starts at the clip's right edge
  recorder.FillRect(Rect{-10, 0, 10, 10}, ink);   // ends at its left edge
  recorder.DrawRect(Rect{99, 99, 10, 10}, ink, 1);
  recorder.FillRoundedRect(Rect{0, 150, 5, 5}, 2, ink);
  recorder.DrawLine(Point{-5, 50}, Point{-5, 60}, ink, 2);  // box -5..-3 lies outside
  recorder.DrawLine(Point{-5, 50}, Point{-1, 60}, ink, 2);  // box reaches x = 1
  EXPECT_EQ(recorder.CulledCount(), 5u);
  EXPECT_EQ(list.commands.size(), 2u);
  recorder.PushOpacity(0.5f);
  recorder.PushOpacity(0.5f);
  EXPECT_FLOAT_EQ(list.CurrentOpacity(), 0.25f);
  recorder.PushOpacity(0);
  recorder.DrawImage(Rect{0, 0, 5, 5}, 1, 1);
  EXPECT_EQ(recorder.CulledCount(), 6u);
  recorder.PopOpacity();
  recorder.DrawIcon(Rect{0, 0, 5, 5}, ink, 3);
  EXPECT_EQ(list.commands.back().data, 3u);
  EXPECT_EQ(list.commands.back().color >> 24, 64u);  // 255 x 0.25
  recorder.Reset();
  EXPECT_EQ(recorder.CulledCount(), 0u);
}

}  // namespace
}  // namespace zo::ui::render
