// Tab labels and widths and the minimum pane sizes of the dock host.

#include <algorithm>

#include "zo/core/active_theme.h"
#include "zo/ui/dock_host.h"
#include "zo/ui/dock_manager.h"
#include "zo/ui/dockable_panel.h"
#include "zo/ui/font_family.h"
#include "zo/ui/panel_registry.h"
#include "zo/ui/renderer.h"
#include "zo/ui/text_kind.h"
#include "zo/ui/window.h"

namespace zo::ui::dock {
namespace {

constexpr float kMinTabWidth = 60;        // dip
constexpr float kTabSidePadding = 12;     // dip, on each side of the title
constexpr float kCloseGlyphWidth = 14;    // dip
constexpr float kCloseGlyphSpacing = 4;   // dip
constexpr float kEstimatedCharWidth = 7;  // dip per character
constexpr float kMinPaneSize = 80;        // dip
constexpr float kOneLine = 1000000;

}  // namespace

std::wstring DockHost::TabLabel(const std::wstring& id) const {
  if (const std::shared_ptr<DockablePanel> panel = Panel(id)) return panel->title;
  if (manager->registry != nullptr) return manager->registry->TitleOf(id);
  return id;
}

bool DockHost::TabLabelAlreadyTranslated(const std::wstring& id) const {
  if (const std::shared_ptr<DockablePanel> panel = Panel(id)) return panel->titleAlreadyTranslated;
  if (manager->registry != nullptr) {
    if (const PanelRegistry::Entry* entry = manager->registry->Find(id)) return entry->titleAlreadyTranslated;
  }
  return false;
}

float DockHost::TabWidth(Renderer& renderer, const std::wstring& id) const {
  const float s = UiScale();
  // Always bold, so that activating a tab does not change the widths.
  const TextKind kind = TabLabelAlreadyTranslated(id) ? TextKind::Verbatim : TextKind::Interface;
  const float text =
      renderer.MeasureText(TabLabel(id), GetTheme().smallFontSize, true, kOneLine, kUiFontFamily, false, kind).width;
  return std::max(kMinTabWidth * s,
                  text + (2 * kTabSidePadding + kCloseGlyphWidth + kCloseGlyphSpacing) * s);
}

float DockHost::EstimatedTabWidth(const std::wstring& id) const {
  const float s = UiScale();
  const auto characters = static_cast<float>(TabLabel(id).size());
  return std::max(kMinTabWidth * s, kEstimatedCharWidth * s * characters +
                                        (2 * kTabSidePadding + kCloseGlyphWidth) * s);
}

float DockHost::SingleTabFloor(const DockNode* node) const {
  if (node == nullptr || hostWindow == nullptr) return 0;
  Renderer* renderer = hostWindow->GetRenderer();
  if (renderer == nullptr) return 0;
  if (node->kind == DockNode::Kind::Tabs) {
    return node->panels.size() == 1 ? TabWidth(*renderer, node->panels.front()) : 0;
  }
  const float first = SingleTabFloor(node->first.get());
  const float second = SingleTabFloor(node->second.get());
  if (node->orientation == DockNode::Orientation::Horizontal) return first + DockSplitBarSize() + second;
  return std::max(first, second);
}

float DockHost::PaneMinWidth(const DockNode* node) const {
  if (node == nullptr) return 0;
  const float floor = kMinPaneSize * UiScale();
  if (node->kind == DockNode::Kind::Tabs) {
    if (node->panels.size() != 1) return floor;
    if (const std::shared_ptr<DockablePanel> panel = Panel(node->panels.front())) {
      const float width = panel->DockMinSize().width;
      if (width > 0) return width;
    }
    return std::max(floor, SingleTabFloor(node));
  }
  const float first = PaneMinWidth(node->first.get());
  const float second = PaneMinWidth(node->second.get());
  if (node->orientation == DockNode::Orientation::Horizontal) return first + DockSplitBarSize() + second;
  return std::max(first, second);
}

float DockHost::PaneMinHeight(const DockNode* node) const {
  if (node == nullptr) return 0;
  const float floor = kMinPaneSize * UiScale();
  if (node->kind == DockNode::Kind::Tabs) {
    if (node->panels.size() != 1) return floor;
    if (const std::shared_ptr<DockablePanel> panel = Panel(node->panels.front())) {
      const float height = panel->DockMinSize().height;
      if (height > 0) return height;
    }
    return floor;
  }
  const float first = PaneMinHeight(node->first.get());
  const float second = PaneMinHeight(node->second.get());
  if (node->orientation == DockNode::Orientation::Vertical) return first + DockSplitBarSize() + second;
  return std::max(first, second);
}

}  // namespace zo::ui::dock
