#pragma once
// Gradient ramps: a geometry (shape, centre, angle, scale, aspect), a repeat
// rule, a blending space and two independent stop lists, one for colour and
// one for opacity, each stop carrying its own midpoint and curve.
//
// Stops may be in any order; sampling treats them as sorted by offset, stops
// at equal offsets keeping their list order (two of them make a hard edge).
// Offsets, midpoints and opacities are percentages. A stop whose offset is
// NaN has no place on the ramp and is ignored; a NaN midpoint blends evenly
// (50) and a NaN opacity counts as 100.
//
// Pure functions, any thread; sampling neither allocates nor sorts.

#include <vector>

#include "zo/core/color.h"

namespace zo::color {

enum class GradientShape : int { Linear = 0, Radial = 1, Angular = 2, Reflected = 3, Diamond = 4 };
enum class GradientRepeat : int { Clamp = 0, Repeat = 1, Mirror = 2 };
// The space colour stops are blended in: the stored sRGB values as they are,
// linear light, or Oklab.
enum class GradientSpace : int { Srgb = 0, Linear = 1, Oklab = 2 };
// The curve from a stop to the next one.
enum class GradientStopInterpolation : int { Linear = 0, Smooth = 1, Hold = 2 };

struct GradientColorStopValue {
  double offset = 0;  // percent along the ramp
  double red = 0;     // sRGB-encoded, 0..1
  double green = 0;
  double blue = 0;
  double midpoint = 50;  // percent of the way to the next stop where the blend is half done
  GradientStopInterpolation interpolation = GradientStopInterpolation::Linear;
};

struct GradientOpacityStopValue {
  double offset = 0;   // percent
  double alpha = 100;  // percent
  double midpoint = 50;
  GradientStopInterpolation interpolation = GradientStopInterpolation::Linear;
};

struct GradientRamp {
  GradientShape shape = GradientShape::Linear;
  GradientRepeat repeat = GradientRepeat::Clamp;
  GradientSpace space = GradientSpace::Srgb;
  bool reverse = false;
  bool dither = false;  // for the renderers; sampling ignores it
  double angle = 0;     // degrees
  double centerX = 50;  // percent of the frame's width
  double centerY = 50;  // percent of the frame's height
  double scale =
      100;  // percent: length of a linear cycle, diameter of the radial, reflected and diamond shapes
  double aspect = 100;  // vertical stretch, percent
  std::vector<GradientColorStopValue> colorStops;
  std::vector<GradientOpacityStopValue> opacityStops;
};

// A colour in one of the blending spaces.
struct GradientCoords {
  double c0 = 0;
  double c1 = 0;
  double c2 = 0;
};

// Colour sRGB-encoded (not clamped); alpha in [0, 1].
struct GradientSample {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;
};

// An sRGB-encoded colour expressed in `space`; a space other than Linear or
// Oklab leaves it as it is. Nothing is clamped.
GradientCoords EncodeGradientColor(GradientSpace space, double red, double green, double blue);
// The inverse of EncodeGradientColor.
void DecodeGradientColor(GradientSpace space, const GradientCoords& coords, double* red, double* green,
                         double* blue);

// The raw ramp coordinate of point (x, y) given in frame units (0..1 across
// the frame); `frameAspect` (when positive) scales horizontal distances.
double GradientPositionCoordinate(const GradientRamp& ramp, double x, double y, double frameAspect);
// The repeat rule and `reverse` applied to a raw coordinate: a value in
// [0, 1]; a non-finite coordinate counts as 0.
double NormalizeGradientCoordinate(const GradientRamp& ramp, double t);
// Colour and opacity at ramp position `t` (no repeat rule). Without colour
// stops the colour is black; without opacity stops alpha is 1. A NaN position
// counts as 0.
GradientSample SampleGradientRamp(const GradientRamp& ramp, double t);
// Coordinate, repeat rule and sample in sequence for a point of the frame.
GradientSample SampleGradientRampAt(const GradientRamp& ramp, double x, double y, double frameAspect);
// SampleGradientRamp narrowed to floats.
Color GradientRampColorAt(const GradientRamp& ramp, double t);

}  // namespace zo::color
