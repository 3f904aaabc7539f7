#pragma once
// The node properties a graphic parameter can drive, and the check that one
// binding (parameter, node, property path, scale, offset) is well formed.
// Property paths are compared byte for byte, case-sensitively.

#include <string>
#include <string_view>

namespace zo {
struct Curve;
}

namespace rmt::project {

struct GraphicDefinition;
struct GraphicNode;
struct GraphicParameterBinding;

// True when the binding is usable; otherwise false with one sentence in
// `message` (when not null). Never changes the definition.
bool ValidateGraphicBinding(const GraphicDefinition& definition, const GraphicParameterBinding& binding,
                            std::string* message);
// True for the 23 numeric property paths ("position.x" ... "shape.corner-radius").
bool IsNumberProperty(std::string_view property);
// The node's curve a numeric path addresses, for writing; null for any other path.
zo::Curve* NumberProperty(GraphicNode& node, std::string_view property);

}  // namespace rmt::project
