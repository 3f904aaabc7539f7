#pragma once
// The file form of a gradient parameter: shape, repeat and blend space tokens,
// the geometry curves and the colour and opacity stops.

#include <string>

#include "reelmint/project/gradient.h"
#include "zo/platform/json.h"

namespace rmt::project {

// The most stops of either kind a gradient may carry.
inline constexpr size_t kMaxGradientStops = 16;

zo::platform::Json GradientJson(const Gradient& gradient);
// Unknown tokens read as the defaults; stops must be objects with readable
// curves, unique ids within their kind and at most 16 of a kind.
bool ReadGradient(const zo::platform::Json& value, Gradient* out, std::string* error);

}  // namespace rmt::project
