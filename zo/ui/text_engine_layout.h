#pragma once
// One shaped line of text: the object that measuring, caret placement,
// trimming and drawing all read, so that what is measured is what is drawn.
//
// Making a layout:
//   - Wide text is taken one code point per element; a value that is not a
//     Unicode scalar (a surrogate or above U+10FFFF) becomes U+FFFD.
//   - Each character takes the primary font when the font has it, else the
//     fallback face that has it (text_engine.h); combining marks and format
//     characters (joiners, variation selectors) stay with the character they
//     follow. Control characters are drawn as nothing and take no room; a tab
//     takes the room of a space.
//   - The bidirectional algorithm (paragraph direction from the first strong
//     character, left to right when there is none) splits the text into
//     levels; runs of one level, face and script are shaped with their
//     direction and put in visual order.
//
// Invariants: runs are in visual order (left to right) and tile [0, Width())
// without gaps; within a run glyphs are in visual order; character indices
// count elements of the wide text (one per code point). Width() is the
// typographic width, trailing white space included. Ascent, descent and
// leading are the largest of the fonts the line uses (the primary always
// counts).
//
// A layout is an immutable value: safe to read from any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zo/core/geometry.h"
#include "zo/ui/text_engine.h"

namespace zo::ui {

// Glyphs of one face, one direction and one script.
struct GlyphRun {
  Font font;
  bool rightToLeft = false;
  std::size_t begin = 0;  // first character of the run in the text
  std::size_t end = 0;    // one past its last character
  float x = 0;            // left edge of the run in the line
  float width = 0;        // sum of the run's advances
  std::vector<std::uint32_t> glyphs;  // glyph ids of `font`
  std::vector<std::uint32_t> clusters;  // per glyph: the first character of its cluster
  std::vector<float> positions;  // per glyph: pen x in the line, before the offset
  std::vector<float> advances;   // per glyph
  std::vector<Point> offsets;    // per glyph: shift from the pen position, y growing downwards
};

class TextLayout {
 public:
  TextLayout() = default;

  // Lays out `text` as one line in `font`. A null font gives an empty layout
  // (no runs, zero metrics) that reports IsValid() false.
  static TextLayout Create(std::wstring_view text, const Font& font);

  bool IsValid() const { return valid_; }
  // The text as laid out, after the repair of invalid code points.
  const std::u32string& Text() const { return text_; }
  const Font& PrimaryFont() const { return font_; }
  const std::vector<GlyphRun>& Runs() const { return runs_; }

  float Width() const { return width_; }
  float Ascent() const { return ascent_; }
  float Descent() const { return descent_; }
  float Leading() const { return leading_; }
  float Height() const { return ascent_ + descent_ + leading_; }
  // True when the paragraph direction is right to left.
  bool RightToLeft() const { return rightToLeft_; }

  // The caret x before character `index`, on the character's leading edge in
  // reading order (the right edge in a right-to-left run); inside a ligature
  // the cluster's width is shared evenly among its characters. An index at
  // or past the end gives the end of the line in the paragraph direction.
  float OffsetForIndex(std::size_t index) const;

  // The room each character takes, in text order: its cluster's advance
  // shared evenly among the cluster's characters. Sums to Width().
  const std::vector<float>& CharacterAdvances() const { return characterAdvances_; }

 private:
  bool valid_ = false;
  bool rightToLeft_ = false;
  std::u32string text_;
  Font font_;
  std::vector<GlyphRun> runs_;
  float width_ = 0;
  float ascent_ = 0;
  float descent_ = 0;
  float leading_ = 0;
  std::vector<float> leadingEdges_;  // per character
  std::vector<float> characterAdvances_;
};

}  // namespace zo::ui
