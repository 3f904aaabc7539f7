#pragma once
// Repeaters: a group whose repeater is enabled draws its contents several
// times, each copy moved, scaled, turned and faded a step further than the one
// before. Expansion turns every enabled repeater of a node list into ordinary
// nodes at one time, so nothing downstream needs to know repeaters exist.
//
// Copy k of a node with the id "dot" gets the id "dot#k"; nested repeaters
// append again ("dot#2#0"). Each repeated group receives one child group per
// copy, named after the group with " copy " and k + 1, holding a full copy of
// the group's former contents.
//
// Works only on the list it is handed (node resolution's per-frame copy);
// any thread.

#include <cstddef>
#include <string>
#include <vector>

namespace rmt::project {

struct GraphicNode;

// At most this many copies per repeater (the copy count is clamped to it).
inline constexpr int kMaxRepeaterCopies = 1000;
// At most this many nodes in a list after an expansion.
inline constexpr size_t kMaxExpandedGraphicNodes = 50'000;

// Expands every enabled repeater of a group, in list order, nested ones once
// in every copy. True on success (a list without repeaters included); false
// with a sentence in `error` (when not null) when an expansion would exceed
// kMaxExpandedGraphicNodes. On failure the list keeps the expansions made so
// far, and the failing group is left switched off and empty.
bool ExpandGraphicRepeaters(std::vector<GraphicNode>& nodes, long long time, std::string* error);

}  // namespace rmt::project
