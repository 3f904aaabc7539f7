#pragma once
// One node of a motion-graphic scene and the records it is made of.
//
// A definition keeps its scene as a flat list of nodes in which a parent
// comes before its children; nodes name their group (`parentId`) and the node
// whose transform they follow (`transformParentId`) by id, never by pointer.
// Every node carries every payload (text, shape, path, video, polystar);
// only those its kind draws carry meaning. Every number that can animate is a
// zo::Curve on the graphic's own tick time line.
//
// Plain values: copies are deep, including a text node's unit program.
// Enumeration values are the numbers the project file's tokens stand for;
// values outside an enumeration are refused by validation, not here.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reelmint/project/blend_mode.h"
#include "reelmint/project/graphic_parameter_value.h"
#include "reelmint/project/graphic_polystar.h"
#include "reelmint/project/title_text.h"
#include "reelmint/project/title_unit_program.h"
#include "zo/core/curve.h"

namespace rmt::project {

// File tokens "group", "text", "rectangle", "ellipse", "path", "video",
// "polystar".
enum class GraphicNodeKind : int32_t {
  Group = 0,
  Text = 1,
  Rectangle = 2,
  Ellipse = 3,
  Path = 4,
  Video = 5,
  Polystar = 6,
};
// File tokens "content", "layer", "layer-folder", "cel", "guide-layer",
// "mask-layer".
enum class GraphicNodeRole : int32_t {
  Content = 0,
  Layer = 1,
  LayerFolder = 2,
  Cel = 3,
  GuideLayer = 4,
  MaskLayer = 5,
};
// When a node draws, by the state of a media slot. File tokens "always",
// "slot-empty", "slot-filled", "slot-offline".
enum class GraphicNodeCondition : int32_t { Always = 0, SlotEmpty = 1, SlotFilled = 2, SlotOffline = 3 };
// File tokens "cover", "contain".
enum class GraphicVideoFit : int32_t { Cover = 0, Contain = 1 };
// File tokens "none", "solid", "linearGradient", "radialGradient".
enum class GraphicPaintKind : int32_t { None = 0, Solid = 1, LinearGradient = 2, RadialGradient = 3 };
// File tokens "miter", "round", "bevel".
enum class GraphicStrokeJoin : int32_t { Miter = 0, Round = 1, Bevel = 2 };
// File tokens "butt", "round", "square".
enum class GraphicStrokeCap : int32_t { Butt = 0, Round = 1, Square = 2 };
// File tokens "dropShadow", "innerShadow", "glow", "blur", "bevel".
enum class GraphicFilterKind : int32_t { DropShadow = 0, InnerShadow = 1, Glow = 2, Blur = 3, Bevel = 4 };
// File tokens "simultaneous", "sequential".
enum class GraphicTrimMode : int32_t { Simultaneous = 0, Sequential = 1 };
// File tokens "original-in-front", "original-behind".
enum class GraphicRepeaterStacking : int32_t { OriginalInFront = 0, OriginalBehind = 1 };

// Placement of a node: anchor and position in canvas pixels, scales in
// percent, rotation and skews in degrees.
struct GraphicTransform {
  zo::Curve anchorX;
  zo::Curve anchorY;
  zo::Curve positionX;
  zo::Curve positionY;
  zo::Curve scaleX{100.0, {}};
  zo::Curve scaleY{100.0, {}};
  zo::Curve rotation;
  zo::Curve skewX;
  zo::Curve skewY;
  zo::Curve skewAxis;

  bool operator==(const GraphicTransform&) const = default;
};

// A colour stop uses its whole colour; an opacity stop only `offset` and the
// colour's alpha.
struct GraphicGradientStop {
  zo::Curve offset;
  GraphicColor color;

  bool operator==(const GraphicGradientStop&) const = default;
};

struct GraphicPaint {
  GraphicPaintKind kind = GraphicPaintKind::None;
  bool localCoordinates = false;  // gradient points are local to the node
  GraphicColor color;             // the solid colour
  zo::Curve startX;
  zo::Curve startY;
  zo::Curve endX{1.0, {}};
  zo::Curve endY;
  std::vector<GraphicGradientStop> stops;
  std::vector<GraphicGradientStop> opacityStops;
  zo::Curve opacity{1.0, {}};

  bool operator==(const GraphicPaint&) const = default;
};

struct GraphicStroke {
  bool enabled = false;
  GraphicPaint paint;
  zo::Curve width;
  GraphicStrokeJoin join = GraphicStrokeJoin::Miter;
  GraphicStrokeCap cap = GraphicStrokeCap::Butt;
  zo::Curve miterLimit{4.0, {}};
  std::vector<zo::Curve> dashPattern;
  zo::Curve dashOffset;

  bool operator==(const GraphicStroke&) const = default;
};

struct GraphicFilter {
  GraphicFilterKind kind = GraphicFilterKind::DropShadow;
  bool enabled = true;
  GraphicColor color;
  zo::Curve amount;
  zo::Curve radius;
  zo::Curve offsetX;
  zo::Curve offsetY;
  zo::Curve angle;

  bool operator==(const GraphicFilter&) const = default;
};

struct GraphicTextNode {
  std::wstring text;
  std::wstring suffix;
  bool typewriter = false;
  zo::Curve typewriterDuration{1.6, {}};  // seconds
  bool layoutBox = false;
  TextAlign boxAlign = TextAlign::Center;
  TextVerticalAlign boxVerticalAlign = TextVerticalAlign::Middle;
  zo::Curve margin{120.0, {}};
  zo::Curve padding;
  std::string fontAssetId;  // a GraphicFontAsset of the definition
  zo::Curve size{96.0, {}};
  zo::Curve tracking;
  zo::Curve lineHeight{1.0, {}};  // a multiple of the size
  zo::Curve boxWidth;
  zo::Curve boxHeight;
  TextAlign align = TextAlign::Center;
  TextVerticalAlign verticalAlign = TextVerticalAlign::Middle;
  bool bold = false;
  bool italic = false;
  bool pointText = false;
  TitleUnitProgramBox program;  // optional per-unit animation; copied deeply

  bool operator==(const GraphicTextNode&) const = default;
};

// Rectangles and ellipses draw it; a video node uses it as its frame and a
// path node as an optional box.
struct GraphicShapeNode {
  zo::Curve width{100.0, {}};
  zo::Curve height{100.0, {}};
  zo::Curve cornerRadius;
  bool reversed = false;

  bool operator==(const GraphicShapeNode&) const = default;
};

// One cubic Bezier piece from the previous end point (the contour's start for
// the first segment).
struct GraphicPathSegment {
  zo::Curve control1X;
  zo::Curve control1Y;
  zo::Curve control2X;
  zo::Curve control2Y;
  zo::Curve endX;
  zo::Curve endY;

  bool operator==(const GraphicPathSegment&) const = default;
};

struct GraphicPathContour {
  zo::Curve startX;
  zo::Curve startY;
  bool closed = false;
  std::vector<GraphicPathSegment> segments;

  bool operator==(const GraphicPathContour&) const = default;
};

struct GraphicPathNode {
  bool nonzeroFill = false;  // fill by the non-zero winding rule
  std::vector<GraphicPathContour> contours;
  // Node ids; a path with sources is a compound path that takes its outline
  // from those nodes.
  std::vector<std::string> sources;

  bool operator==(const GraphicPathNode&) const = default;
};

struct GraphicVideoSlot {
  std::string parameterId;  // the Media parameter whose media the slot shows
  GraphicVideoFit fit = GraphicVideoFit::Cover;
  bool fitBeforeTransform = false;

  bool operator==(const GraphicVideoSlot&) const = default;
};

struct GraphicTrim {
  bool enabled = false;
  zo::Curve start;
  zo::Curve end{100.0, {}};
  zo::Curve offset;
  GraphicTrimMode mode = GraphicTrimMode::Simultaneous;

  bool operator==(const GraphicTrim&) const = default;
};

struct GraphicOutlineOperators {
  zo::Curve roundCorners;  // corner radius
  GraphicTrim trim;

  bool operator==(const GraphicOutlineOperators&) const = default;
};

// Repetition of a group's contents.
struct GraphicRepeater {
  bool enabled = false;
  zo::Curve copies{3.0, {}};
  zo::Curve offset;
  zo::Curve anchorX;
  zo::Curve anchorY;
  zo::Curve positionX{100.0, {}};
  zo::Curve positionY;
  zo::Curve scaleX{100.0, {}};
  zo::Curve scaleY{100.0, {}};
  zo::Curve rotation;
  zo::Curve startOpacity{100.0, {}};
  zo::Curve endOpacity{100.0, {}};
  GraphicRepeaterStacking stacking = GraphicRepeaterStacking::OriginalInFront;

  bool operator==(const GraphicRepeater&) const = default;
};

struct GraphicNode {
  std::string id;                 // unique in the definition
  std::string parentId;           // containing group; empty at top level
  std::string transformParentId;  // node whose transform this one follows; empty: the group
  GraphicNodeKind kind = GraphicNodeKind::Group;
  GraphicNodeRole role = GraphicNodeRole::Content;
  std::wstring name;
  bool visible = true;
  std::optional<long long> visibleFrom;   // ticks
  std::optional<long long> visibleUntil;  // ticks
  bool locked = false;
  GraphicTransform transform;
  zo::Curve opacity{100.0, {}};  // percent
  BlendMode blend = BlendMode::Normal;
  GraphicPaint fill;
  GraphicStroke stroke;
  std::vector<GraphicFilter> filters;
  GraphicTextNode text;
  GraphicShapeNode shape;
  GraphicPathNode path;
  GraphicVideoSlot video;
  GraphicPolystarNode polystar;
  bool outlineOnly = false;  // serves only as an outline for compound paths
  GraphicOutlineOperators operators;
  GraphicRepeater repeater;
  GraphicNodeCondition condition = GraphicNodeCondition::Always;
  std::string conditionParameterId;  // the Media parameter the condition watches

  bool operator==(const GraphicNode&) const = default;
};

}  // namespace rmt::project
