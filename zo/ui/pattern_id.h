#pragma once
// The 8 x 8 pixel fill patterns. Column x and row y run 0..7; "ink" pixels
// take the ink colour, the others the background colour.

#include <cstdint>

namespace zo::ui {

enum class PatternId : std::uint32_t {
  Checkerboard = 0,  // x + y even
  Dots = 1,          // x and y both even
  InverseDots = 2,   // x and y not both even
  HorizontalLines = 3,  // y even
  ScatterA = 4,      // one pixel per row: columns 2, 6, 1, 4, 7, 3, 5, 0
  ScatterB = 5,      // one pixel per row: columns 5, 0, 4, 7, 2, 6, 3, 1
  Corner = 6,        // only x = 0 and y = 0
  // Any other value: no ink, the tile is all background.
};

// Whether the pixel at column x, row y (0..7) of the pattern is ink.
bool PatternInk(PatternId id, int x, int y);

}  // namespace zo::ui
