#include "zo/ui/dock_panel.h"

#include <algorithm>
#include <vector>

#include "zo/ui/constraints.h"
#include "zo/ui/layout_insets.h"

namespace zo::ui {
namespace {

// At or above this a constraint counts as unbounded.
constexpr float kUnbounded = 1e8f;

}  // namespace

DockPanel::DockPanel() { docks_.max_load_factor(1.0f); }

DockPanel::~DockPanel() = default;

void DockPanel::SetChildDock(Element* child, Dock dock) {
  if (child == nullptr) return;
  // Entries of children that are gone would otherwise pile up and could be
  // mistaken for a new element allocated at the same address.
  std::erase_if(docks_, [](const auto& entry) { return entry.second.child.expired(); });
  docks_[child] = DockEntry{child->weak_from_this(), dock};
  Invalidate(kDirtyAll);
}

DockPanel::Dock DockPanel::GetChildDock(const Element* child) const {
  const auto it = docks_.find(child);
  if (it == docks_.end() || it->second.child.expired()) return Dock::Fill;
  return it->second.dock;
}

Size DockPanel::OnMeasure(const Constraints& c) {
  const Thickness insets = LayoutInsets(*this);
  return Size{c.maxWidth < kUnbounded ? c.maxWidth : insets.left + insets.right,
              c.maxHeight < kUnbounded ? c.maxHeight : insets.top + insets.bottom};
}

void DockPanel::OnArrange(const Rect& content) {
  Rect remaining = content;
  std::shared_ptr<Element> fill;
  // A copy of the children: a child's layout may change the tree. Children
  // that left the panel meanwhile are skipped.
  const std::vector<std::shared_ptr<Element>> snapshot = children;
  for (const std::shared_ptr<Element>& child : snapshot) {
    if (!child || !child->visible || child->parent != this) continue;
    const Dock dock = GetChildDock(child.get());
    if (dock == Dock::Overlay) continue;
    if (dock == Dock::Fill) {
      fill = child;
      continue;
    }
    const Size d = child->Measure(Constraints{0, remaining.width, 0, remaining.height});
    switch (dock) {
      case Dock::Left: {
        const float w = std::min(remaining.width, d.width);
        child->Arrange(Rect{remaining.x, remaining.y, w, remaining.height});
        remaining.x += w;
        remaining.width -= w;
        break;
      }
      case Dock::Top: {
        const float h = std::min(remaining.height, d.height);
        child->Arrange(Rect{remaining.x, remaining.y, remaining.width, h});
        remaining.y += h;
        remaining.height -= h;
        break;
      }
      case Dock::Right: {
        const float w = std::min(remaining.width, d.width);
        child->Arrange(Rect{remaining.x + remaining.width - w, remaining.y, w, remaining.height});
        remaining.width -= w;
        break;
      }
      case Dock::Bottom: {
        const float h = std::min(remaining.height, d.height);
        child->Arrange(Rect{remaining.x, remaining.y + remaining.height - h, remaining.width, h});
        remaining.height -= h;
        break;
      }
      default:
        child->Arrange(remaining);
        break;
    }
  }
  if (fill && fill->parent == this && fill->visible) {
    fill->Measure(Constraints{remaining.width, remaining.width, remaining.height, remaining.height});
    fill->Arrange(remaining);
  }
  OnArrangeOverlay(content);
}

void DockPanel::OnArrangeOverlay(const Rect&) {}

}  // namespace zo::ui
