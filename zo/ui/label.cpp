#include "zo/ui/label.h"

#include <algorithm>
#include <utility>

#include "zo/core/active_theme.h"
#include "zo/ui/constraints.h"
#include "zo/ui/control_style.h"
#include "zo/ui/font_family.h"
#include "zo/ui/renderer.h"
#include "zo/ui/text_kind.h"
#include "zo/ui/text_measure.h"

namespace zo::ui {
namespace {

// Wrap widths at or above this measure one line.
constexpr float kOneLineWrap = 100000.0f;
constexpr float kUnwrapped = 1000000.0f;

// Switches the renderer's translation off for a verbatim text and restores
// whatever it was.
class TranslationScope {
 public:
  TranslationScope(Renderer& renderer, bool verbatim) : renderer_(renderer), saved_(renderer.translateText) {
    if (verbatim) renderer_.translateText = false;
  }
  ~TranslationScope() { renderer_.translateText = saved_; }
  TranslationScope(const TranslationScope&) = delete;
  TranslationScope& operator=(const TranslationScope&) = delete;

 private:
  Renderer& renderer_;
  bool saved_;
};

}  // namespace

// --- Label -------------------------------------------------------------------

Label::Label(std::wstring text) : text(std::move(text)) { style.padding = Thickness{}; }

Label::~Label() = default;

void Label::SetText(std::wstring value) {
  if (value == text) return;
  text = std::move(value);
  if (fixedSize.width > 0 && !wrap) {
    Invalidate(kDirtyPaint);
  } else {
    Invalidate(kDirtyMeasure | kDirtyPaint);
  }
}

float Label::FontSize() const { return ControlFontSize(style); }

Size Label::OnMeasure(const Constraints& constraints) {
  const float size = FontSize();
  const Thickness p = ResolvedPadding();
  const float border = ControlBorderWidth(style);
  const float horizontal = p.left + p.right + 2 * border;
  const float vertical = p.top + p.bottom + 2 * border;
  float wrapWidth = kUnwrapped;
  if (wrap && constraints.maxWidth > 0 && constraints.maxWidth < kOneLineWrap) {
    wrapWidth = std::max(constraints.maxWidth - horizontal, 1.0f);
  }
  Size measured = MeasureUiText(text, size, style.bold, wrapWidth, kUiFontFamily, !verbatim, false);
  if (!(measured.height > 0)) measured.height = UiTextLineHeight(size, style.bold, kUiFontFamily, false);
  return LimitControlSize(Size{measured.width + horizontal, measured.height + vertical}, fixedSize,
                          constraints);
}

void Label::OnPaint(Renderer& renderer) {
  const Thickness p = ResolvedPadding();
  const float border = ControlBorderWidth(style);
  const Rect content{bounds.x + p.left + border, bounds.y + p.top + border,
                     std::max(bounds.width - p.left - p.right - 2 * border, 0.0f),
                     std::max(bounds.height - p.top - p.bottom - 2 * border, 0.0f)};
  const Color color = style.ResolvedForeground(GetTheme().text);
  const float size = FontSize();
  const TranslationScope scope(renderer, verbatim);
  if (wrap) {
    renderer.DrawParagraph(text, content, color, size, style.bold, TextAlignment::Leading, kUiFontFamily,
                           TextKind::Interface);
  } else if (numeric) {
    renderer.DrawNumericText(text, content, color, size, style.bold, style.textAlignment,
                             style.paragraphAlignment, kUiFontFamily, false);
  } else {
    renderer.DrawText(text, content, color, size, style.bold, style.textAlignment, style.paragraphAlignment,
                      true, kUiFontFamily, false, TextKind::Interface);
  }
}

// --- CompactLabel --------------------------------------------------------------

CompactLabel::CompactLabel(std::wstring text) : text(std::move(text)) {
  style.padding = Thickness{};
  accessibleName = this->text;
}

CompactLabel::~CompactLabel() = default;

void CompactLabel::SetText(std::wstring value) {
  if (value == text) return;
  text = std::move(value);
  accessibleName = text;
  Invalidate(fixedSize.width > 0 ? kDirtyPaint : (kDirtyMeasure | kDirtyPaint));
}

void CompactLabel::SetAccent(Color value) {
  if (value == accent) return;
  accent = value;
  Invalidate(kDirtyPaint);
}

void CompactLabel::SetFontSize(float size) {
  const bool changed = style.fontSize != size || style.fontSizeRole != nullptr;
  style.fontSize = size;
  style.fontSizeRole = nullptr;
  if (changed) Invalidate(kDirtyMeasure | kDirtyPaint);
}

void CompactLabel::SetBold(bool on) {
  if (on == bold) return;
  bold = on;
  Invalidate(kDirtyPaint);
}

Size CompactLabel::MeasureWidth(std::wstring_view value, float size, bool verbatim) {
  const Theme& theme = GetTheme();
  if (!(size > 0)) size = theme.smallFontSize;
  const Size measured = MeasureUiText(value, size, false, kUnwrapped, kUiFontFamily, !verbatim, false);
  return Size{measured.width + theme.spacingL, measured.height};
}

void CompactLabel::Draw(Renderer& renderer, const Rect& rect, std::wstring_view value, Color accent,
                        bool bold, TextAlignment alignment, float size, bool accentBar, bool verbatim) {
  if (!(rect.width > 0) || !(rect.height > 0)) return;
  const Theme& theme = GetTheme();
  const float s = UiScale();
  const Color ink = accent.a > 0.01f ? accent : theme.textMuted;
  renderer.FillRect(rect, theme.deepBackground);  // the input background
  float inset = 5 * s;
  if (accentBar) {
    const float barWidth = std::max(2 * s, std::min(0.14f * rect.height, 4 * s));
    renderer.FillRect(Rect{rect.x, rect.y, barWidth, rect.height}, ink);
    inset += barWidth;
  }
  const float ruleY = rect.y + rect.height - s;
  renderer.DrawLine(Point{rect.x, ruleY}, Point{rect.x + rect.width, ruleY}, theme.separator, s);
  const Rect textRect{rect.x + inset, rect.y, std::max(rect.width - inset - 5 * s, 0.0f), rect.height};
  if (!(size > 0)) size = theme.smallFontSize;
  const TranslationScope scope(renderer, verbatim);
  renderer.DrawText(value, textRect, accentBar ? theme.text : ink, size, bold, alignment,
                    ParagraphAlignment::Center, false, kUiFontFamily, false, TextKind::Interface);
}

Size CompactLabel::OnMeasure(const Constraints& constraints) {
  const float size = style.fontSize > 0 ? style.fontSize : GetTheme().smallFontSize;
  const Size measured = MeasureWidth(text, size, false);
  return LimitControlSize(Size{measured.width, 18 * UiScale()}, fixedSize, constraints);
}

void CompactLabel::OnPaint(Renderer& renderer) {
  const Theme& theme = GetTheme();
  float size = theme.smallFontSize;
  if (style.fontSizeRole != nullptr) {
    size = theme.*style.fontSizeRole;
  } else if (style.fontSize > 0) {
    size = style.fontSize;
  }
  Draw(renderer, bounds, text, accent, bold, TextAlignment::Center, size, true, false);
}

}  // namespace zo::ui
