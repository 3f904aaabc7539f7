#include "zo/ui/dock_host.h"

#include <algorithm>
#include <utility>

#include "zo/core/active_theme.h"
#include "zo/ui/dock_manager.h"
#include "zo/ui/dockable_panel.h"
#include "zo/ui/window.h"

namespace zo::ui::dock {
namespace {

// The active panel of the first group, in tree order, that has one.
std::wstring FirstActivePanelId(DockNode* root) {
  if (root == nullptr) return {};
  std::wstring found;
  root->ForEachGroup([&](DockNode& group) {
    if (found.empty()) found = group.ActivePanelId();
  });
  return found;
}

// The first element of the subtree, depth first, whose focused flag is set.
Element* FirstFocused(Element* element) {
  if (element->focused) return element;
  for (const std::shared_ptr<Element>& child : element->children) {
    if (!child) continue;
    if (Element* found = FirstFocused(child.get())) return found;
  }
  return nullptr;
}

}  // namespace

DockHost::ChromeLayer::ChromeLayer(DockHost* owner) : host(owner) {
  name = L"DockChrome";
  hitTestVisible = false;
  overlapsSiblings = true;
}

DockHost::DockHost() : DockHost(nullptr) {}

DockHost::DockHost(DockManager* dockManager) {
  if (dockManager == nullptr) {
    ownedManager = std::make_unique<DockManager>();
    dockManager = ownedManager.get();
  }
  manager = dockManager;
  if (manager->mainHost == nullptr) manager->mainHost = this;
  InitElement();
  chromeLayer = std::make_shared<ChromeLayer>(this);
  AddChild(chromeLayer);
}

DockHost::~DockHost() {
  // Nothing the manager keeps may point at this host once it is gone.
  if (manager == nullptr) return;
  if (manager->drag.sourceHost == this) manager->drag = DockManager::PanelDragState{};
  if (manager->drag.targetHost == this) manager->drag.ClearTarget();
  if (!ownedManager && manager->mainHost == this) manager->mainHost = nullptr;
}

void DockHost::InitElement() {
  name = L"DockHost";
  style.backgroundRole = &Theme::windowBackground;
}

void DockHost::SetDockWindowHost(DockWindowHost* host) {
  if (windowHost == host) return;
  windowHost = host;
  const std::vector<std::shared_ptr<Element>> current = children;
  for (const std::shared_ptr<Element>& child : current) {
    auto* panel = dynamic_cast<DockablePanel*>(child.get());
    if (panel == nullptr || panel->dockWindowHost == host) continue;
    panel->dockWindowHost = host;
    panel->OnHostWindowChanged(host);
  }
}

void DockHost::SetLayoutChangedHandler(std::function<void()> handler) {
  manager->layoutChangedHandler = std::move(handler);
}

void DockHost::SetPanelVisibilityChangedHandler(std::function<void()> handler) {
  manager->panelVisibilityChangedHandler = std::move(handler);
}

void DockHost::SetHideSingleTabStrip(bool hide) {
  if (hideSingleTabStrip == hide) return;
  hideSingleTabStrip = hide;
  Invalidate(kDirtyAll);
}

void DockHost::SetLayout(std::unique_ptr<DockNode> newLayout) {
  if (manager->drag.active) manager->CancelPanelDrag();
  const std::wstring focusedId = FocusedPanelId();
  maximized = false;
  savedLayout.reset();
  maximizedPanelId.clear();
  if (manager->mainHost == this) manager->ReconcileFloatingPanelsForMainLayout(newLayout.get());

  layout = std::move(newLayout);
  hoverGroup.Reset();
  hoverTab = -1;
  hoverOverflowGroup.Reset();
  splitDrag.Reset();
  closePressed = false;
  closePressOver = false;
  closePanelId.clear();
  overflowPressed = false;
  overflowPressOver = false;
  dropTarget.Reset();
  dropZone = DockZone::None;
  dropOpacity.Snap(0);
  dropFadeRect = Rect{};

  SyncPanels();
  if (manager->panelVisibilityChangedHandler) {
    const std::function<void()> handler = manager->panelVisibilityChangedHandler;
    handler();
  }

  if (!focusedId.empty() && layout) {
    std::wstring target;
    if (const DockNode* group = layout->FindGroupWith(focusedId)) target = group->ActivePanelId();
    if (target.empty()) target = FirstActivePanelId(layout.get());
    if (!target.empty()) {
      if (const std::shared_ptr<DockablePanel> panel = Panel(target)) {
        panel->OnPanelActivated();
        if (panel->focusable) panel->RequestFocus();
      }
    }
  }
  Invalidate(kDirtyAll);
}

std::unique_ptr<DockNode> DockHost::CloneLayout() const {
  const DockNode* source = maximized && savedLayout ? savedLayout.get() : layout.get();
  std::unique_ptr<DockNode> copy = source != nullptr ? source->Clone() : nullptr;
  if (manager->mainHost == this) manager->MergeFloatingPanelsInto(copy);
  return copy;
}

void DockHost::SyncPanels() {
  std::vector<std::wstring> ids;
  if (layout) layout->CollectPanelIds(ids);
  for (const std::wstring& id : ids) AdoptPanel(id);

  if (chromeLayer && !children.empty() && children.back() != chromeLayer) {
    RemoveChild(chromeLayer.get());
    AddChild(chromeLayer);
  }

  std::vector<std::wstring> activeIds;
  if (layout) {
    layout->ForEachGroup([&](DockNode& group) {
      const std::wstring& id = group.ActivePanelId();
      if (!id.empty()) activeIds.push_back(id);
    });
  }
  // A copy: deactivation handlers may change the children.
  const std::vector<std::shared_ptr<Element>> current = children;
  for (const std::shared_ptr<Element>& child : current) {
    auto* panel = dynamic_cast<DockablePanel*>(child.get());
    if (panel == nullptr) continue;
    const bool show = std::find(activeIds.begin(), activeIds.end(), panel->id) != activeIds.end();
    if (panel->visible && !show) panel->OnPanelDeactivated();
    panel->SetVisible(show);
  }
}

std::shared_ptr<DockablePanel> DockHost::AdoptPanel(std::wstring_view id) {
  std::shared_ptr<DockablePanel> panel = manager->EnsurePanel(id);
  if (!panel) return nullptr;
  if (panel->parent != this) AddChild(panel);
  if (panel->dockWindowHost != windowHost) {
    panel->dockWindowHost = windowHost;
    panel->OnHostWindowChanged(windowHost);
  }
  return panel;
}

std::shared_ptr<DockablePanel> DockHost::EnsurePanel(std::wstring_view id) { return AdoptPanel(id); }

std::shared_ptr<DockablePanel> DockHost::Panel(std::wstring_view id) const { return manager->Panel(id); }

void DockHost::NotifyLayoutChanged() {
  hoverGroup.Reset();
  hoverTab = -1;
  hoverOverflowGroup.Reset();
  DropStaleNodeRefs();
  SyncPanels();
  Invalidate(kDirtyAll);
  if (manager->layoutChangedHandler) {
    const std::function<void()> handler = manager->layoutChangedHandler;
    handler();
  }
  if (manager->panelVisibilityChangedHandler) {
    const std::function<void()> handler = manager->panelVisibilityChangedHandler;
    handler();
  }
}

void DockHost::DropStaleNodeRefs() {
  if (splitDrag.IsSet() && Resolve(splitDrag) == nullptr) splitDrag.Reset();
  if (dropTarget.IsSet() && Resolve(dropTarget) == nullptr) {
    // The previewed node is gone; a preview of the whole host would mislead.
    dropTarget.Reset();
    dropZone = DockZone::None;
  }
  DockManager::PanelDragState& drag = manager->drag;
  if (drag.targetHost == this && drag.targetGroup.IsSet() && Resolve(drag.targetGroup) == nullptr) {
    drag.ClearTarget();
  }
  if (hoverGroup.IsSet() && Resolve(hoverGroup) == nullptr) hoverGroup.Reset();
  if (hoverOverflowGroup.IsSet() && Resolve(hoverOverflowGroup) == nullptr) hoverOverflowGroup.Reset();
}

std::wstring DockHost::FocusedPanelId() const {
  auto* self = const_cast<DockHost*>(this);
  Element* focus = hostWindow != nullptr ? hostWindow->FocusElement() : FirstFocused(self);
  DockablePanel* innermost = nullptr;
  for (Element* e = focus; e != nullptr; e = e->parent) {
    if (e == this) return innermost != nullptr ? innermost->id : std::wstring();
    if (innermost == nullptr) innermost = dynamic_cast<DockablePanel*>(e);
  }
  // The focus lies outside this host.
  return {};
}

bool DockHost::AdvanceMotion(double seconds) {
  const bool moving = dropOpacity.Advance(seconds);
  Invalidate(kDirtyPaint);
  return moving;
}

}  // namespace zo::ui::dock
