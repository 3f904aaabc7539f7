#pragma once
// Breaking a text into lines that fit a width: the paragraph layout behind
// wrapped measurement and paragraph drawing, so that both read the same
// lines.
//
// Lines end at the Unicode line break opportunities (text_breaks.h), as many
// words on a line as fit; a line feed or other mandatory break always ends a
// line. White space at the end of a line hangs: it takes no room and is not
// drawn. A word wider than the width is cut between grapheme clusters, at
// least one cluster per line. Each line is laid out on its own with the
// paragraph's font; the lines stack with no gap, each as high as its own
// ascent + descent + leading.

#include <cstddef>
#include <string_view>
#include <vector>

#include "zo/ui/text_engine_layout.h"

namespace zo::ui {

struct WrappedLine {
  std::size_t begin = 0;  // first character of the line in the text
  std::size_t end = 0;    // one past its last, hanging white space and line break included
  float top = 0;          // from the top of the paragraph
  TextLayout layout;      // characters [begin, end) without the hanging white space

  float Height() const { return layout.Height(); }
};

struct WrappedParagraph {
  std::vector<WrappedLine> lines;
  float width = 0;             // the widest line
  float height = 0;            // the sum of the line heights
  float singleLineHeight = 0;  // the height of the whole text laid out as one line
};

// No lines for an empty text or a null font. A text that ends in a line
// feed gets no empty line after it.
WrappedParagraph WrapParagraph(std::wstring_view text, const Font& font, float width);

// Whether `c` hangs at the end of a line.
bool HangsAtLineEnd(char32_t c);

}  // namespace zo::ui
