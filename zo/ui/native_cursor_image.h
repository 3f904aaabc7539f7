#pragma once
// The pixels of a framework-drawn native cursor: the style's drawing with its
// dark outline, rasterised at the size BuildCursorImage gives.
//
// UI thread only (it paints with a renderer).

#include "zo/ui/cursors.h"

namespace zo::ui {

// BuildCursorImage with `pixels` filled: premultiplied B G R A rows, top
// first. Empty (all zero) for the platform's cursors, styles without a
// drawing, and when nothing could be painted (an image without one visible
// pixel counts as nothing).
CursorImage RasterizeCursorImage(CursorStyle style, float scale);

}  // namespace zo::ui
