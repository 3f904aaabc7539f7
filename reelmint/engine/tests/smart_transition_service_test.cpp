// Smart Transitions through the frame engine: the request the worker's
// service hands the transition renderer, and a cross dissolve between two
// clips drawn on the software device and read back.

#include "reelmint/engine/smart_transition_service.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>

#include "reelmint/engine/program_frame_queue.h"
#include "reelmint/engine/program_plan_renderer.h"
#include "reelmint/engine/tests/ffmpeg_oracle.h"
#include "reelmint/gfx/smart_transition_program.h"
#include "reelmint/media/media_probe.h"
#include "reelmint/project/project.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/smart_transition_render.h"
#include "reelmint/project/track.h"
#include "shaders/transitions/transition_fragment.h"
#include "zo/ui/graphics_device.h"

namespace rmt::engine {
namespace {

constexpr long long kSecond = zo::kTicksPerSecond;

TEST(SmartTransitionServiceTest, RequestCarriesThePlanAndTheGpuSides) {
  ProgramSmartTransitionPlan plan;
  plan.packageId = "builtinKinetic";
  plan.progress = 0.375f;
  plan.time = 12345;
  plan.packageSeed = 77;
  plan.parameters = {100.0f, 2.0f};

  auto keeper = std::make_shared<int>(1);
  media::VideoFrame gpu;
  gpu.storage = 1;
  gpu.nativeSurface = keeper.get();
  gpu.keepAlive = keeper;
  gpu.width = 64;
  gpu.height = 32;
  gpu.color.transfer = project::ColorTransfer::Linear;
  gpu.color.primaries = project::ColorPrimaries::Bt709;
  media::VideoFrame held = gpu;
  held.color.transfer = project::ColorTransfer::Srgb;
  held.color.primaries = project::ColorPrimaries::DciP3;
  media::VideoFrame cpu;  // CPU pixels only: not a picture the GPU can sample
  cpu.storage = 0;

  const gfx::TransitionInputRequest boundary{gfx::TransitionInputSide::kIncoming,
                                             gfx::TransitionInputMoment::kBoundary, 0.0};
  const std::vector<SmartTransitionInput> inputs = {
      {gfx::kOutgoingNow, &gpu}, {gfx::kIncomingNow, &cpu}, {boundary, &held}, {gfx::kIncomingNow, nullptr}};
  const gfx::TransitionRenderRequest request = MakeTransitionRenderRequest(plan, 640, 360, inputs);
  EXPECT_EQ(request.package, project::FindRenderTransitionPackage("builtinKinetic"));
  ASSERT_NE(request.package, nullptr);
  EXPECT_EQ(request.values, plan.parameters);
  EXPECT_EQ(request.transition, nullptr);
  EXPECT_EQ(request.time, 12345);
  EXPECT_DOUBLE_EQ(request.progress, 0.375);
  EXPECT_EQ(request.seed, 77u);
  EXPECT_EQ(request.width, 640);
  EXPECT_EQ(request.height, 360);
  ASSERT_EQ(request.frames.size(), 2u);
  EXPECT_EQ(request.frames[0].request, gfx::kOutgoingNow);
  EXPECT_EQ(request.frames[0].texture, keeper.get());
  EXPECT_EQ(request.frames[0].keeper, keeper);
  EXPECT_EQ(request.frames[0].transfer, gfx::CompositeTransfer::kLinear);
  EXPECT_EQ(request.frames[0].primaries, gfx::CompositePrimaries::kBt709);
  EXPECT_TRUE(request.frames[0].premultiplied);
  // A side in another colour is passed on as it is; the driver refuses it.
  EXPECT_EQ(request.frames[1].request, boundary);
  EXPECT_EQ(request.frames[1].transfer, gfx::CompositeTransfer::kSrgb);
  EXPECT_EQ(request.frames[1].primaries, gfx::CompositePrimaries::kDisplayP3);

  plan.packageId = "noSuchPackage";
  EXPECT_EQ(MakeTransitionRenderRequest(plan, 640, 360, {}).package, nullptr);
  SmartTransitionService service;
  EXPECT_FALSE(service.Render(plan, 640, 360, {}));
  EXPECT_EQ(service.LastError(), "A Smart Transition was rendered with no package.");
}

// sRGB code of a linear value.
int SrgbCode(double linear) {
  const double encoded = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
  return static_cast<int>(std::lround(encoded * 255.0));
}

TEST(SmartTransitionEndToEnd, CrossDissolveMiddleIsTheEvenMix) {
  if (!testing::HaveFfmpeg()) GTEST_SKIP() << "the ffmpeg tool is missing";
  if (gfx::FindSmartTransitionProgram("dissolve") == nullptr ||
      shaders::transitions::FindTransitionFragment("dissolve") == nullptr) {
    GTEST_SKIP() << "this build has no program or fragment for the dissolve package yet";
  }
  testing::ScratchDir scratch;
  // Two seconds of each colour, stored as RGB so that no YUV matrix stands
  // between the file and the expected colours; the second second of red and
  // the first half second of blue are the dissolve's handles.
  const auto red = scratch.path() / "red.mkv";
  const auto blue = scratch.path() / "blue.mkv";
  for (const auto& [file, colour] : {std::pair{red, "red"}, std::pair{blue, "blue"}}) {
    ASSERT_TRUE(testing::RunFfmpeg({"-f", "lavfi", "-i", std::string("color=c=") + colour + ":s=64x32:r=25:d=2", "-c:v",
                                    "ffv1", "-pix_fmt", "bgr0", file.string()}));
  }
  const media::MediaProbeResult redProbe = media::ProbeMedia(red);
  const media::MediaProbeResult blueProbe = media::ProbeMedia(blue);
  ASSERT_TRUE(redProbe.Succeeded()) << redProbe.error;
  ASSERT_TRUE(blueProbe.Succeeded()) << blueProbe.error;

  project::Project project;
  const uint64_t redId = project.AddMedia(redProbe.item, 0).id;
  const uint64_t blueId = project.AddMedia(blueProbe.item, 0).id;
  project::Sequence& sequence =
      project.CreateSequence(L"S", {25, 1}, 64, 32, 48000, project::SequenceKind::Timeline, 0);
  const uint64_t sequenceId = sequence.Id();
  project::Track& track = sequence.EnsureUnique().videoTracks.at(0);
  project::Clip first;
  first.id = 5;
  first.kind = project::ClipKind::Video;
  first.sourceId = redId;
  first.timelineDuration = kSecond;
  first.sourceOut = kSecond;
  first.motion.CenterIn(64, 32);
  project::Clip second = first;
  second.id = 6;
  second.sourceId = blueId;
  second.timelineStart = kSecond;
  second.sourceIn = kSecond / 2;
  second.sourceOut = kSecond / 2 + kSecond;
  ASSERT_TRUE(track.Insert(first));
  ASSERT_TRUE(track.Insert(second));
  // Half a second centred on the cut: the cut is its middle.
  ASSERT_TRUE(track.AddTransition(kSecond, project::kCrossDissolveTransition, kSecond / 2,
                                  project::TransitionAlignment::Centered, 9));

  ProgramFrameQueue queue;
  queue.Configure(zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {}), nullptr, ProgramFrameWorkload::Batch);
  const uint64_t id = queue.RequestProjectFrame(project, sequenceId, kSecond, 1, false, std::nullopt, {}, 1, true,
                                                true, {}, nullptr, false, 0, std::nullopt, 0, std::nullopt);
  std::atomic<bool> noCancel{false};
  const std::optional<ProgramFrameQueue::Completed> done = queue.WaitForCompleted(id, noCancel);
  ASSERT_TRUE(done);
  ASSERT_TRUE(done->frame) << done->error;
  EXPECT_TRUE(done->error.empty()) << done->error;
  EXPECT_TRUE(done->issues.empty());
  ASSERT_TRUE(done->frame->pixels);
  ASSERT_EQ(done->frame->width, 64);
  ASSERT_EQ(done->frame->height, 32);
  // Half of each picture in linear light, then encoded for the sRGB output.
  const int half = SrgbCode(0.5);
  const std::vector<uint8_t>& px = *done->frame->pixels;
  for (const auto& [x, y] : {std::pair{1, 1}, std::pair{32, 16}, std::pair{62, 30}}) {
    const size_t at = (static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4;
    EXPECT_NEAR(px[at + 0], half, 3) << x << "," << y << " blue";
    EXPECT_NEAR(px[at + 1], 0, 3) << x << "," << y << " green";
    EXPECT_NEAR(px[at + 2], half, 3) << x << "," << y << " red";
    EXPECT_EQ(px[at + 3], 255) << x << "," << y << " alpha";
  }
}

}  // namespace
}  // namespace rmt::engine
