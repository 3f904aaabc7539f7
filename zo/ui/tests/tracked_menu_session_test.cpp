// Tracked menu sessions on an in-memory desktop: opening, choosing,
// dismissing, hover timing, press tracking, strip switching, keys, wheel and
// placement of the levels.

#include "zo/ui/tracked_menu_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zo/ui/constraints.h"
#include "zo/ui/context_menu.h"
#include "zo/ui/menu_bar.h"
#include "zo/ui/menu_popup.h"
#include "zo/ui/tests/tracked_menu_test_support.h"
#include "zo/ui/tracked_menu_host.h"

namespace zo::ui {
namespace {

using testing::FakeMenuPlatform;

MenuItem Item(int id, std::wstring text) {
  MenuItem item;
  item.id = id;
  item.text = std::move(text);
  return item;
}

MenuItem Parent(std::wstring text, std::vector<MenuItem> children) {
  MenuItem item;
  item.text = std::move(text);
  item.children = std::move(children);
  return item;
}

std::vector<MenuItem> Nested() {
  return {Item(1, L"One"), Parent(L"More", {Item(21, L"Deep"), Parent(L"Deeper", {Item(31, L"Deepest")})}),
          Item(3, L"Three")};
}

struct Desk {
  std::vector<std::string> log;  // outlives the host, whose session may still dismiss
  FakeMenuPlatform platform;
  TrackedMenuHost host{platform};

  void OpenContext(std::vector<MenuItem> items, bool openedByPress = false, Rect exclusion = Rect{}) {
    host.ShowContextMenu(
        Point{10, 20}, items, [this](int id) { log.push_back("choose " + std::to_string(id)); }, openedByPress,
        exclusion, [this] { log.push_back("dismiss"); });
  }
  TrackedMenuSession& Session() { return *host.Session(); }
  Point RowCentre(int level, int row) const {
    const Rect r = host.HostTrackedMenuItemScreenRect(level, row);
    return Point{r.x + r.width / 2, r.y + r.height / 2};
  }
  void Pointer(TrackedPointerAction action, Point screen, PointerButton button = kPointerButtonLeft) {
    PointerEvent event;
    event.button = action == TrackedPointerAction::kMove ? kPointerButtonNone : button;
    event.wheelY = action == TrackedPointerAction::kWheel ? -1.0f : 0.0f;
    host.RoutePointer(action, event, screen);
  }
  void Click(Point screen) {
    Pointer(TrackedPointerAction::kDown, screen);
    Pointer(TrackedPointerAction::kUp, screen);
  }
  bool Key(std::int32_t key, bool down = true) { return host.RouteKey(KeyEvent{key, 0, kKeyModNone, false}, down); }
  void Wait(std::uint64_t ms) {
    platform.now += ms;
    host.Tick();
  }
  int Levels() const { return host.HostTrackedMenuState().levelCount; }
};

TEST(TrackedMenuSession, EmptyOrUnplaceableContextMenusNeverOpenAndDismissOnce) {
  Desk d;
  d.OpenContext({});
  EXPECT_EQ(d.log, (std::vector<std::string>{"dismiss"}));
  EXPECT_FALSE(d.host.Session());

  d.log.clear();
  d.platform.creationsLeft = 0;
  d.OpenContext(Nested());
  EXPECT_EQ(d.log, (std::vector<std::string>{"dismiss"}));
  EXPECT_FALSE(d.host.HostHasOpenPopup());

  d.log.clear();
  d.platform.creationsLeft = -1;
  d.platform.nativeWindow = false;
  d.OpenContext(Nested());
  EXPECT_EQ(d.log, (std::vector<std::string>{"dismiss"}));

  const TrackedMenuState none = d.host.HostTrackedMenuState();
  EXPECT_FALSE(none.open);
  EXPECT_EQ(none.rootIndex, -1);
  EXPECT_EQ(none.levelCount, 0);
  EXPECT_TRUE(none.selectedRows.empty());
}

TEST(TrackedMenuSession, ChoosingRunsTheDismissalFirstThenTheChoiceOnce) {
  Desk d;
  d.OpenContext(Nested());
  ASSERT_TRUE(d.host.HostHasOpenPopup());
  EXPECT_EQ(d.platform.log.keyShows, 1);
  d.Pointer(TrackedPointerAction::kMove, d.RowCentre(0, 2));
  d.Click(d.RowCentre(0, 2));
  EXPECT_EQ(d.log, (std::vector<std::string>{"dismiss", "choose 3"}));
  EXPECT_FALSE(d.host.Session());
  EXPECT_EQ(d.platform.log.destroyed, d.platform.log.created);
  d.host.Tick();
  EXPECT_EQ(d.log.size(), 2u);

  // From the keyboard, through a submenu.
  d.log.clear();
  d.OpenContext(Nested());
  d.Key(40);
  d.Key(40);
  d.Key(39);  // opens "More" and selects its first row
  EXPECT_EQ(d.Levels(), 2);
  EXPECT_EQ(d.host.HostTrackedMenuState().selectedRows, (std::vector<int>{1, 0}));
  EXPECT_TRUE(d.Key(13, false));  // a release is swallowed
  d.Key(13);
  EXPECT_EQ(d.log, (std::vector<std::string>{"dismiss", "choose 21"}));
}

TEST(TrackedMenuSession, HoverOpensSubmenusAfterTheDelayAndClosesThemElsewhere) {
  Desk d;
  d.OpenContext(Nested());
  d.Pointer(TrackedPointerAction::kMove, d.RowCentre(0, 1));
  d.Wait(299);
  EXPECT_EQ(d.Levels(), 1);
  d.Wait(1);
  EXPECT_EQ(d.Levels(), 2);

  // Resting on a plain row of the root closes the open submenu.
  d.Pointer(TrackedPointerAction::kMove, d.RowCentre(0, 0));
  d.Wait(300);
  EXPECT_EQ(d.Levels(), 1);

  // Moving away before the deadline cancels.
  d.Pointer(TrackedPointerAction::kMove, d.RowCentre(0, 1));
  d.Wait(200);
  d.Pointer(TrackedPointerAction::kMove, d.RowCentre(0, 2));
  d.Wait(200);
  EXPECT_EQ(d.Levels(), 1);
  EXPECT_FALSE(d.Session().HoverArmed());
  EXPECT_TRUE(d.log.empty());
}

TEST(TrackedMenuSession, WheelOverAMiddleLevelClosesTheLevelsAbove) {
  Desk d;
  d.OpenContext(Nested());
  d.Click(d.RowCentre(0, 1));
  ASSERT_EQ(d.Levels(), 2);
  d.Click(d.RowCentre(1, 1));
  ASSERT_EQ(d.Levels(), 3);
  d.Pointer(TrackedPointerAction::kWheel, d.RowCentre(1, 0));
  EXPECT_EQ(d.Levels(), 2);
  EXPECT_EQ(d.host.HostTrackedMenuState().selectedRows[0], 1);  // the path stays highlighted
}

TEST(TrackedMenuSession, ReleaseOfTheOpeningPressIsSwallowed) {
  Desk d;
  d.OpenContext(Nested(), true);
  d.Pointer(TrackedPointerAction::kMove, d.RowCentre(0, 0));
  d.Pointer(TrackedPointerAction::kUp, d.RowCentre(0, 0));
  EXPECT_TRUE(d.host.HostHasOpenPopup());
  EXPECT_TRUE(d.log.empty());
  d.Click(d.RowCentre(0, 0));
  EXPECT_EQ(d.log, (std::vector<std::string>{"dismiss", "choose 1"}));
}

TEST(TrackedMenuSession, PressesOutsideCloseWithoutAChoice) {
  Desk d;
  d.OpenContext(Nested());
  d.Pointer(TrackedPointerAction::kDown, Point{5, 5}, kPointerButtonRight);
  EXPECT_EQ(d.log, (std::vector<std::string>{"dismiss"}));

  d.log.clear();
  d.OpenContext(Nested());
  d.Pointer(TrackedPointerAction::kDown, d.RowCentre(0, 0), kPointerButtonRight);  // on a level: ignored
  EXPECT_TRUE(d.host.HostHasOpenPopup());
  d.Click(Point{1500, 900});
  EXPECT_EQ(d.log, (std::vector<std::string>{"dismiss"}));
}

TEST(TrackedMenuSession, ASecondMenuClosesTheFirstBeforeOpening) {
  Desk d;
  d.OpenContext(Nested());
  d.host.ShowContextMenu(Point{40, 40}, {Item(9, L"Nine")}, [&d](int id) { d.log.push_back("second " + std::to_string(id)); },
                         false, Rect{}, [&d] { d.log.push_back("second dismiss"); });
  EXPECT_EQ(d.log, (std::vector<std::string>{"dismiss"}));
  EXPECT_EQ(d.Levels(), 1);
  EXPECT_EQ(d.host.MenuGeneration(), 2u);
  d.Key(40);
  d.Key(13);
  EXPECT_EQ(d.log, (std::vector<std::string>{"dismiss", "second dismiss", "second 9"}));
}

TEST(TrackedMenuSession, SubmenuWindowThatCannotBeCreatedClosesTheSession) {
  Desk d;
  d.OpenContext(Nested());
  d.platform.creationsLeft = 0;
  d.Click(d.RowCentre(0, 1));
  EXPECT_FALSE(d.host.Session());
  EXPECT_EQ(d.log, (std::vector<std::string>{"dismiss"}));
}

TEST(TrackedMenuSession, LosingTheKeyboardOutsideTheFamilyCloses) {
  Desk d;
  d.OpenContext(Nested());
  d.host.WindowResigned();
  EXPECT_TRUE(d.host.HostHasOpenPopup());
  d.platform.keyInFamily = false;
  d.host.WindowResigned();
  EXPECT_EQ(d.log, (std::vector<std::string>{"dismiss"}));
}

TEST(TrackedMenuSession, ReleasingTheHostWithoutClosingStillDismisses) {
  std::vector<std::string> log;
  {
    FakeMenuPlatform platform;
    TrackedMenuHost host(platform);
    host.ShowContextMenu(Point{}, Nested(), nullptr, false, Rect{}, [&log] { log.push_back("dismiss"); });
    ASSERT_TRUE(host.HostHasOpenPopup());
  }
  EXPECT_EQ(log, (std::vector<std::string>{"dismiss"}));
}

TEST(TrackedMenuSession, RootOpensBelowTheAnchorOnItsScreen) {
  Desk d;
  d.OpenContext(Nested(), false, Rect{50, 60, 0, 30});  // a positive height makes it the anchor
  Rect frame = d.Session().LevelAt(0).window->Frame();
  EXPECT_EQ(frame.x, 150);
  EXPECT_EQ(frame.y, 50 + 90);
  // A zero rectangle leaves the point (10, 20) as the top-left corner.
  d.OpenContext(Nested());
  frame = d.Session().LevelAt(0).window->Frame();
  EXPECT_EQ(frame.x, 110);
  EXPECT_EQ(frame.y, 70);

  // Near the bottom of the work area with more room above: above the anchor.
  d.OpenContext(Nested(), false, Rect{50, 980, 100, 20});
  frame = d.Session().LevelAt(0).window->Frame();
  EXPECT_EQ(frame.y + frame.height, 50 + 980);

  // A second screen to the right; an anchor between the screens goes to the
  // nearest one, a menu taller than its work area is cut to it.
  d.platform.screens.push_back(MenuScreen{Rect{2000, 0, 1000, 300}, Rect{2000, 0, 1000, 300}});
  d.platform.ownerFrame = Rect{0, 0, 3000, 1000};
  std::vector<MenuItem> many;
  for (int i = 1; i <= 30; ++i) many.push_back(Item(i, L"Row"));
  d.OpenContext(many, false, Rect{1960, 10, 10, 10});
  frame = d.Session().LevelAt(0).window->Frame();
  EXPECT_GE(frame.x, 2000);
  EXPECT_EQ(frame.height, 300);
  // A centre inside the first screen keeps it there although the anchor
  // reaches into the second.
  d.OpenContext(Nested(), false, Rect{1700, 400, 400, 10});
  frame = d.Session().LevelAt(0).window->Frame();
  EXPECT_LE(frame.x + frame.width, 1920);
  EXPECT_EQ(frame.y, 410);
}

TEST(TrackedMenuSession, SubmenuNearTheRightEdgeOpensToTheLeft) {
  Desk d;
  d.platform.ownerFrame = Rect{1700, 100, 220, 600};
  d.OpenContext(Nested());
  d.Click(d.RowCentre(0, 1));
  ASSERT_EQ(d.Levels(), 2);
  const Rect parent = d.Session().LevelAt(0).window->Frame();
  const Rect child = d.Session().LevelAt(1).window->Frame();
  EXPECT_LE(child.x + child.width, parent.x + 1 + 0.5f);
  EXPECT_EQ(child.y, d.host.HostTrackedMenuItemScreenRect(0, 1).y);
}


TEST(TrackedMenuSession, ShortFormAddsSeparatorsAndACaptureCollectsInstead) {
  Desk d;
  std::vector<MenuItem> shown;
  d.host.ShowContextMenu(Point{}, {{1, L"a"}, {2, L"b"}, {3, L"c"}}, nullptr, {0, 2, 2, 7}, nullptr);
  ASSERT_TRUE(d.host.Session());
  const std::vector<MenuItem>& items = d.Session().LevelAt(0).menu->Items();
  ASSERT_EQ(items.size(), 5u);
  EXPECT_TRUE(IsMenuSeparator(items[0]));
  EXPECT_EQ(items[1].id, 1);
  EXPECT_EQ(items[2].id, 2);
  EXPECT_TRUE(IsMenuSeparator(items[3]));
  EXPECT_EQ(items[4].id, 3);

  ContextMenuBuilder builder;
  {
    ScopedContextMenuCapture capture(&builder);
    d.OpenContext({Item(40, L"x"), Item(41, L"y")});
  }
  EXPECT_EQ(builder.items.size(), 2u);
  EXPECT_EQ(builder.items[1].id, 2);
  EXPECT_EQ(builder.dismissHandlers.size(), 1u);
  EXPECT_TRUE(d.log.empty());
  EXPECT_EQ(d.host.MenuGeneration(), 1u);  // the capture opened nothing
  builder.commands[1]();
  EXPECT_EQ(d.log, (std::vector<std::string>{"choose 41"}));
}

// --- Bar sessions -----------------------------------------------------------

struct BarDesk : Desk {
  std::shared_ptr<MenuBar> strip = std::make_shared<MenuBar>();
  std::vector<int> commands;

  BarDesk() {
    strip->showPopup = [this](MenuBar& bar, int index, bool pressed) { host.ShowMenuBarPopup(bar, index, pressed); };
    strip->SetMenus({MenuSpec{L"File", {Item(1, L"Open"), Parent(L"Recent", {Item(5, L"a.txt")})}},
                     MenuSpec{L"Edit", {Item(2, L"Undo")}}, MenuSpec{L"Help", {Item(3, L"About")}}},
                    [this](int id) { commands.push_back(id); });
    strip->Measure(Constraints{0, 800, 0, 44});
    strip->Arrange(Rect{0, 0, 800, 44});
  }
  Point Title(int i) const {
    const Rect& r = strip->Titles()[static_cast<std::size_t>(i)].rect;
    return Point{platform.ownerFrame.x + r.x + r.width / 2, platform.ownerFrame.y + r.y + r.height / 2};
  }
  // A press on the title as the strip receives it, then the session takes over.
  void PressTitle(int i) {
    PointerEvent e;
    e.button = kPointerButtonLeft;
    e.position = Point{Title(i).x - platform.ownerFrame.x, Title(i).y - platform.ownerFrame.y};
    strip->OnPointerDown(e);
  }
};

TEST(TrackedMenuSession, BarPressReleaseOnTitlesOpensTogglesAndSwitches) {
  BarDesk d;
  d.PressTitle(0);
  ASSERT_TRUE(d.host.HostHasOpenPopup());
  EXPECT_EQ(d.host.HostTrackedMenuState().rootIndex, 0);
  d.Pointer(TrackedPointerAction::kUp, d.Title(0));  // the opening release
  EXPECT_TRUE(d.host.HostHasOpenPopup());
  d.Click(d.Title(0));  // press and release on the open title
  EXPECT_FALSE(d.host.HostHasOpenPopup());
  EXPECT_EQ(d.strip->OpenIndex(), -1);

  d.PressTitle(0);
  d.Pointer(TrackedPointerAction::kUp, d.Title(2));  // released on another title
  EXPECT_EQ(d.host.HostTrackedMenuState().rootIndex, 2);
  EXPECT_EQ(d.strip->OpenIndex(), 2);
  d.Pointer(TrackedPointerAction::kMove, d.Title(1));  // hovering a title switches
  EXPECT_EQ(d.host.HostTrackedMenuState().rootIndex, 1);
  d.Click(d.RowCentre(0, 0));
  EXPECT_EQ(d.commands, (std::vector<int>{2}));
  EXPECT_FALSE(d.host.Session());
}

TEST(TrackedMenuSession, BarArrowKeysWrapAndKeyboardOpensSelectFirst) {
  BarDesk d;
  d.strip->OpenMenu(0);
  EXPECT_EQ(d.host.HostTrackedMenuState().selectedRows, (std::vector<int>{0}));
  d.Key(37);  // from the first menu, left reaches the last
  EXPECT_EQ(d.host.HostTrackedMenuState().rootIndex, 2);
  d.Key(39);
  EXPECT_EQ(d.host.HostTrackedMenuState().rootIndex, 0);
  d.Key(40);
  d.Key(39);  // "Recent" has a submenu: right opens it instead of switching
  EXPECT_EQ(d.Levels(), 2);
  d.Key(27);  // escape on the submenu closes only it
  EXPECT_EQ(d.Levels(), 1);
  d.Key(27);
  EXPECT_FALSE(d.host.Session());
  EXPECT_TRUE(d.commands.empty());
  EXPECT_FALSE(d.Key(27, false));  // no session: nothing consumed
}

}  // namespace
}  // namespace zo::ui

namespace zo::ui {
namespace {

TEST(TrackedMenuSession, WithoutAnyScreenTheMenuKeepsItsSize) {
  Desk d;
  d.platform.screens.clear();
  d.OpenContext(Nested());
  const Rect frame = d.Session().LevelAt(0).window->Frame();
  EXPECT_EQ(frame.x, 110);
  EXPECT_EQ(frame.y, 70);
  EXPECT_EQ(frame.width, d.Session().LevelAt(0).menu->desiredSize.width);
  EXPECT_GT(frame.height, 28);
}

}  // namespace
}  // namespace zo::ui
