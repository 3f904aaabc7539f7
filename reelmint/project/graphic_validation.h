#pragma once
// The checks behind ValidateGraphicDefinition and ValidateGraphicInstance
// (declared in graphic_definition.h), for callers that check one part on its
// own. Each answers true for valid. Those with a `message` put the sentence
// of the first failed check there when it is not null. Nothing is changed.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "reelmint/project/graphic_definition.h"

namespace rmt::project {

// Limits on what one definition may hold, so that checking, resolving and
// drawing it stay bounded.
inline constexpr size_t kMaxGraphicNodes = 10'000;
inline constexpr size_t kMaxGraphicBindings = 10'000;
// Contours and segments of all path nodes together.
inline constexpr size_t kMaxGraphicPathSegments = 100'000;
// Outlines that all compound paths together gather from their sources (each
// source, and each node under a group source, counted once per path).
inline constexpr size_t kMaxGraphicOutlineGathering = 100'000;

using GraphicNodesById = std::unordered_map<std::string_view, const GraphicNode*>;
using GraphicNodeIndexById = std::unordered_map<std::string_view, size_t>;

// One or more ASCII letters, digits, "_", "-" or ".".
bool ValidId(std::string_view id);
// A finite constant; without keys within low..high, with keys finite and
// every key value within low..high.
bool CurveInRange(const zo::Curve& curve, double low, double high);
bool ValidParameterValue(const GraphicParameterValue& value);
bool ValidPaint(const GraphicPaint& paint);
// Every curve of the node is finite and its miter limit is at least 1.
bool ValidNodeCurves(const GraphicNode& node);
bool ValidUnitProgram(const TitleUnitProgram& program);
// No rate (0 over a positive denominator), or a rate of at most 1000 frames
// per second in terms of at most a million whose frame is whole ticks.
bool ValidFrameRate(const zo::Rational& rate);
// Compound-path sources, polystar type, outline operators, repeater and
// outline-only use of one node.
bool ValidOutlineFeatures(const GraphicNode& node, const GraphicNodesById& nodes, std::string* message);
// `inGuides` holds GraphicNodesInGuides of the definition's nodes.
bool ValidAuthoring(const GraphicDefinition& definition, const std::vector<bool>& inGuides,
                    const GraphicNodeIndexById& index, std::string* message);

}  // namespace rmt::project
