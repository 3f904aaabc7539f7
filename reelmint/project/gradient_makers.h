#pragma once
// Makers of the starting gradients that effect tables and presets install,
// and of a gradient parameter around one. Every curve they make is a constant
// without keys; colour stops carry ids 1 and 2, opacity stops 3 and 4, so the
// next free stop id is 5.

#include <string>

#include "reelmint/project/effect_param.h"
#include "reelmint/project/gradient.h"

namespace rmt::project {

// One colour at both ends, fully opaque, interpolated in Oklab.
Gradient MakeFlatGradient(double red, double green, double blue);
// As MakeFlatGradient, but the end stop's opacity is 0: the colour fades out.
Gradient MakeFadeGradient(double red, double green, double blue);
// Black to white, fully opaque, interpolated in sRGB.
Gradient MakeValueGradient();
// MakeFadeGradient of black.
Gradient MakeDefaultGradient();

// A gradient parameter named `name` holding `gradient`: value 0, range 0..1,
// step 0.01, no flags.
EffectParam GradientOf(std::wstring name, Gradient gradient);

}  // namespace rmt::project
