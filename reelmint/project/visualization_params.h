#pragma once
// The parameter list of the music-visualisation effect (effect type 40) and
// its two colour gradients. The names are stored in project files, so they
// are part of the file format. Each call builds a fresh value.

#include <vector>

#include "reelmint/project/effect_param.h"

namespace rmt::project {

// The 47 parameters, "Style" first, every curve a constant at its default.
// A non-zero modeMask shows the parameter for the styles whose bit it has
// set: bit s for styles 0 to 58, bit 63 for every style from 59 to 70.
std::vector<EffectParam> VisualizationParams();

// The "Edge" style's gradient: the default visualisation gradient recoloured
// in pinks and violets, fading to 35 % opacity at its end.
Gradient EdgeVisualizationGradient();

}  // namespace rmt::project
