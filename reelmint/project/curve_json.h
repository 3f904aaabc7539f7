#pragma once
// The curve object of the project file: {"constant", "keys": [{"time",
// "value", "interpolation", "outHandleX", "outHandleY", "inHandleX",
// "inHandleY"}]}.

#include <string>

#include "zo/platform/json.h"

namespace zo {
struct Curve;
}

namespace rmt::project {

// "keys" is always written, empty for a constant curve. Never fails.
zo::platform::Json CurveJson(const zo::Curve& curve);

// Keys are added in file order, so a later key at the same tick replaces the
// earlier one. On failure the curve is untouched and `error` (may be null)
// holds one sentence.
bool ReadCurve(const zo::platform::Json& value, zo::Curve* out, std::string* error);

}  // namespace rmt::project
