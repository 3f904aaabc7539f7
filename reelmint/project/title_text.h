#pragma once
// The content of a title clip (and the look of a caption style): text, font,
// colours, the layout box in frame pixels, alignment, padding, outline,
// shadow, the plate behind the text and the animation. A plain value; the
// default constructor gives the defaults every new title starts from.

#include <cstdint>
#include <string>

#include "reelmint/project/title_animation.h"
#include "zo/core/color.h"

namespace rmt::project {

enum class TextAlign : int32_t { Left = 0, Center = 1, Right = 2, Justify = 3 };
enum class TextVerticalAlign : int32_t { Top = 0, Middle = 1, Bottom = 2 };
// What the plate behind the text covers: the box, the text block or each line.
enum class TitleBackgroundFit : int32_t { Box = 0, Text = 1, Lines = 2 };

struct TitleText {
  std::wstring text = L"Title";
  std::wstring fontFamily = L"Urbanist";
  uint64_t fontMediaId = 0;  // media item of a font file; 0 = a system font
  double fontSize = 72;
  bool bold = false;
  bool italic = false;
  double tracking = 0;
  double lineHeight = 1.2;
  bool multiline = true;
  bool wordWrap = true;
  // The layout box; a width of 0 or less resolves to 80% of the frame width.
  double boxX = 0;
  double boxY = 0;
  double boxWidth = 0;
  double boxHeight = 0;
  TextAlign align = TextAlign::Center;
  TextVerticalAlign verticalAlign = TextVerticalAlign::Middle;
  double paddingLeft = 24;
  double paddingTop = 12;
  double paddingRight = 24;
  double paddingBottom = 12;
  bool hugText = false;
  zo::Color fill{1, 1, 1, 1};
  bool strokeEnabled = false;
  double strokeWidth = 4;
  zo::Color strokeColor{0, 0, 0, 1};
  bool shadowEnabled = false;
  double shadowOffsetX = 0;
  double shadowOffsetY = 6;
  double shadowBlur = 8;
  double shadowOpacity = 60;  // percent
  zo::Color shadowColor{0, 0, 0, 1};
  bool backgroundEnabled = false;
  zo::Color backgroundColor{0, 0, 0, 192.0f / 255.0f};
  double backgroundRadius = 0;
  TitleBackgroundFit backgroundFit = TitleBackgroundFit::Box;
  TitleAnimation animation;

  // Every field counts, the settings of switched-off parts included.
  // Writes the layout box to each non-null pointer: the width is boxWidth
  // when positive, else the frame width less two 10% margins.
  void ResolveBox(int width, int height, double* x, double* y, double* boxW, double* boxH) const;
  // Each sets the fields of its layout preset and nothing else.
  void LayoutAsLowerThird(int width, int height);
  void LayoutAsCentered(int width, int height);
  void LayoutAsSubtitle(int width, int height);
  void LayoutAsCredits(int width, int height);
  // The text the animation shows at the clip time (Type On cuts it).
  std::wstring VisibleTextAt(long long time, long long clipDuration) const;

  bool operator==(const TitleText&) const = default;
};

}  // namespace rmt::project
