#pragma once
// Where the animated units of a title land: which units are drawn, their
// colour, opacity and the pieces of lines they cover, shared by the drawing
// paths.

#include <cstdint>
#include <vector>

#include "reelmint/gfx/title_layout.h"
#include "zo/core/color.h"

namespace rmt::gfx {

struct TitleLinePortion {
  std::size_t line = 0;
  std::uint32_t begin = 0;  // text indices, end exclusive
  std::uint32_t end = 0;
};

struct TitleUnitPlacement {
  const TitleUnitDraw* unit = nullptr;
  double centerX = 0;  // centre of the unit's range box
  double centerY = 0;
  zo::Color color;      // fill mixed towards the unit's colour, alpha in 0..1
  float opacity = 1;    // 0..1
  std::vector<TitleLinePortion> portions;
};

/// The units of `request.unitDraws` that are drawn, in their order. A unit is
/// skipped when its range is empty, reversed or past the text, holds only
/// white space, is (nearly) transparent, or has no box in the layout.
std::vector<TitleUnitPlacement> PlaceTitleUnits(const TitleRenderRequest& request, const TitleLayout& layout);

/// Blurs an 8-bit coverage image in place with three box passes that
/// approximate a Gaussian of the given standard deviation (pixels).
void BlurCoverage(std::vector<std::uint8_t>& coverage, int width, int height, double sigma);

}  // namespace rmt::gfx
