#include "reelmint/media/media_work_governor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>

namespace rmt::media {
namespace {

using T = MediaWorkTier;
constexpr uint64_t kGiB = 1ull << 30;

// A governor on a clock the test moves.
struct Driven {
  uint64_t now = 1000;
  MediaWorkGovernor governor{[this] { return now; }};
};

TEST(MediaWorkGovernor, OnlyTheHighestWantedTierRuns) {
  Driven d;
  MediaWorkGovernor& g = d.governor;
  // Idle: nothing runs, nothing is active.
  for (int t = 0; t <= 5; ++t) EXPECT_FALSE(g.MayRun(static_cast<T>(t))) << t;
  EXPECT_EQ(g.ActiveTier(), std::nullopt);
  EXPECT_EQ(g.BlockedBy(T::OptimizeMedia), std::nullopt);

  // A tier that becomes active on an idle governor runs at once.
  g.SetWants(T::OptimizeMedia, true);
  EXPECT_TRUE(g.MayRun(T::OptimizeMedia));
  EXPECT_EQ(g.TransitionCount(), 1u);

  // A higher tier takes over; the lower one is blocked by it, and a tier that
  // never announced itself never runs.
  g.SetWants(T::BackgroundExport, true);
  EXPECT_TRUE(g.MayRun(T::BackgroundExport));
  EXPECT_FALSE(g.MayRun(T::OptimizeMedia));
  EXPECT_EQ(g.BlockedBy(T::OptimizeMedia), T::BackgroundExport);
  EXPECT_EQ(g.BlockedBy(T::BackgroundExport), std::nullopt);
  EXPECT_FALSE(g.MayRun(T::SequencePreviewRender));
  EXPECT_EQ(g.TransitionCount(), 2u);

  // Setting a bit to the value it has changes nothing.
  g.SetWants(T::BackgroundExport, true);
  g.SetWants(T::Transcription, false);
  EXPECT_EQ(g.TransitionCount(), 2u);
  // A want below the active tier does not change the active tier.
  g.SetWants(T::Transcription, true);
  EXPECT_EQ(g.TransitionCount(), 2u);
  EXPECT_TRUE(g.Wants(T::Transcription));
  EXPECT_FALSE(g.ForegroundExportActive());
}

TEST(MediaWorkGovernor, LowerTiersWaitTheResumeDelayAfterAHigherTierLeaves) {
  Driven d;
  MediaWorkGovernor& g = d.governor;
  g.SetWants(T::Playback, true);
  g.SetWants(T::BackgroundExport, true);
  EXPECT_TRUE(g.MayRun(T::Playback));
  g.SetWants(T::Playback, false);
  EXPECT_EQ(g.ActiveTier(), T::BackgroundExport);
  EXPECT_FALSE(g.MayRun(T::BackgroundExport));
  EXPECT_EQ(g.BlockedBy(T::BackgroundExport), std::nullopt);  // the delay is not a blocker
  d.now += 499;
  EXPECT_FALSE(g.MayRun(T::BackgroundExport));
  d.now += 1;
  EXPECT_TRUE(g.MayRun(T::BackgroundExport));

  // Repeating the withdrawal moves nothing: the resume time stays.
  g.SetWants(T::Playback, false);
  EXPECT_TRUE(g.MayRun(T::BackgroundExport));

  // Foreground export and playback are never held by the delay, and a higher
  // tier arriving does not move the resume time.
  g.SetResumeDelayMs(10000);
  g.SetWants(T::ForegroundExport, true);
  EXPECT_TRUE(g.MayRun(T::ForegroundExport));
  EXPECT_TRUE(g.ForegroundExportActive());
  g.SetWants(T::Playback, true);
  g.SetWants(T::ForegroundExport, false);  // hand-over to playback: no delay
  EXPECT_TRUE(g.MayRun(T::Playback));
  g.SetWants(T::Playback, false);  // down to background export: the new delay
  EXPECT_FALSE(g.MayRun(T::BackgroundExport));
  d.now += 10000;
  EXPECT_TRUE(g.MayRun(T::BackgroundExport));
  EXPECT_EQ(g.ResumeDelayMs(), 10000u);

  // A delay too long for the clock holds the tier back instead of wrapping
  // around to a time long past.
  g.SetResumeDelayMs(UINT64_MAX);
  g.SetWants(T::Playback, true);
  g.SetWants(T::Playback, false);
  EXPECT_FALSE(g.MayRun(T::BackgroundExport));
}

TEST(MediaWorkGovernor, AHandOverIsNeverSeenWithoutItsResumeTime) {
  // A worker polls MayRun while another thread hands over. The poll is made
  // from inside the clock, which the hand-over reads to place the resume
  // time: it must not find the lower tier active with the old resume time.
  uint64_t now = 1000;
  bool armed = false;
  bool probing = false;
  std::optional<bool> seen;
  MediaWorkGovernor* governor = nullptr;
  MediaWorkGovernor g([&]() -> uint64_t {
    if (armed && !probing) {
      probing = true;
      seen = governor->MayRun(T::BackgroundExport);
      probing = false;
    }
    return now;
  });
  governor = &g;
  g.SetWants(T::Playback, true);
  g.SetWants(T::BackgroundExport, true);
  armed = true;
  g.SetWants(T::Playback, false);
  armed = false;
  ASSERT_TRUE(seen.has_value());
  EXPECT_FALSE(*seen);
  EXPECT_FALSE(g.MayRun(T::BackgroundExport));
}

TEST(MediaWorkGovernor, TierNames) {
  const char* names[] = {"foreground_export", "playback",       "sequence_preview_render",
                         "background_export", "optimize_media", "transcription"};
  for (int t = 0; t <= 5; ++t) EXPECT_STREQ(MediaWorkTierName(static_cast<T>(t)), names[t]);
  EXPECT_STREQ(MediaWorkTierName(static_cast<T>(6)), "unknown");
  EXPECT_STREQ(MediaWorkTierName(static_cast<T>(-1)), "unknown");
  // Out-of-range tiers are never active and never run.
  MediaWorkGovernor g;
  g.SetWants(static_cast<T>(7), true);
  EXPECT_EQ(g.ActiveTier(), std::nullopt);
  EXPECT_FALSE(g.MayRun(static_cast<T>(7)));
}

TEST(MediaWorkGovernor, WaitForTurn) {
  std::atomic<bool> cancel{true};
  Driven d;
  d.governor.SetWants(T::BackgroundExport, true);
  // A set flag wins before the governor is looked at, even when it would run.
  EXPECT_FALSE(WaitForMediaWorkTurn(&d.governor, T::BackgroundExport, &cancel));
  EXPECT_FALSE(WaitForMediaWorkTurn(nullptr, T::BackgroundExport, &cancel));
  cancel = false;
  EXPECT_TRUE(WaitForMediaWorkTurn(nullptr, T::Transcription, &cancel));
  EXPECT_TRUE(WaitForMediaWorkTurn(nullptr, T::Transcription, nullptr));
  EXPECT_TRUE(WaitForMediaWorkTurn(&d.governor, T::BackgroundExport, &cancel));
  EXPECT_TRUE(WaitForMediaWorkTurn(&d.governor, T::BackgroundExport, nullptr));

  // Held back by the resume delay until the clock passes it.
  uint64_t now = 0;
  MediaWorkGovernor held([&now] { return now += 100; });  // every look moves the clock
  held.SetWants(T::Playback, true);
  held.SetWants(T::OptimizeMedia, true);
  held.SetWants(T::Playback, false);
  EXPECT_FALSE(held.MayRun(T::OptimizeMedia));
  EXPECT_TRUE(WaitForMediaWorkTurn(&held, T::OptimizeMedia, &cancel));
}

TEST(MediaResidency, Table) {
  struct Case {
    const char* name;
    MediaResidencyRequest request;
    MediaResidencyVerdict verdict;
    MediaResidency result;
  } cases[] = {
      {"unified, 16 GiB, reduced",
       {12 * kGiB, 0, 2 * kGiB, 12 * kGiB, 16 * kGiB, true},
       {true, true, 16 * kGiB, 8 * kGiB, 12 * kGiB},
       {2 * kGiB, 6 * kGiB, 2 * kGiB, true}},
      {"discrete, 8 GiB, shared out in KiB units",
       {4 * kGiB, 0, 1 * kGiB, 0, 8 * kGiB, false},
       {true, true, 8 * kGiB, 4 * kGiB, 5 * kGiB},
       {3435135795ull, 8 * kGiB, 859831501ull, false}},
      {"too little memory",
       {1 * kGiB, 0, 0, 0, 1 * kGiB, true},
       {false, false, 1 * kGiB, kGiB / 2, 1 * kGiB},
       {kGiB / 4, kGiB - kGiB / 4, 0, true}},  // the GPU frames take 3/4 of R
      {"memory unknown",
       {2 * kGiB, 0, kGiB, 0, 0, false},
       {true, false, 0, 3 * kGiB, 3 * kGiB},
       {2 * kGiB, 8 * kGiB, kGiB, false}},
      {"unified, RAM cache off, GPU from the working set",
       {0, 0, kGiB, 10 * kGiB, 0, true},
       {true, false, 0, 0, 0},
       {0, 3 * (10 * kGiB / 4), kGiB, true}},
      {"fits: nothing reduced, explicit GPU budget",
       {2 * kGiB, 1 * kGiB, 4 * kGiB, 0, 32 * kGiB, false},
       {true, false, 32 * kGiB, 16 * kGiB, 6 * kGiB},
       {2 * kGiB, 1 * kGiB, 1 * kGiB, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MediaResidencyVerdict v;
    const MediaResidency r = ResolveMediaResidency(c.request, &v);
    EXPECT_EQ(v.usable, c.verdict.usable);
    EXPECT_EQ(v.reduced, c.verdict.reduced);
    EXPECT_EQ(v.installedMemoryBytes, c.verdict.installedMemoryBytes);
    EXPECT_EQ(v.allowedBytes, c.verdict.allowedBytes);
    EXPECT_EQ(v.askedBytes, c.verdict.askedBytes);
    EXPECT_EQ(r.ramCacheBytes, c.result.ramCacheBytes);
    EXPECT_EQ(r.gpuFrameCacheBytes, c.result.gpuFrameCacheBytes);
    EXPECT_EQ(r.decoderPoolBytes, c.result.decoderPoolBytes);
    EXPECT_EQ(r.unifiedMemory, c.result.unifiedMemory);
    EXPECT_EQ(ResolveMediaResidency(c.request).gpuFrameCacheBytes, r.gpuFrameCacheBytes);
  }
}

TEST(MediaResidency, RunDepthAndFrameBytes) {
  EXPECT_EQ(PlaybackRunDepthForBudget(33177599, 1920, 1080), 4);
  EXPECT_EQ(PlaybackRunDepthForBudget(kGiB, 1920, 1080), 48);
  EXPECT_EQ(PlaybackRunDepthForBudget(20 * 8294400ull, 1920, 1080), 10);
  EXPECT_EQ(PlaybackRunDepthForBudget(kGiB, 0, 1080), 4);
  EXPECT_EQ(PlaybackRunDepthForBudget(UINT64_MAX, 2147483647, 2147483647), 4);
  EXPECT_EQ(EstimateVideoFrameBytes(1920, 1080, false), 3110400u);
  EXPECT_EQ(EstimateVideoFrameBytes(1920, 1080, true), 8294400u);
  EXPECT_EQ(EstimateVideoFrameBytes(-1, 1080, true), 0u);
}

}  // namespace
}  // namespace rmt::media
