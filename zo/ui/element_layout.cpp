// The two-pass layout of elements: invalidation up the tree, the measure and
// arrange wrappers, the default stacking and anchoring of children, padding
// and the window's safe area.

#include <algorithm>
#include <memory>
#include <vector>

#include "zo/core/active_theme.h"
#include "zo/ui/constraints.h"
#include "zo/ui/element.h"
#include "zo/ui/safe_area.h"
#include "zo/ui/window.h"

namespace zo::ui {
namespace {

// Above this an available extent counts as unbounded.
constexpr float kUnboundedExtent = 1e8f;

float AvailableExtent(float maximum, float chrome) {
  return maximum > kUnboundedExtent ? kUnboundedExtent : std::max(maximum - chrome, 0.0f);
}

float MetricOrZero(const Theme& theme, MetricRole role) { return role != nullptr ? theme.*role : 0.0f; }

}  // namespace

void Element::Invalidate(DirtyFlags flags) { InvalidateFrom(flags, this); }

void Element::InvalidateFrom(DirtyFlags flags, const Element* origin) {
  dirty |= flags;
  if (parent != nullptr) {
    DirtyFlags upward;
    if ((flags & kDirtyMeasure) != kDirtyNone) {
      upward = (measureBoundary && this != origin) ? (kDirtyArrange | kDirtyPaint) : kDirtyAll;
    } else {
      upward = (flags & kDirtyArrange) | kDirtyPaint;
    }
    parent->InvalidateFrom(upward, origin);
  }
  if (hostWindow != nullptr) hostWindow->RequestRedraw(origin);
}

Size Element::Measure(const Constraints& c) {
  if (!visible) {
    desiredSize = Size{};
    dirty &= ~kDirtyMeasure;
    return desiredSize;
  }
  const std::shared_ptr<Element> self = weak_from_this().lock();
  Size s = OnMeasure(c);
  if (fixedSize.width > 0) s.width = fixedSize.width;
  if (fixedSize.height > 0) s.height = fixedSize.height;
  s.width = std::min(s.width, maximumSize.width);
  s.height = std::min(s.height, maximumSize.height);
  const Size minimum = OnMinimumSize();
  s.width = std::max(s.width, minimum.width);
  s.height = std::max(s.height, minimum.height);
  // Maximum first, so a constraint minimum above the maximum wins.
  s.width = std::max(std::min(s.width, c.maxWidth), c.minWidth);
  s.height = std::max(std::min(s.height, c.maxHeight), c.minHeight);
  const Thickness& m = style.margin;
  s.width += m.left + m.right;
  s.height += m.top + m.bottom;
  desiredSize = s;
  dirty &= ~kDirtyMeasure;
  return s;
}

Size Element::OnMeasure(const Constraints& c) {
  const Thickness p = ResolvedPadding();
  const float b = ResolvedBorderWidth();
  const float h = p.left + p.right + 2 * b;
  const float v = p.top + p.bottom + 2 * b;
  const Constraints childConstraints{0, AvailableExtent(c.maxWidth, h), 0, AvailableExtent(c.maxHeight, v)};
  float widest = 0;
  float totalHeight = 0;
  // Indexed and re-checked each round: a child's measure may change the tree.
  for (std::size_t i = 0; i < children.size(); ++i) {
    const std::shared_ptr<Element> child = children[i];
    if (!child || !child->visible) continue;
    const Size d = child->Measure(childConstraints);
    widest = std::max(widest, d.width);
    totalHeight += d.height;
  }
  return Size{h + widest, v + totalHeight};
}

void Element::Arrange(const Rect& slot) {
  if (!visible) {
    // A fading element keeps its last bounds so it fades in place.
    if (!IsDismissing()) bounds = Rect{};
    dirty &= ~kDirtyArrange;
    return;
  }
  const std::shared_ptr<Element> self = weak_from_this().lock();
  const Thickness& m = style.margin;
  bounds = Rect{slot.x + m.left, slot.y + m.top, std::max(slot.width - m.left - m.right, 0.0f),
                std::max(slot.height - m.top - m.bottom, 0.0f)};
  const Thickness p = ResolvedPadding();
  const float b = ResolvedBorderWidth();
  Rect content{bounds.x + p.left + b, bounds.y + p.top + b,
               std::max(bounds.width - p.left - p.right - 2 * b, 0.0f),
               std::max(bounds.height - p.top - p.bottom - 2 * b, 0.0f)};
  if (respectsSafeArea) {
    const Thickness i = SafeAreaInset();
    content.x += i.left;
    content.y += i.top;
    content.width = std::max(content.width - i.left - i.right, 0.0f);
    content.height = std::max(content.height - i.top - i.bottom, 0.0f);
  }
  OnArrange(content);
  if (parent == nullptr) {
    // Collected first: arranging an overlay may change the tree.
    std::vector<std::shared_ptr<Element>> overlays;
    for (const std::shared_ptr<Element>& child : children) {
      if (child && child->visible && child->rootOverlay) overlays.push_back(child);
    }
    for (const std::shared_ptr<Element>& overlay : overlays) overlay->Arrange(bounds);
  }
  dirty &= ~kDirtyArrange;
  InvalidateFrom(kDirtyPaint, this);
}

void Element::ArrangeChildren(const Rect& content) {
  float y = content.y;
  // Indexed and re-checked each round: a child's layout may change the tree.
  for (std::size_t i = 0; i < children.size(); ++i) {
    const std::shared_ptr<Element> child = children[i];
    if (!child || !child->visible) continue;
    if ((child->dirty & kDirtyMeasure) != kDirtyNone || !(child->desiredSize.width > 0)) {
      child->Measure(Constraints{0, content.width, 0, content.height});
    }
    const Anchors& a = child->anchors;
    if (!a.anchored) {
      const float height = child->desiredSize.height;
      child->Arrange(Rect{content.x, y, content.width, height});
      y += height;
      continue;
    }
    Anchors sized = a;
    const Size anchoredMinimum = child->OnAnchoredMinimumSize();
    if (sized.width >= 0) sized.width = std::max(sized.width, anchoredMinimum.width);
    if (sized.height >= 0) sized.height = std::max(sized.height, anchoredMinimum.height);
    const Rect placed = sized.Resolve(content, child->desiredSize);
    child->Measure(Constraints{placed.width, placed.width, placed.height, placed.height});
    child->Arrange(placed);
  }
}

Thickness Element::ResolvedPadding() const {
  const auto& roles = style.paddingRoles;
  if (roles[0] == nullptr && roles[2] == nullptr) {
    const float scale = UiScale();
    const Thickness& p = style.padding;
    return Thickness{p.left * scale, p.top * scale, p.right * scale, p.bottom * scale};
  }
  const Theme& theme = GetTheme();
  const float horizontal = MetricOrZero(theme, roles[0]) + MetricOrZero(theme, roles[1]);
  const float vertical = MetricOrZero(theme, roles[2]) + MetricOrZero(theme, roles[3]);
  return Thickness{horizontal, vertical, horizontal, vertical};
}

float Element::ResolvedBorderWidth() const {
  return style.borderWidthRole != nullptr ? GetTheme().*style.borderWidthRole : style.borderWidth;
}

void Element::SetWindowSafeAreaInsets(const Thickness& insets) {
  Element* root = RootElement();
  if (root->windowSafeArea == insets) return;
  root->windowSafeArea = insets;
  root->Invalidate(kDirtyMeasure | kDirtyArrange);
}

const Thickness& Element::WindowSafeAreaInsets() const { return RootElement()->windowSafeArea; }

Thickness Element::SafeAreaInset() const {
  const Element* root = RootElement();
  if (root == this) return windowSafeArea;
  return SafeAreaInsetFor(bounds, Size{root->bounds.width, root->bounds.height}, root->windowSafeArea);
}

void Element::SetRespectsSafeArea(bool respects) {
  if (respects == respectsSafeArea) return;
  respectsSafeArea = respects;
  Invalidate(kDirtyArrange);
}

}  // namespace zo::ui
