// The text box's view: size, the clear button, caret placement by pointer,
// double and triple clicks, the middle ellipsis of an unfocused box,
// scrolling to keep the caret in view, cursor and tooltip.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "zo/core/active_theme.h"
#include "zo/ui/constraints.h"
#include "zo/ui/headless_host.h"
#include "zo/ui/renderer.h"
#include "zo/ui/text_box.h"

namespace zo::ui {
namespace {

class TextBoxViewTest : public ::testing::Test {
 protected:
  TextBoxViewTest() {
    box->clock = [this] { return now; };
    box->onChanged = [this](const std::wstring& t) { changes.push_back(t); };
    box->bounds = Rect{0, 0, 300, 32};
    root->bounds = Rect{0, 0, 400, 200};
    root->AddChild(box);
    other->bounds = Rect{0, 100, 100, 30};
    root->AddChild(other);
    host.SetRoot(root);
  }
  void Paint() {
    Renderer renderer;
    ASSERT_TRUE(renderer.InitializeOffscreen(400, 200, 96));
    ASSERT_TRUE(renderer.BeginDraw());
    box->OnPaintBackground(renderer);
    box->OnPaint(renderer);
    renderer.EndDraw();
  }
  float XOf(std::size_t i) const { return box->TextInputRectForIndex(i).x; }

  std::shared_ptr<Element> root = std::make_shared<Element>();
  std::shared_ptr<TextBox> box = std::make_shared<TextBox>();
  std::shared_ptr<TextBox> other = std::make_shared<TextBox>();
  HeadlessHost host;
  std::uint64_t now = 5000;
  std::vector<std::wstring> changes;
};

TEST_F(TextBoxViewTest, DefaultWidthIsUnscaledAndHeightHasAFloor) {
  const float saved = UiScale();
  for (float scale : {1.0f, 1.5f}) {
    SetUiScale(scale);
    const Size s = box->OnMeasure(Constraints{0, 1e9f, 0, 1e9f});
    EXPECT_FLOAT_EQ(s.width, 200) << scale;
    EXPECT_GE(s.height, GetTheme().textFieldHeight);
    EXPECT_GE(box->OnMinimumSize().height, GetTheme().textFieldHeight);
  }
  SetUiScale(saved);
  box->placeholder = L"Search the whole library by name, keyword or camera";
  EXPECT_GT(box->OnMeasure(Constraints{0, 1e9f, 0, 1e9f}).width, 200);
}

TEST_F(TextBoxViewTest, ClearButtonShowsOnlyForEditableTextAndEmptiesTheFieldUndoably) {
  EXPECT_EQ(box->ClearZone().width, 0);  // no text
  box->SetText(L"clip name");
  const Rect zone = box->ClearZone();
  ASSERT_GT(zone.width, 0);
  EXPECT_FLOAT_EQ(zone.x + zone.width, 300 - box->ResolvedPadding().right - 1);
  const Point inside{zone.x + zone.width / 2, zone.y + zone.height / 2};
  EXPECT_EQ(host.CursorAt(inside, kKeyModNone), kCursorPointingHand);
  EXPECT_EQ(host.CursorAt(Point{20, 16}, kKeyModNone), kCursorText);

  host.PointerDown(inside, kPointerButtonLeft, kKeyModNone);
  EXPECT_TRUE(box->clearPressActive);
  host.PointerMove(Point{150, 150}, kKeyModNone);
  EXPECT_FALSE(box->clearPressedInside);
  host.PointerUp(Point{150, 150}, kPointerButtonLeft, kKeyModNone);
  EXPECT_EQ(box->text, L"clip name");

  host.PointerDown(inside, kPointerButtonLeft, kKeyModNone);
  host.PointerUp(inside, kPointerButtonLeft, kKeyModNone);
  EXPECT_EQ(box->text, L"");
  EXPECT_EQ(changes.back(), L"");
  EXPECT_TRUE(box->Undo());
  EXPECT_EQ(box->text, L"clip name");

  for (int variant = 0; variant < 3; ++variant) {
    auto b = std::make_shared<TextBox>();
    b->bounds = Rect{0, 0, 300, 32};
    b->SetText(L"x");
    if (variant == 0) b->SetReadOnly(true);
    if (variant == 1) b->clearable = false;
    if (variant == 2) b->SetEnabled(false);
    EXPECT_EQ(b->ClearZone().width, 0) << variant;
  }
}

TEST_F(TextBoxViewTest, PressPlacesTheCaretShiftExtendsAndDragSelects) {
  box->clearable = false;
  box->SetText(L"alpha beta");
  host.Click(Point{XOf(3) + 0.4f, 16}, kKeyModNone);
  EXPECT_TRUE(box->focused);
  EXPECT_EQ(box->caret, 3u);
  EXPECT_EQ(box->anchor, 3u);
  host.Click(Point{XOf(8), 16}, kKeyModShift);
  EXPECT_EQ(box->SelectionRange(), (std::pair<std::size_t, std::size_t>{3, 8}));
  host.Drag(Point{XOf(1), 16}, Point{XOf(6), 16}, 3, kKeyModNone);
  EXPECT_EQ(box->anchor, 1u);
  EXPECT_EQ(box->caret, 6u);
  EXPECT_FALSE(box->selecting);
}

TEST_F(TextBoxViewTest, DoubleClickSelectsTheWordAndTripleClickEverything) {
  box->clearable = false;
  box->SetText(L"hello world");
  const float end = XOf(11);
  host.DoubleClick(Point{end + 30, 16}, kKeyModNone);
  EXPECT_EQ(box->SelectionRange(), (std::pair<std::size_t, std::size_t>{6, 11}));
  host.TripleClick(Point{XOf(2), 16}, kKeyModNone);
  EXPECT_EQ(box->anchor, 0u);
  EXPECT_EQ(box->caret, 11u);
}

TEST_F(TextBoxViewTest, NarrowUnfocusedBoxShowsAMiddleEllipsisThatMapsClicks) {
  const std::wstring path = L"/Volumes/Media/Projects/2024/interview-final-cut.mov";
  box->bounds = Rect{0, 0, 160, 32};
  box->overflowMode = 2;
  box->clearable = false;
  box->SetText(path);
  Paint();
  EXPECT_TRUE(box->truncated);
  const auto kept = box->ellipsis;
  ASSERT_GT(kept.suffixLength, 0u);
  EXPECT_GE(kept.prefixLength, kept.suffixLength);
  EXPECT_LE(kept.prefixLength - kept.suffixLength, 1u);
  EXPECT_LT(kept.prefixLength + kept.suffixLength, path.size());
  EXPECT_EQ(host.TooltipAt(Point{20, 16}), path);

  const Rect c = box->TextContentRect();
  const float rightHalfOfDots = c.x + kept.prefixWidth + kept.ellipsisWidth * 0.75f;
  host.PointerDown(Point{rightHalfOfDots, 16}, kPointerButtonLeft, kKeyModNone);
  host.PointerUp(Point{rightHalfOfDots, 16}, kPointerButtonLeft, kKeyModNone);
  EXPECT_TRUE(box->focused);
  EXPECT_EQ(box->caret, path.size() - kept.suffixLength);
  EXPECT_EQ(box->CaretFromMiddleEllipsisX(kept.prefixWidth + 0.1f), kept.prefixLength);
}

TEST_F(TextBoxViewTest, FocusedBoxScrollsToKeepTheCaretInView) {
  box->bounds = Rect{0, 0, 120, 32};
  box->clearable = false;
  box->SetText(L"a long value that runs well past the right edge of the field");
  host.SetFocus(box.get());
  Paint();
  const Rect c = box->TextContentRect();
  const float caretX = TextBox::PrefixWidth(box->text, box->caret);
  EXPECT_FLOAT_EQ(box->scrollOffset, caretX - c.width + 4);
  box->SetTextInputSelectionRange(2, 2);
  Paint();
  // Moved left of the view: 4 pixels before the caret.
  EXPECT_FLOAT_EQ(box->scrollOffset, std::max(TextBox::PrefixWidth(box->text, 2) - 4, 0.0f));
  box->SetTextInputSelectionRange(30, 30);
  Paint();
  const float at30 = TextBox::PrefixWidth(box->text, 30);
  EXPECT_LE(at30 - box->scrollOffset, c.width - 4 + 0.01f);
  EXPECT_GE(at30 - box->scrollOffset, 0);
}

TEST_F(TextBoxViewTest, TooltipOnlyWhenCutOffOrSet) {
  box->SetText(L"short");
  Paint();
  EXPECT_FALSE(box->truncated);
  EXPECT_TRUE(box->OnQueryTooltip(Point{}).empty());
  box->SetTooltip(L"Clip name");
  EXPECT_EQ(box->OnQueryTooltip(Point{}), L"Clip name");
  box->SetEnabled(false);
  EXPECT_EQ(box->OnQueryCursor(Point{20, 16}), kCursorArrow);
}

}  // namespace
}  // namespace zo::ui
