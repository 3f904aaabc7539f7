#pragma once
// What to draw for a title and what measuring it reports. All geometry is in
// output pixels, origin at the top left of the output frame, y down.
// Character indices count elements of the wide text (one per code point).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zo/core/color.h"

namespace rmt::gfx {

/// One animated unit (a character, word or line) of a title's text.
struct TitleUnitDraw {
  std::uint32_t begin = 0;  // character range in the text, end exclusive
  std::uint32_t end = 0;
  float offsetX = 0;  // pixels
  float offsetY = 0;
  float scaleX = 1;  // about the unit's centre
  float scaleY = 1;
  float rotation = 0;  // degrees, clockwise on screen
  float skewX = 0;     // degrees
  float skewY = 0;
  float opacity = 1;   // at or below 0.001 the unit is not drawn
  float colorMix = 0;  // 0..1 from the fill towards `color`
  zo::Color color{1, 1, 1, 1};
};

/// A title at one frame: text, font, style, layout box and treatment.
struct TitleRenderRequest {
  std::int32_t width = 0;  // output frame size; both must be above 0
  std::int32_t height = 0;
  std::wstring text;
  std::wstring fontFamily;
  std::uint64_t fontMediaId = 0;
  float fontSize = 72;
  bool bold = false;
  bool italic = false;
  float tracking = 0;      // extra advance between characters, pixels
  float lineHeight = 1.2f;  // line pitch as a multiple of the font size
  bool wordWrap = true;
  std::wstring language;  // empty: the system language
  float boxX = 0;
  float boxY = 0;
  float boxWidth = 0;   // 0 or less: 80% of the frame width
  float boxHeight = 0;  // 0 or less: as tall as the text
  std::int32_t align = 1;          // 0 left, 1 centre, 2 right, 3 justified
  std::int32_t verticalAlign = 1;  // 0 top, 1 middle, 2 bottom
  float paddingLeft = 0;
  float paddingTop = 0;
  float paddingRight = 0;
  float paddingBottom = 0;
  zo::Color fill{1, 1, 1, 1};
  bool strokeEnabled = false;
  float strokeWidth = 0;
  zo::Color strokeColor{0, 0, 0, 1};
  bool shadowEnabled = false;
  float shadowOffsetX = 0;
  float shadowOffsetY = 0;  // positive moves the shadow down
  float shadowBlur = 0;     // used up to 24
  float shadowOpacity = 0;  // percent
  zo::Color shadowColor{0, 0, 0, 1};
  bool backgroundEnabled = false;
  zo::Color backgroundColor{0, 0, 0, 1};
  float backgroundRadius = 0;
  std::int32_t backgroundFit = 0;  // 0 the box, 1 the text, 2 each line
  bool hugText = false;
  std::vector<TitleUnitDraw> unitDraws;  // empty: the text is drawn whole
};

struct TitleTextRange {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
};

struct TitleRect {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;

  bool operator==(const TitleRect&) const = default;
};

struct TitleLineMetrics {
  std::uint32_t begin = 0;  // trailing line feeds and carriage returns excluded
  std::uint32_t end = 0;
  TitleRect rect;  // visible characters horizontally, the pitch band vertically
  float baseline = 0;
};

struct TitleRangeMetrics {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  bool found = false;
  TitleRect rect;  // all zero when not found
  std::int32_t firstLine = 0;
  std::int32_t lastLine = 0;
};

struct TitleLayoutMetrics {
  TitleRect paragraph;  // union of the line rectangles
  TitleRect textBox;    // the box inset by the padding
  TitleRect plate;      // the layout box
  std::vector<TitleLineMetrics> lines;
  std::vector<TitleRangeMetrics> ranges;  // in request order
  std::int32_t lastFittingLine = -1;
  bool overflows = false;
  float boxWidth = 0;
  float boxHeight = 0;
};

/// A drawn title: a BGRA8 texture (premultiplied, top row first) the size of
/// the output frame. Consumers keep `lifetime` while they use the texture;
/// releasing the last reference gives the texture back to its pool.
struct TitleSurface {
  void* texture = nullptr;
  std::shared_ptr<void> lifetime;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

}  // namespace rmt::gfx
