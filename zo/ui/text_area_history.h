#pragma once
// The text area's undo and redo stacks. Each entry is a whole state (text,
// caret, anchor), but only the top one is stored whole: every other entry
// keeps just the span in which its text differs from the entry above it, so
// a long text with a few hundred small steps costs about one copy of the
// text instead of one per step.
//
// Invariant: the last entry holds its full text; entry i < last holds the
// difference to entry i + 1.
//
// UI thread only.

#include <cstddef>
#include <string>
#include <vector>

namespace zo::ui {

class TextUndoStack {
 public:
  struct State {
    std::wstring text;
    std::size_t caret = 0;
    std::size_t anchor = 0;
  };

  // Appends a whole state; the previous top becomes a difference to it.
  void Push(State state);
  // Removes and returns the top state; the one below becomes whole again.
  // Must not be called on an empty stack.
  State Pop();
  // Forgets the oldest entry.
  void DropOldest();
  void Clear() { entries_.clear(); }
  std::size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  // Characters held over all entries (for memory accounting).
  std::size_t Characters() const;

 private:
  struct Entry {
    std::wstring text;       // whole text (top) or the differing middle
    std::size_t prefix = 0;  // length of the part shared with the entry above
    std::size_t replaced = 0;  // characters of the entry above the middle stands for
    std::size_t caret = 0;
    std::size_t anchor = 0;
    bool whole = true;
  };
  std::vector<Entry> entries_;
};

}  // namespace zo::ui
