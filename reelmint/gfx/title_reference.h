#pragma once
// The title's reference drawing on the CPU: plates, shadow, outline, fill and
// per-unit animation drawn into premultiplied BGRA rows.

#include <cstdint>
#include <vector>

#include "reelmint/gfx/title_layout.h"

namespace rmt::gfx {

/// Draws the laid-out request into `pixels` (made `width` x 4 x `height`
/// zero bytes first, rows top first). `plates` are the background plates to
/// fill when the request enables them. False when no drawing surface could be
/// made.
bool DrawTitleReference(const TitleRenderRequest& request, const TitleLayout& layout,
                        const std::vector<TitleRect>& plates, std::vector<std::uint8_t>& pixels);

}  // namespace rmt::gfx
