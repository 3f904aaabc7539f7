#pragma once
// The line-art Backdrop overlays (variants 24 to 29): transparent graphics
// of feathered marks, measured in units of the frame's shorter side. A
// design's result is the coverage of its marks and the ramp coordinate of
// the mark that raised it last.


#include <cstdint>

#include "shaders/compositor/blend_kernels.h"
#include "shaders/compositor/compositor_constants.h"
#include "shaders/compositor/effect_helpers.h"

namespace shaders::compositor {

inline constexpr std::uint32_t kBackdropLineArtFirst = 24;
inline constexpr std::uint32_t kBackdropLineArtLast = 29;

/// Whether the line-art designs skip marks a sample cannot touch. Skipping
/// changes no value; a build with RMT_OVERLAY_FULL_EVALUATION evaluates
/// every mark.
#ifdef RMT_OVERLAY_FULL_EVALUATION
inline constexpr bool kOverlayCull = false;
#else
inline constexpr bool kOverlayCull = true;
#endif

// Mark masks: 1 - smoothstep(edge, edge + feather, distance), so exactly 0
// beyond the edge plus the feather. Points are relative to the mark.
float BackdropLineMask(Float2 point, Float2 from, Float2 to, float halfWidth, float feather);
float BackdropCircleFill(Float2 point, float radius, float feather);
float BackdropCircleStroke(Float2 point, float radius, float halfWidth, float feather);
float BackdropEllipseFill(Float2 point, Float2 radii, float feather);
float BackdropBoxSignedDistance(Float2 point, Float2 halfSize);
float BackdropBoxFill(Float2 point, Float2 halfSize, float feather);
float BackdropBoxStroke(Float2 point, Float2 halfSize, float halfWidth, float feather);
float BackdropRoundedBoxStroke(Float2 point, Float2 halfSize, float radius, float halfWidth, float feather);

/// Block letters 0 R, 1 E, 2 C, 3 A, 4 M of `height`.
float BackdropGlyphMask(Float2 point, std::uint32_t glyph, float height, float halfWidth, float feather);
/// Seven-segment digit 0..9 of `height`.
float BackdropDigitMask(Float2 point, std::uint32_t digit, float height, float halfWidth, float feather);
/// The digit a minutes:seconds readout shows in `slot` 0..3.
std::uint32_t BackdropClockDigit(std::uint32_t slot, std::uint32_t minutes, std::uint32_t seconds);

/// Where `point` lies along the perimeter of a box of `halfSize`, 0..1 from
/// the top-left corner clockwise (top, right, bottom, left edges).
float BackdropPerimeterCoordinate(Float2 point, Float2 halfSize);
/// The perimeter point at `fraction` (taken modulo 1).
Float2 BackdropPerimeterPoint(float fraction, Float2 halfSize);

/// The coverage of a design's marks and the ramp coordinate of the mark
/// that raised it last.
struct BackdropMarks {
  float coverage = 0.0f;
  float value = 0.0f;
};
void BackdropAccumulate(BackdropMarks& marks, float mask, float rampCoordinate);

/// Line-art design `variant` (24..29) at `uv` on a frame of `size` pixels.
/// `cull` skips the marks the sample provably cannot touch.
BackdropMarks BackdropLineArt(const MetalEffect& e, std::uint32_t variant, Float2 uv, Float2 size, bool cull);

}  // namespace shaders::compositor
