// Playing backwards through a long-GOP clip: each seek lands on the key
// frame and walks forward, so the frames decoded on the way to a target are
// kept in the frame cache and answer the requests that follow.

#include <gtest/gtest.h>

#include <atomic>

#include "reelmint/engine/program_frame_queue.h"
#include "reelmint/engine/program_plan_renderer.h"
#include "reelmint/engine/tests/ffmpeg_oracle.h"
#include "reelmint/media/frame_cache.h"
#include "reelmint/media/graphics_surface_device.h"
#include "reelmint/media/media_probe.h"
#include "reelmint/project/project.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"
#include "zo/ui/graphics_device.h"

namespace rmt::engine {
namespace {

constexpr long long kSecond = zo::kTicksPerSecond;
constexpr long long kFrame = kSecond / 25;

struct ScrubCase {
  const char* name;
  bool playing;
  double rate;
};

struct ScrubCounts {
  uint64_t firstDecodes = 0;  // frames decoded for the first request
  uint64_t laterDecodes = 0;  // frames decoded for all the others
  uint64_t laterHits = 0;     // frame-cache hits of all the others
  int laterRequests = 0;
};

// Asks for frames 40 down to 21 of a 2 s clip whose only key frame is its
// first, one request at a time.
ScrubCounts ScrubBackwards(const std::filesystem::path& file, const ScrubCase& c) {
  ScrubCounts counts;
  const media::MediaProbeResult probed = media::ProbeMedia(file);
  EXPECT_TRUE(probed.Succeeded()) << probed.error;
  if (!probed.Succeeded()) return counts;

  project::Project project;
  const uint64_t media = project.AddMedia(probed.item, 0).id;
  project::Sequence& sequence = project.CreateSequence(L"S", {25, 1}, 64, 48, 48000, project::SequenceKind::Timeline, 0);
  const uint64_t sequenceId = sequence.Id();
  project::Clip clip;
  clip.id = 7;
  clip.kind = project::ClipKind::Video;
  clip.sourceId = media;
  clip.timelineDuration = 2 * kSecond;
  clip.sourceOut = 2 * kSecond;
  clip.motion.CenterIn(64, 48);
  EXPECT_TRUE(sequence.EnsureUnique().videoTracks.at(0).Insert(clip));

  std::shared_ptr<zo::ui::GraphicsDevice> device = zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
  media::FrameCache cache;
  cache.SetBudgetBytes(64u << 20);
  cache.SetSurfaceDevice(media::MakeGraphicsSurfaceDevice(device));
  ProgramFrameQueue queue;
  queue.SetFrameCache(&cache);
  queue.Configure(device, nullptr, ProgramFrameWorkload::Interactive);

  ProgramPlaybackHint hint;
  hint.playing = c.playing;
  hint.rate = c.rate;
  std::atomic<bool> noCancel{false};
  uint64_t hitsAfterFirst = 0;
  for (int frame = 40; frame > 20; --frame) {
    const long long ticks = frame * kFrame;
    const uint64_t id = queue.RequestProjectFrame(project, sequenceId, ticks, 1, false, std::nullopt, {}, 1, false,
                                                  true, hint, nullptr, false, 0, std::nullopt, 0, std::nullopt);
    const std::optional<ProgramFrameQueue::Completed> done = queue.WaitForCompleted(id, noCancel);
    EXPECT_TRUE(done && done->frame) << c.name << " frame " << frame << ": " << (done ? done->error : "no answer");
    if (frame == 40) {
      counts.firstDecodes = queue.counters().framesDecoded.load();
      hitsAfterFirst = cache.GetStats().hits;
    } else {
      ++counts.laterRequests;
    }
  }
  counts.laterDecodes = queue.counters().framesDecoded.load() - counts.firstDecodes;
  counts.laterHits = cache.GetStats().hits - hitsAfterFirst;
  return counts;
}

class ReverseScrub : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HaveFfmpeg()) GTEST_SKIP() << "the ffmpeg tool is missing";
    file_ = scratch_.path() / "long_gop.mp4";
    // One key frame for the whole clip and no B-frames: decoding frame n
    // means decoding frames 0..n.
    ASSERT_TRUE(testing::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=2", "-c:v", "libx264", "-g", "100",
                                    "-keyint_min", "100", "-sc_threshold", "0", "-bf", "0", "-pix_fmt", "yuv420p",
                                    file_.string()}));
  }

  testing::ScratchDir scratch_;
  std::filesystem::path file_;
};

TEST_F(ReverseScrub, PlayingBackwardsIsAnsweredFromCachedIntermediates) {
  const ScrubCounts counts = ScrubBackwards(file_, {"reverse play", true, -1.0});
  // The first request walks from the key frame to frame 40.
  EXPECT_GE(counts.firstDecodes, 40u);
  // The walk left the frames before its target in the cache, so stepping
  // back needs (almost) no decoding.
  EXPECT_LT(counts.laterDecodes, static_cast<uint64_t>(counts.laterRequests));
  EXPECT_GE(counts.laterHits, static_cast<uint64_t>(counts.laterRequests) - 1);
}

TEST_F(ReverseScrub, ForwardPlaybackKeepsNoIntermediates) {
  // The same steps with a forward playing hint: nothing is looked up, so
  // every step back seeks to the key frame and walks again.
  const ScrubCounts counts = ScrubBackwards(file_, {"forward play", true, 1.0});
  EXPECT_EQ(counts.laterHits, 0u);
  EXPECT_GE(counts.laterDecodes, static_cast<uint64_t>(counts.laterRequests) * 20);
}

}  // namespace
}  // namespace rmt::engine
