#pragma once
// What tracked menus ask of the desktop itself (tracked_menu_desktop_x11.cpp):
// the monitors with their work areas, and the window holding the keyboard.
// Screen rectangles are in pixels of the root window, y down.
//
// UI thread only.

#include <cstdint>
#include <vector>

#include "zo/ui/tracked_menu_platform.h"

namespace zo::ui {

// One entry per monitor, its work area the desktop's work area within it;
// empty without a display.
std::vector<MenuScreen> DesktopMenuScreens();

// The native handle of the window with the keyboard focus; 0 when none or
// without a display.
std::uintptr_t DesktopKeyboardFocusWindow();

}  // namespace zo::ui
