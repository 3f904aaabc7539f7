// The worker's decoders across requests, through the whole engine: the
// frame-blend decoder, the sweep of decoders a request did not use, and the
// optimized-media fallback forgotten when the document changes.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>

#include "reelmint/engine/decoder_sweep.h"
#include "reelmint/engine/frame_plan_builder.h"
#include "reelmint/engine/program_frame_queue.h"
#include "reelmint/engine/program_plan_renderer.h"
#include "reelmint/engine/tests/ffmpeg_oracle.h"
#include "reelmint/engine/tests/grey_clips.h"
#include "reelmint/media/decoder_pool.h"
#include "reelmint/media/media_probe.h"
#include "reelmint/project/project.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"
#include "zo/core/tick_time.h"
#include "zo/ui/graphics_device.h"

namespace rmt::engine {
namespace {

namespace fs = std::filesystem;
constexpr long long kSecond = zo::kTicksPerSecond;
constexpr long long kFrame = kSecond / 30;

struct Rendered {
  int grey = -1;
  std::string error;
};

class ProgramFrameDecoders : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    project::Sequence& sequence =
        project_.CreateSequence(L"S", {30, 1}, 16, 16, 48000, project::SequenceKind::Timeline, 0);
    sequenceId_ = sequence.Id();
    pool_.SetBudgetBytes(1ull << 32);
    queue_.Configure(zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {}), nullptr,
                     ProgramFrameWorkload::Batch);
    queue_.SetDecoderPool(&pool_);
  }

  uint64_t AddMedia(const char* name, const std::string& grey, const fs::path& optimized = {}) {
    const fs::path file = scratch_.path() / name;
    EXPECT_TRUE(testing::MakeGreyClip(file, grey));
    media::MediaProbeResult probed = media::ProbeMedia(file);
    EXPECT_TRUE(probed.Succeeded()) << probed.error;
    if (!optimized.empty()) {
      probed.item.optimizedPath = optimized;
      probed.item.optimizedState = project::OptimizedMediaState::Ready;
    }
    return project_.AddMedia(probed.item, 0).id;
  }

  void PlaceClip(uint64_t clipId, uint64_t mediaId, size_t track, long long start, long long duration) {
    project::Sequence& sequence = *project_.FindSequence(sequenceId_);
    while (sequence.Fields().videoTracks.size() <= track) {
      sequence.AddVideoTrack(100 + sequence.Fields().videoTracks.size(), L"V");
    }
    project::Clip clip;
    clip.id = clipId;
    clip.kind = project::ClipKind::Video;
    clip.sourceId = mediaId;
    clip.timelineStart = start;
    clip.timelineDuration = duration;
    clip.sourceOut = duration;
    clip.motion.CenterIn(16, 16);
    ASSERT_TRUE(sequence.EnsureUnique().videoTracks.at(track).Insert(clip));
  }

  Rendered Wait(uint64_t id) {
    Rendered out;
    std::atomic<bool> noCancel{false};
    const std::optional<ProgramFrameQueue::Completed> done = queue_.WaitForCompleted(id, noCancel);
    if (!done) return out;
    out.error = done->error;
    if (done->frame && done->frame->pixels && done->frame->width == 16) {
      out.grey = (*done->frame->pixels)[(8 * 16 + 8) * 4 + 1];  // green of the centre pixel
    }
    return out;
  }

  Rendered Render(long long time, uint64_t revision = 1) {
    return Wait(queue_.RequestProjectFrame(project_, sequenceId_, time, revision, false, std::nullopt, {}, 1, true,
                                           true, {}, nullptr, false, 0, std::nullopt, 0, std::nullopt));
  }

  Rendered RenderBlended(long long time, bool blending) {
    const project::Sequence* sequence = project_.FindSequence(sequenceId_);
    ProgramFramePlan plan = BuildProgramFramePlan(project_, *sequence, time, false, false, 0, true, nullptr, false);
    plan.frameBlending = blending;
    return Wait(queue_.Request(std::move(plan), true, true));
  }

  testing::ScratchDir scratch_;
  project::Project project_;
  uint64_t sequenceId_ = 0;
  media::DecoderPool pool_;
  ProgramFrameQueue queue_;  // after the pool: the worker parks into it until it stops
};

TEST_F(ProgramFrameDecoders, FrameBlendingMixesTheNextSourceFrame) {
  // Even frames black, odd frames white.
  PlaceClip(5, AddMedia("flicker.mkv", "255*(N-2*floor(N/2))"), 0, 0, kSecond);
  const long long between = 10 * kFrame + kFrame / 2;  // halfway from frame 10 into frame 11

  const Rendered plain = RenderBlended(between, false);
  ASSERT_GE(plain.grey, 0) << plain.error;
  EXPECT_LE(plain.grey, 2);  // frame 10 alone

  const Rendered blended = RenderBlended(between, true);
  ASSERT_GE(blended.grey, 0) << blended.error;
  EXPECT_NEAR(blended.grey, testing::MixedGreyCode({{0, 0.5}, {255, 0.5}}), 3.0);

  // On a frame's own start there is nothing to mix.
  const Rendered onFrame = RenderBlended(11 * kFrame, true);
  EXPECT_GE(onFrame.grey, 253) << onFrame.error;
}

TEST_F(ProgramFrameDecoders, UnusedDecodersAreParkedOrRetired) {
  const uint64_t a = AddMedia("a.mkv", "4*N");
  const uint64_t b = AddMedia("b.mkv", "8*N");
  PlaceClip(1, a, 0, 0, kSecond / 2);
  PlaceClip(2, b, 0, kSecond / 2, kSecond / 2);
  PlaceClip(3, a, 1, 0, kSecond / 4);  // a second clip of file a above the first

  ASSERT_GE(Render(kFrame).grey, 0);  // clips 1 and 3: file a twice
  EXPECT_EQ(queue_.GetDiagnostics().decoderOpens, 2u);

  // Clip 3 leaves the plan while clip 1 still reads its file: retired, not parked.
  ASSERT_GE(Render(9 * kFrame).grey, 0);
  EXPECT_EQ(pool_.GetStats().parks, 0u);

  // Clip 1 leaves too: its decoder is parked, and comes back from the pool.
  ASSERT_GE(Render(20 * kFrame).grey, 0);
  EXPECT_EQ(pool_.GetStats().parks, 1u);
  EXPECT_EQ(queue_.GetDiagnostics().decoderOpens, 3u);
  ASSERT_GE(Render(10 * kFrame).grey, 0);
  EXPECT_EQ(pool_.GetStats().hits, 1u);
  EXPECT_EQ(pool_.GetStats().parks, 2u);  // clip 2's decoder in turn
  EXPECT_EQ(queue_.GetDiagnostics().decoderOpens, 3u);

  // A new device drops every decoder of the old one without parking it.
  queue_.Configure(zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {}), nullptr, ProgramFrameWorkload::Batch);
  ASSERT_GE(Render(20 * kFrame).grey, 0);
  EXPECT_EQ(pool_.GetStats().parks, 2u);
  EXPECT_EQ(queue_.GetDiagnostics().decoderOpens, 4u);
}

TEST_F(ProgramFrameDecoders, ANewRevisionTriesOptimizedMediaAgain) {
  const fs::path broken = scratch_.path() / "optimized.mov";
  std::ofstream(broken) << "not a movie";
  PlaceClip(1, AddMedia("a.mkv", "4*N", broken), 0, 0, kSecond);

  EXPECT_EQ(Render(kFrame, 1).grey, 4);  // the optimized file fails; the original answers
  EXPECT_EQ(queue_.GetDiagnostics().decoderOpens, 2u);
  EXPECT_EQ(Render(2 * kFrame, 1).grey, 8);  // straight to the original
  EXPECT_EQ(queue_.GetDiagnostics().decoderOpens, 2u);
  EXPECT_EQ(Render(3 * kFrame, 2).grey, 12);  // the document changed: the optimized file is tried once more
  EXPECT_EQ(queue_.GetDiagnostics().decoderOpens, 4u);
}

TEST(DecoderSweep, UnusedClosedDecodersLeaveEveryMap) {
  auto make = [](uint64_t lastUsed) {
    auto state = std::make_unique<LayerDecoderState>();
    state->lastUsed = lastUsed;
    state->originalFallback = true;
    return state;
  };
  LayerDecoderMap primary, alternate, blend;
  for (LayerDecoderMap* map : {&primary, &alternate, &blend}) {
    (*map)[1] = make(7);
    (*map)[2] = make(6);
    (*map)[3] = nullptr;
  }
  RetiringDecoders retiring;
  media::DecoderPool pool;
  pool.SetBudgetBytes(1ull << 30);
  EXPECT_EQ(SweepUnusedPrimaryDecoders(primary, 7, &pool, nullptr, retiring), 0u);  // closed: nothing to park
  EXPECT_TRUE(retiring.empty());
  RetireUnusedDecoders(alternate, 7, retiring);
  EXPECT_EQ(retiring.size(), 1u);
  DestroyUnusedDecoders(blend, 7);
  for (LayerDecoderMap* map : {&primary, &alternate, &blend}) {
    ASSERT_EQ(map->size(), 1u);
    EXPECT_EQ(map->count(1), 1u);
  }
  ClearOriginalFallback({&primary, nullptr, &blend});
  EXPECT_FALSE(primary.at(1)->originalFallback);
  EXPECT_TRUE(alternate.at(1)->originalFallback);
}

}  // namespace
}  // namespace rmt::engine
