#pragma once
// The file form of one graphic node. The writer leaves out several values
// while they hold their defaults and writes only the payload of the node's
// kind; the reader starts from a default node and demands every key the
// writer always writes, so a written node always reads back and a hand-made
// one missing such a key is refused.

#include <string>

#include "reelmint/project/graphic_node.h"
#include "zo/platform/json.h"

namespace rmt::project {

// Never fails.
zo::platform::Json GraphicNodeJson(const GraphicNode& node);
// On failure `out` is unchanged and `error` (may be null) gets one sentence.
bool ReadGraphicNode(const zo::platform::Json& value, GraphicNode* out, std::string* error);

}  // namespace rmt::project
