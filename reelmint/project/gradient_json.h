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
// Unknown tokens read as the defaults; the geometry curves and both stop lists
// are required. Stops must be objects with a non-zero id and readable curves;
// ids are unique across both lists, and a list holds at most 16 stops. The
// target (null refused) is replaced only on success.
bool ReadGradient(const zo::platform::Json& value, Gradient* out, std::string* error);

}  // namespace rmt::project
