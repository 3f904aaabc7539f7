#pragma once
// Helpers of the built-in graphic scene builders: constructors of the few
// node shapes every preset is made of (rectangle, ellipse, ring, bar growing
// from its left edge, media slot, text block) and the fixed entrance
// animations put on them. The values they set are part of every preset's
// look. None of them can fail.
//
// Coordinates are canvas pixels, a shape being drawn centred on its position;
// times are seconds, turned into ticks rounded half away from zero. Every
// curve an animation helper writes holds two keys on the entrance ease and a
// constant of 0, replacing whatever the curve held.

#include <string>

#include "reelmint/project/graphic_node.h"

namespace rmt::project::scene {

// A solid paint of the colour, every other member at its default.
GraphicPaint SolidPaint(const GraphicColor& color);

GraphicNode Rectangle(std::string id, std::wstring name, double x, double y, double width, double height,
                      GraphicPaint paint, double cornerRadius);
GraphicNode Ellipse(std::string id, std::wstring name, double x, double y, double width, double height,
                    GraphicPaint paint);
// An outline circle: a fully transparent solid fill and an enabled stroke.
GraphicNode Ring(std::string id, std::wstring name, double x, double y, double diameter, GraphicPaint paint,
                 double strokeWidth);
// A rectangle anchored at the middle of its left edge, so x is that edge
// and an x-scale grows it rightwards.
GraphicNode BarFromLeft(std::string id, std::wstring name, double x, double y, double width, double height,
                        GraphicPaint paint, double cornerRadius);
// A video node showing the Media parameter, with the paint as its fill.
GraphicNode Slot(std::string id, std::wstring name, std::string parameterId, double x, double y, double width,
                 double height, GraphicPaint paint, double cornerRadius, GraphicVideoFit fit);
// A text block with a box 1.7 × size high and a solid fill of the colour.
GraphicNode Text(std::string id, std::wstring name, std::string fontAssetId, std::wstring text, double x, double y,
                 double size, double boxWidth, GraphicColor color);

// Scale from fromScale to 100 percent and opacity from 0 to 100.
void ScaleIn(GraphicNode& node, double fromScale, double start, double end);
// Position y from y + rise to y and opacity from 0 to 100.
void RiseIn(GraphicNode& node, double y, double rise, double start, double end);
// Scale x from 0 to 100.
void DrawX(GraphicNode& node, double start, double end);
// Scale y from 0 to 100.
void DrawY(GraphicNode& node, double start, double end);

// Replaces the node's unit program with one group over every unit that
// enters from the given offset, scales and rotation, fully transparent.
void UnitsIn(GraphicNode& node, TitleAnimationUnit unit, TitleUnitEase ease, double overlap, double start,
             double end, double offsetX, double offsetY, double scaleX, double scaleY, double rotation);
// Appends a group that draws every word equal to `match` in the colour for
// the node's whole life.
void HeldEmphasis(GraphicNode& node, std::wstring match, zo::Color color);

}  // namespace rmt::project::scene
