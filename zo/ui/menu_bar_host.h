#pragma once
// A window's menu bar: the menus the application gave, the in-window MenuBar
// strip that shows them, the window's menu items built from them (with their
// key equivalents) and the command handler they report to. The native window
// owns one and forwards its menu operations here.
//
// Linux has no global menu bar: the strip is the menu bar and stays part of
// the window's tree while `inWindowMenuBarVisible`. Key equivalents are
// matched by the window before element dispatch: the window's key handling
// calls HandleKeyEquivalent with every key press that no open menu session
// consumed, and only a press that matches no enabled command item goes on to
// the focused element.
//
// UI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zo/ui/key_event.h"
#include "zo/ui/menu_item.h"
#include "zo/ui/menu_native_items.h"

namespace zo::ui {

class MenuBar;

class MenuBarHost {
 public:
  struct NativeMenuBarDump {
    std::vector<std::wstring> topLevelTitles;
    // No application menu exists on Linux; these stay empty.
    std::vector<std::wstring> applicationMenuTitles;
    std::vector<std::wstring> languageMenuTitles;
    std::vector<std::pair<int, std::wstring>> commandItems;  // tag, title; depth first
  };

  // What the host needs of its window. Unset hooks do nothing (and an unset
  // `hasNativeWindow` counts as no native window).
  struct WindowHooks {
    std::function<bool()> hasNativeWindow;
    // The window rebuilds its hosted root (strip included while visible).
    std::function<void()> rebuildHostedRoot;
    std::function<void()> requestRedraw;
    // Publishes an automation metric by name.
    std::function<void(std::string_view, double)> publishMetric;
    // Opens or switches the strip's drop-down (the window's tracked menus).
    std::function<void(MenuBar&, int, bool)> showMenuBarPopup;
  };

  explicit MenuBarHost(WindowHooks hooks);
  ~MenuBarHost();
  MenuBarHost(const MenuBarHost&) = delete;
  MenuBarHost& operator=(const MenuBarHost&) = delete;

  // Installs the menus: an update in place when only states changed, else a
  // rebuild of the window's items. Nothing without a native window.
  void SetMenuBar(std::vector<MenuSpec> menus, std::function<void(int)> onCommand);
  void SetMenuChecked(int id, bool checked);
  void SetMenuEnabled(int id, bool enabled);
  void SetMenuText(int id, std::wstring text);
  void SetInWindowMenuBarVisible(bool visible);
  // No global menu bar exists to prefer: no effect, and never in use.
  void SetNativeMenuBarPreferred(bool) {}
  bool UsingNativeMenuBar() const { return false; }
  // Matches a key press against the enabled command items, depth first; a
  // match hands its identifier to the command handler and answers true.
  bool HandleKeyEquivalent(const KeyEvent& event);
  NativeMenuBarDump NativeMenuBarDumpForTests() const;

  // Runs the command handler with an identifier (a chosen strip item, a key
  // equivalent). The handler may replace the menus or close the window.
  void DeliverCommand(int id);

  const std::vector<MenuSpec>& MenuSpecs() const { return menuSpecs_; }
  const std::shared_ptr<MenuBar>& MenuBarElement() const { return menuBarElement_; }
  bool InWindowMenuBarVisible() const { return inWindowMenuBarVisible_; }
  std::uint64_t StructureRebuilds() const { return menuBarStructureRebuilds_; }
  std::uint64_t InPlaceUpdates() const { return menuBarInPlaceUpdates_; }
  const NativeMenuTable& NativeItems() const { return nativeMenuItems_; }
  const std::vector<std::shared_ptr<NativeMenuItem>>& MainMenu() const { return mainMenu_; }

 private:
  bool HasNativeWindow() const;
  void Rebuild(std::vector<MenuSpec> menus);
  void PublishCounters();
  void GiveStripMenus();
  std::function<void(int)> CommandRoute();

  WindowHooks hooks_;
  std::vector<MenuSpec> menuSpecs_;
  std::function<void(int)> menuCommandHandler_;
  std::shared_ptr<MenuBar> menuBarElement_;
  std::uint64_t menuBarStructureRebuilds_ = 0;
  std::uint64_t menuBarInPlaceUpdates_ = 0;
  bool inWindowMenuBarVisible_ = true;
  NativeMenuTable nativeMenuItems_;
  std::vector<std::shared_ptr<NativeMenuItem>> mainMenu_;  // one item per menu, its submenu the menu
  std::shared_ptr<int> life_ = std::make_shared<int>(0);  // expires with the host
};

}  // namespace zo::ui
