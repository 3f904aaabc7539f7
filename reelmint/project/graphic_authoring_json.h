#pragma once
// The editing-workspace state of a motion-graphic definition (layer colour
// labels and outlines, ruler guides, grid, onion skin, Match Points, guide
// links) and its file form, the "authoring" object of a definition.
//
// The writer answers nothing (a null value) for the default state, which a
// definition then leaves out; the reader starts from the default state and
// treats every key as optional, so a written state reads back equal.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zo/platform/json.h"

namespace rmt::project {

struct GraphicLayerAuthoring {
  std::string nodeId;
  int32_t color = 0;  // colour label swatch 0..9
  bool outline = false;

  bool operator==(const GraphicLayerAuthoring&) const = default;
};

struct GraphicRulerGuide {
  bool vertical = false;
  double position = 0;

  bool operator==(const GraphicRulerGuide&) const = default;
};

struct GraphicMatchPoint {
  std::string nodeId;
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
  bool gridVisible = false;
  bool gridSnap = false;
  double gridSpacing = 10;
  int32_t gridMajorEvery = 10;
  bool onionEnabled = false;
  bool onionOutlines = false;
  int32_t onionFramesBefore = 2;
  int32_t onionFramesAfter = 2;
  std::optional<long long> onionAnchor;
  std::vector<GraphicMatchPoint> matchPoints;
  std::vector<GraphicGuideLink> guideLinks;

  bool operator==(const GraphicAuthoring&) const = default;
};

// The "authoring" object, or a null value for the default state.
zo::platform::Json GraphicAuthoringJson(const GraphicAuthoring& authoring);
// Replaces `out` only on success; `error` (may be null) gets one sentence.
bool ReadGraphicAuthoring(const zo::platform::Json& value, GraphicAuthoring* out, std::string* error);

}  // namespace rmt::project
