#pragma once
// The owner of the panels shown by one main dock host (and, later, by its
// floating panel windows). Dock hosts ask it for panels by id, creating them
// from the panel registry on demand, ask it what a panel may do, and call its
// two change handlers after the arrangement or the set of visible panels
// changed.
//
// This is the manager's core: panel map, capabilities, handlers and the flag
// of a running panel drag. Floating windows are not held yet, so the two
// floating-panel operations have no window to look at and leave the layout
// as it is.
//
// UI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "zo/core/geometry.h"
#include "zo/ui/dock_layout.h"
#include "zo/ui/dock_layout_ref.h"
#include "zo/ui/panel_registry.h"

namespace zo::ui::dock {

class DockablePanel;
class DockHost;

class DockManager {
 public:
  // The running panel drag. The target group is kept as a reference into
  // the target host's layout, so that an edit of that layout during the drag
  // (a panel closed, a layout replaced) cannot leave it dangling; the hosts
  // clear a target whose group is gone, and a host that goes away takes the
  // drag's references to it along.
  struct PanelDragState {
    // A floating window's rectangle in screen points.
    struct WindowRect {
      std::int32_t x = 0;
      std::int32_t y = 0;
      std::int32_t width = 0;
      std::int32_t height = 0;
    };

    bool active = false;
    DockHost* sourceHost = nullptr;  // not owned
    std::wstring panelId;
    DockHost* targetHost = nullptr;  // not owned; null without a dock target
    DockNodeRef targetGroup;         // resolve against targetHost's layout
    DockZone targetZone = DockZone::None;
    std::int32_t targetTabIndex = -1;
    Point grabOffset;
    WindowRect windowRect;
    bool sourceWasMaximized = false;
    std::wstring maximizedPanelId;

    // Forgets the dock target only.
    void ClearTarget();
  };

  DockManager();
  ~DockManager();
  DockManager(const DockManager&) = delete;
  DockManager& operator=(const DockManager&) = delete;

  // The created panel with the id, or null; never creates.
  std::shared_ptr<DockablePanel> Panel(std::wstring_view id) const;
  // The created panel, else a new one from the registry, stored under the id;
  // null without a registry or when nothing could be created.
  std::shared_ptr<DockablePanel> EnsurePanel(std::wstring_view id);
  // The registry entry's capabilities; all four without a registry or entry.
  PanelCapabilities CapabilitiesOf(std::wstring_view id) const;
  // Ends a running panel drag; true when one was running.
  bool CancelPanelDrag();
  // Inserts the panels of open floating windows into `layout`.
  void MergeFloatingPanelsInto(std::unique_ptr<DockNode>& layout) const;
  // Takes the panels that `newMainLayout` holds out of the floating windows.
  void ReconcileFloatingPanelsForMainLayout(const DockNode* newMainLayout);

  PanelRegistry* registry = nullptr;  // not owned; set by the application
  DockHost* mainHost = nullptr;       // not owned; it owns the manager
  std::unordered_map<std::wstring, std::shared_ptr<DockablePanel>> panels;
  std::function<void()> layoutChangedHandler;
  std::function<void()> panelVisibilityChangedHandler;
  PanelDragState drag;
};

}  // namespace zo::ui::dock
