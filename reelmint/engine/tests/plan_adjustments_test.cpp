#include "reelmint/engine/plan_adjustments.h"

#include <gtest/gtest.h>

#include "reelmint/engine/live_overlays.h"
#include "reelmint/media/video_frame.h"
#include "reelmint/project/graphic_definition.h"

namespace rmt::engine {
namespace {

ProgramVideoLayerPlan Video(uint64_t clipId, int32_t w = 1920, int32_t h = 1080) {
  ProgramVideoLayerPlan layer;
  layer.clip.id = clipId;
  layer.clip.motion.CenterIn(w, h);
  layer.media.width = w;
  layer.media.height = h;
  return layer;
}

ProgramFramePlan Plan(std::vector<ProgramVideoLayerPlan> layers, int32_t w = 1920, int32_t h = 1080) {
  ProgramFramePlan plan;
  plan.outputWidth = plan.renderWidth = w;
  plan.outputHeight = plan.renderHeight = h;
  plan.layers = std::move(layers);
  return plan;
}

ProgramVideoLayerPlan Title(uint64_t clipId) {
  ProgramVideoLayerPlan layer;
  layer.clip.id = clipId;
  layer.title = true;
  layer.role = ProgramLayerRole::Overlay;
  return layer;
}

TEST(PlanAdjustmentsTest, OutputDivisor) {
  struct Case {
    int divisor;
    int32_t width, height;
  };
  for (const Case& c : {Case{0, 1920, 1080}, Case{1, 1920, 1080}, Case{3, 640, 360}, Case{4000, 1, 1}}) {
    ProgramFramePlan plan = Plan({Video(1)});
    ApplyProgramFrameOutputDivisor(plan, c.divisor);
    EXPECT_EQ(plan.renderWidth, c.width) << c.divisor;
    EXPECT_EQ(plan.renderHeight, c.height) << c.divisor;
  }
}

TEST(PlanAdjustmentsTest, NestedPlansAreCopiedBeforeTheyChange) {
  auto shared = std::make_shared<const ProgramFramePlan>(Plan({Video(2)}));
  ProgramVideoLayerPlan nestedLayer;
  nestedLayer.nestedPlan = shared;
  ProgramFramePlan a = Plan({nestedLayer});
  ProgramFramePlan b = Plan({nestedLayer});

  SetProgramFrameBlending(a, true);
  ApplyProgramFrameOutputDivisor(a, 2);
  SetProgramMaximumRenderQuality(a, true);
  EXPECT_TRUE(a.frameBlending);
  EXPECT_TRUE(a.layers[0].nestedPlan->frameBlending);
  EXPECT_TRUE(a.layers[0].nestedPlan->maximumRenderQuality);
  EXPECT_EQ(a.layers[0].nestedPlan->renderWidth, 960);
  EXPECT_EQ(a.frameClass, ProgramFrameClass::Composite);
  EXPECT_FALSE(shared->frameBlending);
  EXPECT_FALSE(shared->maximumRenderQuality);
  EXPECT_EQ(shared->renderWidth, 1920);
  EXPECT_EQ(b.layers[0].nestedPlan, shared);

  // Stripping overlays copies too: the other plan still shows the title.
  auto withTitle = std::make_shared<const ProgramFramePlan>(Plan({Video(2), Title(3)}));
  nestedLayer.nestedPlan = withTitle;
  ProgramFramePlan stripped = Plan({nestedLayer, Title(4)});
  StripProgramOverlayLayers(stripped);
  ASSERT_EQ(stripped.layers.size(), 1u);
  EXPECT_EQ(stripped.layers[0].nestedPlan->layers.size(), 1u);
  EXPECT_EQ(withTitle->layers.size(), 2u);
}

TEST(PlanAdjustmentsTest, AuditionedLookFollowsItsClipsElseTheTopClip) {
  ProgramVideoLayerPlan solid = Video(9);
  solid.solid = true;
  ProgramVideoLayerPlan slate = Video(8);
  slate.issue.emplace();
  ProgramFramePlan plan = Plan({Video(7), Video(5), solid, slate});
  plan.previewLook.emplace();
  plan.previewLookTargets = {7};
  ResolvePreviewLookTargets(plan);
  EXPECT_EQ(plan.previewLookTargets, (std::vector<uint64_t>{7})) << "clip 7 is still in the frame";

  plan.layers.erase(plan.layers.begin());
  ResolvePreviewLookTargets(plan);
  EXPECT_EQ(plan.previewLookTargets, (std::vector<uint64_t>{5}))
      << "topmost clip, skipping the solid and slate";

  ProgramFramePlan empty = Plan({});
  empty.previewLook.emplace();
  empty.previewLookTargets = {1};
  ResolvePreviewLookTargets(empty);
  EXPECT_TRUE(empty.previewLookTargets.empty());
}

TEST(PlanAdjustmentsTest, PreviewTitleAnimation) {
  ProgramFramePlan plan = Plan({Video(1), Title(2)});
  plan.previewTitleAnimation.emplace();
  plan.previewTitleAnimation->enabled = true;
  plan.previewTitleClipId = 3;
  EXPECT_FALSE(ApplyPreviewTitleAnimation(plan)) << "clip 3 is not in the frame";
  EXPECT_FALSE(plan.layers[1].clip.title.animation.enabled);
  plan.previewTitleClipId = 2;
  EXPECT_TRUE(ApplyPreviewTitleAnimation(plan));
  EXPECT_TRUE(plan.layers[1].clip.title.animation.enabled);
}

TEST(PlanAdjustmentsTest, DirectPresentation) {
  media::VideoFrame frame;
  frame.storage = 1;
  int surface = 0;
  frame.nativeSurface = &surface;
  struct Case {
    const char* name;
    int32_t frameW, frameH;
    bool allowLarger;
    uint32_t bitDepth;
    int32_t rotation;
    bool expected;
  };
  const Case cases[] = {
      {"same size", 1920, 1080, false, 8, 0, true},
      {"larger, not allowed", 3840, 2160, false, 8, 0, false},
      {"larger, allowed", 3840, 2160, true, 8, 0, true},
      {"other aspect", 3840, 1600, true, 8, 0, false},
      {"10-bit surface", 1920, 1080, false, 10, 0, false},
      {"rotated 90", 1920, 1080, false, 8, 90, false},
      {"rotated 360", 1920, 1080, false, 8, 360, true},
  };
  for (const Case& c : cases) {
    ProgramFramePlan plan = Plan({Video(1)});
    plan.surfaceBitDepth = c.bitDepth;
    plan.outputRotationDegrees = c.rotation;
    frame.width = c.frameW;
    frame.height = c.frameH;
    EXPECT_EQ(CanPresentPlayerSurfaceDirectly(plan, frame, c.allowLarger), c.expected) << c.name;
  }
  frame.width = 1920;
  frame.height = 1080;
  frame.storage = 0;
  EXPECT_FALSE(CanPresentPlayerSurfaceDirectly(Plan({Video(1)}), frame, false)) << "CPU pixels";
  frame.storage = 1;
  EXPECT_FALSE(CanPresentPlayerSurfaceDirectly(Plan({Video(1), Title(2)}), frame, false)) << "two layers";
}

TEST(PlanAdjustmentsTest, ClipIdsAndGraphicDefinitions) {
  auto transition = std::make_shared<ProgramSmartTransitionPlan>();
  transition->outgoing = std::make_shared<const ProgramFramePlan>(Plan({Video(11)}));
  transition->incoming = std::make_shared<const ProgramFramePlan>(Plan({Video(12)}));
  ProgramVideoLayerPlan smart;
  smart.smartTransition = transition;
  ProgramVideoLayerPlan nested = Video(20);
  nested.nestedPlan = std::make_shared<const ProgramFramePlan>(Plan({Video(21), Video(0)}));
  std::unordered_set<uint64_t> ids{99};
  CollectProgramPlanClipIds(Plan({smart, nested}), ids);
  EXPECT_EQ(ids, (std::unordered_set<uint64_t>{99, 11, 12, 20, 21}));

  ProgramFramePlan plan;
  project::GraphicDefinition a;
  a.id = 4;
  project::GraphicDefinition b;
  b.id = 6;
  plan.graphicDefinitions = project::CowPtr<project::Project::GraphicDefinitionList>({a, b});
  ASSERT_NE(GraphicDefinitionFor(plan, 6), nullptr);
  EXPECT_EQ(GraphicDefinitionFor(plan, 6)->id, 6u);
  EXPECT_EQ(GraphicDefinitionFor(plan, 5), nullptr);
}

TEST(LiveOverlaysTest, SplittingAPlanIntoRemainderAndOverlays) {
  ProgramVideoLayerPlan halfOpacity = Video(1);
  halfOpacity.clip.opacity.constant = 50;
  ProgramVideoLayerPlan a = Video(1);
  ProgramVideoLayerPlan b = Video(5);
  b.clip.opacity.constant = 50;
  struct Case {
    const char* name;
    ProgramFramePlan plan;
    bool ignores;
    bool above;
  };
  const Case cases[] = {
      {"composited video under a title", Plan({a, b, Title(2)}), false, true},
      {"title below a video", Plan({Title(2), a, b}), false, false},
      {"only titles", Plan({Title(2), Title(3)}), true, true},
      {"plain video and a title", Plan({Video(1), Title(2)}), true, true},
      {"one faded video", Plan({halfOpacity}), true, true},
      {"no layers", Plan({}), false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RemainderIgnoresTimelinePreview(c.plan), c.ignores) << c.name;
    EXPECT_EQ(OverlaysSitAboveRemainder(c.plan), c.above) << c.name;
  }
}

TEST(LiveOverlaysTest, MergeKeepsThePreviewUnderTheLiveOverlays) {
  ProgramFramePlan live = Plan({Video(1), Title(2), Video(3), Title(4)}, 1280, 720);
  live.time = 77;
  ProgramVideoLayerPlan previewLayer = Video(500, 640, 360);
  previewLayer.role = ProgramLayerRole::Overlay;
  ProgramFramePlan remainder = Plan({previewLayer}, 640, 360);
  MergeLiveOverlaysOntoRemainder(remainder, live);
  ASSERT_EQ(remainder.layers.size(), 3u);
  EXPECT_EQ(remainder.layers[0].clip.id, 500u);
  EXPECT_EQ(remainder.layers[0].role, ProgramLayerRole::Base);
  EXPECT_EQ(remainder.layers[0].clip.motion.scaleMode, project::ScaleMode::Stretch);
  EXPECT_EQ(remainder.layers[1].clip.id, 2u);
  EXPECT_EQ(remainder.layers[2].clip.id, 4u);
  EXPECT_EQ(remainder.outputWidth, 1280);
  EXPECT_EQ(remainder.time, 77);

  ProgramFramePlan empty;
  MergeLiveOverlaysOntoRemainder(empty, live);
  EXPECT_EQ(empty.layers.size(), 4u);
}

}  // namespace
}  // namespace rmt::engine
