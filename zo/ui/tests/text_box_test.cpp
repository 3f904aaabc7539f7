// The text box's model: editing keys, characters, undo coalescing on an
// injected clock, the clipboard (through a scripted backend), input-method
// compositions, focus loss and the edit context menu.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zo/platform/clipboard.h"
#include "zo/ui/element.h"
#include "zo/ui/headless_host.h"
#include "zo/ui/text_box.h"

namespace zo::ui {
namespace {

constexpr std::size_t npos = static_cast<std::size_t>(-1);

class ScriptedClipboard final : public platform::ClipboardBackend {
 public:
  std::optional<std::wstring> ReadText() override {
    ++reads;
    return contents;
  }
  void WriteText(std::wstring_view text) override { contents = std::wstring(text); }
  bool IsSystemClipboard() const override { return true; }
  std::optional<std::wstring> contents;
  int reads = 0;
};

class TextBoxTest : public ::testing::Test {
 protected:
  TextBoxTest() {
    previous_ = platform::SetClipboardBackend(&clipboard);
    box->clock = [this] { return now; };
    box->onChanged = [this](const std::wstring& t) { changes.push_back(t); };
    box->bounds = Rect{0, 0, 300, 32};
    root->bounds = Rect{0, 0, 400, 100};
    root->AddChild(box);
    host.SetRoot(root);
  }
  ~TextBoxTest() override { platform::SetClipboardBackend(previous_); }

  void Type(const std::wstring& s, std::uint64_t gapMs = 100) {
    for (wchar_t c : s) {
      now += gapMs;
      box->OnChar(KeyEvent{0, c});
    }
  }
  bool Key(int key, KeyMod mods = kKeyModNone) { return box->OnKeyDown(KeyEvent{key, 0, mods}); }
  static constexpr KeyMod kCmd = kKeyModPrimary;

  ScriptedClipboard clipboard;
  std::shared_ptr<Element> root = std::make_shared<Element>();
  std::shared_ptr<TextBox> box = std::make_shared<TextBox>();
  HeadlessHost host;
  std::uint64_t now = 10000;
  std::vector<std::wstring> changes;

 private:
  platform::ClipboardBackend* previous_ = nullptr;
};

TEST_F(TextBoxTest, TypingCoalescesIntoOneUndoStepUntilAPause) {
  Type(L"abc");
  EXPECT_EQ(box->text, L"abc");
  EXPECT_EQ(box->undoStack.size(), 1u);
  EXPECT_TRUE(Key(90, kCmd));
  EXPECT_EQ(box->text, L"");

  box->SetText(L"");
  Type(L"ab");
  now += 800;
  Type(L"c", 0);
  EXPECT_TRUE(Key(90, kCmd));
  EXPECT_EQ(box->text, L"ab");
  EXPECT_EQ(box->caret, 2u);

  // A caret move ends the step even without a pause.
  box->SetText(L"");
  Type(L"xy");
  Key(37);
  Type(L"z");
  Key(90, kCmd);
  EXPECT_EQ(box->text, L"xy");
}

TEST_F(TextBoxTest, HistoryKeepsTwoHundredStepsAndRedoEndsAtTheNextEdit) {
  for (int i = 0; i < 201; ++i) Type(L"a", 1000);
  int undone = 0;
  while (box->Undo()) ++undone;
  EXPECT_EQ(undone, 200);
  EXPECT_EQ(box->text, L"a");

  box->SetText(L"");
  EXPECT_TRUE(box->redoStack.empty());
  Type(L"one", 10);
  now += 1000;
  Type(L" two", 10);
  Key(90, kCmd);
  EXPECT_EQ(box->text, L"one");
  EXPECT_TRUE(Key(90, kCmd | kKeyModShift));
  EXPECT_EQ(box->text, L"one two");
  Key(90, kCmd);
  EXPECT_TRUE(Key(89, kCmd));
  EXPECT_EQ(box->text, L"one two");
  Key(90, kCmd);
  Type(L"!", 1000);
  EXPECT_TRUE(box->redoStack.empty());
  EXPECT_FALSE(box->Redo());
}

TEST_F(TextBoxTest, EmptyHistoryFallsBackToTheOwnersUndo) {
  EXPECT_TRUE(Key(90, kCmd));  // handled, nothing to do
  int fallbacks = 0;
  box->undoFallback = [&] {
    ++fallbacks;
    return true;
  };
  EXPECT_TRUE(Key(90, kCmd));
  EXPECT_EQ(fallbacks, 1);
  Type(L"a");
  Key(90, kCmd);
  EXPECT_EQ(fallbacks, 1);  // the box's own step came first
}

TEST_F(TextBoxTest, PasteRemovesLineBreaksAndControlCharacters) {
  struct Case {
    std::wstring clipboard;
    std::wstring expected;
  };
  const std::vector<Case> cases = {
      {L"first line\r\nsecond line", L"first linesecond line"},
      {L"a\tb\x1B[31mc\x7F", L"ab[31mc"},
      {L"safe\x202Etxt.exe", L"safetxt.exe"},  // a right-to-left override would disguise the name
      {L"\x2066x\x2069\x200F\x061C", L"x"},
      {L"\r\n", L""},
  };
  for (const Case& c : cases) {
    box->SetText(L"[]");
    box->SetTextInputSelectionRange(1, 1);
    clipboard.contents = c.clipboard;
    EXPECT_TRUE(box->PasteFromClipboard());
    EXPECT_EQ(box->text, L"[" + c.expected + L"]");
    EXPECT_EQ(box->caret, 1 + c.expected.size());
    EXPECT_EQ(box->undoStack.size(), 1u);
  }
  // Typing drops the same characters.
  box->SetText(L"");
  for (wchar_t c : {wchar_t(0x202E), wchar_t(0x09), wchar_t(0x7F), wchar_t(0x200E), L'k'}) {
    EXPECT_TRUE(box->OnChar(KeyEvent{0, c}));
  }
  EXPECT_EQ(box->text, L"k");

  clipboard.contents.reset();
  const std::uint64_t count = box->changeCount;
  EXPECT_FALSE(box->PasteFromClipboard());
  EXPECT_FALSE(Key(86, kCmd) && box->changeCount != count);
  EXPECT_EQ(box->changeCount, count);
}

TEST_F(TextBoxTest, CopyCutAndPasteKeys) {
  box->SetText(L"hello world");
  box->SetTextInputSelectionRange(0, 5);
  EXPECT_TRUE(Key(67, kCmd));
  EXPECT_EQ(clipboard.contents, std::optional<std::wstring>(L"hello"));
  box->SetTextInputSelectionRange(5, 11);
  EXPECT_TRUE(Key(88, kCmd));
  EXPECT_EQ(box->text, L"hello");
  EXPECT_EQ(clipboard.contents, std::optional<std::wstring>(L" world"));
  Key(36);
  EXPECT_TRUE(Key(86, kCmd));
  EXPECT_EQ(box->text, L" worldhello");
  EXPECT_EQ(box->caret, 6u);
}

TEST_F(TextBoxTest, DeletionKeysRespectCharactersWordsAndSelections) {
  box->SetText(std::wstring(L"ab") + wchar_t(0xD83D) + wchar_t(0xDE00));
  EXPECT_TRUE(Key(8));
  EXPECT_EQ(box->text, L"ab");

  box->SetText(L"one two three");
  EXPECT_TRUE(Key(8, kCmd));
  EXPECT_EQ(box->text, L"one two ");
  Key(36);
  EXPECT_TRUE(Key(46, kCmd));
  EXPECT_EQ(box->text, L"two ");
  EXPECT_TRUE(Key(46));
  EXPECT_EQ(box->text, L"wo ");
  Key(35);
  EXPECT_TRUE(Key(46));  // at the end: handled, nothing removed
  EXPECT_EQ(box->text, L"wo ");
  Key(36);
  EXPECT_TRUE(Key(8));
  EXPECT_EQ(box->text, L"wo ");

  box->SetText(L"abcdef");
  box->SetTextInputSelectionRange(1, 4);
  EXPECT_TRUE(Key(46));
  EXPECT_EQ(box->text, L"aef");
  EXPECT_EQ(box->caret, 1u);
}

TEST_F(TextBoxTest, CaretKeysMoveAndExtend) {
  box->SetText(L"alpha beta");
  Key(37, kCmd);
  EXPECT_EQ(box->caret, 6u);
  Key(37, kCmd | kKeyModShift);
  EXPECT_EQ(box->caret, 0u);
  EXPECT_EQ(box->anchor, 6u);
  Key(39);  // collapses to the selection's end
  EXPECT_EQ(box->caret, 6u);
  EXPECT_EQ(box->anchor, 6u);
  Key(39, kKeyModShift);
  Key(39, kKeyModShift);
  Key(37);
  EXPECT_EQ(box->caret, 6u);
  Key(39, kCmd);
  EXPECT_EQ(box->caret, 10u);
  Key(36, kKeyModShift);
  EXPECT_EQ(box->SelectionRange(), (std::pair<std::size_t, std::size_t>{0, 10}));
  EXPECT_FALSE(Key(38));  // Up is not the box's
  EXPECT_FALSE(Key(9));
}

TEST_F(TextBoxTest, ReadOnlyBoxSelectsAndCopiesOnly) {
  box->SetText(L"fixed");
  box->SetReadOnly(true);
  int submits = 0;
  box->onSubmit = [&] { ++submits; };
  EXPECT_TRUE(Key(65, kCmd));
  EXPECT_TRUE(Key(67, kCmd));
  EXPECT_EQ(clipboard.contents, std::optional<std::wstring>(L"fixed"));
  clipboard.contents = L"new";
  EXPECT_TRUE(Key(88, kCmd));
  EXPECT_FALSE(Key(86, kCmd));
  EXPECT_EQ(box->text, L"fixed");
  EXPECT_FALSE(Key(13));
  EXPECT_EQ(submits, 0);
  EXPECT_FALSE(box->OnChar(KeyEvent{0, L'x'}));
  EXPECT_FALSE(box->WantsTextInput());
  EXPECT_TRUE(Key(37));  // collapses the selection to its start
  EXPECT_EQ(box->caret, 0u);
  EXPECT_TRUE(Key(39));
  EXPECT_EQ(box->caret, 1u);
  EXPECT_FALSE(Key(8));
  EXPECT_EQ(box->text, L"fixed");
}

TEST_F(TextBoxTest, EnterSubmitsAndEscapeAsksTheOwner) {
  int submits = 0;
  box->onSubmit = [&] { ++submits; };
  EXPECT_TRUE(Key(13));
  EXPECT_EQ(submits, 1);
  EXPECT_FALSE(Key(27));
  box->onEscape = [] { return true; };
  EXPECT_TRUE(Key(27));
  root->SetEnabled(false);
  EXPECT_FALSE(Key(13));
  EXPECT_FALSE(box->OnChar(KeyEvent{0, L'a'}));
  EXPECT_EQ(submits, 1);
}

TEST_F(TextBoxTest, CompositionReplacesTheSelectionWhenCommitted) {
  box->SetText(L"abcd");
  box->SetTextInputSelectionRange(1, 3);
  box->SetComposition(L"ka", 2, 0, npos, 0);
  EXPECT_EQ(box->text, L"abcd");  // not yet changed
  EXPECT_EQ(box->DisplayText(), L"akad");
  EXPECT_EQ(box->CompositionRange(), (TextInputClient::Range{1, 2}));
  EXPECT_EQ(box->CompositionReplacementRange(), (TextInputClient::Range{1, 2}));
  EXPECT_EQ(box->TextInputSelectionRange(), (TextInputClient::Range{3, 3}));
  box->SetComposition(L"kax", 9, 9, npos, 0);  // the range stays; selection clamped
  EXPECT_EQ(box->compositionSelectionStart, 3u);
  EXPECT_EQ(box->compositionSelectionLength, 0u);
  box->SetText(L"abcd");
  box->SetTextInputSelectionRange(1, 3);
  box->SetComposition(L"ka", 2, 0, npos, 0);
  now += 10;
  box->CommitText(L"x");
  EXPECT_EQ(box->text, L"axd");
  EXPECT_EQ(box->caret, 2u);
  EXPECT_FALSE(box->HasComposition());
  EXPECT_EQ(box->CompositionRange().first, npos);
  EXPECT_EQ(box->undoStack.size(), 1u);
  now += 10;
  box->CommitText(L"y");  // without a composition: coalesces
  EXPECT_EQ(box->undoStack.size(), 1u);
  EXPECT_EQ(box->text, L"axyd");
}

TEST_F(TextBoxTest, InputMethodRangesAreClampedToTheText) {
  box->SetText(L"abc");
  box->SetComposition(L"zz", 0, 0, 10, 10);
  EXPECT_EQ(box->CompositionReplacementRange(), (TextInputClient::Range{3, 0}));
  box->ReplaceTextInputRange(1, 99, L"Q");
  EXPECT_EQ(box->text, L"aQ");
  EXPECT_FALSE(box->HasComposition());
  EXPECT_EQ(box->caret, 2u);
  box->SetTextInputSelectionRange(50, 1);
  EXPECT_EQ(box->TextInputSelectionEndpoints(), (TextInputClient::Range{2, 1}));
  box->SetReadOnly(true);
  box->ReplaceTextInputRange(0, 1, L"no");
  EXPECT_EQ(box->text, L"aQ");
}

TEST_F(TextBoxTest, LosingFocusCommitsTheComposition) {
  int lost = 0;
  box->onFocusLost = [&] { ++lost; };
  host.SetFocus(box.get());
  ASSERT_TRUE(box->focused);
  box->SetText(L"ab");
  box->SetComposition(L"日本", 0, 2, npos, 0);
  host.SetFocus(nullptr);
  EXPECT_EQ(box->text, L"ab日本");
  EXPECT_FALSE(box->HasComposition());
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(changes.back(), L"ab日本");
}

TEST_F(TextBoxTest, SetTextResetsHistoryAndNotifiesOnlyChanges) {
  Type(L"ab");
  changes.clear();
  box->SetText(L"ab");
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(box->undoStack.empty());
  box->SetText(L"xyz");
  EXPECT_EQ(changes, std::vector<std::wstring>{L"xyz"});
  EXPECT_EQ(box->caret, 3u);
  EXPECT_EQ(box->anchor, 3u);
}

TEST_F(TextBoxTest, ContextMenuMovesTheCaretOutsideTheSelectionAndSetsEnableStates) {
  box->SetText(L"hello world");
  box->SetTextInputSelectionRange(0, 5);
  clipboard.contents = L"paste me";
  const float end = box->TextInputRectForIndex(11).x;
  ASSERT_TRUE(host.ContextMenu(Point{end + 20, 16}));
  EXPECT_TRUE(box->focused);
  EXPECT_EQ(box->caret, 11u);
  EXPECT_EQ(box->anchor, 11u);
  auto enabled = [&](const wchar_t* text) {
    const MenuItem* item = host.shownMenu.Find(text);
    return item != nullptr && item->enabled;
  };
  EXPECT_FALSE(enabled(L"Copy"));
  EXPECT_FALSE(enabled(L"Cut"));
  EXPECT_TRUE(enabled(L"Paste"));
  EXPECT_TRUE(enabled(L"Select All"));
  EXPECT_FALSE(enabled(L"Undo"));
  EXPECT_EQ(host.shownMenu.items.size(), 9u);

  box->SelectAll();
  ASSERT_TRUE(host.ContextMenu(Point{box->TextInputRectForIndex(3).x, 16}));
  EXPECT_EQ(box->SelectionRange(), (std::pair<std::size_t, std::size_t>{0, 11}));  // inside: kept
  EXPECT_TRUE(enabled(L"Copy"));
  EXPECT_FALSE(enabled(L"Select All"));
  ASSERT_TRUE(host.InvokeMenuItem(L"Delete"));
  EXPECT_EQ(box->text, L"");

  // An empty own history asks the owner.
  box->canUndoFallback = [] { return false; };
  box->undoStack.clear();
  ASSERT_TRUE(host.ContextMenu(Point{10, 16}));
  EXPECT_FALSE(enabled(L"Undo"));
  box->canUndoFallback = [] { return true; };
  ASSERT_TRUE(host.ContextMenu(Point{10, 16}));
  EXPECT_TRUE(enabled(L"Undo"));
}

TEST_F(TextBoxTest, ContextMenuIsNotShownWhenTheFallbackTakesFocusAway) {
  auto other = std::make_shared<TextBox>();
  other->bounds = Rect{0, 50, 100, 30};
  root->AddChild(other);
  box->canUndoFallback = [&] {
    host.SetFocus(other.get());
    return true;
  };
  host.ContextMenu(Point{10, 16});
  EXPECT_FALSE(host.shownMenu.shown);
}

TEST_F(TextBoxTest, ReadOnlyContextMenuOffersOnlyCopyAndSelectAll) {
  box->SetText(L"fixed");
  box->SelectAll();
  box->SetReadOnly(true);
  clipboard.contents = L"x";
  ASSERT_TRUE(host.ContextMenu(Point{box->TextInputRectForIndex(2).x, 16}));
  for (const MenuItem& item : host.shownMenu.items) {
    if (item.id == 0) continue;
    EXPECT_EQ(item.enabled, item.text == L"Copy") << std::string(item.text.begin(), item.text.end());
  }
}

}  // namespace
}  // namespace zo::ui

namespace zo::ui {
namespace {

TEST(TextBoxHostTest, TypingAndEditingKeysReachTheFocusedBoxThroughTheHost) {
  auto root = std::make_shared<Element>();
  auto box = std::make_shared<TextBox>();
  root->bounds = Rect{0, 0, 300, 100};
  box->bounds = Rect{0, 0, 300, 32};
  box->clock = [] { return std::uint64_t{1000}; };
  root->AddChild(box);
  HeadlessHost host;
  host.SetRoot(root);
  host.SetFocus(box.get());
  for (wchar_t c : std::wstring(L"take 2")) host.Char(c, kKeyModNone);
  EXPECT_EQ(box->text, L"take 2");
  EXPECT_TRUE(host.KeyDown(8, kKeyModNone, false));
  EXPECT_TRUE(host.KeyDown(37, kKeyModPrimary, false));
  EXPECT_EQ(box->caret, 0u);
  EXPECT_TRUE(host.KeyDown(90, kKeyModPrimary, false));
  EXPECT_EQ(box->text, L"");
}

}  // namespace
}  // namespace zo::ui
