#pragma once
// The platform half of a NativeWindow: one native top-level window with its
// drawable, cursor, placement and clock. The X11 host implements it
// (native_window_x11.cpp); tests stand in a fake that records calls.
//
// Coordinates: screen rectangles and points are in pixels of the root window
// with y growing downwards; points inside the view are device-independent
// points (pixels / Scale()) from its top-left corner.
//
// Called on the UI thread only. The backend reports native events by calling
// the owner's Host* operations (Host events section of native_window.h).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "zo/core/geometry.h"
#include "zo/ui/cursor_style.h"
#include "zo/ui/key_event.h"
#include "zo/ui/render_view.h"

namespace zo::ui {

class NativeWindow;
class NativeWindowBackend;

struct NativeWindowCreateParams {
  std::string titleUtf8;
  int width = 0;   // client area in points
  int height = 0;
  bool popup = false;        // borderless, above others, owned by `owner`
  bool tool = false;         // borderless utility window
  bool alwaysOnTop = false;
  float x = 0;               // popup and tool windows: top-left corner on screen
  float y = 0;
  NativeWindowBackend* owner = nullptr;  // popup owner's platform half
  bool minimumSize = false;  // ask for the 700 x 500 minimum
};

class NativeWindowBackend : public RenderView {
 public:
  ~NativeWindowBackend() override = default;

  // Pixels per point of the window's screen, at least 1.
  virtual float Scale() const = 0;
  // Maps and raises the window; `activate` also gives it the input focus.
  virtual void Show(bool activate) = 0;
  virtual void Hide() = 0;
  virtual bool IsVisible() const = 0;
  // The window has the input focus.
  virtual bool IsActive() const = 0;
  virtual void SetTitle(std::string_view utf8) = 0;
  // The outer frame (decorations included) on screen.
  virtual Rect OuterFrame() const = 0;
  virtual void SetOuterFrame(const Rect& frame) = 0;
  // Sets the client size in points and centres the window on its monitor's
  // work area.
  virtual void CenterWithClientSize(int width, int height) = 0;
  virtual bool IsMaximized() const = 0;
  virtual void SetMaximized(bool maximized) = 0;
  virtual bool IsFullscreen() const = 0;
  virtual void SetFullscreen(bool fullscreen) = 0;
  virtual void SetAlwaysOnTop(bool onTop) = 0;
  // De-iconifies, raises and focuses the window.
  virtual void Raise() = 0;
  // As the close button: the owner's HostShouldClose decides.
  virtual void RequestClose() = 0;

  virtual void SetCursor(CursorStyle style) = 0;
  virtual void SetCursorHidden(bool hidden) = 0;
  // The pointer in the view (points), read outside the event stream; empty
  // when it is unknown (another screen).
  virtual std::optional<Point> PointerInView() const = 0;
  virtual KeyMod CurrentModifiers() const = 0;
  virtual Point ScreenToClient(Point screen) const = 0;
  virtual bool IsTopLevelAt(Point screen) const = 0;

  // The refresh rate of the window's monitor; 0 when unknown.
  virtual double DisplayRefreshHz() const = 0;
  // The window's clock fires at this rate and calls the owner's HostClockFired.
  virtual void SetClockRate(double hz) = 0;

  // Grabs the pointer and keyboard for a tracked menu; false when refused.
  virtual bool GrabInput() = 0;
  virtual void UngrabInput() = 0;

  // The platform's window handle (an X11 Window id as an integer); 0 without.
  virtual std::uintptr_t NativeHandle() const = 0;
};

// Presents frames through shared memory when the server offers it (the
// default), or through plain image transfers; for benchmarks of the two.
void SetSharedMemoryPresentation(bool enabled);

// Makes the platform half; null when no window can be made (no display).
std::unique_ptr<NativeWindowBackend> CreatePlatformWindowBackend(NativeWindow& owner,
                                                                 const NativeWindowCreateParams& params);

}  // namespace zo::ui
