#include "zo/ui/stack_panel.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "zo/core/active_theme.h"
#include "zo/ui/constraints.h"
#include "zo/ui/layout_insets.h"

namespace zo::ui {
namespace {

// At or above this available width a horizontal panel does not shrink its
// children while measuring: the room is as good as unbounded.
constexpr float kShrinkMeasureLimit = 100000.0f;
// Overflow smaller than this is float noise, not a reason to shrink.
constexpr float kOverflowTolerance = 0.01f;

struct Measured {
  std::shared_ptr<Element> child;
  Size size;
};

float MainOf(Size s, bool horizontal) { return horizontal ? s.width : s.height; }
float CrossOf(Size s, bool horizontal) { return horizontal ? s.height : s.width; }

}  // namespace

StackPanel::StackPanel(Orientation orientation) : orientation_(orientation) {
  clipChildren = false;
  Invalidate(kDirtyPaint);
}

void StackPanel::SetOrientation(Orientation orientation) {
  orientation_ = orientation;
  Invalidate(kDirtyAll);
}

void StackPanel::SetSpacing(float spacing) {
  spacing_ = spacing;
  spacingRole_ = nullptr;
  secondSpacingRole_ = nullptr;
  Invalidate(kDirtyAll);
}

void StackPanel::SetSpacingRole(MetricRole role) {
  spacingRole_ = role;
  secondSpacingRole_ = nullptr;
  Invalidate(kDirtyAll);
}

void StackPanel::SetSpacingRoles(MetricRole first, MetricRole second) {
  spacingRole_ = first;
  secondSpacingRole_ = second;
  Invalidate(kDirtyAll);
}

float StackPanel::EffectiveSpacing() const {
  if (spacingRole_ == nullptr) return spacing_ * UiScale();
  const Theme& theme = GetTheme();
  float gap = theme.*spacingRole_;
  if (secondSpacingRole_ != nullptr) gap += theme.*secondSpacingRole_;
  return gap;
}

Size StackPanel::OnMeasure(const Constraints& c) {
  const bool horizontal = orientation_ == Orientation::Horizontal;
  const float gap = EffectiveSpacing();
  const Thickness insets = LayoutInsets(*this);
  const float h = insets.left + insets.right;
  const float v = insets.top + insets.bottom;
  const float availableWidth = std::max(c.maxWidth - h, 0.0f);
  const float availableHeight = std::max(c.maxHeight - v, 0.0f);

  // A copy of the children: a child's measure may change the tree. Children
  // that left the panel meanwhile are not measured.
  const std::vector<std::shared_ptr<Element>> snapshot = children;
  std::vector<Measured> list;
  list.reserve(snapshot.size());
  float mainTotal = 0;
  float cross = 0;
  for (const std::shared_ptr<Element>& child : snapshot) {
    if (!child || !child->visible || child->parent != this) continue;
    const Size s = child->Measure(Constraints{0, availableWidth, 0, availableHeight});
    list.push_back({child, s});
    mainTotal += MainOf(s, horizontal);
    cross = std::max(cross, CrossOf(s, horizontal));
  }
  const float gaps = list.size() >= 2 ? gap * static_cast<float>(list.size() - 1) : 0.0f;
  mainTotal += gaps;

  if (horizontal && c.maxWidth < kShrinkMeasureLimit && mainTotal > availableWidth + kOverflowTolerance) {
    float weight = 0;
    for (const Measured& m : list) {
      if (m.child->flexShrink > 0) weight += m.size.width * m.child->flexShrink;
    }
    if (weight > 0) {
      const float deficit = availableWidth - mainTotal;
      mainTotal = gaps;
      cross = 0;
      for (Measured& m : list) {
        Element& child = *m.child;
        if (child.flexShrink > 0 && child.parent == this) {
          const Thickness& margin = child.style.margin;
          const float margins = margin.left + margin.right;
          float proposed = m.size.width + deficit * (m.size.width * child.flexShrink / weight);
          proposed = std::max(proposed, child.OnMinimumSize().width + margins);
          m.size = child.Measure(Constraints{0, std::max(proposed - margins, 0.0f), 0, availableHeight});
        }
        mainTotal += m.size.width;
        cross = std::max(cross, m.size.height);
      }
    }
  }

  const float contentWidth = horizontal ? mainTotal : cross;
  const float contentHeight = horizontal ? cross : mainTotal;
  return Size{std::max(c.minWidth, std::min(h + contentWidth, c.maxWidth)),
              std::max(c.minHeight, std::min(v + contentHeight, c.maxHeight))};
}

void StackPanel::OnArrange(const Rect& r) {
  const bool horizontal = orientation_ == Orientation::Horizontal;
  const float gap = EffectiveSpacing();

  // A copy of the visible children: a child's arrange may change the tree.
  std::vector<std::shared_ptr<Element>> list;
  list.reserve(children.size());
  float mainSum = 0;
  float growSum = 0;
  float shrinkWeight = 0;
  for (const std::shared_ptr<Element>& child : children) {
    if (!child || !child->visible) continue;
    list.push_back(child);
    const float main = MainOf(child->desiredSize, horizontal);
    mainSum += main;
    growSum += child->flexGrow;
    if (child->flexShrink > 0) shrinkWeight += main * child->flexShrink;
  }
  const float extent = horizontal ? r.width : r.height;
  const float used = list.size() >= 2 ? mainSum + gap * static_cast<float>(list.size() - 1) : mainSum;
  const float free = extent - used;

  const float crossStart = horizontal ? r.y : r.x;
  const float crossExtent = horizontal ? r.height : r.width;
  float p = horizontal ? r.x : r.y;
  for (const std::shared_ptr<Element>& child : list) {
    // One that an earlier sibling's layout took out of the panel is left alone.
    if (child->parent != this) continue;
    float s = MainOf(child->desiredSize, horizontal);
    if (growSum > 0 && free > 0 && child->flexGrow > 0) {
      s += free * child->flexGrow / growSum;
    } else if (free < 0 && child->flexShrink > 0 && shrinkWeight > 0) {
      const Thickness& margin = child->style.margin;
      const Size minimum = child->OnMinimumSize();
      const float floor = horizontal ? minimum.width + margin.left + margin.right
                                     : minimum.height + margin.top + margin.bottom;
      s = std::max(floor, s + free * (s * child->flexShrink / shrinkWeight));
    }
    const float c = CrossOf(child->desiredSize, horizontal);
    float crossPosition = crossStart;
    float crossSize = crossExtent;
    switch (crossAlignment) {
      case CrossAlignment::Start:
        crossSize = c;
        break;
      case CrossAlignment::Center:
        crossPosition = crossStart + (crossExtent - c) * 0.5f;
        crossSize = c;
        break;
      case CrossAlignment::End:
        crossPosition = crossStart + crossExtent - c;
        crossSize = c;
        break;
      default:
        break;
    }
    child->Arrange(horizontal ? Rect{p, crossPosition, s, crossSize} : Rect{crossPosition, p, crossSize, s});
    p += s + gap;
  }
}

}  // namespace zo::ui
