#pragma once
// Where characters and words begin and end in wide (UTF-32) text, for caret
// movement, word deletion and double-click selection in the text controls.
//
// Positions are indexes into the view; a position beyond the end is first
// taken as the end, and nothing reads outside the view. A high surrogate
// directly followed by a low surrogate (text that arrived as UTF-16 units)
// counts as one character for the character boundaries. Word-wise movement
// stops at line feeds in both directions. Pure functions, any thread.

#include <cstddef>
#include <string_view>
#include <utility>

namespace zo::ui {

// The underscore, and letters and decimal digits of any script (by the
// Unicode character properties, independent of the process locale).
bool IsWordCharacter(wchar_t c);

// The start of the word left of `position`, after skipping spaces and tabs;
// a punctuation or symbol character counts as a word of its own.
std::size_t WordStartBefore(std::wstring_view text, std::size_t position);
// The end of the word right of `position` together with the spaces and tabs
// behind it; a punctuation or symbol character counts as a word of its own.
std::size_t WordEndAfter(std::wstring_view text, std::size_t position);

std::size_t PreviousCharacterBoundary(std::wstring_view text, std::size_t position);
std::size_t NextCharacterBoundary(std::wstring_view text, std::size_t position);

// The half-open range a double click at `position` selects: the word there
// (or just behind it), else the run of non-word characters around it within
// its line.
std::pair<std::size_t, std::size_t> WordRangeAt(std::wstring_view text, std::size_t position);

}  // namespace zo::ui
