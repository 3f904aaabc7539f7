#include "reelmint/engine/layer_placement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "reelmint/engine/program_frame_plan.h"
#include "reelmint/gfx/composite_request.h"
#include "reelmint/project/media_item.h"
#include "reelmint/project/motion.h"
#include "reelmint/project/title_text.h"
#include "reelmint/project/uv_transform.h"

namespace rmt::engine {
namespace {

constexpr float kDegreesToRadians = 0.017453292f;

// Nearest integer, halves away from zero; saturates at the 32-bit range and
// sends NaN to 0.
int32_t Nearest(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::round(v);
  if (r >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (r <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

double PixelAspectOf(const project::MediaItem& media) {
  zo::Rational aspect = media.interpretation.pixelAspect;
  if (aspect.num == 0 || aspect.den == 0) aspect = media.pixelAspect;
  if (aspect.num == 0 || aspect.den == 0) return 1.0;
  return std::clamp(static_cast<double>(aspect.num) / static_cast<double>(aspect.den), 0.1, 10.0);
}

// The conversion factor for a layer shown at `extent` of its size.
double ConversionFactor(double extent) {
  if (!(extent > 0.0 && extent < 1.0) || extent > 0.75) return 1.0;
  if (extent > 0.5) return 0.75;
  if (extent > 0.375) return 0.5;
  if (extent > 0.25) return 0.375;
  return 0.25;
}

int32_t ReducedEdge(double extent, int32_t source) {
  const double factor = ConversionFactor(extent);
  if (factor >= 1.0 || source < 3) return source;
  const int32_t r = Nearest(factor * source);
  if (r < 2) return 2;
  return std::min(source, r & ~1);
}

}  // namespace

LayerPlacement PlaceVideoLayer(const project::Motion& motion, const project::MediaItem& media, int32_t sourceWidth,
                               int32_t sourceHeight, int32_t canvasWidth, int32_t canvasHeight, int32_t outputWidth,
                               int32_t outputHeight, long long localTime, bool generatedAtOutput,
                               bool useMediaGeometry) {
  const float kx = static_cast<float>(outputWidth) / static_cast<float>(std::max(canvasWidth, 1));
  const float ky = static_cast<float>(outputHeight) / static_cast<float>(std::max(canvasHeight, 1));
  LayerPlacement placement;
  const auto [px, py] = motion.EvaluatePosition(localTime);
  placement.x = kx * static_cast<float>(px);
  placement.y = ky * static_cast<float>(py);

  const bool mediaGeometry = useMediaGeometry && !generatedAtOutput;
  double ax = 1.0;
  double ay = 1.0;
  bool showsOptimized = false;
  if (mediaGeometry && media.optimizedState == project::OptimizedMediaState::Ready && !media.optimizedPath.empty() &&
      media.width >= 1 && media.height >= 1 && sourceWidth >= 1 && sourceHeight >= 1 &&
      (sourceWidth != media.width || sourceHeight != media.height)) {
    ax = static_cast<double>(sourceWidth) / media.width;
    ay = static_cast<double>(sourceHeight) / media.height;
    showsOptimized = true;
  }
  placement.anchorX = static_cast<float>(ax * motion.anchorX.Evaluate(localTime));
  placement.anchorY = static_cast<float>(ay * motion.anchorY.Evaluate(localTime));
  if (motion.IsDefaultFor(canvasWidth, canvasHeight)) {
    placement.anchorX = static_cast<float>(sourceWidth) / 2.0f;
    placement.anchorY = static_cast<float>(sourceHeight) / 2.0f;
  } else if (generatedAtOutput) {
    placement.anchorX *= kx;
    placement.anchorY *= ky;
  }

  double aspect = 1.0;
  int32_t mediaRotation = 0;
  bool swapped = false;
  int32_t displayWidth = std::max(sourceWidth, 1);
  int32_t displayHeight = std::max(sourceHeight, 1);
  if (mediaGeometry) {
    int32_t baseWidth = std::max(showsOptimized ? media.width : sourceWidth, 1);
    const int32_t baseHeight = std::max(showsOptimized ? media.height : sourceHeight, 1);
    aspect = PixelAspectOf(media);
    mediaRotation = media.EffectiveRotationDegrees();
    baseWidth = std::max(Nearest(aspect * baseWidth), 1);
    swapped = mediaRotation == 90 || mediaRotation == 270;
    displayWidth = swapped ? baseHeight : baseWidth;
    displayHeight = swapped ? baseWidth : baseHeight;
  }

  double fx = 1.0;
  double fy = 1.0;
  if (!generatedAtOutput) {
    std::tie(fx, fy) =
        project::EvaluateScaleFit(project::EffectiveScaleMode(motion), canvasWidth, canvasHeight, displayWidth,
                                  displayHeight);
  }
  const double s = motion.scale.Evaluate(localTime) / 100.0;
  const double sw = motion.uniformScale ? s : motion.scaleWidth.Evaluate(localTime) / 100.0;
  if (!swapped) {
    placement.scaleX = static_cast<float>(aspect * fx * sw / ax);
    placement.scaleY = static_cast<float>(fy * s / ay);
  } else {
    placement.scaleX = static_cast<float>(aspect * fy * s / ax);
    placement.scaleY = static_cast<float>(fx * sw / ay);
  }
  if (!generatedAtOutput) {
    placement.scaleX *= kx;
    placement.scaleY *= ky;
  }
  placement.rotation = static_cast<float>(mediaRotation + motion.rotation.Evaluate(localTime));
  return placement;
}

LayerPlacement ComposeLayerPlacement(const LayerPlacement& outer, const LayerPlacement& inner) {
  const float theta = outer.rotation * kDegreesToRadians;
  const float s = std::sin(theta);
  const float c = std::cos(theta);
  const float dx = (inner.x - outer.anchorX) * outer.scaleX;
  const float dy = (inner.y - outer.anchorY) * outer.scaleY;
  LayerPlacement result;
  result.x = outer.x + c * dx - s * dy;
  result.y = outer.y + s * dx + c * dy;
  result.anchorX = inner.anchorX;
  result.anchorY = inner.anchorY;
  result.scaleX = outer.scaleX * inner.scaleX;
  result.scaleY = outer.scaleY * inner.scaleY;
  result.rotation = outer.rotation + inner.rotation;
  return result;
}

int32_t SnapVectorEdge(int32_t edge) {
  static constexpr int32_t kLadder[] = {32,   64,   96,   128,  192,  256,  384,  512,  768,  1024, 1280,
                                        1536, 1920, 2048, 2560, 3200, 3840, 4096, 5120, 6144, 7680};
  if (edge < 2) return 1;
  for (int32_t rung : kLadder) {
    if (rung >= edge) return rung;
  }
  return 8192;
}

PixelSize VectorRasterTarget(const project::Motion& motion, const project::MediaItem& media, int32_t canvasWidth,
                             int32_t canvasHeight, int32_t outputWidth, int32_t outputHeight, long long localTime) {
  const int32_t nw = std::max(media.width, 1);
  const int32_t nh = std::max(media.height, 1);
  const LayerPlacement placement = PlaceVideoLayer(motion, media, nw, nh, canvasWidth, canvasHeight, outputWidth,
                                                   outputHeight, localTime, false, true);
  const double z = std::max(std::fabs(placement.scaleX), std::fabs(placement.scaleY));
  const int32_t w = std::max(Nearest(nw * z), 1);
  const int32_t h = std::max(Nearest(nh * z), 1);
  const int32_t m = std::max(w, h);
  const double e = SnapVectorEdge(m);
  return {std::min(std::max(Nearest(e / m * w), 1), 8192), std::min(std::max(Nearest(e / m * h), 1), 8192)};
}

PixelSize LayerConversionTarget(const project::Motion& motion, const project::MediaItem& media, int32_t sourceWidth,
                                int32_t sourceHeight, int32_t canvasWidth, int32_t canvasHeight,
                                int32_t outputWidth, int32_t outputHeight, long long localTime,
                                bool generatedAtOutput, bool useMediaGeometry) {
  if (sourceWidth < 1 || sourceHeight < 1) return {};
  const LayerPlacement placement =
      PlaceVideoLayer(motion, media, sourceWidth, sourceHeight, canvasWidth, canvasHeight, outputWidth, outputHeight,
                      localTime, generatedAtOutput, useMediaGeometry);
  double mx = 1.0;
  double my = 1.0;
  if (motion.uv.enabled) {
    const project::UvSample uv = project::EvaluateUvTransform(motion.uv, localTime);
    if (uv.tileU > 0.0 && uv.tileU < 1.0) mx = 1.0 / uv.tileU;
    if (uv.tileV > 0.0 && uv.tileV < 1.0) my = 1.0 / uv.tileV;
  }
  return {ReducedEdge(std::fabs(placement.scaleX) * mx, sourceWidth),
          ReducedEdge(std::fabs(placement.scaleY) * my, sourceHeight)};
}

LayerPlacement RestatePlacementForSurface(LayerPlacement placement, int32_t oldWidth, int32_t oldHeight,
                                          int32_t newWidth, int32_t newHeight) {
  if (oldWidth <= 0 || oldHeight <= 0 || newWidth <= 0 || newHeight <= 0) return placement;
  if (oldWidth == newWidth && oldHeight == newHeight) return placement;
  const float rx = std::max(static_cast<float>(newWidth) / static_cast<float>(oldWidth), 0.0001f);
  const float ry = std::max(static_cast<float>(newHeight) / static_cast<float>(oldHeight), 0.0001f);
  placement.anchorX *= rx;
  placement.anchorY *= ry;
  placement.scaleX /= rx;
  placement.scaleY /= ry;
  return placement;
}

void ApplyProgramOutputRotation(gfx::CompositeRequest& request, int32_t degrees) {
  int32_t turn = degrees % 360;
  if (turn < 0) turn += 360;
  if (turn != 90 && turn != 180 && turn != 270) return;
  const float w = static_cast<float>(request.width);
  const float h = static_cast<float>(request.height);
  const bool quarter = turn != 180;
  const float newW = quarter ? h : w;
  const float newH = quarter ? w : h;
  for (gfx::CompositeLayer& layer : request.layers) {
    const float dx = layer.position[0] - w / 2.0f;
    const float dy = layer.position[1] - h / 2.0f;
    switch (turn) {
      case 90: layer.position = {newW / 2.0f - dy, newH / 2.0f + dx}; break;
      case 180: layer.position = {newW / 2.0f - dx, newH / 2.0f - dy}; break;
      default: layer.position = {newW / 2.0f + dy, newH / 2.0f - dx}; break;
    }
    layer.rotation += static_cast<float>(turn);
  }
  if (quarter) std::swap(request.width, request.height);
}

project::TitleText ScaleTitleForOutput(const project::TitleText& title, int32_t fromWidth, int32_t fromHeight,
                                       int32_t toWidth, int32_t toHeight) {
  const double rx = static_cast<double>(std::max(toWidth, 1)) / std::max(fromWidth, 1);
  const double ry = static_cast<double>(std::max(toHeight, 1)) / std::max(fromHeight, 1);
  const double m = std::min(rx, ry);
  project::TitleText out = title;
  for (double* field : {&out.boxX, &out.boxWidth, &out.paddingLeft, &out.paddingRight, &out.shadowOffsetX}) {
    *field *= rx;
  }
  for (double* field : {&out.boxY, &out.boxHeight, &out.paddingTop, &out.paddingBottom, &out.shadowOffsetY}) {
    *field *= ry;
  }
  for (double* field : {&out.fontSize, &out.tracking, &out.strokeWidth, &out.shadowBlur, &out.backgroundRadius}) {
    *field *= m;
  }
  return out;
}

GeneratedRaster GeneratedRasterFor(const ProgramVideoLayerPlan& layer, int32_t canvasWidth, int32_t canvasHeight,
                                   int32_t outputWidth, int32_t outputHeight) {
  canvasWidth = std::max(canvasWidth, 1);
  canvasHeight = std::max(canvasHeight, 1);
  outputWidth = std::max(outputWidth, 1);
  outputHeight = std::max(outputHeight, 1);
  GeneratedRaster result;
  result.raster = {outputWidth, outputHeight};
  result.layout = {canvasWidth, canvasHeight};
  if (layer.outerClipId == 0 || layer.outerCanvasWidth < 1 || layer.outerCanvasHeight < 1) return result;
  const double z = std::max(static_cast<double>(outputWidth) / canvasWidth * std::fabs(layer.outerPlacement.scaleX),
                            static_cast<double>(outputHeight) / canvasHeight * std::fabs(layer.outerPlacement.scaleY));
  double step = 4.0;
  for (double rung : {0.25, 0.375, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0}) {
    if (rung >= z) {
      step = rung;
      break;
    }
  }
  step = std::min(step, 8192.0 / std::max(layer.outerCanvasWidth, layer.outerCanvasHeight));
  result.raster = {std::max(Nearest(step * layer.outerCanvasWidth), 1),
                   std::max(Nearest(step * layer.outerCanvasHeight), 1)};
  result.layout = {layer.outerCanvasWidth, layer.outerCanvasHeight};
  result.nestedCanvas = result.layout;
  return result;
}

}  // namespace rmt::engine
