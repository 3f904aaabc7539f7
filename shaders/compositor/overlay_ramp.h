#pragma once
// The gradient ramp of an overlay or backdrop record, evaluated per pixel in
// single precision: the same geometry, repeat rule, stop search and segment
// curves as zo::color's CPU ramp, reading the stops from the record's
// `gradient`, `colorStops` and `opacityStops` (sorted along the ramp, colour
// already in the interpolation space, offsets and opacities 0..1, midpoints
// in percent). At most 16 stops of each kind are read.

#include "shaders/compositor/blend_kernels.h"
#include "shaders/compositor/compositor_constants.h"
#include "shaders/compositor/effect_helpers.h"

namespace shaders::compositor {

/// The raw ramp coordinate of `uv` (0..1 across the layer); `frameAspect` is
/// width / height and scales horizontal distances.
float OverlayPositionCoordinate(const MetalEffect& e, Float2 uv, float frameAspect);
/// Repeat rule and reverse applied: a value in 0..1; non-finite counts as 0.
float OverlayNormalizeCoordinate(const MetalEffect& e, float t);
/// Colour of the ramp at `t`, still in the interpolation space. No stops: black.
EffectRgb OverlaySampleColorCoords(const MetalEffect& e, float t);
/// Opacity of the ramp at `t`, 0..1. No opacity stops: 1.
float OverlaySampleAlpha(const MetalEffect& e, float t);
/// Weight 0..1 of the way `u` through a segment whose low stop has
/// `midpoint` (percent) and `interpolation` (below 0.5 linear, to 1.5 smooth,
/// above hold).
float OverlaySegmentBlend(float u, float midpoint, float interpolation);
/// Interpolation-space coordinates to a display (sRGB-encoded) colour.
/// `space` 1 is linear light, 2 Oklab; anything else is sRGB already.
EffectRgb OverlayDecodeStop(EffectRgb coords, float space);
/// The sRGB curve that keeps negative values on its linear branch.
float OverlaySafeLinearToSrgb(float x);
/// Normalize, sample and decode: the display colour and opacity at a raw
/// coordinate.
struct OverlayRampSample {
  EffectRgb colour;
  float alpha = 1.0f;
};
OverlayRampSample OverlaySampleRamp(const MetalEffect& e, float raw);

}  // namespace shaders::compositor
