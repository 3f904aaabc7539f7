#include "reelmint/project/graphic_scene_time.h"

#include <gtest/gtest.h>

#include "reelmint/project/clip.h"
#include "reelmint/project/display_geometry.h"
#include "reelmint/project/graphic_definition.h"
#include "reelmint/project/graphic_instance.h"
#include "reelmint/project/media_item.h"

namespace rmt::project {
namespace {

Clip GraphicClip(long long start, long long duration, long long syncOffset = 0) {
  Clip clip;
  clip.kind = ClipKind::Graphic;
  clip.timelineStart = start;
  clip.timelineDuration = duration;
  clip.sourceOut = duration;
  clip.graphic.syncOffset = syncOffset;
  return clip;
}

GraphicParameterOverride Override(const char* id, double number, bool toggle) {
  GraphicParameterOverride o;
  o.parameterId = id;
  o.value.number = zo::Curve{number, {}};
  o.value.toggle = toggle;
  return o;
}

TEST(GraphicSceneTimeTest, PresetsHoldInsideTheirLengthAndImportsLoopAtTheirSpeed) {
  GraphicDefinition preset;
  preset.presetId = "lower-third";
  preset.defaultDuration = 100;
  EXPECT_EQ(GraphicSceneTime(GraphicClip(0, 1000), preset, 40), 40);
  EXPECT_EQ(GraphicSceneTime(GraphicClip(0, 1000), preset, 500), 99);  // held on the last tick
  EXPECT_EQ(GraphicSceneTime(GraphicClip(0, 1000, 10), preset, 40), 50);
  EXPECT_FALSE(LottieLoopEnabled(preset, GraphicInstance{}));

  GraphicDefinition imported;
  imported.presetId = "lottie.abc";
  imported.defaultDuration = 100;
  Clip clip = GraphicClip(0, 1000);
  EXPECT_TRUE(LottieLoopEnabled(imported, clip.graphic));
  EXPECT_EQ(GraphicSceneTime(clip, imported, 250), 50);  // loops, not clamped
  clip.graphic.overrides.push_back(Override("speed", 2.0, false));
  EXPECT_EQ(GraphicSceneTime(clip, imported, 30), 60);
  clip.graphic.overrides.push_back(Override("loop", 0, false));
  EXPECT_FALSE(LottieLoopEnabled(imported, clip.graphic));
  EXPECT_EQ(GraphicSceneTime(clip, imported, 80), 99);
  Clip slow = GraphicClip(0, 1000);
  slow.graphic.overrides.push_back(Override("speed", -3.0, true));  // not above 0: speed 1
  EXPECT_EQ(GraphicSceneTime(slow, imported, 30), 30);
}

TEST(DisplayGeometryTest, AspectAndQuarterTurns) {
  MediaItem media;
  media.pixelAspect = {2, 1};
  DisplayGeometry g = DisplayGeometryFor(media, 720, 576);
  EXPECT_EQ(g.width, 1440);
  EXPECT_EQ(g.height, 576);
  media.interpretation.pixelAspect = {20, 1};
  EXPECT_DOUBLE_EQ(DisplayGeometryFor(media, 10, 10).pixelAspect, 10.0);
  media.interpretation.pixelAspect = {0, 1};
  media.pixelAspect = {1, 0};
  media.rotationDegrees = 270;
  g = DisplayGeometryFor(media, 1920, 1080);
  EXPECT_TRUE(g.quarterTurn);
  EXPECT_EQ(g.width, 1080);
  EXPECT_EQ(g.height, 1920);
}

}  // namespace
}  // namespace rmt::project
