// The popup menu element: keys, type-ahead and mnemonics, pointer choices,
// swatches, scrolling and closing.

#include "zo/ui/menu_popup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "zo/ui/constraints.h"
#include "zo/ui/pointer_event.h"
#include "zo/ui/renderer.h"
#include "zo/ui/tests/render_probe.h"

namespace zo::ui {
namespace {

MenuItem Item(int id, std::wstring text, bool enabled = true) {
  MenuItem item;
  item.id = id;
  item.text = std::move(text);
  item.enabled = enabled;
  return item;
}

struct Popup {
  std::shared_ptr<PopupMenu> menu;
  std::vector<int> chosen;
  int dismissed = 0;
  std::vector<std::pair<int, bool>> submenus;
  std::uint64_t now = 10000;

  explicit Popup(std::vector<MenuItem> items, float height = 0) {
    menu = std::make_shared<PopupMenu>(std::move(items));
    menu->onChoose = [this](int id) { chosen.push_back(id); };
    menu->onDismiss = [this] { ++dismissed; };
    menu->onOpenSubmenu = [this](int row, bool keyboard) { submenus.emplace_back(row, keyboard); };
    menu->clockMs = [this] { return now; };
    const Size size = menu->Measure(Constraints{0, 480, 0, 2000});
    menu->Arrange(Rect{0, 0, size.width, height > 0 ? height : size.height});
  }
  bool Key(std::int32_t key) { return menu->OnKeyDown(KeyEvent{key, 0, kKeyModNone, false}); }
  bool Char(wchar_t c) { return menu->OnChar(KeyEvent{0, c, kKeyModNone, false}); }
  PointerEvent At(Point p) const {
    PointerEvent e;
    e.position = p;
    e.button = kPointerButtonLeft;
    return e;
  }
  Point RowPoint(int row, float dx = 50) const {
    const Rect& r = menu->Rows()[static_cast<std::size_t>(row)];
    return Point{r.x + dx, r.y + r.height / 2};
  }
  void Click(Point p) {
    menu->OnPointerDown(At(p));
    menu->OnPointerUp(At(p));
  }
};

TEST(PopupMenu, KeysMoveOverSelectableRowsAndWrap) {
  Popup only({MenuItem{}, MenuItem{}});
  for (std::int32_t key : {40, 38, 36, 35}) {
    EXPECT_TRUE(only.Key(key));
    EXPECT_EQ(only.menu->Selected(), -1);
  }

  Popup p({Item(1, L"One"), MenuItem{}, Item(2, L"Two", false), Item(3, L"Three")});
  EXPECT_TRUE(p.Key(40));
  EXPECT_EQ(p.menu->Selected(), 0);
  EXPECT_TRUE(p.Key(40));
  EXPECT_EQ(p.menu->Selected(), 3);  // the separator and the disabled row are skipped
  EXPECT_TRUE(p.Key(40));
  EXPECT_EQ(p.menu->Selected(), 0);  // wraps
  EXPECT_TRUE(p.Key(38));
  EXPECT_EQ(p.menu->Selected(), 3);
  EXPECT_FALSE(p.Key(65));
  EXPECT_TRUE(p.Key(13));
  EXPECT_EQ(p.chosen, (std::vector<int>{3}));
  EXPECT_EQ(p.dismissed, 1);
  EXPECT_FALSE(p.menu->IsOpen());
  EXPECT_FALSE(p.Key(40));  // a closed popup ignores keys
}

TEST(PopupMenu, LeftAndRightNavigateOrOpenSubmenus) {
  MenuItem parent = Item(0, L"More");
  parent.children = {Item(7, L"Seven")};
  Popup p({Item(1, L"One"), parent});
  p.Key(40);
  EXPECT_TRUE(p.Key(39));  // no submenu, no navigation callback: handled
  p.Key(40);
  EXPECT_TRUE(p.Key(39));
  EXPECT_EQ(p.submenus, (std::vector<std::pair<int, bool>>{{1, true}}));
  std::vector<int> steps;
  p.menu->onNavigate = [&steps](int step) {
    steps.push_back(step);
    return false;
  };
  EXPECT_TRUE(p.Key(37));  // the callback declined: Left closes
  EXPECT_EQ(steps, (std::vector<int>{-1}));
  EXPECT_EQ(p.dismissed, 1);
  EXPECT_TRUE(p.chosen.empty());
}

TEST(PopupMenu, TypeAheadCyclesAndExtendsWithinTheTimeout) {
  Popup p({Item(1, L"Apple"), Item(2, L"Banana"), Item(3, L"Blueberry"), Item(4, L"Cherry"), Item(5, L"Bread")});
  p.Char(L'b');
  EXPECT_EQ(p.menu->Selected(), 1);
  p.now += 100;
  p.Char(L'b');
  EXPECT_EQ(p.menu->Selected(), 2);
  p.now += 100;
  p.Char(L'B');
  EXPECT_EQ(p.menu->Selected(), 4);
  p.now += 901;
  p.Char(L'b');
  p.now += 100;
  p.Char(L'l');
  EXPECT_EQ(p.menu->Selected(), 2);
  p.now += 900;
  p.Char(L'u');  // still "blu"
  EXPECT_EQ(p.menu->Selected(), 2);
  EXPECT_TRUE(p.chosen.empty());
}

TEST(PopupMenu, MnemonicActivatesBeforeTypeAhead) {
  Popup p({Item(1, L"Save"), Item(2, L"Save &As...\tCtrl+Shift+S"), Item(3, L"Salt && Pepper")});
  EXPECT_EQ(PopupMenu::ItemLabel(p.menu->Items()[1]), L"Save As...");
  EXPECT_FALSE(PopupMenu::ItemShortcut(p.menu->Items()[1]).empty());
  EXPECT_EQ(PopupMenu::ItemLabel(p.menu->Items()[2]), L"Salt & Pepper");
  p.Char(L'p');  // "&&" is no mnemonic; no label starts with p
  EXPECT_TRUE(p.chosen.empty());
  p.Char(L'a');
  EXPECT_EQ(p.chosen, (std::vector<int>{2}));
  EXPECT_EQ(p.dismissed, 1);
}

TEST(PopupMenu, PointerChoosesEnabledRowsAndSwatches) {
  MenuItem swatches = Item(500, L"Colour");
  swatches.swatches = {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0, 0, 1, 1}};
  Popup p({Item(1, L"One"), Item(2, L"Off", false), swatches});
  // Hovering a disabled row shows it; pressing and releasing it does nothing.
  p.menu->OnPointerMove(p.At(p.RowPoint(1)));
  EXPECT_EQ(p.menu->Selected(), 1);
  p.Click(p.RowPoint(1));
  EXPECT_TRUE(p.chosen.empty());
  EXPECT_TRUE(p.menu->IsOpen());
  // The gap after the last swatch: nothing.
  const float leading = 36, pitch = 24;
  p.Click(p.RowPoint(2, leading + 3 * pitch + 1));
  EXPECT_TRUE(p.chosen.empty());
  EXPECT_TRUE(p.menu->IsOpen());
  p.Click(p.RowPoint(2, leading + 2 * pitch + 1));
  EXPECT_EQ(p.chosen, (std::vector<int>{502}));
  EXPECT_EQ(p.dismissed, 1);

  // From the keyboard a swatch row without a selected swatch chooses its id.
  Popup k({swatches});
  k.Key(40);
  k.Key(13);
  EXPECT_EQ(k.chosen, (std::vector<int>{500}));

  // A press outside closes.
  Popup o({Item(1, L"One")});
  o.menu->OnPointerDown(o.At(Point{-5, -5}));
  EXPECT_EQ(o.dismissed, 1);
  EXPECT_EQ(o.menu->HitTest(Point{1, 1}), nullptr);
}

TEST(PopupMenu, ScrollsWithArrowsWhenRowsDoNotFit) {
  std::vector<MenuItem> rows;
  for (int i = 1; i <= 12; ++i) rows.push_back(Item(i, L"Row"));
  Popup p(rows, 202);  // inner height 200
  EXPECT_FLOAT_EQ(p.menu->UpArrow().height, 24);
  EXPECT_FLOAT_EQ(p.menu->Viewport().height, 152);
  EXPECT_EQ(p.menu->Offset(), 0);
  PointerEvent wheel;
  wheel.wheelY = -1;
  EXPECT_TRUE(p.menu->OnPointerWheel(wheel));
  EXPECT_FLOAT_EQ(p.menu->Offset(), 84);
  p.Key(35);  // End: the last row ends at the viewport's bottom
  EXPECT_FLOAT_EQ(p.menu->Offset(), 12 * 28 - 152);
  EXPECT_EQ(p.menu->ScrollDirectionAt(Point{10, 5}), -1);
  EXPECT_EQ(p.menu->RowAt(Point{10, 5}), -1);

  // Only 0.5 taller than the inner height: no arrows, and the wheel passes.
  std::vector<MenuItem> two = {Item(1, L"a"), Item(2, L"b")};
  Popup fits(two, 2 * 28 + 2 - 0.5f);
  EXPECT_EQ(fits.menu->UpArrow().height, 0);
  EXPECT_FALSE(fits.menu->OnPointerWheel(wheel));
}

TEST(PopupMenu, MeasureKeepsWidthBetween160And480) {
  Popup narrow({Item(1, L"a")});
  EXPECT_FLOAT_EQ(narrow.menu->desiredSize.width, 160);
  EXPECT_FLOAT_EQ(narrow.menu->desiredSize.height, 28 + 2);
  Popup wide({Item(1, std::wstring(400, L'W'))});
  EXPECT_FLOAT_EQ(wide.menu->desiredSize.width, 480);
  PopupMenu tight({Item(1, L"a")});
  EXPECT_FLOAT_EQ(tight.Measure(Constraints{0, 100, 0, 2000}).width, 100);
}

}  // namespace
}  // namespace zo::ui

namespace zo::ui {
namespace {

TEST(PopupMenu, PaintsTheSelectedRowAndNothingOnceClosed) {
  MenuItem checked = Item(2, L"Checked\tCtrl+K");
  checked.checked = true;
  MenuItem swatch = Item(500, L"Colour");
  swatch.swatches = {Color{1, 0, 0, 1}, Color{0, 0, 1, 1}};
  swatch.selectedSwatch = 1;
  MenuItem parent = Item(0, L"More");
  parent.children = {Item(9, L"Nine")};
  Popup p({Item(1, L"One"), MenuItem{}, checked, swatch, parent});
  p.menu->Select(2, false);
  const Rect selected = p.menu->Rows()[2];
  const Rect plain = p.menu->Rows()[0];
  const auto paint = [&p](Renderer& r) { p.menu->Paint(r); };
  const FrameCapture frame = testing::RenderFrame(200, 200, paint);
  const auto at = [&frame](const Rect& row) {
    return testing::PixelAt(frame, static_cast<std::uint32_t>(row.x + 3),
                            static_cast<std::uint32_t>(row.y + 2));
  };
  const testing::Bgra sel = at(selected);
  const testing::Bgra bg = at(plain);
  EXPECT_EQ(bg.r, 0x1A);
  EXPECT_EQ(bg.b, 0x24);
  EXPECT_EQ(sel.r, 0x26);
  EXPECT_EQ(sel.b, 0x3A);
  // The first swatch is painted in its colour.
  const Rect swatchRow = p.menu->Rows()[3];
  const testing::Bgra red = testing::PixelAt(frame, static_cast<std::uint32_t>(swatchRow.x + 36 + 10),
                                             static_cast<std::uint32_t>(swatchRow.y + swatchRow.height / 2));
  EXPECT_EQ(red.r, 255);
  EXPECT_EQ(red.b, 0);

  p.menu->Dismiss();
  const FrameCapture closed = testing::RenderFrame(200, 200, paint);
  EXPECT_EQ(testing::Coverage(closed), 0);
}

}  // namespace
}  // namespace zo::ui
