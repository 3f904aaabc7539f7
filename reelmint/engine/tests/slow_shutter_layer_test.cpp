#include "reelmint/engine/slow_shutter_layer.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>

#include "reelmint/engine/program_frame_queue.h"
#include "reelmint/engine/program_plan_renderer.h"
#include "reelmint/engine/tests/ffmpeg_oracle.h"
#include "reelmint/engine/tests/grey_clips.h"
#include "reelmint/media/media_probe.h"
#include "reelmint/media/video_surface_device.h"
#include "reelmint/project/effect.h"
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

// Frame N of the test clip is grey 4 × N.
bool MakeGreyRamp(const fs::path& file) { return testing::MakeGreyClip(file, "4*N"); }

project::Effect SlowShutter(int shutter, bool hold, double glow = 0, double mix = 100) {
  project::Effect effect;
  effect.id = 77;
  effect.type = project::EffectType{9};
  const std::pair<const wchar_t*, double> values[] = {
      {L"Shutter", shutter}, {L"Hold", hold ? 1.0 : 0.0}, {L"Glow", glow}, {L"Mix", mix}};
  for (const auto& [name, value] : values) {
    project::EffectParam param;
    param.name = name;
    param.value = zo::Curve{value, {}};
    effect.params.push_back(param);
  }
  return effect;
}

class NullSurfaces final : public media::VideoSurfaceDevice {
 public:
  std::optional<media::VideoSurfaceTexture> UploadBgra8(const media::VideoFrame& frame, bool,
                                                        std::string*) override {
    auto bytes = std::make_shared<std::vector<uint8_t>>(*frame.pixels);
    return media::VideoSurfaceTexture{bytes.get(), bytes};
  }
  std::optional<media::VideoSurfaceTexture> CopyBgra8(const media::VideoFrame&) override {
    return std::nullopt;
  }
};

TEST(SlowShutterPlan, SampleTimesMixAndGlowFollowTheEffect) {
  ProgramFramePlan plan;
  plan.time = 10 * kFrame;
  ProgramVideoLayerPlan layer;
  layer.clip.id = 1;
  layer.clip.sourceOut = kSecond;
  layer.clip.timelineDuration = kSecond;
  layer.media.frameRate = {30, 1};
  layer.sourceTime = 10 * kFrame;
  layer.clip.effects.push_back(SlowShutter(2, false, 40, 50));
  ASSERT_EQ(SlowShutterOf(layer), &layer.clip.effects[0]);

  SlowShutterExposure roll = PlanSlowShutter(plan, layer, layer.clip.effects[0]);
  EXPECT_FLOAT_EQ(roll.mix, 0.5f);
  EXPECT_FLOAT_EQ(roll.glow, 0.4f);
  EXPECT_EQ(roll.sampleTimes, (std::vector<long long>{7 * kFrame, 8 * kFrame, 9 * kFrame, 10 * kFrame}));

  // The interpreted rate wins over the stream's: 15 fps gives 2 frames of 1/15 s.
  layer.media.interpretation.frameRate = {15, 1};
  EXPECT_EQ(PlanSlowShutter(plan, layer, layer.clip.effects[0]).sampleTimes,
            (std::vector<long long>{10 * kFrame - 2 * kFrame, 10 * kFrame}));
  layer.media.interpretation.frameRate = {0, 1};

  layer.clip.effects[0].Find(L"Mix")->value = zo::Curve{0, {}};
  EXPECT_TRUE(PlanSlowShutter(plan, layer, layer.clip.effects[0]).sampleTimes.empty());
  layer.clip.effects[0].Find(L"Mix")->value = zo::Curve{100, {}};
  layer.media.frameRate = {0, 1};
  EXPECT_TRUE(PlanSlowShutter(plan, layer, layer.clip.effects[0]).sampleTimes.empty());

  struct Case {
    const char* what;
    void (*change)(ProgramVideoLayerPlan&);
  };
  const Case none[] = {
      {"still image", [](ProgramVideoLayerPlan& l) { l.media.stillImage = true; }},
      {"frozen clip", [](ProgramVideoLayerPlan& l) { l.clip.freezeFrame = true; }},
      {"disabled effect", [](ProgramVideoLayerPlan& l) { l.clip.effects[0].enabled = false; }},
      {"title", [](ProgramVideoLayerPlan& l) { l.title = true; }},
      {"adjustment", [](ProgramVideoLayerPlan& l) { l.adjustment = true; }},
  };
  for (const Case& c : none) {
    ProgramVideoLayerPlan changed = layer;
    c.change(changed);
    EXPECT_EQ(SlowShutterOf(changed), nullptr) << c.what;
  }
}

class SlowShutterExposures : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    const fs::path file = scratch_.path() / "ramp.mkv";
    ASSERT_TRUE(MakeGreyRamp(file));
    const media::MediaProbeResult probed = media::ProbeMedia(file);
    ASSERT_TRUE(probed.error.empty()) << probed.error;
    layer_.clip.id = 1;
    layer_.clip.sourceOut = kSecond;
    layer_.clip.timelineDuration = kSecond;
    layer_.media = probed.item;
    auto owner = std::make_shared<int>(0);
    services_.device = std::shared_ptr<zo::ui::GraphicsDevice>(
        owner, reinterpret_cast<zo::ui::GraphicsDevice*>(owner.get()));
    services_.surfaces = std::make_shared<NullSurfaces>();
  }

  // The layer's own picture at `time`, decoded with a decoder of its own.
  media::VideoFrame Frame(long long time) {
    ProgramVideoLayerPlan at = layer_;
    at.sourceTime = time;
    LayerDecodeRequest decode;
    decode.device = services_.device;
    std::optional<media::VideoFrame> frame = DecodeLayer(own_, at, decode);
    EXPECT_TRUE(frame);
    return frame ? *frame : media::VideoFrame{};
  }

  ExposureOutcome Collect(long long time, const std::vector<long long>& times, const media::VideoFrame& frame,
                          gfx::CompositeLayer& composite, uint64_t serial) {
    layer_.sourceTime = time;
    request_.frameSerial = serial;
    timings_ = {};
    return CollectSlowShutterExposures(layer_, times, frame, composite, exposures_, request_, services_, {},
                                       timings_);
  }

  testing::ScratchDir scratch_;
  ProgramVideoLayerPlan layer_;
  DecodedLayerServices services_;
  DecodedLayerRequest request_;
  LayerDecoderState own_;
  LayerDecoderMap exposures_;
  LayerDecodeTimings timings_;
};

TEST_F(SlowShutterExposures, ConsecutiveFramesReuseTheExposuresTheyShare) {
  own_.converter.Configure(services_.device, services_.surfaces);
  const media::VideoFrame ten = Frame(10 * kFrame);
  gfx::CompositeLayer first;
  ASSERT_FALSE(
      Collect(10 * kFrame, {7 * kFrame, 8 * kFrame, 9 * kFrame, 10 * kFrame}, ten, first, 1).superseded);
  ASSERT_EQ(first.temporalSampleCount, 4);
  EXPECT_EQ(first.temporalSamples[3].texture, ten.nativeSurface);  // the layer's own picture
  EXPECT_GE(timings_.decodedFrames, 3u);
  ASSERT_EQ(exposures_.count(1), 1u);
  EXPECT_EQ(exposures_.at(1)->lastUsed, 1u);
  EXPECT_EQ(exposures_.at(1)->exposureSamples.size(), 4u);

  // The next frame shares 8, 9 and 10 and decodes nothing.
  const media::VideoFrame eleven = Frame(11 * kFrame);
  gfx::CompositeLayer second;
  ASSERT_FALSE(
      Collect(11 * kFrame, {8 * kFrame, 9 * kFrame, 10 * kFrame, 11 * kFrame}, eleven, second, 2).superseded);
  ASSERT_EQ(second.temporalSampleCount, 4);
  EXPECT_EQ(timings_.decodedFrames, 0u);
  EXPECT_EQ(second.temporalSamples[0].texture, first.temporalSamples[1].texture);
  EXPECT_EQ(second.temporalSamples[2].texture, ten.nativeSurface);

  // A retired decoder takes its memory with it.
  RetireExposureDecoders(exposures_, 3);
  EXPECT_TRUE(exposures_.empty());
}

TEST_F(SlowShutterExposures, AtMostSixteenAndOtherSizesSkipped) {
  own_.converter.Configure(services_.device, services_.surfaces);
  const media::VideoFrame twenty = Frame(20 * kFrame);
  std::vector<long long> times;
  for (int i = 0; i <= 20; ++i) times.push_back(i * kFrame);
  gfx::CompositeLayer all;
  ASSERT_FALSE(Collect(20 * kFrame, times, twenty, all, 1).superseded);
  EXPECT_EQ(all.temporalSampleCount, 16);
  EXPECT_EQ(exposures_.at(1)->exposureSamples.size(), 16u);

  // Against a picture of another size every decoded exposure is skipped;
  // only the picture itself remains.
  media::VideoFrame larger = twenty;
  larger.width = 32;
  gfx::CompositeLayer skipped;
  ASSERT_FALSE(Collect(20 * kFrame, {17 * kFrame, 18 * kFrame, 19 * kFrame, 20 * kFrame}, larger, skipped, 2)
                   .superseded);
  ASSERT_EQ(skipped.temporalSampleCount, 1);
  EXPECT_EQ(skipped.temporalSamples[0].texture, twenty.nativeSurface);
}

TEST_F(SlowShutterExposures, ASupersededRequestIsAbandoned) {
  own_.converter.Configure(services_.device, services_.surfaces);
  const media::VideoFrame ten = Frame(10 * kFrame);
  services_.superseded = [] { return true; };
  gfx::CompositeLayer layer;
  EXPECT_TRUE(Collect(10 * kFrame, {9 * kFrame, 10 * kFrame}, ten, layer, 1).superseded);
}

// --- Through the whole engine: plan, decode, exposures, composite, read back.

struct Rendered {
  int grey = -1;
  uint64_t framesDecoded = 0;
  std::string error;
};

class SlowShutterFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    const fs::path file = scratch_.path() / "ramp.mkv";
    ASSERT_TRUE(MakeGreyRamp(file));
    const media::MediaProbeResult probed = media::ProbeMedia(file);
    ASSERT_TRUE(probed.Succeeded()) << probed.error;
    mediaId_ = project_.AddMedia(probed.item, 0).id;
    project::Sequence& sequence =
        project_.CreateSequence(L"S", {30, 1}, 16, 16, 48000, project::SequenceKind::Timeline, 0);
    sequenceId_ = sequence.Id();
    queue_.Configure(zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {}), nullptr,
                     ProgramFrameWorkload::Batch);
  }

  void PlaceClip(std::optional<project::Effect> effect, bool freeze = false) {
    project::Clip clip;
    clip.id = 5;
    clip.kind = project::ClipKind::Video;
    clip.sourceId = mediaId_;
    clip.timelineDuration = kSecond;
    clip.sourceOut = kSecond;
    clip.freezeFrame = freeze;
    clip.freezeSourceTick = 12 * kFrame;
    clip.motion.CenterIn(16, 16);
    if (effect) clip.effects.push_back(*effect);
    ASSERT_TRUE(project_.FindSequence(sequenceId_)->EnsureUnique().videoTracks.at(0).Insert(clip));
  }

  Rendered Render(long long time) {
    Rendered out;
    const uint64_t before = queue_.GetDiagnostics().framesDecoded;
    const uint64_t id =
        queue_.RequestProjectFrame(project_, sequenceId_, time, ++revision_, false, std::nullopt, {}, 1, true,
                                   true, {}, nullptr, false, 0, std::nullopt, 0, std::nullopt);
    std::atomic<bool> noCancel{false};
    const std::optional<ProgramFrameQueue::Completed> done = queue_.WaitForCompleted(id, noCancel);
    if (!done) return out;
    out.error = done->error;
    if (done->frame && done->frame->pixels && done->frame->width == 16) {
      const std::vector<uint8_t>& px = *done->frame->pixels;
      out.grey = px[(8 * 16 + 8) * 4 + 1];  // green of the centre pixel
    }
    out.framesDecoded = queue_.GetDiagnostics().framesDecoded - before;
    return out;
  }

  testing::ScratchDir scratch_;
  project::Project project_;
  uint64_t mediaId_ = 0;
  uint64_t sequenceId_ = 0;
  uint64_t revision_ = 0;
  ProgramFrameQueue queue_;
};

// The output grey of source greys averaged in linear light.
double Expected(const std::vector<int>& greys) {
  std::vector<std::pair<int, double>> weighted;
  for (int g : greys) weighted.emplace_back(g, 1.0 / static_cast<double>(greys.size()));
  return testing::MixedGreyCode(weighted);
}

TEST_F(SlowShutterFrames, TheLayerShowsTheAverageOfItsExposures) {
  PlaceClip(SlowShutter(2, false));  // 1/8 s at 30 fps: 4 frames, rolling
  const Rendered ten = Render(10 * kFrame);
  ASSERT_GE(ten.grey, 0) << ten.error;
  // Frames 7 to 10: greys 28, 32, 36 and 40 instead of frame 10's own 40.
  EXPECT_NEAR(ten.grey, Expected({28, 32, 36, 40}), 2.0);
  EXPECT_GT(ten.framesDecoded, 3u);  // the frame and three exposures, walking from the key frame

  // The next frame decodes itself only: its three other exposures are stored.
  const Rendered eleven = Render(11 * kFrame);
  EXPECT_NEAR(eleven.grey, Expected({32, 36, 40, 44}), 2.0) << eleven.error;
  EXPECT_EQ(eleven.framesDecoded, 1u);
}

TEST_F(SlowShutterFrames, ALongShutterBlendsSixteenFrames) {
  PlaceClip(SlowShutter(5, false));  // 1 s at 30 fps: capped to 16 frames
  const Rendered frame = Render(20 * kFrame);
  ASSERT_GE(frame.grey, 0) << frame.error;
  std::vector<int> greys;
  for (int n = 5; n <= 20; ++n) greys.push_back(4 * n);
  EXPECT_NEAR(frame.grey, Expected(greys), 2.0);
}

TEST_F(SlowShutterFrames, AFrozenClipTakesNoExposures) {
  PlaceClip(SlowShutter(2, false), true);
  const Rendered frozen = Render(20 * kFrame);
  ASSERT_GE(frozen.grey, 0) << frozen.error;
  EXPECT_NEAR(frozen.grey, Expected({48}), 2);  // frame 12 alone
  EXPECT_LE(frozen.framesDecoded, 1u);
}

}  // namespace
}  // namespace rmt::engine
