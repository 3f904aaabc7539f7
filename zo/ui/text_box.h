#pragma once
// The single-line text entry of the toolkit: search boxes, name fields, every
// dialog field and the editor inside the numeric, path, timecode and colour
// fields.
//
// Model. `text` holds the committed text; `caret` and `anchor` are positions
// in it (wide characters), the selection being [min, max) of the two. An input
// method's marked text (`composition`) stands in for the range
// [compositionReplaceStart, compositionReplaceEnd) of `text` and shows only in
// DisplayText() until it is committed. The box never holds a line break.
//
// Undo. Each edit records the state before it; edits less than 700 ms apart
// that coalesce (typing, character deletion) stay one step however long the
// stream lasts. Caret moves and selection changes end a step. The history
// keeps 200 steps. The clock is `clock` when set (tests), else the steady
// clock.
//
// Typed and pasted text never brings control characters in: C0 controls,
// DEL and the bidirectional formatting controls are dropped.
//
// Input reaches the box only while it and every ancestor are enabled; typing
// and the text-input operations also need it to be editable. Every change of
// the text calls `onChanged`; programmatic setters never call the other
// callbacks. UI thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "zo/core/geometry.h"
#include "zo/core/text_alignment.h"
#include "zo/ui/cursor_style.h"
#include "zo/ui/element.h"
#include "zo/ui/text_input_client.h"

namespace zo::ui {

enum class TextBoxBorderDecorator : std::int32_t {
  None = 0,
  AccentOutline = 1,  // an extra outline in the accent colour
};

struct TextBoxUndoEntry {
  std::wstring text;
  std::size_t caret = 0;
  std::size_t anchor = 0;
};

class TextBox : public Element, public TextInputClient {
 public:
  // The input background, a hairline border, the control corner radius,
  // small plus double-extra-small spacing at the sides and extra-small plus
  // double-extra-small spacing above and below; focusable.
  TextBox();
  ~TextBox() override;

  // --- Setters and queries ------------------------------------------------------
  // Drops the composition and both undo histories; an equal text changes
  // nothing else. A new text puts the caret at its end and is notified.
  void SetText(std::wstring value);
  // For owners that changed `text` themselves: counts and notifies the change.
  void NotifyChanged();
  void SetReadOnly(bool on);
  void SetTextAlignment(TextAlignment alignment);
  void SetBorderDecorator(TextBoxBorderDecorator decorator);
  void SelectAll();
  // (min, max) of anchor and caret.
  std::pair<std::size_t, std::size_t> SelectionRange() const;
  // The text as shown: the composition in place of its replacement range.
  std::wstring DisplayText() const;

  // --- Editing (each answers whether it did something) -----------------------
  // Records the state before an edit; see the class comment.
  void PushUndo(bool coalesce);
  // Removes the selection without recording or notifying (callers do both).
  bool DeleteSelection();
  bool DeleteSelectionAndNotify();
  bool Undo();
  bool Redo();
  // Undo(), else the owner's `undoFallback`.
  bool PerformUndo();
  bool CopySelectionToClipboard() const;
  bool CutSelectionToClipboard();
  // Replaces the selection with the clipboard's text, control characters
  // removed. False when read-only or the clipboard holds no text.
  bool PasteFromClipboard();

  // --- Layout and geometry --------------------------------------------------------
  // The text area: the bounds less padding, border, leading icon and clear
  // button.
  Rect TextContentRect() const;
  // The clear button's zone at the right end of the inner area; empty when
  // the button is not shown.
  Rect ClearZone() const;
  // The clear button's icon square, centred in the clear zone.
  Rect ClearIconRect() const;
  // The position in `text` nearest to `x` (from the start of the text); the
  // smaller position on ties.
  std::size_t CaretFromX(float x) const;
  // As CaretFromX over the text shown with a middle ellipsis: the left half
  // of the "..." maps to the end of the kept front, the rest to the kept back.
  std::size_t CaretFromMiddleEllipsisX(float x) const;
  // Where text of `textWidth` starts in `contentWidth` under the alignment.
  float HorizontalTextOffset(float textWidth, float contentWidth) const;
  // Width of the first `count` characters of `value` in the box's font.
  static float PrefixWidth(std::wstring_view value, std::size_t count);

  // --- Element ---------------------------------------------------------------------
  bool OnPointerLeave(const PointerEvent& event) override;
  bool OnPointerMove(const PointerEvent& event) override;
  bool OnPointerDown(const PointerEvent& event) override;
  bool OnPointerUp(const PointerEvent& event) override;
  bool OnPointerCancel(const PointerEvent& event) override;
  bool OnDoubleClick(const PointerEvent& event) override;
  bool OnKeyDown(const KeyEvent& event) override;
  bool OnChar(const KeyEvent& event) override;
  bool WantsTextInput() const override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  bool OnContextMenu(Point point) override;
  using Element::OnQueryCursor;
  CursorStyle OnQueryCursor(Point point) override;
  // The element's tooltip; else the whole text while it is cut off.
  std::wstring_view OnQueryTooltip(Point point) const override;
  Size OnMinimumSize() const override;
  Size OnAnchoredMinimumSize() const override;
  Size OnMeasure(const Constraints& constraints) override;
  void OnPaint(Renderer& renderer) override;
  void OnPaintBackground(Renderer& renderer) override;

  // --- Text input client -------------------------------------------------------
  void SetComposition(std::wstring value, std::size_t selectionStart, std::size_t selectionLength,
                      std::size_t replaceStart, std::size_t replaceLength) override;
  void CommitText(std::wstring value) override;
  void ClearComposition() override;
  void ReplaceTextInputRange(std::size_t start, std::size_t length, std::wstring value) override;
  bool HasComposition() const override;
  std::wstring TextForTextInput() const override;
  Range TextInputSelectionRange() const override;
  Range TextInputSelectionEndpoints() const override;
  Range CompositionRange() const override;
  Range CompositionReplacementRange() const override;
  Rect TextInputCaretRect() const override;
  std::size_t TextInputIndexFromX(float x) const override;
  void SetTextInputSelectionRange(std::size_t anchorPosition, std::size_t caretPosition) override;
  Rect TextInputRectForIndex(std::size_t index) const override;
  std::size_t TextInputIndexFromPoint(Point point) const override;
  std::vector<Rect> TextInputRectsForRange(std::size_t start, std::size_t length) const override;

  // --- Callbacks (an empty one is skipped) ------------------------------------
  std::function<void(const std::wstring&)> onChanged;  // after every change of the text
  std::function<void()> onSubmit;                      // Enter in an editable box
  std::function<bool()> onEscape;                      // Escape; true consumes the key
  std::function<void()> onFocusLost;                   // at the end of focus loss
  std::function<bool()> canUndoFallback;  // asked by the context menu when the own history is empty
  std::function<bool()> undoFallback;     // run when an undo finds the own history empty

  // --- State -----------------------------------------------------------------------
  std::wstring text;
  std::wstring placeholder;
  const char* leadingIcon = nullptr;  // SVG markup drawn at the left edge; not owned
  std::size_t caret = 0;
  std::size_t anchor = 0;
  std::wstring composition;  // empty: none
  std::size_t compositionReplaceStart = 0;
  std::size_t compositionReplaceEnd = 0;
  std::size_t compositionSelectionStart = 0;
  std::size_t compositionSelectionLength = 0;
  std::vector<TextBoxUndoEntry> undoStack;
  std::vector<TextBoxUndoEntry> redoStack;
  std::uint64_t lastUndoPushMs = 0;
  std::uint64_t changeCount = 0;  // bumped at every change of the text
  bool readOnly = false;
  bool clearable = true;
  bool caretVisible = true;
  TextAlignment textAlignment = TextAlignment::Leading;
  int overflowMode = 0;  // 0 clip, 1 ellipsis in front, 2 ellipsis in the middle
  TextBoxBorderDecorator borderDecorator = TextBoxBorderDecorator::None;
  // Steady-clock milliseconds for the undo history; the steady clock when
  // empty.
  std::function<std::uint64_t()> clock;

  // View state.
  float scrollOffset = 0;
  bool truncated = false;
  struct MiddleEllipsis {
    std::size_t prefixLength = 0;
    std::size_t suffixLength = 0;
    float prefixWidth = 0;
    float ellipsisWidth = 0;
    Rect contentRect;
    float fontSize = 0;
  };
  MiddleEllipsis ellipsis;
  bool selecting = false;
  bool clearHovered = false;
  bool clearPressActive = false;
  bool clearPressedInside = false;

 private:
  std::uint64_t NowMs() const;
  // Counts the change, drops the ellipsis layout, calls `onChanged`, repaints.
  void Notify();
  void Repaint();
  // Enabled in the chain (and, with `editing`, not read-only).
  bool AcceptsInput(bool editing) const;
  // Inserts at the caret over the selection; caret and anchor behind it.
  void InsertAtCaret(const std::wstring& value);
  // Erases [from, to) and puts caret and anchor at `from`.
  void Erase(std::size_t from, std::size_t to);
  void CommitComposition(std::wstring value);
  void MoveCaret(std::size_t position, bool extend);
  bool HandleCommandKey(const KeyEvent& event, bool extend);
  bool HandlePlainKey(const KeyEvent& event, bool extend);
  // The text band's top and height inside the content rectangle.
  std::pair<float, float> TextBand(const Rect& content) const;
  // Caret x of position `i` of the displayed text, window coordinates.
  float DisplayCaretX(const std::wstring& shown, const Rect& content, std::size_t i) const;
  // The alignment offset used by hit testing for the displayed text.
  float DisplayAlignmentOffset(const std::wstring& shown, const Rect& content) const;
  // The resolved border width.
  float BorderWidth() const;
  // The position in `text` nearest to a pointer at window x `x`.
  std::size_t PositionUnderPointer(float x) const;
  // Fills `ellipsis` and returns the middle-ellipsis string for `content`.
  std::wstring LayOutMiddleEllipsis(const Rect& content);
  // The press position mapped through a shown middle ellipsis, with what it
  // depended on.
  struct EllipsisPress {
    bool valid = false;
    std::size_t position = 0;
    std::uint64_t changeCount = 0;
    Rect contentRect;
    int overflowMode = 0;
    float fontSize = 0;
  };
};

// The smallest height a text box takes.
float TextBoxMinimumHeight(const TextBox& box);

// Removes the characters typing never inserts: C0 controls, DEL and the
// bidirectional formatting controls (U+061C, U+200E, U+200F, U+202A-U+202E,
// U+2066-U+2069).
std::wstring FilterTypedText(std::wstring_view value);
// Whether typing inserts the character.
bool IsInsertableCharacter(wchar_t c);

}  // namespace zo::ui
