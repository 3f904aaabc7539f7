#include "zo/ui/button.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "zo/core/active_theme.h"
#include "zo/ui/chrome_painter.h"
#include "zo/ui/constraints.h"
#include "zo/ui/control_style.h"
#include "zo/ui/font_family.h"
#include "zo/ui/key_codes.h"
#include "zo/ui/pointer_event.h"
#include "zo/ui/renderer.h"
#include "zo/ui/text_kind.h"
#include "zo/ui/text_measure.h"

namespace zo::ui {
namespace {

constexpr float kUnwrapped = 1000000.0f;
constexpr float kVisibleAlpha = 0.001f;

const ChromePainter& Painter() { return gChromePainter != nullptr ? *gChromePainter : PlainChromePainter(); }

bool Contains(const Rect& r, Point p) {
  return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
}

// The gap between an icon and the caption.
float IconGap(const Theme& theme) { return theme.spacingXS + theme.spacingXXS; }

}  // namespace

// --- Button ----------------------------------------------------------------------

Button::Button(std::wstring caption) : text(std::move(caption)) {
  style.border = Color{0, 0, 0, 0};
  style.paddingRoles = {&Theme::spacingM, nullptr, &Theme::spacingXS, &Theme::spacingXXS};
  style.cornerRadiusRole = &Theme::largeCornerRadius;
  focusable = true;
  tabStop = true;
  Invalidate(kDirtyMeasure);
}

Button::~Button() = default;

void Button::SetText(std::wstring caption) {
  if (caption == text) return;
  text = std::move(caption);
  Invalidate(kDirtyMeasure | kDirtyPaint);
}

bool Button::BlocksWindowDrag() const { return true; }

float Button::HoverAmount() const {
  if (animatesHover) return hoverMotion.Value();
  return hovered ? 1.0f : 0.0f;
}

Color Button::ResolvedFaceColor() const {
  const Theme& theme = GetTheme();
  const ChromePainter& painter = Painter();
  const bool filled = painter.UsesFilledDefaultAction();
  Color base;
  Color hoverColor;
  Color pressedColor;
  if (warning || destructive) {
    base = warning ? theme.warning : theme.danger;
    hoverColor = base.Lerp(theme.text, 0.18f);
    pressedColor = base.Lerp(theme.windowBackground, 0.25f);
  } else {
    base = theme.accent;
    hoverColor = theme.accentHover;
    pressedColor = theme.accentPressed;
  }
  if (!EnabledInChain(*this)) return theme.fieldBackground;  // the disabled face
  const bool active = pressedInside || (toggle && checked);
  if (active) {
    if (filled) return primary ? pressedColor : theme.selectionBackground;
    return painter.InvertsPressedChrome() ? base : theme.windowBackground;
  }
  const float h = HoverAmount();
  if (!filled) return theme.windowBackground.Lerp(theme.hoverBackground, h);
  if (primary) return base.Lerp(hoverColor, h);
  return ControlFaceColor(theme).Lerp(theme.hoverBackground, h);
}

Size Button::OnMeasure(const Constraints& constraints) {
  const Theme& theme = GetTheme();
  const float size = ControlFontSize(style);
  const float textWidth = MeasureUiText(text, size, true, kUnwrapped, kUiFontFamily, true, false).width;
  const Thickness p = ResolvedPadding();
  float width = textWidth + p.left + p.right + theme.spacingS;
  if (icon != nullptr) {
    width += theme.iconSize;
    if (!text.empty()) width += IconGap(theme);
  }
  return LimitControlSize(Size{width, theme.buttonHeight}, fixedSize, constraints);
}

void Button::OnPaintBackground(Renderer& renderer) {
  const Theme& theme = GetTheme();
  const ChromePainter& painter = Painter();
  const bool filled = painter.UsesFilledDefaultAction();
  const bool enabledNow = EnabledInChain(*this);
  const float radius = ControlCornerRadius(style);
  const Color face = ResolvedFaceColor();

  ChromeState state = kChromeStateNone;
  if (!enabledNow) state = state | kChromeStateDisabled;
  if (hovered) state = state | kChromeStateHot;
  if (pressedInside) state = state | kChromeStatePressed;
  if (toggle && checked) state = state | kChromeStateSelected;
  if (primary) state = state | kChromeStatePrimary;

  const bool styleBorder = style.borderRole != nullptr || style.border.a > kVisibleAlpha;
  Color borderColor{0, 0, 0, 0};
  float borderWidth = 0;
  if (!enabledNow) {
    borderColor = theme.controlBorder;  // the disabled border
    const float styleWidth = ControlBorderWidth(style);
    borderWidth = styleBorder ? styleWidth : theme.borderWidth;
  } else if (!styleBorder) {
    if (!(primary && filled)) {
      borderColor = theme.border;
      borderWidth = theme.borderWidth;
    }
  } else {
    borderColor = style.borderRole != nullptr ? theme.*style.borderRole : style.border;
    const float styleWidth = ControlBorderWidth(style);
    borderWidth = styleWidth > 0 ? styleWidth : theme.borderWidth;
  }
  if (borderColor.a <= kVisibleAlpha) borderWidth = 0;

  const bool active = pressedInside || (toggle && checked);
  if (flat && !primary) {
    ChromeOptions options;
    options.rect = bounds;
    options.state = state;
    options.cornerRadius = radius;
    options.material = style.material;
    const float h = HoverAmount();
    if (active) {
      options.fill = face;
      painter.DrawPrimitive(renderer, ChromePrimitive::Button, options);
    } else if (enabledNow && h > 0) {
      options.fill = theme.hoverBackground;
      options.fill.a *= h;
      painter.DrawPrimitive(renderer, ChromePrimitive::Group, options);
    }
  } else {
    ChromeOptions options;
    options.rect = bounds;
    options.state = state;
    options.fill = face;
    options.stroke = borderColor;
    options.strokeWidth = borderWidth;
    options.cornerRadius = radius;
    options.material = style.material;
    // The raised look belongs to an enabled button at rest.
    options.raised = (enabledNow && !pressedInside && !(toggle && checked));
    painter.DrawPrimitive(renderer, active ? ChromePrimitive::Button : ChromePrimitive::Group,
                          options);
  }

  if (enabledNow && (IsFocusVisible() || showsFocusRing)) {
    ChromeOptions ring;
    ring.rect =
        Rect{bounds.x + 1, bounds.y + 1, std::max(bounds.width - 2, 0.0f), std::max(bounds.height - 2, 0.0f)};
    ring.state = kChromeStateFocused;
    ring.fill = Color{0, 0, 0, 0};
    ring.stroke = (primary && filled) ? ReadableInkOn(face, theme.textOnAccent, theme.text) : theme.focusRing;
    ring.strokeWidth = theme.focusRingWidth;
    ring.cornerRadius = radius;
    painter.DrawPrimitive(renderer, ChromePrimitive::FocusRing, ring);
  }
}

void Button::OnPaint(Renderer& renderer) {
  const Theme& theme = GetTheme();
  const ChromePainter& painter = Painter();
  const bool filled = painter.UsesFilledDefaultAction();
  const bool enabledNow = EnabledInChain(*this);
  const bool active = pressedInside || (toggle && checked);

  Color color = theme.text;
  if (filled) {
    if (primary) {
      color = ReadableInkOn(ResolvedFaceColor(), theme.textOnAccent, theme.text);
    } else if (pressedInside) {
      color = theme.selectionText;
    } else if (toggle) {
      color = checked ? theme.selectionText : theme.text;
    }
  } else if (painter.InvertsPressedChrome() && active) {
    color = theme.textOnAccent;
  }
  if (!enabledNow) color = theme.textDisabled;

  const float size = ControlFontSize(style);
  const float iconSide = theme.iconSize;
  const Point offset = pressedInside ? painter.PressedContentOffset() : Point{};
  Rect area{bounds.x + offset.x, bounds.y + offset.y, bounds.width, bounds.height};

  if (icon != nullptr && text.empty()) {
    renderer.DrawSvgIcon(
        icon,
        Rect{area.x + (area.width - iconSide) / 2, area.y + (area.height - iconSide) / 2, iconSide, iconSide},
        color);
    return;
  }

  const Thickness p = ResolvedPadding();
  const float border = ControlBorderWidth(style);
  float left = p.left + border;
  float right = p.right + border;
  Rect box{area.x + left, area.y + p.top + border, std::max(area.width - left - right, 0.0f),
           std::max(area.height - p.top - p.bottom - 2 * border, 0.0f)};
  float contentWidth =
      renderer.MeasureText(text, size, true, kUnwrapped, kUiFontFamily, false, TextKind::Interface).width;
  if (icon != nullptr) contentWidth += iconSide + IconGap(theme);
  if (contentWidth > box.width) {
    const float narrowed = std::max(theme.spacingXS, (area.width - contentWidth) / 2);
    if (narrowed < left) left = narrowed;
    if (narrowed < right) right = narrowed;
    box.x = area.x + left;
    box.width = std::max(area.width - left - right, 0.0f);
  }
  if (icon != nullptr) {
    renderer.DrawSvgIcon(icon, Rect{box.x, box.y + (box.height - iconSide) / 2, iconSide, iconSide},
                         theme.text);
    const float step = iconSide + IconGap(theme);
    box.x += step;
    box.width = std::max(box.width - step, 0.0f);
  }
  renderer.DrawText(text, box, color, size, true, TextAlignment::Center, ParagraphAlignment::Center, true,
                    kUiFontFamily, false, TextKind::Interface);
  if (!enabledNow && box.width > 0 && box.height > 0) {
    ChromeOptions overlay;
    overlay.rect = box;
    overlay.state = kChromeStateDisabled;
    overlay.fill = theme.fieldBackground;
    painter.DrawPrimitive(renderer, ChromePrimitive::Content, overlay);
  }
}

bool Button::OnPointerDown(const PointerEvent& event) {
  if (event.button != kPointerButtonLeft || !EnabledInChain(*this)) return false;
  pointerDown = true;
  pressedInside = true;
  pressed = true;
  Invalidate(kDirtyPaint);
  return true;
}

bool Button::OnPointerMove(const PointerEvent& event) {
  if (!pointerDown) return false;
  const bool inside = Contains(bounds, event.position);
  if (inside != pressedInside) {
    pressedInside = inside;
    Invalidate(kDirtyPaint);
  }
  return true;
}

bool Button::OnPointerUp(const PointerEvent& event) {
  if (event.button != kPointerButtonLeft) return false;
  const bool began = pointerDown;
  pointerDown = false;
  pressedInside = false;
  pressed = false;
  Invalidate(kDirtyPaint);
  if (began && Contains(bounds, event.position) && EnabledInChain(*this)) Activate();
  return true;
}

bool Button::OnPointerLeave(const PointerEvent&) {
  if (pressedInside) {
    pressedInside = false;
    Invalidate(kDirtyPaint);
  }
  return false;
}

bool Button::OnPointerCancel(const PointerEvent&) {
  const bool wasActive = pointerDown || pressedInside || pressed;
  pointerDown = false;
  pressedInside = false;
  pressed = false;
  if (wasActive) Invalidate(kDirtyPaint);
  return wasActive;
}

bool Button::OnKeyDown(const KeyEvent& event) {
  if (!EnabledInChain(*this)) return false;
  const bool activates =
      event.key == kKeyReturn || event.key == kKeySpace || (event.key == kKeyDown && opensMenu);
  if (!activates) return false;
  Activate();
  return true;
}

void Button::Activate() {
  // onClick may drop the owner's last reference.
  const std::shared_ptr<Element> keep = weak_from_this().lock();
  if (toggle) {
    checked = !checked;
    Invalidate(kDirtyPaint);
  }
  if (onClick) onClick();
}

void Button::OnHoverChanged(bool isHovered) {
  hoverMotion.SetDuration(GetTheme().fastDurationMs);
  hoverMotion.SetTarget(isHovered ? 1.0f : 0.0f);
  if (animatesHover) BeginMotion();
}

bool Button::AdvanceMotion(double seconds) {
  const bool moving = hoverMotion.Advance(seconds);
  Invalidate(kDirtyPaint);
  return moving;
}

// --- IconButton --------------------------------------------------------------

IconButton::IconButton(std::wstring caption, float side) : Button(std::move(caption)), size(side) {
  style.padding = Thickness{};
  style.cornerRadiusRole = &Theme::cornerRadius;
}

IconButton::~IconButton() = default;

Size IconButton::OnMeasure(const Constraints& constraints) {
  const float side = size * UiScale();
  return LimitControlSize(Size{side, side}, fixedSize, constraints);
}

}  // namespace zo::ui
