#pragma once
// The base of every panel that lives in a dock host. It carries the panel id
// (also its element name, so FindByName finds a panel by id), the tab title
// (also its accessible name), a subtitle and two display flags, remembers the
// floating window it lives in, paints its own background and focus ring, and
// adds the operations through which the dock host and manager save, restore
// and reset its workspace state, activate and deactivate it, tell it about
// window moves and tick it.
//
// Panels are held by std::shared_ptr: the dock manager keeps the panels it
// created, and the dock host that shows a panel holds it as a child. The
// fields are read by the docking classes; only the setters below and the dock
// host change them.
//
// UI thread only.

#include <memory>
#include <string>
#include <vector>

#include "zo/core/geometry.h"
#include "zo/platform/json.h"
#include "zo/ui/element.h"

namespace zo::ui::dock {

class DockWindowHost;

class DockablePanel : public Element {
 public:
  DockablePanel(std::wstring id, std::wstring title);
  ~DockablePanel() override;

  // The panel's state for a workspace; null saves nothing.
  virtual platform::Json SaveWorkspaceState() const;
  // `state` is null when the workspace holds nothing for the panel.
  virtual void RestoreWorkspaceState(const platform::Json& state);
  virtual void ResetWorkspaceState();
  // Adds the elements that keep repainting while playback is presented.
  virtual void AppendPlaybackLiveElements(std::vector<std::weak_ptr<Element>>& out) const;
  // The panel was focused or brought forward in its group.
  virtual void OnPanelActivated();
  // The panel stopped being shown.
  virtual void OnPanelDeactivated();
  using Element::OnHostWindowChanged;
  // Called after `dockWindowHost` changed, with the new value.
  virtual void OnHostWindowChanged(DockWindowHost* host);
  // Once per frame while the panel is shown.
  virtual void Tick(double seconds);
  // The smallest size the panel wants when it is alone in its group; a
  // component of 0 or less leaves that axis to the host's default.
  virtual Size DockMinSize() const;

  void OnPaintBackground(Renderer& renderer) override;
  void OnPaintForeground(Renderer& renderer) override;

  // Stores the title (and accessible name) and repaints, even when unchanged.
  void SetTitle(std::wstring newTitle);
  // Each of these repaints only when the value changes.
  void SetTitleAlreadyTranslated(bool alreadyTranslated);
  void SetSubtitle(std::wstring newSubtitle);
  void SetTabTitleLive(bool live);

  const std::wstring id;
  std::wstring title;
  std::wstring subtitle;
  bool titleAlreadyTranslated = false;
  bool tabTitleLive = false;                 // the panel's media is playing
  DockWindowHost* dockWindowHost = nullptr;  // the floating window; null in the main window; not owned
};

}  // namespace zo::ui::dock
