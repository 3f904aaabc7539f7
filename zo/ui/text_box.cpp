// The text box's model: text, selection, composition, undo history, the
// editing operations, the clipboard and the text-input client operations.

#include "zo/ui/text_box.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <utility>

#include "zo/core/active_theme.h"
#include "zo/platform/clipboard.h"

namespace zo::ui {
namespace {

constexpr std::uint64_t kCoalesceMs = 700;
constexpr std::size_t kUndoLimit = 200;
constexpr std::size_t kNoPosition = std::numeric_limits<std::size_t>::max();

bool IsBidiControl(wchar_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

bool IsInsertableCharacter(wchar_t c) { return c >= 0x20 && c != 0x7F && !IsBidiControl(c); }

std::wstring FilterTypedText(std::wstring_view value) {
  std::wstring out;
  out.reserve(value.size());
  for (wchar_t c : value) {
    if (IsInsertableCharacter(c)) out.push_back(c);
  }
  return out;
}

TextBox::TextBox() {
  style.backgroundRole = &Theme::deepBackground;  // the input background
  style.borderWidthRole = &Theme::borderWidth;    // a hairline
  style.cornerRadiusRole = &Theme::largeCornerRadius;
  style.paddingRoles = {&Theme::spacingS, &Theme::spacingXXS, &Theme::spacingXS, &Theme::spacingXXS};
  focusable = true;
  pressed = true;
  Invalidate(kDirtyMeasure);
}

TextBox::~TextBox() = default;

std::uint64_t TextBox::NowMs() const {
  if (clock) return clock();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

void TextBox::Repaint() { Invalidate(kDirtyPaint); }

void TextBox::Notify() {
  ++changeCount;
  ellipsis = MiddleEllipsis{};
  Repaint();
  if (onChanged) {
    // The callback may drop the owner's last reference to the box.
    const std::shared_ptr<Element> keep = weak_from_this().lock();
    onChanged(text);
  }
}

bool TextBox::AcceptsInput(bool editing) const {
  for (const Element* e = this; e != nullptr; e = e->parent) {
    if (!e->enabled) return false;
  }
  return !(editing && readOnly);
}

// --- Setters and queries ----------------------------------------------------------

void TextBox::SetText(std::wstring value) {
  composition.clear();
  undoStack.clear();
  redoStack.clear();
  lastUndoPushMs = 0;
  if (value != text) {
    text = std::move(value);
    caret = anchor = text.size();
    Notify();
    return;
  }
  Repaint();
}

void TextBox::NotifyChanged() { Notify(); }

void TextBox::SetReadOnly(bool on) {
  if (on == readOnly) return;
  readOnly = on;
  if (on) ClearComposition();
  clearHovered = false;
  clearPressActive = false;
  clearPressedInside = false;
  Repaint();
}

void TextBox::SetTextAlignment(TextAlignment alignment) {
  if (alignment == textAlignment) return;
  textAlignment = alignment;
  scrollOffset = 0;
  Repaint();
}

void TextBox::SetBorderDecorator(TextBoxBorderDecorator decorator) {
  if (decorator == borderDecorator) return;
  borderDecorator = decorator;
  Repaint();
}

void TextBox::SelectAll() {
  anchor = 0;
  caret = text.size();
  lastUndoPushMs = 0;
  Repaint();
}

std::pair<std::size_t, std::size_t> TextBox::SelectionRange() const {
  return {std::min(anchor, caret), std::max(anchor, caret)};
}

std::wstring TextBox::DisplayText() const {
  if (composition.empty()) return text;
  const std::size_t start = std::min(compositionReplaceStart, text.size());
  const std::size_t end = std::max(start, std::min(compositionReplaceEnd, text.size()));
  std::wstring shown = text.substr(0, start);
  shown += composition;
  shown.append(text, end, std::wstring::npos);
  return shown;
}

// --- Editing ------------------------------------------------------------------------

void TextBox::PushUndo(bool coalesce) {
  const std::uint64_t now = NowMs();
  const bool merge = coalesce && !undoStack.empty() && now - lastUndoPushMs < kCoalesceMs;
  if (!merge) {
    undoStack.push_back(TextBoxUndoEntry{text, caret, anchor});
    if (undoStack.size() > kUndoLimit) undoStack.erase(undoStack.begin());
    redoStack.clear();
  }
  lastUndoPushMs = now;
}

void TextBox::Erase(std::size_t from, std::size_t to) {
  from = std::min(from, text.size());
  to = std::clamp(to, from, text.size());
  text.erase(from, to - from);
  caret = anchor = from;
}

bool TextBox::DeleteSelection() {
  const auto [start, end] = SelectionRange();
  if (start == end) return false;
  Erase(start, end);
  return true;
}

bool TextBox::DeleteSelectionAndNotify() {
  const auto [start, end] = SelectionRange();
  if (readOnly || start == end) return false;
  PushUndo(false);
  DeleteSelection();
  Notify();
  return true;
}

bool TextBox::Undo() {
  if (undoStack.empty()) return false;
  ClearComposition();
  redoStack.push_back(TextBoxUndoEntry{text, caret, anchor});
  TextBoxUndoEntry entry = std::move(undoStack.back());
  undoStack.pop_back();
  text = std::move(entry.text);
  caret = std::min(entry.caret, text.size());
  anchor = std::min(entry.anchor, text.size());
  lastUndoPushMs = 0;
  Notify();
  return true;
}

bool TextBox::Redo() {
  if (redoStack.empty()) return false;
  ClearComposition();
  undoStack.push_back(TextBoxUndoEntry{text, caret, anchor});
  TextBoxUndoEntry entry = std::move(redoStack.back());
  redoStack.pop_back();
  text = std::move(entry.text);
  caret = std::min(entry.caret, text.size());
  anchor = std::min(entry.anchor, text.size());
  lastUndoPushMs = 0;
  Notify();
  return true;
}

bool TextBox::PerformUndo() {
  if (Undo()) return true;
  return undoFallback ? undoFallback() : false;
}

bool TextBox::CopySelectionToClipboard() const {
  const auto [start, end] = SelectionRange();
  const std::size_t s = std::min(start, text.size());
  const std::size_t e = std::min(end, text.size());
  if (s >= e) return false;
  platform::WriteClipboardText(std::wstring_view(text).substr(s, e - s));
  return true;
}

bool TextBox::CutSelectionToClipboard() {
  if (readOnly) return false;
  if (!CopySelectionToClipboard()) return false;
  return DeleteSelectionAndNotify();
}

bool TextBox::PasteFromClipboard() {
  if (readOnly) return false;
  const std::optional<std::wstring> pasted = platform::ReadClipboardText();
  if (!pasted) return false;
  // Line breaks go with the other control characters: the box edits one
  // line, and a pasted control or bidirectional override would hide what the
  // field really holds.
  const std::wstring value = FilterTypedText(*pasted);
  PushUndo(false);
  InsertAtCaret(value);
  Notify();
  return true;
}

void TextBox::InsertAtCaret(const std::wstring& value) {
  DeleteSelection();
  const std::size_t at = std::min(caret, text.size());
  text.insert(at, value);
  caret = anchor = at + value.size();
}

// --- Text input client ---------------------------------------------------------------

bool TextBox::WantsTextInput() const { return !readOnly; }

bool TextBox::HasComposition() const { return !composition.empty(); }

std::wstring TextBox::TextForTextInput() const { return DisplayText(); }

TextInputClient::Range TextBox::TextInputSelectionRange() const {
  if (!composition.empty()) {
    const std::size_t start = compositionReplaceStart + compositionSelectionStart;
    return {start, start + compositionSelectionLength};
  }
  return SelectionRange();
}

TextInputClient::Range TextBox::TextInputSelectionEndpoints() const { return {anchor, caret}; }

void TextBox::SetTextInputSelectionRange(std::size_t anchorPosition, std::size_t caretPosition) {
  anchor = std::min(anchorPosition, text.size());
  caret = std::min(caretPosition, text.size());
  lastUndoPushMs = 0;
  Repaint();
}

TextInputClient::Range TextBox::CompositionRange() const {
  if (composition.empty()) return {kNoPosition, 0};
  return {compositionReplaceStart, composition.size()};
}

TextInputClient::Range TextBox::CompositionReplacementRange() const {
  return {compositionReplaceStart, compositionReplaceEnd - compositionReplaceStart};
}

void TextBox::SetComposition(std::wstring value, std::size_t selectionStart, std::size_t selectionLength,
                             std::size_t replaceStart, std::size_t replaceLength) {
  if (!AcceptsInput(true)) return;
  if (replaceStart == kNoPosition) {
    if (composition.empty()) {
      const auto [start, end] = SelectionRange();
      compositionReplaceStart = std::min(start, text.size());
      compositionReplaceEnd = std::min(end, text.size());
    }
  } else {
    compositionReplaceStart = std::min(replaceStart, text.size());
    compositionReplaceEnd =
        compositionReplaceStart + std::min(text.size() - compositionReplaceStart, replaceLength);
  }
  composition = std::move(value);
  compositionSelectionStart = std::min(selectionStart, composition.size());
  compositionSelectionLength = std::min(composition.size() - compositionSelectionStart, selectionLength);
  Repaint();
}

void TextBox::CommitText(std::wstring value) {
  if (!AcceptsInput(true)) return;
  CommitComposition(std::move(value));
}

void TextBox::CommitComposition(std::wstring value) {
  const bool pending = !composition.empty();
  PushUndo(!pending);
  std::size_t at;
  if (pending) {
    const std::size_t start = std::min(compositionReplaceStart, text.size());
    const std::size_t end = std::clamp(compositionReplaceEnd, start, text.size());
    text.erase(start, end - start);
    composition.clear();
    at = start;
  } else {
    DeleteSelection();
    at = std::min(caret, text.size());
  }
  text.insert(at, value);
  caret = anchor = at + value.size();
  compositionReplaceStart = compositionReplaceEnd = caret;
  compositionSelectionStart = compositionSelectionLength = 0;
  Notify();
}

void TextBox::ClearComposition() {
  if (composition.empty()) return;
  composition.clear();
  compositionReplaceStart = compositionReplaceEnd = std::min(caret, text.size());
  compositionSelectionStart = compositionSelectionLength = 0;
  Repaint();
}

void TextBox::ReplaceTextInputRange(std::size_t start, std::size_t length, std::wstring value) {
  if (!AcceptsInput(true)) return;
  const std::size_t at = std::min(start, text.size());
  PushUndo(false);
  composition.clear();
  text.replace(at, std::min(length, text.size() - at), value);
  caret = anchor = at + value.size();
  compositionReplaceStart = compositionReplaceEnd = caret;
  compositionSelectionStart = compositionSelectionLength = 0;
  Notify();
}

}  // namespace zo::ui
