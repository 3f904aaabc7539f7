#include "zo/ui/chrome_painter.h"

#include <algorithm>

#include "zo/core/active_theme.h"
#include "zo/ui/renderer.h"

namespace zo::ui {
namespace {

constexpr float kVisibleAlpha = 0.001f;
constexpr float kRoundedRadius = 0.5f;

class BoxPainter final : public ChromePainter {
 public:
  Rect DrawPrimitive(Renderer& renderer, ChromePrimitive primitive,
                     const ChromeOptions& options) const override {
    if (primitive == ChromePrimitive::Content) return options.rect;
    const bool rounded = options.cornerRadius > kRoundedRadius;
    if (options.fill.a > kVisibleAlpha) {
      if (rounded) {
        renderer.FillRoundedRect(options.rect, options.fill, options.cornerRadius);
      } else {
        renderer.FillRect(options.rect, options.fill);
      }
    }
    if (options.strokeWidth > 0 && options.stroke.a > kVisibleAlpha) {
      if (rounded) {
        renderer.DrawRoundedRect(options.rect, options.stroke, options.cornerRadius, options.strokeWidth);
      } else {
        renderer.DrawRect(options.rect, options.stroke, options.strokeWidth);
      }
    }
    const float w = options.strokeWidth;
    return Rect{options.rect.x + w, options.rect.y + w, std::max(options.rect.width - 2 * w, 0.0f),
                std::max(options.rect.height - 2 * w, 0.0f)};
  }
};

}  // namespace

CaptionLayout ChromePainter::GetCaptionLayout() const {
  const Theme& theme = GetTheme();
  CaptionLayout layout;
  layout.titlePadding = theme.spacingM;
  const float inset = std::max(theme.borderWidth, 0.0f);
  layout.insets = Thickness{inset, inset, inset, inset};
  return layout;
}

const ChromePainter& PlainChromePainter() {
  static const BoxPainter painter;
  return painter;
}

const ChromePainter* gChromePainter = &PlainChromePainter();

}  // namespace zo::ui
