#pragma once
// The outline operators of a motion graphic, applied to a node list at one
// time: polystars drawn as paths, rounded corners and trim paths (on a shape,
// or on a group for every shape inside it), compound paths that draw the
// outlines of other nodes, and shapes that serve only as outlines.
//
// Every shape whose outline changed is rewritten as a path node whose contours
// are constants at that time. Afterwards the list holds no visible polystar,
// no compound path and no visible outline-only shape; rectangles, ellipses and
// paths that no operator touched keep their kind and every value.
//
// Works only on the list it is handed (node resolution's per-frame copy, after
// repeater expansion); any thread.

#include <string>
#include <vector>

#include "reelmint/project/graphic_outline.h"

namespace rmt::project {

struct GraphicNode;
struct GraphicPathNode;

// True for rectangles, ellipses, paths and polystars.
bool GraphicNodeHasOutline(const GraphicNode& node);

// Replaces the path's contours with the outline's, every value a curve
// without keys. Contours without vertices, and open ones of a single vertex,
// are left out. `nonzeroFill` and `sources` stay as they are.
void AssignOutline(GraphicPathNode& path, const Outline& outline);

// Applies every outline operator of the list at `time`. Never fails: values
// that are not finite take neutral stand-ins, a compound path whose placement
// cannot be inverted draws only its own contours, and a shape left without
// contours is hidden rather than removed. Always returns true; `error` is
// never written.
bool ResolveGraphicOutlines(std::vector<GraphicNode>& nodes, long long time, std::string* error);

}  // namespace rmt::project
