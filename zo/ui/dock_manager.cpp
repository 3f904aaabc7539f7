#include "zo/ui/dock_manager.h"

#include <string>

#include "zo/ui/dockable_panel.h"

namespace zo::ui::dock {

void DockManager::PanelDragState::ClearTarget() {
  targetHost = nullptr;
  targetGroup.Reset();
  targetZone = DockZone::None;
  targetTabIndex = -1;
}

DockManager::DockManager() { panels.max_load_factor(1.0f); }

DockManager::~DockManager() = default;

std::shared_ptr<DockablePanel> DockManager::Panel(std::wstring_view id) const {
  const auto it = panels.find(std::wstring(id));
  return it == panels.end() ? nullptr : it->second;
}

std::shared_ptr<DockablePanel> DockManager::EnsurePanel(std::wstring_view id) {
  if (std::shared_ptr<DockablePanel> existing = Panel(id)) return existing;
  if (registry == nullptr) return nullptr;
  std::shared_ptr<DockablePanel> created = registry->Create(id);
  if (created) panels[std::wstring(id)] = created;
  return created;
}

PanelCapabilities DockManager::CapabilitiesOf(std::wstring_view id) const {
  if (registry == nullptr) return PanelCapabilities{};
  const PanelRegistry::Entry* entry = registry->Find(id);
  return entry != nullptr ? entry->capabilities : PanelCapabilities{};
}

bool DockManager::CancelPanelDrag() {
  if (!drag.active) return false;
  drag = PanelDragState{};
  return true;
}

void DockManager::MergeFloatingPanelsInto(std::unique_ptr<DockNode>&) const {}

void DockManager::ReconcileFloatingPanelsForMainLayout(const DockNode*) {}

}  // namespace zo::ui::dock
