// Tracked menus on a real X server (Xvfb with openbox): the monitors and
// work areas the menus are placed in, and a context menu whose level window
// is an override-redirect window that holds the pointer and keyboard until
// the menu closes.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "zo/ui/element.h"
#include "zo/ui/menu_native_window.h"
#include "zo/ui/native_event_loop.h"
#include "zo/ui/native_window.h"
#include "zo/ui/tracked_menu_desktop.h"

#include <poll.h>

#include <X11/Xlib.h>

namespace zo::ui {
namespace {

class TrackedMenuX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
  }
  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  template <typename F>
  bool PumpUntil(NativeWindow& window, F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
      window.PumpMessages(0);
      RunPostedUiTasks();
      if (done()) return true;
      XSync(display_, False);
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      poll(&fd, 1, 10);
    }
    return false;
  }

  // Whether another client could take the pointer now.
  bool PointerFree() {
    const int result = XGrabPointer(display_, DefaultRootWindow(display_), False, ButtonPressMask, GrabModeAsync,
                                    GrabModeAsync, None, None, CurrentTime);
    if (result == GrabSuccess) XUngrabPointer(display_, CurrentTime);
    XSync(display_, False);
    return result == GrabSuccess;
  }

  Display* display_ = nullptr;
};

TEST_F(TrackedMenuX11Test, MonitorsHaveWorkAreasInsideThem) {
  const std::vector<MenuScreen> screens = DesktopMenuScreens();
  ASSERT_FALSE(screens.empty());
  for (const MenuScreen& screen : screens) {
    EXPECT_GT(screen.frame.width, 0);
    EXPECT_GT(screen.workArea.width, 0);
    EXPECT_GT(screen.workArea.height, 0);
    EXPECT_GE(screen.workArea.x, screen.frame.x);
    EXPECT_LE(screen.workArea.x + screen.workArea.width, screen.frame.x + screen.frame.width);
  }
}

TEST_F(TrackedMenuX11Test, AContextMenuHoldsThePointerUntilItCloses) {
  auto window = std::make_unique<NativeWindow>();
  ASSERT_TRUE(window->Create(L"Menus", 800, 600));
  auto menus = std::make_unique<NativeWindowMenus>(*window);
  window->SetRoot(std::make_shared<Element>());
  window->ActivateAndCenter(800, 600);
  ASSERT_TRUE(PumpUntil(*window, [&] { return window->presentedFrames > 0; }));

  int dismissed = 0;
  std::vector<MenuItem> items(2);
  items[0].id = 1;
  items[0].text = L"One";
  items[1].id = 2;
  items[1].text = L"Two";
  window->ShowContextMenu(Point{40, 50}, items, nullptr, false, Rect{}, [&dismissed] { ++dismissed; });
  ASSERT_TRUE(menus->TrackedMenus().HostHasOpenPopup());
  const Rect row = menus->TrackedMenus().HostTrackedMenuItemScreenRect(0, 0);
  EXPECT_GT(row.width, 0);
  EXPECT_TRUE(PumpUntil(*window, [&] { return !PointerFree(); }));

  window->trackedMenuKey(KeyEvent{27, 0, kKeyModNone, false}, true);
  EXPECT_EQ(dismissed, 1);
  EXPECT_FALSE(menus->TrackedMenus().HostHasOpenPopup());
  EXPECT_TRUE(PumpUntil(*window, [&] { return PointerFree(); }));
  menus.reset();
  window.reset();
  RunPostedUiTasks();
}

}  // namespace
}  // namespace zo::ui
