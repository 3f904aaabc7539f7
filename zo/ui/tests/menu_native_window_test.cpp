// The menus of a native window over the fake platform half: the strip above
// the client root, a drop-down opened from the strip and chosen from, key
// equivalents before the elements, and context menus as tracked sessions.

#include "zo/ui/menu_native_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "zo/ui/menu_bar.h"
#include "zo/ui/native_event_loop.h"
#include "zo/ui/native_window.h"
#include "zo/ui/menu_popup.h"
#include "zo/ui/tests/native_window_test_support.h"

namespace zo::ui {
namespace {

MenuItem Item(int id, std::wstring text) {
  MenuItem item;
  item.id = id;
  item.text = std::move(text);
  return item;
}

struct MenuWindow {
  testing::FakePlatform platform;
  std::vector<int> commands;
  std::unique_ptr<NativeWindow> window = std::make_unique<NativeWindow>();
  std::shared_ptr<Element> client = std::make_shared<Element>();
  std::unique_ptr<NativeWindowMenus> menus;

  MenuWindow() {
    EXPECT_TRUE(window->Create(L"Main", 800, 600));
    client->focusable = true;
    window->SetRoot(client);
    menus = std::make_unique<NativeWindowMenus>(*window);
    menus->SetMenuBar({MenuSpec{L"&File", {Item(1, L"&Open...\tCtrl+O"), Item(2, L"&Save\tCtrl+S")}},
                       MenuSpec{L"&Edit", {Item(3, L"Undo\tCtrl+Z")}}},
                      [this](int id) { commands.push_back(id); });
  }
  ~MenuWindow() {
    menus.reset();
    window.reset();
    RunPostedUiTasks();
  }
  // A pointer action at a screen point, as the window receives it.
  void Pointer(NativePointerAction action, Point screen) {
    const Point zero = window->backend->ScreenToClient(Point{0, 0});
    PointerEvent event;
    event.position = Point{screen.x + zero.x, screen.y + zero.y};
    event.button = action == NativePointerAction::kMove ? kPointerButtonNone : kPointerButtonLeft;
    window->HostNativePointer(action, event, screen, false);
  }
  Point TitleOnScreen(int i) {
    const Rect& r = menus->MenuBar().MenuBarElement()->Titles()[static_cast<std::size_t>(i)].rect;
    const Point zero = window->backend->ScreenToClient(Point{0, 0});
    return Point{r.x + r.width / 2 - zero.x, r.y + r.height / 2 - zero.y};
  }
  Point RowOnScreen(int level, int row) {
    const Rect r = menus->TrackedMenus().HostTrackedMenuItemScreenRect(level, row);
    return Point{r.x + r.width / 2, r.y + r.height / 2};
  }
};

TEST(NativeWindowMenus, TheStripSitsAboveTheClientUntilHidden) {
  MenuWindow w;
  const std::shared_ptr<MenuBar>& strip = w.menus->MenuBar().MenuBarElement();
  ASSERT_TRUE(strip);
  EXPECT_NE(w.window->hostedRoot, w.client);
  EXPECT_EQ(strip->hostWindow, w.window.get());
  EXPECT_FLOAT_EQ(w.client->bounds.y, strip->bounds.height);
  EXPECT_GT(strip->bounds.height, 0);
  w.menus->MenuBar().SetInWindowMenuBarVisible(false);
  EXPECT_EQ(w.window->hostedRoot, w.client);
  EXPECT_EQ(strip->hostWindow, nullptr);
  EXPECT_FLOAT_EQ(w.client->bounds.y, 0);
  w.menus->MenuBar().SetInWindowMenuBarVisible(true);
  EXPECT_EQ(strip->hostWindow, w.window.get());
}

TEST(NativeWindowMenus, ADropDownOpensFromTheStripAndReportsTheChoice) {
  MenuWindow w;
  w.Pointer(NativePointerAction::kDown, w.TitleOnScreen(0));
  ASSERT_TRUE(w.menus->TrackedMenus().HostHasOpenPopup());
  EXPECT_EQ(w.menus->MenuBar().MenuBarElement()->OpenIndex(), 0);
  w.Pointer(NativePointerAction::kUp, w.TitleOnScreen(0));
  EXPECT_TRUE(w.menus->TrackedMenus().HostHasOpenPopup());
  const Point save = w.RowOnScreen(0, 1);
  w.Pointer(NativePointerAction::kMove, save);
  w.Pointer(NativePointerAction::kDown, save);
  w.Pointer(NativePointerAction::kUp, save);
  EXPECT_EQ(w.commands, (std::vector<int>{2}));
  EXPECT_FALSE(w.menus->TrackedMenus().HostHasOpenPopup());
  EXPECT_EQ(w.menus->MenuBar().MenuBarElement()->OpenIndex(), -1);
}

TEST(NativeWindowMenus, KeyEquivalentsComeBeforeTheElementsAndAfterAnOpenMenu) {
  MenuWindow w;
  ASSERT_TRUE(w.window->trackedMenuKey);
  EXPECT_TRUE(w.window->trackedMenuKey(KeyEvent{83, 0, kKeyModPrimary, false}, true));
  EXPECT_FALSE(w.window->trackedMenuKey(KeyEvent{83, 0, kKeyModPrimary, false}, false));
  EXPECT_FALSE(w.window->trackedMenuKey(KeyEvent{83, 0, kKeyModNone, false}, true));
  EXPECT_EQ(w.commands, (std::vector<int>{2}));
  // With a menu open the key goes to the menu instead.
  w.menus->MenuBar().MenuBarElement()->OpenMenu(1);
  EXPECT_TRUE(w.window->trackedMenuKey(KeyEvent{83, 0, kKeyModPrimary, false}, true));
  EXPECT_EQ(w.commands, (std::vector<int>{2}));
  EXPECT_TRUE(w.window->trackedMenuKey(KeyEvent{13, 0, kKeyModNone, false}, true));
  EXPECT_EQ(w.commands, (std::vector<int>{2, 3}));
}

TEST(NativeWindowMenus, ContextMenusOfElementsRunAsSessions) {
  MenuWindow w;
  int dismissed = 0;
  std::vector<int> chosen;
  w.client->ShowHostContextMenu(Point{30, 40}, {{7, L"Seven"}, {8, L"Eight"}},
                                [&chosen](int id) { chosen.push_back(id); }, [&dismissed] { ++dismissed; });
  ASSERT_TRUE(w.menus->TrackedMenus().HostHasOpenPopup());
  const Rect row = w.menus->TrackedMenus().HostTrackedMenuItemScreenRect(0, 0);
  const Point zero = w.window->backend->ScreenToClient(Point{0, 0});
  EXPECT_FLOAT_EQ(row.y, 40 - zero.y + 1);  // below the point, inside the border
  w.window->trackedMenuKey(KeyEvent{27, 0, kKeyModNone, false}, true);
  EXPECT_EQ(dismissed, 1);
  EXPECT_TRUE(chosen.empty());
  EXPECT_FALSE(w.menus->TrackedMenus().HostHasOpenPopup());
}

}  // namespace
}  // namespace zo::ui
