// Painting of elements, hit testing, coordinate conversion and the hover flag.

#include <memory>

#include "zo/core/active_theme.h"
#include "zo/ui/chrome_painter.h"
#include "zo/ui/element.h"
#include "zo/ui/renderer.h"

namespace zo::ui {
namespace {

constexpr float kVisibleAlpha = 0.001f;

}  // namespace

void Element::Paint(Renderer& r) {
  if (!visible && !IsDismissing()) return;
  if (paintSuppressed) return;
  if (!(bounds.width > 0) || !(bounds.height > 0)) return;
  const std::shared_ptr<Element> self = weak_from_this().lock();
  const Theme& theme = GetTheme();

  float opacity = style.opacity * PresentationOpacity();
  if (IsDimmed()) opacity *= theme.disabledOpacity;
  r.PushOpacity(opacity);

  // What was pushed is remembered: a hook may change the element's flags.
  bool pushedTransform = false;
  if (risesWithMotion) {
    const float rise = PresentationRise();
    if (rise != 0) {
      r.PushTransform(0, rise);
      pushedTransform = true;
    }
  }
  OnPaintBackground(r);
  const bool pushedClip = clipChildren;
  if (pushedClip) r.PushClip(bounds, false);
  OnPaint(r);
  OnPaintChildren(r);
  OnPaintForeground(r);
  if (pushedClip) r.PopClip();
  if (pushedTransform) r.PopTransform();
  r.PopOpacity();
  dirty &= ~kDirtyPaint;
}

void Element::OnPaintChildren(Renderer& r) {
  // Indexed and re-checked each round: a child's paint may change the tree.
  for (std::size_t i = 0; i < children.size(); ++i) {
    const std::shared_ptr<Element> child = children[i];
    if (child && (child->visible || child->IsDismissing())) child->Paint(r);
  }
}

void Element::OnPaintBackground(Renderer& r) {
  const Theme& theme = GetTheme();
  const Color fill = style.backgroundRole != nullptr ? theme.*style.backgroundRole : style.background;
  const Color border = style.borderRole != nullptr ? theme.*style.borderRole : style.border;
  const float borderWidth = ResolvedBorderWidth();
  const float radius = style.cornerRadiusRole != nullptr ? theme.*style.cornerRadiusRole : style.cornerRadius;
  if (fill.a <= kVisibleAlpha && (borderWidth <= 0 || border.a <= kVisibleAlpha)) return;
  const ChromePainter* painter = gChromePainter;
  if (painter == nullptr) return;
  ChromeOptions options;
  options.rect = bounds;
  options.state = IsEnabledInChain() ? kChromeStateNone : kChromeStateDisabled;
  options.fill = fill;
  options.stroke = border;
  options.strokeWidth = borderWidth;
  options.cornerRadius = radius;
  options.material = style.material;
  painter->DrawPrimitive(r, ChromePrimitive::Panel, options);
}

Element* Element::HitTest(Point p) {
  if (!visible || !enabled || !hitTestVisible) return nullptr;
  if (!(p.x >= bounds.x && p.y >= bounds.y && p.x < bounds.x + bounds.width &&
        p.y < bounds.y + bounds.height)) {
    return nullptr;
  }
  // Topmost first; indexed and re-checked each round, as an override may
  // change the tree while answering. A hit from a child that left this
  // element meanwhile is dropped: it may not outlive the walk.
  for (std::size_t i = children.size(); i-- > 0;) {
    if (i >= children.size()) continue;
    const std::shared_ptr<Element> child = children[i];
    if (!child) continue;
    Element* hit = child->HitTest(p);
    if (hit != nullptr && child->parent == this) return hit;
  }
  return hitTestSelf ? this : nullptr;
}

Point Element::ToLocal(Point window) const { return Point{window.x - bounds.x, window.y - bounds.y}; }

Point Element::ToWindow(Point local) const { return Point{local.x + bounds.x, local.y + bounds.y}; }

void Element::SetHovered(bool h) {
  if (h == hovered) return;
  const std::shared_ptr<Element> self = weak_from_this().lock();
  hovered = h;
  OnHoverChanged(h);
  InvalidateFrom(kDirtyPaint, this);
}

}  // namespace zo::ui
