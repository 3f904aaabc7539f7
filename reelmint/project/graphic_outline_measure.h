#pragma once
// Measuring outlines by arc length and trimming them to a stretch of that
// length. Every segment is measured as the polyline through 97 points of the
// curve (96 equal parameter steps), whatever its size; the tables live only
// for one call.
//
// Trim values: `start` and `end` in percent of the length, `offset` in
// degrees with 360 being one whole length. Contours of an outline are measured
// laid end to end in list order, closed ones with their closing segment.
//
// OutlineLength is pure. TrimOutlines changes only the outlines it is handed;
// nobody else may touch them during the call.

#include <cstdint>
#include <span>

#include "reelmint/project/graphic_outline.h"

namespace rmt::project {

enum class GraphicTrimMode : int32_t;

// The summed length of every segment of every contour.
double OutlineLength(const Outline& outline);

// Cuts every outline down to the stretch [start, end] shifted by `offset`;
// null entries are skipped but still count as entries. `Sequential` with more
// than one entry runs the stretch through the outlines as one path in list
// order; otherwise each outline is trimmed by itself. Pieces left with a
// single point are dropped; a one-vertex loop kept whole stays. Values that
// are not finite count as start 0, end 100 and offset 0.
void TrimOutlines(std::span<Outline* const> outlines, double start, double end, double offset,
                  GraphicTrimMode mode);

}  // namespace rmt::project
