#pragma once
// The lettering of the chapter title card: eight slab-serif glyphs drawn from
// line-segment outlines in 1920 x 1080 reference pixels.

#include "shaders/transitions/transition_package_support.h"

namespace shaders::transitions::detail {

/// Coverage (0..1) of the card's lettering at `refPixel` (reference pixels),
/// antialiased over `aa` reference pixels.
float ChapterCardLettering(Float2 refPixel, float aa);

}  // namespace shaders::transitions::detail
