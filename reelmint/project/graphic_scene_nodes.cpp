#include "reelmint/project/graphic_scene_nodes.h"

#include <cmath>
#include <utility>

#include "zo/core/tick_time.h"

namespace rmt::project::scene {
namespace {

long long SecondsToTicks(double seconds) {
  return static_cast<long long>(std::round(seconds * static_cast<double>(zo::kTicksPerSecond)));
}

zo::Curve Constant(double value) { return zo::Curve{value, {}}; }

// Two keys on the entrance ease: leaves `from` fast and settles on `to`.
zo::Curve Eased(double from, double to, double start, double end) {
  zo::Curve curve;
  zo::Keyframe first;
  first.time = SecondsToTicks(start);
  first.value = from;
  first.interpolation = zo::Interpolation::Bezier;
  first.outHandleX = 0.33;
  first.outHandleY = 1.0;
  first.inHandleX = 0.33;
  first.inHandleY = 0;
  zo::Keyframe second;
  second.time = SecondsToTicks(end);
  second.value = to;
  second.interpolation = zo::Interpolation::Bezier;
  second.outHandleX = 0.33;
  second.outHandleY = 0;
  second.inHandleX = 0.32;
  second.inHandleY = 0;
  curve.SetKey(first);
  curve.SetKey(second);
  return curve;
}

}  // namespace

GraphicPaint SolidPaint(const GraphicColor& color) {
  GraphicPaint paint;
  paint.kind = GraphicPaintKind::Solid;
  paint.color = color;
  return paint;
}

GraphicNode Rectangle(std::string id, std::wstring name, double x, double y, double width, double height,
                      GraphicPaint paint, double cornerRadius) {
  GraphicNode node;
  node.id = std::move(id);
  node.name = std::move(name);
  node.kind = GraphicNodeKind::Rectangle;
  node.transform.positionX = Constant(x);
  node.transform.positionY = Constant(y);
  node.shape.width = Constant(width);
  node.shape.height = Constant(height);
  node.shape.cornerRadius = Constant(cornerRadius);
  node.fill = std::move(paint);
  return node;
}

GraphicNode Ellipse(std::string id, std::wstring name, double x, double y, double width, double height,
                    GraphicPaint paint) {
  GraphicNode node = Rectangle(std::move(id), std::move(name), x, y, width, height, std::move(paint), 0);
  node.kind = GraphicNodeKind::Ellipse;
  return node;
}

GraphicNode Ring(std::string id, std::wstring name, double x, double y, double diameter, GraphicPaint paint,
                 double strokeWidth) {
  GraphicColor clear{Constant(0), Constant(0), Constant(0), Constant(0)};
  GraphicNode node = Ellipse(std::move(id), std::move(name), x, y, diameter, diameter, SolidPaint(clear));
  node.stroke.enabled = true;
  node.stroke.width = Constant(strokeWidth);
  node.stroke.paint = std::move(paint);
  return node;
}

GraphicNode BarFromLeft(std::string id, std::wstring name, double x, double y, double width, double height,
                        GraphicPaint paint, double cornerRadius) {
  GraphicNode node = Rectangle(std::move(id), std::move(name), x, y, width, height, std::move(paint), cornerRadius);
  node.transform.anchorX = Constant(-0.5 * width);
  return node;
}

GraphicNode Slot(std::string id, std::wstring name, std::string parameterId, double x, double y, double width,
                 double height, GraphicPaint paint, double cornerRadius, GraphicVideoFit fit) {
  GraphicNode node = Rectangle(std::move(id), std::move(name), x, y, width, height, std::move(paint), cornerRadius);
  node.kind = GraphicNodeKind::Video;
  node.video.parameterId = std::move(parameterId);
  node.video.fit = fit;
  return node;
}

GraphicNode Text(std::string id, std::wstring name, std::string fontAssetId, std::wstring text, double x, double y,
                 double size, double boxWidth, GraphicColor color) {
  GraphicNode node;
  node.id = std::move(id);
  node.name = std::move(name);
  node.kind = GraphicNodeKind::Text;
  node.transform.positionX = Constant(x);
  node.transform.positionY = Constant(y);
  node.text.fontAssetId = std::move(fontAssetId);
  node.text.text = std::move(text);
  node.text.size = Constant(size);
  node.text.boxWidth = Constant(boxWidth);
  node.text.boxHeight = Constant(1.7 * size);
  node.fill = SolidPaint(color);
  return node;
}

void ScaleIn(GraphicNode& node, double fromScale, double start, double end) {
  node.transform.scaleX = Eased(fromScale, 100, start, end);
  node.transform.scaleY = Eased(fromScale, 100, start, end);
  node.opacity = Eased(0, 100, start, end);
}

void RiseIn(GraphicNode& node, double y, double rise, double start, double end) {
  node.transform.positionY = Eased(y + rise, y, start, end);
  node.opacity = Eased(0, 100, start, end);
}

void DrawX(GraphicNode& node, double start, double end) { node.transform.scaleX = Eased(0, 100, start, end); }

void DrawY(GraphicNode& node, double start, double end) { node.transform.scaleY = Eased(0, 100, start, end); }

void UnitsIn(GraphicNode& node, TitleAnimationUnit unit, TitleUnitEase ease, double overlap, double start,
             double end, double offsetX, double offsetY, double scaleX, double scaleY, double rotation) {
  TitleUnitSegment segment;
  segment.begin = SecondsToTicks(start);
  segment.end = SecondsToTicks(end);
  UnitMotion& motion = segment.motion;
  motion.preset = TitleAnimationPreset::None;
  motion.ease = ease;
  motion.preState = TitleUnitPreState::Entrance;
  motion.order = TitleUnitOrder::Forward;
  motion.overlap = overlap;
  motion.offsetX = offsetX;
  motion.offsetY = offsetY;
  motion.scaleX = scaleX;
  motion.scaleY = scaleY;
  motion.rotation = rotation;
  motion.opacity = 0;
  TitleUnitGroup group;
  group.unit = unit;
  group.segments.push_back(std::move(segment));
  TitleUnitProgram program;
  program.groups.push_back(std::move(group));
  node.text.program = TitleUnitProgramBox(std::move(program));
}

void HeldEmphasis(GraphicNode& node, std::wstring match, zo::Color color) {
  TitleUnitProgram program;
  if (node.text.program) program = *node.text.program;
  TitleUnitGroup group;
  group.unit = TitleAnimationUnit::Word;
  group.match = std::move(match);
  group.colorEnabled = true;
  group.color = color;
  program.groups.push_back(std::move(group));
  node.text.program = TitleUnitProgramBox(std::move(program));
}

}  // namespace rmt::project::scene
