#pragma once
// The editing-workspace state of a motion-graphic definition (layer colour
// labels and outlines, ruler guides, grid, onion skin, Match Points, guide
// links) and its file form, the "authoring" object of a definition.
//
// The writer answers nothing (a null value) for the default state, which a
// definition then leaves out; the reader starts from the default state and
// treats every key as optional, so a written state reads back equal.

#include <string>

#include "reelmint/project/graphic_authoring.h"
#include "zo/platform/json.h"

namespace rmt::project {

// The "authoring" object, or a null value for the default state.
zo::platform::Json GraphicAuthoringJson(const GraphicAuthoring& authoring);
// Replaces `out` only on success; `error` (may be null) gets one sentence.
bool ReadGraphicAuthoring(const zo::platform::Json& value, GraphicAuthoring* out, std::string* error);

}  // namespace rmt::project
