#pragma once
// What the layout half of the text engine needs from the font half: the
// shaping font of a face. Included by the engine's own sources only.

#include "zo/ui/text_engine.h"

struct hb_font_t;

namespace zo::ui::text_engine {

// The HarfBuzz font of a face, scaled to font units (one unit per font
// unit), made on first use and kept for the process; null when the face
// cannot be opened. HarfBuzz fonts are safe to shape with on any thread.
hb_font_t* ShapingFontOf(const FontFaceInfo& face);

// The face's units per em (0 when it cannot be opened).
int UnitsPerEmOf(const FontFaceInfo& face);

}  // namespace zo::ui::text_engine
