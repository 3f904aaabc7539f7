#pragma once
// The editor's authoring state of a motion-graphic definition: per-layer
// colour labels and outline view, ruler guides, the canvas grid, onion
// skinning, Match Points on path nodes and links from guide nodes to the
// nodes they guide. Nodes are named by id. A plain value; the default state
// is the one a new definition starts with.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rmt::project {

// File tokens "horizontal", "vertical".
enum class GraphicGuideOrientation : int32_t { Horizontal = 0, Vertical = 1 };

struct GraphicLayerAuthoring {
  std::string nodeId;
  int32_t color = 0;  // colour label swatch 0..9
  bool outline = false;

  bool operator==(const GraphicLayerAuthoring&) const = default;
};

struct GraphicRulerGuide {
  GraphicGuideOrientation orientation = GraphicGuideOrientation::Vertical;
  double position = 0;

  bool operator==(const GraphicRulerGuide&) const = default;
};

struct GraphicGridSettings {
  bool visible = false;
  bool snap = false;
  double spacing = 10;
  int32_t majorEvery = 10;  // every how many grid lines a major line is drawn

  bool operator==(const GraphicGridSettings&) const = default;
};

struct GraphicOnionSkin {
  bool enabled = false;
  bool outlines = false;
  int32_t framesBefore = 2;
  int32_t framesAfter = 2;
  std::optional<long long> anchor;  // ticks

  bool operator==(const GraphicOnionSkin&) const = default;
};

struct GraphicMatchPoint {
  std::string nodeId;  // a path node
  std::wstring label;
  long long fromTime = 0;  // ticks
  long long toTime = 0;
  double fromX = 0, fromY = 0, toX = 0, toY = 0;

  bool operator==(const GraphicMatchPoint&) const = default;
};

struct GraphicGuideLink {
  std::string guideNodeId;
  std::string targetNodeId;

  bool operator==(const GraphicGuideLink&) const = default;
};

struct GraphicAuthoring {
  std::vector<GraphicLayerAuthoring> layers;
  std::vector<GraphicRulerGuide> guides;
  GraphicGridSettings grid;
  GraphicOnionSkin onion;
  std::vector<GraphicMatchPoint> matchPoints;
  std::vector<GraphicGuideLink> guideLinks;

  // True when the state equals a default-constructed one.
  bool Empty() const { return *this == GraphicAuthoring{}; }

  bool operator==(const GraphicAuthoring&) const = default;
};

}  // namespace rmt::project
