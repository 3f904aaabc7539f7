#pragma once
// Where a layer's picture lands in the output frame, and the pure geometry
// around it: placing a clip's picture from its motion and media, chaining a
// nested sequence's placement, choosing raster and conversion sizes, turning
// a whole request by quarter turns and restating titles for another frame
// size. Stateless; safe on any thread.

#include <cstdint>

namespace rmt::project {
struct MediaItem;
struct Motion;
struct TitleText;
}  // namespace rmt::project

namespace rmt::gfx {
struct CompositeRequest;
}

namespace rmt::engine {

struct ProgramVideoLayerPlan;

/// Source pixel (u, v) lands at (x, y) + R((u - anchorX) * scaleX,
/// (v - anchorY) * scaleY), R turning clockwise by `rotation` degrees.
struct LayerPlacement {
  float x = 0.0f;
  float y = 0.0f;
  float anchorX = 0.0f;
  float anchorY = 0.0f;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  float rotation = 0.0f;

  bool operator==(const LayerPlacement&) const = default;
};

struct PixelSize {
  int32_t width = 0;
  int32_t height = 0;

  bool operator==(const PixelSize&) const = default;
};

/// `generatedAtOutput`: the picture was made at output resolution (titles,
/// graphics, plates); `useMediaGeometry`: the media's pixel aspect, rotation
/// and optimized-media size apply.
LayerPlacement PlaceVideoLayer(const project::Motion& motion, const project::MediaItem& media, int32_t sourceWidth,
                               int32_t sourceHeight, int32_t canvasWidth, int32_t canvasHeight, int32_t outputWidth,
                               int32_t outputHeight, long long localTime, bool generatedAtOutput,
                               bool useMediaGeometry);

/// The inner placement restated through the outer one (a nested sequence's
/// layer placed by the nested clip).
LayerPlacement ComposeLayerPlacement(const LayerPlacement& outer, const LayerPlacement& inner);

/// The raster edge ladder of vector images: 1 below 2, else the first rung at
/// least `edge`, 8192 above the ladder.
int32_t SnapVectorEdge(int32_t edge);

/// The size a vector image is rasterised at for its placement.
PixelSize VectorRasterTarget(const project::Motion& motion, const project::MediaItem& media, int32_t canvasWidth,
                             int32_t canvasHeight, int32_t outputWidth, int32_t outputHeight, long long localTime);

/// The reduced size a decoded picture is converted to when it is shown
/// small; (0, 0) for no target.
PixelSize LayerConversionTarget(const project::Motion& motion, const project::MediaItem& media, int32_t sourceWidth,
                                int32_t sourceHeight, int32_t canvasWidth, int32_t canvasHeight,
                                int32_t outputWidth, int32_t outputHeight, long long localTime,
                                bool generatedAtOutput, bool useMediaGeometry);

/// The placement that covers the same output area when the layer's picture
/// of old size is replaced by one of new size.
LayerPlacement RestatePlacementForSurface(LayerPlacement placement, int32_t oldWidth, int32_t oldHeight,
                                          int32_t newWidth, int32_t newHeight);

/// Turns the request clockwise by 90, 180 or 270 degrees (other values do
/// nothing; negative ones count from 360).
void ApplyProgramOutputRotation(gfx::CompositeRequest& request, int32_t degrees);

/// A copy of `title` with its geometry restated from one frame size to
/// another.
project::TitleText ScaleTitleForOutput(const project::TitleText& title, int32_t fromWidth, int32_t fromHeight,
                                       int32_t toWidth, int32_t toHeight);

struct GeneratedRaster {
  PixelSize raster;
  PixelSize layout;
  PixelSize nestedCanvas;
};
/// The raster size of a generated layer (title, graphic, plate); a layer
/// lifted out of a nested sequence is drawn at its canvas size times a zoom
/// step.
GeneratedRaster GeneratedRasterFor(const ProgramVideoLayerPlan& layer, int32_t canvasWidth, int32_t canvasHeight,
                                   int32_t outputWidth, int32_t outputHeight);

}  // namespace rmt::engine
