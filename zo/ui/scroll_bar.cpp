#include "zo/ui/key_codes.h"
#include "zo/ui/scroll_bar.h"

#include <algorithm>

#include "zo/core/active_theme.h"
#include "zo/ui/chrome_painter.h"
#include "zo/ui/constraints.h"
#include "zo/ui/pointer_event.h"

namespace zo::ui {
namespace {

constexpr double kFirstRepeatSeconds = 0.4;
constexpr double kRepeatSeconds = 0.05;

bool Inside(const Rect& r, Point p) {
  return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

bool HasArea(const Rect& r) { return r.width > 0 && r.height > 0; }

float BorderWidthOf(const Style& style) {
  return style.borderWidthRole != nullptr ? GetTheme().*style.borderWidthRole : style.borderWidth;
}

}  // namespace

ScrollBar::ScrollBar(Orientation orientation) : orientation_(orientation) {
  name = L"ScrollBar";
  focusable = GetTheme().controlHeight < 34;
  ApplyOrientationTexts();
}

ScrollBar::~ScrollBar() = default;

float ScrollBar::Thickness() { return GetTheme().scrollBarThickness; }

void ScrollBar::ApplyOrientationTexts() {
  const bool vertical = orientation_ == Orientation::Vertical;
  accessibleName = vertical ? L"Vertical scroll bar" : L"Horizontal scroll bar";
  tooltip = vertical ? L"Scroll vertically" : L"Scroll horizontally";
}

void ScrollBar::SetOrientation(Orientation orientation) {
  if (orientation == orientation_) return;
  orientation_ = orientation;
  ApplyOrientationTexts();
  Invalidate(kDirtyMeasure | kDirtyArrange | kDirtyPaint);
}

float ScrollBar::MaxOffset() const { return std::max(content_ - viewport_, 0.0f); }

bool ScrollBar::Scrollable() const { return content_ > viewport_ + 0.5f; }

void ScrollBar::SetRange(float content, float viewport) {
  content = std::max(content, 0.0f);
  viewport = std::max(viewport, 0.0f);
  if (content == content_ && viewport == viewport_) return;
  content_ = content;
  viewport_ = viewport;
  offset_ = std::clamp(offset_, 0.0f, MaxOffset());
  Invalidate(kDirtyPaint);
}

bool ScrollBar::MoveTo(float value, bool notify) {
  value = std::clamp(value, 0.0f, MaxOffset());
  if (value == offset_) return false;
  offset_ = value;
  Invalidate(kDirtyPaint);
  if (notify && onScroll) onScroll(offset_);
  return true;
}

void ScrollBar::SetOffset(float value, bool notify) { MoveTo(value, notify); }

void ScrollBar::ScrollBy(float delta, bool notify) { MoveTo(offset_ + delta, notify); }

void ScrollBar::ScrollPage(int pages, bool notify) {
  MoveTo(offset_ + static_cast<float>(pages) * std::max(viewport_, 1.0f), notify);
}

Rect ScrollBar::InnerRect() const {
  const zo::Thickness pad = ResolvedPadding();
  const float b = BorderWidthOf(style);
  return Rect{bounds.x + pad.left + b, bounds.y + pad.top + b,
              std::max(bounds.width - pad.left - pad.right - 2 * b, 0.0f),
              std::max(bounds.height - pad.top - pad.bottom - 2 * b, 0.0f)};
}

Rect ScrollBar::TrackRect() const {
  const Rect r = InnerRect();
  const float s = std::max(GetTheme().scrollBarStepperSize, 0.0f);
  if (orientation_ == Orientation::Vertical) return Rect{r.x, r.y + s, r.width, std::max(r.height - 2 * s, 0.0f)};
  return Rect{r.x + s, r.y, std::max(r.width - 2 * s, 0.0f), r.height};
}

float ScrollBar::TrackLength() const {
  const Rect t = TrackRect();
  return orientation_ == Orientation::Vertical ? t.height : t.width;
}

Rect ScrollBar::StepperRect(int end) const {
  const float s = std::max(GetTheme().scrollBarStepperSize, 0.0f);
  if (s <= 0 || (end != -1 && end != 1)) return Rect{};
  const Rect r = InnerRect();
  if (orientation_ == Orientation::Vertical) return Rect{r.x, end < 0 ? r.y : r.y + r.height - s, r.width, s};
  return Rect{end < 0 ? r.x : r.x + r.width - s, r.y, s, r.height};
}

Rect ScrollBar::ThumbRect() const {
  const float length = TrackLength();
  if (!Scrollable() || length <= 0) return Rect{};
  const Theme& theme = GetTheme();
  const float range = content_ - viewport_;
  float thumb = 0;
  if (gChromePainter != nullptr && gChromePainter->FixedScrollThumb()) {
    thumb = std::min(theme.scrollBarThickness, length);
  } else {
    thumb = std::max(theme.controlHeight, std::min(length * viewport_ / content_, length));
  }
  const float position = range > 0 ? (length - thumb) * offset_ / range : 0.0f;
  const Rect t = TrackRect();
  const float across = orientation_ == Orientation::Vertical ? t.width : t.height;
  const float thickness = std::max(theme.borderWidth, across - theme.spacingXS);
  if (orientation_ == Orientation::Vertical) return Rect{t.x + theme.spacingXXS, t.y + position, thickness, thumb};
  return Rect{t.x + position, t.y + theme.spacingXXS, thumb, thickness};
}

float ScrollBar::AlongAxis(Point p) const { return orientation_ == Orientation::Vertical ? p.y : p.x; }

bool ScrollBar::EnabledInChain() const {
  for (const Element* e = this; e != nullptr; e = e->parent) {
    if (!e->enabled) return false;
  }
  return true;
}

bool ScrollBar::OnPointerDown(const PointerEvent& event) {
  if (!EnabledInChain() || !Scrollable()) return false;
  RequestFocus();
  const Point p = event.position;
  for (int end : {-1, 1}) {
    const Rect stepper = StepperRect(end);
    if (HasArea(stepper) && Inside(stepper, p)) {
      pressedStepper_ = end;
      pointerInStepper_ = true;
      repeatElapsed_ = 0;
      nextRepeat_ = kFirstRepeatSeconds;
      MoveTo(offset_ + lineStep * static_cast<float>(end), true);
      pressed = true;
      BeginMotion();
      Invalidate(kDirtyPaint);
      return true;
    }
  }
  const Rect thumb = ThumbRect();
  if (Inside(thumb, p)) {
    dragging_ = true;
    dragStartOffset_ = offset_;
    grabOffset_ = AlongAxis(p) - (orientation_ == Orientation::Vertical ? thumb.y : thumb.x);
    pressed = true;
    Invalidate(kDirtyPaint);
    return true;
  }
  const float thumbStart = orientation_ == Orientation::Vertical ? thumb.y : thumb.x;
  const float page = std::max(viewport_, 1.0f);
  MoveTo(offset_ + (AlongAxis(p) < thumbStart ? -page : page), true);
  return true;
}

bool ScrollBar::OnPointerMove(const PointerEvent& event) {
  if (pressedStepper_ != 0) {
    const bool inside = Inside(StepperRect(pressedStepper_), event.position);
    if (inside != pointerInStepper_) {
      pointerInStepper_ = inside;
      Invalidate(kDirtyPaint);
    }
    return true;
  }
  if (!dragging_) return false;
  const Rect thumb = ThumbRect();
  const float thumbLength = orientation_ == Orientation::Vertical ? thumb.height : thumb.width;
  const float available = TrackLength() - thumbLength;
  if (available <= 0) return true;
  const Rect track = TrackRect();
  const float trackStart = orientation_ == Orientation::Vertical ? track.y : track.x;
  MoveTo((AlongAxis(event.position) - grabOffset_ - trackStart) / available * MaxOffset(), true);
  return true;
}

bool ScrollBar::OnPointerUp(const PointerEvent&) {
  bool handled = false;
  if (pressedStepper_ != 0) {
    pressedStepper_ = 0;
    pointerInStepper_ = false;
    pressed = false;
    EndMotion();
    handled = true;
  }
  if (dragging_) {
    dragging_ = false;
    pressed = false;
    handled = true;
  }
  if (handled) Invalidate(kDirtyPaint);
  return handled;
}

bool ScrollBar::OnPointerCancel(const PointerEvent& event) {
  const bool wasDragging = dragging_;
  const float start = dragStartOffset_;
  const bool handled = OnPointerUp(event);
  if (wasDragging) MoveTo(start, true);
  return handled;
}

bool ScrollBar::AdvanceMotion(double seconds) {
  if (pressedStepper_ == 0) return false;
  repeatElapsed_ += std::max(seconds, 0.0);
  if (pointerInStepper_) {
    while (repeatElapsed_ >= nextRepeat_) {
      MoveTo(offset_ + lineStep * static_cast<float>(pressedStepper_), true);
      nextRepeat_ += kRepeatSeconds;
      if (pressedStepper_ == 0) return false;  // onScroll released the stepper
    }
  }
  return true;
}

bool ScrollBar::OnPointerWheel(const PointerEvent& event) {
  if (!Scrollable()) return false;
  float amount = 0;
  if (event.precise) {
    if (orientation_ == Orientation::Horizontal) {
      amount = event.preciseX != 0 ? event.preciseX : event.preciseY;
    } else {
      amount = event.preciseY;
    }
  } else {
    amount = event.wheelY * lineStep * 3;
  }
  if (amount == 0) return false;
  MoveTo(offset_ - amount, true);
  return true;
}

bool ScrollBar::OnKeyDown(const KeyEvent& event) {
  if (!EnabledInChain() || !Scrollable()) return false;
  if (event.key == kKeyEscape) {
    if (!dragging_) return false;
    OnPointerCancel(PointerEvent{});
    return true;
  }
  if (event.modifiers != kKeyModNone) return false;
  const bool vertical = orientation_ == Orientation::Vertical;
  switch (event.key) {
    case kKeyPageUp:
      ScrollPage(-1, true);
      return true;
    case kKeyPageDown:
      ScrollPage(1, true);
      return true;
    case kKeyEnd:
      SetOffset(MaxOffset(), true);
      return true;
    case kKeyHome:
      SetOffset(0, true);
      return true;
    case kKeyUp:
    case kKeyDown:
      if (!vertical) return false;
      ScrollBy(event.key == kKeyUp ? -lineStep : lineStep, true);
      return true;
    case kKeyLeft:
    case kKeyRight:
      if (vertical) return false;
      ScrollBy(event.key == kKeyLeft ? -lineStep : lineStep, true);
      return true;
    default:
      return false;
  }
}

Size ScrollBar::OnMeasure(const Constraints& constraints) {
  const float t = Thickness();
  if (orientation_ == Orientation::Vertical) {
    return Size{t, constraints.maxHeight > 0 ? 0.0f : constraints.maxHeight};
  }
  return Size{constraints.maxWidth > 0 ? 0.0f : constraints.maxWidth, t};
}

void ScrollBar::OnPaint(Renderer& renderer) {
  const ChromePainter* painter = gChromePainter;
  if (painter == nullptr) return;
  const bool scrollable = Scrollable();
  if (!scrollable && painter->HidesIdleScrollBars()) return;
  const Theme& theme = GetTheme();
  const bool enabled = EnabledInChain();
  const std::uint8_t edge = orientation_ == Orientation::Vertical ? 2 : 1;

  ChromeOptions track;
  track.rect = TrackRect();
  track.variant = edge;
  track.fill = theme.windowBackground;
  track.fill.a = 0.6f;
  painter->DrawPrimitive(renderer, ChromePrimitive::ScrollTrack, track);

  if (theme.scrollBarStepperSize > 0) {
    const bool vertical = orientation_ == Orientation::Vertical;
    for (int end : {-1, 1}) {
      const bool held = pressedStepper_ == end && pointerInStepper_;
      ChromeOptions face;
      face.rect = StepperRect(end);
      std::uint16_t state = (enabled && scrollable) ? 0 : kChromeStateDisabled;
      if (held) state |= kChromeStatePressed;
      face.state = static_cast<ChromeState>(state);
      face.fill = theme.deepBackground;
      face.stroke = theme.border;
      face.strokeWidth = theme.borderWidth;
      face.cornerRadius = theme.cornerRadius;
      painter->DrawPrimitive(renderer, held ? ChromePrimitive::Button : ChromePrimitive::Group, face);
      ChromeOptions arrow;
      arrow.rect = face.rect;
      arrow.state = face.state;
      arrow.stroke = (enabled && scrollable) ? theme.text : theme.textDisabled;
      arrow.strokeWidth = theme.borderWidth;
      const ChromePrimitive glyph = vertical ? (end < 0 ? ChromePrimitive::ChevronUp : ChromePrimitive::ChevronDown)
                                             : (end < 0 ? ChromePrimitive::ChevronLeft : ChromePrimitive::ChevronRight);
      painter->DrawPrimitive(renderer, glyph, arrow);
    }
  }

  const Rect thumb = ThumbRect();
  if (!scrollable || !HasArea(thumb)) return;
  ChromeOptions options;
  options.rect = thumb;
  std::uint16_t state = 0;
  if (hovered) state |= kChromeStateHot;
  if (dragging_) state |= kChromeStatePressed;
  if (!enabled) state |= kChromeStateDisabled;
  options.state = static_cast<ChromeState>(state);
  options.variant = edge;
  Color fill = !enabled ? theme.textTertiary : dragging_ ? theme.accentSubtle : theme.scrollBarThumb;
  if (hovered) {
    fill = Color{fill.r + 0.18f * (1 - fill.r), fill.g + 0.18f * (1 - fill.g), fill.b + 0.18f * (1 - fill.b),
                 fill.a + 0.18f * (1 - fill.a)};
  }
  options.fill = fill;
  options.cornerRadius = theme.cornerRadius;
  painter->DrawPrimitive(renderer, ChromePrimitive::ScrollThumb, options);

  if (IsFocusVisible()) {
    ChromeOptions ring;
    ring.rect = Rect{bounds.x + 0.5f, bounds.y + 0.5f, bounds.width - 1, bounds.height - 1};
    ring.state = kChromeStateFocused;
    ring.stroke = theme.focusRing;
    ring.strokeWidth = theme.focusRingWidth;
    ring.cornerRadius = theme.cornerRadius;
    painter->DrawPrimitive(renderer, ChromePrimitive::FocusRing, ring);
  }
}

}  // namespace zo::ui
