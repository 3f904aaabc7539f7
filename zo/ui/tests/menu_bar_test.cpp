// The in-window menu strip: storing menus, keys, mnemonics, pointer presses
// and handing the focus back.

#include "zo/ui/menu_bar.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "zo/ui/constraints.h"
#include "zo/ui/pointer_event.h"
#include "zo/ui/tests/element_test_support.h"

namespace zo::ui {
namespace {

std::vector<MenuSpec> Menus(std::vector<std::wstring> titles) {
  std::vector<MenuSpec> menus;
  int id = 1;
  for (std::wstring& title : titles) {
    MenuItem item;
    item.id = id++;
    item.text = L"Item";
    menus.push_back(MenuSpec{std::move(title), {item}});
  }
  return menus;
}

struct Strip {
  std::shared_ptr<MenuBar> bar = std::make_shared<MenuBar>();
  std::vector<std::pair<int, bool>> shown;

  Strip() {
    bar->showPopup = [this](MenuBar&, int index, bool pressed) { shown.emplace_back(index, pressed); };
    bar->SetMenus(Menus({L"&File", L"&Edit", L"2D &Tools", L"Help"}), nullptr);
    bar->Measure(Constraints{0, 1000, 0, 100});
    bar->Arrange(Rect{0, 0, 1000, 44});
  }
  Point TitleCentre(int i) const {
    const Rect& r = bar->Titles()[static_cast<std::size_t>(i)].rect;
    return Point{r.x + r.width / 2, r.y + r.height / 2};
  }
  bool Press(int i, PointerButton button = kPointerButtonLeft) {
    PointerEvent e;
    e.position = TitleCentre(i);
    e.button = button;
    return bar->OnPointerDown(e);
  }
  bool Release(int i) {
    PointerEvent e;
    e.position = TitleCentre(i);
    e.button = kPointerButtonLeft;
    return bar->OnPointerUp(e);
  }
};

TEST(MenuBar, SetMenusKeepsEqualMenusAndRebuildsTitlesOnlyWhenTheyChange) {
  Strip s;
  EXPECT_EQ(s.bar->Titles()[2].text, L"2D Tools");
  s.bar->dirty = kDirtyNone;
  s.bar->SetMenus(Menus({L"&File", L"&Edit", L"2D &Tools", L"Help"}), nullptr);
  EXPECT_EQ(s.bar->dirty, kDirtyNone);
  std::vector<MenuSpec> changed = Menus({L"&File", L"&Edit", L"2D &Tools", L"Help"});
  changed[0].items[0].checked = true;
  s.bar->SetMenus(changed, nullptr);
  EXPECT_TRUE(s.bar->Menus()[0].items[0].checked);
  EXPECT_EQ(s.bar->dirty & kDirtyMeasure, kDirtyNone);
  s.bar->SetMenus(Menus({L"&File", L"&View"}), nullptr);
  EXPECT_EQ(s.bar->Titles()[1].text, L"View");
  EXPECT_NE(s.bar->dirty & kDirtyMeasure, kDirtyNone);
}

TEST(MenuBar, KeysWalkTheTitlesWithWrapAround) {
  Strip s;
  const KeyEvent left{37, 0, kKeyModNone, false};
  const KeyEvent right{39, 0, kKeyModNone, false};
  EXPECT_TRUE(s.bar->OnKeyDown(left));  // no menu open: the last one
  EXPECT_EQ(s.bar->OpenIndex(), 3);
  EXPECT_TRUE(s.bar->OnKeyDown(right));  // from the last to the first
  EXPECT_EQ(s.bar->OpenIndex(), 0);
  EXPECT_TRUE(s.bar->OnKeyDown(left));
  EXPECT_EQ(s.bar->OpenIndex(), 3);
  EXPECT_FALSE(s.bar->OnKeyDown(KeyEvent{38, 0, kKeyModNone, false}));
  EXPECT_TRUE(s.bar->OnKeyDown(KeyEvent{27, 0, kKeyModNone, false}));
  EXPECT_EQ(s.bar->OpenIndex(), -1);
  EXPECT_FALSE(s.bar->OnKeyDown(KeyEvent{27, 0, kKeyModNone, false}));
  EXPECT_EQ(s.shown, (std::vector<std::pair<int, bool>>{{3, false}, {0, false}, {3, false}}));
}

TEST(MenuBar, MnemonicsUseTheMarkedLetterElseTheFirstLetterOrDigit) {
  Strip s;
  s.bar->SetMenus(Menus({L"&File", L"E&dit", L"2D Tools", L"Help"}), nullptr);
  EXPECT_TRUE(s.bar->OpenMnemonic(L'D'));
  EXPECT_EQ(s.bar->OpenIndex(), 1);
  EXPECT_TRUE(s.bar->OpenMnemonic(L'2'));
  EXPECT_EQ(s.bar->OpenIndex(), 2);
  EXPECT_TRUE(s.bar->OpenMnemonic(L'h'));
  EXPECT_FALSE(s.bar->OpenMnemonic(L'e'));  // Edit's mnemonic is d
  s.bar->SetMenus(Menus({L"Save && Load"}), nullptr);
  EXPECT_TRUE(s.bar->OpenMnemonic(L's'));
}

TEST(MenuBar, PressOpensThroughTheWindowAndPressReleaseOnTheOpenTitleCloses) {
  Strip s;
  EXPECT_FALSE(s.Press(1, kPointerButtonRight));
  EXPECT_TRUE(s.Press(1));
  EXPECT_EQ(s.bar->OpenIndex(), 1);
  EXPECT_EQ(s.shown.back(), (std::pair<int, bool>{1, true}));
  // The session took the press over: this release belongs to nobody here.
  EXPECT_FALSE(s.Release(1));
  EXPECT_EQ(s.bar->OpenIndex(), 1);
  EXPECT_TRUE(s.Press(1));
  EXPECT_TRUE(s.Release(1));
  EXPECT_EQ(s.bar->OpenIndex(), -1);
  // Pressing another title of an open bar switches; releasing there keeps it.
  s.bar->OpenMenu(0);
  EXPECT_TRUE(s.Press(2));
  EXPECT_EQ(s.bar->OpenIndex(), 2);
  EXPECT_TRUE(s.Release(0));
  EXPECT_EQ(s.bar->OpenIndex(), 2);
}

TEST(MenuBar, CloseGivesFocusBackOnlyToAnElementStillInTheWindow) {
  testing::FakeWindow window;
  auto root = std::make_shared<Element>();
  auto field = std::make_shared<Element>();
  field->focusable = true;
  auto bar = std::make_shared<MenuBar>();
  bar->SetMenus(Menus({L"File", L"Edit"}), nullptr);
  root->AddChild(field);
  root->AddChild(bar);
  window.SetRoot(root);
  window.SetFocusElement(field.get());

  bar->EnterKeyboardMode();
  EXPECT_EQ(window.FocusElement(), bar.get());
  bar->OpenMenu(0);
  bar->CloseMenu();
  EXPECT_EQ(window.FocusElement(), field.get());

  bar->EnterKeyboardMode();
  bar->OpenMenu(1);
  root->RemoveChild(field.get());
  bar->CloseMenu();
  EXPECT_EQ(window.FocusElement(), bar.get());
}

TEST(MenuBar, NarrowStripSharesTheRoomAndTitleAtFindsTitles) {
  Strip s;
  s.bar->Arrange(Rect{0, 0, 10, 44});
  for (const MenuBar::Title& title : s.bar->Titles()) EXPECT_GT(title.rect.width, 0.0f);
  s.bar->Arrange(Rect{0, 0, 1000, 44});
  EXPECT_EQ(s.bar->TitleAt(s.TitleCentre(2)), 2);
  EXPECT_EQ(s.bar->TitleAt(Point{999, 20}), -1);
}

}  // namespace
}  // namespace zo::ui
