#pragma once
// Small helpers that elements use while dragging: the drag threshold, the
// rectangle between two corners, the selection marquee, edge auto-scroll and
// the ready-made drag chip ghost.
//
// UI thread only (they read the active theme).

#include <cstdint>
#include <string>

#include "zo/core/geometry.h"
#include "zo/ui/drag_payload.h"

namespace zo::ui {

class Renderer;

enum EdgeScrollAxes : std::int32_t {
  kEdgeScrollNone = 0,
  kEdgeScrollHorizontal = 1,
  kEdgeScrollVertical = 2,
  kEdgeScrollBoth = 3,
};

// How far to scroll in one step.
struct ScrollStep {
  float dx = 0;
  float dy = 0;
};

// Whether `now` lies strictly farther than `threshold` from `press`: a move
// of exactly the threshold does not start a drag.
bool DragThresholdPassed(Point press, Point now, float threshold);
// The rectangle spanned by two opposite corners, in any order.
Rect RectFromCorners(Point a, Point b);
// Fills `rect` with the accent colour at alpha 0.12 and outlines it with a
// solid line and a dashed line marching with the steady clock. Nothing for a
// rectangle without width or height.
void PaintSelectionMarquee(Renderer& renderer, const Rect& rect);
// As above, with the clock reading (milliseconds) given.
void PaintSelectionMarquee(Renderer& renderer, const Rect& rect, std::uint64_t steadyMilliseconds);
// The scroll step for a pointer near the edges of `viewport` during `seconds`
// (capped at 0.05): in a 24-unit band at each edge the speed grows
// quadratically to 1200 units per second at the edge and beyond. Zero for no
// axes, an empty viewport or no time.
ScrollStep ComputeEdgeScroll(const Rect& viewport, Point pointer, double seconds, EdgeScrollAxes axes);
// A ghost that draws a rounded chip with the text (and the SVG icon, may be
// null) just below and right of the pointer. The icon markup must outlive the
// painter.
DragGhostPainter MakeDragChip(std::wstring text, const char* svgIcon);

}  // namespace zo::ui
