#pragma once
// The file form of a motion-graphic definition: canvas, fit, timing, fonts,
// sound cues, parameters with their bindings, scene nodes, frame rate, stage
// colour, labels and the authoring state (written only when it differs from
// the default).

#include <string>

#include "zo/platform/json.h"

namespace rmt::project {

struct GraphicDefinition;

// Never fails.
zo::platform::Json SerializeGraphicDefinition(const GraphicDefinition& definition);
// Reads into a fresh definition, validates it and replaces `out` whole only
// on success; otherwise `out` is untouched and `error` (may be null) holds
// one sentence.
bool DeserializeGraphicDefinition(const zo::platform::Json& value, GraphicDefinition* out, std::string* error);

}  // namespace rmt::project
