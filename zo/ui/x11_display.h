#pragma once
// The UI thread's X11 connection shared by every native window: the display,
// the extensions in use, the atoms, the window table that routes events to
// window halves, and the loop's file descriptors. Internal to the *_x11.cpp
// files; it includes the X11 headers, so neutral code never includes it.
//
// UI thread only.


#include <cstdint>
#include <map>
#include <string>

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>

namespace zo::ui {

class X11WindowBackend;

// Smooth-scroll valuators of one slave pointer device.
struct X11ScrollDevice {
  int verticalValuator = -1;
  double verticalIncrement = 0;
  int horizontalValuator = -1;
  double horizontalIncrement = 0;
  bool touchpad = false;
  bool haveLast = false;  // the last values below are a reference
  double lastVertical = 0;
  double lastHorizontal = 0;
};

struct X11Display {
  Display* display = nullptr;
  int screen = 0;
  ::Window root = 0;
  Visual* visual = nullptr;
  int depth = 0;
  bool hasShm = false;
  bool useShm = true;  // cleared for benchmarks of the plain path
  bool hasXi2 = false;
  int xiOpcode = 0;
  bool hasXiGestures = false;
  bool hasRandr = false;
  int randrEventBase = 0;
  bool hasXfixes = false;
  bool hasShape = false;
  float scale = 1;
  int wakeFd = -1;  // eventfd: posted tasks
  bool stopRequested = false;

  Atom wmProtocols = 0, wmDeleteWindow = 0, netWmState = 0, netWmStateMaxVert = 0, netWmStateMaxHorz = 0,
       netWmStateFullscreen = 0, netWmStateAbove = 0, netWmName = 0, utf8String = 0, netWmWindowType = 0,
       netWmWindowTypeNormal = 0, netWmWindowTypeUtility = 0, netWmWindowTypePopupMenu = 0,
       netFrameExtents = 0, netWorkarea = 0, netCurrentDesktop = 0, netActiveWindow = 0,
       netRequestFrameExtents = 0;

  std::map<::Window, X11WindowBackend*> windows;
  std::map<int, X11ScrollDevice> scrollDevices;
  std::map<std::uint64_t, ::Cursor> cursors;  // (style << 16 | pixel size) -> cursor

  // Refreshes `scrollDevices` from the server.
  void RefreshScrollDevices();
  // The keyboard's symbol map, loaded on first use and after every mapping
  // change; null when the server has none.
  XkbDescRec* Keymap();
  void ForgetKeymap();
  XkbDescRec* keymap = nullptr;
};

// The connection, opened on first use; null when there is no display.
X11Display* SharedX11Display();

// Runs `call` with X errors trapped; answers whether none occurred.
template <typename F>
bool TrapX11Errors(Display* display, F&& call);
bool TrapX11ErrorsImpl(Display* display, void (*call)(void*), void* context);
template <typename F>
bool TrapX11Errors(Display* display, F&& call) {
  return TrapX11ErrorsImpl(display, [](void* c) { (*static_cast<F*>(c))(); }, &call);
}

// The native cursor for a style at a pixel size (cached); 0 on failure.
::Cursor X11CursorForStyle(X11Display& x, int style, float scale);

// Routes one event to the window it belongs to.
void DispatchX11Event(X11Display& x, XEvent& event);

}  // namespace zo::ui
