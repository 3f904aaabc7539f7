// The text box's size and the geometry its text-input operations report:
// content rectangle, clear zone, caret positions and text rectangles.

#include <algorithm>
#include <cmath>

#include "zo/core/active_theme.h"
#include "zo/ui/constraints.h"
#include "zo/ui/control_style.h"
#include "zo/ui/font_family.h"
#include "zo/ui/text_box.h"
#include "zo/ui/text_measure.h"

namespace zo::ui {
namespace {

constexpr float kOneLine = 1000000.0f;
// The text keeps this far from the content's right edge before it counts as
// too wide.
constexpr float kFitSlack = 4.0f;
// The default width, not scaled.
constexpr float kDefaultWidth = 200.0f;

float LineHeight() {
  return std::max(UiTextLineHeight(GetTheme().fontSize, false, kUiFontFamily, false), 1.0f);
}

}  // namespace

float TextBox::BorderWidth() const { return ControlBorderWidth(style); }

// The field's text is the user's own: it is measured as it stands, never
// through the interface-text translation.
float TextBox::PrefixWidth(std::wstring_view value, std::size_t count) {
  count = std::min(count, value.size());
  if (count == 0) return 0;
  return MeasureUiText(value.substr(0, count), GetTheme().fontSize, false, kOneLine, kUiFontFamily, false,
                       false)
      .width;
}

float TextBoxMinimumHeight(const TextBox& box) {
  const Theme& theme = GetTheme();
  const Thickness p = box.ResolvedPadding();
  const float border = ControlBorderWidth(box.style);
  return std::max(theme.textFieldHeight,  // the form row height
                  LineHeight() + p.top + p.bottom + 2 * border + std::max(2 * UiScale(), 2.0f));
}

Size TextBox::OnMinimumSize() const {
  return Size{minimumSize.width, std::max(minimumSize.height, TextBoxMinimumHeight(*this))};
}

Size TextBox::OnAnchoredMinimumSize() const { return Size{0, OnMinimumSize().height}; }

Size TextBox::OnMeasure(const Constraints& constraints) {
  const Theme& theme = GetTheme();
  const Thickness p = ResolvedPadding();
  const float border = BorderWidth();
  float width = kDefaultWidth;
  if (fixedSize.width > 0) {
    width = fixedSize.width;
  } else if (!placeholder.empty()) {
    float forPlaceholder =
        MeasureUiText(placeholder, theme.fontSize, false, kOneLine, kUiFontFamily, true, false).width +
        p.left + p.right + 2 * border;
    if (leadingIcon != nullptr) forPlaceholder += theme.iconSize + theme.spacingS;
    width = std::max(forPlaceholder, kDefaultWidth);
  }
  const float row = LineHeight() + p.top + p.bottom + 2 * border;
  float height = fixedSize.height > 0
                     ? fixedSize.height
                     : std::max(theme.textFieldHeight, row + std::max(2 * std::round(UiScale()), 2.0f));
  height = std::max(height, row);
  return LimitControlSize(Size{width, height}, Size{}, constraints);
}

Rect TextBox::ClearZone() const {
  if (!AcceptsInput(true) || !clearable || text.empty()) return Rect{};
  const Theme& theme = GetTheme();
  const Thickness p = ResolvedPadding();
  const float b = BorderWidth();
  const float inner = std::max(bounds.width - p.left - p.right - 2 * b, 0.0f);
  const float zone = std::min(std::max(theme.largeIconSize, theme.controlHeight), inner);
  return Rect{bounds.x + p.left + b + inner - zone, bounds.y + p.top + b, zone,
              std::max(bounds.height - p.top - p.bottom - 2 * b, 0.0f)};
}

Rect TextBox::TextContentRect() const {
  const Theme& theme = GetTheme();
  const Thickness p = ResolvedPadding();
  const float b = BorderWidth();
  const float shift = leadingIcon != nullptr ? theme.iconSize + theme.spacingS : 0.0f;
  Rect r{bounds.x + p.left + b + shift, bounds.y + p.top + b,
         std::max(std::max(bounds.width - p.left - p.right - 2 * b, 0.0f) - shift, 0.0f),
         std::max(bounds.height - p.top - p.bottom - 2 * b, 0.0f)};
  if (AcceptsInput(true) && clearable && !DisplayText().empty()) {
    const float inner = std::max(bounds.width - p.left - p.right - 2 * b, 0.0f);
    const float zone = std::min(std::max(theme.largeIconSize, theme.controlHeight), inner);
    r.width = std::max(r.width - zone, 0.0f);
  }
  return r;
}

float TextBox::HorizontalTextOffset(float textWidth, float contentWidth) const {
  const float slack = std::max(contentWidth - textWidth, 0.0f);
  switch (textAlignment) {
    case TextAlignment::Trailing:
      return slack;
    case TextAlignment::Center:
      return slack / 2;
    default:
      return 0;
  }
}

std::pair<float, float> TextBox::TextBand(const Rect& content) const {
  const float h = std::min(LineHeight(), content.height);
  return {content.y + std::max((content.height - h) / 2, 0.0f), h};
}

float TextBox::DisplayAlignmentOffset(const std::wstring& shown, const Rect& content) const {
  const float full = PrefixWidth(shown, shown.size());
  return full <= content.width - kFitSlack ? HorizontalTextOffset(full, content.width) : 0.0f;
}

float TextBox::DisplayCaretX(const std::wstring& shown, const Rect& content, std::size_t i) const {
  return content.x + DisplayAlignmentOffset(shown, content) + PrefixWidth(shown, i) - scrollOffset;
}

std::size_t TextBox::TextInputIndexFromX(float x) const {
  const std::wstring shown = DisplayText();
  if (shown.empty()) return 0;
  const Rect content = TextContentRect();
  const float origin = content.x + DisplayAlignmentOffset(shown, content) - scrollOffset;
  std::size_t best = 0;
  float bestDistance = std::fabs(origin - x);
  for (std::size_t i = 1; i <= shown.size(); ++i) {
    const float distance = std::fabs(origin + PrefixWidth(shown, i) - x);
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

std::size_t TextBox::TextInputIndexFromPoint(Point point) const { return TextInputIndexFromX(point.x); }

Rect TextBox::TextInputRectForIndex(std::size_t index) const {
  const std::wstring shown = DisplayText();
  const Rect content = TextContentRect();
  const auto [top, height] = TextBand(content);
  return Rect{DisplayCaretX(shown, content, std::min(index, shown.size())), top, 1, std::max(height, 1.0f)};
}

Rect TextBox::TextInputCaretRect() const { return TextInputRectForIndex(TextInputSelectionRange().second); }

std::vector<Rect> TextBox::TextInputRectsForRange(std::size_t start, std::size_t length) const {
  if (length == 0) return {};
  Rect first = TextInputRectForIndex(start);
  const Rect last = TextInputRectForIndex(start + std::min(length, static_cast<std::size_t>(-1) - start));
  first.width = std::max(last.x - first.x, 0.0f);
  return {first};
}

}  // namespace zo::ui
