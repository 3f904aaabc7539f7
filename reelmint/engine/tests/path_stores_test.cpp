#include "reelmint/engine/path_stores.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "reelmint/project/media_item.h"

namespace rmt::engine {
namespace {

project::MediaTrackedTarget Target(uint64_t id, int samples) {
  project::MediaTrackedTarget target;
  target.id = id;
  auto list = std::make_shared<std::vector<project::TrackedTargetSample>>();
  for (int i = 0; i < samples; ++i) {
    list->push_back({0.2f + 0.001f * static_cast<float>(i), 0.5f, 1, static_cast<uint8_t>(i == 1 ? 1 : 0)});
  }
  target.samples = std::move(list);
  return target;
}

project::MediaStabilization Analysis(int samples) {
  project::MediaStabilization stabilization;
  stabilization.analyzedWidth = 100;
  stabilization.analyzedHeight = 50;
  auto list = std::make_shared<std::vector<project::StabilizationSample>>();
  for (int i = 0; i < samples; ++i) {
    list->push_back({static_cast<float>(i % 3) - 1.0f, 2.0f, 0, 0, static_cast<uint8_t>(i == 2 ? 0 : 1)});
  }
  stabilization.samples = std::move(list);
  return stabilization;
}

TEST(FollowCameraStoreTest, NoSamplesGiveNullAndLeaveTheStoreAlone) {
  FollowCameraStore store;
  project::MediaTrackedTarget none;
  EXPECT_EQ(store.Resolve(1, none, 0.1, 0.5), nullptr);
  none.samples = std::make_shared<std::vector<project::TrackedTargetSample>>();
  EXPECT_EQ(store.Resolve(1, none, 0.1, 0.5), nullptr);
  EXPECT_EQ(store.EntryCount(), 0u);
  EXPECT_EQ(store.Bytes(), 0u);
}

TEST(FollowCameraStoreTest, KeysRoundAndTheFirstCallersValuesWin) {
  FollowCameraStore store;
  const project::MediaTrackedTarget target = Target(7, 4);
  const FollowAimPath first = store.Resolve(3, target, 0.1231, 0.5);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->size(), 4u);
  EXPECT_EQ(store.Resolve(3, target, 0.1234, 0.504), first);  // keys 123 and 50 again
  EXPECT_EQ(store.EntryCount(), 1u);
  EXPECT_NE(store.Resolve(3, target, 0.1236, 0.5), first);  // key 124
  EXPECT_NE(store.Resolve(4, target, 0.1231, 0.5), first);  // another media item
  // A new analysis is a new sample sequence: identity, not content, decides.
  project::MediaTrackedTarget reanalysed = target;
  reanalysed.samples = std::make_shared<std::vector<project::TrackedTargetSample>>(*target.samples);
  EXPECT_NE(store.Resolve(3, reanalysed, 0.1231, 0.5), first);
  EXPECT_EQ(store.EntryCount(), 4u);
  // Charge: the aim path plus the kept samples.
  EXPECT_EQ(store.Bytes(), 4u * (4 * sizeof(media::FollowAimSample) + 4 * sizeof(project::TrackedTargetSample)));
}

TEST(FollowCameraStoreTest, PathMatchesTheAimArithmeticWithTheSampleFlags) {
  FollowCameraStore store;
  const project::MediaTrackedTarget target = Target(1, 3);
  const FollowAimPath path = store.Resolve(1, target, 0.0, 0.0);
  std::vector<media::FollowAimSample> expected;
  // Sample 1 has bit 0 of its second flag set: it does not aim.
  media::BuildFollowAim({{0.2f, 0.5f, true}, {0.201f, 0.5f, false}, {0.202f, 0.5f, true}}, 0.0, 0.0, expected);
  ASSERT_EQ(path->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ((*path)[i].x, expected[i].x) << i;
}

TEST(FollowCameraStoreTest, EvictsTheLeastRecentlyUsedBeyondTwentyFour) {
  FollowCameraStore store;
  const project::MediaTrackedTarget target = Target(1, 2);
  std::vector<FollowAimPath> paths;
  for (uint64_t media = 0; media < 24; ++media) paths.push_back(store.Resolve(media, target, 0.0, 0.0));
  EXPECT_EQ(store.EntryCount(), 24u);
  // Touching key 0 saves it; the 25th key then evicts key 1, now the oldest.
  EXPECT_EQ(store.Resolve(0, target, 0.0, 0.0), paths[0]);
  store.Resolve(100, target, 0.0, 0.0);
  EXPECT_EQ(store.EntryCount(), 24u);
  EXPECT_EQ(store.Resolve(0, target, 0.0, 0.0), paths[0]);
  EXPECT_EQ(store.Resolve(2, target, 0.0, 0.0), paths[2]);
  EXPECT_NE(store.Resolve(1, target, 0.0, 0.0), paths[1]);  // computed anew
  EXPECT_EQ(store.EntryCount(), 24u);
  EXPECT_EQ(paths[1]->size(), 2u);  // the evicted path stays readable
}

TEST(FollowCameraStoreTest, BudgetZeroKeepsTheNewestAndClearKeepsTheBudget) {
  FollowCameraStore store;
  const project::MediaTrackedTarget target = Target(1, 8);
  for (uint64_t media = 0; media < 5; ++media) store.Resolve(media, target, 0.0, 0.0);
  const FollowAimPath newest = store.Resolve(4, target, 0.0, 0.0);
  const FollowAimPath held = store.Resolve(2, target, 0.0, 0.0);
  store.SetByteBudget(0);
  EXPECT_EQ(store.EntryCount(), 1u);
  EXPECT_EQ(store.Resolve(2, target, 0.0, 0.0), held);  // the most recently used stayed
  EXPECT_EQ(store.ByteBudget(), 0u);
  store.SetByteBudget(1234);
  store.Clear();
  EXPECT_EQ(store.EntryCount(), 0u);
  EXPECT_EQ(store.Bytes(), 0u);
  EXPECT_EQ(store.ByteBudget(), 1234u);
  // Paths handed out before stay readable.
  EXPECT_EQ(newest->size(), 8u);
  EXPECT_EQ(held->size(), 8u);
}

TEST(StabilizationPathStoreTest, SmoothnessIsClampedIntoTheKey) {
  StabilizationPathStore store;
  const project::MediaStabilization analysis = Analysis(40);
  const StabilizationPath full = store.Resolve(9, analysis, 1.0);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(store.Resolve(9, analysis, 1.7), full);
  const StabilizationPath rest = store.Resolve(9, analysis, -0.3);
  EXPECT_EQ(store.Resolve(9, analysis, 0.0), rest);
  EXPECT_EQ(store.EntryCount(), 2u);
  ASSERT_EQ(rest->x.size(), 40u);
  for (float v : rest->x) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(store.Bytes(), 2u * (4 * 80 + 40 * sizeof(project::StabilizationSample)));

  project::MediaStabilization empty;
  EXPECT_EQ(store.Resolve(9, empty, 1.0), nullptr);
  EXPECT_EQ(store.EntryCount(), 2u);
}

TEST(StabilizationPathStoreTest, AccumulatesValidSamplesInFrameFractions) {
  StabilizationPathStore store;
  project::MediaStabilization analysis = Analysis(3);  // dx -1, 0, (1 invalid); dy 2 each
  const StabilizationPath path = store.Resolve(1, analysis, 0.01);  // R = 1
  // Absolute x: -0.01, -0.01, -0.01 (the invalid sample repeats); y: 0.04, 0.08, 0.08.
  ASSERT_EQ(path->y.size(), 3u);
  EXPECT_NEAR(path->x[0], 0.0f, 1e-7);
  EXPECT_NEAR(path->y[0], 0.04f - 0.06f, 1e-6);
  EXPECT_NEAR(path->y[1], 0.08f - (0.04f + 0.08f + 0.08f) / 3.0f, 1e-6);
  EXPECT_NEAR(path->y[2], 0.0f, 1e-6);
  // A non-positive analysed size leaves the path at rest but still stored.
  analysis.analyzedWidth = 0;
  analysis.samples = std::make_shared<std::vector<project::StabilizationSample>>(*analysis.samples);
  const StabilizationPath rest = store.Resolve(1, analysis, 1.0);
  for (float v : rest->y) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(store.EntryCount(), 2u);
}

TEST(PathStoresTest, ConcurrentResolveAndClear) {
  FollowCameraStore follow;
  StabilizationPathStore stabilization;
  std::vector<project::MediaTrackedTarget> targets;
  for (int i = 0; i < 6; ++i) targets.push_back(Target(static_cast<uint64_t>(i), 64));
  const project::MediaStabilization analysis = Analysis(64);
  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        const auto& target = targets[static_cast<std::size_t>((i + t) % 6)];
        FollowAimPath p = follow.Resolve(static_cast<uint64_t>(i % 30), target, 0.01 * (i % 3), 0.5);
        StabilizationPath s = stabilization.Resolve(static_cast<uint64_t>(i % 30), analysis, 0.1 * (i % 4));
        if (!p || p->size() != 64 || !s || s->x.size() != 64) failed = true;
      }
    });
  }
  threads.emplace_back([&] {
    for (int i = 0; i < 50; ++i) {
      DropDerivedMotionPaths();
      follow.Clear();
      stabilization.SetByteBudget(i % 2 ? 0 : StabilizationPathStore::kDefaultByteBudget);
      if (follow.EntryCount() > FollowCameraStore::kMaxEntries) failed = true;
    }
  });
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(failed.load());
  EXPECT_LE(follow.EntryCount(), FollowCameraStore::kMaxEntries);
}

}  // namespace
}  // namespace rmt::engine
