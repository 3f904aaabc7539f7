#include "shaders/compositor/layer_placement.h"

#include <cmath>

namespace shaders::compositor {

namespace {

template <MathMode M>
float ToDisplay(float v, std::uint32_t transfer) {
  return TransferToDisplay<M>(v, transfer);
}
template <MathMode M>
float ToLinear(float v, std::uint32_t transfer) {
  return TransferToLinear<M>(v, transfer);
}

Float2 RotateIntoLayer(const LayerConstants& c, Float2 d) {
  const float s = c.rotationSinCos[0];
  const float k = c.rotationSinCos[1];
  return {k * d.x + s * d.y, -s * d.x + k * d.y};
}

}  // namespace

BlendColorOps LayerBlendOps(MathMode mode) {
  if (mode == MathMode::kPrecise) {
    return {&BlendColor, &ToDisplay<MathMode::kPrecise>, &ToLinear<MathMode::kPrecise>};
  }
  return {&BlendColor, &ToDisplay<MathMode::kFast>, &ToLinear<MathMode::kFast>};
}

BorderSettings LayerBorderSettings(const LayerConstants& c) {
  BorderSettings b;
  b.inset = c.borderInset != 0;
  b.shadowInside = c.borderShadowInside != 0;
  b.thickness = c.borderThickness;
  b.radius = c.borderRadius;
  b.feather = c.borderFeather;
  b.offset = c.borderOffset;
  b.opacity = c.borderOpacity;
  b.shadowBlur = c.borderShadowBlur;
  b.shadowSpread = c.borderShadowSpread;
  b.shadowOpacity = c.borderShadowOpacity;
  b.shadowOffset = {c.borderShadowOffsetX, c.borderShadowOffsetY};
  return b;
}

BorderRect LayerPictureRect(const LayerConstants& c) {
  return BorderPictureRect({c.crop[0], c.crop[1], c.crop[2], c.crop[3]},
                           {static_cast<float>(c.sourceSize[0]), static_cast<float>(c.sourceSize[1])},
                           {c.anchor[0], c.anchor[1]}, {c.inverseScale[0], c.inverseScale[1]});
}

Float4 LayerBandColor(const LayerConstants& c, MathMode mode) {
  float rgb[3] = {ClampUnit(c.borderColorR), ClampUnit(c.borderColorG), ClampUnit(c.borderColorB)};
  for (float& v : rgb) {
    v = mode == MathMode::kPrecise ? TransferToLinear<MathMode::kPrecise>(v, c.sourceTransfer)
                                   : TransferToLinear<MathMode::kFast>(v, c.sourceTransfer);
  }
  PrimariesToWorking(rgb, c.sourcePrimaries);
  return {rgb[0], rgb[1], rgb[2], 1.0f};
}

Float4 LayerDestination(const LayerConstants& c, Float4 previous) {
  if (c.destinationClear == 1) return {0.0f, 0.0f, 0.0f, 0.0f};
  if (c.destinationClear == 2) return {0.0f, 0.0f, 0.0f, 1.0f};
  return previous;
}

bool LayerSourceInside(const LayerConstants& c, Float2 raw, Float2* mapped) {
  // Written so that NaN counts as outside.
  const bool inCrop = raw.x >= c.crop[0] && raw.y >= c.crop[1] && raw.x <= 1.0f - c.crop[2] &&
                      raw.y <= 1.0f - c.crop[3];
  *mapped = raw;
  if (!inCrop) return false;
  if (c.uvEnabled == 0) return true;
  UvTransform transform;
  transform.offsetTile = {c.uvOffsetTile[0], c.uvOffsetTile[1], c.uvOffsetTile[2], c.uvOffsetTile[3]};
  transform.rotationSinCos = {c.uvRotationSinCos[0], c.uvRotationSinCos[1]};
  transform.aspect = c.uvAspect;
  transform.wrap = c.uvWrap;
  return ApplyUvTransform(transform, raw, mapped);
}

LayerPlacement PlaceLayerPoint(const LayerConstants& c, Float2 projected) {
  LayerPlacer placer(c);
  return placer.Place(projected);
}

LayerPlacer::LayerPlacer(const LayerConstants& constants) : c_(constants) {
  if (c_.borderEnabled != 0) {
    border_ = LayerBorderSettings(c_);
    rect_ = LayerPictureRect(c_);
  }
}

LayerPlacement LayerPlacer::Place(Float2 projected) {
  const LayerConstants& c = c_;
  // The layer's frame is the output offset from its position, rotated:
  // (k dx + s dy, -s dx + k dy); the dy terms belong to the row.
  const float s = c.rotationSinCos[0];
  const float k = c.rotationSinCos[1];
  if (!hasRow_ || !(projected.y == rowY_)) {
    const float dy = projected.y * static_cast<float>(c.outputSize[1]) - c.position[1];
    rowSin_ = s * dy;
    rowCos_ = k * dy;
    rowY_ = projected.y;
    hasRow_ = true;
  }
  LayerPlacement out;
  const float dx = projected.x * static_cast<float>(c.outputSize[0]) - c.position[0];
  out.local = {k * dx + rowSin_, -s * dx + rowCos_};
  Float2 local = out.local;
  if (c.borderEnabled != 0) {
    out.border = EvaluateBorder(border_, rect_, out.local);
    local = InsetBorderPoint(border_, rect_, out.local);
  }
  const Float2 raw{(local.x * c.inverseScale[0] + c.anchor[0]) / static_cast<float>(c.sourceSize[0]),
                   (local.y * c.inverseScale[1] + c.anchor[1]) / static_cast<float>(c.sourceSize[1])};
  out.inside = LayerSourceInside(c, raw, &out.sourcePosition);
  return out;
}

Float2 LayerSourceStep(const LayerConstants& c, Float2 smear) {
  const Float2 d = RotateIntoLayer(c, {smear.x * static_cast<float>(c.outputSize[0]),
                                       smear.y * static_cast<float>(c.outputSize[1])});
  return {d.x * c.inverseScale[0] / static_cast<float>(c.sourceSize[0]),
          d.y * c.inverseScale[1] / static_cast<float>(c.sourceSize[1])};
}

}  // namespace shaders::compositor
