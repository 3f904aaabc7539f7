#include "reelmint/engine/plan_renderer.h"

#include <gtest/gtest.h>

#include <map>
#include <unordered_set>

#include "reelmint/engine/layer_effect_builder.h"
#include "reelmint/gfx/title_fonts.h"
#include "reelmint/project/effect_factory.h"
#include "reelmint/project/graphic_definition.h"

namespace rmt::engine {
namespace {

constexpr long long kSecond = 254016000000LL;

// Distinct fake textures: the address of a slot in this table.
int gTextures[64];

gfx::CompositeSurface FakeSurface(int index, int32_t w, int32_t h) {
  return gfx::CompositeSurface{&gTextures[index], std::make_shared<int>(index), w, h};
}

class FakeCompositor : public PlanCompositor {
 public:
  std::optional<gfx::CompositeSurface> Composite(const gfx::CompositeRequest& request, bool wait) override {
    requests.push_back(request);
    waits.push_back(wait);
    if (fail) return std::nullopt;
    return FakeSurface(60, request.width, request.height);
  }
  std::string LastError() const override { return fail ? "The compositor ran out of memory." : ""; }

  bool fail = false;
  std::vector<gfx::CompositeRequest> requests;
  std::vector<bool> waits;
};

class FakeTitles : public TitlePictureSource {
 public:
  uint64_t HashTitle(const project::TitleText& title, int32_t w, int32_t h, long long time, long long,
                     const project::CaptionSpokenState*) override {
    return std::hash<std::wstring>()(title.text) ^ (static_cast<uint64_t>(w) << 20) ^ static_cast<uint64_t>(h) ^
           static_cast<uint64_t>(time);
  }
  std::optional<gfx::CompositeSurface> RasterizeTitle(const project::TitleText& title, int32_t w, int32_t h,
                                                      long long, long long,
                                                      const project::CaptionSpokenState*) override {
    texts.push_back(title.text);
    sizes.emplace_back(w, h);
    if (fail) return std::nullopt;
    return FakeSurface(10, w, h);
  }
  std::string LastError() const override { return fail ? "The title font could not be loaded." : ""; }

  bool fail = false;
  std::vector<std::wstring> texts;
  std::vector<std::pair<int32_t, int32_t>> sizes;
};

class FakePlates : public PlatePictureSource {
 public:
  std::optional<gfx::CompositeSurface> Solid(const zo::Color&, int32_t w, int32_t h) override {
    ++calls;
    return FakeSurface(20 + calls % 10, w, h);
  }
  std::string LastError() const override { return ""; }
  int calls = 0;
};

class FakeVideo : public VideoLayerSource {
 public:
  VideoLayerPicture DecodeLayer(const ProgramFramePlan&, const ProgramVideoLayerPlan& layer,
                                const PlanRenderRequest&, bool alternate, int32_t count) override {
    alternates.push_back(alternate);
    counts.push_back(count);
    VideoLayerPicture picture;
    if (fail) {
      picture.error = "The decoder reported invalid data.";
      return picture;
    }
    media::VideoFrame frame;
    frame.storage = 1;
    frame.width = width;
    frame.height = height;
    frame.nativeSurface = &gTextures[30 + static_cast<int>(layer.clip.id % 10)];
    frame.keepAlive = std::make_shared<int>(0);
    picture.frame = frame;
    picture.hardwareDecoded = hardware;
    return picture;
  }
  VideoLayerBlend DecodeBlendFrame(const ProgramFramePlan&, const ProgramVideoLayerPlan&, const media::VideoFrame&,
                                   const PlanRenderRequest&) override {
    ++blendCalls;
    return blend;
  }
  VideoLayerBlend blend;
  int blendCalls = 0;
  bool fail = false;
  bool hardware = true;
  int32_t width = 1920;
  int32_t height = 1080;
  std::vector<bool> alternates;
  std::vector<int32_t> counts;
};

struct Harness {
  Harness() {
    env.services.frameCompositor = &compositor;
    env.services.titles = &titles;
    env.services.plates = &plates;
    env.services.videoLayers = &video;
    env.caches = &caches;
    env.counters = &counters;
    env.frameSerial = 7;
    env.isSuperseded = [this] { return ++supersedeChecks > supersedeAfter; };
  }
  RenderedPlan Render(const ProgramFramePlan& plan, bool always = true) { return RenderPlan(env, plan, always, false); }

  FakeCompositor compositor;
  FakeTitles titles;
  FakePlates plates;
  FakeVideo video;
  PlanRenderCaches caches;
  PlanRenderCounters counters;
  PlanRenderEnvironment env;
  int supersedeChecks = 0;
  int supersedeAfter = 1 << 30;
};

ProgramFramePlan Plan() {
  ProgramFramePlan plan;
  plan.sequenceId = 3;
  plan.time = 5 * kSecond;
  plan.outputWidth = 1920;
  plan.outputHeight = 1080;
  plan.renderWidth = 1920;
  plan.renderHeight = 1080;
  return plan;
}

ProgramVideoLayerPlan Clip(uint64_t id) {
  ProgramVideoLayerPlan layer;
  layer.clip.id = id;
  layer.clip.timelineStart = 0;
  layer.clip.timelineDuration = 10 * kSecond;
  layer.clip.motion.CenterIn(1920, 1080);
  return layer;
}

ProgramVideoLayerPlan Solid(uint64_t id) {
  ProgramVideoLayerPlan layer = Clip(id);
  layer.solid = true;
  layer.solidColor = zo::Color{1, 0, 0, 1};
  return layer;
}

ProgramVideoLayerPlan Video(uint64_t id) {
  ProgramVideoLayerPlan layer = Clip(id);
  layer.clip.sourceId = 40 + id;
  layer.media.id = 40 + id;
  layer.media.width = 1920;
  layer.media.height = 1080;
  return layer;
}

ProgramVideoLayerPlan Title(uint64_t id) {
  ProgramVideoLayerPlan layer = Clip(id);
  layer.title = true;
  layer.clip.kind = project::ClipKind::Title;
  layer.clip.title.text = L"Hello";
  return layer;
}

TEST(PlanRendererTest, EmptyPlanComposesOnlyWhenAsked) {
  Harness h;
  ProgramFramePlan plan = Plan();
  plan.renderWidth = 640;
  plan.renderHeight = 360;
  RenderedPlan sub = h.Render(plan, false);
  EXPECT_FALSE(sub.frame);
  EXPECT_TRUE(h.compositor.requests.empty());
  RenderedPlan top = h.Render(plan, true);
  ASSERT_TRUE(top.frame);
  ASSERT_EQ(h.compositor.requests.size(), 1u);
  EXPECT_EQ(h.compositor.requests[0].width, 640);
  EXPECT_EQ(h.compositor.requests[0].height, 360);
  EXPECT_TRUE(h.compositor.requests[0].layers.empty());
  EXPECT_EQ(top.frame->timestamp, plan.time);
  EXPECT_EQ(top.frame->duration, 8467200000LL);
  EXPECT_EQ(top.frame->width, 640);
  EXPECT_EQ(top.frame->color.matrix, project::ColorMatrix::Rgb);
  EXPECT_EQ(top.frame->color.range, project::ColorRange::Full);
  EXPECT_EQ(top.frame->color.transfer, plan.outputTransfer);
  EXPECT_EQ(top.frame->color.bitDepth, 8);
  EXPECT_TRUE(top.hardwareDecoded);
  EXPECT_FALSE(top.presentable);  // an empty plan composites
}

TEST(PlanRendererTest, LayersAreCompositedBottomToTopInOneRequest) {
  Harness h;
  ProgramFramePlan plan = Plan();
  ProgramVideoLayerPlan blank = Clip(2);
  blank.blank = true;
  plan.layers = {Video(1), blank, Solid(3), Title(4)};
  const RenderedPlan result = h.Render(plan);
  ASSERT_TRUE(result.frame);
  EXPECT_TRUE(result.error.empty()) << result.error;
  ASSERT_EQ(h.compositor.requests.size(), 1u);
  const auto& layers = h.compositor.requests[0].layers;
  ASSERT_EQ(layers.size(), 4u);
  EXPECT_EQ(layers[0].source, &gTextures[31]);  // the decoded frame of clip 1
  EXPECT_EQ(layers[1].sourceWidth, 1920);       // the blank plate at raster size
  EXPECT_NE(layers[1].source, nullptr);
  EXPECT_TRUE(layers[2].solid);
  EXPECT_EQ(layers[2].solidColor, (std::array<float, 4>{1, 0, 0, 1}));
  EXPECT_EQ(layers[3].source, &gTextures[10]);  // the title raster
  EXPECT_TRUE(layers[3].sourcePremultiplied);
  EXPECT_EQ(h.titles.texts, std::vector<std::wstring>{L"Hello"});
  EXPECT_EQ(h.counters.titleRasterizes.load(), 1u);
  EXPECT_EQ(h.caches.titles[4].lastUsed, 7u);
  EXPECT_EQ(h.caches.plates[2].lastUsed, 7u);
  EXPECT_EQ(h.video.counts, std::vector<int32_t>{1});

  // Unchanged content is not drawn again on the next frame.
  h.env.frameSerial = 8;
  h.Render(plan);
  EXPECT_EQ(h.counters.titleRasterizes.load(), 1u);
  EXPECT_EQ(h.plates.calls, 1);
  EXPECT_EQ(h.caches.titles[4].lastUsed, 8u);
}

TEST(PlanRendererTest, IssueLayersBecomeSlatesAndTheWalkGoesOn) {
  Harness h;
  ProgramFramePlan plan = Plan();
  plan.renderWidth = 960;
  plan.renderHeight = 540;
  ProgramVideoLayerPlan offline = Video(1);
  offline.media.width = 3840;
  offline.media.height = 2160;
  ProgramFrameIssue issue;
  issue.kind = ProgramFrameIssueKind::MediaOffline;
  issue.headline = L"MEDIA OFFLINE";
  issue.name = L"beach.mov";
  issue.hint = L"Reconnect the drive.";
  offline.issue = issue;
  plan.layers = {offline, Solid(2)};
  const RenderedPlan result = h.Render(plan);
  ASSERT_TRUE(result.frame);
  ASSERT_EQ(result.issues.size(), 1u);
  EXPECT_EQ(result.issues[0].headline, L"MEDIA OFFLINE");
  EXPECT_FALSE(result.hardwareDecoded);
  ASSERT_EQ(h.titles.texts.size(), 1u);
  EXPECT_EQ(h.titles.texts[0], L"MEDIA OFFLINE\n\nbeach.mov\n\nReconnect the drive.");
  // A 3840 x 2160 slate in a 960 x 540 render is drawn at a quarter size.
  EXPECT_EQ(h.titles.sizes[0], (std::pair<int32_t, int32_t>{960, 540}));
  const auto& layers = h.compositor.requests.at(0).layers;
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0].source, &gTextures[10]);
  EXPECT_TRUE(layers[0].effects.empty());
  EXPECT_TRUE(layers[1].solid);

  // Without a title rasteriser the slate is dropped with a sentence.
  Harness bare;
  bare.env.services.titles = nullptr;
  const RenderedPlan dropped = bare.Render(plan);
  ASSERT_TRUE(dropped.frame);
  EXPECT_EQ(dropped.error, "The title rasteriser is not available in this build.");
  EXPECT_TRUE(dropped.issues.empty());
  EXPECT_EQ(bare.compositor.requests.at(0).layers.size(), 1u);

  // A failing rasteriser lends its own sentence; the first error stays.
  Harness failing;
  failing.titles.fail = true;
  ProgramVideoLayerPlan second = offline;
  second.clip.id = 9;
  plan.layers = {offline, second};
  EXPECT_EQ(failing.Render(plan).error, "The title font could not be loaded.");
}

TEST(PlanRendererTest, CachedPreviewIssueAbandonsTheRequest) {
  Harness h;
  h.env.request.timelinePreviewUsed = true;
  ProgramFramePlan plan = Plan();
  ProgramVideoLayerPlan bad = Video(1);
  bad.issue = ProgramFrameIssue{};
  plan.layers = {Solid(2), bad};
  RenderedPlan result = h.Render(plan);
  EXPECT_FALSE(result.frame);
  EXPECT_EQ(result.error, "The cached playback preview is invalid.");
  EXPECT_TRUE(h.compositor.requests.empty());
  plan.layers[1].issue->detail = "Segment file is truncated.";
  EXPECT_EQ(h.Render(plan).error, "Segment file is truncated.");
}

TEST(PlanRendererTest, DecodeFailureShowsADecodeErrorSlate) {
  Harness h;
  h.video.fail = true;
  ProgramFramePlan plan = Plan();
  ProgramVideoLayerPlan layer = Video(1);
  layer.media.path = "/media/clips/harbour.mp4";
  plan.layers = {layer};
  const RenderedPlan result = h.Render(plan);
  ASSERT_EQ(result.issues.size(), 1u);
  const ProgramFrameIssue& issue = result.issues[0];
  EXPECT_EQ(issue.kind, ProgramFrameIssueKind::DecodeFailed);
  EXPECT_EQ(issue.mediaId, 41u);
  EXPECT_EQ(issue.detail, "The decoder reported invalid data.");
  EXPECT_EQ(h.titles.texts.at(0),
            L"MEDIA DECODE ERROR\n\nharbour.mp4\n\nUse Link Media... in the Project panel, or replace the damaged range.");
  EXPECT_TRUE(result.error.empty());

  // Without layer decoding the layer says so on its slate and in the issue.
  Harness bare;
  bare.env.services.videoLayers = nullptr;
  const RenderedPlan missing = bare.Render(plan);
  ASSERT_EQ(missing.issues.size(), 1u);
  EXPECT_EQ(missing.issues[0].detail, "Media layer decoding is not available in this build.");
}

TEST(PlanRendererTest, SingleDirectFrameIsPresentedWithoutCompositing) {
  Harness h;
  ProgramFramePlan plan = Plan();
  plan.layers = {Video(1)};
  RenderedPlan result = h.Render(plan);
  ASSERT_TRUE(result.frame);
  EXPECT_TRUE(result.presentable);
  EXPECT_EQ(result.frame->nativeSurface, &gTextures[31]);
  EXPECT_EQ(result.frame->timestamp, plan.time);
  EXPECT_TRUE(h.compositor.requests.empty());

  // A colour transfer override, a larger frame without permission or a
  // 16-bit plan composite instead.
  h.env.request.hasColorTransfer = true;
  EXPECT_NE(h.Render(plan).frame->nativeSurface, &gTextures[31]);
  h.env.request.hasColorTransfer = false;
  h.video.width = 3840;
  h.video.height = 2160;
  EXPECT_NE(h.Render(plan).frame->nativeSurface, &gTextures[31]);
  h.env.allowLargerPresent = true;
  EXPECT_EQ(h.Render(plan).frame->nativeSurface, &gTextures[31]);
  plan.surfaceBitDepth = 16;
  EXPECT_NE(h.Render(plan).frame->nativeSurface, &gTextures[31]);
}

TEST(PlanRendererTest, AdjustmentNeedsSomethingBelow) {
  Harness h;
  ProgramFramePlan plan = Plan();
  ProgramVideoLayerPlan adjustment = Clip(5);
  adjustment.adjustment = true;
  adjustment.clip.opacity = zo::Curve{50, {}};
  adjustment.transitionOpacity = 0.5f;
  plan.layers = {adjustment, Solid(2), adjustment};
  h.Render(plan);
  const auto& layers = h.compositor.requests.at(0).layers;
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_TRUE(layers[0].solid);
  EXPECT_TRUE(layers[1].adjustment);
  EXPECT_EQ(layers[1].sourceWidth, 1920);
  EXPECT_FLOAT_EQ(layers[1].opacity, 0.25f);
}

TEST(PlanRendererTest, NestedSequencesRenderAsSixteenBitLinearSubPlans) {
  Harness h;
  auto nested = std::make_shared<ProgramFramePlan>(Plan());
  nested->layers = {Solid(11)};
  nested->surfaceBitDepth = 8;
  ProgramFramePlan plan = Plan();
  ProgramVideoLayerPlan outer = Clip(10);
  outer.nestedPlan = nested;
  plan.layers = {outer};
  const RenderedPlan result = h.Render(plan);
  ASSERT_TRUE(result.frame);
  ASSERT_EQ(h.compositor.requests.size(), 2u);
  const gfx::CompositeRequest& inner = h.compositor.requests[0];
  EXPECT_EQ(inner.outputBitDepth, 16);
  EXPECT_EQ(inner.outputTransfer, gfx::CompositeTransfer::kLinear);
  EXPECT_EQ(inner.outputPrimaries, gfx::CompositePrimaries::kBt709);
  EXPECT_TRUE(inner.transparentBackground);
  ASSERT_EQ(h.compositor.requests[1].layers.size(), 1u);
  EXPECT_EQ(h.compositor.requests[1].layers[0].source, &gTextures[60]);
  EXPECT_TRUE(h.compositor.requests[1].layers[0].sourcePremultiplied);
  EXPECT_EQ(h.compositor.requests[1].outputBitDepth, 8);

  // An empty nested sequence gives no frame and no layer.
  nested->layers.clear();
  Harness empty;
  empty.Render(plan);
  ASSERT_EQ(empty.compositor.requests.size(), 1u);
  EXPECT_TRUE(empty.compositor.requests[0].layers.empty());
}

TEST(PlanRendererTest, SupersededWorkIsAbandoned) {
  Harness h;
  ProgramFramePlan plan = Plan();
  plan.layers = {Solid(1), Solid(2), Solid(3), Solid(4)};
  h.supersedeAfter = 3;  // the start and two layers pass, the third layer's check fails
  const RenderedPlan result = h.Render(plan);
  EXPECT_TRUE(result.superseded);
  EXPECT_FALSE(result.frame);
  EXPECT_TRUE(h.compositor.requests.empty());

  // A nested sub-render that is superseded abandons the outer request too.
  Harness nestedHarness;
  auto nested = std::make_shared<ProgramFramePlan>(Plan());
  nested->layers = {Solid(11)};
  ProgramVideoLayerPlan outer = Clip(10);
  outer.nestedPlan = nested;
  plan.layers = {Solid(1), outer, Solid(2)};
  nestedHarness.supersedeAfter = 3;  // outer start, outer layer 0, outer layer 1 pass; the sub-plan's start fails
  const RenderedPlan abandoned = nestedHarness.Render(plan);
  EXPECT_TRUE(abandoned.superseded);
  EXPECT_FALSE(abandoned.frame);
  EXPECT_TRUE(nestedHarness.compositor.requests.empty());
}

TEST(PlanRendererTest, CompositorFailureReplacesTheError) {
  Harness h;
  h.compositor.fail = true;
  ProgramFramePlan plan = Plan();
  ProgramVideoLayerPlan graphic = Clip(3);
  graphic.graphic = true;  // no definition in the snapshot: an earlier error
  plan.layers = {graphic, Solid(1)};
  const RenderedPlan result = h.Render(plan);
  EXPECT_FALSE(result.frame);
  EXPECT_EQ(result.error, "The compositor ran out of memory.");
}

TEST(PlanRendererTest, GraphicsWithoutARasteriserRecordAnIssue) {
  Harness h;
  ProgramFramePlan plan = Plan();
  ProgramVideoLayerPlan graphic = Clip(3);
  graphic.graphic = true;
  graphic.clip.graphic.definitionId = 12;
  plan.layers = {graphic, Solid(1)};
  RenderedPlan missing = h.Render(plan);
  EXPECT_EQ(missing.error, "The Graphic definition snapshot is missing from the render plan.");
  EXPECT_TRUE(missing.issues.empty());

  project::GraphicDefinition definition;
  definition.id = 12;
  definition.name = L"Lower Third";
  plan.graphicDefinitions = project::CowPtr<project::Project::GraphicDefinitionList>({definition});
  RenderedPlan result = h.Render(plan);
  EXPECT_EQ(result.error, "The graphic rasteriser is not available in this build.");
  ASSERT_EQ(result.issues.size(), 1u);
  EXPECT_EQ(result.issues[0].kind, ProgramFrameIssueKind::GraphicUnavailable);
  EXPECT_EQ(result.issues[0].headline, L"Lower Third could not be drawn");
  EXPECT_EQ(result.issues[0].clipEnd, 10 * kSecond);
  ASSERT_TRUE(result.frame);
  EXPECT_EQ(h.compositor.requests.back().layers.size(), 1u);  // the graphic is dropped, the solid stays
}

TEST(PlanRendererTest, MissingEffectBuilderDropsLayersThatNeedIt) {
  Harness h;
  ProgramFramePlan plan = Plan();
  ProgramVideoLayerPlan blurred = Video(1);
  project::Effect blur;
  blur.type = project::EffectType{1};
  blurred.clip.effects.push_back(blur);
  plan.layers = {Solid(2), blurred};
  const RenderedPlan result = h.Render(plan);
  EXPECT_EQ(result.error, "The effect stack builder is not available in this build.");
  EXPECT_EQ(h.compositor.requests.at(0).layers.size(), 1u);

  plan.layers = {Solid(2)};
  plan.outputLook = project::Effect{};
  const RenderedPlan graded = h.Render(plan);
  EXPECT_FALSE(graded.frame);
  EXPECT_EQ(graded.error, "The effect stack builder is not available in this build.");
}

TEST(PlanRendererTest, TheProgramEffectBuilderFillsEffectStacks) {
  Harness h;
  h.env.services.effects = &ProgramLayerEffectBuilder();
  ProgramFramePlan plan = Plan();
  ProgramVideoLayerPlan blurred = Video(1);
  blurred.clip.effects.push_back(project::MakeEffect(project::EffectType{1}, 11));
  plan.layers = {Solid(2), blurred};
  const RenderedPlan result = h.Render(plan);
  EXPECT_TRUE(result.error.empty()) << result.error;
  ASSERT_EQ(h.compositor.requests.at(0).layers.size(), 2u);
  const auto& effects = h.compositor.requests.at(0).layers[1].effects;
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].kind, 1);  // blur
}

TEST(PlanRendererTest, MarqueeTitleAppendsAShiftedCopy) {
  struct Case {
    project::TitleMarqueeDirection direction;
    float dx, dy;
  } cases[] = {{project::TitleMarqueeDirection::Left, 1920, 0},
               {project::TitleMarqueeDirection::Right, -1920, 0},
               {project::TitleMarqueeDirection::Up, 0, 1080},
               {project::TitleMarqueeDirection::Down, 0, -1080}};
  for (const Case& c : cases) {
    Harness h;
    ProgramFramePlan plan = Plan();
    ProgramVideoLayerPlan title = Title(4);
    title.clip.title.animation.enabled = true;
    title.clip.title.animation.preset = project::TitleAnimationPreset::Marquee;
    title.clip.title.animation.marquee.direction = c.direction;
    plan.layers = {title};
    h.Render(plan);
    const auto& layers = h.compositor.requests.at(0).layers;
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_FLOAT_EQ(layers[1].position[0] - layers[0].position[0], c.dx);
    EXPECT_FLOAT_EQ(layers[1].position[1] - layers[0].position[1], c.dy);
  }
}

TEST(PlanRendererTest, UnknownTransitionPackageFallsBackAndRecordsAnIssue) {
  Harness h;
  auto outgoing = std::make_shared<ProgramFramePlan>(Plan());
  outgoing->layers = {Solid(21)};
  auto incoming = std::make_shared<ProgramFramePlan>(Plan());
  incoming->layers = {Solid(22)};
  auto transition = std::make_shared<ProgramSmartTransitionPlan>();
  transition->packageId = "com.example.not-installed";
  transition->progress = 0.25f;
  transition->outgoing = outgoing;
  transition->incoming = incoming;
  ProgramFramePlan plan = Plan();
  ProgramVideoLayerPlan layer = Clip(20);
  layer.smartTransition = transition;
  plan.layers = {layer};
  const RenderedPlan result = h.Render(plan);
  ASSERT_EQ(result.issues.size(), 1u);
  EXPECT_EQ(result.issues[0].headline, L"SMART TRANSITION UNAVAILABLE");
  EXPECT_NE(result.issues[0].detail.find("com.example.not-installed"), std::string::npos);
  // Both sides rendered; the nearer (outgoing) one is shown stretched over the render.
  ASSERT_EQ(h.compositor.requests.size(), 3u);
  const auto& layers = h.compositor.requests[2].layers;
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_EQ(layers[0].source, &gTextures[60]);
  EXPECT_FLOAT_EQ(layers[0].position[0], 960.0f);
  EXPECT_FLOAT_EQ(layers[0].scale[0], 1.0f);
}

}  // namespace
}  // namespace rmt::engine

namespace rmt::engine {
namespace {

class FakeTransitions : public SmartTransitionRenderer {
 public:
  std::optional<media::VideoFrame> Render(const ProgramSmartTransitionPlan&, int32_t w, int32_t h,
                                          const std::vector<SmartTransitionInput>& in) override {
    inputs.clear();
    for (const SmartTransitionInput& input : in) inputs.push_back(input.request);
    if (fail) return std::nullopt;
    media::VideoFrame frame;
    frame.storage = 1;
    frame.width = w / 2;
    frame.height = h / 2;
    frame.nativeSurface = &gTextures[50];
    return frame;
  }
  std::string LastError() const override { return "The package program failed to compile."; }
  bool fail = false;
  std::vector<gfx::TransitionInputRequest> inputs;
};

TEST(PlanRendererTest, SmartTransitionRendersItsSidesOnceAndFallsBackOnFailure) {
  auto side = [](uint64_t id) {
    auto plan = std::make_shared<ProgramFramePlan>(Plan());
    plan->layers = {Solid(id)};
    return plan;
  };
  auto transition = std::make_shared<ProgramSmartTransitionPlan>();
  transition->packageId = "builtinKinetic";
  transition->progress = 0.75f;
  transition->outgoing = side(21);
  transition->incoming = side(22);
  transition->outgoingHeld = transition->outgoing;  // the same plan: rendered once
  transition->incomingHeld = side(23);
  transition->incomingRequest = {gfx::TransitionInputSide::kIncoming, gfx::TransitionInputMoment::kFraction, 0.4};
  ProgramFramePlan plan = Plan();
  ProgramVideoLayerPlan layer = Clip(20);
  layer.smartTransition = transition;
  plan.layers = {layer};

  Harness h;
  FakeTransitions transitions;
  h.env.services.transitions = &transitions;
  const RenderedPlan result = h.Render(plan);
  EXPECT_TRUE(result.issues.empty());
  EXPECT_TRUE(result.error.empty()) << result.error;
  ASSERT_EQ(h.compositor.requests.size(), 4u);  // three sides and the frame
  ASSERT_EQ(transitions.inputs.size(), 4u);
  using M = gfx::TransitionInputMoment;
  EXPECT_EQ(transitions.inputs[0], (gfx::TransitionInputRequest{gfx::TransitionInputSide::kOutgoing, M::kNow, 0.0}));
  EXPECT_EQ(transitions.inputs[1], (gfx::TransitionInputRequest{gfx::TransitionInputSide::kIncoming, M::kNow, 0.0}));
  EXPECT_EQ(transitions.inputs[2], transition->outgoingRequest);
  EXPECT_EQ(transitions.inputs[3], transition->incomingRequest);
  EXPECT_EQ(h.video.alternates.size(), 0u);
  const auto& layers = h.compositor.requests[3].layers;
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_EQ(layers[0].source, &gTextures[50]);
  EXPECT_FLOAT_EQ(layers[0].scale[0], 2.0f);  // the half-size result stretched over the render

  Harness failing;
  transitions.fail = true;
  failing.env.services.transitions = &transitions;
  const RenderedPlan fallback = failing.Render(plan);
  EXPECT_EQ(fallback.error, "Smart Transition builtinKinetic: The package program failed to compile.");
  ASSERT_EQ(failing.compositor.requests.size(), 4u);
  EXPECT_EQ(failing.compositor.requests[3].layers.size(), 1u);  // the incoming side alone (progress 0.75)

  // Fallback sides, when asked for, replace the nearer side.
  transition->outgoingFallback = {true, 0.5f, gfx::CompositeRevealMode::kWipeFromLeft, 0.3f};
  transition->incomingFallback = {true, 1.0f, gfx::CompositeRevealMode::kNone, 1.0f};
  Harness sides;
  sides.env.services.transitions = &transitions;
  sides.Render(plan);
  const auto& sideLayers = sides.compositor.requests.back().layers;
  ASSERT_EQ(sideLayers.size(), 2u);
  EXPECT_FLOAT_EQ(sideLayers[0].opacity, 0.5f);
  EXPECT_EQ(sideLayers[0].revealMode, gfx::CompositeRevealMode::kWipeFromLeft);
  EXPECT_FLOAT_EQ(sideLayers[0].revealProgress, 0.3f);
}

TEST(PlanRendererTest, TransitionSidesUseTheAlternateDecodersForExtraInputs) {
  auto side = [](uint64_t id) {
    auto plan = std::make_shared<ProgramFramePlan>(Plan());
    plan->layers = {Video(id), Solid(id + 100)};
    return plan;
  };
  auto transition = std::make_shared<ProgramSmartTransitionPlan>();
  transition->packageId = "builtinSpatial";
  transition->outgoing = side(1);
  transition->incoming = side(2);
  transition->outgoingHeld = side(3);
  ProgramFramePlan plan = Plan();
  ProgramVideoLayerPlan layer = Clip(20);
  layer.smartTransition = transition;
  plan.layers = {layer};
  Harness h;
  FakeTransitions transitions;
  h.env.services.transitions = &transitions;
  h.Render(plan);
  EXPECT_EQ(h.video.alternates, (std::vector<bool>{false, false, true}));
}

TEST(PlanRendererTest, FrameBlendingAddsTheNextFrameOrAbandons) {
  ProgramFramePlan plan = Plan();
  plan.layers = {Video(1)};
  media::VideoFrame next;
  next.storage = 1;
  next.width = 1920;
  next.height = 1080;
  next.nativeSurface = &gTextures[50];
  next.keepAlive = std::make_shared<int>(0);

  Harness off;
  off.video.blend.next = next;
  off.Render(plan);
  EXPECT_EQ(off.video.blendCalls, 0);  // the plan does not blend

  plan.frameBlending = true;
  Harness h;
  h.video.blend.next = next;
  h.video.blend.weight = 0.25f;
  h.video.blend.hardwareDecoded = false;
  const RenderedPlan blended = h.Render(plan);
  ASSERT_TRUE(blended.frame);
  ASSERT_EQ(h.compositor.requests.size(), 1u);
  const gfx::CompositeLayer& layer = h.compositor.requests[0].layers.at(0);
  EXPECT_EQ(layer.adjacent, &gTextures[50]);
  EXPECT_EQ(layer.adjacentOwner, next.keepAlive);
  EXPECT_FLOAT_EQ(layer.frameBlendWeight, 0.25f);
  EXPECT_FALSE(blended.hardwareDecoded);

  Harness superseded;
  superseded.video.blend.superseded = true;
  const RenderedPlan abandoned = superseded.Render(plan);
  EXPECT_TRUE(abandoned.superseded);
  EXPECT_FALSE(abandoned.frame);
  EXPECT_TRUE(superseded.compositor.requests.empty());
}

TEST(PlanRendererTest, MissingTitleFamiliesAreReportedOncePerWorker) {
  Harness h;
  std::unordered_set<std::wstring> reported;
  std::vector<gfx::TitleFontResolution> published;
  h.env.reportedFontFamilies = &reported;
  h.env.publishFontSubstitution = [&](const gfx::TitleFontResolution& r) { published.push_back(r); };
  ProgramFramePlan plan = Plan();
  ProgramVideoLayerPlan missing = Title(1);
  missing.clip.title.fontFamily = L"No Such Family 17";
  ProgramVideoLayerPlan builtIn = Title(2);
  ProgramVideoLayerPlan captioned = Video(3);
  CaptionEffectFrame caption;
  caption.title = project::TitleText{};
  caption.title->fontFamily = L"No Such Family 18";
  captioned.captionEffectFrames = {caption, CaptionEffectFrame{}};
  plan.layers = {missing, builtIn, captioned, missing};

  h.Render(plan);
  h.Render(plan);
  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(published[0].missingFamily, L"No Such Family 17");
  EXPECT_TRUE(published[0].substituted);
  EXPECT_EQ(published[1].missingFamily, L"No Such Family 18");
}

}  // namespace
}  // namespace rmt::engine
