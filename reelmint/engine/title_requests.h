#pragma once
// From a title clip's text and style to the title rasteriser's request for
// one frame, the key that says when a drawn title must be redrawn, and the
// snapshot of a hugged box into fixed values.
//
// None of these touch shared state except the font generation counters the
// key reads; all may run on any thread.

#include <cstdint>
#include <vector>

#include "reelmint/gfx/title_request.h"
#include "reelmint/project/title_text.h"

namespace rmt::project {
struct CaptionSpokenState;
}

namespace rmt::engine {

/// The request of `title` drawn into a `width` x `height` raster at the
/// animation time (ticks from the clip start) of a clip `clipDuration` long.
/// `spoken` is given only for captions that highlight the spoken word.
gfx::TitleRenderRequest BuildTitleRequest(const project::TitleText& title, int32_t width, int32_t height,
                                          long long animationTime, long long clipDuration,
                                          const project::CaptionSpokenState* spoken);

/// The per-unit animation state of the frame; empty draws the title whole.
std::vector<gfx::TitleUnitDraw> BuildTitleUnitDraws(const project::TitleText& title, int32_t height,
                                                    long long animationTime, long long clipDuration,
                                                    const project::CaptionSpokenState* spoken);

/// Everything that changes the drawn title, as one key.
uint64_t HashTitle(const project::TitleText& title, int32_t width, int32_t height, long long animationTime,
                   long long clipDuration, const project::CaptionSpokenState* spoken);

/// Measures a title that hugs its text and writes the hugged box back as
/// fixed values, switching hugging off. False (title unchanged) for null or a
/// title that does not hug; false with hugging switched off when measuring
/// fails or the box is empty.
bool SnapshotTitleHugBox(project::TitleText* title, int32_t width, int32_t height);

}  // namespace rmt::engine
