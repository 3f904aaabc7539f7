#pragma once
// Cursor drawings: which styles are the platform's own cursors, the built-in
// line drawings of all the others with their colours, boxes and hot spots,
// the size of native cursor images, and the painter that draws a cursor into
// a frame (the large-pointer overlay and the headless host's rendered frames).
//
// Drawings live in a 32 x 32 cursor box. Each layer is a 24 x 24 SVG line
// icon with white strokes, placed at `rect` inside the box and tinted with
// `color`. Every style that is not a platform cursor and is a valid style
// with a drawing (6 to 24 and 26 to 28) gets a built native cursor.
//
// The SVG texts are static; their pointers stay valid for the whole process.
// Lookups are pure and callable from any thread; painting is UI thread only.

#include <array>
#include <cstdint>
#include <vector>

#include "zo/core/geometry.h"
#include "zo/ui/cursor_style.h"
#include "zo/ui/key_event.h"

namespace zo::ui {

class Element;
class Renderer;

struct CursorSvgLayer {
  const char* svg = nullptr;         // null: no layer
  Rect rect;                         // inside the 32 x 32 cursor box
  std::uint32_t color = 0xFFFFFFFF;  // ARGB: alpha in the top byte
};

struct CursorDrawing {
  std::array<CursorSvgLayer, 2> layers;
  int layerCount = 0;     // 0, 1 or 2
  Point hotSpot{16, 16};  // in the cursor box
};

// The size of a native cursor and its hot spot in pixels; the window fills
// `pixels` by rasterising the drawing. All zero for styles without one.
struct CursorImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t hotX = 0;
  std::int32_t hotY = 0;
  std::vector<std::uint8_t> pixels;
};

// True for the platform's own cursors: 1 to 5 and 25.
bool UsesStockCursor(CursorStyle style);

// The drawing a native cursor of the style is built from; no layers (hot spot
// 16, 16) for the platform's cursors, 0, 29, 30 and anything out of range.
CursorDrawing CursorSvgForStyle(CursorStyle style);

// The drawing painted by the cursor overlay: the platform's cursors get
// drawings of their own, 0, 29 and 30 none, everything else its cursor
// drawing.
CursorDrawing OverlayCursorSvgForStyle(CursorStyle style);

// The native cursor's size at `scale` (clamped to 0.5..4; NaN counts as 1):
// a square of max(round(32 x scale), 16) pixels with the hot spot scaled
// into it. All zero for styles that are not built.
CursorImage BuildCursorImage(CursorStyle style, float scale);

// Paints the overlay drawing of `style` (the arrow when it has none) with its
// hot spot at `at`, `size` units for the 32-unit cursor box: a near-black
// outline in eight directions, then the drawing in its colours. Styles 0, 29
// and 30 paint nothing.
void PaintOverlayCursor(Renderer& renderer, CursorStyle style, Point at, float size);

// The cursor a host shows for the pointer at `at` (window coordinates): asks
// `start` (the element holding pointer capture, or the hit element) and then
// its ancestors through OnQueryCursor until one answers a non-zero style; the
// arrow when none does or `start` is null. The walk stops with the arrow when
// a handler moved its element elsewhere in the tree.
CursorStyle QueryCursorFrom(Element* start, Point at, KeyMod modifiers);

}  // namespace zo::ui
