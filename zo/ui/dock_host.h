#pragma once
// The element that shows dockable panels arranged by a dock layout tree:
// splits with a bar between their two children, and tab groups with a strip
// of tabs above the active panel. The main window has one host; every
// floating panel window has its own, sharing the main host's manager.
//
// The host adopts the panels its layout names (the manager owns and creates
// them), shows exactly the active panel of each group, divides its rectangle
// among splits and tab groups (tab widths, scrolling and overflow included)
// and answers the minimum pane sizes that bound split-bar dragging.
//
// Node references: the host keeps the nodes under a split drag, a drop
// preview and the pointer as DockNodeRef, never as raw pointers, because
// every edit of the tree (a panel closed mid-drag, a layout replaced) may
// destroy them. Read them through Resolve; SetLayout and NotifyLayoutChanged
// also drop the ones that no longer resolve, and a panel drag's target group
// in this host with them. A host that goes away clears the manager's drag
// references to it.
//
// UI thread only; nothing is locked.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zo/core/geometry.h"
#include "zo/ui/dock_layout.h"
#include "zo/ui/dock_layout_ref.h"
#include "zo/ui/element.h"
#include "zo/ui/motion_target.h"
#include "zo/ui/motion_value.h"

namespace zo::ui {
class Renderer;
}  // namespace zo::ui

namespace zo::ui::dock {

class DockablePanel;
class DockManager;
class DockWindowHost;

class DockHost : public Element, public MotionTarget {
 public:
  // The child that repaints the tab chrome above the panels; always the
  // host's last child, not hit-testable, an overlay over its siblings.
  class ChromeLayer : public Element {
   public:
    explicit ChromeLayer(DockHost* owner);
    DockHost* host;  // not owned
  };

  // Creates and owns a manager and becomes its main host.
  DockHost();
  // Uses `dockManager` (null: creates and owns one); becomes its main host
  // when it has none yet.
  explicit DockHost(DockManager* dockManager);
  ~DockHost() override;

  // --- Wiring ----------------------------------------------------------------
  // Stores the window and tells every child panel whose window differs.
  void SetDockWindowHost(DockWindowHost* host);
  void SetLayoutChangedHandler(std::function<void()> handler);
  void SetPanelVisibilityChangedHandler(std::function<void()> handler);
  void SetHideSingleTabStrip(bool hide);

  // --- Layout and panels -------------------------------------------------------
  // Replaces the layout: cancels a panel drag, leaves maximised mode without
  // restoring, drops every gesture and preview, shows the new panels and gives
  // focus back to the panel that had it (or the first active one).
  void SetLayout(std::unique_ptr<DockNode> newLayout);
  // A copy of the full layout (the saved one while maximised); the main host
  // adds the floating panels to it.
  std::unique_ptr<DockNode> CloneLayout() const;
  // Adopts every panel the layout names and shows exactly the active ones.
  void SyncPanels();
  // The panel from the manager (created if needed), made a child of this host
  // and told this host's window; null when it cannot be had.
  std::shared_ptr<DockablePanel> AdoptPanel(std::wstring_view id);
  std::shared_ptr<DockablePanel> EnsurePanel(std::wstring_view id);
  // The created panel with the id, or null; never creates.
  std::shared_ptr<DockablePanel> Panel(std::wstring_view id) const;
  // After an edit of `layout`: drops hover state and node references that no
  // longer resolve, syncs panels, relayouts and calls the layout-changed and
  // visibility-changed handlers.
  void NotifyLayoutChanged();
  // The id of the innermost panel that contains the focused element; empty
  // when none.
  std::wstring FocusedPanelId() const;
  // The node a reference names when it is still in the live layout, else null.
  DockNode* Resolve(const DockNodeRef& ref) const { return ref.Resolve(layout.get()); }

  Size OnMeasure(const Constraints& constraints) override;
  void OnArrange(const Rect& rect) override;
  // Lays out one subtree in `rect`, filling the nodes' layout caches.
  void LayoutTree(DockNode* node, const Rect& rect);
  bool AdvanceMotion(double seconds) override;

  // --- Measurement -------------------------------------------------------------
  // The created panel's title, else the registry title, else the id.
  std::wstring TabLabel(const std::wstring& id) const;
  bool TabLabelAlreadyTranslated(const std::wstring& id) const;
  // The width of one tab, measured bold at the tab title size.
  float TabWidth(Renderer& renderer, const std::wstring& id) const;
  // The width of one tab estimated from the label's length, for hosts without
  // a window to measure with.
  float EstimatedTabWidth(const std::wstring& id) const;
  // The widest single tab a subtree must show; 0 without a window.
  float SingleTabFloor(const DockNode* node) const;
  float PaneMinWidth(const DockNode* node) const;
  float PaneMinHeight(const DockNode* node) const;
  // Drops cached tab widths when the theme, translations or tab font size
  // changed since they were measured.
  void SyncTabMeasurementsToTheme();
  // Where the tabs of a group start inside its strip, on each side.
  float TabAreaInset(const DockNode& group) const;
  // The visible width of a group's tab area (up to the overflow button).
  float TabAreaVisibleWidth(const DockNode& group) const;

  // --- State, in declaration order -------------------------------------------
  std::shared_ptr<ChromeLayer> chromeLayer;
  std::unique_ptr<DockManager> ownedManager;
  DockManager* manager = nullptr;           // never null after construction
  DockWindowHost* windowHost = nullptr;     // the floating window; null in the main window
  std::unique_ptr<DockNode> layout;         // the live tree
  DockNodeRef splitDrag;                    // the split whose bar is dragged
  float splitDragStartRatio = 0.5f;
  Point splitDragStartPoint;
  bool tabPressed = false;
  bool panelDragActive = false;
  std::wstring tabDragPanelId;
  Point tabPressPoint;
  bool closePressed = false;
  bool closePressOver = false;
  std::wstring closePanelId;
  bool overflowPressed = false;
  bool overflowPressOver = false;
  DockNodeRef dropTarget;  // unset: the whole host
  DockZone dropZone = DockZone::None;
  MotionValue dropOpacity{0.0f};
  Rect dropFadeRect;
  Rect dropFadeBounds;
  DockNodeRef hoverGroup;
  std::int32_t hoverTab = -1;
  bool hoverClose = false;
  DockNodeRef hoverOverflowGroup;
  bool maximized = false;
  bool hideSingleTabStrip = false;
  std::unique_ptr<DockNode> savedLayout;  // the full layout while a panel is maximised
  std::wstring maximizedPanelId;
  std::vector<std::wstring> focusHistory;  // oldest first, at most 16
  std::uint64_t measuredThemeGeneration = 0;
  std::uint64_t measuredTranslationGeneration = 0;
  float measuredTabFontSize = -1.0f;
  double playingClock = 0;
  std::uint64_t playingPulseStep = 0;

 private:
  void InitElement();
  // Publishes the root split's geometry for automation clients.
  void PublishRootMetrics();
  // Drops node references that no longer resolve in the live layout, the
  // manager's drag target in this host included.
  void DropStaleNodeRefs();
};

}  // namespace zo::ui::dock
