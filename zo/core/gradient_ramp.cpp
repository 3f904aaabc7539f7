#include "zo/core/gradient_ramp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zo::color {
namespace {

// Offsets are held inside this range before use, so that an infinite offset
// still has a finite position and every segment length stays finite.
constexpr double kFarOffset = 1e300;

double SrgbToLinear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

double LinearToSrgb(double v) { return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055; }

double StopPosition(double offset) { return std::clamp(offset, -kFarOffset, kFarOffset) / 100.0; }

// Where `t` falls among a stop list, as if the list were stably sorted by
// offset: either one stop (b null) or the neighbours a and b of the first
// segment that ends at or after t, with f the fraction of the way from a to
// b. Stops with a NaN offset take no part. One pass, no allocation.
template <class Stop>
struct StopSpan {
  const Stop* a = nullptr;
  const Stop* b = nullptr;
  double f = 0;
};

template <class Stop>
StopSpan<Stop> LocateStops(const std::vector<Stop>& stops, double t) {
  const Stop* first = nullptr;   // earliest in sorted order
  const Stop* last = nullptr;    // latest in sorted order
  const Stop* before = nullptr;  // latest in sorted order with a position below t
  const Stop* after = nullptr;   // earliest in sorted order with a position at or above t
  double firstPos = 0, lastPos = 0, beforePos = 0, afterPos = 0;
  for (const Stop& stop : stops) {
    if (std::isnan(stop.offset)) continue;
    const double p = StopPosition(stop.offset);
    // Strict comparisons keep the earlier of equal positions, non-strict ones
    // take the later: the order a stable sort gives.
    if (!first || p < firstPos) first = &stop, firstPos = p;
    if (!last || p >= lastPos) last = &stop, lastPos = p;
    if (p < t) {
      if (!before || p >= beforePos) before = &stop, beforePos = p;
    } else if (!after || p < afterPos) {
      after = &stop, afterPos = p;
    }
  }
  if (!first) return {};
  if (t <= firstPos) return {first, nullptr, 0};
  if (t >= lastPos) return {last, nullptr, 0};
  // firstPos < t < lastPos, so both neighbours exist.
  const double gap = afterPos - beforePos;
  return {before, after, gap <= 1e-9 ? 1.0 : (t - beforePos) / gap};
}

double BlendWeight(GradientStopInterpolation interpolation, double midpoint, double f) {
  if (interpolation == GradientStopInterpolation::Hold) return 0;
  const double m = std::isnan(midpoint) ? 0.5 : std::clamp(midpoint / 100.0, 0.001, 0.999);
  double k = f <= m ? 0.5 * f / m : 0.5 + 0.5 * (f - m) / (1.0 - m);
  k = std::clamp(k, 0.0, 1.0);
  if (interpolation == GradientStopInterpolation::Smooth) return k * k * (3.0 - 2.0 * k);
  return k;
}

double StopOpacity(const GradientOpacityStopValue& stop) {
  return std::isnan(stop.alpha) ? 1.0 : stop.alpha / 100.0;
}

}  // namespace

GradientCoords EncodeGradientColor(GradientSpace space, double red, double green, double blue) {
  if (space == GradientSpace::Linear) return {SrgbToLinear(red), SrgbToLinear(green), SrgbToLinear(blue)};
  if (space != GradientSpace::Oklab) return {red, green, blue};
  const double r = SrgbToLinear(red), g = SrgbToLinear(green), b = SrgbToLinear(blue);
  const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

void DecodeGradientColor(GradientSpace space, const GradientCoords& coords, double* red, double* green,
                         double* blue) {
  double r = coords.c0, g = coords.c1, b = coords.c2;
  if (space == GradientSpace::Linear) {
    r = LinearToSrgb(r), g = LinearToSrgb(g), b = LinearToSrgb(b);
  } else if (space == GradientSpace::Oklab) {
    const double lp = coords.c0 + 0.3963377774 * coords.c1 + 0.2158037573 * coords.c2;
    const double mp = coords.c0 - 0.1055613458 * coords.c1 - 0.0638541728 * coords.c2;
    const double sp = coords.c0 - 0.0894841775 * coords.c1 - 1.2914855480 * coords.c2;
    const double l = lp * lp * lp, m = mp * mp * mp, s = sp * sp * sp;
    r = LinearToSrgb(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s);
    g = LinearToSrgb(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s);
    b = LinearToSrgb(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s);
  }
  if (red) *red = r;
  if (green) *green = g;
  if (blue) *blue = b;
}

double GradientPositionCoordinate(const GradientRamp& ramp, double x, double y, double frameAspect) {
  const double dx = (frameAspect > 0 ? frameAspect : 1.0) * (x - ramp.centerX / 100.0);
  const double dy = (y - ramp.centerY / 100.0) / std::max(ramp.aspect / 100.0, 0.01);
  const double theta = -ramp.angle * std::numbers::pi / 180.0;
  const double c = std::cos(theta), s = std::sin(theta);
  const double u = dx * c - dy * s;
  const double w = dx * s + dy * c;
  const double size = std::max(ramp.scale / 100.0, 0.001);
  switch (ramp.shape) {
    case GradientShape::Radial:
      return std::sqrt(u * u + w * w) / (size / 2.0);
    case GradientShape::Angular:
      return std::atan2(w, u) / (2.0 * std::numbers::pi) + 0.5;
    case GradientShape::Reflected:
      return std::fabs(u) / (size / 2.0);
    case GradientShape::Diamond:
      return (std::fabs(u) + std::fabs(w)) / (size / 2.0);
    default:
      return u / size + 0.5;
  }
}

double NormalizeGradientCoordinate(const GradientRamp& ramp, double t) {
  if (!std::isfinite(t)) t = 0;
  switch (ramp.repeat) {
    case GradientRepeat::Clamp:
      t = std::clamp(t, 0.0, 1.0);
      break;
    case GradientRepeat::Repeat:
      t -= std::floor(t);
      break;
    case GradientRepeat::Mirror: {
      const double half = std::fabs(t) / 2.0;
      const double m = half - std::floor(half);
      t = m <= 0.5 ? 2.0 * m : 2.0 - 2.0 * m;
      break;
    }
    default:
      break;
  }
  if (ramp.reverse) t = 1.0 - t;
  return std::clamp(t, 0.0, 1.0);
}

GradientSample SampleGradientRamp(const GradientRamp& ramp, double t) {
  if (std::isnan(t)) t = 0;
  GradientSample sample;

  const StopSpan colour = LocateStops(ramp.colorStops, t);
  if (colour.a) {
    GradientCoords c = EncodeGradientColor(ramp.space, colour.a->red, colour.a->green, colour.a->blue);
    if (colour.b) {
      const double weight = BlendWeight(colour.a->interpolation, colour.a->midpoint, colour.f);
      const GradientCoords to =
          EncodeGradientColor(ramp.space, colour.b->red, colour.b->green, colour.b->blue);
      c.c0 += (to.c0 - c.c0) * weight;
      c.c1 += (to.c1 - c.c1) * weight;
      c.c2 += (to.c2 - c.c2) * weight;
    }
    DecodeGradientColor(ramp.space, c, &sample.red, &sample.green, &sample.blue);
  }

  const StopSpan opacity = LocateStops(ramp.opacityStops, t);
  if (opacity.a) {
    double alpha = StopOpacity(*opacity.a);
    if (opacity.b) {
      const double weight = BlendWeight(opacity.a->interpolation, opacity.a->midpoint, opacity.f);
      alpha += (StopOpacity(*opacity.b) - alpha) * weight;
    }
    sample.alpha = std::clamp(alpha, 0.0, 1.0);
  }
  return sample;
}

GradientSample SampleGradientRampAt(const GradientRamp& ramp, double x, double y, double frameAspect) {
  return SampleGradientRamp(
      ramp, NormalizeGradientCoordinate(ramp, GradientPositionCoordinate(ramp, x, y, frameAspect)));
}

Color GradientRampColorAt(const GradientRamp& ramp, double t) {
  const GradientSample s = SampleGradientRamp(ramp, t);
  return Color{static_cast<float>(s.red), static_cast<float>(s.green), static_cast<float>(s.blue),
               static_cast<float>(s.alpha)};
}

}  // namespace zo::color
