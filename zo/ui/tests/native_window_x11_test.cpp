// The native window on a real X server (Xvfb with openbox): frames reach the
// screen through shared memory and through plain transfers, the renderer's
// own capture matches, the clock runs the loop, pointer motion arrives
// through XInput2, the window manager maximises and closes, and events sent
// by other clients are ignored outside automation test mode.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "zo/ui/automation_metrics.h"
#include "zo/ui/frame_capture.h"
#include "zo/ui/native_event_loop.h"
#include "zo/ui/native_window.h"
#include "zo/ui/native_window_backend.h"
#include "zo/ui/renderer.h"
#include "zo/ui/tests/input_probe.h"
#include "zo/ui/x11_display.h"

#include <poll.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zo::ui {
namespace {

using testing::Filter;
using testing::InputProbe;
using testing::Log;

class Fixed : public InputProbe {
 public:
  using InputProbe::InputProbe;
  void OnArrange(const Rect&) override {}
};

class X11WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    savedMode_ = AutomationTestModeStorage();
    AutomationTestModeStorage() = false;
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    root = std::make_shared<Fixed>("root", log, Rect{0, 0, 320, 200});
    box = std::make_shared<InputProbe>("box", log, Rect{40, 30, 100, 60});
    box->fill = Color{1, 0, 0, 1};
    root->AddChild(box);
  }
  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
    AutomationTestModeStorage() = savedMode_;
    SetSharedMemoryPresentation(true);
  }

  // Pumps the window's events until `done` holds, waiting on the server's
  // connection in between; false after two seconds.
  template <typename F>
  bool PumpUntil(NativeWindow& window, F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
      window.PumpMessages(0);
      if (done()) return true;
      XSync(display_, False);
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      poll(&fd, 1, 10);
    }
    return false;
  }

  // The colour the server shows at a pixel of the window.
  unsigned long ServerPixel(const NativeWindow& window, int x, int y) {
    XImage* image = XGetImage(display_, static_cast<::Window>(window.NativeHandle()), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0xdeadbeef;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return pixel;
  }

  std::shared_ptr<Log> log = std::make_shared<Log>();
  std::shared_ptr<Fixed> root;
  std::shared_ptr<InputProbe> box;
  Display* display_ = nullptr;

 private:
  bool savedMode_ = false;
};

TEST_F(X11WindowTest, FramesReachTheScreenThroughSharedMemoryAndPlainTransfers) {
  for (bool shared : {true, false}) {
    SetSharedMemoryPresentation(shared);
    NativeWindow window;
    ASSERT_TRUE(window.Create(L"Frames", 800, 600));
    window.SetRoot(root);
    window.ActivateAndCenter(800, 600);
    ASSERT_TRUE(PumpUntil(window, [&] { return window.presentedFrames > 0; })) << shared;
    // What the renderer captured of its own frame.
    FrameCapture capture;
    ASSERT_TRUE(window.RenderFrame(nullptr, &capture));
    ASSERT_TRUE(capture.valid);
    // Primary windows are at least 700 x 500 points.
    ASSERT_EQ(capture.width, static_cast<std::uint32_t>(window.pixelWidth));
    const std::size_t inside = (50u * capture.width + 60u) * 4u;
    EXPECT_EQ(capture.pixels[inside + 2], 255);  // red
    EXPECT_EQ(capture.pixels[inside + 1], 0);
    const std::size_t outside = (150u * capture.width + 250u) * 4u;
    EXPECT_NE(capture.pixels[outside + 2], 255);
    // What the server shows.
    EXPECT_EQ(ServerPixel(window, 60, 50), 0xff0000ul) << shared;
    EXPECT_NE(ServerPixel(window, 250, 150), 0xff0000ul) << shared;
  }
}

TEST_F(X11WindowTest, TheClockTicksTheLoopUntilStopped) {
  NativeWindow window;
  ASSERT_TRUE(window.Create(L"Clock", 100, 100));
  window.SetTickRateHz(250);
  window.Show();
  int ticks = 0;
  window.onTick = [&](double dt) {
    EXPECT_GE(dt, 0.0);
    EXPECT_LE(dt, 0.1);
    if (++ticks == 3) NativeWindow::StopMessageLoop();
  };
  window.RunMessageLoop();
  EXPECT_EQ(ticks, 3);
  EXPECT_GT(window.presentedFrames, 0u);
}

TEST_F(X11WindowTest, PointerMotionArrivesInPoints) {
  NativeWindow window;
  ASSERT_TRUE(window.Create(L"Pointer", 800, 600));
  window.SetRoot(root);
  window.ActivateAndCenter(800, 600);
  ASSERT_TRUE(PumpUntil(window, [&] { return window.presentedFrames > 0; }));
  box->cursor = kCursorPointingHand;
  XWarpPointer(display_, None, static_cast<::Window>(window.NativeHandle()), 0, 0, 0, 0, 70, 50);
  XFlush(display_);
  ASSERT_TRUE(PumpUntil(window, [&] { return !Filter(*log, "box:move").empty(); }));
  EXPECT_NEAR(box->lastPointer.position.x, 70.0f, 0.5f);
  EXPECT_NEAR(box->lastPointer.local.x, 30.0f, 0.5f);
  EXPECT_EQ(window.appliedCursor, kCursorPointingHand);
}

TEST_F(X11WindowTest, TheWindowManagerMaximisesAndAsksBeforeClosing) {
  NativeWindow window;
  ASSERT_TRUE(window.Create(L"Manage", 320, 200));
  window.SetRoot(root);
  window.ActivateAndCenter(800, 600);
  ASSERT_TRUE(PumpUntil(window, [&] { return window.presentedFrames > 0; }));
  ASSERT_TRUE(PumpUntil(window, [&] { return window.GetPlacement().width >= 800; }));
  const NativeWindow::Placement windowed = window.GetPlacement();
  window.ShowMaximized();
  ASSERT_TRUE(PumpUntil(window, [&] { return window.GetPlacement().maximized; }));
  ASSERT_TRUE(PumpUntil(window, [&] { return window.pixelWidth > 800; }));
  const NativeWindow::Placement placement = window.GetPlacement();
  EXPECT_EQ(placement.width, windowed.width);
  EXPECT_EQ(placement.x, windowed.x);

  int asked = 0;
  window.onCloseRequested = [&] {
    ++asked;
    return false;
  };
  window.RequestClose();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(window.IsHidden());
}

TEST_F(X11WindowTest, KeysSentByOtherClientsCountOnlyInTestMode) {
  NativeWindow window;
  ASSERT_TRUE(window.Create(L"Keys", 800, 600));
  box->focusable = true;
  window.SetRoot(root);
  window.ActivateAndCenter(800, 600);
  ASSERT_TRUE(PumpUntil(window, [&] { return window.presentedFrames > 0; }));
  window.SetFocusElement(box.get());
  log->clear();
  const auto send = [&] {
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.display = display_;
    event.xkey.window = static_cast<::Window>(window.NativeHandle());
    event.xkey.root = DefaultRootWindow(display_);
    event.xkey.keycode = XKeysymToKeycode(display_, 'q');
    event.xkey.same_screen = True;
    XSendEvent(display_, event.xkey.window, True, KeyPressMask, &event);
    XSync(display_, False);
  };
  box->handles["keydown"] = true;
  send();
  // A round trip on the window's own connection brings in everything the
  // server sent it before.
  XSync(SharedX11Display()->display, False);
  window.PumpMessages(0);
  EXPECT_TRUE(Filter(*log, "box:keydown").empty());
  AutomationTestModeStorage() = true;
  send();
  ASSERT_TRUE(PumpUntil(window, [&] { return !Filter(*log, "box:keydown").empty(); }));
  EXPECT_EQ(Filter(*log, "box:keydown").size(), 1u);
  EXPECT_EQ(box->lastKey.key, 'Q');
  EXPECT_EQ(box->lastKey.character, L'q');
}

}  // namespace
}  // namespace zo::ui
