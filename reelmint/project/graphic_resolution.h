#pragma once
// Node resolution: a placed graphic (definition and instance) turned into the
// list of nodes to draw at one time. The result is a copy of the definition's
// nodes with every parameter binding applied (the instance's override, else
// the parameter's default), visibility windows and guide layers applied,
// typewriter text, suffixes, layout boxes and text-size fitting done, then
// repeaters expanded and outline operators applied. Every curve resolution
// sets is frozen to a constant.
//
// Resolution reads the definition and the instance only; it always builds its
// result in a list of its own and hands it to the caller's list, which must
// not be the definition's. It keeps no state; any thread.

#include <string>
#include <string_view>
#include <vector>

#include "reelmint/project/graphic_definition.h"

namespace rmt::project {

// One applied binding, for explaining a resolution.
struct GraphicBindingTraceEntry {
  std::string parameterId;
  std::string nodeId;
  std::string property;
  GraphicParameterValue value;  // the value as applied
  std::string source;           // "override" or "default"
  std::string note;             // for emphasis bindings: whether the emphasis matched

  bool operator==(const GraphicBindingTraceEntry&) const = default;
};

// Fills `out` with the nodes of the placed graphic at `time` (scene ticks).
// On failure `error` (when not null) gets one sentence; after a failure of the
// definition or instance checks `out` is untouched, after a later one it holds
// the nodes as far as they were resolved. `trace`, when given, is emptied and
// receives one entry per applied binding, in binding order.
bool ResolveGraphicNodes(const GraphicDefinition& definition, const GraphicInstance& instance, long long time,
                         std::vector<GraphicNode>* out, std::string* error,
                         std::vector<GraphicBindingTraceEntry>* trace = nullptr);

// The display name of the first node with the id, or the id itself when no
// node has it or its name is empty.
std::wstring NodeName(const GraphicDefinition& definition, std::string_view nodeId);

}  // namespace rmt::project
