#include <gtest/gtest.h>

#include <limits>

#include "reelmint/engine/playback_preparation.h"
#include "reelmint/engine/program_frame_queue.h"
#include "reelmint/engine/render_worker.h"

namespace rmt::engine {
namespace {

constexpr long long kStep25 = 10'160'640'000;  // one frame at 25 fps

TEST(PlaybackPreparationTest, TargetIsAQuarterSecondLimitedByDepthEndAndLoop) {
  struct Case {
    const char* name;
    long long start;
    double rate;
    bool loop;
    long long loopStart, loopEnd;
    uint64_t depth;
    long long duration;
    long long target;
  };
  constexpr long long kMax = std::numeric_limits<long long>::max();
  const Case cases[] = {
      // 2x at 25 fps wants 13 frames; a depth of 8 allows 8.
      {"depth limits", 0, 2.0, false, 0, 0, 8, 1'000'000'000'000'000, 8 * kStep25},
      {"quarter second at 1x", 0, 1.0, false, 0, 0, 100, 1'000'000'000'000'000, 7 * kStep25},
      {"stops at the end", 0, 2.0, false, 0, 0, 8, 5 * kStep25, 5 * kStep25},
      {"stops at the loop end", 0, 2.0, true, 0, 3 * kStep25, 8, 1'000'000'000'000'000, 3 * kStep25},
      {"inactive loop ignored", 0, 2.0, true, 5, 5, 8, 1'000'000'000'000'000, 8 * kStep25},
      {"past the end runs on", 10 * kStep25, 1.0, false, 0, 0, 2, 5 * kStep25, 12 * kStep25},
      {"past the end saturates", kMax - 5, 1.0, false, 0, 0, 2, 5, kMax},
      {"backwards", 20 * kStep25, -2.0, false, 0, 0, 8, 0, 12 * kStep25},
      {"backwards floor 0", 3 * kStep25, -2.0, false, 0, 0, 8, 0, 0},
      {"backwards loop floor", 20 * kStep25, -2.0, true, 15 * kStep25, 30 * kStep25, 8, 0, 15 * kStep25},
      {"not a number plays at 1x", 0, std::numeric_limits<double>::quiet_NaN(), false, 0, 0, 100, kMax,
       7 * kStep25},
      {"tiny speed still one frame", 0, 0.0, false, 0, 0, 100, kMax, kStep25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramPlaybackHint hint;
    hint.playing = true;
    hint.rate = c.rate;
    hint.loop = c.loop;
    hint.loopStart = c.loopStart;
    hint.loopEnd = c.loopEnd;
    EXPECT_EQ(PlaybackPreparationTarget(c.start, kStep25, hint, c.depth, c.duration), c.target);
  }
  EXPECT_EQ(PreparationStepTicks({25, 1}), kStep25);
  EXPECT_EQ(PreparationStepTicks({0, 1}), 1);
  EXPECT_EQ(PreparationStepTicks({25, 0}), 1);
}

TEST(SurfaceCacheEvictionTest, IdleEntriesThenLeastRecentlyUsedOverBudget) {
  using E = TitleSurfaceCacheEntry;
  // Idle for exactly 120 requests stays; 121 goes even in a small cache.
  EXPECT_EQ(TitleSurfaceCacheEvictions({{1, 80, 10}, {2, 79, 10}, {3, 200, 10}}, 200, 1000, 120),
            (std::vector<uint64_t>{2}));
  // Over budget, everything used by the current request: nothing goes.
  EXPECT_TRUE(TitleSurfaceCacheEvictions({{1, 9, 600}, {2, 9, 600}}, 9, 1000, 120).empty());
  // Oldest first, ties by key, skipping entries used now, until within budget.
  const std::vector<E> entries = {{5, 9, 400}, {4, 3, 300}, {2, 3, 300}, {1, 7, 300}, {3, 5, 100}};
  EXPECT_EQ(TitleSurfaceCacheEvictions(entries, 9, 700, 120), (std::vector<uint64_t>{2, 4, 3}));
  // Idle entries come first, in input order, and no longer count against the budget.
  EXPECT_EQ(TitleSurfaceCacheEvictions({{9, 1, 500}, {8, 300, 100}, {7, 2, 500}}, 300, 200, 120),
            (std::vector<uint64_t>{9, 7}));
}

TEST(RequestPreviewTest, MovesPreviewIntoPlanOnlyWhereThePlanHasNone) {
  project::Effect look;
  look.id = 77;
  project::TitleAnimation animation;

  ProgramFramePlan plan;
  std::optional<project::Effect> effect = look;
  std::vector<uint64_t> clipIds = {4, 5};
  clipIds.reserve(16);
  std::optional<project::TitleAnimation> title = animation;
  EXPECT_TRUE(ApplyRequestPreviewToPlan(effect, clipIds, title, 12, plan));
  ASSERT_TRUE(plan.previewLook);
  EXPECT_EQ(plan.previewLook->id, 77u);
  EXPECT_EQ(plan.previewLookTargets, (std::vector<uint64_t>{4, 5}));
  EXPECT_TRUE(plan.previewTitleAnimation);
  EXPECT_EQ(plan.previewTitleClipId, 12u);
  EXPECT_FALSE(effect);
  EXPECT_TRUE(clipIds.empty());
  EXPECT_GE(clipIds.capacity(), 16u);
  EXPECT_FALSE(title);

  // A plan that already carries both keeps them; the request's are dropped.
  project::Effect other;
  other.id = 99;
  effect = other;
  clipIds = {8};
  title = animation;
  EXPECT_FALSE(ApplyRequestPreviewToPlan(effect, clipIds, title, 13, plan));
  EXPECT_EQ(plan.previewLook->id, 77u);
  EXPECT_EQ(plan.previewTitleClipId, 12u);
  EXPECT_FALSE(effect);
  EXPECT_TRUE(clipIds.empty());
  EXPECT_FALSE(title);

  ProgramFramePlan empty;
  std::optional<project::Effect> none;
  std::optional<project::TitleAnimation> noTitle;
  EXPECT_FALSE(ApplyRequestPreviewToPlan(none, clipIds, noTitle, 0, empty));
}

TEST(RequestPreviewTest, FrameDurationFollowsTheRate) {
  EXPECT_EQ(ProgramFrameDurationTicks({25, 1}), kStep25);
  EXPECT_EQ(ProgramFrameDurationTicks({24000, 1001}), 10'594'584'000);
  EXPECT_EQ(ProgramFrameDurationTicks({0, 0}), 8'467'200'000);
}

}  // namespace
}  // namespace rmt::engine
