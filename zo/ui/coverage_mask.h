#pragma once
// Anti-aliased 8-bit coverage masks of icon outlines and glyph outlines: what
// the glyph atlas and the bitmap path's icon tints are made of. The platform
// file rasterises (cairo on Linux).
//
// A mask is `width` x `height` bytes at `pitch` bytes per row, rows top
// first, 0 empty and 255 fully covered. Any thread.

#include <cstddef>
#include <cstdint>

#include "zo/core/geometry.h"

namespace zo::ui {

struct GlyphOutline;

namespace render {

struct IconPath;

enum class MaskPaint : std::uint8_t {
  FillNonZero,
  FillEvenOdd,
  Stroke,  // round caps and joins
};

// Draws `path` mapped by `toPixels` into the zeroed mask. `strokeWidth` is in
// path units. False when the mask cannot be made (zero or huge size).
bool RasterizeIconMask(const IconPath& path, const Matrix3x2& toPixels, MaskPaint paint, float strokeWidth,
                       std::uint8_t* mask, std::uint32_t width, std::uint32_t height, std::size_t pitch);

// Fills each outline shifted by its origin and then mapped by `toPixels`
// (non-zero winding) into the zeroed mask.
bool RasterizeOutlineMask(const GlyphOutline* outlines, const Point* origins, std::size_t count,
                          const Matrix3x2& toPixels, std::uint8_t* mask, std::uint32_t width, std::uint32_t height,
                          std::size_t pitch);

}  // namespace render
}  // namespace zo::ui
