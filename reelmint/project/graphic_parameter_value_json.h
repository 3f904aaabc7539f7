#pragma once
// The file form of a motion-graphic parameter value: a "type" token and the
// payload keys of that type only; and the animatable colour object
// {"red", "green", "blue", "alpha"}, each a curve.

#include <string>
#include <string_view>

#include "reelmint/project/graphic_parameter_value.h"
#include "zo/platform/json.h"

namespace rmt::project {

// A type outside the eight is written "text" without payload. Never fails.
zo::platform::Json GraphicParameterValueJson(const GraphicParameterValue& value);
// Reads into a fresh value; fields of other types hold their defaults.
bool ReadGraphicParameterValue(const zo::platform::Json& value, GraphicParameterValue* out, std::string* error);
// Exact match of the eight tokens; `out` is untouched on failure.
bool ReadGraphicParameterType(std::string_view token, GraphicParameterType* out);
// "text" for a value outside the eight.
const char* GraphicParameterTypeToken(GraphicParameterType type);

zo::platform::Json GraphicColorJson(const GraphicColor& color);
// All four channels are required.
bool ReadGraphicColor(const zo::platform::Json& value, GraphicColor* out, std::string* error);

}  // namespace rmt::project
