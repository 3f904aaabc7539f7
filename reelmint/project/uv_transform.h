#pragma once
// The texture-space transform of a clip's picture: it scrolls, tiles, rotates
// and wraps the picture inside its own rectangle. Offsets are in percent of the
// texture, velocities in percent per second, rotation in degrees; every value
// is a curve keyed in clip time. Pure functions, any thread.

#include <cstdint>
#include <string_view>

#include "zo/core/curve.h"

namespace rmt::project {

// What lies outside the texture. Project files write the display names in
// lower case.
enum class UvWrap : int32_t {
  Repeat = 0,
  Mirror = 1,
  Edge = 2,
  Transparent = 3,
};

struct UvTransform {
  bool enabled = false;
  zo::Curve offsetU;
  zo::Curve offsetV;
  zo::Curve velocityU;
  zo::Curve velocityV;
  zo::Curve tileU{1.0, {}};
  zo::Curve tileV{1.0, {}};
  zo::Curve rotation;
  UvWrap wrap = UvWrap::Repeat;

  // Disabled, Repeat, and every curve keyless at its default.
  bool IsDefault() const;

  bool operator==(const UvTransform&) const = default;
};

// The transform's values at one time; offsets as fractions of the texture.
struct UvSample {
  double uOffset = 0;
  double vOffset = 0;
  double tileU = 1;
  double tileV = 1;
  double rotation = 0;
  UvWrap wrap = UvWrap::Repeat;
};

// A texture coordinate after the transform; `outside` only with Transparent.
struct UvCoordinate {
  double u = 0;
  double v = 0;
  bool outside = false;
};

// "Repeat", "Mirror", "Edge" or "Transparent"; "Repeat" for other values.
const wchar_t* UvWrapName(UvWrap wrap);
// Exact match, else Repeat.
UvWrap UvWrapFromName(std::wstring_view name);

// The identity (keeping `wrap`) when disabled; times before 0 count as 0.
UvSample EvaluateUvTransform(const UvTransform& uv, long long time);

// The integral of the curve's value over [a, b] ticks, in value x seconds; 0
// when a >= b. Keyed curves are integrated piecewise between their keys.
double IntegrateCurve(const zo::Curve& curve, long long a, long long b);

// Maps (u, v) through the sample around the texture centre; `aspect` is the
// texture's width over its height (1 when not positive and finite). A
// coordinate that is not finite wraps to 0 (Edge clamps infinities) and counts
// as outside under Transparent.
UvCoordinate ApplyUvTransform(const UvSample& sample, double aspect, double u, double v);

}  // namespace rmt::project
