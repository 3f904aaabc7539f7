#pragma once
// A window's framework-drawn menus: the one tracked menu session it holds at a
// time (a drop-down of its menu strip or a context menu), the routes by which
// the window hands that session its input and frame ticks, and the window's
// context-menu operation. The native window owns one, built on its
// TrackedMenuPlatform, and calls, in this order:
// - RoutePointer and RouteKey before any other dispatch of an event (a
//   session that is open consumes the event);
// - Tick once per frame;
// - WindowResigned when one of its popup windows loses the keyboard.
// Level windows route their input to the host of the window that owns them.
//
// UI thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zo/core/geometry.h"
#include "zo/ui/menu_item.h"
#include "zo/ui/tracked_menu_session.h"

namespace zo::ui {

class MenuBar;
class TrackedMenuPlatform;

class TrackedMenuHost {
 public:
  // `platform` outlives the host.
  explicit TrackedMenuHost(TrackedMenuPlatform& platform);
  // Releases the session; a dismissal that never ran runs now.
  ~TrackedMenuHost();
  TrackedMenuHost(const TrackedMenuHost&) = delete;
  TrackedMenuHost& operator=(const TrackedMenuHost&) = delete;

  TrackedMenuPlatform& Platform() const { return platform_; }

  // Opens the strip's menu `index` or switches the running session of that
  // strip to it; any other session closes first. Nothing without a native
  // window.
  void ShowMenuBarPopup(MenuBar& strip, int index, bool pressed);
  // Opens a context menu below `exclusion` when it has a positive width or
  // height, else at `point` (view coordinates). While a context-menu capture
  // runs on this thread the items join its builder instead. Without a native
  // window or without items nothing opens and `onDismiss` runs at once.
  void ShowContextMenu(Point point, const std::vector<MenuItem>& items, std::function<void(int)> onChoose,
                       bool openedByPress, Rect exclusion, std::function<void()> onDismiss);
  // Plain enabled items from (identifier, text) pairs, a separator before
  // each pair whose index is listed.
  void ShowContextMenu(Point point, const std::vector<std::pair<int, std::wstring>>& pairs,
                       std::function<void(int)> onChoose, const std::vector<std::size_t>& separatorIndices,
                       std::function<void()> onDismiss);

  TrackedMenuState HostTrackedMenuState() const;
  Rect HostTrackedMenuItemScreenRect(int level, int row) const;
  bool HostHasOpenPopup() const;

  bool RoutePointer(TrackedPointerAction action, const PointerEvent& event, Point screen);
  bool RouteKey(const KeyEvent& event, bool isDown);
  void Tick();
  void WindowResigned();

  // Advanced by every menu opened; pointer dispatch compares it to drop a
  // capture when a press opened a menu.
  std::uint64_t MenuGeneration() const { return menuGeneration_; }
  const std::shared_ptr<TrackedMenuSession>& Session() const { return session_; }
  // Forgets the session when it is the current one (the session closing).
  void DropSession(const TrackedMenuSession* session);

 private:
  void CloseCurrentSession();

  TrackedMenuPlatform& platform_;
  std::shared_ptr<TrackedMenuSession> session_;
  std::uint64_t menuGeneration_ = 0;
};

}  // namespace zo::ui
