#pragma once
// The menus of one NativeWindow: its menu bar (MenuBarHost, with the strip
// hosted above the window's client root while visible) and its tracked menu
// sessions (TrackedMenuHost), whose levels are popup NativeWindows that take
// the pointer and keyboard while the menu runs.
//
// Installing it sets the window's menu routes; destroying it clears them. In
// the window's input order the routes put an open menu session first, then
// the key equivalents of the menu bar (key presses only), then the elements.
// Level windows send their input to the same session.
//
// Screen points here are screen pixels divided by the owner's scale.
//
// UI thread only. The window outlives this object.

#include <functional>
#include <memory>
#include <vector>

#include "zo/ui/menu_bar_host.h"
#include "zo/ui/menu_item.h"
#include "zo/ui/tracked_menu_host.h"

namespace zo::ui {

class Element;
class NativeWindow;

class NativeWindowMenus {
 public:
  explicit NativeWindowMenus(NativeWindow& window);
  ~NativeWindowMenus();
  NativeWindowMenus(const NativeWindowMenus&) = delete;
  NativeWindowMenus& operator=(const NativeWindowMenus&) = delete;

  void SetMenuBar(std::vector<MenuSpec> menus, std::function<void(int)> onCommand);
  MenuBarHost& MenuBar() { return *bar_; }
  TrackedMenuHost& TrackedMenus() { return *tracked_; }

 private:
  class Platform;
  class LevelWindow;
  class RootWithStrip;

  std::shared_ptr<Element> ComposeRoot(const std::shared_ptr<Element>& client);

  NativeWindow& window_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<TrackedMenuHost> tracked_;
  std::unique_ptr<MenuBarHost> bar_;
  std::shared_ptr<RootWithStrip> composed_;
};

}  // namespace zo::ui
