// The X11 half of a native window: the window and its ICCCM/EWMH properties,
// presentation of finished frames (MIT-SHM, else plain image transfers),
// placement, states, cursor, the window's clock (a timerfd) and the
// translation of its events into the window's Host* calls.

#include "zo/core/app_info.h"
#include "zo/core/text.h"
#include "zo/ui/automation_metrics.h"
#include "zo/ui/native_window.h"
#include "zo/ui/x11_window_backend.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstring>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>

namespace zo::ui {
namespace {

double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Our frames are premultiplied B G R A bytes: a 24- or 32-bit TrueColor
// visual with the usual masks on a little-endian server takes them as they
// are.
bool VisualTakesBgra(const X11Display& x) {
  return (x.depth == 24 || x.depth == 32) && x.visual->red_mask == 0xff0000 && x.visual->green_mask == 0xff00 &&
         x.visual->blue_mask == 0xff && ImageByteOrder(x.display) == LSBFirst;
}

}  // namespace

std::unique_ptr<NativeWindowBackend> CreatePlatformWindowBackend(NativeWindow& owner,
                                                                 const NativeWindowCreateParams& params) {
  X11Display* x = SharedX11Display();
  if (x == nullptr || !VisualTakesBgra(*x)) return nullptr;
  auto backend = std::make_unique<X11WindowBackend>(*x, owner);
  if (!backend->Create(params)) return nullptr;
  return backend;
}

void SetSharedMemoryPresentation(bool enabled) {
  if (X11Display* x = SharedX11Display()) x->useShm = enabled;
}

X11WindowBackend::X11WindowBackend(X11Display& x, NativeWindow& owner) : x_(x), owner_(owner) {}

X11WindowBackend::~X11WindowBackend() {
  ReleaseImage();
  if (timerFd_ >= 0) close(timerFd_);
  if (window_ != 0) {
    x_.windows.erase(window_);
    if (gc_ != nullptr) XFreeGC(x_.display, gc_);
    XDestroyWindow(x_.display, window_);
    XFlush(x_.display);
  }
}

bool X11WindowBackend::Create(const NativeWindowCreateParams& params) {
  Display* d = x_.display;
  popup_ = params.popup;
  const bool borderless = params.popup || params.tool;
  pixelWidth_ = static_cast<std::uint32_t>(std::max(1, static_cast<int>(std::lround(params.width * x_.scale))));
  pixelHeight_ = static_cast<std::uint32_t>(std::max(1, static_cast<int>(std::lround(params.height * x_.scale))));
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = None;
  attributes.border_pixel = 0;
  attributes.bit_gravity = NorthWestGravity;
  attributes.override_redirect = params.popup ? True : False;
  attributes.event_mask = ExposureMask | StructureNotifyMask | FocusChangeMask | PropertyChangeMask | KeyPressMask |
                          KeyReleaseMask;
  if (!x_.hasXi2) {
    attributes.event_mask |= ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask;
  }
  const int x = borderless ? static_cast<int>(params.x) : 0;
  const int y = borderless ? static_cast<int>(params.y) : 0;
  window_ = XCreateWindow(d, x_.root, x, y, pixelWidth_, pixelHeight_, 0, x_.depth, InputOutput, x_.visual,
                          CWBackPixmap | CWBorderPixel | CWBitGravity | CWOverrideRedirect | CWEventMask,
                          &attributes);
  if (window_ == 0) return false;
  x_.windows[window_] = this;
  gc_ = XCreateGC(d, window_, 0, nullptr);

  Atom protocols[] = {x_.wmDeleteWindow};
  XSetWMProtocols(d, window_, protocols, 1);
  SetTitle(params.titleUtf8);
  const std::string windowClass = ToUtf8(GetAppInfo().windowClass);
  XClassHint hint{const_cast<char*>(windowClass.c_str()), const_cast<char*>(windowClass.c_str())};
  XSetClassHint(d, window_, &hint);
  const Atom type = params.popup ? x_.netWmWindowTypePopupMenu
                    : params.tool ? x_.netWmWindowTypeUtility
                                  : x_.netWmWindowTypeNormal;
  XChangeProperty(d, window_, x_.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);
  XSizeHints* hints = XAllocSizeHints();
  hints->flags = PWinGravity;
  hints->win_gravity = NorthWestGravity;
  if (borderless) {
    hints->flags |= PPosition;
    hints->x = x;
    hints->y = y;
  }
  if (params.minimumSize) {
    hints->flags |= PMinSize;
    hints->min_width = static_cast<int>(std::lround(700 * x_.scale));
    hints->min_height = static_cast<int>(std::lround(500 * x_.scale));
  }
  XSetWMNormalHints(d, window_, hints);
  XFree(hints);
  if (params.owner != nullptr) XSetTransientForHint(d, window_, static_cast<::Window>(params.owner->NativeHandle()));
  if (params.tool && !params.popup) {
    // Borderless: ask the window manager for no decorations.
    const Atom motif = XInternAtom(d, "_MOTIF_WM_HINTS", False);
    const long motifHints[5] = {2, 0, 0, 0, 0};  // decorations: none
    XChangeProperty(d, window_, motif, motif, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(motifHints),
                    5);
  }
  if (params.alwaysOnTop) {
    XChangeProperty(d, window_, x_.netWmState, XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<const unsigned char*>(&x_.netWmStateAbove), 1);
  }
  if (x_.hasXi2) {
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof(bits)), bits};
    XISetMask(bits, XI_ButtonPress);
    XISetMask(bits, XI_ButtonRelease);
    XISetMask(bits, XI_Motion);
    XISetMask(bits, XI_Enter);
    XISetMask(bits, XI_Leave);
    if (x_.hasXiGestures) {
      XISetMask(bits, XI_GesturePinchBegin);
      XISetMask(bits, XI_GesturePinchUpdate);
      XISetMask(bits, XI_GesturePinchEnd);
    }
    XISelectEvents(d, window_, &mask, 1);
  }
  timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (timerFd_ < 0) return false;
  ReadFrameExtents();
  XFlush(d);
  return true;
}

// --- Presentation --------------------------------------------------------------

void X11WindowBackend::ReleaseImage() {
  if (shmImage_ != nullptr) {
    if (shmAttached_) XShmDetach(x_.display, &shmInfo_);
    XDestroyImage(shmImage_);  // frees only the structure: data is the segment
    shmImage_ = nullptr;
  }
  if (shmInfo_.shmaddr != nullptr) shmdt(shmInfo_.shmaddr);
  shmInfo_ = XShmSegmentInfo{};
  shmAttached_ = false;
}

bool X11WindowBackend::EnsureImage(std::uint32_t width, std::uint32_t height) {
  if (shmImage_ != nullptr && static_cast<std::uint32_t>(shmImage_->width) == width &&
      static_cast<std::uint32_t>(shmImage_->height) == height) {
    return true;
  }
  ReleaseImage();
  shmImage_ = XShmCreateImage(x_.display, x_.visual, static_cast<unsigned>(x_.depth), ZPixmap, nullptr, &shmInfo_,
                              width, height);
  if (shmImage_ == nullptr) return false;
  const std::size_t bytes = static_cast<std::size_t>(shmImage_->bytes_per_line) * height;
  shmInfo_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (shmInfo_.shmid < 0) {
    ReleaseImage();
    return false;
  }
  shmInfo_.shmaddr = static_cast<char*>(shmat(shmInfo_.shmid, nullptr, 0));
  // Marked for removal at once: it goes away with the last detach, also
  // when the process dies.
  shmctl(shmInfo_.shmid, IPC_RMID, nullptr);
  if (shmInfo_.shmaddr == reinterpret_cast<char*>(-1)) {
    shmInfo_.shmaddr = nullptr;
    ReleaseImage();
    return false;
  }
  shmImage_->data = shmInfo_.shmaddr;
  shmInfo_.readOnly = False;
  XShmSegmentInfo* info = &shmInfo_;
  Display* d = x_.display;
  shmAttached_ = TrapX11Errors(d, [&] { XShmAttach(d, info); });
  if (!shmAttached_) {
    // A server that cannot share memory with us (another host): stay on the
    // plain path from now on.
    x_.hasShm = false;
    ReleaseImage();
    return false;
  }
  return true;
}

bool X11WindowBackend::PresentFrame(const std::uint8_t* pixels, std::size_t bytesPerRow, std::uint32_t width,
                                    std::uint32_t height) {
  if (window_ == 0 || pixels == nullptr || width == 0 || height == 0) return false;
  Display* d = x_.display;
  if (x_.hasShm && x_.useShm && EnsureImage(width, height)) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (std::uint32_t y = 0; y < height; ++y) {
      std::memcpy(shmImage_->data + static_cast<std::size_t>(y) * shmImage_->bytes_per_line,
                  pixels + y * bytesPerRow, row);
    }
    XShmPutImage(d, window_, gc_, shmImage_, 0, 0, 0, 0, width, height, False);
    // The segment is written again next frame: wait until the server read it.
    XSync(d, False);
    return true;
  }
  XImage* image = XCreateImage(d, x_.visual, static_cast<unsigned>(x_.depth), ZPixmap, 0,
                               const_cast<char*>(reinterpret_cast<const char*>(pixels)), width, height, 32,
                               static_cast<int>(bytesPerRow));
  if (image == nullptr) return false;
  XPutImage(d, window_, gc_, image, 0, 0, 0, 0, width, height);
  image->data = nullptr;  // the renderer owns the pixels
  XDestroyImage(image);
  XSync(d, False);
  return true;
}

// --- Showing, title, placement -------------------------------------------------------

void X11WindowBackend::Show(bool activate) {
  Display* d = x_.display;
  XMapRaised(d, window_);
  if (activate && !popup_) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = x_.netActiveWindow;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // from an application
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, x_.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  }
  // Counted as shown from the request on, as the window manager may map it
  // later; an unmap tells otherwise.
  mapped_ = true;
  XFlush(d);
}

void X11WindowBackend::Hide() {
  if (window_ == 0) return;
  XUnmapWindow(x_.display, window_);
  if (!popup_) {
    // ICCCM: a withdrawn top-level also tells the root.
    XEvent event{};
    event.xunmap.type = UnmapNotify;
    event.xunmap.event = x_.root;
    event.xunmap.window = window_;
    XSendEvent(x_.display, x_.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  }
  mapped_ = false;
  XFlush(x_.display);
}

void X11WindowBackend::SetTitle(std::string_view utf8) {
  const std::string title(utf8);
  XChangeProperty(x_.display, window_, x_.netWmName, x_.utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
  Xutf8SetWMProperties(x_.display, window_, title.c_str(), title.c_str(), nullptr, 0, nullptr, nullptr, nullptr);
}

void X11WindowBackend::ReadFrameExtents() {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x_.display, window_, x_.netFrameExtents, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && count == 4 && format == 32) {
    const long* values = reinterpret_cast<const long*>(data);
    for (int i = 0; i < 4; ++i) extents_[i] = values[i];
  }
  if (data != nullptr) XFree(data);
}

Rect X11WindowBackend::OuterFrame() const {
  int rootX = 0, rootY = 0;
  ::Window child = 0;
  XTranslateCoordinates(x_.display, window_, x_.root, 0, 0, &rootX, &rootY, &child);
  return Rect{static_cast<float>(rootX - extents_[0]), static_cast<float>(rootY - extents_[2]),
              static_cast<float>(pixelWidth_ + extents_[0] + extents_[1]),
              static_cast<float>(pixelHeight_ + extents_[2] + extents_[3])};
}

void X11WindowBackend::SetOuterFrame(const Rect& frame) {
  const int width = std::max(1, static_cast<int>(frame.width) - static_cast<int>(extents_[0] + extents_[1]));
  const int height = std::max(1, static_cast<int>(frame.height) - static_cast<int>(extents_[2] + extents_[3]));
  // North-west gravity: the window manager puts the frame's corner here.
  XMoveResizeWindow(x_.display, window_, static_cast<int>(frame.x), static_cast<int>(frame.y),
                    static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFlush(x_.display);
}

void X11WindowBackend::CenterWithClientSize(int width, int height) {
  Display* d = x_.display;
  const int w = std::max(1, static_cast<int>(std::lround(width * x_.scale)));
  const int h = std::max(1, static_cast<int>(std::lround(height * x_.scale)));
  // The work area of the current desktop, else the whole screen.
  long area[4] = {0, 0, DisplayWidth(d, x_.screen), DisplayHeight(d, x_.screen)};
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, x_.root, x_.netWorkarea, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && count >= 4 && format == 32) {
    const long* values = reinterpret_cast<const long*>(data);
    for (int i = 0; i < 4; ++i) area[i] = values[i];
  }
  if (data != nullptr) XFree(data);
  const long outerW = w + extents_[0] + extents_[1];
  const long outerH = h + extents_[2] + extents_[3];
  const int x = static_cast<int>(area[0] + std::max(0L, (area[2] - outerW) / 2));
  const int y = static_cast<int>(area[1] + std::max(0L, (area[3] - outerH) / 2));
  XMoveResizeWindow(d, window_, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
  XFlush(d);
}

bool X11WindowBackend::HasWmState(Atom state) const {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(x_.display, window_, x_.netWmState, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && format == 32) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    found = std::find(atoms, atoms + count, state) != atoms + count;
  }
  if (data != nullptr) XFree(data);
  return found;
}

void X11WindowBackend::SendWmState(bool add, Atom first, Atom second) {
  Display* d = x_.display;
  if (!mapped_) {
    // Before mapping the window manager reads the property itself.
    if (add) {
      Atom atoms[2] = {first, second};
      XChangeProperty(d, window_, x_.netWmState, XA_ATOM, 32, PropModeAppend,
                      reinterpret_cast<const unsigned char*>(atoms), second != 0 ? 2 : 1);
    } else {
      XDeleteProperty(d, window_, x_.netWmState);
    }
    return;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.message_type = x_.netWmState;
  event.xclient.format = 32;
  event.xclient.data.l[0] = add ? 1 : 0;
  event.xclient.data.l[1] = static_cast<long>(first);
  event.xclient.data.l[2] = static_cast<long>(second);
  event.xclient.data.l[3] = 1;
  XSendEvent(d, x_.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(d);
}

bool X11WindowBackend::IsMaximized() const {
  return HasWmState(x_.netWmStateMaxVert) && HasWmState(x_.netWmStateMaxHorz);
}

void X11WindowBackend::SetMaximized(bool maximized) {
  SendWmState(maximized, x_.netWmStateMaxVert, x_.netWmStateMaxHorz);
}

bool X11WindowBackend::IsFullscreen() const { return fullscreen_; }

void X11WindowBackend::SetFullscreen(bool fullscreen) { SendWmState(fullscreen, x_.netWmStateFullscreen, 0); }

void X11WindowBackend::SetAlwaysOnTop(bool onTop) {
  if (HasWmState(x_.netWmStateAbove) == onTop) return;
  SendWmState(onTop, x_.netWmStateAbove, 0);
}

void X11WindowBackend::Raise() { Show(true); }

void X11WindowBackend::RequestClose() {
  const std::weak_ptr<void> token = owner_.LifeToken();
  const bool close = owner_.HostShouldClose();
  if (token.expired()) return;  // the callback destroyed the window, and this half with it
  if (close) Hide();
}

// --- Cursor and pointer ------------------------------------------------------------------

void X11WindowBackend::SetCursor(CursorStyle style) {
  const ::Cursor cursor = X11CursorForStyle(x_, static_cast<int>(style), x_.scale);
  if (cursor == 0 || cursor == cursor_) return;
  cursor_ = cursor;
  XDefineCursor(x_.display, window_, cursor);
  XFlush(x_.display);
}

void X11WindowBackend::SetCursorHidden(bool hidden) {
  if (x_.hasXfixes) {
    if (hidden) {
      XFixesHideCursor(x_.display, window_);
    } else {
      XFixesShowCursor(x_.display, window_);
    }
  } else if (hidden) {
    if (blankCursor_ == 0) {
      char none = 0;
      const Pixmap empty = XCreateBitmapFromData(x_.display, window_, &none, 1, 1);
      XColor black{};
      blankCursor_ = XCreatePixmapCursor(x_.display, empty, empty, &black, &black, 0, 0);
      XFreePixmap(x_.display, empty);
    }
    XDefineCursor(x_.display, window_, blankCursor_);
  } else {
    XDefineCursor(x_.display, window_, cursor_);
  }
  XFlush(x_.display);
}

std::optional<Point> X11WindowBackend::PointerInView() const {
  ::Window root = 0, child = 0;
  int rootX = 0, rootY = 0, winX = 0, winY = 0;
  unsigned mask = 0;
  if (!XQueryPointer(x_.display, window_, &root, &child, &rootX, &rootY, &winX, &winY, &mask)) return std::nullopt;
  return ToPoints(winX, winY);
}

KeyMod X11WindowBackend::CurrentModifiers() const {
  ::Window root = 0, child = 0;
  int rootX = 0, rootY = 0, winX = 0, winY = 0;
  unsigned mask = 0;
  XQueryPointer(x_.display, window_, &root, &child, &rootX, &rootY, &winX, &winY, &mask);
  return KeyModFromXState(mask);
}

Point X11WindowBackend::ScreenToClient(Point screen) const {
  int x = 0, y = 0;
  ::Window child = 0;
  XTranslateCoordinates(x_.display, x_.root, window_, static_cast<int>(screen.x), static_cast<int>(screen.y), &x, &y,
                        &child);
  return ToPoints(x, y);
}

bool X11WindowBackend::IsTopLevelAt(Point screen) const {
  int x = 0, y = 0;
  ::Window top = 0;
  XTranslateCoordinates(x_.display, x_.root, x_.root, static_cast<int>(screen.x), static_cast<int>(screen.y), &x,
                        &y, &top);
  if (top == 0) return false;
  // Our top-level is the root's child that holds this window (the window
  // manager's frame, or the window itself).
  ::Window current = window_;
  for (;;) {
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x_.display, current, &root, &parent, &children, &count)) return false;
    if (children != nullptr) XFree(children);
    if (parent == root || parent == 0) break;
    current = parent;
  }
  return current == top;
}

double X11WindowBackend::DisplayRefreshHz() const {
  if (!x_.hasRandr) return 0;
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(x_.display, x_.root);
  if (resources == nullptr) return 0;
  const Rect frame = OuterFrame();
  const float cx = frame.x + frame.width / 2;
  const float cy = frame.y + frame.height / 2;
  double best = 0;
  for (int c = 0; c < resources->ncrtc; ++c) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(x_.display, resources, resources->crtcs[c]);
    if (crtc == nullptr) continue;
    const bool holds = crtc->mode != None && cx >= crtc->x && cy >= crtc->y &&
                       cx < crtc->x + static_cast<int>(crtc->width) && cy < crtc->y + static_cast<int>(crtc->height);
    if (holds) {
      for (int m = 0; m < resources->nmode; ++m) {
        const XRRModeInfo& mode = resources->modes[m];
        if (mode.id != crtc->mode || mode.hTotal == 0 || mode.vTotal == 0) continue;
        double vTotal = mode.vTotal;
        if ((mode.modeFlags & RR_DoubleScan) != 0) vTotal *= 2;
        if ((mode.modeFlags & RR_Interlace) != 0) vTotal /= 2;
        best = static_cast<double>(mode.dotClock) / (static_cast<double>(mode.hTotal) * vTotal);
      }
    }
    XRRFreeCrtcInfo(crtc);
    if (best > 0) break;
  }
  XRRFreeScreenResources(resources);
  return best;
}

void X11WindowBackend::SetClockRate(double hz) {
  if (timerFd_ < 0 || !(hz > 0)) return;
  const long nanos = static_cast<long>(std::llround(1e9 / hz));
  itimerspec spec{};
  spec.it_interval.tv_sec = nanos / 1000000000L;
  spec.it_interval.tv_nsec = nanos % 1000000000L;
  spec.it_value = spec.it_interval;
  timerfd_settime(timerFd_, 0, &spec, nullptr);
}

void X11WindowBackend::ClockReadable() {
  std::uint64_t expirations = 0;
  if (read(timerFd_, &expirations, sizeof(expirations)) != static_cast<ssize_t>(sizeof(expirations))) return;
  owner_.HostClockFired(MonotonicSeconds());
}

bool X11WindowBackend::GrabInput() {
  Display* d = x_.display;
  const int pointer = XGrabPointer(d, window_, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                   GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  if (pointer != GrabSuccess) return false;
  if (XGrabKeyboard(d, window_, True, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess) {
    XUngrabPointer(d, CurrentTime);
    return false;
  }
  return true;
}

void X11WindowBackend::UngrabInput() {
  XUngrabKeyboard(x_.display, CurrentTime);
  XUngrabPointer(x_.display, CurrentTime);
  XFlush(x_.display);
}

// --- Events ----------------------------------------------------------------------------

void X11WindowBackend::HandleEvent(XEvent& event) {
  switch (event.type) {
    case Expose:
      if (event.xexpose.count == 0) owner_.HostExposed();
      return;
    case ConfigureNotify: {
      const auto width = static_cast<std::uint32_t>(std::max(1, event.xconfigure.width));
      const auto height = static_cast<std::uint32_t>(std::max(1, event.xconfigure.height));
      if (width != pixelWidth_ || height != pixelHeight_) {
        pixelWidth_ = width;
        pixelHeight_ = height;
        owner_.HostResized(width, height, x_.scale);
      } else {
        owner_.HostMoved();
      }
      return;
    }
    case MapNotify:
      mapped_ = true;
      owner_.HostExposed();
      return;
    case UnmapNotify:
      mapped_ = false;
      return;
    case FocusIn:
    case FocusOut: {
      if (event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyInferior) return;
      const bool active = event.type == FocusIn;
      if (active == active_) return;
      active_ = active;
      keysDown_.clear();
      owner_.HostActivated(active);
      return;
    }
    case ClientMessage:
      if (event.xclient.message_type == x_.wmProtocols &&
          static_cast<Atom>(event.xclient.data.l[0]) == x_.wmDeleteWindow) {
        RequestClose();
      }
      return;
    case PropertyNotify:
      if (event.xproperty.atom == x_.netFrameExtents) {
        ReadFrameExtents();
      } else if (event.xproperty.atom == x_.netWmState) {
        const bool fullscreen = HasWmState(x_.netWmStateFullscreen);
        if (fullscreen != fullscreen_) {
          fullscreen_ = fullscreen;
          owner_.HostFullscreenChanged(fullscreen);
        }
      }
      return;
    case KeyPress:
    case KeyRelease:
      HandleKey(event.xkey, event.type == KeyPress);
      return;
    case ButtonPress:
      HandlePress(ToPoints(event.xbutton.x, event.xbutton.y), event.xbutton.button, event.xbutton.state,
                  event.xbutton.time, event.xbutton.send_event != 0);
      return;
    case ButtonRelease:
      HandleRelease(ToPoints(event.xbutton.x, event.xbutton.y), event.xbutton.button, event.xbutton.state,
                    event.xbutton.send_event != 0);
      return;
    case MotionNotify: {
      PointerEvent pointer;
      pointer.position = ToPoints(event.xmotion.x, event.xmotion.y);
      pointer.modifiers = KeyModFromXState(event.xmotion.state);
      owner_.HostNativePointer(NativePointerAction::kMove, pointer, Point{static_cast<float>(event.xmotion.x_root),
                               static_cast<float>(event.xmotion.y_root)}, event.xmotion.send_event != 0);
      return;
    }
    case LeaveNotify: {
      if (event.xcrossing.mode != NotifyNormal) return;
      PointerEvent pointer;
      pointer.position = ToPoints(event.xcrossing.x, event.xcrossing.y);
      pointer.clickCount = 0;
      owner_.HostNativePointer(NativePointerAction::kLeave, pointer, Point{}, event.xcrossing.send_event != 0);
      return;
    }
    default:
      if (x_.hasRandr && event.type == x_.randrEventBase + RRScreenChangeNotify) owner_.HostDisplayChanged();
      return;
  }
}

void X11WindowBackend::HandleKey(XKeyEvent& event, bool press) {
  NativeKeyFacts facts;
  facts.state = event.state;
  facts.press = press;
  const unsigned group = XkbGroupForCoreState(event.state);
  facts.unshiftedKeysym = static_cast<std::uint32_t>(XkbKeycodeToKeysym(x_.display, static_cast<KeyCode>(event.keycode),
                                                                        static_cast<int>(group), 0));
  KeySym effective = NoSymbol;
  char buffer[16];
  XKeyEvent plain = event;
  plain.state &= ~static_cast<unsigned>(ControlMask);  // the symbol of the key, not a control code
  XLookupString(&plain, buffer, sizeof(buffer), &effective, nullptr);
  facts.effectiveKeysym = static_cast<std::uint32_t>(effective);
  if (XkbDescPtr keyboard = x_.Keymap(); keyboard != nullptr && keyboard->map != nullptr &&
      event.keycode >= keyboard->min_key_code && event.keycode <= keyboard->max_key_code) {
    const int groups = XkbKeyNumGroups(keyboard, event.keycode);
    facts.groupCount = std::min(groups, static_cast<int>(facts.groupKeysyms.size()));
    for (int g = 0; g < facts.groupCount; ++g) {
      facts.groupKeysyms[static_cast<std::size_t>(g)] = static_cast<std::uint32_t>(
          XkbKeycodeToKeysym(x_.display, static_cast<KeyCode>(event.keycode), g, 0));
    }
  }
  if (press) {
    facts.repeat = !keysDown_.insert(event.keycode).second;
  } else {
    keysDown_.erase(event.keycode);
  }
  owner_.HostNativeKey(facts, press, event.send_event != 0);
}

void X11WindowBackend::HandlePress(Point position, unsigned button, unsigned state, std::uint64_t timeMs,
                                   bool synthetic) {
  const KeyMod mods = KeyModFromXState(state);
  if (IsLegacyWheelButton(button)) {
    owner_.HostNativePointer(NativePointerAction::kWheel, WheelEventFromButton(position, button, mods), position,
                             synthetic);
    return;
  }
  const PointerButton which = PointerButtonFromX(button);
  if (which == kPointerButtonNone) return;
  PointerEvent event;
  event.position = position;
  event.button = which;
  event.modifiers = mods;
  event.clickCount = clicks_.Press(which, position, timeMs);
  const NativePointerAction action =
      event.clickCount >= 2 ? NativePointerAction::kDoubleClick : NativePointerAction::kDown;
  owner_.HostNativePointer(action, event, position, synthetic);
}

void X11WindowBackend::HandleRelease(Point position, unsigned button, unsigned state, bool synthetic) {
  const PointerButton which = PointerButtonFromX(button);
  if (which == kPointerButtonNone) return;
  PointerEvent event;
  event.position = position;
  event.button = which;
  event.modifiers = KeyModFromXState(state);
  owner_.HostNativePointer(NativePointerAction::kUp, event, position, synthetic);
}

void X11WindowBackend::HandleXiEvent(XGenericEventCookie& cookie) {
  switch (cookie.evtype) {
    case XI_ButtonPress:
    case XI_ButtonRelease: {
      const auto* e = static_cast<const XIDeviceEvent*>(cookie.data);
      // Wheel buttons emulated from smooth scrolling arrive as motion too.
      if ((e->flags & XIPointerEmulated) != 0) return;
      const Point position = ToPoints(e->event_x, e->event_y);
      const unsigned state = static_cast<unsigned>(e->mods.effective);
      if (cookie.evtype == XI_ButtonPress) {
        HandlePress(position, static_cast<unsigned>(e->detail), state, e->time, false);
      } else {
        HandleRelease(position, static_cast<unsigned>(e->detail), state, false);
      }
      return;
    }
    case XI_Motion: {
      const auto* e = static_cast<const XIDeviceEvent*>(cookie.data);
      const Point position = ToPoints(e->event_x, e->event_y);
      const KeyMod mods = KeyModFromXState(static_cast<unsigned>(e->mods.effective));
      const std::weak_ptr<void> token = owner_.LifeToken();
      auto device = x_.scrollDevices.find(e->sourceid);
      if (device != x_.scrollDevices.end()) {
        X11ScrollDevice& scroll = device->second;
        double lines[2] = {0, 0};  // vertical, horizontal
        double now[2] = {scroll.lastVertical, scroll.lastHorizontal};
        bool seen[2] = {false, false};
        const double* values = e->valuators.values;
        for (int i = 0; i < e->valuators.mask_len * 8; ++i) {
          if (!XIMaskIsSet(e->valuators.mask, i)) continue;
          const double value = *values++;
          if (i == scroll.verticalValuator) {
            now[0] = value;
            seen[0] = true;
          } else if (i == scroll.horizontalValuator) {
            now[1] = value;
            seen[1] = true;
          }
        }
        if (seen[0] || seen[1]) {
          if (scroll.haveLast) {
            if (seen[0] && scroll.verticalIncrement != 0) {
              lines[0] = (now[0] - scroll.lastVertical) / scroll.verticalIncrement;
            }
            if (seen[1] && scroll.horizontalIncrement != 0) {
              lines[1] = (now[1] - scroll.lastHorizontal) / scroll.horizontalIncrement;
            }
          }
          scroll.lastVertical = now[0];
          scroll.lastHorizontal = now[1];
          scroll.haveLast = true;
          if (lines[0] != 0 || lines[1] != 0) {
            owner_.HostNativePointer(NativePointerAction::kWheel,
                                     WheelEventFromScroll(position, lines[1], lines[0], scroll.touchpad, mods),
                                     position, false);
            if (token.expired()) return;
          }
        }
      }
      if (position.x == lastMotion_.x && position.y == lastMotion_.y) return;
      lastMotion_ = position;
      PointerEvent event;
      event.position = position;
      event.modifiers = mods;
      owner_.HostNativePointer(NativePointerAction::kMove, event,
                               Point{static_cast<float>(e->root_x), static_cast<float>(e->root_y)}, false);
      return;
    }
    case XI_Enter: {
      // The valuators may have moved while the pointer was elsewhere.
      for (auto& [id, device] : x_.scrollDevices) device.haveLast = false;
      return;
    }
    case XI_Leave: {
      const auto* e = static_cast<const XIEnterEvent*>(cookie.data);
      if (e->mode != XINotifyNormal) return;
      lastMotion_ = Point{-1e9f, -1e9f};
      PointerEvent event;
      event.position = ToPoints(e->event_x, e->event_y);
      event.clickCount = 0;
      owner_.HostNativePointer(NativePointerAction::kLeave, event, Point{}, false);
      return;
    }
    case XI_GesturePinchBegin:
    case XI_GesturePinchUpdate:
    case XI_GesturePinchEnd: {
      const auto* e = static_cast<const XIGesturePinchEvent*>(cookie.data);
      if (cookie.evtype == XI_GesturePinchBegin) {
        pinchScale_ = 1;
        return;
      }
      if (cookie.evtype == XI_GesturePinchEnd || !(e->scale > 0) || !(pinchScale_ > 0)) return;
      const double magnification = e->scale / pinchScale_ - 1.0;
      pinchScale_ = e->scale;
      PointerEvent event;
      const Point position = ToPoints(e->event_x, e->event_y);
      if (PinchEvent(position, magnification, KeyModFromXState(static_cast<unsigned>(e->mods.effective)), event)) {
        owner_.HostNativePointer(NativePointerAction::kWheel, event, position, false);
      }
      return;
    }
    default:
      return;
  }
}

}  // namespace zo::ui
