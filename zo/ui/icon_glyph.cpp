#include "zo/ui/icon_glyph.h"

#include <algorithm>

#include "zo/core/active_theme.h"
#include "zo/ui/control_style.h"
#include "zo/ui/renderer.h"

namespace zo::ui {

IconGlyph::IconGlyph(const char* markup, float side) : icon(markup), size(side) { enabled = true; }

IconGlyph::~IconGlyph() = default;

void IconGlyph::SetIcon(const char* markup) {
  if (markup == icon) return;
  icon = markup;
  Invalidate(kDirtyPaint);
}

Size IconGlyph::OnMeasure(const Constraints& constraints) {
  const float side = size * UiScale();
  return LimitControlSize(Size{side, side}, Size{}, constraints);
}

void IconGlyph::OnPaint(Renderer& renderer) {
  const float side = std::min(bounds.width, bounds.height);
  const Rect square{bounds.x + (bounds.width - side) / 2, bounds.y + (bounds.height - side) / 2, side, side};
  renderer.DrawSvgIcon(icon, square, style.ResolvedForeground(GetTheme().textMuted));
}

}  // namespace zo::ui
