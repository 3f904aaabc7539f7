// The text box's pointer handling: caret placement and selection drags,
// double and triple clicks, the clear button, cursor and tooltip.

#include <algorithm>
#include <cmath>
#include <memory>

#include "zo/core/active_theme.h"
#include "zo/ui/pointer_event.h"
#include "zo/ui/text_boundaries.h"
#include "zo/ui/text_box.h"

namespace zo::ui {
namespace {

constexpr float kFitSlack = 4.0f;

bool Contains(const Rect& r, Point p) {
  return r.width > 0 && r.height > 0 && p.x >= r.x && p.y >= r.y && p.x < r.x + r.width &&
         p.y < r.y + r.height;
}

bool SameRect(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The position in `value` whose prefix width is nearest to `x`; the smaller
// on ties.
std::size_t Nearest(std::wstring_view value, float x) {
  std::size_t best = 0;
  float bestDistance = std::fabs(x);
  for (std::size_t i = 1; i <= value.size(); ++i) {
    const float distance = std::fabs(TextBox::PrefixWidth(value, i) - x);
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace

std::size_t TextBox::CaretFromX(float x) const { return text.empty() ? 0 : Nearest(text, x); }

std::size_t TextBox::CaretFromMiddleEllipsisX(float x) const {
  if (ellipsis.suffixLength == 0 || ellipsis.prefixLength >= text.size()) return CaretFromX(x);
  if (x <= ellipsis.prefixWidth + ellipsis.ellipsisWidth / 2)
    return std::min(ellipsis.prefixLength, CaretFromX(x));
  const float rest = std::max(x - ellipsis.prefixWidth - ellipsis.ellipsisWidth, 0.0f);
  const std::size_t backStart = text.size() - ellipsis.suffixLength;
  return backStart + Nearest(std::wstring_view(text).substr(backStart), rest);
}

std::size_t TextBox::PositionUnderPointer(float x) const {
  if (text.empty()) return 0;
  const Rect c = TextContentRect();
  const std::wstring shown = DisplayText();
  const float full = PrefixWidth(shown, shown.size());
  const float align = full <= c.width - kFitSlack ? HorizontalTextOffset(full, c.width) : 0.0f;
  return Nearest(text, x - c.x - align + scrollOffset);
}

bool TextBox::OnPointerDown(const PointerEvent& event) {
  if (event.button != kPointerButtonLeft) return false;
  const std::shared_ptr<Element> keep = weak_from_this().lock();
  // The middle ellipsis goes away once focus arrives: map the press first.
  EllipsisPress mapped;
  const Rect before = TextContentRect();
  if (truncated && overflowMode == 2 && ellipsis.suffixLength > 0 && SameRect(ellipsis.contentRect, before) &&
      ellipsis.fontSize == GetTheme().fontSize) {
    mapped = EllipsisPress{true,         CaretFromMiddleEllipsisX(event.position.x - before.x + scrollOffset),
                           changeCount,  before,
                           overflowMode, GetTheme().fontSize};
  }
  if (!RequestFocus()) return false;
  if (!AcceptsInput(false) || !IsVisibleInTree()) return false;

  if (Contains(ClearZone(), event.position)) {
    clearPressedInside = clearHovered = clearPressActive = true;
    pressed = true;
    Invalidate(kDirtyPaint);
    return true;
  }
  clearPressActive = clearPressedInside = false;
  std::size_t position;
  if (mapped.valid && mapped.changeCount == changeCount && SameRect(mapped.contentRect, TextContentRect()) &&
      mapped.overflowMode == overflowMode && mapped.fontSize == GetTheme().fontSize) {
    position = std::min(mapped.position, text.size());
  } else {
    position = PositionUnderPointer(event.position.x);
  }
  caret = position;
  if ((event.modifiers & kKeyModShift) == 0) anchor = position;
  lastUndoPushMs = 0;
  selecting = true;
  Invalidate(kDirtyPaint);
  return true;
}

bool TextBox::OnPointerMove(const PointerEvent& event) {
  if (clearPressActive) {
    const bool inside = Contains(ClearZone(), event.position);
    if (inside != clearPressedInside || inside != clearHovered) {
      clearPressedInside = clearHovered = inside;
      Invalidate(kDirtyPaint);
    }
    return true;
  }
  if (selecting) {
    caret = PositionUnderPointer(event.position.x);
    Invalidate(kDirtyPaint);
    return true;
  }
  const bool over = Contains(ClearZone(), event.position);
  if (over != clearHovered) {
    clearHovered = over;
    Invalidate(kDirtyPaint);
  }
  return false;
}

bool TextBox::OnPointerUp(const PointerEvent& event) {
  if (event.button != kPointerButtonLeft) return false;
  if (clearPressActive) {
    const bool activate = clearPressedInside && Contains(ClearZone(), event.position);
    clearPressActive = clearPressedInside = false;
    pressed = false;
    clearHovered = Contains(ClearZone(), event.position);
    if (activate) {
      const std::shared_ptr<Element> keep = weak_from_this().lock();
      if (!text.empty()) PushUndo(false);
      text.clear();
      scrollOffset = 0;
      caret = anchor = 0;
      Notify();
    }
    Invalidate(kDirtyPaint);
    return true;
  }
  if (selecting) {
    selecting = false;
    return true;
  }
  return false;
}

bool TextBox::OnPointerCancel(const PointerEvent&) {
  const bool wasActive = selecting || clearPressActive || clearPressedInside;
  selecting = false;
  clearPressActive = clearPressedInside = false;
  pressed = false;
  if (wasActive) Invalidate(kDirtyPaint);
  return wasActive;
}

bool TextBox::OnPointerLeave(const PointerEvent&) {
  const bool wasSet = clearHovered || clearPressedInside;
  clearHovered = clearPressedInside = false;
  if (wasSet) Invalidate(kDirtyPaint);
  return false;
}

bool TextBox::OnDoubleClick(const PointerEvent& event) {
  if (event.button != kPointerButtonLeft) return false;
  if (event.clickCount >= 3) {
    anchor = 0;
    caret = text.size();
    lastUndoPushMs = 0;
  } else if (text.empty()) {
    caret = anchor = 0;
    lastUndoPushMs = 0;
  } else {
    const auto [start, end] = WordRangeAt(text, TextInputIndexFromPoint(event.position));
    anchor = std::min(start, text.size());
    caret = std::min(end, text.size());
  }
  Invalidate(kDirtyPaint);
  return true;
}

CursorStyle TextBox::OnQueryCursor(Point point) {
  if (!AcceptsInput(false)) return kCursorArrow;
  if (Contains(ClearZone(), point)) return kCursorPointingHand;
  return kCursorText;
}

std::wstring_view TextBox::OnQueryTooltip(Point) const {
  if (!tooltip.empty()) return tooltip;
  if (truncated) return text;
  return {};
}

}  // namespace zo::ui
