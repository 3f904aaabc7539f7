#include "zo/ui/caption_geometry.h"

#include <algorithm>

#include "zo/core/active_theme.h"
#include "zo/ui/text_measure.h"

namespace zo::ui {

CaptionGeometry ComputeCaptionGeometry(const Rect& r, float captionHeight, float buttonWidth,
                                       const CaptionLayout& layout) {
  CaptionGeometry g;
  g.caption = Rect{r.x, r.y, r.width, std::min(captionHeight, r.height)};
  const float right = g.caption.x + g.caption.width;
  const float bottom = g.caption.y + g.caption.height;
  const float left = std::min(g.caption.x + std::max(layout.insets.left, 0.0f), right);
  const float top = std::min(g.caption.y + std::max(layout.insets.top, 0.0f), bottom);
  g.inner = Rect{left, top, std::max(right - std::max(layout.insets.right, 0.0f) - left, 0.0f),
                 std::max(bottom - std::max(layout.insets.bottom, 0.0f) - top, 0.0f)};
  float leftCursor = g.inner.x;
  float rightCursor = g.inner.x + g.inner.width;
  auto width = [&] { return std::min(std::max(rightCursor - leftCursor, 0.0f), std::max(buttonWidth, 0.0f)); };
  auto fromLeft = [&](Rect& slot) {
    const float w = width();
    slot = Rect{leftCursor, g.inner.y, w, g.inner.height};
    leftCursor += w;
  };
  auto fromRight = [&](Rect& slot) {
    const float w = width();
    rightCursor -= w;
    slot = Rect{rightCursor, g.inner.y, w, g.inner.height};
  };
  if (layout.menuButton) fromLeft(g.menuButton);
  if (layout.closeLeft) fromLeft(g.closeButton);
  if (layout.closeRight) fromRight(g.closeButton);
  if (layout.maximizeButton) fromRight(g.maximizeButton);
  if (layout.minimizeButton) fromRight(g.minimizeButton);
  g.title = Rect{leftCursor, g.inner.y, std::max(rightCursor - leftCursor, 0.0f), g.inner.height};
  return g;
}

Rect ComputeCaptionTitleBounds(const CaptionGeometry& g, const CaptionLayout& layout, std::wstring_view title) {
  Rect slot = g.title;
  if (layout.centredTitle) {
    const float text = MeasureUiText(title, GetTheme().fontSize, true, 1000000, FontFamily{}, true, false).width;
    const float w = std::min(std::max(text + 2 * layout.titlePadding, 0.0f), slot.width);
    slot = Rect{slot.x + (slot.width - w) * 0.5f, slot.y, w, slot.height};
  } else if (layout.titlePadding > 0) {
    const float pad = std::min(layout.titlePadding, slot.width * 0.5f);
    slot = Rect{slot.x + pad, slot.y, slot.width - 2 * pad, slot.height};
  }
  const float x0 = std::max(slot.x, g.inner.x);
  const float y0 = std::max(slot.y, g.inner.y);
  const float x1 = std::min(slot.x + slot.width, g.inner.x + g.inner.width);
  const float y1 = std::min(slot.y + slot.height, g.inner.y + g.inner.height);
  if (x1 <= x0 || y1 <= y0) return Rect{};
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace zo::ui
