// The UI thread's X11 connection and its event loop: one poll over the X
// connection, the windows' clock timers and the eventfd that posted tasks
// write to.

#include "zo/core/text.h"
#include "zo/ui/native_event_loop.h"
#include "zo/ui/native_window.h"
#include "zo/ui/x11_display.h"
#include "zo/ui/x11_window_backend.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>

namespace zo::ui {
namespace {

thread_local int trappedErrors = 0;

int CountingErrorHandler(Display*, XErrorEvent*) {
  ++trappedErrors;
  return 0;
}

float ReadScale(Display* display) {
  // Xft.dpi is where desktops publish the interface resolution.
  const char* value = XGetDefault(display, "Xft", "dpi");
  if (value == nullptr) return 1.0f;
  char* end = nullptr;
  const double dpi = std::strtod(value, &end);  // digits and a point only: no locale in play for integers
  if (end == value || !(dpi > 0)) return 1.0f;
  const float scale = static_cast<float>(dpi / 96.0);
  return scale < 1.0f ? 1.0f : scale;
}

bool ContainsNoCase(std::string_view text, std::string_view word) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(AsciiToLower(static_cast<unsigned char>(c)));
  return lower.find(word) != std::string::npos;
}

X11Display* OpenDisplay() {
  XInitThreads();
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  auto* x = new X11Display;
  x->display = display;
  x->screen = DefaultScreen(display);
  x->root = RootWindow(display, x->screen);
  x->visual = DefaultVisual(display, x->screen);
  x->depth = DefaultDepth(display, x->screen);
  x->scale = ReadScale(display);

  int major = 0, minor = 0;
  Bool pixmaps = False;
  x->hasShm = XShmQueryVersion(display, &major, &minor, &pixmaps) == True;
  int event = 0, error = 0;
  if (XQueryExtension(display, "XInputExtension", &x->xiOpcode, &event, &error)) {
    int xiMajor = 2, xiMinor = 4;
    if (XIQueryVersion(display, &xiMajor, &xiMinor) == Success) {
      x->hasXi2 = xiMajor > 2 || (xiMajor == 2 && xiMinor >= 1);
      x->hasXiGestures = xiMajor > 2 || (xiMajor == 2 && xiMinor >= 4);
    }
  }
  x->hasRandr = XRRQueryExtension(display, &x->randrEventBase, &error) == True;
  x->hasXfixes = XFixesQueryExtension(display, &event, &error) == True;
  x->hasShape = XShapeQueryExtension(display, &event, &error) == True;
  // Held keys repeat as presses without releases in between.
  Bool supported = False;
  XkbSetDetectableAutoRepeat(display, True, &supported);

  const auto atom = [&](const char* name) { return XInternAtom(display, name, False); };
  x->wmProtocols = atom("WM_PROTOCOLS");
  x->wmDeleteWindow = atom("WM_DELETE_WINDOW");
  x->netWmState = atom("_NET_WM_STATE");
  x->netWmStateMaxVert = atom("_NET_WM_STATE_MAXIMIZED_VERT");
  x->netWmStateMaxHorz = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
  x->netWmStateFullscreen = atom("_NET_WM_STATE_FULLSCREEN");
  x->netWmStateAbove = atom("_NET_WM_STATE_ABOVE");
  x->netWmName = atom("_NET_WM_NAME");
  x->utf8String = atom("UTF8_STRING");
  x->netWmWindowType = atom("_NET_WM_WINDOW_TYPE");
  x->netWmWindowTypeNormal = atom("_NET_WM_WINDOW_TYPE_NORMAL");
  x->netWmWindowTypeUtility = atom("_NET_WM_WINDOW_TYPE_UTILITY");
  x->netWmWindowTypePopupMenu = atom("_NET_WM_WINDOW_TYPE_POPUP_MENU");
  x->netFrameExtents = atom("_NET_FRAME_EXTENTS");
  x->netWorkarea = atom("_NET_WORKAREA");
  x->netCurrentDesktop = atom("_NET_CURRENT_DESKTOP");
  x->netActiveWindow = atom("_NET_ACTIVE_WINDOW");
  x->netRequestFrameExtents = atom("_NET_REQUEST_FRAME_EXTENTS");

  if (x->hasRandr) XRRSelectInput(display, x->root, RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask);
  if (x->hasXi2) {
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask mask{XIAllDevices, static_cast<int>(sizeof(bits)), bits};
    XISetMask(bits, XI_HierarchyChanged);
    XISetMask(bits, XI_DeviceChanged);
    XISelectEvents(display, x->root, &mask, 1);
    x->RefreshScrollDevices();
  }

  x->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  const int fd = x->wakeFd;
  SetUiTaskNotifier([fd] {
    const std::uint64_t one = 1;
    if (fd >= 0) [[maybe_unused]] const ssize_t n = write(fd, &one, sizeof(one));
  });
  return x;
}

void DrainWakeFd(X11Display& x) {
  std::uint64_t count = 0;
  if (x.wakeFd >= 0) [[maybe_unused]] const ssize_t n = read(x.wakeFd, &count, sizeof(count));
}

// Handles queued X events (at most `limit` when positive) and due clocks.
void HandlePending(X11Display& x, int limit) {
  int handled = 0;
  while (XPending(x.display) > 0 && (limit <= 0 || handled < limit)) {
    XEvent event;
    XNextEvent(x.display, &event);
    DispatchX11Event(x, event);
    ++handled;
  }
  // A clock handler may destroy windows: collect the descriptors first and
  // look each window up again before it runs.
  std::vector<std::pair<::Window, int>> clocks;
  for (const auto& [id, backend] : x.windows) clocks.emplace_back(id, backend->ClockFd());
  std::vector<pollfd> fds;
  for (const auto& [id, fd] : clocks) fds.push_back(pollfd{fd, POLLIN, 0});
  if (!fds.empty() && poll(fds.data(), fds.size(), 0) > 0) {
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if ((fds[i].revents & POLLIN) == 0) continue;
      auto it = x.windows.find(clocks[i].first);
      if (it != x.windows.end()) it->second->ClockReadable();
    }
  }
  RunPostedUiTasks();
}

}  // namespace

bool TrapX11ErrorsImpl(Display* display, void (*call)(void*), void* context) {
  XSync(display, False);
  const int before = trappedErrors;
  XErrorHandler previous = XSetErrorHandler(CountingErrorHandler);
  call(context);
  XSync(display, False);
  XSetErrorHandler(previous);
  return trappedErrors == before;
}

X11Display* SharedX11Display() {
  static X11Display* display = OpenDisplay();  // kept for the process
  return display;
}

void X11Display::RefreshScrollDevices() {
  std::map<int, X11ScrollDevice> fresh;
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
  for (int i = 0; i < count; ++i) {
    const XIDeviceInfo& device = devices[i];
    if (device.use != XISlavePointer && device.use != XIFloatingSlave) continue;
    X11ScrollDevice info;
    info.touchpad = device.name != nullptr && ContainsNoCase(device.name, "touchpad");
    for (int c = 0; c < device.num_classes; ++c) {
      if (device.classes[c]->type == XIScrollClass) {
        const auto* scroll = reinterpret_cast<const XIScrollClassInfo*>(device.classes[c]);
        if (scroll->scroll_type == XIScrollTypeVertical) {
          info.verticalValuator = scroll->number;
          info.verticalIncrement = scroll->increment;
        } else {
          info.horizontalValuator = scroll->number;
          info.horizontalIncrement = scroll->increment;
        }
      } else if (device.classes[c]->type == XITouchClass) {
        const auto* touch = reinterpret_cast<const XITouchClassInfo*>(device.classes[c]);
        if (touch->mode == XIDependentTouch) info.touchpad = true;
      }
    }
    if (info.verticalValuator >= 0 || info.horizontalValuator >= 0) fresh[device.deviceid] = info;
  }
  if (devices != nullptr) XIFreeDeviceInfo(devices);
  scrollDevices.swap(fresh);
}

XkbDescRec* X11Display::Keymap() {
  if (keymap == nullptr) keymap = XkbGetMap(display, XkbKeySymsMask, XkbUseCoreKbd);
  return keymap;
}

void X11Display::ForgetKeymap() {
  if (keymap != nullptr) XkbFreeKeyboard(keymap, 0, True);
  keymap = nullptr;
}

void DispatchX11Event(X11Display& x, XEvent& event) {
  if (event.type == MappingNotify) {
    XRefreshKeyboardMapping(&event.xmapping);
    x.ForgetKeymap();
    return;
  }
  if (event.type == GenericEvent && x.hasXi2 && event.xcookie.extension == x.xiOpcode) {
    if (!XGetEventData(x.display, &event.xcookie)) return;
    XGenericEventCookie& cookie = event.xcookie;
    if (cookie.evtype == XI_HierarchyChanged || cookie.evtype == XI_DeviceChanged) {
      x.RefreshScrollDevices();
    } else {
      const auto* device = static_cast<const XIDeviceEvent*>(cookie.data);
      auto it = x.windows.find(device->event);
      if (it != x.windows.end()) it->second->HandleXiEvent(cookie);
    }
    XFreeEventData(x.display, &cookie);
    return;
  }
  if (x.hasRandr && event.type == x.randrEventBase + RRScreenChangeNotify) {
    XRRUpdateConfiguration(&event);
    for (const auto& [id, backend] : x.windows) backend->HandleEvent(event);
    return;
  }
  auto it = x.windows.find(event.xany.window);
  if (it != x.windows.end()) it->second->HandleEvent(event);
}

void PumpNativeEvents(int maxEvents) {
  X11Display* x = SharedX11Display();
  if (x == nullptr) {
    RunPostedUiTasks();
    return;
  }
  DrainWakeFd(*x);
  HandlePending(*x, maxEvents);
  XFlush(x->display);
}

void RunNativeEventLoop() {
  X11Display* x = SharedX11Display();
  if (x == nullptr) return;
  x->stopRequested = false;
  while (!x->stopRequested) {
    XFlush(x->display);
    if (XPending(x->display) == 0) {
      std::vector<pollfd> fds;
      fds.push_back(pollfd{ConnectionNumber(x->display), POLLIN, 0});
      fds.push_back(pollfd{x->wakeFd, POLLIN, 0});
      for (const auto& [id, backend] : x->windows) fds.push_back(pollfd{backend->ClockFd(), POLLIN, 0});
      if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
      if ((fds[1].revents & POLLIN) != 0) DrainWakeFd(*x);
    }
    HandlePending(*x, 0);
  }
  XFlush(x->display);
}

void StopNativeEventLoop() {
  if (X11Display* x = SharedX11Display()) x->stopRequested = true;
}

}  // namespace zo::ui
