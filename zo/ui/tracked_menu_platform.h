#pragma once
// What a tracked menu session needs of the desktop and of the window that
// opened it: the owner window's place on the screen, the screens with their
// work areas, one popup window per menu level, the keyboard focus and a
// steady clock. The X11 half (tracked_menu_level_window_x11.cpp) implements
// it with override-redirect windows that grab the pointer and keyboard;
// tests implement it in memory.
//
// Coordinates are y-down throughout: screen points with the origin at the top
// left of the desktop, view points with the origin at the top left of the
// window's view.
//
// UI thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "zo/core/geometry.h"

namespace zo::ui {

class PopupMenu;

struct MenuScreen {
  Rect frame;
  Rect workArea;  // the frame less panels and docks
};

// The popup window of one menu level. Its view fills the window, so a view
// point plus the frame's origin is the screen point.
class MenuLevelWindow {
 public:
  virtual ~MenuLevelWindow() = default;
  // Ends the window's drag session, makes the menu its content root and gives
  // the menu the keyboard focus.
  virtual void SetContent(std::shared_ptr<PopupMenu> menu) = 0;
  virtual bool HasNativeWindow() const = 0;
  // The window's frame on the screen; empty without a native window.
  virtual Rect Frame() const = 0;
  // Moves and sizes the window, brings its surface to the new size and
  // scale, lays out its content and schedules a redraw.
  virtual void SetFrame(const Rect& frame) = 0;
  // Draws and shows the window above the others; with `key` the window
  // takes the keyboard (and the pointer) for the menu.
  virtual void Show(bool key) = 0;
  virtual void OrderOut() = 0;
  virtual void RequestRedraw() = 0;
};

class TrackedMenuPlatform {
 public:
  virtual ~TrackedMenuPlatform() = default;
  virtual bool HasNativeWindow() const = 0;
  // The owner window's view on the screen; empty without a native window.
  virtual Rect OwnerFrame() const = 0;
  // A level window titled "Menu" at `position` (screen) of `size` (whole
  // points), owned by `parent` (null: by the owner window); null when it
  // cannot be created.
  virtual std::unique_ptr<MenuLevelWindow> CreateLevelWindow(MenuLevelWindow* parent, Size size,
                                                             Point position) = 0;
  virtual std::vector<MenuScreen> Screens() const = 0;
  virtual MenuScreen MainScreen() const = 0;
  // Whether the window holding the keyboard is the owner or one of `levels`.
  virtual bool KeyWindowIsOwnerOr(const std::vector<const MenuLevelWindow*>& levels) const = 0;
  virtual std::uint64_t NowMs() const = 0;
};

}  // namespace zo::ui
