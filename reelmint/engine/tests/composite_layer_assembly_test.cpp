#include "reelmint/engine/composite_layer_assembly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "reelmint/engine/layer_placement.h"
#include "reelmint/engine/path_stores.h"
#include "reelmint/engine/program_frame_plan.h"
#include "reelmint/media/video_frame.h"
#include "reelmint/project/mask.h"

namespace rmt::engine {
namespace {

constexpr long long kSecond = 254016000000LL;

project::EffectParam Param(const wchar_t* name, double value) {
  project::EffectParam param;
  param.name = name;
  param.value = zo::Curve{value, {}};
  return param;
}

project::Effect MakeTestEffect(int32_t type, std::vector<project::EffectParam> params, bool enabled = true) {
  project::Effect effect;
  effect.id = static_cast<uint64_t>(type) + 1000;
  effect.type = project::EffectType{type};
  effect.enabled = enabled;
  effect.params = std::move(params);
  return effect;
}

ProgramVideoLayerPlan VideoLayer() {
  ProgramVideoLayerPlan layer;
  layer.media.id = 5;
  layer.media.width = 1920;
  layer.media.height = 1080;
  layer.clip.id = 9;
  layer.clip.sourceId = 5;
  layer.clip.timelineStart = kSecond;
  layer.clip.timelineDuration = 10 * kSecond;
  layer.clip.motion.CenterIn(1920, 1080);
  return layer;
}

media::VideoFrame Frame(int32_t w, int32_t h) {
  media::VideoFrame frame;
  frame.width = w;
  frame.height = h;
  frame.storage = 1;
  static int texture = 0;
  frame.nativeSurface = &texture;
  frame.keepAlive = std::make_shared<int>(1);
  return frame;
}

gfx::CompositeLayer Build(const ProgramVideoLayerPlan& layer, const media::VideoFrame& frame, int32_t outW = 1920,
                          int32_t outH = 1080, long long t = 3 * kSecond, LayerEffectBuilder* effects = nullptr) {
  return BuildCompositeLayer(layer, frame, 1920, 1080, outW, outH, t, nullptr, effects);
}

TEST(CompositeLayerAssemblyTest, ColourTagsMapToTheCompositorNumbering) {
  using T = project::ColorTransfer;
  using P = project::ColorPrimaries;
  const std::pair<T, gfx::CompositeTransfer> transfers[] = {
      {T::Auto, gfx::CompositeTransfer::kSrgb},    {T::Srgb, gfx::CompositeTransfer::kSrgb},
      {T::Bt1886, gfx::CompositeTransfer::kGamma24}, {T::Gamma22, gfx::CompositeTransfer::kGamma22},
      {T::Linear, gfx::CompositeTransfer::kLinear},  {T::Pq, gfx::CompositeTransfer::kPq},
      {T::Hlg, gfx::CompositeTransfer::kHlg},        {static_cast<T>(99), gfx::CompositeTransfer::kSrgb}};
  for (const auto& [in, expected] : transfers) EXPECT_EQ(CompositeTransferFor(in), expected) << int(in);
  const std::pair<P, gfx::CompositePrimaries> primaries[] = {
      {P::Auto, gfx::CompositePrimaries::kBt709},     {P::Bt601, gfx::CompositePrimaries::kSmpteC},
      {P::Bt709, gfx::CompositePrimaries::kBt709},    {P::Bt2020, gfx::CompositePrimaries::kBt2020},
      {P::DciP3, gfx::CompositePrimaries::kDisplayP3}, {static_cast<P>(9), gfx::CompositePrimaries::kBt709}};
  for (const auto& [in, expected] : primaries) EXPECT_EQ(CompositePrimariesFor(in), expected) << int(in);
}

TEST(CompositeLayerAssemblyTest, FieldsFromThePlanLayerAndClip) {
  struct Case {
    const char* name;
    std::function<void(ProgramVideoLayerPlan&)> setUp;
    std::function<void(const gfx::CompositeLayer&)> check;
  };
  const Case cases[] = {
      {"start values", [](ProgramVideoLayerPlan&) {},
       [](const gfx::CompositeLayer& l) {
         EXPECT_EQ(l.sourceWidth, 1920);
         EXPECT_EQ(l.sourceHeight, 1080);
         EXPECT_NE(l.source, nullptr);
         EXPECT_NE(l.sourceOwner, nullptr);
         EXPECT_FLOAT_EQ(l.opacity, 1.0f);
         EXPECT_FALSE(l.borderEnabled);
         EXPECT_FLOAT_EQ(l.borderOpacity, 1.0f);
         EXPECT_EQ(l.borderColor, (std::array<float, 3>{1, 1, 1}));
         EXPECT_FLOAT_EQ(l.borderShadowAngle, 135.0f);
         EXPECT_FLOAT_EQ(l.revealProgress, 1.0f);
         EXPECT_EQ(l.resampling, 0);
         EXPECT_FALSE(l.uvEnabled);
         EXPECT_FALSE(l.sourcePremultiplied);  // straight media
         EXPECT_TRUE(l.effects.empty());
       }},
      {"scale filter sharp, background",
       [](ProgramVideoLayerPlan& p) {
         p.clip.motion.scaleFilter = 2;
         p.clip.motion.background = zo::Color{0.1f, 0.2f, 0.3f, 0.4f};
       },
       [](const gfx::CompositeLayer& l) {
         EXPECT_EQ(l.resampling, 2);
         EXPECT_EQ(l.background, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
         EXPECT_FLOAT_EQ(l.backgroundOpacity, 0.4f);
       }},
      {"unknown scale filter", [](ProgramVideoLayerPlan& p) { p.clip.motion.scaleFilter = 3; },
       [](const gfx::CompositeLayer& l) { EXPECT_EQ(l.resampling, 0); }},
      {"crop, opacity factors, blend and reveal",
       [](ProgramVideoLayerPlan& p) {
         p.clip.crop.left = zo::Curve{10, {}};
         p.clip.crop.bottom = zo::Curve{25, {}};
         p.clip.opacity = zo::Curve{50, {}};
         p.transitionOpacity = 0.5f;
         p.outerOpacity = 0.8f;
         p.clip.blendMode = static_cast<project::BlendMode>(3);
         p.revealMode = gfx::CompositeRevealMode::kKineticIncoming;
         p.revealProgress = 0.25f;
         p.revealVariant = 4;
         p.kineticAmount = 0.5f;
         p.kineticDirection = 90.0f;
         p.kineticMotionBlur = 0.75f;
       },
       [](const gfx::CompositeLayer& l) {
         EXPECT_EQ(l.crop, (std::array<float, 4>{0.1f, 0.0f, 0.0f, 0.25f}));
         EXPECT_FLOAT_EQ(l.opacity, 0.2f);
         EXPECT_EQ(l.blendMode, 3);
         EXPECT_EQ(l.revealMode, gfx::CompositeRevealMode::kKineticIncoming);
         EXPECT_FLOAT_EQ(l.revealProgress, 0.25f);
         EXPECT_EQ(l.revealVariant, 4);
         EXPECT_FLOAT_EQ(l.revealAmount, 0.5f);
         EXPECT_FLOAT_EQ(l.revealDirection, 90.0f);
         EXPECT_FLOAT_EQ(l.revealMotionBlur, 0.75f);
       }},
      {"premultiplied media, probed upper field first",
       [](ProgramVideoLayerPlan& p) {
         p.media.alphaMode = project::MediaAlphaMode::Premultiplied;
         p.media.fieldOrder = project::MediaFieldOrder::UpperFirst;
       },
       [](const gfx::CompositeLayer& l) {
         EXPECT_TRUE(l.sourcePremultiplied);
         EXPECT_FALSE(l.ignoreSourceAlpha);
         EXPECT_EQ(l.sourceFieldOrder, 1u);
       }},
      {"interpretation wins over probing",
       [](ProgramVideoLayerPlan& p) {
         p.media.alphaMode = project::MediaAlphaMode::Premultiplied;
         p.media.interpretation.alpha = project::MediaAlphaMode::Ignore;
         p.media.fieldOrder = project::MediaFieldOrder::UpperFirst;
         p.media.interpretation.fieldOrder = project::MediaFieldOrder::LowerFirst;
       },
       [](const gfx::CompositeLayer& l) {
         EXPECT_FALSE(l.sourcePremultiplied);
         EXPECT_TRUE(l.ignoreSourceAlpha);
         EXPECT_EQ(l.sourceFieldOrder, 2u);
       }},
      {"ignore alpha yields to an enabled cutout",
       [](ProgramVideoLayerPlan& p) {
         p.media.interpretation.alpha = project::MediaAlphaMode::Ignore;
         p.clip.effects.push_back(MakeTestEffect(70, {}));
       },
       [](const gfx::CompositeLayer& l) { EXPECT_FALSE(l.ignoreSourceAlpha); }},
      {"a disabled cutout does not",
       [](ProgramVideoLayerPlan& p) {
         p.media.interpretation.alpha = project::MediaAlphaMode::Ignore;
         p.clip.effects.push_back(MakeTestEffect(70, {}, false));
       },
       [](const gfx::CompositeLayer& l) { EXPECT_TRUE(l.ignoreSourceAlpha); }},
      {"generated and issue layers are premultiplied",
       [](ProgramVideoLayerPlan& p) {
         p.blank = true;
         p.clip.motion.background = zo::Color{1, 0, 0, 1};
       },
       [](const gfx::CompositeLayer& l) {
         EXPECT_TRUE(l.sourcePremultiplied);
         EXPECT_FLOAT_EQ(l.background[0], 1.0f);  // only titles and graphics drop the background
       }},
      {"titles keep no background",
       [](ProgramVideoLayerPlan& p) {
         p.title = true;
         p.clip.motion.background = zo::Color{1, 0, 0, 1};
       },
       [](const gfx::CompositeLayer& l) {
         EXPECT_TRUE(l.sourcePremultiplied);
         EXPECT_FLOAT_EQ(l.backgroundOpacity, 0.0f);
       }},
      {"issue layer", [](ProgramVideoLayerPlan& p) { p.issue = ProgramFrameIssue{}; },
       [](const gfx::CompositeLayer& l) { EXPECT_TRUE(l.sourcePremultiplied); }},
      {"UV transform with wrap Transparent",
       [](ProgramVideoLayerPlan& p) {
         p.clip.motion.uv.enabled = true;
         p.clip.motion.uv.offsetU = zo::Curve{50, {}};
         p.clip.motion.uv.tileV = zo::Curve{2, {}};
         p.clip.motion.uv.wrap = project::UvWrap::Transparent;
       },
       [](const gfx::CompositeLayer& l) {
         EXPECT_TRUE(l.uvEnabled);
         EXPECT_FLOAT_EQ(l.uvOffset[0], 0.5f);
         EXPECT_FLOAT_EQ(l.uvTile[1], 2.0f);
         EXPECT_EQ(l.uvWrap, 3);
       }},
      {"Border: offset clamps, shadow off zeroes its opacity",
       [](ProgramVideoLayerPlan& p) {
         p.clip.effects.push_back(MakeTestEffect(
             41, {Param(L"Mode", 1), Param(L"Thickness", 20), Param(L"Corner Radius", -4), Param(L"Feather", 2),
                  Param(L"Offset", 300), Param(L"Opacity", 150), Param(L"Shadow", 0), Param(L"Shadow Opacity", 80),
                  Param(L"Shadow Inside", 1), Param(L"Shadow Distance", 6), Param(L"Shadow Angle", 400),
                  Param(L"Shadow Blur", 3), Param(L"Shadow Spread", -5)}));
       },
       [](const gfx::CompositeLayer& l) {
         EXPECT_TRUE(l.borderEnabled);
         EXPECT_TRUE(l.borderInset);
         EXPECT_FLOAT_EQ(l.borderThickness, 20.0f);
         EXPECT_FLOAT_EQ(l.borderRadius, 0.0f);
         EXPECT_FLOAT_EQ(l.borderFeather, 2.0f);
         EXPECT_FLOAT_EQ(l.borderOffset, 10.0f);  // as Offset 100
         EXPECT_FLOAT_EQ(l.borderOpacity, 1.0f);
         EXPECT_FLOAT_EQ(l.borderShadowOpacity, 0.0f);
         EXPECT_TRUE(l.borderShadowInside);
         EXPECT_FLOAT_EQ(l.borderShadowAngle, 400.0f);
         EXPECT_FLOAT_EQ(l.borderShadowSpread, -5.0f);
         EXPECT_EQ(l.borderColor, (std::array<float, 3>{1, 1, 1}));  // no Color parameter
       }},
      {"Border: later wins, disabled ignored",
       [](ProgramVideoLayerPlan& p) {
         p.clip.effects.push_back(MakeTestEffect(41, {Param(L"Thickness", 8), Param(L"Opacity", 100)}));
         p.clip.effects.push_back(
             MakeTestEffect(41, {Param(L"Thickness", 4), Param(L"Shadow", 1), Param(L"Shadow Opacity", 40)}));
         p.clip.effects.push_back(MakeTestEffect(41, {Param(L"Thickness", 99)}, false));
       },
       [](const gfx::CompositeLayer& l) {
         EXPECT_FLOAT_EQ(l.borderThickness, 4.0f);
         EXPECT_FLOAT_EQ(l.borderOpacity, 0.0f);
         EXPECT_FLOAT_EQ(l.borderShadowOpacity, 0.4f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramVideoLayerPlan layer = VideoLayer();
    c.setUp(layer);
    c.check(Build(layer, Frame(1920, 1080)));
  }
}

TEST(CompositeLayerAssemblyTest, BorderScalesFromCanvasToOutput) {
  ProgramVideoLayerPlan layer = VideoLayer();
  layer.clip.effects.push_back(
      MakeTestEffect(41, {Param(L"Thickness", 20), Param(L"Shadow Distance", 10), Param(L"Offset", -50)}));
  const gfx::CompositeLayer l = Build(layer, Frame(960, 540), 960, 540);
  EXPECT_FLOAT_EQ(l.borderThickness, 10.0f);
  EXPECT_FLOAT_EQ(l.borderShadowDistance, 5.0f);
  EXPECT_FLOAT_EQ(l.borderOffset, -2.5f);
}

TEST(CompositeLayerAssemblyTest, PlacementIsTheLayerPlacementAtClipTime) {
  ProgramVideoLayerPlan layer = VideoLayer();
  layer.clip.motion.positionX.SetKey(0, 100, zo::Interpolation::Linear);
  layer.clip.motion.positionX.SetKey(4 * kSecond, 500, zo::Interpolation::Linear);
  layer.clip.motion.rotation = zo::Curve{30, {}};
  // Program time 3 s is clip time 2 s; before the clip start clamps to 0.
  const gfx::CompositeLayer l = Build(layer, Frame(1920, 1080));
  const LayerPlacement p =
      PlaceVideoLayer(layer.clip.motion, layer.media, 1920, 1080, 1920, 1080, 1920, 1080, 2 * kSecond, false, true);
  EXPECT_FLOAT_EQ(l.position[0], p.x);
  EXPECT_FLOAT_EQ(l.position[0], 300.0f);
  EXPECT_FLOAT_EQ(l.rotation, 30.0f);
  const gfx::CompositeLayer early = Build(layer, Frame(1920, 1080), 1920, 1080, 0);
  EXPECT_FLOAT_EQ(early.position[0], 100.0f);
}

TEST(CompositeLayerAssemblyTest, DisplaySizeIsRestatedForThePixelSize) {
  ProgramVideoLayerPlan layer = VideoLayer();
  layer.graphic = true;
  media::VideoFrame frame = Frame(960, 540);
  frame.displayWidth = 1920;
  frame.displayHeight = 1080;
  const gfx::CompositeLayer l = Build(layer, frame);
  const LayerPlacement placed =
      PlaceVideoLayer(layer.clip.motion, layer.media, 1920, 1080, 1920, 1080, 1920, 1080, 2 * kSecond, true, false);
  const LayerPlacement restated = RestatePlacementForSurface(placed, 1920, 1080, 960, 540);
  EXPECT_FLOAT_EQ(l.anchor[0], restated.anchorX);
  EXPECT_FLOAT_EQ(l.scale[0], restated.scaleX);
  EXPECT_FLOAT_EQ(l.scale[0], 2.0f * placed.scaleX);
  EXPECT_EQ(l.sourceWidth, 960);
}

TEST(CompositeLayerAssemblyTest, LiftedLayerIsCarriedThroughTheOuterPlacement) {
  ProgramVideoLayerPlan layer = VideoLayer();
  layer.clip.motion.CenterIn(1280, 720);
  layer.outerClipId = 77;
  layer.outerCanvasWidth = 1280;
  layer.outerCanvasHeight = 720;
  layer.outerPlacement = LayerPlacement{960, 540, 640, 360, 0.5f, 0.5f, 90};
  // Output at half the canvas: k = 0.5 on both axes.
  const gfx::CompositeLayer l = BuildCompositeLayer(layer, Frame(1280, 720), 1920, 1080, 960, 540, 3 * kSecond,
                                                    nullptr, nullptr);
  const LayerPlacement p =
      PlaceVideoLayer(layer.clip.motion, layer.media, 1280, 720, 1280, 720, 1280, 720, 2 * kSecond, false, true);
  const float dx = (p.x - 640) * 0.5f * 0.5f;
  const float dy = (p.y - 360) * 0.5f * 0.5f;
  EXPECT_NEAR(l.position[0], 480 - dy, 1e-3);  // 90 degrees clockwise: (dx, dy) -> (-dy, dx)
  EXPECT_NEAR(l.position[1], 270 + dx, 1e-3);
  EXPECT_FLOAT_EQ(l.anchor[0], p.anchorX);
  EXPECT_FLOAT_EQ(l.scale[0], p.scaleX * 0.25f);
  EXPECT_FLOAT_EQ(l.rotation, 90.0f + p.rotation);
}

project::MediaTrackedTarget TrackedTarget(uint64_t id, float x, long long frames) {
  project::MediaTrackedTarget target;
  target.id = id;
  target.frameRate = zo::Rational{1, 1};
  target.frameCount = frames;
  auto samples = std::make_shared<std::vector<project::TrackedTargetSample>>();
  for (long long i = 0; i < frames; ++i) samples->push_back({x, 0.5f, 1, 0});
  target.samples = std::move(samples);
  return target;
}

TEST(CompositeLayerAssemblyTest, FollowFramesTheTrackedTarget) {
  FollowCameraStore::Instance().Clear();
  struct Case {
    double targetParam;
    long long sourceTime;
    bool framed;
    float anchorX;
  } cases[] = {
      {0, 2 * kSecond, true, 0.75f * 1920},    // id 0: the first target (x 0.9, zoom 2 caps at 0.75)
      {12, 2 * kSecond, true, 0.3f * 1920},    // the target with id 12
      {13, 2 * kSecond, false, 0},             // no target has id 13
      {0, 9 * kSecond, false, 0},              // beyond the analysed frames
      {0, -kSecond, false, 0},                 // before the tracked range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.targetParam);
    ProgramVideoLayerPlan layer = VideoLayer();
    layer.media.trackedTargets = {TrackedTarget(11, 0.9f, 5), TrackedTarget(12, 0.3f, 5)};
    layer.sourceTime = c.sourceTime;
    layer.clip.effects.push_back(MakeTestEffect(78, {Param(L"Target", c.targetParam), Param(L"Zoom", 200)}));
    const gfx::CompositeLayer plain = Build(VideoLayer(), Frame(1920, 1080));
    const gfx::CompositeLayer l = Build(layer, Frame(1920, 1080));
    if (c.framed) {
      EXPECT_NEAR(l.anchor[0], c.anchorX, 1e-2);
      EXPECT_NEAR(l.anchor[1], 540.0f, 1e-2);
      EXPECT_FLOAT_EQ(l.scale[0], plain.scale[0] * 2.0f);
    } else {
      EXPECT_EQ(l.anchor, plain.anchor);
      EXPECT_EQ(l.scale, plain.scale);
    }
  }
  // A target analysed on another file is not used.
  ProgramVideoLayerPlan layer = VideoLayer();
  layer.media.identityHigh = 1;
  layer.media.trackedTargets = {TrackedTarget(11, 0.9f, 5)};
  layer.media.trackedTargets[0].identityHigh = 2;
  layer.sourceTime = kSecond;
  layer.clip.effects.push_back(MakeTestEffect(78, {Param(L"Zoom", 200)}));
  EXPECT_EQ(Build(layer, Frame(1920, 1080)).scale, Build(VideoLayer(), Frame(1920, 1080)).scale);
}

TEST(CompositeLayerAssemblyTest, TitleWithoutAnimationKeepsItsPlacement) {
  ProgramVideoLayerPlan layer = VideoLayer();
  layer.title = true;
  const gfx::CompositeLayer l = Build(layer, Frame(1920, 1080));
  const LayerPlacement p =
      PlaceVideoLayer(layer.clip.motion, layer.media, 1920, 1080, 1920, 1080, 1920, 1080, 2 * kSecond, true, false);
  EXPECT_FLOAT_EQ(l.position[0], p.x);
  EXPECT_FLOAT_EQ(l.position[1], p.y);
  EXPECT_FLOAT_EQ(l.scale[0], p.scaleX);
  EXPECT_FLOAT_EQ(l.opacity, 1.0f);
}

class RecordingEffects : public LayerEffectBuilder {
 public:
  std::vector<gfx::CompositeEffect> BuildLayerEffects(const LayerEffectInputs& inputs) override {
    last = inputs;
    gfx::CompositeEffect e;
    e.kind = 7;
    return {e};
  }
  gfx::CompositeEffect BuildBackdropEffect(const project::BackdropInstance&, long long clipTime,
                                           long long generatorTime, uint64_t clipId) override {
    backdropTimes = {clipTime, generatorTime};
    backdropClip = clipId;
    gfx::CompositeEffect e;
    e.kind = 14;
    return e;
  }
  gfx::CompositeEffect BuildParticleEffect(const project::ParticleInstance&, long long, long long) override {
    gfx::CompositeEffect e;
    e.kind = 15;
    return e;
  }
  gfx::CompositeEffect BuildLookEffect(const project::Effect&, long long) override { return {}; }

  LayerEffectInputs last;
  std::pair<long long, long long> backdropTimes{-1, -1};
  uint64_t backdropClip = 0;
};

TEST(CompositeLayerAssemblyTest, EffectStackComesFromTheBuilderWithGeneratorFirst) {
  RecordingEffects effects;
  ProgramVideoLayerPlan layer = VideoLayer();
  layer.backdrop = true;
  layer.sourceTime = 42;
  layer.effectPreviewFlags.hiddenEffectId = 17;
  const gfx::CompositeLayer l = Build(layer, Frame(640, 360), 1920, 1080, 3 * kSecond, &effects);
  ASSERT_EQ(l.effects.size(), 2u);
  EXPECT_EQ(l.effects[0].kind, 14u);
  EXPECT_EQ(l.effects[1].kind, 7u);
  EXPECT_EQ(effects.last.pictureWidth, 640);
  EXPECT_EQ(effects.last.pictureHeight, 360);
  EXPECT_EQ(effects.last.sourceTime, 42);
  EXPECT_EQ(effects.last.clipTime, 2 * kSecond);
  EXPECT_EQ(effects.last.programTime, 3 * kSecond);
  EXPECT_EQ(effects.last.previewFlags->hiddenEffectId, 17u);
  // No source range: the generator runs on clip time.
  EXPECT_EQ(effects.backdropTimes, (std::pair<long long, long long>{2 * kSecond, 2 * kSecond}));
  EXPECT_EQ(effects.backdropClip, 9u);

  EXPECT_TRUE(LayerNeedsEffectBuilder(layer, nullptr));
  ProgramVideoLayerPlan plain = VideoLayer();
  plain.clip.effects.push_back(MakeTestEffect(41, {}));
  plain.clip.effects.push_back(MakeTestEffect(78, {}));
  plain.clip.effects.push_back(MakeTestEffect(7, {}, false));
  EXPECT_FALSE(LayerNeedsEffectBuilder(plain, nullptr));
  plain.clip.effects.push_back(MakeTestEffect(7, {}));
  EXPECT_TRUE(LayerNeedsEffectBuilder(plain, nullptr));
}

TEST(CompositeRequestStartTest, FilledFromThePlan) {
  ProgramFramePlan plan;
  plan.time = 123456789;
  plan.renderWidth = 960;
  plan.renderHeight = 540;
  plan.outputWidth = 1920;
  plan.outputHeight = 1080;
  plan.transparentBackground = true;
  plan.outputTransfer = project::ColorTransfer::Pq;
  plan.outputPrimaries = project::ColorPrimaries::Bt2020;
  plan.blendSpace = project::BlendSpace::Gamma;
  plan.surfaceBitDepth = 16;
  plan.maximumRenderQuality = true;
  const gfx::CompositeRequest r = StartCompositeRequest(plan);
  EXPECT_EQ(r.width, 960);
  EXPECT_EQ(r.height, 540);
  EXPECT_TRUE(r.transparentBackground);
  EXPECT_EQ(r.outputTransfer, gfx::CompositeTransfer::kPq);
  EXPECT_EQ(r.outputPrimaries, gfx::CompositePrimaries::kBt2020);
  EXPECT_EQ(r.blendSpace, gfx::CompositeBlendSpace::kGamma);
  EXPECT_EQ(r.outputBitDepth, 16);
  EXPECT_TRUE(r.highQualityScaling);
  EXPECT_EQ(r.ditherSeed, CompositeFramePhase(plan.time));

  // The phase depends only on the time and stays in [0, 1).
  const uint64_t x = 123456789ull * 0x9E3779B97F4A7C15ull;
  const uint64_t h = (x ^ (x >> 29)) * 0xBF58476D1CE4E5B9ull;
  EXPECT_EQ(CompositeFramePhase(123456789), static_cast<float>(((h >> 32) ^ h) & 0xFFFF) / 65536.0f);
  for (long long t : {0LL, -1LL, 1LL << 62, kSecond}) {
    const float phase = CompositeFramePhase(t);
    EXPECT_GE(phase, 0.0f);
    EXPECT_LT(phase, 1.0f);
  }
  EXPECT_EQ(CompositeFramePhase(0), 0.0f);
  EXPECT_NE(CompositeFramePhase(kSecond), CompositeFramePhase(kSecond + 1));

  plan.blendSpace = project::BlendSpace::Linear;
  plan.maximumRenderQuality = false;
  const gfx::CompositeRequest linear = StartCompositeRequest(plan);
  EXPECT_EQ(linear.blendSpace, gfx::CompositeBlendSpace::kLinear);
  EXPECT_FALSE(linear.highQualityScaling);
}

TEST(CompositeRequestStartTest, OutputTreatmentsCarryTheirBoundary) {
  ProgramFramePlan plan;
  EXPECT_FALSE(PlanWantsOutputTreatments(plan));
  plan.sdrConform = true;
  plan.sdrBrightness = 0.3f;
  plan.toneMapKnee = 0.7f;
  EXPECT_TRUE(PlanWantsOutputTreatments(plan));
  gfx::CompositeRequest request;
  request.layers.resize(2);
  CopyOutputTreatments(plan, std::nullopt, request);
  EXPECT_EQ(request.outputEffectBoundary, 2u);
  EXPECT_TRUE(request.sdrConformEnabled);
  EXPECT_FLOAT_EQ(request.sdrConformBrightness, 0.3f);
  EXPECT_FLOAT_EQ(request.toneMapKnee, 0.7f);
  EXPECT_FALSE(request.toneMapEnabled);
  EXPECT_FALSE(request.outputLookEnabled);
}

TEST(ChooseMaskRasterSizeTest, ObjectMasksDrawAtThreeTimesTheirScores) {
  auto object = [](int32_t w, int32_t h) {
    project::MaskContour contour;
    contour.shape = project::MaskShape::Object;
    contour.scoreWidth = w;
    contour.scoreHeight = h;
    contour.scores.assign(static_cast<std::size_t>(w * h), 255);
    return contour;
  };
  project::MaskContour rectangle;
  rectangle.shape = project::MaskShape::Rectangle;
  project::MaskContour blurred = object(40, 30);
  blurred.blur = zo::Curve{2, {}};
  project::MaskContour disabledRectangle = rectangle;
  disabledRectangle.enabled = false;
  project::MaskContour noScores = object(40, 30);
  noScores.scores.clear();
  struct Case {
    const char* name;
    std::vector<project::MaskContour> contours;
    int32_t w, h;
  } cases[] = {
      {"no contours", {}, 1920, 1080},
      {"4 x 4 scores", {object(4, 4)}, 16, 16},
      {"40 x 30 scores", {object(40, 30)}, 120, 120},
      {"capped by the picture", {object(400, 30)}, 1200, 1080},
      {"with a rectangle", {object(40, 30), rectangle}, 1920, 1080},
      {"disabled rectangle ignored", {object(40, 30), disabledRectangle}, 120, 120},
      {"blurred object", {blurred}, 1920, 1080},
      {"object without scores", {noScores}, 1920, 1080},
  };
  for (const Case& c : cases) {
    project::Mask mask;
    mask.contours = c.contours;
    int32_t w = -1, h = -1;
    ChooseMaskRasterSize(mask, 1920, 1080, w, h);
    EXPECT_EQ(w, c.w) << c.name;
    EXPECT_EQ(h, c.h) << c.name;
  }
}

}  // namespace
}  // namespace rmt::engine
