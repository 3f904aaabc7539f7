#include "zo/ui/text_area_history.h"

#include <algorithm>

namespace zo::ui {

void TextUndoStack::Push(State state) {
  if (!entries_.empty()) {
    Entry& below = entries_.back();
    const std::wstring& above = state.text;
    const std::wstring& mine = below.text;
    const std::size_t shortest = std::min(mine.size(), above.size());
    const std::size_t prefix = static_cast<std::size_t>(
        std::mismatch(mine.begin(), mine.begin() + static_cast<std::ptrdiff_t>(shortest), above.begin()).first -
        mine.begin());
    std::size_t suffix = 0;
    while (suffix < shortest - prefix && mine[mine.size() - 1 - suffix] == above[above.size() - 1 - suffix]) ++suffix;
    std::wstring middle = mine.substr(prefix, mine.size() - prefix - suffix);
    below.prefix = prefix;
    below.replaced = above.size() - prefix - suffix;
    below.text = std::move(middle);
    below.text.shrink_to_fit();
    below.whole = false;
  }
  Entry top;
  top.text = std::move(state.text);
  top.caret = state.caret;
  top.anchor = state.anchor;
  entries_.push_back(std::move(top));
}

TextUndoStack::State TextUndoStack::Pop() {
  Entry top = std::move(entries_.back());
  entries_.pop_back();
  if (!entries_.empty()) {
    Entry& below = entries_.back();
    std::wstring whole;
    whole.reserve(top.text.size() - below.replaced + below.text.size());
    whole.append(top.text, 0, below.prefix);
    whole += below.text;
    whole.append(top.text, below.prefix + below.replaced, std::wstring::npos);
    below.text = std::move(whole);
    below.whole = true;
    below.prefix = below.replaced = 0;
  }
  return State{std::move(top.text), top.caret, top.anchor};
}

void TextUndoStack::DropOldest() {
  if (!entries_.empty()) entries_.erase(entries_.begin());
}

std::size_t TextUndoStack::Characters() const {
  std::size_t n = 0;
  for (const Entry& e : entries_) n += e.text.size();
  return n;
}

}  // namespace zo::ui
