#pragma once
// The X11 half of a NativeWindow. Internal to the *_x11.cpp files.
//
// UI thread only.

#include "zo/ui/native_input_translation.h"
#include "zo/ui/native_window_backend.h"
#include "zo/ui/x11_display.h"

#include <set>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

namespace zo::ui {

class X11WindowBackend final : public NativeWindowBackend {
 public:
  X11WindowBackend(X11Display& x, NativeWindow& owner);
  ~X11WindowBackend() override;

  bool Create(const NativeWindowCreateParams& params);

  // RenderView
  std::uint32_t DrawableWidth() const override { return pixelWidth_; }
  std::uint32_t DrawableHeight() const override { return pixelHeight_; }
  bool PresentFrame(const std::uint8_t* pixels, std::size_t bytesPerRow, std::uint32_t width,
                    std::uint32_t height) override;

  float Scale() const override { return x_.scale; }
  void Show(bool activate) override;
  void Hide() override;
  bool IsVisible() const override { return mapped_; }
  bool IsActive() const override { return active_; }
  void SetTitle(std::string_view utf8) override;
  Rect OuterFrame() const override;
  void SetOuterFrame(const Rect& frame) override;
  void CenterWithClientSize(int width, int height) override;
  bool IsMaximized() const override;
  void SetMaximized(bool maximized) override;
  bool IsFullscreen() const override;
  void SetFullscreen(bool fullscreen) override;
  void SetAlwaysOnTop(bool onTop) override;
  void Raise() override;
  void RequestClose() override;
  void SetCursor(CursorStyle style) override;
  void SetCursorHidden(bool hidden) override;
  std::optional<Point> PointerInView() const override;
  KeyMod CurrentModifiers() const override;
  Point ScreenToClient(Point screen) const override;
  bool IsTopLevelAt(Point screen) const override;
  double DisplayRefreshHz() const override;
  void SetClockRate(double hz) override;
  bool GrabInput() override;
  void UngrabInput() override;
  std::uintptr_t NativeHandle() const override { return window_; }

  // The loop's side.
  int ClockFd() const { return timerFd_; }
  void ClockReadable();
  void HandleEvent(XEvent& event);
  void HandleXiEvent(XGenericEventCookie& cookie);

 private:
  bool EnsureImage(std::uint32_t width, std::uint32_t height);
  void ReleaseImage();
  void SendWmState(bool add, Atom first, Atom second);
  bool HasWmState(Atom state) const;
  void ReadFrameExtents();
  void HandleKey(XKeyEvent& event, bool press);
  void HandlePress(Point position, unsigned button, unsigned state, std::uint64_t timeMs, bool synthetic);
  void HandleRelease(Point position, unsigned button, unsigned state, bool synthetic);
  Point ToPoints(double x, double y) const { return Point{static_cast<float>(x / x_.scale), static_cast<float>(y / x_.scale)}; }

  X11Display& x_;
  NativeWindow& owner_;
  ::Window window_ = 0;
  GC gc_ = nullptr;
  int timerFd_ = -1;
  bool popup_ = false;
  bool mapped_ = false;
  bool active_ = false;
  bool fullscreen_ = false;
  std::uint32_t pixelWidth_ = 1;
  std::uint32_t pixelHeight_ = 1;
  long extents_[4] = {0, 0, 0, 0};  // left, right, top, bottom
  std::set<unsigned> keysDown_;
  ClickCounter clicks_;
  double pinchScale_ = 1;
  Point lastMotion_{-1e9f, -1e9f};
  ::Cursor cursor_ = 0;
  ::Cursor blankCursor_ = 0;
  // Shared-memory image, else a plain image over the renderer's pixels.
  XImage* shmImage_ = nullptr;
  XShmSegmentInfo shmInfo_{};
  bool shmAttached_ = false;
};

}  // namespace zo::ui
