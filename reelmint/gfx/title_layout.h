#pragma once
// The one layout engine every title goes through: lines broken inside the
// box, restacked at a fixed pitch, aligned, optionally hugged, and the line,
// range and plate geometry measured from them. Shaping is the text engine's
// (unhinted, fractional advances), so what is measured is what is drawn.
//
// Indices are character indices of the request's wide text: the text engine
// works in code points, so a character index is also a layout index.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reelmint/gfx/title_fonts.h"
#include "reelmint/gfx/title_request.h"
#include "zo/ui/text_engine_layout.h"

namespace rmt::gfx {

/// One laid-out line, restacked.
struct TitleFrameLine {
  zo::ui::TextLayout layout;  // the line's characters, its line break left out
  std::uint32_t begin = 0;    // range in the text, its line break included
  std::uint32_t end = 0;
  double x = 0;  // left end of the line's origin
  double baseline = 0;
  double top = 0;
  double bottom = 0;
  double width = 0;               // typographic width, tracking included
  double trailingSpaceWidth = 0;  // of the trailing white space

  /// The pen shift tracking and justification add to glyph `glyph` of run
  /// `run`.
  float GlyphShift(std::size_t run, std::size_t glyph) const { return shifts[run][glyph]; }
  /// The caret x (absolute) before the text index `index` of this line.
  double CaretX(std::uint32_t index) const;
  bool HasRightToLeftRun() const;

  std::vector<std::vector<float>> shifts;      // per run, per glyph: room added before it
  std::vector<std::vector<float>> increments;  // per run, per glyph: room added after it
};

struct TitleLayout {
  TitleFontResolution resolution;
  zo::ui::Font font;
  std::u32string text;
  double boxWidth = 0;
  double wrapWidth = 0;
  double availableHeight = 0;
  bool stroke = false;          // outline lines exist (they share the fill lines)
  double strokeLineWidth = 0;   // the outline's full pen width in pixels
  double textHeight = 0;
  double textLeft = 0;
  double textTop = 0;
  double boxX = 0;
  double boxY = 0;
  double boxHeight = 0;
  std::vector<TitleFrameLine> lines;
};

/// Lays the request out; false when no font could be made or the geometry is
/// not finite.
bool BuildTitleLayout(const TitleRenderRequest& request, TitleLayout& layout);

/// The box of the characters [begin, end) within the lines; `firstLine` and
/// `lastLine` may be null.
bool RangeBoxInFrame(const std::vector<TitleFrameLine>& lines, std::uint32_t begin, std::uint32_t end, TitleRect* rect,
                     std::int32_t* firstLine = nullptr, std::int32_t* lastLine = nullptr);

/// The measurement of a laid-out request.
TitleLayoutMetrics MeasureTitleLayout(const TitleRenderRequest& request, const TitleLayout& layout,
                                      const std::vector<TitleTextRange>& ranges);

/// White space as the layout treats it at line and range ends.
bool IsTitleSpace(char32_t c);

namespace detail {

/// Completes `paragraph`, `lastFittingLine` and `overflows` from the lines
/// and `textBox`.
void FinishTitleLayoutMetrics(TitleLayoutMetrics& metrics);

/// The plates of a text or lines fit; empty for a box fit.
std::vector<TitleRect> TitleBackgroundPlates(const TitleRenderRequest& request, const TitleLayoutMetrics& metrics);

}  // namespace detail
}  // namespace rmt::gfx
