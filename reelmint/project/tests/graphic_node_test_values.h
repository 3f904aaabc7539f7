#pragma once
// Seeded graphic nodes for the file round-trip tests: every field the file
// form keeps for the node's kind holds a seeded value, the others their
// defaults.

#include "reelmint/project/graphic_node.h"
#include "reelmint/project/tests/json_test_values.h"

namespace rmt::project::testing {

inline GraphicColor SeededColor(ValueSource& v) {
  return {v.Curve(), v.Curve(), v.Curve(), v.Curve()};
}

inline GraphicPaint SeededPaint(ValueSource& v) {
  GraphicPaint p;
  p.kind = static_cast<GraphicPaintKind>(v.Int(0, 3));
  p.localCoordinates = v.Flag();
  p.color = SeededColor(v);
  p.startX = v.Curve();
  p.startY = v.Curve();
  p.endX = v.Curve();
  p.endY = v.Curve();
  for (int i = v.Int(0, 2); i > 0; --i) p.stops.push_back({v.Curve(), SeededColor(v)});
  for (int i = v.Int(0, 2); i > 0; --i) {
    GraphicGradientStop stop;  // the file keeps only the offset and alpha
    stop.offset = v.Curve();
    stop.color.alpha = v.Curve();
    p.opacityStops.push_back(std::move(stop));
  }
  p.opacity = v.Curve();
  return p;
}

inline GraphicNode SeededNode(ValueSource& v, GraphicNodeKind kind) {
  GraphicNode n;
  n.id = "node-" + std::to_string(v.Int(0, 999));
  n.parentId = v.Flag() ? "group" : "";
  n.transformParentId = v.Flag() ? "other" : "";
  n.kind = kind;
  n.role = static_cast<GraphicNodeRole>(v.Int(0, 5));
  n.name = v.Text();
  n.visible = v.Flag();
  if (v.Flag()) n.visibleFrom = v.Ticks();
  if (v.Flag()) n.visibleUntil = v.Ticks();
  n.locked = v.Flag();
  GraphicTransform& t = n.transform;
  for (zo::Curve* c : {&t.anchorX, &t.anchorY, &t.positionX, &t.positionY, &t.scaleX, &t.scaleY, &t.rotation,
                       &t.skewX, &t.skewY, &t.skewAxis}) {
    *c = v.Curve();
  }
  n.opacity = v.Curve();
  n.blend = static_cast<BlendMode>(v.Int(0, 13));
  n.fill = SeededPaint(v);
  n.stroke.enabled = v.Flag();
  n.stroke.paint = SeededPaint(v);
  n.stroke.width = v.Curve();
  n.stroke.join = static_cast<GraphicStrokeJoin>(v.Int(0, 2));
  n.stroke.cap = static_cast<GraphicStrokeCap>(v.Int(0, 2));
  n.stroke.miterLimit = v.Curve();
  for (int i = v.Int(0, 3); i > 0; --i) n.stroke.dashPattern.push_back(v.Curve());
  n.stroke.dashOffset = v.Curve();
  for (int i = v.Int(0, 2); i > 0; --i) {
    n.filters.push_back({static_cast<GraphicFilterKind>(v.Int(0, 4)), v.Flag(), SeededColor(v), v.Curve(), v.Curve(),
                         v.Curve(), v.Curve(), v.Curve()});
  }
  if (v.Flag()) {
    n.condition = static_cast<GraphicNodeCondition>(v.Int(1, 3));
    n.conditionParameterId = "slot";
  }
  n.outlineOnly = v.Flag();
  if (v.Flag()) {
    n.operators.roundCorners = v.Curve();
    n.operators.trim = {v.Flag(), v.Curve(), v.Curve(), v.Curve(), static_cast<GraphicTrimMode>(v.Int(0, 1))};
  }
  if (v.Flag()) {
    GraphicRepeater& r = n.repeater;
    r.enabled = v.Flag();
    for (zo::Curve* c : {&r.copies, &r.offset, &r.anchorX, &r.anchorY, &r.positionX, &r.positionY, &r.scaleX,
                         &r.scaleY, &r.rotation, &r.startOpacity, &r.endOpacity}) {
      *c = v.Curve();
    }
    r.stacking = static_cast<GraphicRepeaterStacking>(v.Int(0, 1));
  }
  switch (kind) {
    case GraphicNodeKind::Text: {
      GraphicTextNode& x = n.text;
      x.text = v.Text();
      x.suffix = v.Text();
      x.typewriter = v.Flag();
      if (x.typewriter) x.typewriterDuration = v.Curve();
      x.layoutBox = v.Flag();
      if (x.layoutBox) {
        x.boxAlign = static_cast<TextAlign>(v.Int(0, 3));
        x.boxVerticalAlign = static_cast<TextVerticalAlign>(v.Int(0, 2));
        x.margin = v.Curve();
        x.padding = v.Curve();
      }
      x.fontAssetId = "font-" + std::to_string(v.Int(0, 9));
      x.size = v.Curve();
      x.tracking = v.Curve();
      x.lineHeight = v.Curve();
      x.boxWidth = v.Curve();
      x.boxHeight = v.Curve();
      x.align = static_cast<TextAlign>(v.Int(0, 3));
      x.verticalAlign = static_cast<TextVerticalAlign>(v.Int(0, 2));
      x.bold = v.Flag();
      x.italic = v.Flag();
      x.pointText = v.Flag();
      if (v.Flag()) {
        TitleUnitProgram program;
        TitleUnitGroup group;
        group.spans = {{0, 2}};
        group.match = L"word";
        group.opacity = 0.5;
        program.groups.push_back(group);
        x.program = TitleUnitProgramBox(std::move(program));
      }
      break;
    }
    case GraphicNodeKind::Rectangle:
    case GraphicNodeKind::Ellipse:
      n.shape = {v.Curve(), v.Curve(), v.Curve(), v.Flag()};
      break;
    case GraphicNodeKind::Path:
      n.path.nonzeroFill = v.Flag();
      for (int i = v.Int(0, 2); i > 0; --i) {
        GraphicPathContour contour{v.Curve(), v.Curve(), v.Flag(), {}};
        for (int j = v.Int(0, 3); j > 0; --j) {
          contour.segments.push_back({v.Curve(), v.Curve(), v.Curve(), v.Curve(), v.Curve(), v.Curve()});
        }
        n.path.contours.push_back(std::move(contour));
      }
      if (v.Flag()) n.path.sources = {"a", "b.c"};
      if (v.Flag()) n.shape = {v.Curve(), v.Curve(), v.Curve(), v.Flag()};
      break;
    case GraphicNodeKind::Video:
      n.video = {"media", static_cast<GraphicVideoFit>(v.Int(0, 1)), v.Flag()};
      n.shape = {v.Curve(), v.Curve(), v.Curve(), false};
      break;
    case GraphicNodeKind::Polystar:
      n.polystar = {static_cast<GraphicPolystarType>(v.Int(0, 1)), v.Curve(), v.Curve(), v.Curve(), v.Curve(),
                    v.Curve(), v.Flag()};
      break;
    case GraphicNodeKind::Group:
      break;
  }
  return n;
}

}  // namespace rmt::project::testing
