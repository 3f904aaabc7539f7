// How the text box paints: the field frame, the text or placeholder, the
// selection and composition, the caret, the two ellipsis displays of an
// unfocused box whose text is too wide, and the clear button.

#include <algorithm>
#include <string>

#include "zo/core/active_theme.h"
#include "zo/ui/chrome_painter.h"
#include "zo/ui/control_style.h"
#include "zo/ui/font_family.h"
#include "zo/ui/renderer.h"
#include "zo/ui/text_box.h"
#include "zo/ui/text_kind.h"
#include "zo/ui/text_measure.h"

namespace zo::ui {
namespace {

constexpr float kFitSlack = 4.0f;
constexpr const wchar_t* kEllipsis = L"...";
constexpr const char* kClearIcon =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' stroke='currentColor' "
    "stroke-width='2' stroke-linecap='round' stroke-linejoin='round'><path d='M18 6 6 18'/><path d='m6 6 12 "
    "12'/></svg>";

const ChromePainter& Painter() { return gChromePainter != nullptr ? *gChromePainter : PlainChromePainter(); }

float EllipsisWidth() { return TextBox::PrefixWidth(kEllipsis, 3); }

// The field's own text is drawn as it stands; only the placeholder is
// interface text.
void DrawFieldText(Renderer& r, std::wstring_view text, const Rect& rect, const Color& color) {
  r.DrawText(text, rect, color, GetTheme().fontSize, false, TextAlignment::Leading,
             ParagraphAlignment::Center, false, kUiFontFamily, false, TextKind::Verbatim);
}

}  // namespace

Rect TextBox::ClearIconRect() const {
  const Rect zone = ClearZone();
  if (!(zone.width > 0) || !(zone.height > 0)) return Rect{};
  const Theme& theme = GetTheme();
  const float side =
      std::min(std::max(std::min(zone.width, zone.height) - 2 * theme.spacingXXS, 1.0f), theme.iconSize);
  return Rect{zone.x + (zone.width - side) / 2, zone.y + (zone.height - side) / 2, side, side};
}

void TextBox::OnPaintBackground(Renderer& renderer) {
  const Theme& theme = GetTheme();
  const bool enabledNow = AcceptsInput(false);
  ChromeOptions options;
  options.rect = bounds;
  if (!enabledNow) {
    options.state = kChromeStateDisabled;
  } else {
    if (hovered) options.state = options.state | kChromeStateHot;
    if (focused) options.state = options.state | kChromeStateFocused;
  }
  if (!enabledNow) {
    options.fill = theme.fieldBackground;  // the disabled face
    options.stroke = theme.controlBorder;  // the disabled border
  } else if (readOnly) {
    options.fill = theme.fieldBackgroundAlt;  // the read-only face
    options.stroke = theme.borderAlt;         // the read-only border
  } else {
    options.fill = theme.deepBackground;  // the input background
    options.stroke = focused ? theme.focusRing : hovered ? theme.textMuted : theme.border;
  }
  options.strokeWidth = (enabledNow && !readOnly && focused) ? theme.focusRingWidth : theme.borderWidth;
  options.cornerRadius = ControlCornerRadius(style);
  options.raised = enabledNow && !readOnly;
  Painter().DrawPrimitive(renderer, ChromePrimitive::Field, options);
  if (enabledNow && borderDecorator == TextBoxBorderDecorator::AccentOutline) {
    renderer.DrawRoundedRect(bounds, theme.accent, options.cornerRadius, theme.focusRingWidth);
  }
}

std::wstring TextBox::LayOutMiddleEllipsis(const Rect& content) {
  const float avail = std::max(content.width - kFitSlack, 0.0f);
  if (!(avail > 0) || text.empty()) return {};
  const float ellipsisWidth = EllipsisWidth();
  ellipsis.ellipsisWidth = ellipsisWidth;
  ellipsis.contentRect = content;
  ellipsis.fontSize = GetTheme().fontSize;
  if (ellipsisWidth >= avail) return kEllipsis;
  const std::size_t length = text.size();
  auto candidate = [&](std::size_t k) {
    const std::size_t front = (k + 1) / 2;
    const std::size_t back = k / 2;
    return text.substr(0, front) + kEllipsis + text.substr(length - back);
  };
  std::size_t best = 0;
  std::size_t lo = 0;
  std::size_t hi = length - 1;
  while (lo <= hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const std::wstring c = candidate(mid);
    if (PrefixWidth(c, c.size()) <= avail) {
      best = mid;
      lo = mid + 1;
    } else {
      if (mid == 0) break;
      hi = mid - 1;
    }
  }
  ellipsis.prefixLength = (best + 1) / 2;
  ellipsis.suffixLength = best / 2;
  ellipsis.prefixWidth = PrefixWidth(text, ellipsis.prefixLength);
  return candidate(best);
}

void TextBox::OnPaint(Renderer& r) {
  const Theme& theme = GetTheme();
  const bool enabledNow = AcceptsInput(false);
  const Color textColor = !enabledNow ? theme.textDisabled : readOnly ? theme.textSecondary : theme.text;
  const Color placeholderColor = enabledNow ? theme.textMuted : theme.textDisabled;
  const Thickness p = ResolvedPadding();
  const float b = BorderWidth();

  if (leadingIcon != nullptr) {
    const float inner = std::max(bounds.height - p.top - p.bottom - 2 * b, 0.0f);
    const Color tint = !enabledNow ? theme.textDisabled : focused ? theme.textSecondary : theme.textMuted;
    r.DrawSvgIcon(leadingIcon,
                  Rect{bounds.x + p.left + b, bounds.y + p.top + b + (inner - theme.iconSize) / 2,
                       theme.iconSize, theme.iconSize},
                  tint);
  }

  const Rect c = TextContentRect();
  ellipsis = MiddleEllipsis{};
  r.PushClip(c, false);
  const auto [top, bandHeight] = TextBand(c);
  const std::wstring shown = DisplayText();
  const bool showCaret = enabledNow && focused && caretVisible && !readOnly;

  if (shown.empty()) {
    scrollOffset = 0;
    r.DrawText(placeholder, c, placeholderColor, theme.fontSize, false, textAlignment,
               ParagraphAlignment::Center, false, kUiFontFamily, false, TextKind::Interface);
    if (showCaret) {
      float x = c.x;
      if (textAlignment == TextAlignment::Trailing) x += c.width;
      if (textAlignment == TextAlignment::Center) x += c.width / 2;
      ChromeOptions caretOptions;
      caretOptions.rect = Rect{x + 1, top, 1, bandHeight};
      caretOptions.state = kChromeStateFocused;
      caretOptions.fill = theme.accent;
      Painter().DrawPrimitive(r, ChromePrimitive::Caret, caretOptions);
    }
  } else {
    const bool composing = !composition.empty();
    const std::size_t caretPosition =
        composing ? compositionReplaceStart + compositionSelectionStart + compositionSelectionLength : caret;
    const float caretX = PrefixWidth(shown, caretPosition);
    const float full = PrefixWidth(shown, shown.size());
    const bool tooWide = full > c.width - kFitSlack;
    truncated = tooWide;
    float align = 0;
    bool middle = false;
    bool front = false;
    float frontWidth = 0;
    std::wstring drawn = shown;
    if (tooWide && focused) {
      if (caretX - scrollOffset > c.width - kFitSlack) scrollOffset = caretX - c.width + kFitSlack;
      if (caretX < scrollOffset) scrollOffset = std::max(caretX - kFitSlack, 0.0f);
    } else if (tooWide && overflowMode == 2) {
      scrollOffset = 0;
      middle = true;
      drawn = LayOutMiddleEllipsis(c);
    } else if (tooWide && overflowMode == 1) {
      frontWidth = EllipsisWidth() + theme.spacingXXS;
      scrollOffset = std::max(full - std::max(c.width - frontWidth, 0.0f) + kFitSlack, 0.0f);
      front = true;
    } else if (tooWide) {
      scrollOffset = 0;
    } else {
      scrollOffset = 0;
      align = HorizontalTextOffset(full, c.width);
    }

    auto xOf = [&](const std::wstring& s, std::size_t i) {
      return c.x + align + PrefixWidth(s, i) - scrollOffset;
    };
    const float drawnWidth = PrefixWidth(drawn, drawn.size());
    const Rect textRect{c.x + align - scrollOffset, c.y,
                        std::max(c.width + scrollOffset - align, drawnWidth + 4), c.height};

    bool highlighted = false;
    Rect highlight;
    if (!middle) {
      if (composing) {
        const float x0 = xOf(shown, compositionReplaceStart);
        const float x1 = xOf(shown, compositionReplaceStart + composition.size());
        r.FillRect(Rect{x0, top + bandHeight - 2, std::max(x1 - x0, 1.0f), 1.5f}, theme.accent);
        if (compositionSelectionLength > 0) {
          const std::size_t s0 = compositionReplaceStart + compositionSelectionStart;
          const float h0 = xOf(shown, s0);
          highlight =
              Rect{h0, top, std::max(xOf(shown, s0 + compositionSelectionLength) - h0, 1.0f), bandHeight};
          highlighted = true;
        }
      } else if (caret != anchor) {
        const auto [s0, s1] = SelectionRange();
        const float h0 = xOf(text, s0);
        highlight = Rect{h0, top, std::max(xOf(text, s1) - h0, 1.0f), bandHeight};
        highlighted = true;
      }
      if (highlighted) {
        ChromeOptions h;
        h.rect = highlight;
        h.state = kChromeStateSelected;
        h.fill = theme.selectionBackground;
        Painter().DrawPrimitive(r, ChromePrimitive::TextSelection, h);
      }
    }
    DrawFieldText(r, drawn, textRect, textColor);
    if (highlighted && enabledNow) {
      r.PushClip(highlight, false);
      DrawFieldText(r, drawn, textRect, theme.selectionText);
      r.PopClip();
    }
    if (showCaret) {
      ChromeOptions caretOptions;
      caretOptions.rect = Rect{xOf(shown, caretPosition), top, 1, bandHeight};
      caretOptions.state = kChromeStateFocused;
      caretOptions.fill = theme.accent;
      Painter().DrawPrimitive(r, ChromePrimitive::Caret, caretOptions);
    }
    if (front) {
      const Color background = !enabledNow ? theme.fieldBackground
                               : readOnly  ? theme.fieldBackgroundAlt
                                           : theme.deepBackground;
      const Rect cover{c.x, c.y, frontWidth, c.height};
      r.FillRect(cover, background);
      DrawFieldText(r, kEllipsis, cover, textColor);
    }
  }
  r.PopClip();

  if (enabledNow && !readOnly && clearable && !text.empty()) {
    const Rect icon = ClearIconRect();
    if (icon.width > 0 && icon.height > 0) {
      const float grow = theme.spacingXXS;
      const Rect back{icon.x - grow, icon.y - grow, icon.width + 2 * grow, icon.height + 2 * grow};
      if (clearPressedInside) {
        r.FillRoundedRect(back, theme.selectionBackground, theme.cornerRadius);
      } else if (clearHovered) {
        r.FillRoundedRect(back, theme.hoverBackground, theme.cornerRadius);
      }
      r.DrawSvgIcon(kClearIcon, icon, clearHovered ? theme.text : placeholderColor);
    }
  }
}

}  // namespace zo::ui
