#pragma once
// Where the buttons and the title of a window caption band go, for a
// painter's caption layout. Pure geometry except that centred titles are
// measured with the interface text measurer.
//
// UI thread only (reads the active theme when measuring).

#include <string_view>

#include "zo/core/geometry.h"
#include "zo/ui/chrome_painter.h"

namespace zo::ui {

// Absent buttons have all-zero rectangles.
struct CaptionGeometry {
  Rect caption;
  Rect inner;
  Rect menuButton;
  Rect minimizeButton;
  Rect maximizeButton;
  Rect closeButton;
  Rect title;
};

CaptionGeometry ComputeCaptionGeometry(const Rect& captionRect, float captionHeight, float buttonWidth,
                                       const CaptionLayout& layout);
// The rectangle of the title text inside the geometry's title slot; all
// zero when it does not meet the inner area.
Rect ComputeCaptionTitleBounds(const CaptionGeometry& geometry, const CaptionLayout& layout,
                               std::wstring_view title);

}  // namespace zo::ui
