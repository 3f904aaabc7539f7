#pragma once
// The second base class of elements that edit text (text boxes, text areas,
// code editors). The window's text-input bridge talks only to this interface:
// it reads the text, selection and geometry, sets and commits input-method
// compositions (marked text) and replaces ranges.
//
// Every index is a position in the element's wide (UTF-32) text as shown,
// marked text included; the bridge converts the platform's UTF-16 ranges
// before calling. A composition's replacement range is a range of the
// committed text (the text without the marked part) that the marked text
// stands in for.
//
// UI thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zo/core/geometry.h"

namespace zo::ui {

// A replacement ready for ReplaceTextInputRange: `start` and `length` in the
// committed text, and the text to put there, in which the caller's text begins
// at `insertOffset`.
struct PreparedTextInputReplacement {
  std::uint64_t start = 0;
  std::uint64_t length = 0;
  std::wstring text;
  std::uint64_t insertOffset = 0;
};

class TextInputClient {
 public:
  using Range = std::pair<std::size_t, std::size_t>;

  virtual ~TextInputClient();

  // Shows `text` as the marked text, with (`selectionStart`,
  // `selectionLength`) selected inside it, standing in for the committed range
  // (`replacementStart`, `replacementLength`).
  virtual void SetComposition(std::wstring text, std::size_t selectionStart, std::size_t selectionLength,
                              std::size_t replacementStart, std::size_t replacementLength) = 0;
  // Replaces the marked text (or the selection) by `text` and ends the
  // composition.
  virtual void CommitText(std::wstring text) = 0;
  virtual void ClearComposition() = 0;
  virtual bool HasComposition() const = 0;
  virtual void ReplaceTextInputRange(std::size_t start, std::size_t length, std::wstring text) = 0;
  virtual std::wstring TextForTextInput() const = 0;
  // (start, end) of the selection, start <= end.
  virtual Range TextInputSelectionRange() const = 0;
  // (anchor, active end) of the selection; defaults to TextInputSelectionRange.
  virtual Range TextInputSelectionEndpoints() const;
  // From the active end of the selection: forward, the position of the next
  // line feed or carriage return (the text's length when none follows);
  // backward, the position just after the previous one (0 when none
  // precedes).
  virtual std::size_t TextInputLineBoundary(bool forward) const;
  virtual void SetTextInputSelectionRange(std::size_t anchor, std::size_t caret) = 0;
  // (start, length) of the marked text in the text as shown; (npos, 0)
  // without a composition.
  virtual Range CompositionRange() const = 0;
  // (start, length) of the committed text that the marked text stands in for.
  virtual Range CompositionReplacementRange() const = 0;
  virtual Rect TextInputCaretRect() const = 0;
  virtual std::size_t TextInputIndexFromX(float x) const = 0;
  virtual Rect TextInputRectForIndex(std::size_t index) const = 0;
  virtual std::size_t TextInputIndexFromPoint(Point point) const = 0;
  // The boxes of the range (`start`, `length`), one per line.
  virtual std::vector<Rect> TextInputRectsForRange(std::size_t start, std::size_t length) const = 0;

  // Prepares the platform's insertion of `text` over the range (`start`,
  // `length`) of the text as shown: the range is clamped to the text and,
  // during a composition, widened to cover the whole marked text, which the
  // result then expresses in the committed text. Apply the result with
  // ReplaceTextInputRange(start, length, text).
  PreparedTextInputReplacement PrepareTextInputReplacement(std::size_t start, std::size_t length,
                                                           std::wstring text) const;
};

}  // namespace zo::ui
