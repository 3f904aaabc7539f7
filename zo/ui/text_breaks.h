#pragma once
// Where a text may be cut: grapheme cluster boundaries (a cut anywhere else
// would split a character as the reader sees it: a letter from its accents,
// an emoji from its modifiers or joined partners) and line break
// opportunities (the Unicode line breaking algorithm). Both come from ICU's
// break iterators with the root locale, so results never depend on the
// process locale. Positions count code points of the text.
//
// Safe on any thread (each thread keeps its own iterators).

#include <cstddef>
#include <string_view>
#include <vector>

namespace zo::ui {

// One flag per position 0..size: true where a grapheme cluster starts, and
// at the end. Position 0 and size are always boundaries.
std::vector<bool> GraphemeBoundaries(std::u32string_view text);
std::vector<bool> GraphemeBoundaries(std::wstring_view text);

struct LineBreakOpportunity {
  std::size_t position = 0;  // a line may end before this character
  bool hard = false;         // it must end here (after a line feed, paragraph separator, ...)
};

// The opportunities in ascending order, each in (0, size]; the end of a
// non-empty text is always the last one.
std::vector<LineBreakOpportunity> LineBreakOpportunities(std::u32string_view text);

}  // namespace zo::ui
