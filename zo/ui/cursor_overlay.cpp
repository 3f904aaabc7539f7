// Painting a cursor into a frame, and the walk by which hosts find the cursor
// an element asks for.

#include <memory>
#include <utility>

#include "zo/core/color.h"
#include "zo/ui/cursors.h"
#include "zo/ui/element.h"
#include "zo/ui/renderer.h"

namespace zo::ui {
namespace {

Color LayerColor(std::uint32_t argb) {
  const auto channel = [argb](int shift) { return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f; };
  const std::uint32_t alpha = argb >> 24;
  return Color{channel(16), channel(8), channel(0), alpha == 0 ? 1.0f : static_cast<float>(alpha) / 255.0f};
}

}  // namespace

void PaintOverlayCursor(Renderer& r, CursorStyle style, Point at, float size) {
  if (style == kCursorNoPreference || style == kCursorBlank29 || style == kCursorBlank30) return;
  CursorDrawing drawing = OverlayCursorSvgForStyle(style);
  if (drawing.layerCount == 0 || drawing.layers[0].svg == nullptr)
    drawing = OverlayCursorSvgForStyle(kCursorArrow);
  const float u = size / 32.0f;
  const Point origin{at.x - drawing.hotSpot.x * u, at.y - drawing.hotSpot.y * u};
  const auto placed = [&](const CursorSvgLayer& layer, float dx, float dy) {
    return Rect{origin.x + layer.rect.x * u + dx, origin.y + layer.rect.y * u + dy, layer.rect.width * u,
                layer.rect.height * u};
  };
  const float d = 2 * u;
  const Point offsets[8] = {{-d, 0}, {d, 0}, {0, -d}, {0, d}, {-d, -d}, {d, -d}, {-d, d}, {d, d}};
  const Color outline{16.0f / 255.0f, 16.0f / 255.0f, 18.0f / 255.0f, 1.0f};
  const int count = drawing.layerCount;
  for (const Point& offset : offsets) {
    for (int i = 0; i < count; ++i) {
      const CursorSvgLayer& layer = drawing.layers[i];
      if (layer.svg != nullptr) r.DrawSvgIcon(layer.svg, placed(layer, offset.x, offset.y), outline);
    }
  }
  for (int i = 0; i < count; ++i) {
    const CursorSvgLayer& layer = drawing.layers[i];
    if (layer.svg != nullptr) r.DrawSvgIcon(layer.svg, placed(layer, 0, 0), LayerColor(layer.color));
  }
}

CursorStyle QueryCursorFrom(Element* start, Point at, KeyMod modifiers) {
  // Each element is kept alive while it answers; its parent is remembered
  // first, since the answer may take the element out of the tree.
  std::shared_ptr<Element> keep = start != nullptr ? start->weak_from_this().lock() : nullptr;
  for (Element* e = start; e != nullptr;) {
    Element* parent = e->parent;
    std::shared_ptr<Element> keepParent = parent != nullptr ? parent->weak_from_this().lock() : nullptr;
    const CursorStyle style = e->OnQueryCursor(at, modifiers);
    if (style != kCursorNoPreference) return style;
    if (e->parent != parent) break;
    e = parent;
    keep = std::move(keepParent);
  }
  return kCursorArrow;
}

}  // namespace zo::ui
