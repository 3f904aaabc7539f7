#include "zo/ui/text_area.h"
#include "zo/ui/text_area_history.h"
#include "zo/ui/text_area_panel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zo/core/active_theme.h"
#include "zo/ui/scroll_bar.h"
#include "zo/ui/text_measure.h"

namespace zo::ui {
namespace {

using Line = TextArea::VisualLine;

// A monospaced text area whose wrap width holds `columns` characters (and a
// half, so a boundary never sits exactly on the edge), with a test clock.
struct Fixture {
  explicit Fixture(float columns = 40, bool wrap = true) : area(std::make_shared<TextArea>()) {
    area->SetMonospace(true);
    area->SetWordWrap(wrap);
    advance = MeasureUiText(L"0", area->EffectiveFontSize(), false, 1000000, kMonoFontFamily, false, false).width;
    const float chrome = 2 * GetTheme().spacingS + 2 * GetTheme().borderWidth;
    area->Arrange(Rect{0, 0, columns * advance + ScrollBar::Thickness() + chrome, 400});
    area->clockMs = [this] { return now; };
    area->onChanged = [this](const std::wstring&) { ++changes; };
  }
  void Type(const std::wstring& chars, std::int64_t stepMs) {
    for (wchar_t c : chars) {
      now += stepMs;
      area->PushUndo(true);
      area->Insert(std::wstring(1, c));
    }
  }
  std::shared_ptr<TextArea> area;
  float advance = 0;
  std::int64_t now = 1'000'000;
  int changes = 0;
};

TEST(TextAreaTest, HardLinesAndEmptyParagraphs) {
  struct Case {
    std::wstring text;
    std::vector<Line> lines;
  } cases[] = {
      {L"", {{0, 0, false}}},
      {L"ab\n", {{0, 2, false}, {3, 0, false}}},
      {L"\n\n", {{0, 0, false}, {1, 0, false}, {2, 0, false}}},
  };
  for (const Case& c : cases) {
    Fixture f(40, false);
    f.area->SetText(c.text, false);
    EXPECT_EQ(f.area->Lines(), c.lines);
  }
  Fixture empty;
  const Point p = empty.area->PointForIndex(0);
  EXPECT_EQ(p.x, empty.area->HorizontalTextOffset(0));
  EXPECT_EQ(p.y, empty.area->VerticalTextOffset());
}

TEST(TextAreaTest, SoftWrapRules) {
  struct Case {
    float columns;
    std::wstring text;
    std::vector<Line> lines;
  } cases[] = {
      // The space stays at the end of the first line.
      {6.5f, L"abcd efgh", {{0, 5, false}, {5, 4, true}}},
      // A word wider than the line is cut where it stops fitting.
      {4.5f, L"abcdefghijkl", {{0, 4, false}, {4, 4, true}, {8, 4, true}}},
      // The first character of a run is never a break position.
      {4.5f, L" abcdefg", {{0, 4, false}, {4, 4, true}}},
      {4.5f, L" ab cdef", {{0, 4, false}, {4, 4, true}}},
  };
  for (const Case& c : cases) {
    Fixture f(c.columns);
    f.area->SetText(c.text, false);
    EXPECT_EQ(f.area->Lines(), c.lines) << f.area->Text();
  }
}

TEST(TextAreaTest, IndexAtASoftWrapBelongsToTheNextLine) {
  Fixture f(6.5f);
  f.area->SetText(L"abcd efgh\nxy", false);
  const float lh = f.area->LineHeight();
  EXPECT_EQ(f.area->LineForIndex(5), 1u);
  EXPECT_FLOAT_EQ(f.area->PointForIndex(5).y, lh);
  EXPECT_FLOAT_EQ(f.area->PointForIndex(5).x, 0);
  EXPECT_EQ(f.area->LineForIndex(9), 1u);  // hard end: the line before the feed
  EXPECT_EQ(f.area->LineForIndex(12), 2u);
  EXPECT_EQ(f.area->LineForIndex(99), 2u);
  // Right of the soft-wrapped first line gives its end.
  EXPECT_EQ(f.area->IndexForPoint(Point{6 * f.advance, lh * 0.5f}), 5u);
}

TEST(TextAreaTest, ClickPicksTheNearerBoundaryAndTheLeftOneAtHalfWay) {
  Fixture f;
  f.area->SetText(L"abcdef", false);
  const float lh = f.area->LineHeight();
  EXPECT_EQ(f.area->IndexForPoint(Point{1.5f * f.advance, lh / 2}), 1u);
  EXPECT_EQ(f.area->IndexForPoint(Point{1.6f * f.advance, lh / 2}), 2u);
  EXPECT_EQ(f.area->IndexForPoint(Point{-10, lh / 2}), 0u);
  EXPECT_EQ(f.area->IndexForPoint(Point{100 * f.advance, 50 * lh}), 6u);
}

TEST(TextAreaTest, UpAndDownKeepTheirColumn) {
  Fixture f(40, false);
  f.area->SetText(L"abcdef\nab\nabcdef", false);
  f.area->MoveCaret(5, false);
  f.area->MoveCaretLine(1, false);
  EXPECT_EQ(f.area->Caret(), 9u);  // the short line's end
  EXPECT_FLOAT_EQ(f.area->PreferredX(), 5 * f.advance);
  f.area->MoveCaretLine(1, true);
  EXPECT_EQ(f.area->Caret(), 15u);  // back in column 5
  EXPECT_EQ(f.area->Anchor(), 9u);
  f.area->MoveCaretLine(1, false);  // past the last line
  EXPECT_EQ(f.area->Caret(), 16u);
  EXPECT_EQ(f.area->PreferredX(), -1);
  f.area->Insert(L"x");
  EXPECT_EQ(f.area->PreferredX(), -1);
}

TEST(TextAreaTest, TypingMergesIntoOneStepUntilAPauseOrACaretMove) {
  {
    Fixture f;
    f.area->SetText(L"start", false);
    f.area->MoveCaret(5, false);
    f.Type(L"hello", 100);
    f.area->Undo();
    EXPECT_EQ(f.area->Text(), L"start");
    f.area->Redo();
    EXPECT_EQ(f.area->Text(), L"starthello");
  }
  {
    Fixture f;
    f.Type(L"a", 100);
    f.Type(L"b", 699);  // still merged
    f.Type(L"c", 700);  // a new step
    f.area->Undo();
    EXPECT_EQ(f.area->Text(), L"ab");
    f.area->Undo();
    EXPECT_EQ(f.area->Text(), L"");
  }
  {
    Fixture f;
    f.Type(L"a", 100);
    f.area->MoveCaret(1, false);
    f.Type(L"b", 100);
    f.area->Undo();
    EXPECT_EQ(f.area->Text(), L"a");
  }
}

TEST(TextAreaTest, HistoryIsCappedAndAFreshEditClearsRedo) {
  Fixture f;
  for (int i = 0; i < 201; ++i) f.Type(L"x", 1000);
  EXPECT_EQ(f.area->UndoDepth(), TextArea::kUndoLimit);
  while (f.area->UndoDepth() > 0) f.area->Undo();
  EXPECT_EQ(f.area->Text(), L"x");  // the oldest step is gone
  EXPECT_GT(f.area->RedoDepth(), 0u);
  f.Type(L"y", 1000);
  EXPECT_EQ(f.area->RedoDepth(), 0u);
}

TEST(TextAreaTest, HistoryOfAMillionCharactersCostsAboutOneCopy) {
  std::wstring text(1'000'000, L'a');
  TextUndoStack stack;
  constexpr std::size_t kSteps = 10;
  for (std::size_t i = 0; i < kSteps; ++i) {
    stack.Push({text, i, i});
    text[500'000 + i] = L'z';
  }
  // Whole copies would hold 10,000,000 characters (40 MB), 200 of them 800 MB.
  EXPECT_LT(stack.Characters(), 1'000'100u);
  for (std::size_t i = kSteps; i-- > 0;) {
    const TextUndoStack::State state = stack.Pop();
    text[500'000 + i] = L'a';
    ASSERT_EQ(state.text, text) << i;
    EXPECT_EQ(state.caret, i);
  }
  EXPECT_TRUE(stack.Empty());
}

TEST(TextAreaTest, UndoAndRedoOfALongTextStayBoundedAndExact) {
  Fixture f(40, false);
  std::wstring text;
  for (int i = 0; i < 250; ++i) text += std::wstring(79, L'a' + static_cast<wchar_t>(i % 26)) + L"\n";
  f.area->SetText(text, false);
  f.area->MoveCaret(10'000, false);
  for (int i = 0; i < 60; ++i) f.Type(L"z", 1000);
  EXPECT_EQ(f.area->UndoDepth(), 60u);
  EXPECT_LT(f.area->HistoryCharacters(), text.size() + 1000);
  for (int i = 0; i < 10; ++i) f.area->Undo();
  EXPECT_EQ(f.area->Text().substr(10'000, 50), std::wstring(50, L'z'));
  EXPECT_LT(f.area->HistoryCharacters(), 2 * text.size() + 1000);
  while (f.area->UndoDepth() > 0) f.area->Undo();
  EXPECT_EQ(f.area->Text(), text);
  const std::vector<Line> afterUndo = f.area->Lines();
  Fixture fresh(40, false);
  fresh.area->SetText(text, false);
  EXPECT_EQ(afterUndo, fresh.area->Lines());
}

TEST(TextAreaTest, EditsRelayOutOnlyTheirParagraphAndMatchAFullLayout) {
  Fixture f(12);
  f.area->SetText(L"first line of text\nsecond paragraph that wraps twice over\n\nlast", false);
  f.area->EnsureLayout();
  struct Edit {
    std::size_t from, to;
    std::wstring chars;
  } edits[] = {
      {25, 25, L"X"}, {0, 0, L"new "}, {19, 30, L""}, {5, 5, L"\n"}, {10, 22, L"joined "}, {0, 200, L"all"},
  };
  for (const Edit& e : edits) {
    const std::size_t to = std::min(e.to, f.area->Text().size());
    f.area->SetSelection(e.from, to);
    f.area->Insert(e.chars);
    const std::vector<Line> incremental = f.area->Lines();
    Fixture fresh(12);
    fresh.area->SetText(f.area->Text(), false);
    EXPECT_EQ(incremental, fresh.area->Lines()) << f.area->Text();
  }
  // An edit made just before the width changes is covered by the whole
  // layout and never applied a second time.
  const float narrower = f.area->bounds.width - 3 * f.advance;
  f.area->MoveCaret(3, false);
  f.area->bounds.width = narrower;
  f.area->Insert(L"wide words here");
  f.area->EnsureLayout();
  const std::vector<Line> once = f.area->Lines();
  EXPECT_EQ(f.area->Lines(), once);
  Fixture fresh(9);
  fresh.area->SetText(f.area->Text(), false);
  EXPECT_EQ(once, fresh.area->Lines());

  f.area->SetText(std::wstring(100, L'p') + L"\nq\n" + std::wstring(100, L'r'), false);
  f.area->EnsureLayout();
  f.area->MoveCaret(103, false);
  f.area->Insert(L"s");
  f.area->EnsureLayout();
  EXPECT_EQ(f.area->LastLayoutParagraphs(), 1u);
}

TEST(TextAreaTest, SettersHoldTheirValuesAndSetTextOnlyActsOnChange) {
  Fixture f;
  f.area->SetText(L"hello", false);
  f.area->MoveCaret(5, false);
  f.Type(L"!", 100);
  f.changes = 0;
  f.area->SetText(L"hello!", true);
  EXPECT_EQ(f.changes, 0);
  EXPECT_EQ(f.area->UndoDepth(), 1u);
  f.area->SetText(L"hi", true);
  EXPECT_EQ(f.changes, 1);
  EXPECT_EQ(f.area->Caret(), 2u);
  EXPECT_EQ(f.area->UndoDepth(), 0u);
  f.area->SetFontSize(0.5f);
  EXPECT_EQ(f.area->EffectiveFontSize(), 1);
  f.area->SetLineHeight(-3);
  EXPECT_EQ(f.area->LineHeightOverride(), 0);
}

TEST(TextAreaTest, WordsAreUnicodeLettersAndDigitsNotTheCLocale) {
  Fixture f;
  f.area->SetText(L"na\u00EFve caf\u00E9_2 \u0434\u043E\u043C", false);
  EXPECT_EQ(f.area->WordEnd(0), 5u);
  EXPECT_EQ(f.area->WordStart(9), 6u);
  EXPECT_EQ(f.area->WordEnd(6), 12u);
  EXPECT_EQ(f.area->WordEnd(12), 16u);
}

TEST(TextAreaTest, ShortAreaCentresItsOneLine) {
  Fixture f;
  const float lh = f.area->LineHeight();
  f.area->Arrange(Rect{0, 0, 200, lh * 0.5f});
  const Rect view = f.area->TextViewRect();
  EXPECT_FLOAT_EQ(view.height, lh);
  EXPECT_FLOAT_EQ(view.y, (lh * 0.5f - lh) * 0.5f);
}

}  // namespace
}  // namespace zo::ui

namespace zo::ui {
namespace {

TEST(TextAreaPanelTest, IsAPaddedClippedVerticalCard) {
  Panel panel;
  EXPECT_EQ(panel.GetOrientation(), Orientation::Vertical);
  EXPECT_TRUE(panel.clipChildren);
  EXPECT_EQ(panel.style.borderRole, &Theme::border);
  EXPECT_EQ(panel.ResolvedPadding().left, GetTheme().spacingS);
  EXPECT_EQ(panel.ResolvedPadding().top, GetTheme().spacingS);
}

}  // namespace
}  // namespace zo::ui
