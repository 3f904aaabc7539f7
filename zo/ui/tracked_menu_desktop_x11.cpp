#include "zo/ui/tracked_menu_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

#include "zo/ui/x11_display.h"

namespace zo::ui {
namespace {

// The work area of the current desktop; the whole screen when the window
// manager publishes none.
Rect DesktopWorkArea(X11Display& x) {
  Display* d = x.display;
  Rect area{0, 0, static_cast<float>(DisplayWidth(d, x.screen)), static_cast<float>(DisplayHeight(d, x.screen))};
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  long desktop = 0;
  if (XGetWindowProperty(d, x.root, x.netCurrentDesktop, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && count == 1 && format == 32) {
    desktop = reinterpret_cast<const long*>(data)[0];
  }
  if (data != nullptr) XFree(data);
  data = nullptr;
  if (desktop < 0) desktop = 0;
  if (XGetWindowProperty(d, x.root, x.netWorkarea, desktop * 4, 4, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && count == 4 && format == 32) {
    const long* v = reinterpret_cast<const long*>(data);
    if (v[2] > 0 && v[3] > 0) {
      area = Rect{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                  static_cast<float>(v[3])};
    }
  }
  if (data != nullptr) XFree(data);
  return area;
}

}  // namespace

std::vector<MenuScreen> DesktopMenuScreens() {
  std::vector<MenuScreen> screens;
  X11Display* x = SharedX11Display();
  if (x == nullptr) return screens;
  const Rect work = DesktopWorkArea(*x);
  if (x->hasRandr) {
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(x->display, x->root, True, &count);
    for (int i = 0; monitors != nullptr && i < count; ++i) {
      const Rect frame{static_cast<float>(monitors[i].x), static_cast<float>(monitors[i].y),
                       static_cast<float>(monitors[i].width), static_cast<float>(monitors[i].height)};
      Rect area = frame.Intersect(work);
      if (!(area.width > 0 && area.height > 0)) area = frame;
      screens.push_back(MenuScreen{frame, area});
    }
    if (monitors != nullptr) XRRFreeMonitors(monitors);
  }
  if (screens.empty()) {
    const Rect frame{0, 0, static_cast<float>(DisplayWidth(x->display, x->screen)),
                     static_cast<float>(DisplayHeight(x->display, x->screen))};
    screens.push_back(MenuScreen{frame, work});
  }
  return screens;
}

std::uintptr_t DesktopKeyboardFocusWindow() {
  X11Display* x = SharedX11Display();
  if (x == nullptr) return 0;
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(x->display, &focus, &revert);
  return focus == PointerRoot ? 0 : static_cast<std::uintptr_t>(focus);
}

}  // namespace zo::ui
