#pragma once
// Named looks of the music-visualisation effect and the colour and response
// tuning of the styles that have one ("Edge", and 53 to 70 which take the
// palette of the backdrop of the same name).

#include <string_view>
#include <vector>

#include "reelmint/project/visualization_style.h"

namespace rmt::project {

struct Effect;

struct VisualizationPreset {
  const char* key;
  const wchar_t* name;
};

// The nine presets, "prism" first; built once, shared and read only.
const std::vector<VisualizationPreset>& VisualizationPresets();

// Resets a music-visualisation effect to its defaults but for its "Style",
// applies the tuning of the style at time 0, recolours the "Color" gradient
// with the preset's palette and sets the preset's response values. False,
// changing nothing, for another effect type or a key that names no preset
// (compared byte for byte).
bool ApplyVisualizationPreset(Effect& effect, std::string_view key);

// Sets the response and colour values of `style` on a music-visualisation
// effect; parameters the effect lacks are skipped. True when the effect is a
// music visualisation and the style has a tuning (32, 53 to 70); otherwise
// false and nothing changes.
bool ApplyVisualizationStyleTuning(Effect& effect, VisualizationStyle style);

}  // namespace rmt::project
