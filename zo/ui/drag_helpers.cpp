#include "zo/ui/drag_helpers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "zo/core/active_theme.h"
#include "zo/ui/renderer.h"

namespace zo::ui {
namespace {

constexpr float kEdgeBand = 24;
constexpr double kEdgeSpeed = 1200;  // units per second at the edge
constexpr double kMaxEdgeStep = 0.05;

Color WithAlpha(Color c, float alpha) {
  c.a = alpha;
  return c;
}

// -1..0 in the leading band, 0..1 in the trailing band, else 0. The leading
// band is tested first, so it wins where narrow bands overlap.
float EdgeFactor(float position, float start, float length) {
  if (position < start + kEdgeBand) return -std::min((start + kEdgeBand - position) / kEdgeBand, 1.0f);
  if (position > start + length - kEdgeBand) {
    return std::min((position - (start + length - kEdgeBand)) / kEdgeBand, 1.0f);
  }
  return 0;
}

}  // namespace

bool DragThresholdPassed(Point press, Point now, float threshold) {
  const float dx = now.x - press.x;
  const float dy = now.y - press.y;
  return dx * dx + dy * dy > threshold * threshold;
}

Rect RectFromCorners(Point a, Point b) {
  return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

void PaintSelectionMarquee(Renderer& renderer, const Rect& rect) {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  PaintSelectionMarquee(
      renderer, rect,
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
}

void PaintSelectionMarquee(Renderer& renderer, const Rect& rect, std::uint64_t steadyMilliseconds) {
  if (!(rect.width > 0) || !(rect.height > 0)) return;
  const Theme& theme = GetTheme();
  renderer.FillRect(rect, WithAlpha(theme.accent, 0.12f));
  renderer.DrawRect(rect, theme.strongOverlay, 1);
  renderer.DrawRectDashed(rect, theme.shadow, 1, 4, static_cast<float>(steadyMilliseconds % 16));
}

ScrollStep ComputeEdgeScroll(const Rect& viewport, Point pointer, double seconds, EdgeScrollAxes axes) {
  ScrollStep step;
  if (axes == kEdgeScrollNone || !(viewport.width > 0) || !(viewport.height > 0) || !(seconds > 0))
    return step;
  const double dt = std::min(seconds, kMaxEdgeStep);
  if ((axes & kEdgeScrollHorizontal) != 0) {
    const double f = EdgeFactor(pointer.x, viewport.x, viewport.width);
    step.dx = static_cast<float>(f * std::fabs(f) * kEdgeSpeed * dt);
  }
  if ((axes & kEdgeScrollVertical) != 0) {
    const double f = EdgeFactor(pointer.y, viewport.y, viewport.height);
    step.dy = static_cast<float>(f * std::fabs(f) * kEdgeSpeed * dt);
  }
  return step;
}

DragGhostPainter MakeDragChip(std::wstring text, const char* svgIcon) {
  return [text = std::move(text), svgIcon](Renderer& r, Point p) {
    const Theme& theme = GetTheme();
    const float s = UiScale();
    const float textWidth = r.MeasureText(text, theme.smallFontSize, false, 1000000).width;
    const float iconRoom = svgIcon != nullptr ? 22 * s : 0;
    const Rect chip{p.x + 12 * s, p.y + 10 * s, std::max(72 * s, textWidth + 2 * 10 * s + iconRoom), 28 * s};
    r.FillRoundedRect(chip, WithAlpha(theme.panelBackground, 0.96f), theme.cornerRadius);
    r.DrawRoundedRect(chip, theme.accent, theme.cornerRadius, s);
    if (svgIcon != nullptr)
      r.DrawSvgIcon(svgIcon, Rect{chip.x + 7 * s, chip.y + 5 * s, 18 * s, 18 * s}, theme.textTertiary);
    r.DrawText(
        text, Rect{chip.x + 10 * s + iconRoom, chip.y, chip.width - 2 * 10 * s - iconRoom, chip.height},
        theme.text, theme.smallFontSize, false, TextAlignment::Leading, ParagraphAlignment::Center, true);
  };
}

}  // namespace zo::ui
