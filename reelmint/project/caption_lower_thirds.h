#pragma once
// The two caption lower thirds of the preset catalogue: Caption Pop (a dark
// plate with a line whose words pop in, one word in an accent colour) and
// Caption Hook (the same with a kicker line above).

#include "reelmint/project/graphic_definition.h"
#include "reelmint/project/graphic_preset_pattern.h"

namespace rmt::project {

GraphicDefinition CaptionPop(PresetFontLookup fonts);
GraphicDefinition CaptionHook(PresetFontLookup fonts);

}  // namespace rmt::project
