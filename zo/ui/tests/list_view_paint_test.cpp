#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zo/core/active_theme.h"
#include "zo/ui/chrome_painter.h"
#include "zo/ui/list_view.h"
#include "zo/ui/tests/element_test_support.h"

namespace zo::ui {
namespace {

class RecordingPainter final : public ChromePainter {
 public:
  Rect DrawPrimitive(Renderer&, ChromePrimitive primitive, const ChromeOptions& options) const override {
    drawn.push_back({primitive, options});
    return options.rect;
  }
  struct Drawn {
    ChromePrimitive primitive;
    ChromeOptions options;
  };
  // Primitives of one kind whose rectangle starts at `y`.
  int CountAt(ChromePrimitive p, float y) const {
    int n = 0;
    for (const Drawn& d : drawn) n += d.primitive == p && d.options.rect.y == y ? 1 : 0;
    return n;
  }
  mutable std::vector<Drawn> drawn;
};

class ListViewPaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gChromePainter;
    gChromePainter = &painter;
    list = std::make_shared<ListView>();
    ListColumn name;
    name.id = L"name";
    name.title = L"Name";
    name.width = 120;
    ListColumn path;
    path.id = L"path";
    path.title = L"Path";
    path.width = 100;
    path.elideStart = true;
    ListColumn hidden;
    hidden.id = L"hidden";
    hidden.width = 500;
    hidden.visible = false;
    list->SetColumns({name, path, hidden});
    list->cellText = [](std::size_t row, const std::wstring& id) {
      return id == L"path" ? L"/media/projects/holiday/clip" + std::to_wstring(row) + L".mov"
                           : L"row " + std::to_wstring(row);
    };
    list->cellTextKind = [](std::size_t, const std::wstring&) { return TextKind::Verbatim; };
    list->SetRowCount(4);
    list->Arrange(Rect{0, 0, 400, 300});
  }
  void TearDown() override { gChromePainter = saved_; }
  void Paint() {
    painter.drawn.clear();
    r = std::make_unique<testing::RecordingRenderer>();
    list->OnPaint(*r);
    EXPECT_EQ(r->clipDepth, 0);
  }
  bool Drew(const std::wstring& text) const {
    for (const std::wstring& t : r->texts) {
      if (t == text) return true;
    }
    return false;
  }

  RecordingPainter painter;
  std::unique_ptr<testing::RecordingRenderer> r;
  std::shared_ptr<ListView> list;

 private:
  const ChromePainter* saved_ = nullptr;
};

TEST_F(ListViewPaintTest, SortArrowOnlyOnTheSortColumn) {
  list->sortColumnId = L"name";
  Paint();
  EXPECT_TRUE(Drew(L"Name \u25B2"));
  EXPECT_TRUE(Drew(L"Path"));
  list->sortAscending = false;
  Paint();
  EXPECT_TRUE(Drew(L"Name \u25BC"));
  for (const std::wstring& t : r->texts) EXPECT_EQ(t.find(L"hidden"), std::wstring::npos);
}

TEST_F(ListViewPaintTest, LongPathsLoseTheirBeginning) {
  Paint();
  // The path cell is 100 - 8 = 92 wide: "..." and 12 characters of 6.
  EXPECT_TRUE(Drew(L"...ay/clip1.mov"));
  EXPECT_TRUE(Drew(L"row 1"));
}

TEST_F(ListViewPaintTest, StripesOnlyWhereTheClientGivesNoColour) {
  list->rowBackground = [](std::size_t row) { return row == 1 ? Color{1, 0, 0, 1} : Color{}; };
  Paint();
  const float y1 = list->RowRect(1).y;
  const float y3 = list->RowRect(3).y;
  int tinted = 0;
  int striped = 0;
  for (const auto& d : painter.drawn) {
    if (d.primitive != ChromePrimitive::Panel) continue;
    if (d.options.rect.y == y1 && d.options.fill.r == 1) ++tinted;
    if (d.options.rect.y == y3 && d.options.fill.a == 0.35f) ++striped;
  }
  EXPECT_EQ(tinted, 1);
  EXPECT_EQ(striped, 1);
  EXPECT_EQ(painter.CountAt(ChromePrimitive::Panel, list->RowRect(2).y), 0);
}

TEST_F(ListViewPaintTest, TransparentSelectionColourPaintsNoRowFaceAtAll) {
  const Theme saved = BaseTheme();
  Theme clear = saved;
  clear.selectionBackground.a = 0;
  SetBaseTheme(clear);
  list->SelectSingle(2, false, 0);
  list->SetHoveredRow(2);
  Paint();
  SetBaseTheme(saved);
  const float y = list->RowRect(2).y;
  EXPECT_EQ(painter.CountAt(ChromePrimitive::TextSelection, y), 0);
  EXPECT_EQ(painter.CountAt(ChromePrimitive::Panel, y), 0);
}

TEST_F(ListViewPaintTest, SpanningTreeRowDrawsOneTextAcrossAllColumns) {
  list->rowTree = [](std::size_t row) {
    ListView::RowTree t;
    t.spanColumns = row == 0;
    t.state = row == 0 ? 2 : 0;
    return t;
  };
  Paint();
  int pathTexts = 0;
  for (const std::wstring& t : r->texts) pathTexts += t.find(L"clip0") != std::wstring::npos ? 1 : 0;
  EXPECT_EQ(pathTexts, 0);
  EXPECT_TRUE(Drew(L"row 0"));
  EXPECT_EQ(painter.CountAt(ChromePrimitive::Disclosure, list->RowRect(0).y + 5), 1);
}

}  // namespace
}  // namespace zo::ui
