#pragma once
// The pointer shape an element asks for: 0 (no preference; the host asks the
// parent) to 30. Styles 1 to 5 and 25 are the platform's own cursors; the
// others are drawn by the framework (cursors.h).

#include <cstdint>

namespace zo::ui {

enum CursorStyle : std::int32_t {
  kCursorNoPreference = 0,
  kCursorArrow = 1,
  kCursorPointingHand = 2,
  kCursorText = 3,  // I-beam
  kCursorResizeLeftRight = 4,
  kCursorResizeUpDown = 5,
  kCursorResizeDiagonalDown = 6,   // top-left to bottom-right
  kCursorResizeDiagonalUp = 7,     // top-right to bottom-left
  kCursorChevronRight = 8,         // red
  kCursorChevronLeft = 9,          // red
  kCursorDoubleChevronRight = 10,  // amber
  kCursorDoubleChevronLeft = 11,   // amber
  kCursorOpposedArrows = 12,       // left-pointing above right-pointing
  kCursorChevronsInward = 13,
  kCursorChevronsOutward = 14,
  kCursorGauge = 15,
  kCursorScissors = 16,
  kCursorBarsFromLeft = 17,   // stacked bars, chevron at their left pointing right
  kCursorBarsFromRight = 18,  // stacked bars, chevron at their right pointing left
  kCursorPen = 19,
  kCursorPenPlus = 20,
  kCursorOpenHand = 21,
  kCursorClosedHand = 22,
  kCursorZoomIn = 23,
  kCursorZoomOut = 24,
  kCursorCrosshair = 25,
  kCursorEyedropper = 26,
  kCursorMove = 27,
  kCursorNotAllowed = 28,
  // Valid styles without a drawing: the cursor overlay paints nothing for them.
  kCursorBlank29 = 29,
  kCursorBlank30 = 30,
};

constexpr std::int32_t kCursorStyleCount = 31;

}  // namespace zo::ui
