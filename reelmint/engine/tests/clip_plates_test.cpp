#include "reelmint/engine/clip_plates.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "reelmint/engine/program_frame_queue.h"
#include "reelmint/engine/program_plan_renderer.h"
#include "reelmint/engine/tests/ffmpeg_oracle.h"
#include "reelmint/media/media_probe.h"
#include "reelmint/project/effect_factory.h"
#include "reelmint/project/project.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"
#include "zo/core/tick_time.h"
#include "zo/ui/graphics_device.h"

namespace rmt::engine {
namespace {

namespace fs = std::filesystem;
constexpr long long kSecond = zo::kTicksPerSecond;

project::Effect Blur(double radius, uint64_t id = 3) {
  project::Effect blur = project::MakeEffect(project::EffectType{1}, id);
  blur.Find(L"Radius")->value = zo::Curve{radius, {}};
  return blur;
}

project::Effect BrightnessContrast(double brightness, double contrast, uint64_t id = 4) {
  project::Effect effect = project::MakeEffect(project::EffectType{2}, id);
  effect.Find(L"Brightness")->value = zo::Curve{brightness, {}};
  effect.Find(L"Contrast")->value = zo::Curve{contrast, {}};
  return effect;
}

ProgramVideoLayerPlan VideoLayer() {
  ProgramVideoLayerPlan layer;
  layer.clip.id = 7;
  layer.clip.kind = project::ClipKind::Video;
  layer.clip.timelineStart = kSecond;
  layer.clip.timelineDuration = 4 * kSecond;
  layer.clip.sourceOut = 4 * kSecond;
  layer.media.id = 2;
  layer.media.path = "/media/clip.mov";
  layer.clip.effects.push_back(Blur(4));
  return layer;
}

TEST(ClipPlateEligibility, PixelEffectsPlaybackAndLayerKind) {
  ProgramFramePlan plan;
  plan.time = 2 * kSecond;
  struct Case {
    const char* what;
    void (*change)(ProgramVideoLayerPlan&, ProgramFramePlan&);
    bool finalQuality, playing, eligible;
  };
  const auto none = [](ProgramVideoLayerPlan&, ProgramFramePlan&) {};
  const auto still = [](ProgramVideoLayerPlan& l, ProgramFramePlan&) { l.media.stillImage = true; };
  const Case cases[] = {
      {"paused video with a static blur", none, false, false, true},
      {"playing video with a static blur", none, false, true, false},
      {"final quality", none, true, false, false},
      {"playing still image with a static blur", still, false, true, true},
      {"playing frozen clip", [](ProgramVideoLayerPlan& l, ProgramFramePlan&) { l.clip.freezeFrame = true; },
       false, true, true},
      {"playing still image with a keyframed blur",
       [](ProgramVideoLayerPlan& l, ProgramFramePlan&) {
         l.media.stillImage = true;
         l.clip.effects[0].Find(L"Radius")->value.keys.push_back(zo::Keyframe{0, 2.0});
         l.clip.effects[0].Find(L"Radius")->value.keys.push_back(zo::Keyframe{kSecond, 8.0});
       },
       false, true, false},
      {"only a border (a placement effect)",
       [](ProgramVideoLayerPlan& l, ProgramFramePlan&) {
         project::Effect border;
         border.id = 9;
         border.type = project::EffectType{41};
         border.params.push_back(project::EffectParam{});
         border.params.back().name = L"Thickness";
         border.params.back().value = zo::Curve{10, {}};
         l.clip.effects = {border};
       },
       false, false, false},
      {"a blur of radius 0 (an identity)",
       [](ProgramVideoLayerPlan& l, ProgramFramePlan&) { l.clip.effects = {Blur(0)}; }, false, false, false},
      {"a disabled blur",
       [](ProgramVideoLayerPlan& l, ProgramFramePlan&) { l.clip.effects[0].enabled = false; }, false, false,
       false},
      {"preview look", [](ProgramVideoLayerPlan&, ProgramFramePlan& p) { p.previewLook = project::Effect{}; },
       false, false, false},
      {"overlay role",
       [](ProgramVideoLayerPlan& l, ProgramFramePlan&) { l.role = ProgramLayerRole::Overlay; }, false, false,
       false},
      {"title", [](ProgramVideoLayerPlan& l, ProgramFramePlan&) { l.title = true; }, false, false, false},
  };
  for (const Case& c : cases) {
    ProgramVideoLayerPlan layer = VideoLayer();
    ProgramFramePlan p = plan;
    c.change(layer, p);
    EXPECT_EQ(ClipPlateEligible(layer, p, c.finalQuality, c.playing), c.eligible) << c.what;
  }
}

TEST(ClipPlateKeys, FollowWhatThePlateShows) {
  ProgramFramePlan plan;
  plan.time = 2 * kSecond;
  const ProgramVideoLayerPlan layer = VideoLayer();
  const ClipPlateKey base = MakeClipPlateKey(layer, plan, 64, 48);
  EXPECT_NE(base.first, base.second);

  // Moving the clip keeps the key at the same clip time.
  ProgramVideoLayerPlan moved = layer;
  moved.clip.timelineStart += kSecond;
  ProgramFramePlan later = plan;
  later.time += kSecond;
  EXPECT_EQ(MakeClipPlateKey(moved, later, 64, 48), base);

  struct Case {
    const char* what;
    void (*change)(ProgramVideoLayerPlan&);
  };
  const Case changes[] = {
      {"another clip of the same media", [](ProgramVideoLayerPlan& l) { l.clip.id = 8; }},
      {"another blur radius",
       [](ProgramVideoLayerPlan& l) { l.clip.effects[0].Find(L"Radius")->value.constant = 5; }},
      {"another file", [](ProgramVideoLayerPlan& l) { l.media.path = "/media/other.mov"; }},
      {"a changed file", [](ProgramVideoLayerPlan& l) { l.media.sourceWriteStamp = 99; }},
      {"another source range", [](ProgramVideoLayerPlan& l) { l.clip.sourceIn = 10; }},
      {"a colour override",
       [](ProgramVideoLayerPlan& l) { l.media.colorOverride.transfer = project::ColorTransfer::Linear; }},
  };
  for (const Case& c : changes) {
    ProgramVideoLayerPlan changed = layer;
    c.change(changed);
    EXPECT_NE(MakeClipPlateKey(changed, plan, 64, 48), base) << c.what;
  }
  EXPECT_NE(MakeClipPlateKey(layer, plan, 64, 49), base);
  EXPECT_NE(ClipPlateCacheKey(base, 10, 64, 48), ClipPlateCacheKey(base, 11, 64, 48));
}

TEST(ClipPlateSurfaces, APlateReplacesPictureEffectsAndExposures) {
  gfx::CompositeLayer layer;
  int picture = 0, next = 0, sample = 0, plate = 0;
  layer.source = &picture;
  layer.sourceWidth = 64;
  layer.sourceHeight = 48;
  layer.adjacent = &next;
  layer.frameBlendWeight = 0.5f;
  layer.temporalSamples[0].texture = &sample;
  layer.temporalSampleCount = 1;
  layer.effects.resize(2);
  layer.opacity = 0.5f;
  layer.position = {300, 200};
  layer.rotation = 30;
  layer.crop = {0.1f, 0, 0, 0};

  gfx::CompositeRequest main;
  main.ditherSeed = 0.25f;
  main.highQualityScaling = true;
  main.width = 1920;
  const gfx::CompositeRequest bake = ClipPlateBakeRequest(layer, main);
  EXPECT_EQ(bake.width, 64);
  EXPECT_EQ(bake.height, 48);
  EXPECT_TRUE(bake.transparentBackground);
  EXPECT_EQ(bake.outputTransfer, gfx::CompositeTransfer::kLinear);
  EXPECT_EQ(bake.outputBitDepth, 16);
  EXPECT_FLOAT_EQ(bake.ditherSeed, 0.25f);
  EXPECT_TRUE(bake.highQualityScaling);
  ASSERT_EQ(bake.layers.size(), 1u);
  const gfx::CompositeLayer& copy = bake.layers[0];
  EXPECT_EQ(copy.position, (std::array<float, 2>{32, 24}));
  EXPECT_EQ(copy.anchor, (std::array<float, 2>{32, 24}));
  EXPECT_EQ(copy.rotation, 0.0f);
  EXPECT_EQ(copy.crop, (std::array<float, 4>{0, 0, 0, 0}));
  EXPECT_EQ(copy.opacity, 1.0f);  // the showing layer applies its opacity itself
  EXPECT_EQ(copy.effects.size(), 2u);
  EXPECT_EQ(copy.temporalSampleCount, 1);

  ApplyPlatedSurface(layer, gfx::CompositeSurface{&plate, nullptr, 64, 48}, gfx::CompositeTransfer::kLinear,
                     gfx::CompositePrimaries::kBt709);
  EXPECT_EQ(layer.source, &plate);
  EXPECT_TRUE(layer.sourcePremultiplied);
  EXPECT_EQ(layer.sourceTransfer, gfx::CompositeTransfer::kLinear);
  EXPECT_TRUE(layer.effects.empty());
  EXPECT_EQ(layer.temporalSampleCount, 0);
  EXPECT_EQ(layer.adjacent, nullptr);
  EXPECT_EQ(layer.frameBlendWeight, 0.0f);
  EXPECT_EQ(layer.opacity, 0.5f);
  EXPECT_EQ(layer.position, (std::array<float, 2>{300, 200}));
}

TEST(ClipPlateMapTest, EvictsIdlePlatesAndKeepsTheBudget) {
  ClipPlateMap plates;
  plates[1] = {gfx::CompositeSurface{}, 100, 1000};
  plates[2] = {gfx::CompositeSurface{}, 79, 1000};  // idle for 121 requests
  plates[3] = {gfx::CompositeSurface{}, 80, 1000};  // idle for exactly 120
  ClipPlateSweep sweep = EvictClipPlates(plates, 200);
  EXPECT_EQ(sweep.evictions, 1u);
  EXPECT_EQ(sweep.entries, 2u);
  EXPECT_EQ(sweep.bytes, 2000u);
  EXPECT_EQ(plates.count(2), 0u);

  // Over 64 MiB the least recently used go first; the current request's stay.
  plates.clear();
  const uint64_t big = 40ull << 20;
  plates[1] = {gfx::CompositeSurface{}, 150, big};
  plates[2] = {gfx::CompositeSurface{}, 200, big};
  plates[3] = {gfx::CompositeSurface{}, 200, big};
  sweep = EvictClipPlates(plates, 200);
  EXPECT_EQ(sweep.evictions, 1u);
  EXPECT_EQ(plates.count(1), 0u);
  EXPECT_EQ(sweep.bytes, 2 * big);
}

// --- Through the whole engine.

class ClipPlateFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    const fs::path file = scratch_.path() / "clip.mkv";
    ASSERT_TRUE(testing::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=32x32:rate=25:duration=1", "-c:v",
                                    "ffv1", "-pix_fmt", "bgr0", file.string()}));
    const media::MediaProbeResult probed = media::ProbeMedia(file);
    ASSERT_TRUE(probed.Succeeded()) << probed.error;
    const uint64_t media = project_.AddMedia(probed.item, 0).id;
    project::Sequence& sequence =
        project_.CreateSequence(L"S", {25, 1}, 32, 32, 48000, project::SequenceKind::Timeline, 0);
    sequenceId_ = sequence.Id();
    project::Clip clip;
    clip.id = 5;
    clip.kind = project::ClipKind::Video;
    clip.sourceId = media;
    clip.timelineDuration = kSecond;
    clip.sourceOut = kSecond;
    clip.motion.CenterIn(32, 32);
    clip.opacity = zo::Curve{60, {}};
    // Kept inside white: a plate holds working values up to 1 only.
    clip.effects = {BrightnessContrast(-20, 10), Blur(2)};
    ASSERT_TRUE(sequence.EnsureUnique().videoTracks.at(0).Insert(clip));
    device_ = zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
    queue_.Configure(device_, nullptr, ProgramFrameWorkload::Interactive);
  }

  // The frame at `time` as BGRA8; `finalQuality` reads it back on the CPU
  // (and never uses plates).
  std::vector<uint8_t> Render(long long time, bool finalQuality) {
    const uint64_t id =
        queue_.RequestProjectFrame(project_, sequenceId_, time, ++revision_, false, std::nullopt, {}, 1,
                                   finalQuality, true, {}, nullptr, false, 0, std::nullopt, 0, std::nullopt);
    std::atomic<bool> noCancel{false};
    const std::optional<ProgramFrameQueue::Completed> done = queue_.WaitForCompleted(id, noCancel);
    std::vector<uint8_t> pixels;
    if (!done || !done->frame) {
      ADD_FAILURE() << (done ? done->error : "no frame");
      return pixels;
    }
    const media::VideoFrame& frame = *done->frame;
    EXPECT_EQ(frame.width, 32);
    if (frame.pixels) return *frame.pixels;
    EXPECT_TRUE(device_->ReadBgra8(frame.nativeSurface, frame.width, frame.height, &pixels));
    return pixels;
  }

  testing::ScratchDir scratch_;
  project::Project project_;
  uint64_t sequenceId_ = 0;
  uint64_t revision_ = 0;
  std::shared_ptr<zo::ui::GraphicsDevice> device_;
  ProgramFrameQueue queue_;
};

TEST_F(ClipPlateFrames, ASecondRequestOfTheSameFrameHitsThePlate) {
  const long long frame = kSecond / 25;
  const std::vector<uint8_t> baked = Render(5 * frame, false);
  ProgramFrameQueue::Diagnostics d = queue_.GetDiagnostics();
  EXPECT_EQ(d.clipPlateMisses, 1u);
  EXPECT_EQ(d.clipPlateHits, 0u);
  EXPECT_EQ(d.clipPlateEntries, 1u);
  EXPECT_EQ(d.clipPlateBytes, 32u * 32u * 8u);

  const std::vector<uint8_t> plated = Render(5 * frame, false);
  d = queue_.GetDiagnostics();
  EXPECT_EQ(d.clipPlateHits, 1u);
  EXPECT_EQ(d.clipPlateMisses, 1u);
  EXPECT_EQ(plated, baked);

  // Another source time is another plate.
  Render(6 * frame, false);
  d = queue_.GetDiagnostics();
  EXPECT_EQ(d.clipPlateMisses, 2u);
  EXPECT_EQ(d.clipPlateEntries, 2u);

  // The final-quality render composites the effects itself; the plated
  // picture matches it within one level.
  const std::vector<uint8_t> unplated = Render(5 * frame, true);
  EXPECT_EQ(queue_.GetDiagnostics().clipPlateHits, 1u);
  ASSERT_EQ(unplated.size(), plated.size());
  ASSERT_FALSE(plated.empty());
  int worst = 0;
  for (size_t i = 0; i < plated.size(); ++i) worst = std::max(worst, std::abs(plated[i] - unplated[i]));
  EXPECT_LE(worst, 1);
}

}  // namespace
}  // namespace rmt::engine
