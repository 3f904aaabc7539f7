#include "zo/ui/panel_registry.h"

#include <algorithm>
#include <utility>

#include "zo/ui/dockable_panel.h"

namespace zo::ui::dock {

void PanelRegistry::Register(std::wstring id, std::wstring title, Factory factory) {
  Register(std::move(id), std::move(title), std::move(factory), PanelCapabilities{}, false);
}

void PanelRegistry::Register(std::wstring id, std::wstring title, Factory factory, PanelCapabilities capabilities,
                             bool titleAlreadyTranslated) {
  Entry entry{std::move(id), std::move(title), std::move(factory), capabilities, titleAlreadyTranslated};
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == entry.id; });
  if (it != entries_.end()) {
    *it = std::move(entry);
  } else {
    entries_.push_back(std::move(entry));
  }
}

bool PanelRegistry::Unregister(std::wstring_view id) {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

const PanelRegistry::Entry* PanelRegistry::Find(std::wstring_view id) const {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
  return it == entries_.end() ? nullptr : &*it;
}

std::wstring PanelRegistry::TitleOf(std::wstring_view id) const {
  const Entry* entry = Find(id);
  return entry != nullptr ? entry->title : std::wstring(id);
}

std::shared_ptr<DockablePanel> PanelRegistry::Create(std::wstring_view id) const {
  const Entry* entry = Find(id);
  if (entry == nullptr || !entry->factory) return nullptr;
  // The factory is user code that may change the registry; keep what we need.
  const bool translated = entry->titleAlreadyTranslated;
  const Factory factory = entry->factory;
  std::shared_ptr<DockablePanel> panel = factory();
  if (panel) panel->SetTitleAlreadyTranslated(translated);
  return panel;
}

}  // namespace zo::ui::dock
