#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "zo/ui/text_input_client.h"

namespace zo::ui {
namespace {

constexpr std::size_t kNpos = std::numeric_limits<std::size_t>::max();

// A client whose text, selection and composition the test sets directly.
class ScriptedClient final : public TextInputClient {
 public:
  void SetComposition(std::wstring, std::size_t, std::size_t, std::size_t, std::size_t) override {}
  void CommitText(std::wstring) override {}
  void ClearComposition() override {}
  bool HasComposition() const override { return composition.first != kNpos; }
  void ReplaceTextInputRange(std::size_t, std::size_t, std::wstring) override {}
  std::wstring TextForTextInput() const override { return text; }
  Range TextInputSelectionRange() const override { return selection; }
  void SetTextInputSelectionRange(std::size_t anchor, std::size_t caret) override {
    selection = {anchor, caret};
  }
  Range CompositionRange() const override { return composition; }
  Range CompositionReplacementRange() const override { return replaced; }
  Rect TextInputCaretRect() const override { return {}; }
  std::size_t TextInputIndexFromX(float) const override { return 0; }
  Rect TextInputRectForIndex(std::size_t) const override { return {}; }
  std::size_t TextInputIndexFromPoint(Point) const override { return 0; }
  std::vector<Rect> TextInputRectsForRange(std::size_t, std::size_t) const override { return {}; }

  std::wstring text;
  Range selection{0, 0};
  Range composition{kNpos, 0};
  Range replaced{0, 0};
};

// Overrides the endpoints: a selection made backwards.
class BackwardSelection final : public TextInputClient {
 public:
  void SetComposition(std::wstring, std::size_t, std::size_t, std::size_t, std::size_t) override {}
  void CommitText(std::wstring) override {}
  void ClearComposition() override {}
  bool HasComposition() const override { return false; }
  void ReplaceTextInputRange(std::size_t, std::size_t, std::wstring) override {}
  std::wstring TextForTextInput() const override { return L"one\ntwo\nthree"; }
  Range TextInputSelectionRange() const override { return {2, 9}; }
  Range TextInputSelectionEndpoints() const override { return {9, 2}; }
  void SetTextInputSelectionRange(std::size_t, std::size_t) override {}
  Range CompositionRange() const override { return {kNpos, 0}; }
  Range CompositionReplacementRange() const override { return {0, 0}; }
  Rect TextInputCaretRect() const override { return {}; }
  std::size_t TextInputIndexFromX(float) const override { return 0; }
  Rect TextInputRectForIndex(std::size_t) const override { return {}; }
  std::size_t TextInputIndexFromPoint(Point) const override { return 0; }
  std::vector<Rect> TextInputRectsForRange(std::size_t, std::size_t) const override { return {}; }
};

TEST(TextInputClientTest, LineBoundariesFromTheActiveEnd) {
  ScriptedClient c;
  struct Case {
    const wchar_t* text;
    std::size_t caret;
    std::size_t backward;
    std::size_t forward;
  };
  const Case cases[] = {
      {L"ab\ncd", 2, 0, 2},                            // just before the line feed: forward stays
      {L"ab\ncd", 3, 3, 5},                            // just after it: backward stays
      {L"ab\ncd", 0, 0, 2},    {L"ab\ncd", 99, 3, 5},  // clamped to the text
      {L"hello", 2, 0, 5},                             // no line breaks
      {L"a\rb\r\nc", 1, 0, 1}, {L"a\rb\r\nc", 3, 2, 3}, {L"a\rb\r\nc", 5, 5, 6}, {L"", 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.caret);
    c.text = k.text;
    c.selection = {0, k.caret};
    EXPECT_EQ(c.TextInputLineBoundary(false), k.backward);
    EXPECT_EQ(c.TextInputLineBoundary(true), k.forward);
  }
  // The active end, not the selection's end, decides.
  BackwardSelection b;
  EXPECT_EQ(b.TextInputLineBoundary(false), 0u);
  EXPECT_EQ(b.TextInputLineBoundary(true), 3u);
}

TEST(TextInputClientTest, ReplacementWithoutCompositionIsOnlyClamped) {
  ScriptedClient c;
  c.text = L"abcdef";
  struct Case {
    std::size_t start, length, wantStart, wantLength;
  };
  const Case cases[] = {
      {1, 2, 1, 2}, {2, 100, 2, 4}, {9, 3, 6, 0}, {kNpos, kNpos, 6, 0}, {6, 0, 6, 0},
  };
  for (const Case& k : cases) {
    const PreparedTextInputReplacement r = c.PrepareTextInputReplacement(k.start, k.length, L"xy");
    EXPECT_EQ(r.start, k.wantStart);
    EXPECT_EQ(r.length, k.wantLength);
    EXPECT_EQ(r.text, L"xy");
    EXPECT_EQ(r.insertOffset, 0u);
  }
}

TEST(TextInputClientTest, ReplacementWidensOverTheComposition) {
  struct Case {
    const char* name;
    const wchar_t* shown;
    TextInputClient::Range composition;
    TextInputClient::Range replaced;
    std::size_t start, length;
    std::uint64_t wantStart, wantLength;
    const wchar_t* wantText;
    std::uint64_t wantOffset;
  };
  const Case cases[] = {
      // Marked "MN" at 3 stands for an insertion at 3; replacing 4..5 by X.
      {"inside", L"abcMNf", {3, 2}, {3, 0}, 4, 1, 3, 0, L"MX", 1},
      // "cd" of "abcdef" is being recomposed as the marked "CDE".
      {"before", L"abCDEef", {2, 3}, {2, 2}, 0, 1, 0, 4, L"ZbCDE", 0},
      {"after", L"abCDEef", {2, 3}, {2, 2}, 6, 1, 2, 4, L"CDEeZ", 4},
      {"over it", L"abCDEef", {2, 3}, {2, 2}, 1, 5, 1, 4, L"Z", 0},
      {"at its end", L"abCDEef", {2, 3}, {2, 2}, 5, 0, 2, 2, L"CDEZ", 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScriptedClient c;
    c.text = k.shown;
    c.composition = k.composition;
    c.replaced = k.replaced;
    const std::wstring caller = std::string(k.name) == "inside" ? L"X" : L"Z";
    const PreparedTextInputReplacement r = c.PrepareTextInputReplacement(k.start, k.length, caller);
    EXPECT_EQ(r.start, k.wantStart);
    EXPECT_EQ(r.length, k.wantLength);
    EXPECT_EQ(r.text, k.wantText);
    EXPECT_EQ(r.insertOffset, k.wantOffset);
    EXPECT_EQ(r.text.substr(r.insertOffset, caller.size()), caller);
  }
}

TEST(TextInputClientTest, InconsistentCompositionRangesDoNotWrapAround) {
  ScriptedClient c;
  c.text = L"abcdef";
  c.composition = {5, kNpos};  // claims to reach past every index
  c.replaced = {kNpos, 7};
  PreparedTextInputReplacement r = c.PrepareTextInputReplacement(1, 1, L"X");
  EXPECT_EQ(r.start, 1u);
  EXPECT_EQ(r.text, L"Xcdef");
  EXPECT_EQ(r.insertOffset, 0u);

  c.composition = {4, 10};
  c.replaced = {0, 0};  // a committed range before the request: nothing left
  r = c.PrepareTextInputReplacement(1, 1, L"X");
  EXPECT_EQ(r.length, 0u);
  EXPECT_EQ(r.text, L"Xcdef");
}

}  // namespace
}  // namespace zo::ui
