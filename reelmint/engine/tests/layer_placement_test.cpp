#include "reelmint/engine/layer_placement.h"

#include <gtest/gtest.h>

#include "reelmint/engine/program_frame_plan.h"
#include "reelmint/gfx/composite_request.h"
#include "reelmint/project/media_item.h"
#include "reelmint/project/motion.h"
#include "reelmint/project/title_text.h"

namespace rmt::engine {
namespace {

using project::MediaItem;
using project::Motion;

Motion CenteredMotion(double w, double h, double scale = 100) {
  Motion motion;
  motion.CenterIn(w, h);
  motion.scale = zo::Curve{scale, {}};
  return motion;
}

MediaItem Media(int w, int h) {
  MediaItem media;
  media.width = w;
  media.height = h;
  return media;
}

TEST(LayerPlacementTest, DefaultMotionCentresAnySourceAndOptimizedMediaKeepsItsRectangle) {
  const Motion motion = CenteredMotion(3840, 2160);
  MediaItem media = Media(3840, 2160);
  media.optimizedState = project::OptimizedMediaState::Ready;
  media.optimizedPath = "/cache/proxy.mov";
  const LayerPlacement full = PlaceVideoLayer(motion, media, 3840, 2160, 3840, 2160, 3840, 2160, 0, false, true);
  const LayerPlacement proxy = PlaceVideoLayer(motion, media, 1280, 720, 3840, 2160, 3840, 2160, 0, false, true);
  EXPECT_FLOAT_EQ(proxy.anchorX, 640);
  EXPECT_FLOAT_EQ(proxy.anchorY, 360);
  EXPECT_FLOAT_EQ(proxy.x, full.x);
  EXPECT_FLOAT_EQ(proxy.scaleX * 1280, full.scaleX * 3840);
  EXPECT_FLOAT_EQ(proxy.scaleY * 720, full.scaleY * 2160);
}

TEST(LayerPlacementTest, PixelAspectRotationAndGeneratedLayers) {
  Motion fit = CenteredMotion(1440, 576);
  fit.scaleMode = project::ScaleMode::AspectFit;
  MediaItem pal = Media(720, 576);
  pal.pixelAspect = {2, 1};
  LayerPlacement p = PlaceVideoLayer(fit, pal, 720, 576, 1440, 576, 1440, 576, 0, false, true);
  EXPECT_FLOAT_EQ(p.scaleX, 2.0f);  // 720 x 576 shown as 1440 x 576
  EXPECT_FLOAT_EQ(p.scaleY, 1.0f);
  struct AspectRow {
    zo::Rational aspect;
    float scaleX;
  };
  for (const AspectRow& row : {AspectRow{{0, 1}, 1.0f}, AspectRow{{1, 0}, 1.0f}, AspectRow{{20, 1}, 10.0f}}) {
    pal.pixelAspect = row.aspect;
    Motion none = CenteredMotion(720, 576);
    EXPECT_FLOAT_EQ(PlaceVideoLayer(none, pal, 720, 576, 720, 576, 720, 576, 0, false, true).scaleX, row.scaleX);
  }

  Motion fitWide = CenteredMotion(1920, 1080);
  fitWide.scaleMode = project::ScaleMode::AspectFit;
  fitWide.scale = zo::Curve{50, {}};
  MediaItem portrait = Media(1920, 1080);
  portrait.rotationDegrees = 90;  // shows as 1080 x 1920
  p = PlaceVideoLayer(fitWide, portrait, 1920, 1080, 1920, 1080, 1920, 1080, 0, false, true);
  EXPECT_FLOAT_EQ(p.rotation, 90);
  EXPECT_NEAR(p.scaleX, 1080.0 / 1920.0 * 0.5, 1e-6);  // the vertical fit and "scale"
  EXPECT_NEAR(p.scaleY, 1080.0 / 1920.0 * 0.5, 1e-6);

  Motion moved = CenteredMotion(1920, 1080, 50);
  moved.positionX = zo::Curve{100, {}};
  const LayerPlacement generated = PlaceVideoLayer(moved, Media(0, 0), 960, 540, 1920, 1080, 960, 540, 0, true, false);
  EXPECT_FLOAT_EQ(generated.x, 50);         // canvas-to-output factor on position
  EXPECT_FLOAT_EQ(generated.anchorX, 480);  // anchor in output pixels
  EXPECT_FLOAT_EQ(generated.scaleX, 0.5f);  // but not on scale
}

TEST(LayerPlacementTest, ComposeChainsOuterThroughInner) {
  const LayerPlacement outer{100, 50, 0, 0, 0.5f, 0.5f, 0};
  const LayerPlacement inner{200, 100, 10, 20, 2, 2, 30};
  const LayerPlacement c = ComposeLayerPlacement(outer, inner);
  EXPECT_FLOAT_EQ(c.x, 200);
  EXPECT_FLOAT_EQ(c.y, 100);
  EXPECT_FLOAT_EQ(c.anchorX, 10);
  EXPECT_FLOAT_EQ(c.scaleX, 1);
  EXPECT_FLOAT_EQ(c.rotation, 30);
}

TEST(LayerPlacementTest, VectorAndConversionSizes) {
  for (auto [edge, snapped] : {std::pair{0, 1}, {1, 1}, {2, 32}, {33, 64}, {3201, 3840}, {7681, 8192}, {20000, 8192}}) {
    EXPECT_EQ(SnapVectorEdge(edge), snapped) << edge;
  }
  Motion big = CenteredMotion(1920, 1080, 350);
  EXPECT_EQ(VectorRasterTarget(big, Media(100, 50), 1920, 1080, 1920, 1080, 0), (PixelSize{384, 192}));

  for (auto [scale, w, h] : {std::tuple{30.0, 720, 404}, {80.0, 1920, 1080}}) {
    Motion small = CenteredMotion(1920, 1080, scale);
    EXPECT_EQ(LayerConversionTarget(small, Media(1920, 1080), 1920, 1080, 1920, 1080, 1920, 1080, 0, false, true),
              (PixelSize{w, h}))
        << scale;
  }
  Motion tiny = CenteredMotion(1920, 1080, 10);
  EXPECT_EQ(LayerConversionTarget(tiny, Media(2, 2), 2, 2, 1920, 1080, 1920, 1080, 0, false, true), (PixelSize{2, 2}));
  EXPECT_EQ(LayerConversionTarget(tiny, Media(0, 0), 0, 5, 1920, 1080, 1920, 1080, 0, false, true), (PixelSize{}));

  const LayerPlacement p{10, 20, 30, 40, 2, 3, 5};
  EXPECT_EQ(RestatePlacementForSurface(p, 100, 100, 100, 100), p);
  EXPECT_EQ(RestatePlacementForSurface(p, 0, 100, 50, 50), p);
  const LayerPlacement half = RestatePlacementForSurface(p, 100, 100, 50, 50);
  EXPECT_FLOAT_EQ(half.anchorX, 15);
  EXPECT_FLOAT_EQ(half.scaleY, 6);
}

TEST(LayerPlacementTest, OutputRotationTurnsTheRequest) {
  gfx::CompositeRequest request;
  request.width = 1920;
  request.height = 1080;
  request.layers.resize(1);
  request.layers[0].position = {960, 540};
  gfx::CompositeRequest same = request;
  ApplyProgramOutputRotation(same, 45);
  ApplyProgramOutputRotation(same, 360);
  EXPECT_EQ(same.width, 1920);
  EXPECT_FLOAT_EQ(same.layers[0].rotation, 0);

  ApplyProgramOutputRotation(request, -90);  // acts as 270
  EXPECT_EQ(request.width, 1080);
  EXPECT_EQ(request.height, 1920);
  EXPECT_FLOAT_EQ(request.layers[0].position[0], 540);
  EXPECT_FLOAT_EQ(request.layers[0].position[1], 960);
  EXPECT_FLOAT_EQ(request.layers[0].rotation, 270);

  gfx::CompositeRequest offCentre;
  offCentre.width = 200;
  offCentre.height = 100;
  offCentre.layers.resize(1);
  offCentre.layers[0].position = {150, 50};  // 50 right of the centre
  ApplyProgramOutputRotation(offCentre, 90);
  EXPECT_FLOAT_EQ(offCentre.layers[0].position[0], 50);  // now 50 below the new centre
  EXPECT_FLOAT_EQ(offCentre.layers[0].position[1], 150);
}

TEST(LayerPlacementTest, TitlesAndGeneratedRasters) {
  project::TitleText title;
  title.boxX = 100;
  title.boxWidth = 800;
  title.boxHeight = 300;
  title.paddingLeft = 24;
  title.fontSize = 72;
  title.lineHeight = 1.3;
  const project::TitleText scaled = ScaleTitleForOutput(title, 1920, 1080, 960, 1080);
  EXPECT_DOUBLE_EQ(scaled.boxX, 50);
  EXPECT_DOUBLE_EQ(scaled.boxWidth, 400);
  EXPECT_DOUBLE_EQ(scaled.paddingLeft, 12);
  EXPECT_DOUBLE_EQ(scaled.fontSize, 36);
  EXPECT_DOUBLE_EQ(scaled.boxHeight, 300);
  EXPECT_DOUBLE_EQ(scaled.lineHeight, 1.3);

  ProgramVideoLayerPlan lifted;
  lifted.outerClipId = 7;
  lifted.outerCanvasWidth = 1920;
  lifted.outerCanvasHeight = 1080;
  lifted.outerPlacement.scaleX = lifted.outerPlacement.scaleY = 0.3f;
  EXPECT_EQ(GeneratedRasterFor(lifted, 1920, 1080, 1920, 1080).raster, (PixelSize{720, 405}));
  lifted.outerPlacement.scaleX = lifted.outerPlacement.scaleY = 5.0f;
  EXPECT_EQ(GeneratedRasterFor(lifted, 1920, 1080, 1920, 1080).raster, (PixelSize{7680, 4320}));
  lifted.outerCanvasWidth = lifted.outerCanvasHeight = 4096;
  const GeneratedRaster square = GeneratedRasterFor(lifted, 1920, 1080, 1920, 1080);
  EXPECT_EQ(square.raster, (PixelSize{8192, 8192}));
  EXPECT_EQ(square.nestedCanvas, (PixelSize{4096, 4096}));
  ProgramVideoLayerPlan plain;
  const GeneratedRaster own = GeneratedRasterFor(plain, 1920, 1080, 960, 540);
  EXPECT_EQ(own.raster, (PixelSize{960, 540}));
  EXPECT_EQ(own.layout, (PixelSize{1920, 1080}));
  EXPECT_EQ(own.nestedCanvas, (PixelSize{}));
}

}  // namespace
}  // namespace rmt::engine
