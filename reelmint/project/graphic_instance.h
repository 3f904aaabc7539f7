#pragma once
// The motion graphic placed on a graphic clip: which definition of the project
// it shows, the parameter values it overrides (in stored order) and the time
// shift of its scene. A plain value with deep copies.

#include <cstdint>
#include <string>
#include <vector>

#include "reelmint/project/graphic_parameter_value.h"

namespace rmt::project {

struct GraphicParameterOverride {
  std::string parameterId;  // a parameter of the definition
  GraphicParameterValue value;

  bool operator==(const GraphicParameterOverride&) const = default;
};

struct GraphicInstance {
  uint64_t definitionId = 0;
  std::vector<GraphicParameterOverride> overrides;
  long long syncOffset = 0;  // ticks added to the clip's time to give the scene's time

  bool operator==(const GraphicInstance&) const = default;
};

}  // namespace rmt::project
