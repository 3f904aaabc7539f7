// A frame of a small sequence through the whole engine: plan, decode,
// effect stack, composite on the software device and read back.

#include <gtest/gtest.h>

#include <array>
#include <atomic>

#include "reelmint/engine/program_frame_queue.h"
#include "reelmint/engine/program_plan_renderer.h"
#include "reelmint/engine/tests/ffmpeg_oracle.h"
#include "reelmint/media/media_probe.h"
#include "reelmint/project/project.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"
#include "zo/ui/graphics_device.h"

namespace rmt::engine {
namespace {

constexpr long long kSecond = zo::kTicksPerSecond;

std::array<int, 4> Bgra(const std::vector<uint8_t>& pixels, int width, int x, int y) {
  const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

TEST(ProgramFrameEndToEnd, AFramePlacesTheSourceWhereItsMotionSays) {
  if (!testing::HaveFfmpeg()) GTEST_SKIP() << "the ffmpeg tool is missing";
  testing::ScratchDir scratch;
  // 64 x 32: the left half red, the right half blue, stored as RGB so that no
  // YUV matrix stands between the file and the expected colours.
  const auto file = scratch.path() / "halves.mkv";
  ASSERT_TRUE(testing::RunFfmpeg({"-f", "lavfi", "-i", "color=c=red:s=32x32:r=25:d=1", "-f", "lavfi", "-i",
                                  "color=c=blue:s=32x32:r=25:d=1", "-filter_complex", "hstack", "-c:v", "ffv1", "-pix_fmt", "bgr0",
                                  file.string()}));
  const media::MediaProbeResult probed = media::ProbeMedia(file);
  ASSERT_TRUE(probed.Succeeded()) << probed.error;

  project::Project project;
  const uint64_t media = project.AddMedia(probed.item, 0).id;
  project::Sequence& sequence =
      project.CreateSequence(L"S", {25, 1}, 128, 64, 48000, project::SequenceKind::Timeline, 0);
  const uint64_t sequenceId = sequence.Id();
  project::Clip clip;
  clip.id = 5;
  clip.kind = project::ClipKind::Video;
  clip.sourceId = media;
  clip.timelineDuration = kSecond;
  clip.sourceOut = kSecond;
  // The picture at its own size, its top-left corner at (16, 8) of the frame.
  clip.motion.CenterIn(128, 64);
  clip.motion.anchorX = zo::Curve{0, {}};
  clip.motion.anchorY = zo::Curve{0, {}};
  clip.motion.positionX = zo::Curve{16, {}};
  clip.motion.positionY = zo::Curve{8, {}};
  ASSERT_TRUE(sequence.EnsureUnique().videoTracks.at(0).Insert(clip));

  ProgramFrameQueue queue;
  queue.Configure(zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {}), nullptr, ProgramFrameWorkload::Batch);
  const uint64_t id = queue.RequestProjectFrame(project, sequenceId, kSecond / 2, 1, false, std::nullopt, {}, 1, true,
                                                true, {}, nullptr, false, 0, std::nullopt, 0, std::nullopt);
  std::atomic<bool> noCancel{false};
  const std::optional<ProgramFrameQueue::Completed> done = queue.WaitForCompleted(id, noCancel);
  ASSERT_TRUE(done);
  ASSERT_TRUE(done->frame) << done->error;
  ASSERT_TRUE(done->frame->pixels);
  ASSERT_EQ(done->frame->width, 128);
  ASSERT_EQ(done->frame->height, 64);
  const std::vector<uint8_t>& px = *done->frame->pixels;
  struct Probe {
    int x, y;
    std::array<int, 4> bgra;
  };
  const Probe probes[] = {
      {20, 20, {0, 0, 255, 255}},   // inside the red half
      {60, 20, {255, 0, 0, 255}},   // inside the blue half
      {4, 4, {0, 0, 0, 255}},       // above and left of the picture: the black canvas
      {100, 50, {0, 0, 0, 255}},    // below and right of it
      {14, 20, {0, 0, 0, 255}},     // just left of the picture's left edge (x 16)
      {17, 9, {0, 0, 255, 255}},    // just inside its top-left corner
      {78, 38, {255, 0, 0, 255}},   // just inside its bottom-right corner (80, 40)
      {81, 20, {0, 0, 0, 255}},     // just right of it
  };
  for (const Probe& probe : probes) {
    const std::array<int, 4> got = Bgra(px, 128, probe.x, probe.y);
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[c], probe.bgra[c], 3) << probe.x << "," << probe.y << " channel " << c;
  }
}

}  // namespace
}  // namespace rmt::engine
