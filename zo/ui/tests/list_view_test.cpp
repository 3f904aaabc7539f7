#include "zo/ui/list_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "zo/core/active_theme.h"
#include "zo/ui/constraints.h"
#include "zo/ui/headless_host.h"
#include "zo/ui/motion_target.h"
#include "zo/ui/pointer_event.h"
#include "zo/ui/tests/element_test_support.h"

namespace zo::ui {
namespace {

ListColumn Column(const wchar_t* id, float width, bool stretch = false) {
  ListColumn c;
  c.id = id;
  c.width = width;
  c.minWidth = 20;
  c.stretch = stretch;
  return c;
}

// A 400 x 300 list at the origin: header 26, rows 28 (the theme's), two
// untitled fixed columns of 100 and 80 starting at x = 8.
struct Fixture {
  explicit Fixture(std::size_t rows = 100) : list(std::make_shared<ListView>()) {
    list->SetColumns({Column(L"name", 100), Column(L"size", 80)});
    list->cellText = [this](std::size_t row, const std::wstring& id) {
      touched.insert(row);
      return id + L" " + std::to_wstring(row);
    };
    list->onSelectionChanged = [this](int current) { notified.push_back(current); };
    list->SetRowCount(rows);
    list->Arrange(Rect{0, 0, 400, 300});
  }
  float R() const { return list->RowPixelHeight(); }
  // The middle of a row's first cell on screen.
  Point RowPoint(int row) const { return Point{50, list->RowRect(static_cast<std::size_t>(row)).y + R() / 2}; }
  PointerEvent Event(Point p, PointerButton b = kPointerButtonLeft, KeyMod mods = kKeyModNone) const {
    PointerEvent e;
    e.position = p;
    e.button = b;
    e.modifiers = mods;
    return e;
  }
  void Press(Point p, KeyMod mods = kKeyModNone) { list->OnPointerDown(Event(p, kPointerButtonLeft, mods)); }
  void Move(Point p) { list->OnPointerMove(Event(p, kPointerButtonNone)); }
  void Release(Point p) { list->OnPointerUp(Event(p)); }

  std::shared_ptr<ListView> list;
  std::set<std::size_t> touched;
  std::vector<int> notified;
};

TEST(ListViewTest, PaintAndHitTestTouchOnlyVisibleRowsOfAMillion) {
  Fixture f(1'000'000);
  f.list->ScrollToIndex(999'999, 0);
  EXPECT_FLOAT_EQ(f.list->ScrollOffsetY(), f.list->LargestScrollOffset());
  f.touched.clear();
  testing::RecordingRenderer r;
  f.list->OnPaint(r);
  const std::size_t visible = static_cast<std::size_t>(f.list->RowViewport().height / f.R()) + 2;
  EXPECT_LE(f.touched.size(), visible);
  EXPECT_GE(f.touched.size(), visible - 2);
  EXPECT_EQ(*f.touched.rbegin(), 999'999u);
  EXPECT_EQ(f.list->RowAtPoint(f.RowPoint(999'999)), 999'999);
  const auto [first, end] = f.list->VisibleRowRange();
  EXPECT_EQ(end, 1'000'000u);
  EXPECT_LE(end - first, visible);
}

TEST(ListViewTest, SelectionModel) {
  Fixture f(10);
  f.list->SelectSingle(5, true, 0);
  f.list->SelectSingle(5, true, 0);
  EXPECT_EQ(f.notified, std::vector<int>{5});
  f.list->ClearSelectedRows();
  f.list->SelectSingle(-1, true, 0);
  f.notified.clear();
  f.list->SelectSingle(-1, true, 0);
  EXPECT_TRUE(f.notified.empty());

  f.list->SetSelectedIndices({2, 7}, 7, false);
  f.list->SetRowCount(3);
  EXPECT_EQ(f.list->SelectedIndices(), std::vector<int>{2});
  EXPECT_EQ(f.list->CurrentRow(), 2);
  f.list->SetHoveredRow(1);
  f.list->SetRowCount(0);
  EXPECT_EQ(f.list->CurrentRow(), -1);
  EXPECT_EQ(f.list->AnchorRow(), -1);
  EXPECT_EQ(f.list->HoveredRow(), -1);
}

TEST(ListViewTest, PagingAndMarginsFollowTheBodyHeight) {
  struct Case {
    float bodyRows;
    int expectedStep;
  } cases[] = {{2.5f, 1}, {10, 8}};
  for (const Case& c : cases) {
    Fixture f(100);
    f.list->Arrange(Rect{0, 0, 400, 26 + c.bodyRows * f.R()});
    f.list->SelectSingle(0, false, 0);
    EXPECT_EQ(f.list->MoveSelectionPage(1), c.expectedStep) << c.bodyRows;
  }
  Fixture f(100);
  f.list->Arrange(Rect{0, 0, 400, 26 + 5 * f.R()});
  f.list->ScrollToIndex(20, 4);  // margin held to two rows in a five-row body
  EXPECT_FLOAT_EQ(f.list->ScrollOffsetY(), (20 + 1 + 2) * f.R() - 5 * f.R());
}

TEST(ListViewTest, StretchColumnsShareTheLeftoverByWeight) {
  Fixture f(0);
  f.list->SetColumns({Column(L"a", 1, true), Column(L"b", 3, true)});
  f.list->Arrange(Rect{0, 0, 8 + 40 + 400, 300});  // minimums 20 + 20, 400 left over
  const std::vector<float> w = f.list->ColWidths();
  EXPECT_FLOAT_EQ(w[0], 20 + 100);
  EXPECT_FLOAT_EQ(w[1], 20 + 300);
}

TEST(ListViewTest, PressOnAMultiSelectionDefersTheSingleSelectionToRelease) {
  Fixture f(10);
  f.list->SetSelectedIndices({1, 2, 3}, 2, false);
  f.Press(f.RowPoint(2));
  EXPECT_EQ(f.list->SelectedCount(), 3u);
  EXPECT_EQ(f.list->DeferredRow(), 2);
  f.Release(f.RowPoint(2));
  EXPECT_EQ(f.list->SelectedIndices(), std::vector<int>{2});

  // Dragging it out keeps the whole selection.
  f.list->SetSelectedIndices({1, 2, 3}, 2, false);
  int dragged = -1;
  f.list->onBeginRowDrag = [&](int row, Point) { dragged = row; };
  f.Press(f.RowPoint(3));
  f.Move(Point{50, f.RowPoint(3).y + 20});
  f.Release(Point{50, f.RowPoint(3).y + 20});
  EXPECT_EQ(dragged, 3);
  EXPECT_EQ(f.list->SelectedCount(), 3u);

  // A cancelled press restores the selection of before it.
  f.list->onBeginRowDrag = nullptr;
  f.list->SetSelectedIndices({1, 2, 3}, 2, false);
  f.Press(f.RowPoint(7));
  EXPECT_EQ(f.list->SelectedIndices(), std::vector<int>{7});
  f.notified.clear();
  EXPECT_TRUE(f.list->OnPointerCancel(PointerEvent{}));
  EXPECT_EQ(f.list->SelectedIndices(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(f.list->CurrentRow(), 2);
  EXPECT_EQ(f.notified, std::vector<int>{2});
}

TEST(ListViewTest, CommandClickOnTheOnlySelectedRowKeepsItAndNotifies) {
  Fixture f(10);
  f.list->SelectSingle(4, false, 0);
  f.Press(f.RowPoint(4), kKeyModPrimary);
  EXPECT_EQ(f.list->SelectedIndices(), std::vector<int>{4});
  EXPECT_EQ(f.notified, std::vector<int>{4});
  f.Release(f.RowPoint(4));
}

TEST(ListViewTest, RowDropsMoveByTheInsertionGap) {
  struct Case {
    int insertion;
    int expectedTo;  // -1: no move
  } cases[] = {{4, -1}, {5, -1}, {1, 1}, {8, 7}};
  for (const Case& c : cases) {
    Fixture f(10);
    std::vector<std::pair<int, int>> moves;
    f.list->onMoveRow = [&](int from, int to) { moves.push_back({from, to}); };
    f.Press(f.RowPoint(4));
    const float y = f.list->RowViewport().y + static_cast<float>(c.insertion) * f.R() - 3;
    f.Move(Point{50, y});
    EXPECT_EQ(f.list->DragInsertionRow(), c.insertion);
    f.Release(Point{50, y});
    EXPECT_EQ(f.list->DraggedRow(), -1);
    if (c.expectedTo < 0) {
      EXPECT_TRUE(moves.empty()) << c.insertion;
    } else {
      ASSERT_EQ(moves.size(), 1u) << c.insertion;
      EXPECT_EQ(moves[0], std::make_pair(4, c.expectedTo));
    }
  }
}

TEST(ListViewTest, MarqueeSelectsRowsAndAutoScrollsAtTheEdgeEscapeRestores) {
  Fixture f(4);
  f.list->SelectSingle(0, false, 0);
  const Rect body = f.list->RowViewport();
  const Point start{300, body.y + 4 * f.R() + 10};  // below the last row
  f.Press(start);
  EXPECT_TRUE(f.list->MarqueePressed());
  EXPECT_EQ(f.list->SelectedCount(), 0u);
  f.Move(Point{250, body.y + f.R() + 5});
  EXPECT_TRUE(f.list->MarqueeActive());
  EXPECT_EQ(f.list->SelectedIndices(), (std::vector<int>{1, 2, 3}));

  // The client adds rows meanwhile; holding the pointer at the bottom edge
  // scrolls and extends the marquee frame by frame.
  f.list->SetRowCount(200);
  f.list->Arrange(Rect{0, 0, 400, 300});
  f.Move(Point{250, body.y + body.height - 1});
  const std::size_t before = f.list->SelectedCount();
  for (int i = 0; i < 10; ++i) f.list->AdvanceMotion(1.0 / 60);
  EXPECT_GT(f.list->ScrollOffsetY(), 0);
  EXPECT_GT(f.list->SelectedCount(), before);
  EXPECT_EQ(f.list->FirstSelectedRow(), 4);  // the press corner moved up with its row

  EXPECT_TRUE(f.list->OnPointerCancel(PointerEvent{}));
  EXPECT_FALSE(f.list->MarqueePressed());
  EXPECT_EQ(f.list->SelectedIndices(), std::vector<int>{0});
}

TEST(ListViewTest, LiveColumnResizeCommitsOnReleaseAndTinyMovesChangeNothing) {
  Fixture f(10);
  int changes = 0;
  f.list->onColumnsChanged = [&] { ++changes; };
  const float boundary = 8 + 100;
  f.Press(Point{boundary, 10});
  EXPECT_EQ(f.list->ResizingColumn(), 0);
  f.Move(Point{boundary + 30, 10});
  EXPECT_FLOAT_EQ(f.list->ColWidths()[0], 130);  // live
  f.Release(Point{boundary + 30, 10});
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(f.list->HasColumnUndo());
  EXPECT_FLOAT_EQ(f.list->Columns()[0].width, 130);

  Fixture s(10);
  s.list->SetColumns({Column(L"a", 1, true), Column(L"b", 50)});
  s.list->Arrange(Rect{0, 0, 400, 300});
  const float edge = 8 + s.list->ColWidths()[0];
  s.Press(Point{edge, 10});
  s.Move(Point{edge + 0.3f, 10});
  s.Release(Point{edge + 0.3f, 10});
  EXPECT_TRUE(s.list->Columns()[0].stretch);
  EXPECT_FALSE(s.list->HasColumnUndo());
}

TEST(ListViewTest, HeaderClickUnlessDraggedMoreThanSixDip) {
  struct Case {
    float dx;
    bool click;
  } cases[] = {{5, true}, {7, false}};
  for (const Case& c : cases) {
    Fixture f(10);
    std::vector<std::wstring> clicks;
    f.list->onHeaderClick = [&](const std::wstring& id) { clicks.push_back(id); };
    f.Press(Point{30, 10});
    f.Move(Point{30 + c.dx, 10});
    f.Release(Point{30 + c.dx, 10});
    EXPECT_EQ(clicks.size(), c.click ? 1u : 0u) << c.dx;
  }
}

class MotionSetting {
 public:
  explicit MotionSetting(bool on) : saved_(SystemMotionEnabled()) { SetSystemAccessibilityState(SystemHighContrast(), on); }
  ~MotionSetting() { SetSystemAccessibilityState(SystemHighContrast(), saved_); }

 private:
  bool saved_;
};

TEST(ListViewTest, WheelEasesOnTheMotionClock) {
  MotionSetting motion(true);
  Fixture f(1000);
  PointerEvent wheel;
  wheel.position = f.RowPoint(1);
  wheel.wheelY = -1;
  EXPECT_TRUE(f.list->OnPointerWheel(wheel));
  const float target = 3 * f.R();
  EXPECT_TRUE(f.list->WheelEaseRunning());
  EXPECT_TRUE(f.list->InMotion());
  EXPECT_LT(f.list->ScrollOffsetY(), target);
  f.list->AdvanceMotion(0.03);
  const float mid = f.list->ScrollOffsetY();
  EXPECT_GT(mid, 0);
  EXPECT_LT(mid, target);
  // A second notch while easing builds on the target, not the offset.
  EXPECT_TRUE(f.list->OnPointerWheel(wheel));
  for (int i = 0; i < 20; ++i) f.list->AdvanceMotion(0.05);
  EXPECT_FALSE(f.list->WheelEaseRunning());
  EXPECT_FLOAT_EQ(f.list->ScrollOffsetY(), 2 * target);

  // Shift over a list without a horizontal bar scrolls vertically.
  PointerEvent shifted = wheel;
  shifted.modifiers = kKeyModShift;
  shifted.precise = true;
  shifted.preciseY = -10;
  f.list->OnPointerWheel(shifted);
  EXPECT_FLOAT_EQ(f.list->ScrollOffsetY(), 2 * target + 10);
}

TEST(ListViewTest, WheelJumpsWhenMotionIsOff) {
  MotionSetting motion(false);
  Fixture f(1000);
  PointerEvent wheel;
  wheel.position = f.RowPoint(1);
  wheel.wheelY = -2;
  EXPECT_TRUE(f.list->OnPointerWheel(wheel));
  EXPECT_FALSE(f.list->WheelEaseRunning());
  EXPECT_FLOAT_EQ(f.list->ScrollOffsetY(), 6 * f.R());
}

TEST(ListViewTest, MiddleButtonPansOnlyWhenRowsOverflow) {
  Fixture few(3);
  EXPECT_FALSE(few.list->OnPointerDown(few.Event(few.RowPoint(1), kPointerButtonMiddle)));
  Fixture f(100);
  EXPECT_TRUE(f.list->OnPointerDown(f.Event(Point{50, 100}, kPointerButtonMiddle)));
  f.Move(Point{50, 60});
  EXPECT_FLOAT_EQ(f.list->ScrollOffsetY(), 40);
  f.list->OnPointerCancel(PointerEvent{});
  EXPECT_FLOAT_EQ(f.list->ScrollOffsetY(), 0);
}

// The list in a larger window: gestures keep the pointer, so a release
// outside the list still ends them.
TEST(ListViewTest, ReleaseOutsideTheListEndsMarqueeAndRowDrag) {
  HeadlessHost host;
  auto root = std::make_shared<Element>();
  Fixture f(5);
  f.list->anchors = Anchors{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, true, 400, 300};
  root->AddChild(f.list);
  host.SetRoot(root);
  root->Measure(Constraints{800, 800, 600, 600});
  root->Arrange(Rect{0, 0, 800, 600});
  const Rect body = f.list->RowViewport();

  host.PointerDown(Point{300, body.y + 5 * f.R() + 20}, kPointerButtonLeft, kKeyModNone);
  host.PointerMove(Point{600, 500}, kKeyModNone);
  EXPECT_TRUE(f.list->MarqueeActive());
  host.PointerUp(Point{600, 500}, kPointerButtonLeft, kKeyModNone);
  EXPECT_FALSE(f.list->MarqueePressed());
  EXPECT_FALSE(f.list->HoldsPointer());

  std::vector<std::pair<int, int>> moves;
  f.list->onMoveRow = [&](int from, int to) { moves.push_back({from, to}); };
  host.PointerDown(f.RowPoint(0), kPointerButtonLeft, kKeyModNone);
  host.PointerMove(Point{50, body.y + 3 * f.R() - 2}, kKeyModNone);
  EXPECT_EQ(f.list->DraggedRow(), 0);
  host.PointerMove(Point{600, body.y + 3 * f.R() - 2}, kKeyModNone);  // out to the right
  host.PointerUp(Point{600, body.y + 3 * f.R() - 2}, kPointerButtonLeft, kKeyModNone);
  EXPECT_EQ(f.list->DraggedRow(), -1);
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{0, 2}}));
}

TEST(ListViewTest, FlashesCapAtEightAndTheNinthReusesTheFirst) {
  MotionSetting motion(true);
  Fixture f(20);
  for (int row = 0; row < 9; ++row) f.list->FlashRow(row);
  EXPECT_EQ(f.list->FlashCount(), 8u);
  EXPECT_EQ(f.list->FlashRowAt(0), 8);
  for (int i = 0; i < 20; ++i) f.list->AdvanceMotion(0.05);
  EXPECT_EQ(f.list->FlashCount(), 0u);
}

TEST(ListViewTest, AccessibleNameIncludesHiddenColumnsAndTreeState) {
  Fixture f(3);
  f.list->SetColumns({Column(L"name", 100), Column(L"path", 80)});
  f.list->SetColumnVisible(L"path", false);
  f.list->rowTree = [](std::size_t) {
    ListView::RowTree t;
    t.state = 2;
    return t;
  };
  EXPECT_EQ(f.list->AccessibleRowName(1), L"name 1, path 1, Expanded");
  EXPECT_FALSE(f.list->SetColumnVisible(L"name", false));  // the last visible one
}

}  // namespace
}  // namespace zo::ui

namespace zo::ui {
namespace {

TEST(ListViewAutoSizeTest, DoubleClickOnABoundarySizesTheColumnFromAtMost768Samples) {
  Fixture f(100'000);
  int changes = 0;
  f.list->onColumnsChanged = [&] { ++changes; };
  std::size_t calls = 0;
  f.list->cellText = [&](std::size_t row, const std::wstring&) {
    ++calls;
    return row == 99'999 ? std::wstring(60, L'W') : std::wstring(L"x");
  };
  PointerEvent e = f.Event(Point{8 + 100, 10});
  e.clickCount = 2;
  f.list->OnPointerDown(e);  // the first press starts a resize
  EXPECT_TRUE(f.list->OnDoubleClick(e));
  EXPECT_EQ(f.list->ResizingColumn(), -1);
  EXPECT_LE(calls, 768u);
  EXPECT_EQ(changes, 1);
  EXPECT_GT(f.list->Columns()[0].width, 100);  // the last row was sampled
  EXPECT_TRUE(f.list->HasColumnUndo());
}

}  // namespace
}  // namespace zo::ui
