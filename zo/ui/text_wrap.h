#pragma once
// A greedy word wrapper for interface text laid out line by line outside
// the paragraph layout (tooltips, previews, property panels): words are
// measured through MeasureUiText's cache, so re-wrapping the same text at
// the same width costs only lookups.
//
// Words are separated by spaces and tabs (a run of them becomes one space;
// none starts or ends a line) and by line feeds (which always end a line;
// two in a row give an empty line). A word may also end after a "-", "/",
// U+2010, U+2013 or U+2014 directly followed by more of the word; the dash
// stays with the first part. A word wider than the width is cut between
// grapheme clusters, each part as long as fits, a cluster wider than the
// width alone on its line.
//
// UI thread (it reads the active theme through MeasureUiText).

#include <string>
#include <string_view>
#include <vector>

#include "zo/ui/font_family.h"

namespace zo::ui {

// No lines for an empty text; one line holding the whole text for a width of
// 0 or less. The text is used as given (not translated).
std::vector<std::wstring> WrapUiText(std::wstring_view text, float maxWidth, float size, bool bold,
                                     FontFamily family, bool italic);

}  // namespace zo::ui
