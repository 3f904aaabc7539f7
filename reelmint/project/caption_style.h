#pragma once
// A project caption style: the title look captions are drawn with, their size
// relative to the frame, where the caption box goes, the spoken-word
// highlight, how much of a cue shows at once and the text case. A plain value;
// the default constructor gives the values a style read from a file starts
// from (the look is the default title).

#include <cstdint>
#include <string>

#include "reelmint/project/title_text.h"
#include "zo/core/color.h"

namespace rmt::project {

enum class CaptionAnchor : int32_t { Bottom = 0, Top = 1, LowerThird = 2, Custom = 3 };
// How much of a cue shows at once: the whole line, one word, or a run of words.
enum class CaptionWindow : int32_t { Line = 0, Word = 1, Run = 2 };
enum class CaptionTextCase : int32_t { AsWritten = 0, Uppercase = 1, TitleCase = 2, Lowercase = 3 };

// Fractions are of the frame height (vertical) or width (horizontal).
struct CaptionPlacement {
  CaptionAnchor anchor = CaptionAnchor::Bottom;
  double marginFraction = 0.1;
  double sideMarginFraction = -1;  // negative: the margin fraction applies
  double widthFraction = 0;        // 0 or less: the frame less both side margins
  double heightFraction = 0.12;
  double customX = 0;  // left edge, Custom anchor only
  double customY = 0;  // top edge, Custom anchor only

  bool operator==(const CaptionPlacement&) const = default;
};

struct CaptionHighlight {
  bool enabled = false;
  zo::Color spokenFill{53.0f / 255.0f, 212.0f / 255.0f, 1, 1};  // the word being spoken
  zo::Color saidFill{1, 1, 1, 1};                               // words already spoken
  double comingOpacity = 1;                                     // words still to come, 0..1
  double spokenScale = 1;
  long long attack = 21168000000;  // ticks (1/12 s) of the ramp onto a word

  bool operator==(const CaptionHighlight&) const = default;
};

struct CaptionStyle {
  uint64_t id = 0;
  std::wstring name;
  // Set for a style made from a built-in preset; not stored in project files.
  bool madeFromPreset = false;
  TitleText look;
  double fontSizeFraction = 0.042;  // of the frame height
  double opacity = 100;             // percent
  CaptionPlacement placement;
  CaptionHighlight highlight;
  CaptionWindow window = CaptionWindow::Line;
  int32_t runWords = 4;  // words shown at once in the Run window
  CaptionTextCase textCase = CaptionTextCase::AsWritten;

  // Every field, the id included.
  bool operator==(const CaptionStyle&) const = default;
};

}  // namespace rmt::project
