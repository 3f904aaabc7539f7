#include "reelmint/engine/decoded_layer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "reelmint/engine/tests/ffmpeg_oracle.h"
#include "reelmint/media/media_probe.h"
#include "reelmint/media/video_surface_device.h"

namespace rmt::engine {
namespace {

namespace fs = std::filesystem;
constexpr long long kSecond = 254'016'000'000LL;

ProgramVideoLayerPlan VideoLayer(uint64_t clipId, uint64_t mediaId) {
  ProgramVideoLayerPlan layer;
  layer.clip.id = clipId;
  layer.clip.sourceId = mediaId;
  layer.media.id = mediaId;
  layer.clip.motion.positionX.constant = 960;
  layer.clip.motion.positionY.constant = 540;
  layer.clip.motion.anchorX.constant = 960;
  layer.clip.motion.anchorY.constant = 540;
  layer.clip.timelineDuration = 10 * kSecond;
  return layer;
}

ProgramFramePlan FullFramePlan() {
  ProgramFramePlan plan;
  plan.outputWidth = plan.renderWidth = 1920;
  plan.outputHeight = plan.renderHeight = 1080;
  plan.layers.push_back(VideoLayer(1, 10));
  return plan;
}

ProgramFramePlan WithTitle() {
  ProgramFramePlan plan = FullFramePlan();
  ProgramVideoLayerPlan title = VideoLayer(2, 0);
  title.title = true;
  plan.layers.push_back(title);
  return plan;
}

TEST(DecodedLayerPolicy, ProvisionalSeeksFollowThePlanAndTheRequest) {
  ASSERT_TRUE(ProvisionalSeekEligible(FullFramePlan()));
  ASSERT_FALSE(CompositedProvisionalSeekEligible(FullFramePlan()));
  ASSERT_FALSE(ProvisionalSeekEligible(WithTitle()));
  ASSERT_TRUE(CompositedProvisionalSeekEligible(WithTitle()));
  ASSERT_FALSE(CompositedProvisionalSeekEligible(ProgramFramePlan{}));

  struct Case {
    const char* what;
    ProgramFramePlan plan;
    DecodedLayerRequest request;
    SeekWalkPolicy policy;
    bool callback;
  };
  DecodedLayerRequest jump;
  jump.jumpTicks = 6 * kSecond / 10;
  DecodedLayerRequest back = jump;
  back.jumpTicks = -jump.jumpTicks;
  DecodedLayerRequest small;
  small.jumpTicks = kSecond / 10;
  DecodedLayerRequest composited = jump;
  composited.allowCompositedProvisional = true;
  DecodedLayerRequest followUp = jump;
  followUp.followUpPass = true;
  DecodedLayerRequest playing = jump;
  playing.playing = true;
  DecodedLayerRequest final = jump;
  final.finalQuality = true;
  DecodedLayerRequest batch = jump;
  batch.interactiveWorkload = false;
  const std::vector<Case> cases = {
      {"long jump, one full-frame clip", FullFramePlan(), jump, SeekWalkPolicy::Answer, true},
      {"long jump backwards", FullFramePlan(), back, SeekWalkPolicy::Answer, true},
      {"short move", FullFramePlan(), small, SeekWalkPolicy::Publish, true},
      {"title above, composited allowed", WithTitle(), composited, SeekWalkPolicy::Answer, false},
      {"title above, composited not allowed", WithTitle(), jump, SeekWalkPolicy::Exact, false},
      {"follow-up pass", FullFramePlan(), followUp, SeekWalkPolicy::Publish, true},
      {"playing", FullFramePlan(), playing, SeekWalkPolicy::Exact, false},
      {"final quality", FullFramePlan(), final, SeekWalkPolicy::Exact, false},
      {"batch workload", FullFramePlan(), batch, SeekWalkPolicy::Exact, false},
  };
  for (const Case& c : cases) {
    const SeekWalkChoice choice = ChooseSeekWalkPolicy(c.plan, c.request);
    EXPECT_EQ(choice.policy, c.policy) << c.what;
    EXPECT_EQ(choice.withCallback, c.callback) << c.what;
  }
}

TEST(DecodedLayerPolicy, FrameCacheUseFollowsPlaybackAndDirection) {
  ProgramFramePlan plan = FullFramePlan();
  const ProgramVideoLayerPlan layer = plan.layers[0];
  DecodedLayerRequest playing;
  playing.playing = true;
  FrameCacheChoice choice = ChooseFrameCacheUse(plan, layer, playing);
  EXPECT_FALSE(choice.use.lookup);
  EXPECT_FALSE(choice.use.intermediates);
  EXPECT_TRUE(choice.forwardPlayback);

  // Two layers of one media item switch lookup on even during playback.
  plan.layers.push_back(VideoLayer(3, 10));
  choice = ChooseFrameCacheUse(plan, plan.layers[0], playing);
  EXPECT_TRUE(choice.use.lookup);
  EXPECT_FALSE(choice.use.intermediates);

  DecodedLayerRequest reverse = playing;
  reverse.rate = -1;
  choice = ChooseFrameCacheUse(FullFramePlan(), layer, reverse);
  EXPECT_TRUE(choice.use.lookup && choice.use.intermediates && choice.use.deepIntermediates);
  EXPECT_FALSE(choice.forwardPlayback);

  DecodedLayerRequest scrub;
  choice = ChooseFrameCacheUse(FullFramePlan(), layer, scrub);
  EXPECT_TRUE(choice.use.lookup && choice.use.intermediates);
  EXPECT_FALSE(choice.use.deepIntermediates || choice.forwardPlayback);

  DecodedLayerRequest final = scrub;
  final.finalQuality = true;
  choice = ChooseFrameCacheUse(FullFramePlan(), layer, final);
  EXPECT_FALSE(choice.use.lookup || choice.use.intermediates || choice.forwardPlayback);
}

TEST(DecodedLayerIssue, NamesTheMediaAndHintsAtTheRemedy) {
  ProgramFramePlan plan = FullFramePlan();
  plan.sequenceId = 4;
  plan.time = 77;
  ProgramVideoLayerPlan layer = VideoLayer(5, 9);
  layer.clip.timelineStart = 100;
  layer.media.path = "/media/Holiday \xff.mov";
  ProgramFrameIssue issue = MakeDecodeIssue(plan, layer, "");
  EXPECT_EQ(issue.kind, ProgramFrameIssueKind::DecodeFailed);
  EXPECT_EQ(issue.headline, L"MEDIA DECODE ERROR");
  EXPECT_EQ(issue.name, std::wstring(L"Holiday ") + wchar_t(0xDCFF) + L".mov");
  EXPECT_EQ(issue.path, "/media/Holiday \xff.mov");
  EXPECT_EQ(issue.hint, L"Use Link Media... in the Project panel, or replace the damaged range.");
  EXPECT_EQ(issue.detail, "The media frame could not be decoded.");
  EXPECT_EQ(issue.clipEnd, 100 + 10 * kSecond);
  EXPECT_EQ(issue.sequenceId, 4u);
  EXPECT_EQ(issue.time, 77);

  layer.media.optimizedState = project::OptimizedMediaState::Ready;
  layer.media.optimizedPath = "/cache/o.mov";
  issue = MakeDecodeIssue(plan, layer, "Broken.");
  EXPECT_EQ(issue.hint, L"Regenerate optimized media or use the original in the Project panel.");
  EXPECT_EQ(issue.detail, "Broken.");

  struct Case {
    std::wstring mediaName;
    std::wstring clipName;
    uint64_t sourceId;
    std::wstring expected;
  };
  for (const Case& c : {Case{L"Shown", L"Clip", 3, L"Shown"}, Case{L"", L"Clip", 3, L"Clip"},
                        Case{L"", L"", 3, L"Media 3"}, Case{L"", L"", 0, L"Unnamed media"}}) {
    ProgramVideoLayerPlan unnamed = VideoLayer(5, 9);
    unnamed.media.name = c.mediaName;
    unnamed.clip.name = c.clipName;
    unnamed.clip.sourceId = c.sourceId;
    EXPECT_EQ(MakeDecodeIssue(plan, unnamed, "").name, c.expected);
  }
}

class NullSurfaces final : public media::VideoSurfaceDevice {
 public:
  std::optional<media::VideoSurfaceTexture> UploadBgra8(const media::VideoFrame& frame, bool, std::string*) override {
    auto bytes = std::make_shared<std::vector<uint8_t>>(*frame.pixels);
    return media::VideoSurfaceTexture{bytes.get(), bytes};
  }
  std::optional<media::VideoSurfaceTexture> CopyBgra8(const media::VideoFrame&) override { return std::nullopt; }
};

TEST(DecodedLayerStep, DecodesWithTheClipDecoderOrLeavesADecodeIssue) {
  if (!testing::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  testing::ScratchDir scratch;
  const fs::path file = scratch.path() / "clip.mkv";
  ASSERT_TRUE(testing::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=32x32:rate=25:duration=1", "-c:v", "ffv1",
                                  file.string()}));
  media::MediaProbeResult probed = media::ProbeMedia(file);
  ASSERT_TRUE(probed.error.empty()) << probed.error;

  ProgramFramePlan plan = FullFramePlan();
  plan.layers[0].media = probed.item;
  plan.layers[0].sourceTime = 5 * kSecond / 25;
  auto owner = std::make_shared<int>(0);
  DecodedLayerServices services;
  services.device = std::shared_ptr<zo::ui::GraphicsDevice>(owner, reinterpret_cast<zo::ui::GraphicsDevice*>(owner.get()));
  services.surfaces = std::make_shared<NullSurfaces>();
  DecodedLayerRequest request;
  request.playing = true;
  request.frameSerial = 8;
  LayerDecoderMap map;
  LayerDecodeTimings timings;
  DecodedLayerCounters counters;
  DecodedLayerOutcome out =
      DecodeVideoLayerStep(plan, plan, plan.layers[0], map, request, services, {}, timings, counters);
  ASSERT_TRUE(out.frame);
  EXPECT_EQ(out.frame->timestamp, 5 * kSecond / 25);
  EXPECT_FALSE(out.hardwareDecoded);
  EXPECT_EQ(counters.prefetchMisses, 1u);
  ASSERT_EQ(map.count(1), 1u);
  EXPECT_EQ(map[1]->lastUsed, 8u);
  EXPECT_EQ(map[1]->retainUntil, 10 * kSecond);

  // A damaged file: the issue carries the decoder's own sentence.
  const fs::path broken = scratch.path() / "broken.mkv";
  std::ofstream(broken) << "nothing to see";
  plan.layers[0].clip.id = 2;
  plan.layers[0].media.path = broken;
  out = DecodeVideoLayerStep(plan, plan, plan.layers[0], map, request, services, {}, timings, counters);
  EXPECT_FALSE(out.frame);
  ASSERT_TRUE(out.issue);
  EXPECT_FALSE(out.issue->detail.empty());
  EXPECT_NE(out.issue->detail, "The media frame could not be decoded.");

  request.timelinePreviewUsed = true;
  out = DecodeVideoLayerStep(plan, plan, plan.layers[0], map, request, services, {}, timings, counters);
  EXPECT_TRUE(out.abandon);
  EXPECT_FALSE(out.issue);
  EXPECT_FALSE(out.error.empty());

  services.superseded = [] { return true; };
  out = DecodeVideoLayerStep(plan, plan, plan.layers[0], map, request, services, {}, timings, counters);
  EXPECT_TRUE(out.superseded);
  EXPECT_FALSE(out.issue);
}

TEST(DecodedLayerStep, FrameBlendingDecodesTheNextFrameOnlyBetweenFrames) {
  if (!testing::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  testing::ScratchDir scratch;
  const fs::path file = scratch.path() / "clip.mkv";
  ASSERT_TRUE(testing::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=32x32:rate=25:duration=0.4", "-c:v", "ffv1",
                                  file.string()}));
  media::MediaProbeResult probed = media::ProbeMedia(file);
  ASSERT_TRUE(probed.error.empty()) << probed.error;
  const long long frame = kSecond / 25;
  ProgramVideoLayerPlan layer = VideoLayer(1, 10);
  layer.media = probed.item;
  auto owner = std::make_shared<int>(0);
  DecodedLayerServices services;
  services.device = std::shared_ptr<zo::ui::GraphicsDevice>(owner, reinterpret_cast<zo::ui::GraphicsDevice*>(owner.get()));
  services.surfaces = std::make_shared<NullSurfaces>();
  DecodedLayerRequest request;
  request.frameSerial = 3;
  LayerDecoderMap blendMap;
  LayerDecodeTimings timings;

  media::VideoFrame shown;
  shown.width = shown.height = 32;
  shown.timestamp = 4 * frame;
  shown.duration = frame;
  struct Case {
    const char* what;
    long long sourceTime;
    long long frameStart;
    bool blended;
  };
  for (const Case& c : {Case{"a quarter into frame 4", 4 * frame + frame / 4, 4 * frame, true},
                        Case{"exactly on frame 4", 4 * frame, 4 * frame, false},
                        Case{"inside the last frame", 9 * frame + frame / 2, 9 * frame, false}}) {
    layer.sourceTime = c.sourceTime;
    shown.timestamp = c.frameStart;
    BlendOutcome out = DecodeBlendFrame(layer, shown, blendMap, request, services, {}, timings);
    EXPECT_FALSE(out.superseded) << c.what;
    ASSERT_EQ(out.blend.has_value(), c.blended) << c.what;
    if (out.blend) {
      EXPECT_EQ(out.blend->next.timestamp, c.frameStart + frame) << c.what;
      EXPECT_FLOAT_EQ(out.blend->weight, 0.25f) << c.what;
      EXPECT_EQ(blendMap.at(1)->lastUsed, 3u);
    }
  }

  // A next frame of another size is not blended.
  shown.width = 64;
  layer.sourceTime = 4 * frame + frame / 4;
  shown.timestamp = 4 * frame;
  EXPECT_FALSE(DecodeBlendFrame(layer, shown, blendMap, request, services, {}, timings).blend);
}

}  // namespace
}  // namespace rmt::engine
