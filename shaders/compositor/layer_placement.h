#pragma once
// The layer kernel's placement of one output pixel: from the projected
// position to the layer's rotated frame, its Border geometry and the source
// position with crop and UV transform, read from the layer's constants.

#include "shaders/compositor/blend_kernels.h"
#include "shaders/compositor/color_math.h"
#include "shaders/compositor/compositor_constants.h"

namespace shaders::compositor {

/// The kernel library's colour operations for the blend step.
BlendColorOps LayerBlendOps(MathMode mode);

BorderSettings LayerBorderSettings(const LayerConstants& constants);
BorderRect LayerPictureRect(const LayerConstants& constants);
/// The band colour clamped to 0..1, linearised by the source transfer and
/// moved into the working primaries.
Float4 LayerBandColor(const LayerConstants& constants, MathMode mode);

/// The destination a layer composites over: the previous surface's value
/// when `destinationClear` is 0, else transparent (1) or opaque (2) black.
Float4 LayerDestination(const LayerConstants& constants, Float4 previous);

struct LayerPlacement {
  Float2 local;           // in the layer's rotated frame, output pixels
  Float2 sourcePosition;  // normalised source position (after the UV transform)
  bool inside = false;    // inside the crop (and on the picture for a transparent wrap)
  BorderCoverage border;  // picture coverage 1 without a Border
};

/// Places the output point `projected` (0..1 of the output) in the layer.
LayerPlacement PlaceLayerPoint(const LayerConstants& constants, Float2 projected);

/// PlaceLayerPoint for many points of one layer: the layer's Border geometry
/// is taken once and the terms of a point's row are kept while the next
/// point lies on the same row, with the same arithmetic, so every placement
/// is PlaceLayerPoint's to the bit.
class LayerPlacer {
 public:
  explicit LayerPlacer(const LayerConstants& constants);
  LayerPlacement Place(Float2 projected);

 private:
  const LayerConstants& c_;
  BorderSettings border_;
  BorderRect rect_;
  bool hasRow_ = false;
  float rowY_ = 0.0f;
  float rowSin_ = 0.0f;  // sin x the row's offset from the position
  float rowCos_ = 0.0f;  // cos x the row's offset from the position
};

/// Maps an unwrapped source position through crop and UV transform; false
/// when it lies outside.
bool LayerSourceInside(const LayerConstants& constants, Float2 raw, Float2* mapped);

/// The source step of a smear vector (output fraction): rotated into the
/// layer's frame and scaled to a normalised source offset.
Float2 LayerSourceStep(const LayerConstants& constants, Float2 smear);

}  // namespace shaders::compositor
