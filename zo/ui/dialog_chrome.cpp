#include "zo/ui/dialog_chrome.h"

#include <algorithm>

#include "zo/core/active_theme.h"
#include "zo/ui/caption_geometry.h"
#include "zo/ui/chrome_painter.h"
#include "zo/ui/renderer.h"

namespace zo::ui {

bool DialogUsesWindowChrome() { return gChromePainter != nullptr && gChromePainter->UsesWindowChrome(); }

float DialogCaptionBandHeight() { return DialogUsesWindowChrome() ? GetTheme().captionHeight : 0.0f; }

float DialogContentFrameInset() {
  if (!DialogUsesWindowChrome()) return 0;
  const Thickness t = gChromePainter->WindowFrameInsets();
  return std::max({t.left, t.top, t.right, t.bottom});
}

void DrawDialogChrome(Renderer& renderer, const Rect& card, std::wstring_view title) {
  const ChromePainter* painter = gChromePainter;
  if (painter == nullptr) return;
  const Theme& theme = GetTheme();

  ChromeOptions frame;
  frame.rect = card;
  frame.state = kChromeStateWindowActive;
  frame.fill = theme.windowBackground;
  frame.stroke = theme.border;
  frame.strokeWidth = theme.borderWidth;
  const Rect inner = painter->DrawPrimitive(renderer, ChromePrimitive::Window, frame);

  const float band = std::min(inner.height, theme.captionHeight);
  if (band <= 0) return;
  const CaptionLayout layout = painter->GetCaptionLayout();
  const Color fill = layout.plainTitle ? theme.windowBackground : theme.accent;
  const Color ink = layout.plainTitle ? theme.text : theme.textOnAccent;

  ChromeOptions bandOptions;
  bandOptions.rect = Rect{inner.x, inner.y, inner.width, band};
  bandOptions.state = kChromeStateWindowActive;
  bandOptions.fill = fill;
  bandOptions.stroke = theme.border;
  bandOptions.strokeWidth = theme.borderWidth;
  painter->DrawPrimitive(renderer, ChromePrimitive::CaptionBand, bandOptions);

  CaptionLayout buttons = layout;
  buttons.minimizeButton = false;
  buttons.maximizeButton = false;
  const CaptionGeometry geometry = ComputeCaptionGeometry(bandOptions.rect, band, theme.captionButtonWidth, buttons);
  ChromeOptions glyph;
  glyph.state = kChromeStateWindowActive;
  glyph.fill = fill;
  glyph.stroke = ink;
  glyph.strokeWidth = theme.borderWidth;
  if (geometry.menuButton.width > 0) {
    glyph.rect = geometry.menuButton;
    painter->DrawPrimitive(renderer, ChromePrimitive::CaptionMenu, glyph);
  }
  if (geometry.closeButton.width > 0) {
    glyph.rect = geometry.closeButton;
    painter->DrawPrimitive(renderer, ChromePrimitive::CaptionClose, glyph);
  }

  const Rect titleRect = ComputeCaptionTitleBounds(geometry, layout, title);
  ChromeOptions titleOptions;
  titleOptions.rect = titleRect;
  titleOptions.state = kChromeStateWindowActive;
  titleOptions.fill = layout.plainTitle ? theme.panelBackground : fill;
  painter->DrawPrimitive(renderer, ChromePrimitive::CaptionTitle, titleOptions);
  if (!title.empty() && titleRect.width > 0) {
    renderer.DrawText(title, titleRect, ink, theme.fontSize, true,
                      layout.centredTitle ? TextAlignment::Center : TextAlignment::Leading,
                      ParagraphAlignment::Center, true, kUiFontFamily, false, TextKind::Interface);
  }
}

}  // namespace zo::ui
