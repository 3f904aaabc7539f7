#pragma once
// The multi-line plain-text editor: one wide string laid out into visual
// lines (hard breaks at line feeds, optional soft wrapping at the view
// width), a caret and a selection, its own undo history and two child scroll
// bars.
//
// The line layout is a cache rebuilt lazily by the next geometry query,
// paint or arrangement. An edit made through Insert or DeleteSelection lays
// out again only the paragraphs it touched; any other change rebuilds it
// whole.
//
// Invariants: once laid out, `Lines()` is never empty; caret and anchor never
// exceed the text length; the undo stack never holds more than 200 entries
// after a recorded push.
//
// Time for undo merging comes from `clockMs`, which tests replace.
//
// UI thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zo/core/color.h"
#include "zo/core/text_alignment.h"
#include "zo/ui/element.h"
#include "zo/ui/font_family.h"
#include "zo/ui/text_area_history.h"

namespace zo::ui {

class ScrollBar;

class TextArea : public Element {
 public:
  struct VisualLine {
    std::size_t start = 0;
    std::size_t length = 0;  // line feed excluded
    bool continuation = false;
    bool operator==(const VisualLine&) const = default;
  };
  using EditSnapshot = TextUndoStack::State;
  // Hooks that hand the undo history to an owner; each may be empty.
  struct EditHistory {
    std::function<void(bool)> push;  // merge with the previous step
    std::function<bool(bool)> canApply;
    std::function<void(bool)> apply;  // redo when true
  };

  static constexpr std::size_t kUndoLimit = 200;
  static constexpr std::int64_t kUndoMergeMs = 700;

  TextArea();
  ~TextArea() override;

  // --- Text ---------------------------------------------------------------------
  void SetText(std::wstring text, bool notify);
  const std::wstring& Text() const { return text_; }
  void NotifyChanged();
  void InvalidateLayout();
  void ClearUndoHistory();
  // The text with the marked text of a composition in place.
  std::wstring DisplayText() const;
  std::pair<std::size_t, std::size_t> SelectionRange() const;
  std::wstring SelectedText() const;
  std::size_t Caret() const { return caret_; }
  std::size_t Anchor() const { return anchor_; }
  float PreferredX() const { return preferredX_; }

  // --- Settings ------------------------------------------------------------------
  void SetPlaceholder(std::wstring placeholder);
  void SetReadOnly(bool on);
  void SetWordWrap(bool on);
  void SetMonospace(bool on);
  void SetBold(bool on);
  void SetItalic(bool on);
  void SetFontSize(float size);
  void SetFontFamilyName(std::wstring name);
  void SetTextAlignment(TextAlignment horizontal, ParagraphAlignment vertical);
  void SetLineHeight(float height);
  void SetVisibleLines(float lines);
  void SetTransparentBackground(bool on);
  void SetCommittedTextVisible(bool on);
  void SetTextColor(Color color);
  void ClearTextColor();
  bool ReadOnly() const { return readOnly_; }
  bool WordWrap() const { return wordWrap_; }
  float LineHeightOverride() const { return lineHeightOverride_; }
  float VisibleLines() const { return visibleLines_; }

  float EffectiveFontSize() const;
  FontFamily EffectiveFontFamily() const;
  float LineHeight() const;

  // --- Caret and selection (indices are held to the text length) -------------
  void SetSelection(std::size_t anchor, std::size_t caret);
  void MoveCaret(std::size_t index, bool extend);
  void SelectAll();
  // Up (-1) or Down (+1) by one visual line, keeping the column of the first
  // move of a run in PreferredX.
  void MoveCaretLine(int direction, bool extend);

  // --- Layout and geometry ---------------------------------------------------------
  void EnsureLayout() const;
  const std::vector<VisualLine>& Lines() const;
  float MaxLineWidth() const;
  Rect TextViewRect() const;
  std::size_t LineForIndex(std::size_t index) const;
  Point PointForIndex(std::size_t index) const;
  std::size_t IndexForPoint(Point content) const;
  float LineWidth(std::size_t line) const;
  float HorizontalTextOffset(std::size_t line) const;
  float VerticalTextOffset() const;
  std::size_t WordStart(std::size_t index) const;
  std::size_t WordEnd(std::size_t index) const;
  void SyncScrollBars();
  void ScrollCaretIntoView();
  void ScrollToEnd();
  bool TickSelectionAutoScroll(double seconds);
  float VerticalOffset() const;
  ScrollBar& VerticalScrollBar() const { return *verticalScrollBar_; }
  ScrollBar& HorizontalScrollBar() const { return *horizontalScrollBar_; }

  // --- Editing -----------------------------------------------------------------------
  void PushUndo(bool merge);
  void Undo();
  void Redo();
  std::size_t UndoDepth() const { return undoStack_.Size(); }
  std::size_t RedoDepth() const { return redoStack_.Size(); }
  // Characters held by both history stacks.
  std::size_t HistoryCharacters() const { return undoStack_.Characters() + redoStack_.Characters(); }
  bool DeleteSelection();
  void Insert(std::wstring_view chars);

  Size OnMeasure(const Constraints& constraints) override;
  void OnArrange(const Rect& content) override;

  // --- Public state ------------------------------------------------------------------
  std::function<void(const std::wstring&)> onChanged;
  bool acceptsTab = false;
  bool acceptsReturn = true;
  EditHistory editHistory;
  // Steady-clock milliseconds; replaced by tests to drive undo merging.
  std::function<std::int64_t()> clockMs;
  bool selecting = false;          // a pointer selection drag is in progress
  Point lastPointerPosition;       // window position of that drag's latest event
  float scrollX = 0;
  std::wstring placeholder;
  std::wstring composition;
  std::size_t compositionStart = 0;
  std::size_t compositionEnd = 0;
  std::size_t compositionSelectionStart = 0;
  std::size_t compositionSelectionLength = 0;
  std::int64_t lastUndoPushMs = 0;
  // Paragraphs laid out by the last layout pass (for tests and benches).
  std::size_t LastLayoutParagraphs() const { return lastLayoutParagraphs_; }

 private:
  // The text layout works on: the committed text or the composed copy.
  const std::wstring& Shown() const;
  float MeasureRun(const std::wstring& text, std::size_t start, std::size_t count) const;
  // Lays out the paragraphs of [from, to] (a paragraph start and a paragraph
  // end) into `out` and `widths`.
  void LayoutSpan(const std::wstring& text, std::size_t from, std::size_t to, float wrap,
                  std::vector<VisualLine>& out, std::vector<float>& widths) const;
  // Records an edit for incremental relayout.
  void NoteEdit(std::size_t start, std::size_t removed, std::size_t inserted);
  void AfterTextChange();
  std::int64_t NowMs() const;
  float WrapWidth() const;
  float BorderWidth() const;
  void ApplySnapshot(EditSnapshot snapshot);

  std::wstring text_;
  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;
  float preferredX_ = -1;
  bool readOnly_ = false;
  bool wordWrap_ = false;
  bool monospace_ = false;
  bool italic_ = false;
  std::wstring fontFamilyName_;
  FontFamily fontFamily_ = 0;
  bool transparentBackground_ = false;
  bool committedTextVisible_ = true;
  Color textColor_;
  bool hasTextColor_ = false;
  float visibleLines_ = 6;
  float lineHeightOverride_ = 0;

  mutable std::vector<VisualLine> lines_;
  mutable std::vector<float> lineWidths_;
  mutable bool layoutValid_ = false;
  mutable float layoutWidth_ = -1;
  mutable float maxLineWidth_ = 0;
  mutable std::wstring shownCache_;
  mutable std::size_t lastLayoutParagraphs_ = 0;
  // A pending edit that a valid layout can absorb paragraph by paragraph.
  struct PendingEdit {
    std::size_t start = 0;
    std::size_t removed = 0;
    std::size_t inserted = 0;
  };
  mutable bool hasPendingEdit_ = false;
  mutable PendingEdit pendingEdit_;

  TextUndoStack undoStack_;
  TextUndoStack redoStack_;
  std::shared_ptr<ScrollBar> verticalScrollBar_;
  std::shared_ptr<ScrollBar> horizontalScrollBar_;
};

}  // namespace zo::ui
